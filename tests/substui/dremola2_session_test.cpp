/*
 * Runs whole sessions of the substitution planner on a temporary copy of the example data and
 * checks what they leave in memory, in message boxes and on disk. A test usually prepares the
 * files first, because Start is what reads them, then acts on the session and ends it with
 * Shutdown, which writes the settings and gives up the lock. Several sessions on one folder stand
 * for several workstations; they differ by session number and share one clock that moves only when
 * a test moves it. Expected message boxes are queued before the call that raises them, each with a
 * part of its text.
 */
#include "substui/dremola2_session.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/process_identity.h"
#include "substdata/day_files.h"
#include "substdata/export_backup.h"
#include "substdata/day_records.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Copies the example data into a fresh folder for every test, which serves as program folder and
// has the data folder "daten" inside it. The sessions get the address of the fixture's clock, so
// they must end before the fixture does; as locals of the test body they do.
class Dremola2Start : public ::testing::Test {
protected:
    Dremola2Start() { CopyExampleData(folder.path()); }
    // The session comes back already started, so changed files and expected message boxes have to
    // be in place before this call. The session number is what the lock file records as its
    // holder.
    std::unique_ptr<Dremola2Session> start(std::int32_t today, std::int32_t session = 4711)
    {
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), today, &clock, session));
        s->Start();
        return s;
    }
    fs::path data() const { return folder / "daten"; }
    // Starts a run that also leaves a session note in the given folder, with the date fixed to
    // 14.12.2026. An empty program folder stands for the fixture's own; another one gives a run
    // with separate data but the same notes.
    std::unique_ptr<Dremola2Session> startNoting(const fs::path& notes, std::int32_t session,
                                                 const fs::path& programFolder = {})
    {
        SessionEnvironment env = EnvironmentFor(programFolder.empty() ? folder.path() : programFolder,
                                                subst_ui_tests::Date(2026, 12, 14), &clock, session);
        env.sessionNotes = notes;
        auto s = std::make_unique<Dremola2Session>(std::move(env));
        s->Start();
        return s;
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
};

} // namespace

TEST_F(Dremola2Start, OpensTheFirstSchoolDayOnOrAfterToday)
{
    struct Case {
        const char* what;
        std::int32_t today;
        std::int32_t opened;
    };
    // From a day without school the start goes forward: Saturday the 19th opens Monday the 21st,
    // and the 24th of December opens the 11th of January. After the last school day there is
    // nothing ahead, so that last day, the 30th of July, is opened instead.
    const Case cases[] = {
        {"a school day", subst_ui_tests::Date(2026, 12, 15), subst_ui_tests::Date(2026, 12, 15)},
        {"a Saturday", subst_ui_tests::Date(2026, 12, 19), subst_ui_tests::Date(2026, 12, 21)},
        {"the first day of the holidays", subst_ui_tests::Date(2026, 12, 24), subst_ui_tests::Date(2027, 1, 11)},
        {"before the school year", subst_ui_tests::Date(2026, 8, 3), subst_ui_tests::Date(2026, 9, 14)},
        {"after the school year", subst_ui_tests::Date(2027, 8, 20), subst_ui_tests::Date(2027, 7, 30)},
    };
    for (const Case& c : cases) {
        auto s = start(c.today);
        ASSERT_NE(s->openDay(), nullptr) << c.what;
        EXPECT_EQ(s->openDay()->Datum, c.opened) << c.what;
        // The start date stays the day asked for, even where another day was opened.
        EXPECT_EQ(s->startDate(), c.today) << c.what;
        // Each case quits before the next one starts, so that the next start finds the folder
        // without a lock.
        s->Shutdown();
    }
}

TEST_F(Dremola2Start, TheOpenDayShowsItsRecordAndCaption)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    ASSERT_TRUE(s->timetableLoaded());
    ASSERT_NE(s->openDay(), nullptr);
    EXPECT_GT(s->openDay()->EintragZahl, 2u); // two absent teachers and their lessons
    // The caption holds the weekday, the date with a two-digit year and the full path of the plan
    // file. Its text is in a single-byte encoding, where \xFC is the u with two dots.
    EXPECT_EQ(s->Caption(), "Vertretungsplan f\xFCr Mo 14.12.26 (" + (folder / "Lindenpark.BAL").string() + ")");
    EXPECT_EQ(s->lock().state(), LockState::Owner);
    EXPECT_TRUE(fs::exists(data() / "status.txt"));
}

TEST_F(Dremola2Start, ShutdownAsOwnerSavesWritesSettingsAndLeavesNoLock)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    // Changes the page so that the quit has a known value to write: the substitutions page is
    // expected as 1 in Akt_Seite, and the default of -1 would show a missing key.
    s->setPage(MainPage::Substitutions);
    s->Shutdown();
    EXPECT_FALSE(fs::exists(data() / "status.txt"));
    EXPECT_TRUE(fs::exists(data() / "mehr.vt"));
    // The backup copy carries the working date in its name: 14.12.26 becomes mehr141226.vt.
    EXPECT_TRUE(fs::exists(data() / "mehrsic" / "mehr141226.vt"));
    tnewinifile written(folder / "vertret0.ini");
    EXPECT_EQ(written.ReadInteger("Haupt", "Akt_Seite", -1), 1);
    // The data path goes back into the file relative to the program folder, as it was given,
    // although the session works with the full path.
    EXPECT_EQ(written.ReadString("Optionen", "vtpfad", ""), "daten/");
    EXPECT_EQ(written.ReadString("Haupt", "V_Spaltenart", ""), "skLRXlmrfTndigua");
}

TEST_F(Dremola2Start, ASettingsFileWithAnUnreadableLineKeepsEveryLineAfterTheQuit)
{
    const fs::path name = folder / "vertret0.ini";
    std::string text = testing_support::readFile(name);
    // The length is passed because the text contains NUL bytes: six characters up to the equals
    // sign and two NULs make 8. Without it the string would end before the first NUL.
    const std::string damaged("Fvon0=\0\0", 8);
    const std::size_t schoolYear = text.find("[Schuljahr]");
    ASSERT_NE(schoolYear, std::string::npos);
    // The damaged line goes right behind the section header, so every key of the school year
    // stands after it and would be lost if reading stopped there.
    text.insert(text.find('\n', schoolYear) + 1, damaged + "\r\n");
    testing_support::writeFile(name, text);
    // Read from the damaged file and before the session touches it, so this is the yardstick for
    // the keys that must survive.
    const tnewinifile before(name);

    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Die Einstellungsdatei " + name.string() + " enth\xE4lt unlesbare Zeilen");
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    ASSERT_TRUE(s->timetableLoaded()); // the timetable list and data path were read
    s->Shutdown();
    s.reset();

    // Every key of every section is still there, the school year and its holidays unchanged.
    const tnewinifile after(name);
    std::vector<std::string> sections, keys;
    before.ReadSections(sections);
    for (const std::string& section : sections) {
        before.ReadSection(section, keys);
        // The default marks a missing key, so that a key with an empty value still counts as
        // present. The literal is split because \x01 would otherwise take the f and the e that
        // follow as further hex digits.
        for (const std::string& key : keys)
            EXPECT_NE(after.ReadString(section, key, "\x01" "fehlt"), "\x01" "fehlt") << section << " " << key;
    }
    before.ReadSection("Schuljahr", keys);
    for (const std::string& key : keys)
        EXPECT_EQ(after.ReadString("Schuljahr", key, ""), before.ReadString("Schuljahr", key, "")) << key;
    // The unreadable line itself must survive the rewrite byte for byte, and the file as it was
    // before the run must lie beside it with the ending .defekt.
    EXPECT_NE(testing_support::readFile(name).find(damaged + "\r\n"), std::string::npos);
    EXPECT_EQ(testing_support::readFile(folder / "vertret0.ini.defekt"), text);
}

TEST_F(Dremola2Start, WithoutSettingsFileTheRunHasDefaultsAndNoTimetable)
{
    fs::remove(folder / "vertret0.ini");
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "F\xFCr den 14.12.2026 ist im Datenordner ");
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    // One message and no more: the missing settings file shows itself only through the missing
    // timetable, and the text has to name the folder that was searched.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find(folder.path().string() + "/ keine Stundenplandatei eingetragen."),
              std::string::npos)
        << dialogs.messages()[0].text;
    // Two spaces in a row would be the gap where the name of the plan file was put in although
    // there is none.
    EXPECT_EQ(dialogs.messages()[0].text.find("Stundenplandatei  "), std::string::npos) << "no empty name";
    EXPECT_EQ(s->openDay(), nullptr);
    EXPECT_EQ(s->Caption(), "Kein Plan geladen ");
    // The data folder is the program folder then, and this run holds it.
    EXPECT_EQ(s->context().Optionen.vtpfad, folder.path() / "");
    // Appending an empty name gives the path a trailing separator. Paths with and without it
    // compare as different, so the expected value needs it too.
    EXPECT_EQ(s->lock().state(), LockState::Owner);
    EXPECT_EQ(s->settings().value("Kette", "Nachtage"), 3);
    s->Shutdown();
    EXPECT_FALSE(fs::exists(folder / "status.txt"));
}

TEST_F(Dremola2Start, ASecondWorkstationWorksReadOnlyAndLeavesTheLock)
{
    // The order decides the roles: the first to start gets the lock, the second finds it taken.
    // Their different session numbers make them two workstations.
    auto first = start(subst_ui_tests::Date(2026, 12, 14), 1);
    auto second = start(subst_ui_tests::Date(2026, 12, 14), 2);
    EXPECT_EQ(second->lock().state(), LockState::ReadOnly);
    ASSERT_NE(second->openDay(), nullptr);
    testing_support::ScriptedDialogs dialogs;
    // Queued for the refused save only. The quit that follows has no answer waiting, since a
    // read-only run has nothing to save and must not ask.
    dialogs.answer(platform::Button::Ok, "da ein anderer Benutzer gegenw\xE4rtig die Schreibrechte besitzt.");
    EXPECT_FALSE(second->SaveAll());
    const fs::path stamp = data() / "status.txt";
    second->Shutdown(); // no question, no save
    // The lock belongs to the first workstation, so the second one's quit must leave the file; it
    // goes only when its owner quits.
    EXPECT_TRUE(fs::exists(stamp));
    EXPECT_EQ(first->lock().state(), LockState::Owner);
    first->Shutdown();
    EXPECT_FALSE(fs::exists(stamp));
}

TEST_F(Dremola2Start, AReadOnlyWorkstationTakesOverAStaleLockAndReloads)
{
    auto first = start(subst_ui_tests::Date(2026, 12, 14), 1);
    auto second = start(subst_ui_tests::Date(2026, 12, 14), 2);
    // The first one hangs; the second counts its unchanged stamp.
    for (int tick = 1; tick <= 4; ++tick) {
        // The clock is shared, but only the second session ticks, so the first never renews its
        // stamp. After four heartbeats without a change the second takes the lock over.
        clock.second += kLockHeartbeatSeconds;
        second->LockTick();
    }
    EXPECT_EQ(second->lock().state(), LockState::Owner);
    ASSERT_NE(second->openDay(), nullptr);
    // The takeover has to give real write access and not just the state, so a full save is tried.
    EXPECT_TRUE(second->SaveAll());
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Ein anderer Benutzer greift auf die gleichen Daten zu!");
    // The first session wakes up, finds the lock in other hands and must step back to read-only
    // with a message. Otherwise two sessions would write into the same folder.
    first->LockTick();
    EXPECT_EQ(first->lock().state(), LockState::ReadOnly);
    first->Shutdown();
    second->Shutdown();
}

TEST_F(Dremola2Start, AMissingDataFolderLeavesTheRunReadOnly)
{
    fs::remove_all(data());
    testing_support::ScriptedDialogs dialogs;
    // The start goes through without a queued answer; only the save further down is expected to
    // complain about the folder.
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    EXPECT_EQ(s->lock().state(), LockState::FolderMissing);
    EXPECT_EQ(LockStateLines(s->lock().state()).front(),
              "Der angegebene Pfad f\xFCr die Vertretungsdaten existiert nicht.");
    ASSERT_NE(s->openDay(), nullptr); // the plan opens, its day is empty
    dialogs.answer(platform::Button::Ok, "existiert nicht");
    EXPECT_FALSE(s->SaveAll());
}

namespace {

// The example settings with a NUL byte in the data folder's line (line 2).
void DamageDataFolderLine(const fs::path& settings)
{
    std::string text = testing_support::readFile(settings);
    const std::size_t at = text.find("vtpfad=daten/");
    ASSERT_NE(at, std::string::npos);
    // The 13 characters of the line are replaced by 14, the same text with a NUL after "da". The
    // length is given so that the string does not end at that NUL.
    text.replace(at, 13, std::string("vtpfad=da\0ten/", 14));
    testing_support::writeFile(settings, text);
}

// What a run would have left beside the program had it taken that folder for the data.
std::vector<std::string> SecondDataSetIn(const fs::path& folder)
{
    // Collects names instead of stopping at the first find, so that a failing comparison with the
    // empty list prints every file that should not be there.
    std::vector<std::string> found;
    for (const char* name : {"status.txt", "mehr.vt", "planinfo.vt", "mehrsic"})
        if (fs::exists(folder / name))
            found.push_back(name);
    // Day files have the date in their names, so they are found by the leading y and the ending
    // .vt. Only the folder itself is searched, not its subfolders, so the real data in "daten"
    // does not count.
    for (const auto& entry : fs::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string(); name.starts_with("y") && name.ends_with(".vt"))
            found.push_back(name);
    return found;
}

} // namespace

TEST_F(Dremola2Start, AnUnreadableDataFolderSettingIsNamedAndTheFolderAskedFor)
{
    const fs::path settings = folder / "vertret0.ini";
    // Both ways out of the folder question are run. Each pass first removes the .defekt copy,
    // restores the example files and damages the line again, so that the second does not see what
    // the first left.
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "a folder chosen" : "no folder chosen");
        fs::remove(folder / "vertret0.ini.defekt");
        CopyExampleData(folder.path());
        DamageDataFolderLine(settings);
        // Kept to show that a run without a data folder leaves the real day file unchanged to the
        // byte.
        const std::string before = testing_support::readFile(data() / "yv0141226.vt");

        testing_support::ScriptedDialogs dialogs;
        // Two messages are expected at the start, one for the unreadable line and one naming the
        // setting it held. If the planner picks no folder, a third one follows.
        dialogs.answer(platform::Button::Ok, "unlesbare Zeilen (Zeile 2)");
        dialogs.answer(platform::Button::Ok, "Die Einstellung \"vtpfad\" (der Pfad f\xFCr die Vertretungsdaten) in der "
                                             "Datei " + settings.string() + " ist unlesbar (Zeile 2).");
        if (!chosen)
            dialogs.answer(platform::Button::Ok, kNoDataFolderChosenText);
        SessionEnvironment env = EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock);
        int asked = 0;
        // Stands in for the folder dialog and counts its calls. It returns whether a folder was
        // chosen and hands the path back through its argument; it uses locals by reference, which
        // live longer than the session.
        env.chooseDataFolder = [&](std::string& choice) {
            ++asked;
            choice = chosen ? data().string() : "";
            return chosen;
        };
        auto s = std::make_unique<Dremola2Session>(env);
        s->Start();
        EXPECT_EQ(asked, 1);
        if (chosen) {
            EXPECT_EQ(s->context().Optionen.vtpfad, data() / "");
            EXPECT_EQ(s->lock().state(), LockState::Owner);
            ASSERT_NE(s->openDay(), nullptr);
            EXPECT_GT(s->openDay()->EintragZahl, 2u); // the real day, not an empty one
        } else {
            // No day and no lock: nothing of this run can be taken for the real data.
            EXPECT_FALSE(s->dataFolderKnown());
            EXPECT_TRUE(s->dataFolderUnusable());
            EXPECT_EQ(s->openDay(), nullptr);
        }
        s->Shutdown();
        s.reset();
        EXPECT_EQ(SecondDataSetIn(folder.path()), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(data() / "mehr.vt"));
        const tnewinifile after(settings);
        // The folder was chosen as a full path but is written relative to the program folder, as
        // "daten/". Without a choice the damaged line stays as it is, so the setting does not read
        // and the default comes back.
        EXPECT_EQ(after.ReadString("Optionen", "vtpfad", "-"), chosen ? "daten/" : "-");
        if (!chosen) {
            EXPECT_EQ(testing_support::readFile(data() / "yv0141226.vt"), before);
        }
    }
}

TEST_F(Dremola2Start, StatisticsBesideTheProgramMoveIntoTheDataFolder)
{
    // The data folder must not have statistics of its own here, so that the file beside the
    // program is the only one there is.
    fs::remove(data() / "mehr.vt");
    {
        auto old = tnewinifile::CreateEmpty(folder / "mehr.vt");
        old->WriteInteger("Statistik", "Version", 23);
        old->WriteString("Statistik", "Alt", "ja");
        ASSERT_TRUE(old->Save());
    }
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    // Moved and not copied: the old place is empty, and the key the test wrote itself is found in
    // the new one. A freshly made statistics file would not have it.
    EXPECT_FALSE(fs::exists(folder / "mehr.vt"));
    tnewinifile moved(data() / "mehr.vt");
    EXPECT_EQ(moved.ReadString("Statistik", "Alt", ""), "ja");
}

TEST_F(Dremola2Start, AStatisticsFileWithAnUnreadableLineIsReportedAndSavingAllKeepsEveryCounter)
{
    // A first run only supplies the short names of ten classes of the real plan. It has quit
    // before the statistics file is written below, so it cannot overwrite the prepared text.
    std::vector<std::string> classes;
    {
        auto s = start(subst_ui_tests::Date(2026, 12, 14));
        ASSERT_NE(s->openDay(), nullptr);
        const tdaten2* plan = s->context().planOf(s->openDay()->PlanIndex);
        ASSERT_GE(plan->KlassenZahl, 10u);
        for (std::size_t k = 1; k <= 10; ++k)
            classes.emplace_back(plan->schoolClass(k)->Kuerzel.view());
        s->Shutdown();
    }
    // A closed month: what the open day books does not change it.
    const std::string november = "Mon" + std::to_string(subst_ui_tests::Date(2026, 11, 1));
    std::string text = "[Statistik]\r\nVersion=23\r\nVonDatum=" + std::to_string(subst_ui_tests::Date(2026, 11, 1))
        + "\r\n[" + november + "]\r\n";
    for (std::size_t k = 0; k < 9; ++k)
        text += "K" + classes[k] + "=" + std::to_string(k + 1) + " 0 1 0 0 0\r\n";
    // The NUL is added as a string of length one, because a literal joined on would end at it and
    // lose the rest of the line.
    const std::string damaged = "K" + classes[9] + "=4 0" + std::string(1, '\0') + " 0 0 0";
    text += damaged + "\r\n";
    const fs::path name = data() / "mehr.vt";
    testing_support::writeFile(name, text);

    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Die Statistikdatei " + name.string() + " enth\xE4lt unlesbare Zeilen (Zeile 14)");
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    ASSERT_TRUE(s->SaveAll());
    // No answer is left over, so the message about the unreadable line really came up.
    EXPECT_EQ(dialogs.pending(), 0u);

    const tnewinifile saved(name);
    // The nine readable counters have to come back with their values, for example "3 0 1 0 0 0"
    // for the third class. The tenth line does not read, so it is looked for as raw bytes in the
    // file.
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(saved.ReadString(november, "K" + classes[k], ""), std::to_string(k + 1) + " 0 1 0 0 0") << classes[k];
    EXPECT_NE(testing_support::readFile(name).find(damaged + "\r\n"), std::string::npos);
    EXPECT_EQ(testing_support::readFile(data() / "mehr.vt.defekt"), text);
    s->Shutdown();
}

TEST_F(Dremola2Start, StatisticsBesideTheProgramThatDoNotReadStayThere)
{
    fs::remove(data() / "mehr.vt");
    // The header is followed by 1,048,577 line ends, one more than 2 to the power of 20.
    const std::string text = "[Statistik]\r\n" + std::string((1u << 20) + 1, '\n'); // too many lines
    testing_support::writeFile(folder / "mehr.vt", text);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Die Statistikdatei " + (folder / "mehr.vt").string() + " konnte nicht gelesen werden");
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    // Checked while the session still runs, so this is the work of the start: the file keeps its
    // content and its place, and no new one appears in the data folder.
    EXPECT_EQ(testing_support::readFile(folder / "mehr.vt"), text);
    EXPECT_FALSE(fs::exists(data() / "mehr.vt"));
    s->Shutdown();
}

// Rebuilding the sums of every month goes through the session's statistics file: a stale month
// count is replaced by what the day's detail section holds.
TEST_F(Dremola2Start, RebuildingTheMonthSumsCountsTheDetailSectionsOfTheFile)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    ASSERT_NE(s->openDay(), nullptr);
    SubstContext& ctx = s->context();
    const std::size_t timetable = s->openDay()->PlanIndex;
    const std::int32_t monday = subst_ui_tests::Date(2026, 12, 14);
    tnewinifile& file = s->statisticsFile();
    // The day's detail section is named like its day file. The leading 16 is 0x10, the kind of a
    // plus hour, so a recount of December must come to exactly 1 for this teacher.
    file.WriteString(BuildDayFileName(ctx, timetable, monday), "1", "16|Neu|5a|Mo1"); // one plus hour
    file.WriteInteger("Mon" + std::to_string(subst_ui_tests::Date(2026, 12, 1)), "x", 1);

    TMehrarbeitsstatistik& stat = s->statistics();
    const std::size_t row = FindOrAddStatisticsTeacher(stat, "Neu");
    // The last argument asks for the column to be made if the month has none yet. A result of 0
    // means there is no column.
    const std::size_t december = GetStatisticsMonthColumn(ctx, stat, monday, true);
    ASSERT_NE(december, 0u);
    // The wrong 7 goes into the month's column and into index 0 as well. The recount has to bring
    // both down to 1, not the column alone.
    stat.Lehrer[row].Plus[december] = 7; // stale
    stat.Lehrer[row].Plus[0] = 7;

    // The result lists the first day of each month that was recounted, here December alone.
    EXPECT_EQ(RecountAllStatisticsMonths(ctx, file, timetable), (std::vector<std::int32_t>{subst_ui_tests::Date(2026, 12, 1)}));
    EXPECT_EQ(stat.Lehrer[row].Plus[december], 1);
    EXPECT_EQ(stat.Lehrer[row].Plus[0], 1);
    s->Shutdown();
}

// A backup that names another data folder: the folder's lock is claimed as at start before
// anything is written there. Held by another workstation, the import is refused and this one
// keeps its own folder; once it is free, the import moves the lock with the data.
TEST_F(Dremola2Start, ABackupImportClaimsTheLockOfTheFolderItWritesInto)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    ASSERT_EQ(s->lock().state(), LockState::Owner);
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(ExportDataBackup(s->context(), backup, nullptr, false));
    const fs::path other = folder / "anderswo";
    fs::create_directories(other);
    std::string text = platform::readWholeFile(backup, 1u << 24).value_or("");
    const std::size_t at = text.find("Vertretungspfad=");
    ASSERT_NE(at, std::string::npos);
    // Replaces the line from its key up to the line end, which stays. The backup now names the
    // other folder while its data is still that of this session.
    text.replace(at, text.find("\r\n", at) - at, "Vertretungspfad=" + other.string());
    ASSERT_TRUE(platform::writeFileAtomically(backup, text));

    MultiUserLock elsewhere(other, 99, {});
    // The other workstation has to hold its lock before the import starts, or there would be
    // nothing to refuse.
    ASSERT_EQ(elsewhere.Claim(), LockState::Owner);
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Yes, "Soll dieser Ordner");
        const BackupImportResult r = s->ImportBackup(backup, false, 0);
        // A version of -1 reports the refused import, although the question about the folder was
        // answered with yes. The successful one below reports 1.
        EXPECT_EQ(r.version, -1);
        EXPECT_NE(r.message.find("anderen Arbeitsplatz"), std::string::npos) << r.message;
    }
    EXPECT_EQ(s->lock().state(), LockState::Owner);
    // After the refusal the session must be as it was: its old folder in the lock and in the
    // options, its own lock file in place, and the other workstation's number still in the other
    // lock.
    EXPECT_EQ(s->lock().folder(), data() / "");
    EXPECT_EQ(s->context().Optionen.vtpfad, data() / "");
    EXPECT_TRUE(fs::exists(data() / kLockFileName));
    EXPECT_FALSE(fs::exists(other / "mehr.vt")) << "nothing written into the held folder";
    EXPECT_EQ(elsewhere.ReadLockFile().session, 99);

    elsewhere.Release();
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Yes, "Soll dieser Ordner");
        const BackupImportResult r = s->ImportBackup(backup, false, 0);
        EXPECT_EQ(r.version, 1) << r.message;
    }
    EXPECT_EQ(s->lock().state(), LockState::Owner);
    // The new folder's lock now carries this session's number instead of 99, and the old folder
    // has none left: a session holds one folder at a time.
    EXPECT_EQ(s->lock().ReadLockFile().session, 4711);
    EXPECT_TRUE(fs::exists(other / kLockFileName));
    EXPECT_FALSE(fs::exists(data() / kLockFileName)) << "the old folder is given up";
    EXPECT_TRUE(fs::exists(other / "mehr.vt"));
    EXPECT_TRUE(fs::exists(other / "yv0141226.vt")) << [&] { std::string n; for (const auto& f : fs::directory_iterator(other)) n += f.path().filename().string() + " "; return n; }();
    s->Shutdown();
}

TEST_F(Dremola2Start, SavingAllWritesTheM01FileWhenTheAutomaticExportIsOn)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    EXPECT_TRUE(s->SaveAll());
    EXPECT_FALSE(fs::exists(folder / "M01.txt")) << "the automatic export is off by default";

    // Switched on in the running session; the next save must follow the setting without a new
    // start.
    s->settingsFile().WriteBool("M01", "autosave", true);
    EXPECT_TRUE(s->SaveAll());
    const std::string text = platform::readWholeFile(folder / "M01.txt", 1 << 20).value_or("");
    // Searching backwards from position 0 can match only at the very beginning, so this asks
    // whether the file starts with the header line.
    EXPECT_EQ(text.rfind("K\xFCrzel;Name;Plusstunden;;;;;;;;;;;;Minusstunden\r\n", 0), 0u) << text;

    // A file that cannot be written is reported, and the save says it failed.
    s->settingsFile().WriteString("M01", "Pfad", "fehlt/M01.txt");
    // The folder "fehlt" does not exist, so the export cannot create its file there.
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "konnte nicht geschrieben werden");
    EXPECT_FALSE(s->SaveAll());
    // Off again before the quit, which saves too and would otherwise meet the same unwritable path
    // with no answer queued.
    s->settingsFile().WriteBool("M01", "autosave", false);
    s->Shutdown();
}

namespace {

// The number of a process that has just ended on this computer.
std::int64_t endedProcessNumber()
{
    // The child leaves through _exit so that it neither runs the test program's exit handlers nor
    // flushes its copied output buffers. Waiting for it removes its entry from the process table;
    // until then its number would still count as in use.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST_F(Dremola2Start, TheLockOfThisComputersOwnCrashedRunIsTakenAtOnceAndItsTemporaryFilesGo)
{
    // One way the crashed run's note may look at the next start, and whether its lock may then be
    // taken without waiting. An empty text from the function means that there is no note at all.
    struct Case {
        const char* what;
        std::function<std::string(const std::string& noteOfTheRun)> note; // what the note says at the next start
        bool anotherRunInBetween; // a run of the same user on another data folder starts and quits
        bool takenAtOnce;
    };
    const std::string here = platform::currentHostName();
    // The note with line `index` (0-based) replaced.
    auto withLine = [](const std::string& note, std::size_t index, const std::string& value) {
        // Skips one line end for each line before the wanted one, two characters at a time, then
        // puts the value in place of everything up to the next line end. The line must exist and
        // end with \r\n.
        std::size_t from = 0;
        for (std::size_t i = 0; i < index; ++i)
            from = note.find("\r\n", from) + 2;
        return note.substr(0, from) + value + note.substr(note.find("\r\n", from));
    };
    auto withProcess = [&](const std::string& note, std::int64_t process) {
        return withLine(note, 1, std::to_string(process));
    };
    // The parent process serves as the run that is still alive: it exists as long as the test does
    // and is not the test's own process, in which all these sessions live.
    const std::int64_t parent = ::getppid();
    const std::string parentStart = std::to_string(platform::processStartTime(parent));
    const Case cases[] = {
        {"its process is gone", [&](const std::string& n) { return withProcess(n, endedProcessNumber()); }, false, true},
        {"its process is gone and another run came in between",
         [&](const std::string& n) { return withProcess(n, endedProcessNumber()); }, true, true},
        {"its process still runs",
         [&](const std::string& n) { return withLine(withProcess(n, parent), 4, parentStart); }, false, false},
        {"its process still runs and another run came in between",
         [&](const std::string& n) { return withLine(withProcess(n, parent), 4, parentStart); }, true, false},
        {"its number belongs to a process started later",
         [&](const std::string& n) {
             // The note claims a start just before the real one, so the process now carrying the
             // number cannot be the run that wrote it. The number alone would wrongly say that the
             // run is still alive.
             return withLine(withProcess(n, parent), 4, std::to_string(platform::processStartTime(parent) - 1));
         },
         false, true},
        {"another computer's note",
         [&](const std::string& n) {
             // The process number is one that has ended, so only the foreign computer name can
             // prevent the takeover. Process numbers say nothing about another computer.
             std::string other = withProcess(n, endedProcessNumber());
             return other.replace(other.find(here), here.size(), "anderer-rechner");
         },
         false, false},
        {"no note", [](const std::string&) { return std::string(); }, false, false},
    };
    // Must be above 1 so that the case with the start time lowered by one still writes a positive
    // number.
    ASSERT_GT(platform::processStartTime(parent), 1) << "the start of a process can be told";
    testing_support::TempDir runtime; // outside the program folder, as the user's runtime folder is
    testing_support::TempDir elsewhere;
    CopyExampleData(elsewhere.path());
    const fs::path note = SessionNoteFile(runtime.path(), 1);
    const fs::path young = data() / "yv0141226.vt.0a1b2c3d.tmp";
    for (const Case& c : cases) {
        std::string stamp, noted;
        {
            auto crashed = startNoting(runtime.path(), 1);
            ASSERT_EQ(crashed->lock().state(), LockState::Owner) << c.what;
            // The note and the lock are copied while the run holds them. It then quits in good
            // order, and the copies are put back below, which gives the state after a crash
            // without a real one.
            noted = testing_support::readFile(note);
            stamp = testing_support::readFile(data() / "status.txt");
            crashed->Shutdown();
        }
        EXPECT_FALSE(fs::exists(note)) << c.what << ": a run that quits takes its note along";
        // As the crash left them: the lock, the note, a save cut off a minute ago.
        testing_support::writeFile(data() / "status.txt", stamp);
        if (const std::string text = c.note(noted); text.empty())
            fs::remove(note);
        else
            testing_support::writeFile(note, text);
        testing_support::writeFile(young, "halb");
        // Only a minute old, so age is no reason to remove it. It goes only if the run that was
        // writing it is known to be dead, which is why its fate follows the takeover.
        fs::last_write_time(young, fs::file_time_type::clock::now() - std::chrono::minutes(1));
        if (c.anotherRunInBetween) {
            // This run shares the notes folder but not the data. It must take its own lock and
            // leave the crashed run's note alone, or the next start could no longer tell whose
            // lock it finds.
            auto between = startNoting(runtime.path(), 3, elsewhere.path());
            EXPECT_EQ(between->lock().state(), LockState::Owner) << c.what;
            EXPECT_TRUE(fs::exists(SessionNoteFile(runtime.path(), 3))) << c.what;
            between->Shutdown();
        }

        auto next = startNoting(runtime.path(), 2);
        EXPECT_EQ(next->lock().state() == LockState::Owner, c.takenAtOnce) << c.what;
        EXPECT_EQ(next->lock().tookOverOwnDeadRun(), c.takenAtOnce) << c.what;
        EXPECT_EQ(fs::exists(young), !c.takenAtOnce) << c.what;
        if (c.takenAtOnce) {
            EXPECT_FALSE(fs::exists(note)) << c.what << ": the dead run's note goes with its lock";
        }
        next->Shutdown();
        // Cases without a takeover leave the temporary file, the note and the foreign lock behind;
        // they are cleared so that the next case starts clean.
        fs::remove(young);
        fs::remove(note);
        fs::remove(data() / "status.txt");
    }
}

TEST_F(Dremola2Start, TheBackupCopiesFolderGivesOthersNoAccess)
{
    fs::remove_all(data() / "mehrsic");
    // With the mask at 0 the system takes no rights away from new folders, so only the rights the
    // session itself sets can keep others out. The mask holds for the whole process and is put
    // back right after the start.
    const mode_t previous = ::umask(0);
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    ::umask(previous);
    ASSERT_TRUE(fs::is_directory(data() / "mehrsic"));
    const fs::perms others = fs::perms::others_read | fs::perms::others_write | fs::perms::others_exec;
    EXPECT_EQ(fs::status(data() / "mehrsic").permissions() & others, fs::perms::none);
    s->Shutdown();
}

// A standing absence of the permanent plan ("Dauervertretungen") holds on every day it covers:
// on a day opened by its date and on the day a new start opens, each with the lessons the
// absent teacher leaves, before anyone has looked at the day's absences.
TEST_F(Dremola2Start, AStandingAbsenceIsOnEveryDayItCoversFromTheMomentTheDayIsRead)
{
    // The absence runs from 11.01.27 to 29.01.27 and so covers both days looked at below, the 12th
    // and the 19th of January, which are Tuesdays.
    testing_support::writeFile(data() / "yv0000000.vt", "-Vertretungen-\r\n128|11.01.27|29.01.27||Sch||||||||\r\n");
    auto standingAbsence = [](const TTagesplan& day) {
        // Gathers what is missing as text, so that an empty string means all is well and a failure
        // names the absence or the periods that lack an entry.
        std::string found;
        std::size_t sch = 0;
        for (std::size_t t = 1; t <= day.Plan->LehrerZahl; ++t)
            if (day.Plan->teacher(t)->Kuerzel.str() == "Sch")
                sch = t;
        if (!HasAbsence(day, sch))
            found += "no absence; ";
        // Sch teaches on Tuesdays in periods 1, 3 and 6.
        for (std::size_t period : {1, 3, 6}) {
            bool entry = false;
            for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
                const TVertretungseintrag& e = day.Eintraege[i];
                // An entry counts only if it is a lesson of this teacher, is marked as left by an
                // absent teacher and lies in the slot of that weekday and period. The entry for
                // the absence itself is passed over.
                entry = entry || (!e.isAbsence() && e.Lehrer == sch && e.has(EntryFlag::TeacherAbsent) &&
                                  e.Slot == day.Plan->slotAt(day.Wochentag, period));
            }
            if (!entry)
                found += "no entry in period " + std::to_string(period) + "; ";
        }
        return found;
    };
    testing_support::ScriptedDialogs dialogs;
    {
        // Starts in December, outside the absence, so the January day is first read when it is
        // opened by its date. The second session starts on a covered day and tests the other way
        // in.
        auto s = start(subst_ui_tests::Date(2026, 12, 14));
        ASSERT_TRUE(s->GoToDay(DayStep::Given, subst_ui_tests::Date(2027, 1, 12)));
        ASSERT_NE(s->openDay(), nullptr);
        EXPECT_EQ(standingAbsence(*s->openDay()), "") << "the day opened by its date";
        s->Shutdown();
    }
    auto again = start(subst_ui_tests::Date(2027, 1, 19));
    ASSERT_NE(again->openDay(), nullptr);
    EXPECT_EQ(again->openDay()->Datum, subst_ui_tests::Date(2027, 1, 19));
    EXPECT_EQ(standingAbsence(*again->openDay()), "") << "the day of a new start";
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
}

// Going to a day of a month the statistics have no column for makes that column at once; the
// last free column is named "erreicht", a table without one "überschritten", and the month
// counted so far is recounted for the new working date.
TEST_F(Dremola2Start, ADayOfANewMonthGetsItsStatisticsColumnOrTheFullTableIsSaid)
{
    const std::int32_t december = subst_ui_tests::Date(2026, 12, 1);
    const std::int32_t january = subst_ui_tests::Date(2027, 1, 1);
    struct Case {
        const char* what;
        std::size_t usedMonths; // columns in use before, each with a count, the last one December
        const char* message;    // the word of the message, or none
        std::size_t januaryColumn;
    };
    // The table has 20 month columns: with 19 in use January takes the last one, with 20 it gets
    // none and the lookup gives 0. The second message is split because the b after \xFC would be
    // read as one more hex digit.
    const Case cases[] = {
        {"one month so far", 1, nullptr, 2},
        {"the new month takes the last column", 19, "wurde erreicht.", 20},
        {"every column holds counts", 20, "wurde \xFC" "berschritten.", 0},
    };
    for (const Case& c : cases) {
        testing_support::ScriptedDialogs dialogs;
        auto s = start(subst_ui_tests::Date(2026, 12, 14));
        ASSERT_NE(s->openDay(), nullptr) << c.what;
        SubstContext& ctx = s->context();
        TMehrarbeitsstatistik& stat = s->statistics();
        const std::size_t row = FindOrAddStatisticsTeacher(stat, "Neu");
        stat.MonatsZahl = c.usedMonths;
        std::int32_t month = december;
        // Fills the columns from the last one back, a month at a time: the day before the first of
        // a month lies in the month before. With 19 columns, column 19 is December 2026 and column
        // 1 is June 2025.
        for (std::size_t column = c.usedMonths; column >= 1; --column) {
            stat.Monate[column] = month;
            stat.Lehrer[row].Plus[column] = 1; // a month with counts is never given up
            month = GetFirstOfMonth(month - 1);
        }
        // Monday's extra work is known from its detail section only.
        s->statisticsFile().WriteString(BuildDayFileName(ctx, s->openDay()->PlanIndex, subst_ui_tests::Date(2027, 1, 11)),
                                        "1", "16|Neu|5a|Mo1");
        if (c.message)
            dialogs.answer(platform::Button::Ok, c.message);
        ASSERT_TRUE(s->GoToDay(DayStep::Given, subst_ui_tests::Date(2027, 1, 12))) << c.what;
        EXPECT_EQ(dialogs.pending(), 0u) << c.what;
        EXPECT_EQ(dialogs.messages().size(), c.message ? 1u : 0u) << c.what << ": " << dialogs.transcript();
        // Looked up with false, so the check itself cannot make the column; it must already be
        // there from the change of day.
        EXPECT_EQ(GetStatisticsMonthColumn(stat, january, false), c.januaryColumn) << c.what;
        // The count grows to January's column if it got one and stays at 20 when the table is
        // full, where that column is 0.
        EXPECT_EQ(stat.MonatsZahl, std::max(c.usedMonths, c.januaryColumn)) << c.what;
        // Monday's plus hour lies before the new working date of 12.01. and is counted even in the
        // case where January has no column.
        EXPECT_EQ(stat.Lehrer[row].PlusAktuell, 1) << c.what << ": the month so far, recounted";
        s->Shutdown();
    }
}

// The planner's name of the plan file in the settings file comes back as he gave it, whatever
// folder the program runs in, after a start, a day changed and saved, and the quit.
TEST_F(Dremola2Start, ThePlanFileNameOfTheSettingsFileIsWrittenBackAsGiven)
{
    struct Case {
        const char* given;
        const char* planAt; // relative to the program folder
    };
    const Case cases[] = {
        {"Lindenpark.BAL", "Lindenpark.BAL"},
        {"plaene/Lindenpark.BAL", "plaene/Lindenpark.BAL"},
        {"../Lindenpark.BAL", "../Lindenpark.BAL"},
    };
    // The program folder lies one level inside the temporary folder, so that the plan at
    // "../Lindenpark.BAL" stays within it as well.
    testing_support::TempDir outer;
    const fs::path program = outer / "programm";
    const fs::path previous = fs::current_path();
    // The working folder differs from the program folder on purpose: a plan name resolved against
    // the working folder would miss the file in the first two cases.
    fs::current_path(outer.path()); // not the program folder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        fs::remove_all(program);
        CopyExampleData(program);
        fs::create_directories((program / c.planAt).parent_path());
        // In the first case both names are the same and the rename changes nothing; in the others
        // the plan leaves its usual place, so only the name from the settings can lead to it.
        fs::rename(program / "Lindenpark.BAL", program / c.planAt);
        {
            tnewinifile ini(program / "vertret0.ini");
            ini.WriteString("Stundenplaene", "0", c.given);
            ASSERT_TRUE(ini.Save());
        }
        // The second run reads what the first one wrote, so a name that changes with each quit
        // would show by then.
        for (int run = 0; run < 2; ++run) {
            auto s = std::make_unique<Dremola2Session>(
                EnvironmentFor(program, subst_ui_tests::Date(2026, 12, 14), &clock, 4711 + run));
            s->Start();
            ASSERT_TRUE(s->timetableLoaded());
            s->GoToDay(DayStep::Next);
            s->SaveAll();
            s->Shutdown();
            EXPECT_EQ(tnewinifile(program / "vertret0.ini").ReadString("Stundenplaene", "0", ""), c.given) << run;
        }
    }
    // The working folder belongs to the whole process and is set back before the temporary folder
    // is removed.
    fs::current_path(previous);
}
