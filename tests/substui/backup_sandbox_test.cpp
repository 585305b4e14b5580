// Backup export and import and the sandbox, run through a session on the example data.

#include "substui/dremola2_session.h"
#include "substui/options_dialog_logic.h"

#include "session_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "substdata/export_backup.h"
#include "substdata/timetables.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Starts each test with a running session on its own copy of the example data, working date
// Monday, 14.12.2026. Tests may replace or reset the session; whatever is left is shut down at the
// end.
class BackupAndSandbox : public ::testing::Test {
protected:
    BackupAndSandbox()
    {
        CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
    }
    ~BackupAndSandbox() override
    {
        // The pointer is null when a test has already ended its session with reset().
        if (session)
            session->Shutdown();
    }
    fs::path data() const { return folder / "daten"; }
    // Brings a folder path to one form with a trailing separator. Path comparison goes by
    // elements, so "daten" and "daten/" would otherwise count as different.
    static fs::path folderOf(const fs::path& p) { return (p / "").lexically_normal(); }
    // Every file under the folder with its content; the lock file and the sandbox folders,
    // which belong to the run, left out.
    std::map<std::string, std::string> snapshot(const fs::path& root) const
    {
        std::map<std::string, std::string> files;
        for (const auto& f : fs::recursive_directory_iterator(root)) {
            // generic_string gives forward slashes on every platform, which the "daten/Sand"
            // prefix test relies on.
            const std::string relative = fs::relative(f.path(), root).generic_string();
            if (!f.is_regular_file() || f.path().filename() == kLockFileName || relative.rfind("daten/Sand", 0) == 0)
                continue;
            files[relative] = testing_support::readFile(f.path());
        }
        return files;
    }

    // Members are destroyed in reverse order: the session goes first, while the clock it points to
    // and the folder it works in still exist.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

} // namespace

TEST_F(BackupAndSandbox, ExportAndImportRoundTrip)
{
    const fs::path backup = folder / "export" / "sicherung.txt";
    fs::create_directories(backup.parent_path());
    ASSERT_TRUE(session->ExportBackup(backup));
    EXPECT_EQ(session->settings().exportFile, backup) << "kept for the next export and import";
    const std::string exported = testing_support::readFile(backup);
    // Read after the export, because the owner's export saves first and may write this file anew.
    const std::string day = testing_support::readFile(data() / "yv0151226.vt");

    // The data are lost; the import brings them back.
    fs::remove(data() / "yv0151226.vt");
    std::string failed;
    testing_support::ScriptedDialogs dialogs;
    const BackupImportResult r = session->ImportBackupFile(backup, false, failed);
    EXPECT_TRUE(failed.empty()) << failed;
    EXPECT_EQ(r.version, 1) << r.message;
    EXPECT_NE(std::find(r.imported.begin(), r.imported.end(), "yv0151226.vt"), r.imported.end());
    EXPECT_EQ(testing_support::readFile(data() / "yv0151226.vt"), day);
    EXPECT_EQ(session->lock().state(), LockState::Owner);
    EXPECT_EQ(session->lock().folder(), data() / "");
    ASSERT_NE(session->openDay(), nullptr) << "the working date is open again";

    // What the import wrote is what was exported.
    const fs::path again = folder / "export" / "wieder.txt";
    // Exports straight from the context, without the session's saving beforehand, so the file
    // shows what the import left. Equal bytes then prove that nothing was lost or added, beyond
    // the one day compared above.
    ASSERT_TRUE(ExportDataBackup(session->context(), again, nullptr, false));
    EXPECT_EQ(testing_support::readFile(again), exported);
}

TEST_F(BackupAndSandbox, TheSandboxNeverWritesTheRealDataFolder)
{
    // The backup lies inside the folder being compared, so it has to be written before the
    // snapshot is taken.
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(session->ExportBackup(backup));
    // Writes out whatever is pending, so that a later difference can only come from the work in
    // the sandbox.
    session->SaveAll();
    const auto before = snapshot(folder.path());

    std::string failed;
    {
        testing_support::ScriptedDialogs dialogs;
        const BackupImportResult r = session->ImportBackupFile(backup, true, failed);
        EXPECT_TRUE(failed.empty()) << failed;
        EXPECT_EQ(r.version, 1) << r.message;
    }
    ASSERT_TRUE(session->sandboxOpen());
    const fs::path sandbox = data() / "Sand1" / "";
    // From here on the context's data path leads into the sandbox, and day files are read and
    // written there.
    EXPECT_EQ(folderOf(session->context().Optionen.vtpfad), sandbox);
    EXPECT_EQ(folderOf(session->lock().folder()), sandbox) << "the sandbox is claimed on the lock's normal path";
    EXPECT_EQ(session->lock().state(), LockState::Owner);
    // Needs a check of its own, since the snapshot leaves the lock file out.
    EXPECT_FALSE(fs::exists(data() / kLockFileName)) << "the real folder is given up while the sandbox is open";
    EXPECT_TRUE(fs::exists(sandbox / "yv0151226.vt"));
    ASSERT_NE(session->openDay(), nullptr);

    // Work in the sandbox: a changed day saved, another day visited, the settings written.
    session->openDay()->Geaendert = 1;
    EXPECT_TRUE(session->SaveAll());
    session->GoToDay(DayStep::Next);
    session->SaveAll();
    // The sandbox lies inside the data folder, but the snapshot skips it, so this compares only
    // the real files and the settings.
    EXPECT_EQ(snapshot(folder.path()), before);

    // Closing returns to the real data and their lock; the sandbox goes.
    {
        testing_support::ScriptedDialogs dialogs;
        EXPECT_TRUE(session->CloseSandbox());
    }
    EXPECT_FALSE(session->sandboxOpen());
    EXPECT_FALSE(fs::exists(sandbox));
    EXPECT_EQ(folderOf(session->context().Optionen.vtpfad), data() / "");
    EXPECT_EQ(folderOf(session->lock().folder()), data() / "");
    EXPECT_EQ(session->lock().state(), LockState::Owner);
    ASSERT_NE(session->openDay(), nullptr);
    // Compared once more, because closing the sandbox goes back to the real folder and could write
    // there.
    EXPECT_EQ(snapshot(folder.path()), before);
}

// When the real data's timetable cannot be read after the sandbox is closed, the load's error
// comes first, under its heading, then the notice that no day can be opened.
TEST_F(BackupAndSandbox, ClosingTheSandboxShowsWhyTheTimetableCannotBeLoaded)
{
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(session->ExportBackup(backup));
    session->SaveAll();
    SubstContext& ctx = session->context();
    // A copy of the name, taken before any sandbox is open. It names the real timetable and stays
    // valid when the loop replaces the session that ctx came from.
    const std::string timetable = ctx.Stundenplaene[GetPlanIndexForDate(ctx, ctx.Arbeitsdatum)].Dateiname;
    ASSERT_FALSE(timetable.empty());
    const std::string original = testing_support::readFile(timetable);
    struct Case {
        bool missing;
        std::string reason;
    };
    const Case cases[] = {{true, " nicht vorhanden"},
                          {false, " ist defekt! Ihre erste Zeile ist nicht die Kopfzeile einer Stundenplandatei "
                                  "(\"---------- KORVA2-Stundenplan ---------- Version: ...\")."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The round before removed or spoiled the timetable, and the new session needs a readable
        // one to start.
        testing_support::writeFile(timetable, original);
        // make_unique builds the new session before the assignment destroys the old one. Without
        // this shutdown the old session would still hold the lock on the folder when the new one
        // starts.
        session->Shutdown();
        session = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
        std::string failed;
        {
            testing_support::ScriptedDialogs dialogs;
            session->ImportBackupFile(backup, true, failed);
        }
        ASSERT_TRUE(session->sandboxOpen());
        // The timetable is spoiled only once the sandbox is open, so the start and the import
        // succeed and the error belongs to the closing alone.
        if (c.missing)
            fs::remove(timetable);
        else
            testing_support::writeFile(timetable, "kein Stundenplan\r\n");
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "Fehlermeldung beim \xD6" "ffnen des Stundenplans:\r\n\r\n" + timetable + c.reason)
            .answer(platform::Button::Ok, "konnte nicht ge\xF6" "ffnet werden");
        // Closing counts as successful even though no day can be opened afterwards: the sandbox is
        // gone either way.
        EXPECT_TRUE(session->CloseSandbox());
        EXPECT_FALSE(session->sandboxOpen());
        EXPECT_EQ(session->openDay(), nullptr);
        // An ASSERT, because front() on an empty list would be undefined. The comparison that
        // follows then fixes both the full text and its place as the first message.
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().front().text,
                  "Fehlermeldung beim \xD6" "ffnen des Stundenplans:\r\n\r\n" + timetable + c.reason);
    }
    // Puts the timetable back for the session that the fixture still has to shut down.
    testing_support::writeFile(timetable, original);
}

TEST_F(BackupAndSandbox, ShuttingDownInTheSandboxLeavesRealDataAndSettingsAlone)
{
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(session->ExportBackup(backup));
    session->SaveAll();
    const auto before = snapshot(folder.path());
    std::string failed;
    {
        testing_support::ScriptedDialogs dialogs;
        session->ImportBackupFile(backup, true, failed);
    }
    ASSERT_TRUE(session->sandboxOpen());
    // Changes an option while the sandbox is open. The settings file is part of the snapshot, so
    // the value would show up there if the shutdown wrote it.
    SetOptionValue(session->context(), session->settings(), "Optionen", "Mehrfach", 0);
    session->Shutdown();
    // Leaves the fixture's destructor nothing to shut down a second time.
    session.reset();
    EXPECT_FALSE(fs::exists(data() / "Sand1"));
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(BackupAndSandbox, ASelectionFieldStoresTheShortNamesOfItsSet)
{
    SubstContext& ctx = session->context();
    const SelectionField* field = nullptr;
    for (const SelectionField& f : SelectionFields())
        if (std::string_view(f.key) == "KeineMehrarbeit")
            field = &f;
    ASSERT_NE(field, nullptr);
    TAuswahlMenge* set = SelectionSetOf(ctx, *field);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(DescribeSelectionField(ctx, *field), "Keine");
    const tdaten2& plan = *ctx.planOf(GetPlanIndexForDate(ctx, ctx.Arbeitsdatum));
    const int sch = FindEntityIndexByName(plan, EntityKind::Teachers, "Sch");
    // Teachers are numbered from 1, so a result of 0 or less means that "Sch" was not found.
    ASSERT_GT(sch, 0);
    // The set holds teacher numbers, while the settings get short names, each followed by a bar:
    // one member gives "Sch|". An empty set is described as "Keine".
    IncludeSetMember(static_cast<std::size_t>(sch), *set);
    StoreSelectionField(ctx, *field);
    EXPECT_EQ(session->settingsFile().ReadString("Optionen", "KeineMehrarbeit", ""), "Sch|");
    EXPECT_NE(DescribeSelectionField(ctx, *field).find("Sch"), std::string::npos);
}

TEST_F(BackupAndSandbox, ATimetableChangeInTheSandboxStaysThere)
{
    // Copied before the snapshot, so the second timetable already belongs to the state compared at
    // the end.
    fs::copy_file(folder / "Lindenpark.BAL", folder / "Lindenpark2.BAL");
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(session->ExportBackup(backup));
    session->SaveAll();
    const auto before = snapshot(folder.path());
    std::string failed;
    testing_support::ScriptedDialogs dialogs;
    session->ImportBackupFile(backup, true, failed);
    ASSERT_TRUE(session->sandboxOpen());
    const TimetableChangeResult r = session->ChangeTimetable(subst_ui_tests::Date(2026, 12, 15), "Lindenpark2.BAL");
    ASSERT_TRUE(r.done) << r.message;
    // The new timetable becomes plan 1, and its number is the third character of the day file:
    // "yv1151226.vt" is plan 1 on 15.12.26, where the old plan had "yv0151226.vt".
    EXPECT_TRUE(fs::exists(data() / "Sand1" / "yv1151226.vt"));
    EXPECT_EQ(session->context().Stundenplaene[1].Von, subst_ui_tests::Date(2026, 12, 15)) << "the sandbox keeps its own list";
    // The old plan ends the day before the new one begins, so the two periods meet without gap or
    // overlap.
    EXPECT_EQ(session->context().Stundenplaene[0].Bis, subst_ui_tests::Date(2026, 12, 14));
    EXPECT_EQ(snapshot(folder.path()), before) << "neither the real data nor the settings file changed";
}

TEST_F(BackupAndSandbox, SavingADayReadBackKeepsTheMonthSumsThroughRestartsAndImports)
{
    // The month sums and the day's detail section, as the statistics file holds them on disk.
    auto statisticsOfTheDay = [&] {
        // Opens the file anew on each call, so the text shows what is on disk and not what the
        // session holds in memory.
        tnewinifile file(data() / "mehr.vt");
        file.ForgetFileName();
        std::string text;
        std::vector<std::string> sections, lines;
        file.ReadSections(sections);
        // Takes the month sections and that of Monday, 14.12., whose name is the day file's
        // without the leading y. Of their lines only those starting with K, J or L are compared;
        // an empty line is passed over, since l[0] is then the null character.
        for (const std::string& s : sections)
            if (s.rfind("Mon", 0) == 0 || s == "v0141226.vt") {
                file.ReadSectionValues(s, lines);
                text += "[" + s + "]\n";
                for (const std::string& l : lines)
                    if (l[0] == 'K' || l[0] == 'J' || l[0] == 'L')
                        text += l + "\n";
            }
        return text;
    };
    // Marks the day as changed, since the test is about saving the same content again. A failed
    // ASSERT leaves only this lambda, not the test that calls it.
    auto saveTheOpenDay = [&] {
        ASSERT_NE(session->openDay(), nullptr);
        session->openDay()->Geaendert = 1;
        ASSERT_TRUE(session->SaveAll());
    };
    // Shuts down before the new session is built, so that the lock is free and the next save works
    // from data read back from disk.
    auto restart = [&] {
        session->Shutdown();
        session = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
    };

    saveTheOpenDay();
    const std::string once = statisticsOfTheDay();
    // Makes sure that there is something to compare: if the text were empty, the later comparisons
    // would hold without proving anything.
    ASSERT_NE(once.find("K7d=1 0 0 0 0 0"), std::string::npos) << once;
    const fs::path backup = folder / "export" / "sicherung.txt";
    fs::create_directories(backup.parent_path());
    ASSERT_TRUE(session->ExportBackup(backup));
    EXPECT_EQ(statisticsOfTheDay(), once);

    restart();
    saveTheOpenDay();
    // The month sums already contain this day. A save that added it again without taking out its
    // earlier share would raise figures such as the 1 in K7d.
    EXPECT_EQ(statisticsOfTheDay(), once) << "read back and saved after a restart";
    saveTheOpenDay();
    EXPECT_EQ(statisticsOfTheDay(), once) << "and saved a second time";

    std::string failed;
    testing_support::ScriptedDialogs dialogs;
    const BackupImportResult r = session->ImportBackupFile(backup, false, failed);
    ASSERT_EQ(r.version, 1) << r.message;
    EXPECT_EQ(statisticsOfTheDay(), once) << "the import brings the sums back as they were";
    saveTheOpenDay();
    EXPECT_EQ(statisticsOfTheDay(), once) << "saved after the import";
    // After the import the day was saved from memory; the restart has it read from the imported
    // files before it is saved once more.
    restart();
    saveTheOpenDay();
    EXPECT_EQ(statisticsOfTheDay(), once) << "saved again after the import and a restart";
}

// A backup read into a fresh installation, into the folder it already has ("Nein" to the
// backup's own folder): the settings file names the imported timetable at once, so the data
// are found again even when the program never reaches its regular end.
TEST(BackupIntoAFreshInstallation, TheSettingsFileNamesTheImportedTimetableAtOnce)
{
    // Two separate installations: the backup is made from the old one but lies in the fresh one,
    // which gets neither settings nor day files from the old.
    testing_support::TempDir old, fresh;
    LockTime clock{46000, 30000};
    CopyExampleData(old.path());
    const fs::path backup = fresh.path() / "sicherung.txt";
    {
        Dremola2Session s(EnvironmentFor(old.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        s.Start();
        ASSERT_TRUE(s.ExportBackup(backup));
        s.Shutdown();
    }
    // The timetable file is there, but no settings file names it. The first start therefore
    // reports that none is entered and opens no day.
    fs::copy_file(old.path() / "Lindenpark.BAL", fresh.path() / "Lindenpark.BAL");
    fs::create_directories(fresh.path() / "daten");
    const fs::path ini = fresh.path() / "vertret0.ini";
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "keine Stundenplandatei eingetragen");
        Dremola2Session s(EnvironmentFor(fresh.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        s.Start();
        ASSERT_EQ(s.openDay(), nullptr);
        // The answer has to be in place before the import asks. No keeps the data in the folder
        // that the fresh installation already uses.
        dialogs.answer(platform::Button::No, "Soll dieser Ordner \xFC" "bernommen werden?");
        std::string failed;
        const BackupImportResult r = s.ImportBackupFile(backup, false, failed);
        ASSERT_EQ(r.version, 1) << r.message << failed;
        ASSERT_NE(s.openDay(), nullptr);
        // Checked while the session is still running, so the file cannot come from a shutdown.
        ASSERT_TRUE(fs::exists(ini)) << "written by the import, not only at the end";
        const std::string text = testing_support::readFile(ini);
        EXPECT_NE(text.find("0=Lindenpark.BAL"), std::string::npos) << text;
        // The program ends without its shutdown: nothing more is written.
    }
    // A session that ends without its shutdown may leave its lock file behind. Removing it lets
    // the next session start as after a normal end; remove raises no error if there is no such
    // file.
    fs::remove(fresh.path() / kLockFileName);
    testing_support::ScriptedDialogs dialogs;
    Dremola2Session again(EnvironmentFor(fresh.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 4712));
    again.Start();
    ASSERT_NE(again.openDay(), nullptr) << "the imported timetable is loaded at the next start";
    EXPECT_EQ(again.openDay()->Datum, subst_ui_tests::Date(2026, 12, 14));
    // A day also opens when nothing is stored for it, so the date alone would not show that the
    // imported entries arrived.
    EXPECT_GT(again.openDay()->EintragZahl, 0u) << "with the imported day";
    again.Shutdown();
}

// "Sicherung zum Export" says which file it wrote with what. A workstation that works read-only
// saves nothing first (and so refuses nothing) and backs up what is stored: the owner's saved
// day, not its own stale copy of it nor its unsaved edit.
TEST_F(BackupAndSandbox, TheBackupHoldsWhatIsStoredAndSaysWhatItWrote)
{
    // Starts while the fixture's session holds the lock on the same folder, and therefore gets
    // only read access.
    auto second = std::make_unique<Dremola2Session>(
        EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 4712));
    second->Start();
    ASSERT_EQ(second->lock().state(), LockState::ReadOnly);
    // The second one has read Tuesday before the owner changes and saves it.
    ASSERT_TRUE(second->GoToDay(DayStep::Next));
    // Back to Monday, so the second session keeps an old copy of Tuesday while its own edit below
    // goes to Monday. The backup could go wrong in two ways, and each has a day of its own.
    ASSERT_TRUE(second->GoToDay(DayStep::Previous));
    ASSERT_TRUE(session->GoToDay(DayStep::Next));
    session->openDay()->Freitext = std::vector<std::string>{"vom Besitzer gespeichert"};
    session->openDay()->Geaendert = 1;
    ASSERT_TRUE(session->SaveAll());
    second->openDay()->Freitext = std::vector<std::string>{"nur am zweiten Platz"};
    second->openDay()->Geaendert = 1;

    struct Case {
        const char* what;
        // Borrowed pointers; both sessions outlive the loop.
        Dremola2Session* from;
        bool storedOnly;
    };
    const Case cases[] = {
        {"the owner", session.get(), false},
        {"the read-only workstation", second.get(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path backup = folder / (std::string(c.storedOnly ? "zweiter" : "besitzer") + ".txt");
        testing_support::ScriptedDialogs dialogs; // no question, no refusal
        std::string failures, written;
        ASSERT_TRUE(c.from->ExportBackup(backup, &failures, &written)) << failures;
        EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
        const std::string text = testing_support::readFile(backup);
        EXPECT_NE(text.find("vom Besitzer gespeichert"), std::string::npos);
        EXPECT_EQ(text.find("nur am zweiten Platz"), std::string::npos);
        std::size_t days = 0;
        // Counts the day headings in the backup itself, so the number in the message is checked
        // against the file and not against a fixed figure.
        for (std::size_t at = text.find("---Tagesplan"); at != std::string::npos; at = text.find("---Tagesplan", at + 1))
            ++days;
        EXPECT_NE(written.find("Die Sicherung wurde in die Datei\r\n" + backup.string() + "\r\ngeschrieben."),
                  std::string::npos)
            << written;
        EXPECT_NE(written.find("die Mehrarbeitsstatistik"), std::string::npos) << written;
        EXPECT_NE(written.find(std::to_string(days) + " Tagespl\xE4ne"), std::string::npos) << written;
        // Must hold in both directions: the note on missing write access appears for the read-only
        // workstation and is absent for the owner.
        EXPECT_EQ(written.find("ohne Schreibrechte") != std::string::npos, c.storedOnly) << written;
    }
    testing_support::ScriptedDialogs dialogs;
    // The second session still holds its unsaved edit and asks before it ends. Yes lets it quit
    // without saving.
    dialogs.answer(platform::Button::Yes, kQuitWithoutSavingQuestion);
    second->Shutdown();
}
