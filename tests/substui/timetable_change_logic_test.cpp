/*
 * Checks what happens when a running session switches from one timetable to a second one at a
 * given date. The fixture builds a temporary data folder, starts a session on the day before that
 * date and saves two marked statistics sections. The tests using it call ChangeTimetable and then
 * compare files on disk with the session's own state, for a change that succeeds, one that fails
 * midway and one that is refused. The remaining tests need no session: they cover the backup
 * names, the limits on the change date and the validity texts.
 */
#include "substui/timetable_change_logic.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "substdata/timetables.h"
#include "substui/dremola2_session.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Three standing substitutions typed by the planner (no absence behind them): one over the whole
// year, one that ends before the change and one that starts on it.
constexpr const char* kPermanentPlan = "-Vertretungen-\r\n"
                                       "1056|01.09.26|30.06.27|Di 1|Sch|Q11|Ph2||Ph2|||k|||||\r\n"
                                       "1024|01.12.26|14.12.26|Di 3|Sch|6a||||||k|||||\r\n"
                                       "1056|15.12.26|20.12.26|Di 6|Sch|5a||||||k|||||\r\n";

class TimetableChange : public ::testing::Test {
protected:
    TimetableChange()
    {
        // The second timetable and the permanent plan are put in place before Start(), so whatever
        // the session loads at that point already includes them.
        CopyExampleData(folder.path());
        fs::copy_file(folder / "Lindenpark.BAL", folder / "Lindenpark2.BAL");
        testing_support::writeFile(data() / "yv0000000.vt", kPermanentPlan);
        // The working date is 14.12.2026, one day before the change used below. The first open day
        // therefore belongs to the old timetable, one step forward reaches the new one, and the
        // backup of a change carries 261214 in its name.
        session = std::make_unique<Dremola2Session>(
            EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
        // Statistics details of a day before and a day after the change.
        tnewinifile& stat = session->statisticsFile();
        // A section name holds the timetable index and then the day as ddmmyy: v0151226.vt is
        // 15.12.2026 under timetable 0. A change on that day has to turn it into v1151226.vt and
        // leave v0111226.vt alone.
        stat.WriteString("v0111226.vt", "Zeile", "vorher");
        stat.WriteString("v0151226.vt", "Zeile", "nachher");
        // Saved here so that a snapshot taken at the start of a test already holds the statistics,
        // and a later difference comes from the change itself.
        session->SaveAll();
    }
    ~TimetableChange() override
    {
        // Shutdown runs in the destructor body, while the temporary folder still exists.
        if (session)
            session->Shutdown();
    }
    fs::path data() const { return folder / "daten"; }
    // Every file of the data folder with its content, the lock file left out.
    std::map<std::string, std::string> snapshot() const
    {
        // Keyed by bare file name, so comparing two snapshots shows added, missing and altered
        // files at once. Subfolders are skipped, and the settings file lies one level higher,
        // which is why the tests check the settings separately.
        std::map<std::string, std::string> files;
        for (const auto& f : fs::directory_iterator(data()))
            if (f.is_regular_file() && f.path().filename() != kLockFileName)
                files[f.path().filename().string()] = testing_support::readFile(f.path());
        return files;
    }

    // The order of these members matters: session is destroyed first, before the clock whose
    // address it was given and before the folder it works in.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

} // namespace

TEST(TimetableChangeNames, BackupsBeforeAReorganisationCountUpOnTheSameDay)
{
    testing_support::TempDir dir;
    const std::int32_t today = subst_ui_tests::Date(2026, 12, 15);
    EXPECT_EQ(NumberedBackupName(dir.path(), kBackupBeforeReorganisation, today),
              "Sicherung_vor_Neuorganisation_261215.txt");
    // Each name is written to disk to make it taken. The counter follows the date without a
    // separator, so 261215 is followed by 2612151 and then 2612152.
    testing_support::writeFile(dir / "Sicherung_vor_Neuorganisation_261215.txt", "x");
    EXPECT_EQ(NumberedBackupName(dir.path(), kBackupBeforeReorganisation, today),
              "Sicherung_vor_Neuorganisation_2612151.txt");
    testing_support::writeFile(dir / "Sicherung_vor_Neuorganisation_2612151.txt", "x");
    EXPECT_EQ(NumberedBackupName(dir.path(), kBackupBeforeReorganisation, today),
              "Sicherung_vor_Neuorganisation_2612152.txt");
    // The count belongs to one prefix: the files already present for the other kind of backup do
    // not push this name to a number.
    EXPECT_EQ(NumberedBackupName(dir.path(), kBackupOldSchoolYear, today), "Sicherung_altes_Schuljahr_261215.txt");
    // This name depends on the date alone. No folder is passed, so a second change on the same day
    // gets the same name.
    EXPECT_EQ(TimetableChangeBackupName(today), "VorPlanwechsel_261215.txt");

    // The export file's folder when it exists, else the data folder.
    EXPECT_EQ(ReorganisationBackupFolder(dir / "Vertretungsplan.txt", "/daten/"), dir.path() / "");
    EXPECT_EQ(ReorganisationBackupFolder(dir / "fehlt" / "Vertretungsplan.txt", "/daten/"), fs::path("/daten/"));
}

TEST(TimetableChangeNames, TheChangeDateMustLieStrictlyInsideTheOldPeriod)
{
    tstundenplaninfo old;
    old.Von = subst_ui_tests::Date(2026, 8, 1);
    old.Bis = subst_ui_tests::Date(2027, 7, 31);
    struct Case {
        std::int32_t date;
        const char* file;
        bool ok;
    };
    // Both border days are refused. The old timetable ends the day before the change, so a change
    // on 01.08.2026 would make it end on 31.07.2026, before it starts. A missing file name or a
    // date of 0 is refused as well.
    const Case cases[] = {
        {subst_ui_tests::Date(2027, 2, 1), "neu.bal", true},  {subst_ui_tests::Date(2026, 8, 1), "neu.bal", false},
        {subst_ui_tests::Date(2027, 7, 31), "neu.bal", false}, {subst_ui_tests::Date(2027, 2, 1), "", false},
        {0, "neu.bal", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanChangeTimetable(old, c.date, c.file), c.ok) << c.date << " " << c.file;

    // \xFC is a single byte, the u umlaut in Latin-1. The escape ends at the l because that is no
    // hex digit; a text going on with a to f would have to be split into two literals.
    EXPECT_EQ(DescribeValidity(old), "g\xFCltig von 01.08.2026 bis 31.07.2027");
    EXPECT_EQ(DescribeOldEnd(old), "bis 31.07.2027");
    // With an open end the "bis" part drops out, but the blank after the start date stays and is
    // part of the expected text.
    old.Bis = kOpenEnd;
    EXPECT_EQ(DescribeValidity(old), "g\xFCltig von 01.08.2026 ");
    EXPECT_EQ(DescribeOldEnd(old), "");
    old.Von = 0;
    EXPECT_EQ(DescribeValidity(old), "g\xFCltig universell");
}

TEST_F(TimetableChange, MovesTheLaterDaysAndSplitsValiditiesAndPermanentPlan)
{
    const std::int32_t change = subst_ui_tests::Date(2026, 12, 15);
    testing_support::ScriptedDialogs dialogs;
    const TimetableChangeResult r = session->ChangeTimetable(change, "Lindenpark2.BAL");
    ASSERT_TRUE(r.done) << r.message;
    EXPECT_EQ(r.newIndex, 1u);
    EXPECT_EQ(r.moved, (std::vector<std::string>{"yv1151226.vt", "yv1161226.vt"}));

    EXPECT_TRUE(fs::exists(data() / "yv0141226.vt")) << "a day before the change stays";
    EXPECT_FALSE(fs::exists(data() / "yv0151226.vt"));
    EXPECT_TRUE(fs::exists(data() / "yv1151226.vt"));
    EXPECT_TRUE(fs::exists(data() / "yv1161226.vt"));
    EXPECT_TRUE(fs::exists(data() / "VorPlanwechsel_261214.txt")) << "the backup beside the export file";

    // The ranges, in memory and in the settings file written at once.
    const SubstContext& ctx = session->context();
    // Both ends of a range are inclusive: the old timetable ends on 14.12. and the new one starts
    // on 15.12., so no day is left out or covered twice.
    EXPECT_EQ(ctx.Stundenplaene[0].Bis, change - 1);
    EXPECT_EQ(ctx.Stundenplaene[1].Von, change);
    EXPECT_EQ(ctx.Stundenplaene[1].Bis, kOpenEnd) << "an open end stays open";
    // A separate reader on the file, not the session's settings object, shows that the values have
    // reached the disk without a SaveAll().
    tnewinifile ini(folder / "vertret0.ini");
    EXPECT_EQ(ini.ReadString("Stundenplaene", "1", ""), "Lindenpark2.BAL");
    EXPECT_EQ(ini.ReadInteger("Stundenplaene", "von1", 0), change);
    EXPECT_EQ(ini.ReadInteger("Stundenplaene", "bis1", 0), kOpenEnd);
    EXPECT_EQ(ini.ReadInteger("Stundenplaene", "bis0", 0), change - 1);
    EXPECT_EQ(ini.ReadInteger("Stundenplaene", "Aktuelle", 0), 3);

    // The statistics file on disk: only the later day moved.
    tnewinifile stat(data() / "mehr.vt");
    EXPECT_EQ(stat.ReadString("v0111226.vt", "Zeile", ""), "vorher");
    EXPECT_FALSE(stat.SectionExists("v0151226.vt"));
    EXPECT_EQ(stat.ReadString("v1151226.vt", "Zeile", ""), "nachher");

    // Each entry is cut to the period of each timetable and dropped where nothing remains. Di 1
    // runs across the change and is split into 01.09.26 to 14.12.26 and 15.12.26 to 30.06.27,
    // while Di 3 and Di 6 each lie wholly on one side.
    const std::string oldPlan = testing_support::readFile(data() / "yv0000000.vt");
    const std::string newPlan = testing_support::readFile(data() / "yv1000000.vt");
    EXPECT_NE(oldPlan.find("|01.09.26|14.12.26|Di 1|"), std::string::npos) << oldPlan;
    EXPECT_NE(oldPlan.find("|01.12.26|14.12.26|Di 3|"), std::string::npos) << oldPlan;
    EXPECT_EQ(oldPlan.find("Di 6"), std::string::npos) << "empty in the old period: " << oldPlan;
    EXPECT_NE(newPlan.find("|15.12.26|30.06.27|Di 1|"), std::string::npos) << newPlan;
    EXPECT_NE(newPlan.find("|15.12.26|20.12.26|Di 6|"), std::string::npos) << newPlan;
    EXPECT_EQ(newPlan.find("Di 3"), std::string::npos) << "empty in the new period: " << newPlan;

    // The working date before the change opens in the old timetable, the next day in the new.
    ASSERT_NE(session->openDay(), nullptr);
    EXPECT_EQ(session->openDay()->PlanIndex, 0);
    ASSERT_TRUE(session->GoToDay(DayStep::Next));
    EXPECT_EQ(session->openDay()->PlanIndex, 1);
    EXPECT_GT(session->openDay()->EintragZahl, 0) << "the moved day file is read under the new digit";
    // A day of the new timetable, reached by stepping, is written like any other.
    session->openDay()->Freitext = std::vector<std::string>{"Aushang im neuen Plan"};
    EXPECT_TRUE(session->SaveAll()) << dialogs.transcript();
    EXPECT_NE(testing_support::readFile(data() / "yv1151226.vt").find("Aushang im neuen Plan"), std::string::npos);
}

TEST_F(TimetableChange, AFailingRenameLeavesEveryFileAndStatisticAsBefore)
{
    const auto before = snapshot();
    const SubstContext& ctx = session->context();
    const std::int32_t oldEnd = ctx.Stundenplaene[0].Bis;
    int calls = 0;
    std::vector<std::string> renamed;
    // The second rename fails; the first must be put back.
    const FileRename failing = [&](const fs::path& from, const fs::path& to) {
        // The counter covers every attempt, the list below just those that go through. Call 1
        // moves 15.12., call 2 fails, and call 3 is the way back, which has to succeed for the
        // folder to match again.
        if (++calls == 2)
            return false;
        renamed.push_back(from.filename().string() + ">" + to.filename().string());
        return RenameFile(from, to);
    };
    testing_support::ScriptedDialogs dialogs;
    const TimetableChangeResult r =
        session->ChangeTimetable(subst_ui_tests::Date(2026, 12, 15), "Lindenpark2.BAL", failing);
    EXPECT_FALSE(r.done);
    EXPECT_NE(r.message.find("nicht vorgenommen"), std::string::npos) << r.message;
    EXPECT_EQ(renamed, (std::vector<std::string>{"yv0151226.vt>yv1151226.vt", "yv1151226.vt>yv0151226.vt"}));

    auto after = snapshot();
    // The backup may remain after a failed change. erase() also accepts a missing key, so the test
    // does not insist on either outcome.
    after.erase("VorPlanwechsel_261214.txt");
    EXPECT_EQ(after, before);
    // The session's copies in memory have to be back too, otherwise the next save would write the
    // new names over the restored files.
    EXPECT_EQ(session->statisticsFile().ReadString("v0151226.vt", "Zeile", ""), "nachher");
    EXPECT_FALSE(session->statisticsFile().SectionExists("v1151226.vt"));
    EXPECT_EQ(ctx.Stundenplaene[0].Bis, oldEnd);
    EXPECT_TRUE(ctx.Stundenplaene[1].Dateiname.empty());
    EXPECT_EQ(session->settingsFile().ReadString("Stundenplaene", "1", ""), "");
    EXPECT_EQ(session->settingsFile().ReadInteger("Stundenplaene", "bis0", 0), oldEnd);

    // Saving afterwards writes the statistics as they were.
    session->SaveAll();
    EXPECT_EQ(tnewinifile(data() / "mehr.vt").ReadString("v0151226.vt", "Zeile", ""), "nachher");
}

TEST_F(TimetableChange, IsRefusedOutsideTheOldPeriodWithoutTouchingAnything)
{
    const auto before = snapshot();
    testing_support::ScriptedDialogs dialogs;
    const TimetableChangeResult r = session->ChangeTimetable(subst_ui_tests::Date(2026, 8, 1), "Lindenpark2.BAL");
    EXPECT_FALSE(r.done);
    // The date has to be checked before the backup is written, since a refused change may not
    // leave even that file behind.
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(fs::exists(data() / "VorPlanwechsel_261214.txt"));
}
