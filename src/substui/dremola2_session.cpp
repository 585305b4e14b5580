#include "substui/dremola2_session.h"

#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "substdata/absence_processing.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/entry_maintenance.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/plan_slots.h"
#include "substdata/statistics_file.h"
#include "substdata/timetable_settings.h"
#include "substui/save_all.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {

// The data modules reach the statistics table and file of this run through these hooks.
class Dremola2Session::Hooks final : public ExtraWorkHooks {
public:
    explicit Hooks(Dremola2Session& session)
        : m_session(session)
    {
    }
    bool LoadStatistics(SubstContext& ctx, std::size_t timetable) override
    {
        return korva::LoadStatistics(ctx, *m_session.m_statistics, *m_session.m_statisticsFile, timetable);
    }
    void ReopenStatisticsFile(SubstContext&) override { m_session.openStatisticsFile(); }
    // The replacement for a missing or broken plan file, and a data folder in place of one that
    // does not exist, are asked of the planner; empty when he chose none.
    std::string ChooseTimetableFile(SubstContext&, const std::string& preset) override
    {
        std::string file = preset;
        const auto& choose = m_session.m_env.chooseTimetableFile;
        return choose && choose(file) ? file : std::string();
    }
    std::string ChooseDataFolder(SubstContext& ctx) override
    {
        std::string folder = platform::cp1252::fromUtf8(ctx.Optionen.vtpfad.string());
        const auto& choose = m_session.m_env.chooseDataFolder;
        return choose && choose(folder) ? (fs::path(platform::cp1252::toUtf8(folder)) / "").string() : std::string();
    }
    // Rebuilding the sums of all months works from the detail sections of the file, which is
    // fast; the day files are read only for days without one. Nothing is booked afresh.
    void RecountMonthStatistics(SubstContext& ctx, std::size_t timetable, std::int32_t month) override
    {
        if (m_session.m_statisticsFile)
            korva::RecountMonthStatistics(ctx, *m_session.m_statisticsFile, timetable, month, true, false);
    }

private:
    Dremola2Session& m_session;
};

Dremola2Session::Dremola2Session(SessionEnvironment environment)
    : m_env(std::move(environment))
    , m_ctx(2)
{
    programState().ProgrammArt = 2;
    m_ctx.clock = m_env.today;
    m_ctx.Programmordner = m_env.programFolder;
    m_hooks = std::make_unique<Hooks>(*this);
    m_ctx.Hooks = m_hooks.get();
    ClearPlanTable(m_ctx);
    CreateUndoJournal(m_ctx, m_journal);

    // A missing file starts empty and is written at the end of the run.
    m_ini = std::make_unique<tnewinifile>(m_env.programFolder / "vertret0.ini");
    m_ini->warnIfLoadFailed();
    m_ctx.VertretIni = m_ini.get();
    programState().MainIniFile = m_ini.get();
    InitProgramSettings(*m_ini, "", m_env.screen.width);
    m_ctx.Optionen.vtpfad = m_env.programFolder / "";

    m_startDate = m_ctx.Tagesdatum();
    m_ctx.Arbeitsdatum = m_startDate;
    InitStandardComments(m_ctx.Listen);
    ReadSettings(m_ctx, *m_ini, m_settings, m_env.screen);
    if (m_settings.unreadableDataFolderLine > 0)
        askForDataFolder();
    m_startDataFolder = m_settings.configuredDataFolder;
    m_page = m_settings.value("Haupt", "Akt_Seite");
    programState().Settings.MitAufsicht = m_settings.flag("Plan", "Mitaufsicht");
    LoadCommentSettings(m_ctx);
    LoadAbsenceReasons(m_ctx);
    LoadSchoolYear(m_ctx);
    SetPhaseBaseDate(m_ctx, m_ctx.Schuljahr);
    LoadTeachingPhases(m_ctx);

    MultiUserLock::Hooks lockHooks;
    lockHooks.clock = m_env.lockClock;
    lockHooks.modalOpen = m_env.modalOpen;
    lockHooks.showState = m_env.showLockState;
    lockHooks.dayOpen = [this] { return static_cast<bool>(m_day); };
    lockHooks.reloadAfterTakeover = [this] { reloadAfterTakeover(); };
    lockHooks.sessionNotes = m_env.sessionNotes;
    m_lock = std::make_unique<MultiUserLock>(m_ctx.Optionen.vtpfad, m_env.session, lockHooks);
    m_lock->InstallWriteGuard(m_ctx);
    m_lock->Claim();

    removeStaleTemporaryFiles();
    openStatisticsFile();
    createBackupCopiesFolder();
    m_statistics = std::make_unique<TMehrarbeitsstatistik>();
    m_ctx.Statistik = m_statistics.get();
    ResetStatisticsTable(m_ctx, *m_statistics);
}

Dremola2Session::~Dremola2Session()
{
    if (!m_shutDown)
        Shutdown();
    if (programState().MainIniFile == m_ini.get())
        programState().MainIniFile = nullptr;
}

fs::path DefaultSessionNoteFolder()
{
    // The user's runtime folder is emptied at a reboot, so a noted process number is never
    // mistaken for a later one; without it the user's configuration folder serves.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return fs::path(runtime) / "dremola2";
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return fs::path(config) / "dremola2";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "dremola2";
    return {};
}

std::size_t RemoveStaleTemporaryFiles(const fs::path& folder, std::chrono::minutes minimumAge)
{
    return platform::removeStaleTemporaryFiles(folder, minimumAge);
}

void Dremola2Session::removeStaleTemporaryFiles()
{
    // The settings beside the program may be shared too: there only the age protects a write.
    RemoveStaleTemporaryFiles(m_env.programFolder);
    // In the shared folders only the lock's owner writes, so only the owner tidies them.
    if (m_lock->state() != LockState::Owner)
        return;
    // After this computer's own crashed run nobody can still be writing there, however young its files.
    const std::chrono::minutes age =
        m_lock->tookOverOwnDeadRun() ? std::chrono::minutes(0) : kStaleTemporaryFileAge;
    RemoveStaleTemporaryFiles(m_ctx.Optionen.vtpfad, age);
    RemoveStaleTemporaryFiles(m_ctx.Optionen.vtpfad / "mehrsic", age);
    if (m_ctx.Optionen.Mitsicherung && !m_ctx.Optionen.vtpfadsic.empty())
        RemoveStaleTemporaryFiles(m_ctx.Optionen.vtpfadsic, age);
}

std::string UnreadableDataFolderText(const fs::path& settingsFile, int line)
{
    return "Die Einstellung \"vtpfad\" (der Pfad f\xFCr die Vertretungsdaten) in der Datei " +
           platform::cp1252::fromUtf8(settingsFile.string()) + " ist unlesbar (Zeile " + std::to_string(line) +
           ").\r\nDamit kein zweiter Datenbestand entsteht, wird nicht der Programmordner verwendet.\r\n"
           "Bitte w\xE4hlen Sie den Ordner mit den Vertretungsdaten.";
}

bool HoldsSubstitutionData(const fs::path& folder)
{
    std::error_code ec;
    if (fs::exists(folder / "mehr.vt", ec) || fs::exists(folder / "planinfo.vt", ec))
        return true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name[0] == 'y' && name.ends_with(".vt"))
            return true;
    }
    return false;
}

std::string EmptyDataFolderQuestion(const std::string& folder)
{
    return "Im Ordner " + folder + " liegen keine Vertretungsdaten.\r\nSoll er trotzdem der Ordner der "
           "Vertretungsdaten werden?";
}

void Dremola2Session::askForDataFolder()
{
    // Before the lock or anything of the data is touched: the program folder in its place would
    // become a second, empty data set that the planner fills without noticing.
    ShowWarning(UnreadableDataFolderText(m_ini->fileName(), m_settings.unreadableDataFolderLine));
    std::string chosen;
    for (;;) {
        if (!m_env.chooseDataFolder || !m_env.chooseDataFolder(chosen) || chosen.empty()) {
            ShowWarning(kNoDataFolderChosenText);
            return;
        }
        // A folder accepted before the dialog went into the one meant (the program folder it
        // opens in, say) would start the second data set after all: one without data is confirmed.
        if (HoldsSubstitutionData(fs::path(platform::cp1252::toUtf8(chosen))) ||
            ConfirmYesNoDefaultNo(EmptyDataFolderQuestion(chosen)))
            break;
    }
    const fs::path folder = fs::path(platform::cp1252::toUtf8(chosen)) / "";
    m_ctx.Optionen.vtpfad = folder;
    m_settings.configuredDataFolder = folder;
    if (m_settings.exportFile.is_relative())
        m_settings.exportFile = folder / "Vertretungsplan.txt";
}

void Dremola2Session::warnIfDayUnreadable()
{
    // Told when the day opens, not at the end: the planner sees an empty day that is not one.
    if (m_day && (m_day->Zustand & DayState::Unreadable))
        ShowWarning(UnreadableDayFileText(m_ctx, *m_day));
    else if (m_day && m_day->readDamaged())
        ShowWarning(DamagedDayFileText(m_ctx, *m_day));
}

bool Dremola2Session::mayOpenDaysOf(std::size_t timetable)
{
    tstundenplaninfo* t = m_ctx.timetable(timetable);
    if (!t || !t->incomplete || t->incompleteAccepted)
        return true;
    // No is the default: Yes works on a day whose file holds more than the timetable can take.
    t->incompleteAccepted =
        ConfirmYesNoDefaultNo("Die Stundenplandatei " + t->Dateiname +
                     "\r\nwurde nicht vollst\xE4ndig gelesen (sie ist abgeschnitten oder hat Zeilen verloren).\r\n"
                     "Vertretungen und Statistik dieses Stundenplans k\xF6nnten beim Speichern Eintr\xE4ge "
                     "verlieren; jede Tagesdatei wird vor ihrem ersten Speichern im Ordner \"mehrsic\" aufbewahrt.\r\n"
                     "Sollen die Vertretungsdaten trotzdem ge\xF6" "ffnet werden?");
    return t->incompleteAccepted;
}

void Dremola2Session::createBackupCopiesFolder()
{
    // Only inside a data folder that is there: a mistyped path or a share that is not mounted
    // must stay missing, or the next heartbeat would take it for a free local folder.
    std::error_code ec;
    if (fs::is_directory(m_ctx.Optionen.vtpfad, ec))
        platform::createPrivateFolder(m_ctx.Optionen.vtpfad / "mehrsic");
}

bool Dremola2Session::dataFolderUnusable() const
{
    const int state = m_lock->state();
    return state == LockState::FolderMissing || state == LockState::DriveUnreachable;
}

void Dremola2Session::openStatisticsFile()
{
    if (!dataFolderKnown()) {
        m_statisticsFile = tnewinifile::CreateEmpty({});
        m_statisticsFile->WriteInteger("Statistik", "Version", kStatisticsFileVersion);
        if (auto* hooks = m_hooks.get())
            hooks->StatisticsFile = m_statisticsFile.get();
        return;
    }
    const fs::path inData = m_ctx.Optionen.vtpfad / "mehr.vt";
    const fs::path inProgram = m_env.programFolder / "mehr.vt";
    std::error_code ec;
    if (fs::exists(inData, ec)) {
        m_statisticsFile = std::make_unique<tnewinifile>(inData);
    } else if (fs::exists(inProgram, ec)) {
        m_statisticsFile = std::make_unique<tnewinifile>(inProgram);
        // A file that did not read whole stays where it is, or its move would be its loss.
        if (m_statisticsFile->loadError().empty()
            && fs::weakly_canonical(m_ctx.Optionen.vtpfad, ec) != fs::weakly_canonical(m_env.programFolder, ec)) {
            // An old installation kept the statistics beside the program: they move to the data.
            // The old file goes only once the new one is written.
            if (m_ctx.MayWriteSharedData() && m_statisticsFile->SaveToFile(inData))
                fs::remove(inProgram, ec);
            else
                m_statisticsFile->LoadFromFile(inProgram);
        }
    } else {
        m_statisticsFile = tnewinifile::CreateEmpty(inData);
        m_statisticsFile->WriteInteger("Statistik", "Version", kStatisticsFileVersion);
    }
    warnIfStatisticsDamaged();
    // The statistics are written by saving all data, never on their own.
    m_statisticsFile->ForgetFileName();
    if (auto* hooks = m_hooks.get())
        hooks->StatisticsFile = m_statisticsFile.get();
}

void Dremola2Session::warnIfStatisticsDamaged()
{
    // Said when the file is read: saving all data writes it back, and only its readable lines
    // hold counters.
    const std::string report = m_statisticsFile->damageReport("Die Statistikdatei", false);
    if (!report.empty())
        ShowWarning(report);
}

void Dremola2Session::ensurePlanLoaded(std::size_t index)
{
    tstundenplaninfo* t = m_ctx.timetable(index);
    if (!t || t->Plan)
        return;
    // A plan file named but missing or broken is asked for once, where a day is to open with
    // it; the warning of OpenCurrentDay names it when none was chosen. Without a name there is
    // nothing to replace.
    std::string failed;
    const bool ask = !t->Dateiname.empty() && index < 32 && !(m_planFilesAsked >> index & 1u);
    if (index < 32)
        m_planFilesAsked |= 1u << index;
    m_timetableLoaded = ask ? LoadPlanTimetable(m_ctx, index, failed) : LoadPlanTimetable(m_ctx, index);
}

void Dremola2Session::Start(const std::function<void()>& organiseSchoolYear)
{
    // Without a data folder no day is read: an empty one would look like the real day.
    if (!dataFolderKnown()) {
        offerBackupFolder();
        return;
    }
    std::size_t index = GetPlanIndexForDate(m_ctx, m_ctx.Arbeitsdatum);
    m_planFile = m_ctx.Stundenplaene[index].Dateiname;
    ensurePlanLoaded(index);
    m_timetableLoaded = m_ctx.planOf(index) != nullptr;
    DeleteOldDayFiles(m_ctx);
    if (const tdaten2* plan = m_ctx.planOf(index)) {
        std::int32_t& date = m_ctx.Arbeitsdatum;
        if (DayOfWeek(date) > plan->TageZahl)
            NextTimetableWeekday(m_ctx, *plan, date);
        while (date < m_ctx.Schuljahr.bis && !IsSchoolDay(m_ctx, date))
            NextTimetableWeekday(m_ctx, *plan, date);
    }
    const std::size_t moved = GetPlanIndexForDate(m_ctx, m_ctx.Arbeitsdatum);
    if (moved != index) {
        m_ctx.Stundenplaene[index].Plan.reset();
        index = moved;
        m_timetableLoaded = false;
        ensurePlanLoaded(index);
    }
    const int months = LoadStatisticsMonths(m_ctx, *m_statistics, *m_statisticsFile);
    if (months == -1)
        warnStatisticsMonthsFull(true);
    else if (months == 20)
        warnStatisticsMonthsFull(false);

    // A date outside the school year opens its nearest day unless the user sets the year anew.
    std::int32_t& date = m_ctx.Arbeitsdatum;
    const bool outside = date < m_ctx.Schuljahr.von || date > m_ctx.Schuljahr.bis;
    if (outside && organiseSchoolYear &&
        ConfirmYesNo("Das aktuelle Datum liegt au\xDF" "erhalb des festgelegten Schuljahres.\r\nSollen die Daten des "
                     "Schuljahres neu festgelegt werden?")) {
        organiseSchoolYear();
    } else {
        date = std::clamp(date, m_ctx.Schuljahr.von, m_ctx.Schuljahr.bis);
        ensurePlanLoaded(GetPlanIndexForDate(m_ctx, date));
        OpenCurrentDay();
    }

    offerBackupFolder();
}

void Dremola2Session::warnStatisticsMonthsFull(bool exceeded)
{
    ShowPlainMessage(std::string("Die maximale Anzahl an Statistikmonaten wurde ") +
                     (exceeded ? "\xFC" "berschritten" : "erreicht") +
                     ".\r\nSie sollten unbedingt unter Extras/Mehrarbeitsstatistik\r\n\xE4ltere Monate l\xF6schen.");
}

void Dremola2Session::claimStatisticsMonth()
{
    // The new day's month gets its column now, not at its first booking: with all columns in
    // use that booking would be dropped unseen, so the planner hears of it here.
    const std::size_t column = GetStatisticsMonthColumn(m_ctx, *m_statistics, m_ctx.Arbeitsdatum, true);
    if (column == 0)
        warnStatisticsMonthsFull(true);
    else if (column == kStatisticsMonths)
        warnStatisticsMonthsFull(false);
    RecountCurrentMonth(m_ctx, *m_statistics, *m_statisticsFile);
}

void Dremola2Session::offerBackupFolder()
{
    if (dataFolderUnusable() && m_ctx.Optionen.Mitsicherung && !m_ctx.Optionen.vtpfadsic.empty() &&
        ConfirmYesNo("Soll der bisherige Sicherungspfad f\xFCr die Vertretungsdateien\r\nverwendet werden?")) {
        // Everything read so far came from the missing folder (empty days, empty statistics):
        // it is read again from the backup folder before anything could be written there.
        m_day.release();
        CloseAllTimetables(m_ctx);
        m_ctx.Optionen.vtpfad = m_ctx.Optionen.vtpfadsic;
        m_settings.configuredDataFolder = m_ctx.Optionen.vtpfad;
        m_lock->SwitchFolder(m_ctx.Optionen.vtpfad);
        openStatisticsFile();
        createBackupCopiesFolder();
        ReopenAfterReorganisation();
    }
}

void Dremola2Session::OpenCurrentDay()
{
    m_day.release();
    const std::size_t index = GetPlanIndexForDate(m_ctx, m_ctx.Arbeitsdatum);
    tstundenplaninfo& t = m_ctx.Stundenplaene[index];
    if (!t.Plan)
        m_timetableLoaded = false;
    if (!m_timetableLoaded) {
        // Without a timetable for the day (an empty data folder) there is no name to give: the
        // folder and the day say where the planner has to look instead.
        const std::string what =
            t.Dateiname.empty()
                ? "F\xFCr den " + FormatLongDate(m_ctx.Arbeitsdatum) + " ist im Datenordner " +
                      m_ctx.Optionen.vtpfad.string() + " keine Stundenplandatei eingetragen."
                : "Die Stundenplandatei " + t.Dateiname + " konnte nicht ge\xF6" "ffnet werden.";
        ShowWarning(what + "\r\nBeginnen Sie mit "
                    "\"Datei\" - \"Neues Schuljahr\" ein neues Schuljahr oder \r\nsuchen Sie unter \"Datei\" - "
                    "\"Stundenplanorganisation\" nach der richtigen Stundenplandatei.");
        return;
    }
    m_planFile = t.Dateiname;
    tdaten2& plan = *t.Plan;
    programState().Grossklein = CheckNamesDifferOnlyInCase(plan, true, 0);
    RecountAllHours(plan);
    if (DayOfWeek(m_ctx.Arbeitsdatum) > plan.TageZahl)
        NextTimetableWeekday(m_ctx, plan, m_ctx.Arbeitsdatum);
    OpenTimetableSlot(m_ctx, GetPlanIndexForDate(m_ctx, m_ctx.Arbeitsdatum));
    if (m_statistics->VonDatum > 100) {
        DeleteStatisticsDetails(m_ctx, *m_statisticsFile, 100, m_statistics->VonDatum - 1);
        DeleteStatisticsMonths(m_ctx, *m_statistics, *m_statisticsFile, 100, m_statistics->VonDatum - 1);
    }
    const std::size_t current = GetPlanIndexForDate(m_ctx, m_ctx.Arbeitsdatum);
    m_ctx.Stundenplaene[current].StatistikVerknuepft =
        korva::LoadStatistics(m_ctx, *m_statistics, *m_statisticsFile, current) ? 1 : 0;
    LoadPlannedExtraWorkList(m_ctx, current);
    // On No no day opens, and nothing of this timetable is written.
    if (!mayOpenDaysOf(current))
        return;
    m_day = GetDayPlan(m_ctx, m_ctx.Arbeitsdatum);
    if (!m_day) {
        // The program used to end here without a word; the planner keeps the window and can
        // save what is open elsewhere or quit in order.
        ShowWarning("Der Tag " + FormatDateWithWeekday(m_ctx.Arbeitsdatum, DayOfWeek(m_ctx.Arbeitsdatum)) +
                    " konnte nicht ge\xF6" "ffnet werden (Speicherprobleme?).\r\nDie Vertretungsdaten dieses Tages "
                    "werden nicht angezeigt.");
        return;
    }
    warnIfDayUnreadable();
    RemoveOrphanedRelocations(m_ctx, *m_day);
    LoadWishList(m_ctx, current);
    RecountCurrentMonth(m_ctx, *m_statistics, *m_statisticsFile);
}

bool Dremola2Session::GoToDay(DayStep step, std::int32_t given)
{
    if (!m_day || !m_day->Plan || IsPermanentPlan(m_ctx, *m_day))
        return false;
    const DayTarget target = FindTargetDay(m_ctx, *m_day->Plan, step, m_day->Datum, m_startDate, given);
    if (!target.message.empty())
        ShowWarning(target.message);
    if (target.date == m_day->Datum)
        return target.message.empty();
    // The record keeps its changed mark in the cache until everything is saved; opening the
    // timetable anew would empty the cache, so the next day is only taken from it.
    const std::int32_t previous = m_day->Datum;
    m_day.release();
    m_ctx.Arbeitsdatum = target.date;
    const std::size_t index = GetPlanIndexForDate(m_ctx, target.date);
    if (tstundenplaninfo* t = m_ctx.timetable(index); t && !t->Plan) {
        ensurePlanLoaded(index);
        // Without the link to the statistics no day of that timetable is ever written: a day
        // of the next timetable's period, reached by stepping, would lose its entries.
        if (t->Plan)
            t->StatistikVerknuepft = korva::LoadStatistics(m_ctx, *m_statistics, *m_statisticsFile, index) ? 1 : 0;
    }
    if (!mayOpenDaysOf(index)) {
        m_ctx.Arbeitsdatum = previous;
        m_day = GetDayPlan(m_ctx, previous);
        return false;
    }
    m_day = GetDayPlan(m_ctx, target.date);
    if (!m_day) {
        m_ctx.Arbeitsdatum = previous;
        m_day = GetDayPlan(m_ctx, previous);
        return false;
    }
    warnIfDayUnreadable();
    RemoveOrphanedRelocations(m_ctx, *m_day);
    const tstundenplaninfo& t = m_ctx.Stundenplaene[index];
    m_planFile = t.Dateiname;
    if (!t.Plan)
        ShowWarning("Der Stundenplan " + t.Dateiname + "\r\nwurde nicht korrekt geladen oder enth\xE4lt keine "
                    "Unterrichtsdaten.\r\nZugeh\xF6rige Vertretungsdaten k\xF6nnen deshalb nicht gespeichert werden.");
    else
        LoadWishList(m_ctx, index);
    claimStatisticsMonth();
    return true;
}

bool Dremola2Session::permanentView() const { return m_day && IsPermanentPlan(m_ctx, *m_day); }

bool Dremola2Session::ShowPermanentPlan()
{
    if (!m_day || permanentView())
        return false;
    const std::int32_t date = m_day->Datum;
    const std::size_t index = GetPlanIndexForDate(m_ctx, date);
    m_day.release();
    m_day = GetDayPlan(m_ctx, static_cast<std::int32_t>(index));
    if (!m_day) {
        m_day = GetDayPlan(m_ctx, date);
        return false;
    }
    warnIfDayUnreadable();
    // Undo steps of the days do not belong to the permanent plan, nor the other way round.
    CreateUndoJournal(m_ctx, m_journal);
    return true;
}

bool Dremola2Session::ShowDailyPlan()
{
    if (!m_day || !permanentView())
        return false;
    TTagesplan* permanent = m_day.get();
    m_day.release();
    for (auto& cached : m_ctx.Tagescache.Tage) {
        TTagesplan& day = *cached;
        if (day.Datum >= 100 && day.Nutzung > 0 && day.PlanIndex == permanent->PlanIndex && day.Plan) {
            std::string message;
            ApplyPermanentPlanToDay(m_ctx, *permanent, day, message, false);
        }
    }
    m_day = GetDayPlan(m_ctx, m_ctx.Arbeitsdatum);
    CreateUndoJournal(m_ctx, m_journal);
    return static_cast<bool>(m_day);
}

bool Dremola2Session::Undo()
{
    if (!m_day || !CanUndo(m_journal.get()))
        return false;
    // Blank rows kept for typing would stand in the way of the entries put back.
    TidyDay(m_ctx, *m_day);
    const TUndoRecord last = m_journal->Eintraege[static_cast<std::size_t>(m_journal->Position) % kUndoRecords];
    UndoLastGroup(m_journal.get());
    m_undoneEntry = 0;
    // A change made on another day is shown where it happened.
    if (m_day && last.Datum != m_day->Datum && !IsPermanentPlan(m_ctx, *m_day) && last.Datum > 0)
        GoToDay(DayStep::Given, last.Datum);
    if (m_day)
        m_undoneEntry = FindMatchingEntry(*m_day, last.Eintrag);
    return true;
}

bool Dremola2Session::canUndo() const { return CanUndo(m_journal.get()); }

std::string Dremola2Session::undoHint() const { return DescribeUndoGroup(m_journal.get()); }

std::string Dremola2Session::Caption() const
{
    if (!m_day)
        return "Kein Plan geladen ";
    std::string caption = IsPermanentPlan(m_ctx, *m_day)
                              ? std::string("Langzeitvertretungen")
                              : "Vertretungsplan f\xFCr " + FormatDateWithWeekday(m_day->Datum, m_day->Wochentag);
    const tstundenplaninfo* t = m_ctx.timetable(m_day->PlanIndex);
    return caption + " (" + (t ? t->Dateiname : std::string()) + ")";
}

bool Dremola2Session::SaveAll()
{
    return saveAll(m_env.retrySaveElsewhere);
}

bool Dremola2Session::saveAll(const RetrySaveElsewhere& retry)
{
    if (!m_day)
        return false;
    TTagesplan* day = m_day.get();
    // Blank rows kept for typing and empty extra-work records are not written.
    TidyDay(m_ctx, *day);
    m_day.release(true);
    const bool saved = SaveAllSubstitutionData(m_ctx, *m_lock, *m_statistics, *m_statisticsFile, m_startDate,
                                                 m_ctx.planOf(day->PlanIndex), retry);
    m_day = GetDayPlan(m_ctx, day->Datum);
    return saved;
}

BackupImportResult Dremola2Session::ImportBackup(const fs::path& file, bool intoSandbox, std::int32_t dayOffset)
{
    const auto same = [](const fs::path& a, const fs::path& b) {
        return (a / "").lexically_normal() == (b / "").lexically_normal();
    };
    BackupImportResult result = ImportDataBackup(m_ctx, file, intoSandbox, dayOffset, [&](const fs::path& folder) {
        if (same(folder, m_lock->folder()))
            return m_lock->MayWrite();
        const fs::path previous = m_lock->folder();
        if (m_lock->SwitchFolder(folder) == LockState::Owner)
            return true;
        m_lock->SwitchFolder(previous);
        return false;
    });
    if (result.version >= 0) {
        // The import wrote the files behind the records and the statistics held in memory;
        // saving those would put the old data back.
        ReloadAllDayPlans(m_ctx);
        openStatisticsFile();
        if (m_day)
            korva::LoadStatistics(m_ctx, *m_statistics, *m_statisticsFile, m_day->PlanIndex);
        CreateUndoJournal(m_ctx, m_journal);
        if (m_env.dataReloaded)
            m_env.dataReloaded();
    }
    return result;
}

void Dremola2Session::ReopenAfterReorganisation(bool reportLoadFailure)
{
    m_day.release();
    std::vector<std::uint8_t> active;
    for (const auto& t : m_ctx.Stundenplaene)
        active.push_back(t.Aktiv);
    CloseAllTimetables(m_ctx);
    for (auto& t : m_ctx.Stundenplaene)
        t.Plan.reset();
    // A sandbox keeps the list its backup brought; the settings hold the real data's list.
    if (m_ctx.Sandkastenmodus) {
        for (std::size_t i = 0; i < active.size() && i < m_ctx.Stundenplaene.size(); ++i)
            m_ctx.Stundenplaene[i].Aktiv = active[i];
    } else {
        LoadPlanListFromSettings(m_ctx);
    }
    m_timetableLoaded = false;
    std::int32_t& date = m_ctx.Arbeitsdatum;
    if (m_ctx.Schuljahr.von <= m_ctx.Schuljahr.bis)
        date = std::clamp(date, m_ctx.Schuljahr.von, m_ctx.Schuljahr.bis);
    const std::size_t index = GetPlanIndexForDate(m_ctx, date);
    ensurePlanLoaded(index);
    ResetStatisticsTable(m_ctx, *m_statistics);
    LoadStatisticsMonths(m_ctx, *m_statistics, *m_statisticsFile);
    if (reportLoadFailure && !m_timetableLoaded)
        if (const std::string failure = TimetableLoadFailure(m_ctx, index); !failure.empty())
            ShowWarning("Fehlermeldung beim \xD6" "ffnen des Stundenplans:\r\n\r\n" + failure);
    OpenCurrentDay();
    CreateUndoJournal(m_ctx, m_journal);
}

fs::path Dremola2Session::reorganisationBackupFolder() const
{
    if (m_ctx.Sandkastenmodus)
        return m_ctx.Optionen.vtpfad;
    return ReorganisationBackupFolder(m_settings.exportFile, m_ctx.Optionen.vtpfad);
}

void Dremola2Session::PrepareReorganisation()
{
    if (m_day) {
        SaveAll();
        WriteSettings(m_ctx, *m_ini, m_settings);
    }
    m_day.release();
}

OrganisationResult Dremola2Session::ApplyOrganisation(const OrganisationRequest& request)
{
    m_day.release();
    OrganisationResult result = korva::ApplyOrganisation(m_ctx, *m_statisticsFile, *m_statistics, request);
    if (result.done && m_ctx.MayWriteSharedData() && !m_ctx.Sandkastenmodus) {
        SaveStatistics(*m_statistics, *m_statisticsFile);
        if (!m_statisticsFile->SaveToFile(m_ctx.Optionen.vtpfad / "mehr.vt"))
            result.message += "Die Statistikdatei konnte nicht geschrieben werden.\r\n";
        if (!m_ini->Save())
            result.message += "Die Einstellungsdatei konnte nicht geschrieben werden.\r\n";
    }
    return result;
}

TimetableChangeResult Dremola2Session::ChangeTimetable(std::int32_t date, const std::string& newFile,
                                                       const FileRename& rename)
{
    TimetableChangeResult result;
    if (m_day) {
        if (!SaveAll()) {
            result.message = "Die Daten konnten nicht gespeichert werden.\r\nDer Planwechsel wurde nicht vorgenommen.";
            return result;
        }
        WriteSettings(m_ctx, *m_ini, m_settings);
    }
    m_day.release();
    TimetableChangeRequest request;
    request.oldIndex = GetPlanIndexForDate(m_ctx, m_ctx.Arbeitsdatum);
    request.date = date;
    request.newFile = newFile;
    request.backupFile = reorganisationBackupFolder() / TimetableChangeBackupName(m_ctx.Tagesdatum());
    result = korva::ChangeTimetable(m_ctx, *m_statisticsFile, request, rename);
    // The moved day files are found only through the new validities: the settings file must
    // say so at once, not only at the end of the run.
    if (result.done && !m_ctx.Sandkastenmodus && !m_ini->Save())
        result.message += "Die Einstellungsdatei konnte nicht geschrieben werden.\r\n";
    ReopenAfterReorganisation();
    return result;
}

bool Dremola2Session::ExportBackup(const fs::path& file, std::string* failures, std::string* written)
{
    m_settings.exportFile = fs::absolute(file).lexically_normal();
    // Without the write right nothing can be saved first: the backup holds what is stored, not
    // this workstation's unsaved view beside the data another workstation writes.
    const bool storedOnly = !m_ctx.MayWriteSharedData() && !m_lock->keepsOwnership();
    if (m_day && !storedOnly)
        SaveAll();
    BackupContents contents;
    const bool ok = ExportDataBackup(m_ctx, file, failures, false, storedOnly, &contents);
    if (ok && written)
        *written = BackupWrittenText(file, contents, storedOnly);
    if (m_day) {
        // The day record is fetched again, unchanged.
        const std::int32_t date = m_day->Datum;
        m_day.release();
        m_day = GetDayPlan(m_ctx, date);
    }
    return ok;
}

BackupImportResult Dremola2Session::ImportBackupFile(const fs::path& file, bool intoSandbox, std::string& failed)
{
    failed.clear();
    BackupImportResult result;
    if (m_ctx.Sandkastenmodus && !CloseSandbox()) {
        failed = "Der bisherige Sandkasten-Ordner konnte nicht gel\xF6scht werden.";
        return result;
    }
    m_settings.exportFile = fs::absolute(file).lexically_normal();
    if (m_day) {
        SaveAll();
        WriteSettings(m_ctx, *m_ini, m_settings);
    }
    m_day.release();
    CloseAllTimetables(m_ctx);
    if (intoSandbox) {
        if (!CreateSandboxFolder(m_ctx)) {
            failed = "Der Sandkasten-Ordner konnte nicht erstellt werden.\r\nDer Import wird abgebrochen";
            ReopenAfterReorganisation();
            return result;
        }
        m_ctx.Sandkastenmodus = true;
    }
    result = ImportBackup(file, intoSandbox, 0);
    // The lock belongs to the folder in use afterwards, whether the import got as far as
    // claiming it or not; a sandbox is never worked on under the real folder's lock.
    if ((m_lock->folder() / "").lexically_normal() != (m_ctx.Optionen.vtpfad / "").lexically_normal()) {
        m_lock->SwitchFolder(m_ctx.Optionen.vtpfad);
        openStatisticsFile();
    }
    if (intoSandbox) {
        TSchuljahr& year = m_ctx.Schuljahr;
        if (year.bis == kOpenEnd)
            year.bis = m_ctx.Tagesdatum();
        std::int32_t date = year.bis;
        openStatisticsFile();
        ResetStatisticsTable(m_ctx, *m_statistics);
        LoadStatisticsMonths(m_ctx, *m_statistics, *m_statisticsFile);
        if (m_statistics->BisDatum > 100)
            date = std::min(date, m_statistics->BisDatum - 1);
        m_ctx.Arbeitsdatum = date;
        // The sandbox keeps the timetable list the backup brought; only the real data read
        // it from the settings again.
        m_timetableLoaded = false;
        m_ctx.Arbeitsdatum = std::clamp(m_ctx.Arbeitsdatum, year.von, std::max(year.von, year.bis));
        ensurePlanLoaded(GetPlanIndexForDate(m_ctx, m_ctx.Arbeitsdatum));
        ResetStatisticsTable(m_ctx, *m_statistics);
        LoadStatisticsMonths(m_ctx, *m_statistics, *m_statisticsFile);
        OpenCurrentDay();
        CreateUndoJournal(m_ctx, m_journal);
    } else {
        ReopenAfterReorganisation();
        // The imported day files are found only through the timetable list and school year
        // the backup brought: the settings file must name them at once, not only at the end.
        if (result.version >= 0 && m_ctx.MayWriteSharedData()) {
            WriteSettings(m_ctx, *m_ini, m_settings);
            if (!m_ini->Save())
                result.message += "Die Einstellungsdatei konnte nicht geschrieben werden.\r\n";
        }
    }
    return result;
}

bool Dremola2Session::CloseSandbox()
{
    if (!m_ctx.Sandkastenmodus)
        return true;
    m_day.release();
    CloseAllTimetables(m_ctx);
    // The sandbox's lock goes with its folder.
    m_lock->Release();
    const bool ok = korva::CloseSandbox(m_ctx);
    if (!ok)
        ShowWarning("Fehler beim Schlie\xDF" "en des Sandkastens.");
    m_lock->SwitchFolder(m_ctx.Optionen.vtpfad);
    openStatisticsFile();
    ReopenAfterReorganisation(true);
    return ok;
}

void Dremola2Session::LockTick()
{
    if (!m_shutDown)
        m_lock->Tick();
}

void Dremola2Session::reloadAfterTakeover()
{
    // What was edited while another workstation wrote cannot be saved over its data: the
    // files are read again and the planner is told that those edits are gone.
    if (m_env.commitEdits)
        m_env.commitEdits();
    // A record is marked changed also by what opening a page derives again from its absences;
    // an edit is what its file text would lose.
    std::vector<std::pair<TTagesplan*, std::string>> held;
    for (const auto& day : m_ctx.Tagescache.Tage)
        if (day && day->Geaendert)
            held.emplace_back(day.get(), BuildDayFileText(m_ctx, *day));
    for (const auto& t : m_ctx.Stundenplaene)
        if (t.Dauerplan && t.Dauerplan->Geaendert)
            held.emplace_back(t.Dauerplan.get(), BuildDayFileText(m_ctx, *t.Dauerplan));
    ReloadAllDayPlans(m_ctx);
    bool edited = false;
    for (auto& [day, text] : held)
        edited = edited || BuildDayFileText(m_ctx, *day) != text;
    if (!m_statisticsFile->LoadFromFile(m_ctx.Optionen.vtpfad / "mehr.vt"))
        ShowWarning("Die Statistikdatei konnte nicht wieder ge\xF6" "ffnet werden.");
    else
        warnIfStatisticsDamaged();
    m_statisticsFile->ForgetFileName();
    if (m_day)
        korva::LoadStatistics(m_ctx, *m_statistics, *m_statisticsFile, m_day->PlanIndex);
    CreateUndoJournal(m_ctx, m_journal);
    if (m_env.dataReloaded)
        m_env.dataReloaded();
    if (edited)
        ShowWarning(kTakeoverDiscardedEditsText);
}

bool Dremola2Session::hasUnsavedChanges()
{
    for (const auto& day : m_ctx.Tagescache.Tage)
        if (day && day->Geaendert && day->Datum > m_ctx.PlanZahlGrenze() && !IsTimetableOfRecordFaulty(m_ctx, *day))
            return true;
    // Days of a timetable that did not load were named by saving; they wait for the timetable.
    for (const auto& timetable : m_ctx.Stundenplaene)
        if (timetable.Dauerplan && timetable.Dauerplan->Geaendert &&
            !IsTimetableOfRecordFaulty(m_ctx, *timetable.Dauerplan))
            return true;
    return false;
}

bool Dremola2Session::hasUnsavedEdits()
{
    // A record is marked changed also by what opening a page derives again from its absences;
    // an edit is what its file would lose.
    for (const auto& day : m_ctx.Tagescache.Tage)
        if (day && day->Geaendert && day->Datum > m_ctx.PlanZahlGrenze() && day->Plan &&
            BuildDayFileText(m_ctx, *day) != day->loadedText)
            return true;
    for (const auto& timetable : m_ctx.Stundenplaene)
        if (timetable.Dauerplan && timetable.Dauerplan->Geaendert && timetable.Dauerplan->Plan &&
            BuildDayFileText(m_ctx, *timetable.Dauerplan) != timetable.Dauerplan->loadedText)
            return true;
    return false;
}

void Dremola2Session::saveBeforeQuit()
{
    for (;;) {
        std::string failure;
        if (m_ctx.MayWriteSharedData()) {
            // A failed pass offers another folder as always; its text also heads the last question.
            saveAll([this, &failure](const std::string& text) {
                failure = text;
                return m_env.retrySaveElsewhere && m_env.retrySaveElsewhere(text);
            });
            if (!hasUnsavedChanges())
                return;
        } else if (m_lock->keepsOwnership()) {
            if (!hasUnsavedChanges())
                return;
            failure = m_lock->RefusalText();
            if (m_env.retrySaveElsewhere && m_env.retrySaveElsewhere(failure))
                continue;
        } else {
            // Read-only beside another workstation, or without the write right: the folder is not
            // this one's to write, yet what the planner typed is not dropped without a word.
            if (!hasUnsavedEdits())
                return;
            failure = m_lock->RefusalText() + "\r\n" + kEditsNotSavableHereText;
            if (m_env.retrySaveElsewhere && m_env.retrySaveElsewhere(failure))
                continue;
        }
        if (failure.empty())
            failure = "Die Vertretungsdaten wurden nicht vollst\xE4ndig gespeichert.";
        if (ConfirmYesNo(failure + "\r\n\r\n" + kQuitWithoutSavingQuestion))
            return;
    }
}

void Dremola2Session::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_day) {
        saveBeforeQuit();
        m_settings.setValue("Haupt", "Akt_Seite", m_page);
        WriteSettings(m_ctx, *m_ini, m_settings);
        m_day.release();
        CloseAllTimetables(m_ctx);
    } else if (!m_ctx.Sandkastenmodus && m_settings.configuredDataFolder != m_startDataFolder) {
        // A folder chosen while no day could open (no data folder known) counts from the next start.
        WriteDataFolderSetting(m_ctx, *m_ini, m_settings);
    }
    m_ctx.Statistik = nullptr;
    m_journal.reset();
    m_ctx.Journal = nullptr;
    for (auto& t : m_ctx.Stundenplaene)
        t.Plan.reset();
    const bool sandbox = m_ctx.Sandkastenmodus;
    if (sandbox)
        m_ini->ForgetFileName();
    else if (m_ini->changed())
        m_ini->Save();
    m_lock->Release();
    // An open sandbox is a scratch copy: it goes with the run.
    if (sandbox && !m_ctx.Sandkastenpfad.empty())
        DeleteFolderWithFiles(m_ctx.Sandkastenpfad);
}

} // namespace korva
