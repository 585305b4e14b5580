// The school data dialog's decisions: what is taken back on OK and what cancelling leaves, the
// names, clock times, schools and time grids it edits on its trial copy, and the edit boxes of
// the layout page.

#include "basedata/school_data_logic.h"

#include "school_fixture.h"

#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/groups_schools.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"

#include <gtest/gtest.h>

namespace basedata_testing {
namespace {

using platform::Button;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

// Each test starts from the small school plus time grid 0. A TSchuldatenLogic built on plan()
// edits its own trial copy, so the tests compare trial(), which changes at once, with plan(),
// which is expected to change on apply().
class SchoolDataLogicTest : public SchoolTest {
protected:
    void SetUp() override
    {
        // The grid is created for an existing school, and the overlaps are computed once the grid
        // is there, so these three steps keep their order. If the ASSERT fails, the test body does
        // not run.
        buildSchool();
        ASSERT_TRUE(CreateTimeGrid(plan(), 0));
        ComputeTimeGridOverlaps(plan());
    }
};

TEST_F(SchoolDataLogicTest, CancellingAfterLayoutChangesLeavesThePlanAsItWas)
{
    // Cancelling is expressed by letting the logic object go out of scope without apply(). The
    // comparison stands after the inner block, so it also covers the object's destruction.
    const auto before = CopyOf(plan());
    {
        TSchuldatenLogic logic(plan());
        ASSERT_TRUE(logic.ok());
        // In the layout table column 2p is period p and column 2p + 1 the pause after it: 6 is
        // period 3, 14 is period 7. Day n stands in row n + 1, so Monday is row 2.
        logic.selectLayoutCell(0, 6); // heading of period 3
        // Answers are queued before the call that asks. The text is a fragment of the expected
        // question, which comes up because lessons stand in period 3.
        dialogs.answer(Button::Yes, "mal verwendet");
        EXPECT_EQ(logic.pressDelete(), LayoutResult::Changed);
        logic.selectLayoutCell(2, 14); // Monday, period 7
        EXPECT_EQ(logic.pressKind(kStundenartVormittag), LayoutResult::Changed);
        logic.setTitle(1, "Neu");
        EXPECT_TRUE(logic.StrukturGeaendert);
    }
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
}

TEST_F(SchoolDataLogicTest, OkAfterALayoutChangeTakesTheWholeTrialPlan)
{
    TSchuldatenLogic logic(plan());
    logic.selectLayoutCell(0, 6);
    dialogs.answer(Button::Yes, "mal verwendet");
    ASSERT_EQ(logic.pressDelete(), LayoutResult::Changed);
    ASSERT_TRUE(logic.apply(false));
    // The school has ten periods a day, so nine remain after the deletion.
    EXPECT_EQ(plan().StundenProTag, 9);
    // Unit 4 stood at Monday 4 and now stands at Monday 3.
    EXPECT_EQ(teacherEntry(d, f.slot(1, 3)), static_cast<int>(u4));
    EXPECT_EQ(PlanDifferences(logic.trial(), plan()), "");
}

TEST_F(SchoolDataLogicTest, OkWithTextsOnlyCopiesTheTextsAndLeavesTheRestAlone)
{
    TSchuldatenLogic logic(plan());
    logic.setTitle(1, std::string(90, 'x'));
    logic.setTitle(2, "Zweiter");
    logic.setSchoolNumber("0815");
    logic.setDescription("Plan");
    // The bool picks the field: false is the long name, true the short one. This name has 24
    // characters and is cut to 20, with \xE4 counting as one; the period's short name is cut to 7
    // and the title of 90 to 80.
    logic.setDayName(2, false, "Dienstag lang und l\xE4nger");
    logic.setPeriodName(1, true, "Erste lang");
    // Data the dialog does not flag are not taken back.
    logic.trial().teacher(a)->Plan[f.slot(5, 5)] = static_cast<std::int16_t>(u6);
    ASSERT_TRUE(logic.apply(false));
    EXPECT_EQ(plan().PlanTitel1, std::string(80, 'x'));
    EXPECT_EQ(plan().PlanTitel2, "Zweiter");
    EXPECT_EQ(plan().PlanText, "0815");
    EXPECT_EQ(plan().PlanInfo, "Plan");
    EXPECT_EQ(plan().Tage[2].Name, "Dienstag lang und l\xE4");
    EXPECT_EQ(plan().Stunden[1].Kuerzel, "Erste l");
    EXPECT_EQ(teacherEntry(a, f.slot(5, 5)), 0);
}

TEST_F(SchoolDataLogicTest, DuplicateAndEmptyNamesAreReplacedOnOk)
{
    TSchuldatenLogic logic(plan());
    // Monday and Wednesday now share "Mo". The clash is resolved on OK: the later day keeps the
    // name and the earlier one gets a letter and its own number, T for days and S for periods. So
    // period 5 becomes "S5" once period 6 is called "5".
    logic.setDayName(3, true, "Mo");
    logic.setDayName(4, true, "T4");
    logic.setDayName(5, true, "");
    logic.setPeriodName(4, true, "");
    logic.setPeriodName(6, true, "5");
    ASSERT_TRUE(logic.apply(false));
    EXPECT_EQ(plan().Tage[1].Kuerzel, "T1"); // the first of the two Mo
    EXPECT_EQ(plan().Tage[3].Kuerzel, "Mo");
    EXPECT_EQ(plan().Tage[5].Kuerzel, "T5");
    EXPECT_EQ(plan().Stunden[4].Kuerzel, "S4");
    EXPECT_EQ(plan().Stunden[5].Kuerzel, "S5");
    EXPECT_EQ(plan().Stunden[6].Kuerzel, "5");
}

TEST_F(SchoolDataLogicTest, PeriodTimesAreReadRaisedAndFollowedByTheMainGrid)
{
    TSchuldatenLogic logic(plan());
    tdaten2& t = logic.trial();
    // A bare number is read as full hours, and times are kept in minutes since midnight: "7" gives
    // 420.
    logic.setPeriodStart(1, "7");
    EXPECT_EQ(t.Stunden[1].Beginn, 7 * 60);
    // Text that is no time does not leave the old value standing; the start falls back to the end
    // of the period before.
    logic.setPeriodStart(3, "abc");
    EXPECT_EQ(t.Stunden[3].Beginn, t.Stunden[2].Ende);
    // The typed end is not kept here; the period gets 45 minutes from its start instead.
    logic.setPeriodEnd(2, "8:00");
    EXPECT_EQ(t.Stunden[2].Ende, t.Stunden[2].Beginn + 45);
    // Moving the start to 540 takes the end along to 540 + 45 = 585. The main grid holds the times
    // per day, so Wednesday's first period is checked as a sample, first in the trial and then in
    // the plan after OK.
    logic.setPeriodStart(1, "9");
    EXPECT_EQ(t.Stunden[1].Beginn, 540);
    EXPECT_EQ(t.Stunden[1].Ende, 585);
    EXPECT_EQ(t.timeGrid(0)->Slots[f.slot(3, 1)].Beginn, 540);
    EXPECT_TRUE(logic.RasterGeaendert);
    ASSERT_TRUE(logic.apply(false));
    EXPECT_EQ(plan().timeGrid(0)->Slots[f.slot(3, 1)].Beginn, 540);
}

TEST_F(SchoolDataLogicTest, SchoolsAreAddedWithUniqueSymbolsAndDeletedWithTheirMembers)
{
    TSchuldatenLogic logic(plan());
    tdaten2& t = logic.trial();
    ASSERT_TRUE(logic.canAddSchool());
    // Symbols are stored in upper case, which is why a second "b" below clashes with "B".
    EXPECT_TRUE(logic.addSchool("a"));
    EXPECT_TRUE(logic.addSchool("b"));
    EXPECT_EQ(t.Schulen[2].Zeichen, "B");
    // Two answers for the two refused calls below, in their order: the duplicate and the empty
    // symbol. A refusal must not use up a number, so "c" still becomes school 3.
    dialogs.answer(Button::Ok, "Das Symbol b ist bereits vergeben oder ung\xFCltig.")
        .answer(Button::Ok, "ist bereits vergeben oder ung\xFCltig.");
    EXPECT_FALSE(logic.addSchool("b"));
    EXPECT_FALSE(logic.addSchool(""));
    EXPECT_TRUE(logic.addSchool("c"));
    logic.setSchoolText(3, 2, "Dritte Schule");
    dialogs.answer(Button::Ok, "Das Symbol A wird schon f\xFCr eine andere Schule verwendet!")
        .answer(Button::Ok, "Ung\xFCltige Eingabe!");
    // Blanks are stripped and the letter is raised before the check: " a" becomes "A", which
    // school 1 holds, two blanks become nothing, and " d " is stored as "D".
    EXPECT_FALSE(logic.setSchoolSymbol(3, " a"));
    EXPECT_FALSE(logic.setSchoolSymbol(3, "  "));
    EXPECT_TRUE(logic.setSchoolSymbol(3, " d "));
    EXPECT_EQ(t.Schulen[3].Zeichen, "D");

    // Members of schools 2 and 3; new records belong to every school.
    for (std::size_t n = 1; n <= t.LehrerZahl; ++n)
        t.teacher(n)->Schulen = 0;
    for (std::size_t n = 1; n <= t.KlassenZahl; ++n)
        t.schoolClass(n)->Schulen = 0;
    // setSchoolMembers works on the selected school, so each call needs its selectSchool before
    // it.
    logic.selectSchool(2);
    TAuswahlMenge teachers;
    IncludeSetMember(b, teachers);
    logic.setSchoolMembers(EntityKind::Teachers, teachers);
    logic.selectSchool(3);
    TAuswahlMenge classes;
    IncludeSetMember(k6a, classes);
    logic.setSchoolMembers(EntityKind::Classes, classes);
    // Class 7a belongs to a school numbered below the deleted one and must keep its number.
    SetEntitySchool(t, EntityKind::Classes, k7a, true, 1);

    logic.selectSchool(2);
    dialogs.answer(Button::No, "wirklich l\xF6schen?");
    EXPECT_FALSE(logic.deleteCurrentSchool());
    EXPECT_EQ(t.SchulenZahl, 3);
    // The two blanks in the question surround the name of school 2, which was never set.
    dialogs.answer(Button::Yes, "Die Schule  wirklich l\xF6schen?");
    ASSERT_TRUE(logic.deleteCurrentSchool());
    // Deleting 2 of 3 moves school 3 down with its texts and members: 6a goes from 3 to 2 and the
    // last record is reset. Teacher B was in the deleted school and must not turn up in the one
    // that took its number.
    EXPECT_EQ(t.SchulenZahl, 2);
    EXPECT_EQ(t.Schulen[2].Name, "Dritte Schule");
    EXPECT_EQ(t.Schulen[3], TSchule{});
    EXPECT_TRUE(IsEntityInSchool(t, EntityKind::Classes, k6a, 2));
    EXPECT_TRUE(IsEntityInSchool(t, EntityKind::Classes, k7a, 1));
    EXPECT_FALSE(IsEntityInSchool(t, EntityKind::Teachers, b, 2));
    EXPECT_EQ(logic.currentSchool(), 1u);

    // Two schools remain, so three more reach the limit of five. canAddSchool shows the message
    // itself.
    EXPECT_TRUE(logic.addSchool("x"));
    EXPECT_TRUE(logic.addSchool("y"));
    EXPECT_TRUE(logic.addSchool("z"));
    dialogs.answer(Button::Ok, "Es k\xF6nnen maximal 5 angelegt werden!");
    EXPECT_FALSE(logic.canAddSchool());
    ASSERT_TRUE(logic.apply(false));
    EXPECT_EQ(plan().SchulenZahl, 5);
}

TEST_F(SchoolDataLogicTest, LayoutSelectionsShowTheirEditBoxes)
{
    TSchuldatenLogic logic(plan());
    struct Case {
        int row, column, mode;
        const char* caption;
        const char* insertText;
        const char* deleteText;
    };
    // Row 3 is day 2, Tuesday, and column 8 is period 4. Odd columns are pauses: 7 follows period
    // 3, and 1 lies before period 1. A pause in a day's row gives mode 4, one in the heading row
    // mode 41. A single lesson cell offers neither inserting nor deleting, hence the empty texts.
    const Case cases[] = {
        {3, 0, 1, "Tage bearbeiten", "Neuen Tag vor Dienstag einf\xFCgen", "Dienstag l\xF6schen"},
        {1, 8, 2, "Stunden bearbeiten", "Neue Stunde vor 4 einf\xFCgen", "Stunde 4 l\xF6schen"},
        {2, 6, 3, "Mo 3 bearbeiten", "", ""},
        {2, 7, 4, "Pausen bearbeiten", "Neue Pause nach  Mo 3  einf\xFCgen", "Pause nach  Mo 3  l\xF6schen"},
        {2, 1, 4, "Pausen bearbeiten", "Pause einf\xFCgen", "Pause l\xF6schen"},
        {0, 7, 41, "Pausen bearbeiten", "Neue Pause nach  Stunde 3  einf\xFCgen", "Pause nach Stunde 3  l\xF6schen"},
        {0, 1, 41, "Pausen bearbeiten", "Neue Pause vor  Stunde 1  einf\xFCgen", "Pause vor Stunde 1  l\xF6schen"},
    };
    for (const Case& c : cases) {
        logic.selectLayoutCell(c.row, c.column);
        EXPECT_EQ(logic.mode(), c.mode) << c.row << "/" << c.column;
        const LayoutBoxes boxes = logic.layoutBoxes();
        EXPECT_EQ(boxes.caption, c.caption);
        EXPECT_EQ(boxes.insertText, c.insertText);
        EXPECT_EQ(boxes.deleteText, c.deleteText);
    }
    // A period not used that day, and the pause set by its box.
    logic.selectLayoutCell(2, 22);
    EXPECT_EQ(logic.mode(), 0);
    logic.selectLayoutCell(2, 20);
    ASSERT_EQ(logic.pressNotUsed(), LayoutResult::Changed);
    EXPECT_EQ(logic.mode(), 3);
    EXPECT_EQ(logic.layoutBoxes().caption, "????");
    EXPECT_EQ(logic.layoutCellText(2, 20), " ///");
    // A pause set in the heading row reaches the days below: row 4 is Wednesday. Bit p of a day's
    // mask is the pause after period p, so Pausen[3] holds 1 << 3 = 8.
    logic.selectLayoutCell(0, 7);
    logic.pressInsert();
    EXPECT_TRUE(logic.PausenGeaendert);
    EXPECT_EQ(logic.layoutCellText(4, 7), "P");
    EXPECT_TRUE(logic.layoutPauseShown(0, 7));
    EXPECT_EQ(logic.trial().timeGrid(0)->Pausen[3], 1u << 3);

    // After appending, the boxes offer the next day and taking the new one away again.
    ASSERT_EQ(logic.appendDay(), LayoutResult::Changed);
    EXPECT_EQ(logic.mode(), 5);
    EXPECT_FALSE(logic.layoutBoxes().appendDayVisible);
    EXPECT_FALSE(logic.layoutBoxes().insertVisible);
    EXPECT_EQ(logic.pressDelete(), LayoutResult::Changed);
    EXPECT_EQ(logic.trial().TageZahl, 5);
}

// Adds grids 1 to 3 to the school and opens the dialog on the result. Grid 1 gets a late end on
// Tuesday, grid 3 a recognisable start.
class TimeGridPageTest : public SchoolDataLogicTest {
protected:
    void SetUp() override
    {
        SchoolDataLogicTest::SetUp();
        for (int g = 1; g <= 3; ++g)
            ASSERT_TRUE(CreateTimeGrid(plan(), g));
        // The start of 470 marks this grid, so it can still be recognised after renumbering or a
        // trip through the plan file; class 7a refers to it.
        plan().timeGrid(3)->Slots[f.slot(1, 1)].Beginn = 470;
        plan().schoolClass(k7a)->Zeitraster = 3;
        // The logic must be built after the plan is complete, since later changes to the plan
        // would not reach its trial copy. The edit below therefore goes to the trial.
        logic = std::make_unique<TSchuldatenLogic>(plan());
        // Period 1 ends at 8:30 on Tuesday in grid 1.
        logic->trial().timeGrid(1)->Slots[f.slot(2, 1)].Ende = 510;
    }
    // Row of period p in the time grid table, and of the pause after it.
    static int periodRow(int p) { return 2 * p; }
    static int pauseRow(int p) { return 2 * p + 1; }

    // Held by pointer because it is built in SetUp. As a member of the derived class it is
    // destroyed before the plan in the base fixture.
    std::unique_ptr<TSchuldatenLogic> logic;
};

TEST_F(TimeGridPageTest, AStartIsRaisedToTheEndOfThePeriodBefore)
{
    // Cell edits apply to the selected grid and the shown day, so both are chosen first. Column 3
    // is the start, column 4 the end.
    logic->selectGrid(1);
    logic->showDay(2);
    // 7:50 is 470, earlier than the 510 at which period 1 ends on Tuesday, so the start becomes
    // 510.
    EXPECT_TRUE(logic->editTimeGridCell(periodRow(2), 3, "7:50"));
    const TZeitraster& g = *logic->trial().timeGrid(1);
    EXPECT_EQ(g.Slots[f.slot(2, 2)].Beginn, 510);
    // Only the shown day changed: nothing is ticked.
    EXPECT_EQ(g.Slots[f.slot(3, 2)].Beginn, plan().timeGrid(1)->Slots[f.slot(3, 2)].Beginn);
    EXPECT_EQ(logic->timeGridRow(periodRow(2)).from, "8:30");
    EXPECT_TRUE(logic->RasterGeaendert);

    // An end before the start is not taken.
    const std::uint16_t end = g.Slots[f.slot(2, 2)].Ende;
    // 8:00 is 480, before the start at 510: the edit is refused without a message. "8.00" is not a
    // time at all and does bring one.
    EXPECT_FALSE(logic->editTimeGridCell(periodRow(2), 4, "8:00"));
    EXPECT_EQ(g.Slots[f.slot(2, 2)].Ende, end);
    dialogs.answer(Button::Ok, "Kein Zeitformat Stunde:Minuten");
    EXPECT_FALSE(logic->editTimeGridCell(periodRow(2), 4, "8.00"));

    // What the page wrote comes back from the plan file.
    ASSERT_TRUE(logic->apply(false));
    PlanFileSettings settings;
    settings.scrambleRemarks = false;
    settings.scramblePupilNames = false;
    // Reading into a fresh plan means the values below can have come from the text alone.
    auto read = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*read, BuildPlanText(plan(), settings), &messages));
    ASSERT_EQ(read->ZeitrasterMax, 3);
    EXPECT_EQ(read->timeGrid(1)->Slots[f.slot(2, 2)].Beginn, 510);
    EXPECT_EQ(read->timeGrid(3)->Slots[f.slot(1, 1)].Beginn, 470);

    // "alle Tage" on grid 0 changes the period record as well.
    logic->selectGrid(0);
    // Day 0 stands for all days; 10:40 is 640 minutes. Stunden[] and grid 0 hold the same times
    // and must stay in step.
    logic->setDayTicked(0, true);
    EXPECT_TRUE(logic->editTimeGridCell(periodRow(3), 4, "10:40"));
    EXPECT_EQ(logic->trial().Stunden[3].Ende, 640);
    for (int day = 1; day <= 5; ++day)
        EXPECT_EQ(logic->trial().timeGrid(0)->Slots[f.slot(day, 3)].Ende, 640);
}

TEST_F(TimeGridPageTest, PausesOfOneGridAndTheMainGridsDayMask)
{
    logic->selectGrid(2);
    logic->showDay(1);
    // A lower-case "p" is accepted. Grid 2 is a side grid, so neither grid 0 nor the day record
    // may take over its pause.
    EXPECT_TRUE(logic->editTimeGridCell(pauseRow(6), 3, "p"));
    EXPECT_EQ(logic->trial().timeGrid(2)->Pausen[1], 1u << 6);
    EXPECT_EQ(logic->trial().timeGrid(0)->Pausen[1], 0u);
    EXPECT_EQ(logic->trial().Tage[1].Pausen, 0u);
    EXPECT_TRUE(logic->timeGridRow(pauseRow(6)).pause);

    logic->selectGrid(0);
    // The shown day is still Monday. The toggle reaches the shown and the ticked day, so Monday
    // and Wednesday get bit 2 while Tuesday stays empty.
    logic->setDayTicked(3, true);
    logic->toggleTimeGridPause(pauseRow(2));
    EXPECT_EQ(logic->trial().Tage[1].Pausen, 1u << 2);
    EXPECT_EQ(logic->trial().Tage[3].Pausen, 1u << 2);
    EXPECT_EQ(logic->trial().Tage[2].Pausen, 0u);
    EXPECT_TRUE(logic->PausenGeaendert);
    ASSERT_TRUE(logic->apply(false));
    EXPECT_EQ(plan().Tage[3].Pausen, 1u << 2);
    EXPECT_EQ(plan().timeGrid(2)->Pausen[1], 1u << 6);
}

TEST_F(TimeGridPageTest, GridsAreAddedUpToFiveAndDeletedWithTheirClasses)
{
    dialogs.answer(Button::Ok, "Das Hauptzeitraster (Raster 0) kann nicht gel\xF6scht werden");
    logic->selectGrid(0);
    logic->deleteCurrentTimeGrid();
    EXPECT_EQ(logic->trial().ZeitrasterMax, 3);

    logic->selectGrid(2);
    dialogs.answer(Button::No, "Das Zeitraster wirklich l\xF6schen?");
    logic->deleteCurrentTimeGrid();
    EXPECT_EQ(logic->trial().ZeitrasterMax, 3);
    EXPECT_EQ(logic->currentGrid(), 2);
    // Grid 3 moves down to number 2, recognised by its 470, and class 7a must follow from 3 to 2
    // or it would point past the last grid. The selection returns to the main grid.
    dialogs.answer(Button::Yes, "Das Zeitraster wirklich l\xF6schen?");
    logic->deleteCurrentTimeGrid();
    EXPECT_EQ(logic->trial().ZeitrasterMax, 2);
    EXPECT_EQ(logic->currentGrid(), 0);
    EXPECT_EQ(logic->trial().timeGrid(2)->Slots[f.slot(1, 1)].Beginn, 470); // the former grid 3
    EXPECT_EQ(logic->trial().schoolClass(k7a)->Zeitraster, 2);

    // Two side grids plus three make five, the limit. The chart also draws grid 0, hence six
    // columns.
    logic->addTimeGrid();
    logic->addTimeGrid();
    logic->addTimeGrid();
    EXPECT_EQ(logic->trial().ZeitrasterMax, 5);
    dialogs.answer(Button::Ok, "Die Maximalzahl an Zeitrastern ist erreicht");
    logic->addTimeGrid();
    EXPECT_EQ(logic->trial().ZeitrasterMax, 5);
    EXPECT_EQ(logic->chart().columns.size(), 6u);
}

TEST_F(TimeGridPageTest, FaultyGridTimesAreOfferedForCorrectionOnLeaving)
{
    TZeitraster& g = *logic->trial().timeGrid(1);
    // Writing to the trial directly goes around the raising that the page does while typing.
    // Answering No must leave the fault as it is.
    g.Slots[f.slot(1, 2)].Beginn = g.Slots[f.slot(1, 1)].Beginn; // starts before period 1 ends
    dialogs.answer(Button::No, "Zeitraster 1 weist Fehler auf:");
    logic->checkTimeGrids();
    EXPECT_EQ(g.Slots[f.slot(1, 2)].Beginn, g.Slots[f.slot(1, 1)].Beginn);
    dialogs.answer(Button::Yes, "Sollen sie korrigiert werden?");
    logic->checkTimeGrids();
    // The corrected start may lie later than the end of period 1, so no exact time is demanded.
    EXPECT_GE(g.Slots[f.slot(1, 2)].Beginn, g.Slots[f.slot(1, 1)].Ende);
}

TEST_F(SchoolDataLogicTest, TheChartOfAPlanWithOnlyTheMainGridHasOneColumn)
{
    TSchuldatenLogic logic(plan());
    logic.showDay(1);
    // Bit 0 is the pause before period 1. Both masks are set by hand, because a direct write does
    // not keep the day record and grid 0 in step.
    logic.trial().Tage[1].Pausen = 1u; // a pause before the first period
    logic.trial().timeGrid(0)->Pausen[1] = 1u;
    const TimeGridChart chart = logic.chart();
    ASSERT_EQ(chart.columns.size(), 1u);
    EXPECT_EQ(chart.columns[0].bars.size(), 10u);
    // The leading pause is drawn 15 minutes long, from 465 to 480, and widens the scale to the
    // left. Ten periods of 45 minutes from 480 end at 930.
    EXPECT_EQ(chart.scaleStart, 480 - 15);
    EXPECT_EQ(chart.scaleEnd, 480 + 450);
    ASSERT_EQ(chart.columns[0].pauses.size(), 1u);
    EXPECT_EQ(chart.columns[0].pauses[0].from, 465);
}

} // namespace
} // namespace basedata_testing
