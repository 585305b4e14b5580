/*
 * Checks the timetable organisation in two stages. The first tests call the plain functions on
 * rows, dates and column shares: overlapping timetables, phase days, grid widths, holidays and
 * backup names. The Organisation fixture then runs whole reorganisations on a session over a copy
 * of the example data. There the calls have a fixed order: a request is filled, then
 * PrepareReorganisation, ApplyOrganisation and ReopenAfterReorganisation follow, and the results
 * are read from the reopened session and from the files on disk.
 */
#include "substui/plan_organisation_logic.h"

#include "session_fixture.h"

#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "substdata/timetable_settings.h"
#include "substui/dremola2_session.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Row 0 is active from 1 August 2026 and row 1 is switched off from 1 February 2027, so the two
// ends passed in decide whether they would overlap.
std::vector<PlanListRow> twoPlans(std::int32_t end0, std::int32_t end1)
{
    std::vector<PlanListRow> rows(kPlanListRows);
    rows[0] = {"a.bal", subst_ui_tests::Date(2026, 8, 1), end0, true};
    rows[1] = {"b.bal", subst_ui_tests::Date(2027, 2, 1), end1, false};
    return rows;
}

} // namespace

TEST(PlanOrganisation, OverlapsAreRefusedInTheGridAndRepairedOnOk)
{
    // Timetable 0 open-ended: activating timetable 1 is refused, the repair switches it off.
    auto rows = twoPlans(kOpenEnd, subst_ui_tests::Date(2027, 12, 31));
    EXPECT_EQ(SetPlanRowActive(rows, 1, true), kOverlapActivationRefused);
    EXPECT_FALSE(rows[1].aktiv);
    // Sets the flag directly, past the refusal in SetPlanRowActive, to give the repair an overlap
    // to work on.
    rows[1].aktiv = true;
    EXPECT_TRUE(CheckPlanOverlaps(rows, true));
    EXPECT_FALSE(rows[1].aktiv);
    EXPECT_TRUE(rows[0].aktiv);

    struct Case {
        // end1 is the end that timetable 1 starts with; from1 and to1 are its dates expected after
        // the repair. In the second case the old end, 1 May, lies before the new start, 1 August,
        // so the end is raised to the start and one day remains.
        std::int32_t end1;
        std::int32_t from1;
        std::int32_t to1;
    };
    // Timetable 0 ending 31.07.: timetable 1 moves behind it.
    for (const Case& c : {Case{subst_ui_tests::Date(2027, 12, 31), subst_ui_tests::Date(2027, 8, 1), subst_ui_tests::Date(2027, 12, 31)},
                          Case{subst_ui_tests::Date(2027, 5, 1), subst_ui_tests::Date(2027, 8, 1), subst_ui_tests::Date(2027, 8, 1)}}) {
        auto moved = twoPlans(subst_ui_tests::Date(2027, 7, 31), c.end1);
        moved[1].aktiv = true;
        EXPECT_TRUE(CheckPlanOverlaps(moved, true));
        EXPECT_TRUE(moved[1].aktiv);
        EXPECT_EQ(moved[1].von, c.from1);
        EXPECT_EQ(moved[1].bis, c.to1);
    }

    // A date that makes active timetables overlap is taken back.
    auto dated = twoPlans(subst_ui_tests::Date(2027, 1, 31), kOpenEnd);
    // An empty text means accepted: timetable 0 ends on 31 January, the day before timetable 1
    // starts. Moving that end to 1 March would cover February twice.
    ASSERT_EQ(SetPlanRowActive(dated, 1, true), "");
    EXPECT_EQ(SetPlanRowDate(dated, 0, false, subst_ui_tests::Date(2027, 3, 1)), kOverlapDateRefused);
    EXPECT_EQ(dated[0].bis, subst_ui_tests::Date(2027, 1, 31));
    // Switched off first, because an open start would reach back into timetable 0, and overlaps
    // matter between active timetables.
    SetPlanRowActive(dated, 1, false);
    EXPECT_EQ(SetPlanRowDate(dated, 1, true, 5), "") << "below 10 is open";
    EXPECT_EQ(dated[1].von, 0);
}

TEST(PlanOrganisation, RemovingAllTimetablesKeepsOneActive)
{
    auto rows = twoPlans(kOpenEnd, kOpenEnd);
    std::uint32_t removed = 0;
    RemoveAllPlanRows(rows, removed);
    // The whole mask of removed timetables is set, although just two rows had been filled.
    EXPECT_EQ(removed, 0xFFFFFFFFu);
    CheckPlanOverlaps(rows, true);
    EXPECT_TRUE(rows[0].aktiv);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const PlanListRow& r) { return r.aktiv; }), 1);
}

TEST(PlanOrganisation, ThePhaseDaysAreOfferedAsDayLabelsMatchingTheDaySet)
{
    TSchuljahr year;
    year.Phasenbeginn = subst_ui_tests::Date(2026, 8, 30);
    year.Phasenende = subst_ui_tests::Date(2026, 9, 2);
    TAdHocNameList labels;
    // A leftover count, to show that filling replaces it instead of adding to it.
    labels.Anzahl = 99;
    FillPhaseDayLabels(year, labels);
    // 30 and 31 August, 1 and 2 September make four labels, counted from 1.
    ASSERT_EQ(labels.Anzahl, 4);
    EXPECT_EQ(labels.Namen[1], "30.8.");
    EXPECT_EQ(labels.Namen[3], "1.9.");
    EXPECT_EQ(labels.Namen[4], "2.9.");
    // Label p is member p of the set that the phase text reads into and is written from.
    TAuswahlMenge days{};
    // The text holds the day as ddmmyy followed by a bar. 1 September is the third day of the
    // phase, hence member 3.
    ParsePhaseDaysText(year, "010926|", days);
    EXPECT_TRUE(IsSetMember(3, days));
    EXPECT_FALSE(IsSetMember(1, days));
    AssignSetMember(4, days, true);
    TAuswahlMenge back{};
    // Writes the set as text and reads it into an empty one, so both directions have to agree on
    // the numbering.
    ParsePhaseDaysText(year, FormatPhaseDaysText(nullptr, year, days), back);
    EXPECT_TRUE(IsSetMember(3, back) && IsSetMember(4, back) && !IsSetMember(2, back));

    // A phase that ends before it begins has no days.
    year.Phasenende = year.Phasenbeginn - 1;
    FillPhaseDayLabels(year, labels);
    EXPECT_EQ(labels.Anzahl, 0);
}

TEST(PlanOrganisation, ColumnSharesGiveTheWidthsAndComeBackFromThem)
{
    const std::vector<std::int16_t> defaults{10, 60, 15, 15, 10};
    // The shares add up to 110, so with 550 pixels one share is worth 5 pixels: 10 gives 50, 60
    // gives 300.
    EXPECT_EQ(ColumnWidthsFromShares(defaults, 5, 550), (std::vector<int>{50, 300, 75, 75, 50}));
    // Just the first three shares count here. They add up to 180, so each 60 gets a third of the
    // 300 pixels.
    EXPECT_EQ(ColumnWidthsFromShares({60, 60, 60, 10, 10}, 3, 300), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(ColumnWidthsFromShares({0, -5}, 2, 300), (std::vector<int>{0, 0})) << "nothing to share";
    EXPECT_EQ(ColumnWidthsFromShares({10}, 2, 300), (std::vector<int>{300, 0})) << "a missing share counts 0";

    std::vector<std::int16_t> shares = defaults;
    // The way back keeps the old total of 110: 100 of 550 pixels become 100 * 110 / 550 = 20.
    StoreColumnShares(shares, {100, 300, 50, 50, 50});
    EXPECT_EQ(shares, (std::vector<std::int16_t>{20, 60, 10, 10, 10})) << "on the scale of 110";
    std::vector<std::int16_t> holiday{60, 60, 60, 10, 10};
    StoreColumnShares(holiday, {90, 45, 45});
    EXPECT_EQ(holiday, (std::vector<std::int16_t>{90, 45, 45, 10, 10})) << "the unused shares stay";
    // Widths that add up to 0 have no proportions to compute, so the stored shares must not be
    // overwritten.
    StoreColumnShares(holiday, {0, 0, 0});
    EXPECT_EQ(holiday, (std::vector<std::int16_t>{90, 45, 45, 10, 10})) << "a hidden grid leaves them";
}

TEST(PlanOrganisation, SixMonthsBeforeTheSchoolYearAndTheBackupNames)
{
    // The limit is the last day of the month before the one six months back. September leads to
    // March and so to 28 February; March leads to September and so to 31 August.
    EXPECT_EQ(SixMonthStatisticsLimit(subst_ui_tests::Date(2026, 9, 15)), subst_ui_tests::Date(2026, 2, 28));
    EXPECT_EQ(SixMonthStatisticsLimit(subst_ui_tests::Date(2027, 3, 1)), subst_ui_tests::Date(2026, 8, 31));
    testing_support::TempDir dir;
    const std::int32_t today = subst_ui_tests::Date(2026, 12, 15);
    // The mode picks the wording, and the date follows as yymmdd.
    EXPECT_EQ(OrganisationBackupName(dir.path(), OrganisationMode::NewSchoolYear, today),
              "Sicherung_altes_Schuljahr_261215.txt");
    EXPECT_EQ(OrganisationBackupName(dir.path(), OrganisationMode::Organisation, today),
              "Sicherung_vor_Neuorganisation_261215.txt");
    // With the name already taken, a 1 is added directly behind the date, so an earlier backup is
    // not overwritten.
    testing_support::writeFile(dir / "Sicherung_vor_Neuorganisation_261215.txt", "x");
    EXPECT_EQ(OrganisationBackupName(dir.path(), OrganisationMode::AtStart, today),
              "Sicherung_vor_Neuorganisation_2612151.txt");

    TSchuljahr year;
    // Entering a start without an end leaves the holiday open-ended until SetHolidayTo is called.
    SetHolidayFrom(year, 1, subst_ui_tests::Date(2026, 10, 5));
    EXPECT_EQ(year.Fbis[1], kOpenEnd);
    SetHolidayTo(year, 1, subst_ui_tests::Date(2026, 10, 1));
    EXPECT_EQ(year.Fvon[1], subst_ui_tests::Date(2026, 10, 1)) << "the start follows an earlier end";
}

namespace {

class Organisation : public ::testing::Test {
protected:
    Organisation()
    {
        // The data has to be in the folder before the session is built on it. SaveAll then writes
        // the session's state, so the tests begin with saved files.
        CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
        session->SaveAll();
    }
    // Runs even when an ASSERT leaves the test body early, and while session, clock and folder
    // still exist.
    ~Organisation() override { session->Shutdown(); }
    fs::path data() const { return folder / "daten"; }
    // Starts from the session's current school year and timetable list, so that a test sets just
    // the fields it is about.
    OrganisationRequest request(int mode)
    {
        OrganisationRequest r;
        r.mode = mode;
        r.year = session->context().Schuljahr;
        r.rows = CopyPlanList(session->context());
        return r;
    }

    testing_support::TempDir folder;
    // Handed to the session by address, so it stays declared before session and is destroyed after
    // it.
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

} // namespace

TEST_F(Organisation, ANewSchoolYearWritesTheBackupFirstThenStartsAfresh)
{
    fs::copy_file(folder / "Lindenpark.BAL", folder / "Neu.BAL");
    OrganisationRequest r = request(OrganisationMode::NewSchoolYear);
    r.year.von = subst_ui_tests::Date(2027, 9, 13);
    r.year.bis = subst_ui_tests::Date(2028, 7, 28);
    r.newPlanFile = (folder / "Neu.BAL").string();
    r.backupFile = data() / OrganisationBackupName(data(), r.mode, subst_ui_tests::Date(2026, 12, 14));
    // Has to be asked before the reorganisation, which deletes this section. The backup can
    // contain the statistics only if there were some.
    const bool hadStatistics = session->statisticsFile().SectionExists("v0141226.vt");
    testing_support::ScriptedDialogs dialogs;
    session->PrepareReorganisation();
    const OrganisationResult result = session->ApplyOrganisation(r);
    // Comes before the ASSERT, so the session is open again at Shutdown even if the reorganisation
    // failed.
    session->ReopenAfterReorganisation();
    ASSERT_TRUE(result.done) << result.message;
    const std::string backup = testing_support::readFile(data() / "Sicherung_altes_Schuljahr_261214.txt");
    EXPECT_NE(backup.find("---Tagesplan141226---"), std::string::npos) << "the old year is in the backup";
    if (hadStatistics) {
        EXPECT_NE(backup.find("--v0141226.vt--"), std::string::npos);
    }
    EXPECT_FALSE(session->statisticsFile().SectionExists("v0141226.vt")) << "the statistics are deleted";
    const SubstContext& ctx = session->context();
    // Stops the test on a negative number, which the cast below would turn into a huge index.
    ASSERT_GE(result.newTimetable, 0);
    const tstundenplaninfo& t = ctx.Stundenplaene[static_cast<std::size_t>(result.newTimetable)];
    EXPECT_EQ(t.Von, r.year.von);
    EXPECT_EQ(t.Bis, r.year.bis);
    // One bit per timetable: the new one is active and no other.
    EXPECT_EQ(ctx.AktivePlaene, 1u << result.newTimetable);
    EXPECT_EQ(ctx.Schuljahr.von, r.year.von);
    EXPECT_EQ(session->settingsFile().ReadInteger("Schuljahr", "von", 0), r.year.von);
}

TEST_F(Organisation, ARemovedTimetableLosesItsDayFilesOnOk)
{
    OrganisationRequest r = request(OrganisationMode::Organisation);
    r.rows[1] = {"Lindenpark.BAL", subst_ui_tests::Date(2027, 8, 1), kOpenEnd, false};
    // The digit after yv is the timetable and the rest is the date as ddmmyy: this is timetable 1
    // on 2 August 2027. The file yv0141226.vt belongs to timetable 0 and must stay.
    testing_support::writeFile(data() / "yv1020827.vt", "-Vertretungen-\r\n");
    // Notes the row in r.removed as well, which takes the removal to ApplyOrganisation with the
    // request.
    RemovePlanRow(r.rows, 1, r.removed);
    testing_support::ScriptedDialogs dialogs;
    session->PrepareReorganisation();
    const OrganisationResult result = session->ApplyOrganisation(r);
    session->ReopenAfterReorganisation();
    ASSERT_TRUE(result.done) << result.message;
    EXPECT_FALSE(fs::exists(data() / "yv1020827.vt"));
    EXPECT_TRUE(fs::exists(data() / "yv0141226.vt"));
    EXPECT_TRUE(session->context().Stundenplaene[1].Dateiname.empty());
}
