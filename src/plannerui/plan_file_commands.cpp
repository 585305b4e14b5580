#include "plannerui/plan_file_commands.h"

#include "distribution/teaching_load_figures.h"

#include "plannerui/plan_change_state.h"
#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"

#include "planfile/plan_loading.h"

#include "plandata/dialog_folders.h"
#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/recent_files.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"

#include "platform/files.h"
#include "platform/dialog_service.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {

namespace {

bool fileExists(const std::string& settingsText)
{
    std::error_code ec;
    return !settingsText.empty() && std::filesystem::is_regular_file(PathFromSettingsText(settingsText), ec);
}

// An empty plan without a file, as after a failed load.
void resetToEmptyPlan(tdaten2& plan)
{
    FreePlanData(plan);
    CreateTimeGrid(plan, 0);
    programState().Settings.aktplan = kNoPlanFile;
}

bool confirmReplacingLoadedPlan()
{
    platform::Message m;
    m.text = "Beim Nachladen eines neuen Planes wird\rder sich im Speicher befindliche Plan ersetzt!\r\r"
             "Soll wirklich eine neue Stundenplandatei geladen werden?";
    m.icon = platform::MessageIcon::Warning;
    m.buttons = {platform::Button::Ok, platform::Button::Cancel};
    m.defaultButton = platform::Button::Ok;
    return platform::dialogs().message(m) == platform::Button::Ok;
}

// A file that is not there or cannot be read is reported before the reader starts, which
// empties the plan first; so the open plan stays. Empty when it can be read, else the cause.
std::string whyUnreadable(const std::string& settingsText)
{
    std::error_code ec;
    const fs::file_status status = fs::status(PathFromSettingsText(settingsText), ec);
    if (settingsText.empty() || !fs::exists(status))
        return platform::describeErrno(ENOENT);
    if (fs::is_directory(status))
        return platform::describeErrno(EISDIR);
    errno = 0;
    std::ifstream in(PathFromSettingsText(settingsText), std::ios::binary);
    if (!in.good())
        return platform::describeErrno(errno != 0 ? errno : EACCES);
    return {};
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return a == b || fs::equivalent(PathFromSettingsText(a), PathFromSettingsText(b), ec);
}

bool confirmSavingIncompletePlan(const std::string& file)
{
    platform::Message m;
    m.text = "Die Stundenplandatei\r" + file +
             "\rwurde nicht vollst\xE4ndig gelesen (sie ist abgeschnitten oder hat Zeilen verloren).\r"
             "Beim Speichern fehlt in ihr, was nicht gelesen werden konnte. Eine vorhandene "
             "Sicherungskopie bleibt, wie sie ist.\r\rSoll der Plan trotzdem unter diesem Namen gespeichert werden?";
    m.icon = platform::MessageIcon::Warning;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    m.defaultButton = platform::Button::No;
    return platform::dialogs().message(m) == platform::Button::Yes;
}

enum class LockedFileChoice { Free, ReadOnly, Anyway, NotAtAll };

// The file is open in another planner: read-only (Yes), anyway (No), or not at all (Cancel).
LockedFileChoice askAboutLockedFile(const std::string& file, const PlanLockOwner& owner)
{
    platform::Message m;
    m.text = "Die Stundenplandatei\r" + file + "\rist bereits ge\xF6" "ffnet: von " + DescribePlanLockOwner(owner) +
             ".\rBearbeiten beide sie zugleich, kann beim Speichern nur eine der beiden Fassungen bleiben.\r\r"
             "Soll sie schreibgesch\xFCtzt ge\xF6" "ffnet werden?\r"
             "Ja: schreibgesch\xFCtzt \xF6" "ffnen (Speichern nur unter einem anderen Namen)\r"
             "Nein: trotzdem zum Bearbeiten \xF6" "ffnen\r"
             "Abbrechen: nicht \xF6" "ffnen";
    m.icon = platform::MessageIcon::Warning;
    m.buttons = {platform::Button::Yes, platform::Button::No, platform::Button::Cancel};
    m.defaultButton = platform::Button::Yes;
    switch (platform::dialogs().message(m)) {
    case platform::Button::Yes: return LockedFileChoice::ReadOnly;
    case platform::Button::No: return LockedFileChoice::Anyway;
    default: return LockedFileChoice::NotAtAll;
    }
}

// Before a plan file is read: asks when another planner has it open. None: do not open it.
std::optional<LockedFileChoice> choiceBeforeOpening(PlanFileGuard* guard, const std::string& file)
{
    if (!guard)
        return LockedFileChoice::Free;
    const std::optional<PlanLockOwner> other = guard->lock.OtherHolder(PathFromSettingsText(file));
    if (!other)
        return LockedFileChoice::Free;
    const LockedFileChoice choice = askAboutLockedFile(file, *other);
    if (choice == LockedFileChoice::NotAtAll)
        return std::nullopt;
    return choice;
}

// The plan of `file` is open now (or none is: an empty file name).
void planFileOpened(PlanFileGuard* guard, const std::string& file, LockedFileChoice choice)
{
    if (!guard)
        return;
    if (file.empty() || file == kNoPlanFile) {
        guard->lock.Release();
        guard->readOnly = false;
        guard->file.clear();
        guard->stamp = {};
        return;
    }
    const fs::path path = PathFromSettingsText(file);
    guard->readOnly = choice == LockedFileChoice::ReadOnly;
    if (guard->readOnly)
        guard->lock.Release();
    else
        guard->lock.Acquire(path);
    guard->file = path;
    guard->stamp = StampOfFile(path);
}

bool isGuardedFile(const PlanFileGuard* guard, const std::string& file)
{
    std::error_code ec;
    return guard && !guard->file.empty() &&
           (PathFromSettingsText(file) == guard->file || fs::equivalent(PathFromSettingsText(file), guard->file, ec));
}

bool refuseReadOnlySave(const PlanFileGuard* guard, const std::string& file)
{
    if (!guard || !guard->readOnly || !isGuardedFile(guard, file))
        return false;
    ShowWarning("Die Stundenplandatei " + file +
                " ist schreibgesch\xFCtzt ge\xF6" "ffnet, weil sie ein anderer Benutzer bearbeitet, und wird nicht "
                "gespeichert.\rSpeichern Sie den Plan mit \"Speichern unter\" unter einem anderen Namen!");
    return true;
}

enum class ChangedFileChoice { Overwrite, OtherName, Cancel };

ChangedFileChoice askAboutChangedFile(const std::string& file)
{
    platform::Message m;
    m.text = "Die Stundenplandatei\r" + file +
             "\rwurde ge\xE4ndert, seit sie hier ge\xF6" "ffnet oder gespeichert wurde (von einem anderen Benutzer "
             "oder Programm).\rBeim \xDC" "berschreiben gehen diese \xC4nderungen verloren.\r\r"
             "Soll die Datei trotzdem \xFC" "berschrieben werden?\r"
             "Ja: \xFC" "berschreiben\rNein: unter einem anderen Namen speichern\rAbbrechen: nicht speichern";
    m.icon = platform::MessageIcon::Warning;
    m.buttons = {platform::Button::Yes, platform::Button::No, platform::Button::Cancel};
    m.defaultButton = platform::Button::Cancel;
    switch (platform::dialogs().message(m)) {
    case platform::Button::Yes: return ChangedFileChoice::Overwrite;
    case platform::Button::No: return ChangedFileChoice::OtherName;
    default: return ChangedFileChoice::Cancel;
    }
}

bool changedSinceRead(const PlanFileGuard* guard, const std::string& file)
{
    if (!isGuardedFile(guard, file))
        return false;
    const PlanFileStamp now = StampOfFile(guard->file);
    return now.exists && !(now == guard->stamp);
}

// `cause` is empty where the reader has shown its own refusal (the binary formats).
void warnCannotOpen(const std::string& path, const std::string& cause)
{
    ShowWarning("Die Datei " + path + " konnte nicht ge\xF6" "ffnet werden. \xD6" "ffnen Sie eine andere Datei!" +
                (cause.empty() ? std::string() : "\rUrsache: " + cause + "."));
}

// Before another plan replaces the open one: a plan with changes offers to save them, any
// other usable plan is replaced only after the warning. False when the user keeps the plan.
bool mayReplaceOpenPlan(tdaten2& plan, bool usablePlanLoaded, PlanFileHost& host)
{
    if (PlanHasChanges(plan))
        return ConfirmCloseWithSave(plan, host);
    return !usablePlanLoaded || confirmReplacingLoadedPlan();
}

} // namespace

void SetPlanSaveCheck(PlanSaveCheck check)
{
    plannerServices().planSaveCheck = check;
}

bool CheckPlanBeforeSave(const tdaten2& plan)
{
    return plannerServices().planSaveCheck ? plannerServices().planSaveCheck(plan) : true;
}

std::size_t RemoveStalePlanTemporaryFiles(const fs::path& planFile, std::chrono::minutes minimumAge)
{
    if (planFile.empty() || !planFile.has_filename())
        return 0;
    const std::vector<fs::path> targets{planFile, PlanBackupPath(planFile), AutosaveFilePath(planFile)};
    std::size_t removed = 0;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const fs::path& target = targets[t];
        if (std::find(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(t), target) !=
            targets.begin() + static_cast<std::ptrdiff_t>(t))
            continue;
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        removed += platform::removeStaleTemporaryFiles(folder, minimumAge, target.filename().string());
    }
    return removed;
}

bool LoadStartupPlan(tdaten2& plan, std::vector<std::string>* messages, PlanFileGuard* guard)
{
    plannerServices().incompleteFile.clear();
    plannerServices().unreadStartupFile.clear();
    const std::string file = programState().Settings.aktplan;
    // A save killed in a former run left a whole plan copy beside the file.
    if (file != kNoPlanFile)
        RemoveStalePlanTemporaryFiles(PathFromSettingsText(file));
    const std::optional<LockedFileChoice> choice =
        file != kNoPlanFile && fileExists(file) ? choiceBeforeOpening(guard, file) : LockedFileChoice::Free;
    if (!choice) {
        // Not opened: the program starts without a plan, and the file stays the last plan.
        plannerServices().unreadStartupFile = file;
        resetToEmptyPlan(plan);
        planFileOpened(guard, {}, LockedFileChoice::Free);
        MarkPlanUnchanged(plan);
        return false;
    }
    programState().FileErrorQuestion = false;
    const PlanReadResult read = ReadPlanFileResult(plan, PathFromSettingsText(file));
    programState().FileErrorQuestion = true;
    planFileOpened(guard, read.ok ? file : std::string(), *choice);
    if (!read.ok) {
        // A damaged or foreign file is named; its name stays in the settings, so that the
        // next start (or the planner) can still find the plan once the file is mended.
        if (file != kNoPlanFile && fileExists(file)) {
            plannerServices().unreadStartupFile = file;
            warnCannotOpen(file, read.refusal);
        }
        resetToEmptyPlan(plan);
    } else if (read.incomplete) {
        plannerServices().incompleteFile = file;
        if (messages)
            *messages = read.messages;
    }

    if (programState().MainIniFile)
        LoadSpecialHoursWithRoom(plan, *programState().MainIniFile);
    RecountAllHours(plan);
    StoreComputedTargets(plan);
    BuildTimeSettingSlotSets(plan);
    MarkPlanUnchanged(plan);
    return read.ok;
}

bool PlanReadIncomplete()
{
    return !plannerServices().incompleteFile.empty();
}

void SavePlanFileSettings(tnewinifile& ini)
{
    const std::string current = programState().Settings.aktplan;
    if (current == kNoPlanFile && !plannerServices().unreadStartupFile.empty())
        programState().Settings.aktplan = plannerServices().unreadStartupFile;
    SaveParameterSettings(ini);
    programState().Settings.aktplan = current;
}

bool LoadPlanFile(tdaten2& plan, const std::string& path, PlanFileHost& host)
{
    if (const std::string cause = whyUnreadable(path); !cause.empty()) {
        warnCannotOpen(path, cause);
        return false;
    }
    const std::optional<LockedFileChoice> choice = choiceBeforeOpening(host.FileGuard(), path);
    if (!choice)
        return false;
    plannerServices().unreadStartupFile.clear();
    const PlanReadResult read = ReadPlanFileResult(plan, PathFromSettingsText(path));
    planFileOpened(host.FileGuard(), read.ok ? path : std::string(), *choice);
    const std::vector<std::string>& errors = read.messages;
    const bool loaded = read.ok;
    plannerServices().incompleteFile = loaded && read.incomplete ? path : std::string();
    if (loaded) {
        RecountAllHours(plan);
        StoreComputedTargets(plan);
        MakeCurrentPlanFile(path);
        host.UpdateCaption();
        BuildTimeSettingSlotSets(plan);
        host.UpdateCommandState(IsPlanUsable(plan), false, false);
    } else {
        warnCannotOpen(path, read.refusal);
        FreePlanData(plan);
        host.UpdateCommandState(false, false, false);
        resetToEmptyPlan(plan);
        host.UpdateCaption();
    }
    MarkPlanUnchanged(plan);
    if (!errors.empty())
        host.ShowReadErrors(errors);
    return loaded;
}

void OpenPlanCommand(tdaten2& plan, int tag, bool usablePlanLoaded, PlanFileHost& host)
{
    if (programState().PoolAktiv && host.PoolAutomaticRunning()) {
        ShowPlainMessage("Zuerst die Automatik beenden");
        return;
    }
    // A recent file that is gone is reported before anything else happens to the open plan.
    std::string recent;
    if (tag >= 1 && tag <= RecentFileCount) {
        recent = programState().Settings.Datei[static_cast<std::size_t>(tag)];
        if (recent.empty())
            return;
        if (const std::string cause = whyUnreadable(recent); !cause.empty()) {
            warnCannotOpen(recent, cause);
            return;
        }
    }
    if (!mayReplaceOpenPlan(plan, usablePlanLoaded, host))
        return;
    host.ClosePlanWindows();
    if (programState().PoolAktiv) {
        ShowPlainMessage("Der angelegte Einheitenpool wird geschlossen");
        // A pool that stays open would keep working on the plan about to be replaced.
        if (!host.ClosePool())
            return;
        programState().PoolAktiv = false;
    }

    if (!recent.empty()) {
        LoadPlanFile(plan, recent, host);
        return;
    }
    const std::string initialFile = fileExists(programState().Settings.aktplan) ? programState().Settings.aktplan : std::string("*.bal");
    const std::string initialFolder = SettingsTextFromPath(PathFromSettingsText(programState().Settings.aktplan).parent_path());
    std::string chosen;
    if (host.AskOpenFileName(initialFile, initialFolder, chosen))
        LoadPlanFile(plan, chosen, host);
}

bool SavePlanCommand(tdaten2& plan, bool plainSave, PlanFileHost& host)
{
    const bool checked = CheckPlanBeforeSave(plan);
    // A plan without a file has no name to save under, so even a plain save asks for one.
    const bool askForName = !checked || !plainSave || programState().Settings.aktplan == kNoPlanFile || programState().Settings.aktplan.empty();
    std::string file = programState().Settings.aktplan;
    if (askForName) {
        if (!host.AskSaveFileName(programState().Settings.aktplan, file))
            return false;
        if (fileExists(file)
            && !ConfirmYesNo("Die Datei\r" + file + "\r" + "existiert bereits!" + "\r" + "Die Datei \xFC" "berschreiben?"))
            return false;
    }
    // Over the file it was read from, a plan read short would replace what it lacks; the
    // backup of that file, which may still hold the whole plan, is never replaced by it.
    PlanFileGuard* guard = host.FileGuard();
    if (refuseReadOnlySave(guard, file))
        return false;
    if (changedSinceRead(guard, file)) {
        switch (askAboutChangedFile(file)) {
        case ChangedFileChoice::Overwrite: break;
        case ChangedFileChoice::OtherName: return SavePlanCommand(plan, false, host);
        default: return false;
        }
    }
    const bool overIncompleteFile = !plannerServices().incompleteFile.empty() && sameFile(file, plannerServices().incompleteFile);
    if (overIncompleteFile && !confirmSavingIncompletePlan(file))
        return false;
    MakeCurrentPlanFile(file);
    const fs::path target = PathFromSettingsText(programState().Settings.aktplan);
    std::error_code ec;
    const bool keepBackup = overIncompleteFile && fs::exists(PlanBackupPath(target), ec);
    std::string cause;
    const bool saved = SavePlanFile(plan, target, !keepBackup, &cause);
    if (saved) {
        MarkPlanUnchanged(plan);
        plannerServices().incompleteFile.clear();
        plannerServices().unreadStartupFile.clear();
        // The file is now this window's version, and its lock goes with it.
        planFileOpened(guard, file, LockedFileChoice::Free);
    } else
        ShowWarning("Die Datei " + file + " konnte nicht fehlerfrei gespeichert werden. Speichern Sie auf einem anderen "
                    "Datentr\xE4ger!" + (cause.empty() ? std::string() : "\rUrsache: " + cause));
    host.UpdateCaption();
    return saved;
}

void DetachPlanFromItsFile()
{
    if (programState().Settings.aktplan == kNoPlanFile || programState().Settings.aktplan.empty()) {
        programState().Settings.aktplan = kNoPlanFile;
        return;
    }
    // The old file stays one click away in the recent-files list, and "Speichern unter" starts
    // in its folder rather than the home folder.
    RememberDialogFolder("plan", PathFromSettingsText(programState().Settings.aktplan));
    AddRecentFile(kNoPlanFile);
    for (std::size_t n = 1; n <= RecentFileCount; ++n)
        if (programState().Settings.Datei[n] == kNoPlanFile)
            programState().Settings.Datei[n].clear();
}

std::vector<RecentFileEntry> RecentFileEntries()
{
    std::vector<RecentFileEntry> entries;
    for (int n = 1; n <= RecentFileCount; ++n) {
        const std::string& path = programState().Settings.Datei[static_cast<std::size_t>(n)];
        if (!path.empty())
            entries.push_back({n, std::to_string(n) + " " + path});
    }
    return entries;
}

std::string PlanCaption()
{
    return " KORVA     " + programState().Settings.aktplan;
}

bool ConfirmCloseWithSave(tdaten2& plan, PlanFileHost& host)
{
    // Nothing to lose: the plan is the one on disk.
    if (!PlanHasChanges(plan))
        return true;
    platform::Message m;
    m.text = "Soll die aktuelle Stundenplandatei \r\r" + programState().Settings.aktplan + "\r" + "\r" + "gespeichert werden?";
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No, platform::Button::Cancel};
    m.defaultButton = platform::Button::Yes;
    switch (platform::dialogs().message(m)) {
    case platform::Button::Yes:
        // Only a plan that reached its file may be left behind.
        return SavePlanCommand(plan, true, host);
    case platform::Button::No:
        return true;
    default:
        return false;
    }
}

} // namespace korva
