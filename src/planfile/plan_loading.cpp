/*
 * Brings a plan from disk into memory and back. A load clears the undo ring and the old plan,
 * reads the bytes, chooses the binary or the text reader by a marker, and then runs the common
 * passes even when that reader refused. A save writes the new text to a pending file first, then
 * backs up the old file, and commits last. The public read functions share one internal routine
 * and differ in how much of its messages and refusal they hand back. Backup mode, backup folder
 * and the last file error come from the shared program state.
 */
#include "planfile/plan_loading.h"

#include "planfile/binary_common.h"
#include "planfile/binary_gen2.h"
#include "planfile/condition_groups.h"
#include "planfile/plan_text_encoding.h"
#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"
#include "planfile/planfile_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/file_io_check.h"
#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/message_boxes.h"
#include "plandata/lesson_forms.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/time_wishes.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace fs = std::filesystem;

namespace korva {

namespace {

// Reads the whole file; a failed open or read gives the file-error question, and Yes tries
// again. False, with the cause of the last try, when the user gave up (or was not asked). A
// file too large for a plan is refused at once: trying again cannot help.
bool loadFileBytes(const fs::path& file, std::string& bytes, std::string& cause)
{
    std::error_code ec;
    // If the size cannot be found out, the check is skipped and the read below reports the real
    // error. An empty refusal text means the size is acceptable.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && !(cause = PlanFileSizeRefusal(size, kMaxPlanFileBytes)).empty())
        return false;
    do
        SetIOResult(ReadWholeFileWithIOResult(file, kMaxPlanFileBytes, bytes, &cause));
    while (!CheckFileIOResult());
    // After a retry that worked, the text of an earlier failed try must not reach the caller as a
    // cause.
    if (programState().LastIOResult == 0)
        cause.clear();
    return programState().LastIOResult == 0;
}

// The binary readers read the file themselves and show their own refusals, as a warning or
// with the question whether to read a damaged file again.
bool readBinaryPlanFile(tdaten2& plan, const fs::path& file, std::string_view header)
{
    const unsigned version = BinaryPlanVersion(header);
    // Kept across the call, so the name set by the load still stands afterwards whatever the
    // reader does with it.
    const std::string errorName = programState().FileErrorName;
    const bool ok = ReadBinaryPlanFile(plan, file.string());
    programState().FileErrorName = errorName;
    if (ok) {
        // The first generation's reader builds the sequence itself.
        if (version >= 200)
            BuildSlotSequence(plan);
        CreateTimeGrid(plan, 0);
        CheckClassTimeGrids(plan);
    }
    // Runs after a refusal too, unlike the time grid steps above, so the lists match whatever the
    // reader left in the plan.
    RebuildTeacherRoomLists(plan);
    return ok;
}

void reportBackupFailure(const fs::path& target)
{
    ShowPlainMessage("Eine Sicherungskopie unter dem Namen: \r" + SettingsTextFromPath(target) +
                     "\rwar nicht m\xF6glich!");
}

} // namespace

// Follows both the binary and the text reader. It also runs when the reader refused, so a pass
// added here must cope with an incomplete or empty plan.
void RunPlanLoadPasses(tdaten2& plan)
{
    SetDefaultSpecialHours(plan, true);
    UpdateMorningHours(plan);
    ReorderUnitsByCoupling(plan);
    UpdateAllPupilSums(plan);
    NormalizeUnitBlockSettings(plan);
    // The setting is only switched on here, never off: a true value from before stays, and a false
    // one becomes true when the name check fails.
    if (!programState().Grossklein)
        programState().Grossklein = !CheckNamesDifferOnlyInCase(plan, true, 0);
    if (programState().Settings.Pl_sort)
        NormalizeSlotEntries(plan);
    BuildRoomSpecialHourSet(plan);
    if (programState().Settings.Ladetests & 1)
        CheckAllCouplingSettings(plan, programState().Settings);
    UpdateLocationCheckFlag(plan);
    DropInvalidUnitConditions(plan);
    UpdateClassLessonFormFlags(plan);
    // Group numbers start at 1, so 0 exempts no group, and the user is not asked. It comes after
    // invalid conditions are dropped from the units, as that can lower the number of users of a
    // group.
    RemoveUnusedConditionGroups(plan, 0, false);
    // The filter outlives a single plan, so it is emptied before the classes of this one go in.
    // Missing class records and pseudo classes stay out.
    ClearSet(planFileServices().HauptplanKlassenfilter);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && !(c->Klassenflags & ClassFlag::Pseudo))
            IncludeSetMember(k, planFileServices().HauptplanKlassenfilter);
    CollectUsedWeekTypes(plan);
}

static bool readAnyPlanFile(tdaten2& plan, const fs::path& file, std::vector<std::string>* messages, bool* incomplete,
                            std::string* refusal)
{
    std::string cause;
    // Captures by reference, so it hands over the cause as it stands at the moment of the refusal.
    const auto refused = [&] {
        if (refusal)
            *refusal = cause;
        return false;
    };
    programState().FileErrorName = SettingsTextFromPath(file);
    // Checked before anything is freed: an empty path leaves the plan in memory and its undo steps
    // as they were.
    if (file.empty()) {
        cause = platform::describeErrno(ENOENT);
        return refused();
    }
    ClearUndoRing();
    // From here on the old plan is gone, even if the file then cannot be read; in that case the
    // passes are skipped as well.
    FreePlanData(plan);
    std::string bytes;
    if (!loadFileBytes(file, bytes, cause))
        return refused();
    // The binary reader opens the file again itself and uses these bytes only for the version. It
    // also fills no cause, so its refusals come back with an empty text.
    const bool ok = HasBinaryPlanMarker(bytes) ? readBinaryPlanFile(plan, file, bytes)
                                               : ReadPlanText(plan, bytes, messages, incomplete, &cause);
    RunPlanLoadPasses(plan);
    return ok || refused();
}

bool ReadPlanFile(tdaten2& plan, const fs::path& file, std::vector<std::string>* messages)
{
    return readAnyPlanFile(plan, file, messages, nullptr, nullptr);
}

PlanReadResult ReadPlanFileResult(tdaten2& plan, const fs::path& file)
{
    PlanReadResult result;
    result.ok = readAnyPlanFile(plan, file, &result.messages, &result.incomplete, &result.refusal);
    return result;
}

std::string UnusablePlanCause(const PlanReadResult& read, const tdaten2& plan)
{
    // An empty refusal, as after a binary file, becomes the general text for damage. The texts
    // carry no full stop, because PlanNotOpenedText adds it.
    if (!read.ok)
        return read.refusal.empty() ? std::string("Sie ist besch\xE4" "digt") : read.refusal;
    // A file that was read without error still counts as unusable if any one of the three tables
    // is empty. An empty result means the plan can be used.
    if (plan.KlassenZahl == 0 || plan.LehrerZahl == 0 || plan.FaecherZahl == 0)
        return "Sie enth\xE4lt keine Klassen, Lehrkr\xE4" "fte oder F\xE4" "cher";
    return {};
}

std::string PlanNotOpenedText(const std::string& file, const std::string& cause)
{
    return "Die Datei " + file + " konnte nicht ge\xF6" "ffnet werden." +
           (cause.empty() ? std::string() : "\rUrsache: " + cause + ".");
}

// --- saving ---

std::string FormatFileTimeForBackup(const fs::path& file)
{
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(file, ec);
    if (ec)
        return {};
    // The file clock may count from another starting point, so the time is converted to the system
    // clock before it becomes calendar time.
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(written));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    char text[64];
    // Fixed widths from year down to second make the backups of one plan sort by age when sorted
    // by name.
    std::snprintf(text, sizeof text, "%04d_%02d_%02d_%02d_%02d_%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

fs::path PlanBackupPath(const fs::path& file)
{
    const std::string name = file.filename().string();
    const std::string extension = file.extension().string();
    // With mode 2, "plan.bal" becomes "plan_", the time and ".BAK"; with other modes it becomes
    // "plan.BAK", the same name at each save. The time is that of the last write to the old file,
    // not of the backup.
    std::string base = extension.empty() ? name : name.substr(0, name.find(extension));
    if (programState().Settings.Backupmodus == 2)
        base += "_" + FormatFileTimeForBackup(file);
    base += ".BAK";
    const fs::path folder = programState().Settings.Backupordner.empty() ? file.parent_path() : PathFromSettingsText(programState().Settings.Backupordner);
    return folder / base;
}

bool MakePlanBackup(const fs::path& file)
{
    std::error_code ec;
    // The first save of a new plan has no old file to keep, which counts as success.
    if (file.empty() || !fs::exists(file, ec))
        return true;
    // A plan that is itself named "plan.BAK" and lies in the backup folder gives its own path here
    // unless mode 2 adds the time.
    const fs::path target = PlanBackupPath(file);
    // A backup that would land on the plan file itself would be lost with the save.
    if (fs::exists(target, ec) && fs::equivalent(target, file, ec)) {
        reportBackupFailure(target);
        return false;
    }
    const std::optional<std::string> old = platform::readWholeFile(file, kMaxPlanFileBytes);
    if (!old || !platform::writeFileAtomically(target, *old)) {
        reportBackupFailure(target);
        return false;
    }
    return true;
}

bool SavePlanFile(const tdaten2& plan, const fs::path& file)
{
    return SavePlanFile(plan, file, true);
}

bool SavePlanFile(const tdaten2& plan, const fs::path& file, bool backup, std::string* cause)
{
    auto failed = [cause](const platform::FileResult& result) {
        if (cause)
            *cause = result.error;
        return false;
    };
    if (file.empty())
        return failed(platform::FileResult::failure(ENOENT));
    // The complete text is built and written before the old file is touched. If that fails, the
    // function returns with both the plan file and its earlier backup unchanged.
    platform::PendingFile saved(file, BuildPlanText(plan, CurrentPlanFileSettings()));
    if (!saved.written())
        return failed(saved.written());
    // The backup is taken of the old file while the new one waits beside it.
    if (backup && programState().Settings.Backupmodus != 0)
        MakePlanBackup(file);
    // Reached after a failed backup as well: MakePlanBackup has then shown its own message, and
    // the save goes on.
    const platform::FileResult committed = saved.commit();
    return committed ? true : failed(committed);
}

fs::path AutosaveFilePath(const fs::path& currentPlanFile)
{
    fs::path folder = programState().Settings.Backupordner.empty() ? currentPlanFile.parent_path()
                                                    : PathFromSettingsText(programState().Settings.Backupordner);
    // A plan without a folder in its path, such as one not saved yet, falls back to the program's
    // folder when no backup folder is set.
    if (folder.empty())
        folder = platform::programFolder();
    return folder / "AUTOSAVE.BAL";
}

bool WriteAutosaveFile(const tdaten2& plan, const fs::path& currentPlanFile)
{
    // Writes to the autosave path only, so neither the plan file nor its backup changes.
    return WritePlanTextFile(plan, AutosaveFilePath(currentPlanFile));
}

} // namespace korva
