#pragma once
// Loading a plan from a plan file of any format, saving it with the backup copy the settings
// ask for, and the autosave file. Loading runs the same repair and derivation passes after
// every format, so the rest of the program sees one kind of plan.

#include "planfile/plan_text_reader.h"

#include "plandata/auswahlmenge.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

// Every load sets planFileServices().HauptplanKlassenfilter (planfile_services.h), the classes
// the main plan window lists, to all classes that are not pseudo classes.

// Empties the undo ring and the plan, then reads the file: an older binary plan file by its
// marker (its reader shows its own refusals), anything else as a text plan file (a file too
// short to hold the binary marker, such as a header-only text file, is text). Problems of the
// text reader go into `messages` (when given). A file that cannot be opened or read gives the
// file-error question with retry (unless `FileErrorQuestion` is off) and false, leaving the
// plan empty. Otherwise the load passes run whatever the reader's result, which is returned.
bool ReadPlanFile(tdaten2& plan, const std::filesystem::path& file, std::vector<std::string>* messages);
// The same, with the reader's messages and its `incomplete` flag (plan_text_reader.h): a
// program that builds on the plan (substitution days) refuses an incomplete one.
PlanReadResult ReadPlanFileResult(tdaten2& plan, const std::filesystem::path& file);

// Why a plan read from a file is no base to build on: the reader's refusal, or, for a file
// read whole, that it holds no classes, teachers or subjects. Empty when the plan is usable.
std::string UnusablePlanCause(const PlanReadResult& read, const tdaten2& plan);
// "Die Datei <file> konnte nicht geöffnet werden." and, when known, "\rUrsache: <cause>.".
std::string PlanNotOpenedText(const std::string& file, const std::string& cause);

// The passes every load ends with, in their fixed order.
void RunPlanLoadPasses(tdaten2& plan);

// Saves the plan as a text plan file. The new contents go to a temporary file in the plan's
// folder first; then the backup of the old file is made (setting `Backupmodus` not 0), and
// only then is the temporary file renamed over the plan file. False, with the old plan file
// unchanged, when writing or renaming failed; the caller reports it. When writing failed the
// old backup is unchanged too; when only the last rename failed, the backup already holds a
// copy of the old plan file. A failed backup is reported in a message box and saving goes on.
bool SavePlanFile(const tdaten2& plan, const std::filesystem::path& file);
// The same, but without the backup when `backup` is false: an existing backup stays as it is.
// On failure `cause` (when given) gets the German cause (platform::describeErrno).
bool SavePlanFile(const tdaten2& plan, const std::filesystem::path& file, bool backup, std::string* cause = nullptr);

// Copies the plan file to its backup name (see PlanBackupPath), replacing an older backup of
// that name only once the new copy is complete. Nothing happens (true) for an empty name or a
// file that does not exist. A failure shows "Eine Sicherungskopie unter dem Namen: ..." and
// gives false.
bool MakePlanBackup(const std::filesystem::path& file);

// The backup name of a plan file under the current settings: the folder `Backupordner` (or
// the file's own folder), the file's name without its extension, in mode 2 "_" and the file
// time of the version about to be replaced, and ".BAK".
std::filesystem::path PlanBackupPath(const std::filesystem::path& file);
// The last-write time of the file in local time as "yyyy_mm_dd_hh_mm_ss"; "" when the file
// has none.
std::string FormatFileTimeForBackup(const std::filesystem::path& file);

// "AUTOSAVE.BAL" in `Backupordner`, else in the folder of the current plan file (the program
// folder when that has none).
std::filesystem::path AutosaveFilePath(const std::filesystem::path& currentPlanFile);
// Writes the plan to the autosave file (replacing it whole); no backup is made.
bool WriteAutosaveFile(const tdaten2& plan, const std::filesystem::path& currentPlanFile);

} // namespace korva
