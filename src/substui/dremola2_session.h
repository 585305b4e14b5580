#pragma once
// One run of the substitution planner as plain logic: what creating its main window prepares
// (settings, the timetable valid today, the lock, the statistics file), the start step that
// loads the timetable and opens the first school day, opening the current day, the window
// caption and the shutdown. The main window (qt_substitution_main_window) shows it and calls it.

#include "substdata/day_numbers.h"
#include "substdata/export_backup.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"
#include "substui/day_grids_model.h"
#include "substui/multi_user_lock.h"
#include "substui/substitution_settings.h"
#include "substui/plan_organisation_logic.h"
#include "substui/timetable_change_logic.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace korva {

class tnewinifile;

// The pages of the main window, as the settings file remembers them.
namespace MainPage {
inline constexpr int Absences = 0;
inline constexpr int Substitutions = 1;
inline constexpr int FreeText = 2;
inline constexpr int ExtraWork = 3;
inline constexpr int SecondText = 4;
} // namespace MainPage

inline constexpr const char* kStartHelpPage = "v_startseite.html";
// Shown when this workstation took the lock over while it held edits made without it.
inline constexpr const char* kTakeoverDiscardedEditsText =
    "Sie haben jetzt die Schreibrechte f\xFCr die Vertretungsdaten; sie wurden neu geladen.\r\n"
    "Die \xC4nderungen, die Sie ohne Schreibrechte vorgenommen haben, wurden verworfen.";

// Told at the end of a run without the write right that holds edits, after the reason.
inline constexpr const char* kEditsNotSavableHereText =
    "Ihre \xC4nderungen k\xF6nnen in diesem Ordner nicht gespeichert werden.";

// Asked at the end while edits could not be saved; "Nein" tries to save once more.
inline constexpr const char* kQuitWithoutSavingQuestion =
    "Wollen Sie Dremola2 beenden, ohne zu speichern?\r\n"
    "Die \xC4nderungen seit dem letzten Speichern gehen dann verloren. Mit \"Nein\" wird noch einmal "
    "gespeichert.";

struct SessionEnvironment {
    // Where "vertret0.ini" lives and relative paths of the settings start from.
    std::filesystem::path programFolder;
    // Today as a day number, and the moment the lock file records.
    std::function<std::int32_t()> today = SystemToday;
    std::function<LockTime()> lockClock = SystemLockTime;
    std::int32_t session = RandomSessionNumber();
    ScreenSize screen;
    // The window's part of the lock: modal dialogs, showing the state.
    std::function<bool()> modalOpen;
    std::function<void(int state)> showLockState;
    // Called after a takeover reloaded the data, so the window shows it anew.
    std::function<void()> dataReloaded;
    // Called before a takeover reloads the data: the window hands over what is being edited,
    // so that the planner hears about every edit that goes.
    std::function<void()> commitEdits;
    // The folder of the notes of this user's runs and their locks (DefaultSessionNoteFolder);
    // none when empty.
    std::filesystem::path sessionNotes;
    // Asked by every save of all data when files could not be written (the failure text
    // given): true when the next pass should run, perhaps in another data folder.
    std::function<bool(const std::string& failureText)> retrySaveElsewhere;
    // Asked for the data folder when its setting could not be read (Windows-1252 text, the
    // folder to start at on entry); false when the planner chose none.
    std::function<bool(std::string& folder)> chooseDataFolder;
    // Asked for a plan file in place of one that is missing or cannot be read (Windows-1252
    // text, the file named so far on entry); false when the planner chose none.
    std::function<bool(std::string& file)> chooseTimetableFile;
};

// Told when the line "vtpfad" of the settings file could not be read, before the folder choice.
std::string UnreadableDataFolderText(const std::filesystem::path& settingsFile, int line);
// Whether the folder holds substitution data (statistics, timetable list or day files).
bool HoldsSubstitutionData(const std::filesystem::path& folder);
// Asked when the folder chosen for the data holds none (Windows-1252 folder name).
std::string EmptyDataFolderQuestion(const std::string& folder);
// Told when the planner then chose no folder: the run reads and writes no substitution data.
inline constexpr const char* kNoDataFolderChosenText =
    "Es wurde kein Ordner f\xFCr die Vertretungsdaten gew\xE4hlt: Vertretungsdaten werden weder ge\xF6"
    "ffnet noch gespeichert.\r\nW\xE4hlen Sie in den Einstellungen den Pfad f\xFCr die Vertretungsdaten; er gilt "
    "ab dem n\xE4" "chsten Start.";

// How old a temporary file of an atomic write must be before it counts as left by a save that
// was killed: a save in progress, here or at another workstation, has finished long before.
inline constexpr std::chrono::minutes kStaleTemporaryFileAge{10};

// Removes the temporary files that an atomic write leaves beside its target when it is killed
// ("<name>.<8 hex digits>.tmp"), where they are older than `minimumAge`; the number removed.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                                      std::chrono::minutes minimumAge = kStaleTemporaryFileAge);

// Where the runs of this user note the locks they hold, one note a run (the user's runtime
// folder), so that a start after a crash takes the lock of the run that died at once.
std::filesystem::path DefaultSessionNoteFolder();

class Dremola2Session {
public:
    // What creating the main window prepares: settings, the plan record of the timetable valid
    // today, the lock claim and the statistics file.
    explicit Dremola2Session(SessionEnvironment environment);
    ~Dremola2Session();
    Dremola2Session(const Dremola2Session&) = delete;
    Dremola2Session& operator=(const Dremola2Session&) = delete;

    // The start step: loads the timetable, moves to the first school day and opens it. With
    // `organiseSchoolYear`, a date outside the school year asks whether to set the year anew;
    // on Yes that command runs (and opens a day itself) instead of the date being clamped.
    void Start(const std::function<void()>& organiseSchoolYear = {});
    // Opens the current date's day record in the timetable valid on it.
    void OpenCurrentDay();
    // Moves to another school day ("Nächster Tag", "Vortag", a picked date, "Heute"); false,
    // after telling why, when the day stays. Nothing happens in the permanent plan.
    bool GoToDay(DayStep step, std::int32_t given = 0);
    // "Dauervertretungen": opens the permanent plan of the timetable valid on the open day.
    bool ShowPermanentPlan();
    // "Tagesvertretungen": the cached days of that timetable take over the changed permanent
    // plan, and the current date opens again.
    bool ShowDailyPlan();
    bool permanentView() const;
    // Takes back the last group of entry changes; false when there is none.
    // Takes back the last group; a change of another day opens that day first.
    bool Undo();
    // The entry the last undo put back or restored (0 when it is gone or unknown).
    std::size_t undoneEntry() const { return m_undoneEntry; }
    bool canUndo() const;
    // "Rückgängig machen:" and what the next undo takes back, or "Kein Undo möglich!".
    std::string undoHint() const;
    // The window caption for the open day.
    std::string Caption() const;
    // Saves everything (when this workstation may), writes the settings, frees the data and
    // gives up the lock. Edits that could not be saved are not dropped without a question
    // (another folder, once more, or quit without saving), also those of a workstation that
    // works read-only. Safe to call once; the destructor calls it when nobody did.
    void Shutdown();
    // The lock's heartbeat.
    void LockTick();
    // The data folder is missing or its drive cannot be reached: the run stays read-only and
    // the planner has to choose another folder.
    bool dataFolderUnusable() const;
    // False while the data folder's setting could not be read and no folder was chosen.
    bool dataFolderKnown() const { return !m_ctx.Optionen.vtpfad.empty(); }

    // Saving all data ("Alles speichern"); false when refused or when something failed.
    bool SaveAll();
    // Reads a data backup. Another data folder is claimed as at start before anything is
    // written there; when another workstation holds it, this one goes back to its folder and
    // the import is refused. In the folder in use the import needs this workstation's lock.
    BackupImportResult ImportBackup(const std::filesystem::path& file, bool intoSandbox, std::int32_t dayOffset);

    // "Stundenplanwechsel": saves everything, changes the timetable from the date on (the old
    // one valid on the working date ends the day before; a backup is written first), writes the
    // settings file, then closes all timetables and opens the working date again.
    TimetableChangeResult ChangeTimetable(std::int32_t date, const std::string& newFile,
                                          const FileRename& rename = RenameFile);
    // "Sicherung zum Export": saves everything and writes the backup; the file becomes the
    // export path. Without the write right nothing is saved and the backup holds the stored
    // data only. False when it could not be written; `written` gets what to tell on success.
    bool ExportBackup(const std::filesystem::path& file, std::string* failures = nullptr,
                      std::string* written = nullptr);
    // "Sicherung importieren" (into the data folder) and "Sicherung in separaten Ordner
    // importieren (Sandkasten)": saves and closes everything, gives the lock up and claims the
    // folder written into on the lock's normal path; an open sandbox is closed first. Afterwards
    // the timetable of the (clamped) working date and its day are open again. `failed` gets the
    // German text when the sandbox could not be closed or created (nothing was imported).
    BackupImportResult ImportBackupFile(const std::filesystem::path& file, bool intoSandbox, std::string& failed);
    // "Sandkasten schließen": deletes the sandbox folder and returns to the real data and its
    // lock; false (after the warning) when the folder could not be deleted.
    bool CloseSandbox();
    bool sandboxOpen() const { return m_ctx.Sandkastenmodus; }
    // After an organisation command: all timetables closed, the list read again from the
    // settings, the timetable and the day of the working date opened. `reportLoadFailure`
    // names an unreadable timetable and why before the day is opened.
    void ReopenAfterReorganisation(bool reportLoadFailure = false);
    // Before the organisation dialog: pending data saved, the settings written, no day open.
    void PrepareReorganisation();
    // Where backups before a reorganisation go: beside the export file, or in the data folder;
    // in a sandbox always into the sandbox.
    std::filesystem::path reorganisationBackupFolder() const;
    // The organisation dialog's OK; the statistics file and the settings file are written at
    // once, since day files may have gone.
    OrganisationResult ApplyOrganisation(const OrganisationRequest& request);

    SubstContext& context() { return m_ctx; }
    const SubstContext& context() const { return m_ctx; }
    MultiUserLock& lock() { return *m_lock; }
    const MultiUserLock& lock() const { return *m_lock; }
    SubstitutionSettings& settings() { return m_settings; }
    tnewinifile& settingsFile() { return *m_ini; }
    tnewinifile& statisticsFile() { return *m_statisticsFile; }
    TMehrarbeitsstatistik& statistics() { return *m_statistics; }
    TTagesplan* openDay() const { return m_day.get(); }
    bool timetableLoaded() const { return m_timetableLoaded; }
    std::int32_t startDate() const { return m_startDate; }
    const std::string& planFileName() const { return m_planFile; }
    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    bool isShutDown() const { return m_shutDown; }

private:
    class Hooks;

    void ensurePlanLoaded(std::size_t index);
    bool saveAll(const std::function<bool(const std::string&)>& retry);
    bool hasUnsavedChanges();
    bool hasUnsavedEdits();
    void saveBeforeQuit();
    void openStatisticsFile();
    void warnIfStatisticsDamaged();
    void createBackupCopiesFolder();
    void reloadAfterTakeover();
    void removeStaleTemporaryFiles();
    void warnIfDayUnreadable();
    bool mayOpenDaysOf(std::size_t timetable);
    void askForDataFolder();
    void offerBackupFolder();
    // "überschritten" (no column is left) or "erreicht" (the last one is in use).
    void warnStatisticsMonthsFull(bool exceeded);
    // The working date's month column, made when missing, and the current month recounted.
    void claimStatisticsMonth();

    SessionEnvironment m_env;
    SubstContext m_ctx;
    std::unique_ptr<tnewinifile> m_ini;
    std::unique_ptr<tnewinifile> m_statisticsFile;
    std::unique_ptr<TMehrarbeitsstatistik> m_statistics;
    std::unique_ptr<TUndoJournal> m_journal;
    std::size_t m_undoneEntry = 0;
    std::unique_ptr<Hooks> m_hooks;
    std::unique_ptr<MultiUserLock> m_lock;
    SubstitutionSettings m_settings;
    DayHandle m_day;
    bool m_timetableLoaded = false;
    std::int32_t m_startDate = 0;
    std::string m_planFile;
    std::filesystem::path m_startDataFolder;
    // Bit i: the planner was asked for a replacement of timetable i's plan file at this start.
    std::uint32_t m_planFilesAsked = 0;
    int m_page = MainPage::Absences;
    bool m_shutDown = false;
};

} // namespace korva
