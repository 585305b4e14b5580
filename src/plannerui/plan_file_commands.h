#pragma once
// The plan-file commands of the main window: the load at start, opening (also from the
// recent-files list), saving and saving under a new name, and the close question. The window
// answers the few things only it can do through PlanFileHost.

#include "planfile/plan_file_lock.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
class tnewinifile;

// What one main window knows of its plan file: the lock beside it, whether the planner chose
// to open it read-only (another planner has it open), and how the file looked when this window
// read or last saved it, so that a save over someone else's newer version asks first.
struct PlanFileGuard {
    PlanFileLock lock;
    bool readOnly = false;
    std::filesystem::path file;
    PlanFileStamp stamp;
};

class PlanFileHost {
public:
    virtual ~PlanFileHost() = default;
    // The window's guard of its plan file; none: plans are opened and saved without a lock.
    virtual PlanFileGuard* FileGuard() { return nullptr; }
    virtual void UpdateCaption() = 0;
    virtual void UpdateCommandState(bool usable, bool search, bool pool) = 0;
    // The file dialogs; true with the chosen file (Windows-1252) when the user chose one.
    virtual bool AskOpenFileName(const std::string& initialFile, const std::string& initialFolder,
                                 std::string& chosen) = 0;
    virtual bool AskSaveFileName(const std::string& initialFile, std::string& chosen) = 0;
    // Read errors of a load, in a window captioned "Fehler beim Einlesen".
    virtual void ShowReadErrors(const std::vector<std::string>& lines) = 0;
    // Closes the plan windows and the collective plan before another plan is loaded.
    virtual void ClosePlanWindows() = 0;
    // The open pool's automatic is running.
    virtual bool PoolAutomaticRunning() = 0;
    // Closes the open pool; false when it refuses.
    virtual bool ClosePool() = 0;
};

// The check of the plan data before saving; false after it warned that the plan must not be
// saved under its old name. The checks live above this layer and install themselves; without
// one every plan passes.
using PlanSaveCheck = bool (*)(const tdaten2& plan);
void SetPlanSaveCheck(PlanSaveCheck check);
bool CheckPlanBeforeSave(const tdaten2& plan);

// The start-up load of the current plan file, without questions about file errors. A file
// that cannot be read leaves an empty plan with time grid 0 named "(-)"; when the file is
// there, a message names it, and the settings keep it as the last plan (see
// SavePlanFileSettings). A file read incomplete gives the reader's messages in `messages`
// for the caller to show. True when it was loaded.
// With a guard, a plan another planner has open asks first (read-only, anyway, or not at all:
// the program then starts without a plan and keeps the file as its last plan).
bool LoadStartupPlan(tdaten2& plan, std::vector<std::string>* messages = nullptr, PlanFileGuard* guard = nullptr);

// How old a temporary file of a save must be before it counts as left by a save that was
// killed: a save of this program, at this or another workstation, ends long before.
inline constexpr std::chrono::minutes kStalePlanTemporaryAge{10};

// Removes the temporary files a killed save left ("<name>.<8 hex digits>.tmp") beside the plan
// file, beside its backup and beside the autosave file, where they are older than `minimumAge`.
// The number removed.
std::size_t RemoveStalePlanTemporaryFiles(const std::filesystem::path& planFile,
                                          std::chrono::minutes minimumAge = kStalePlanTemporaryAge);

// True while the open plan was read from a file that was cut short or lost lines; saving
// over that file asks first and leaves an existing backup of it as it is.
bool PlanReadIncomplete();

// The settings of the program with the plan files; a start-up plan that could not be read
// stays the last plan there while no other plan was opened or saved.
void SavePlanFileSettings(tnewinifile& ini);

// Loads the file into the plan; on success it becomes the current file. A file that is missing
// or unreadable is reported and the open plan stays; a file that fails while it is read leaves
// an empty plan "(-)". The recent-files list is unchanged by a failure. A file another planner
// has open asks first whether to open it read-only, anyway, or not (the open plan stays).
bool LoadPlanFile(tdaten2& plan, const std::string& path, PlanFileHost& host);

// The open command: `tag` 1..10 opens that recent file, anything else asks for a file. A plan
// with changes offers to save them first (the close question); a usable plan without changes
// is replaced only after the warning.
void OpenPlanCommand(tdaten2& plan, int tag, bool usablePlanLoaded, PlanFileHost& host);

// The save command; `plainSave` saves under the current name when the plan check passed and
// the plan has a file. True when the plan was written. A plan opened read-only is not saved over
// its file; a file that changed on the disk since it was read is overwritten only after the
// question (No saves under another name).
bool SavePlanCommand(tdaten2& plan, bool plainSave, PlanFileHost& host);

// An import put another school's data in place of the open plan: the plan no longer belongs to
// its file, so the caption names none, the old file goes to the recent-files list and the next
// save (also a plain one) asks for a new name instead of overwriting the old file.
void DetachPlanFromItsFile();

// The entries of the submenu "Zuletzt geöffnet": tag 1..10 with caption "n path".
struct RecentFileEntry {
    int tag = 0;
    std::string caption;
};
std::vector<RecentFileEntry> RecentFileEntries();

// " KORVA     " and the current plan file.
std::string PlanCaption();

// The close question, asked only when the plan has changes; Yes saves, No closes, Cancel keeps
// the program open. True when the program may close: without changes, after No, or after Yes
// once the plan was saved.
bool ConfirmCloseWithSave(tdaten2& plan, PlanFileHost& host);

} // namespace korva
