/*
 * Pins down how lessons are compared by clock time when classes follow different time grids. One
 * test covers packed minute ranges alone; the others share a plan with grids 0 to 2, where a
 * shifted period in grid 2 makes equal slot numbers mean unequal times. The setup derives the
 * overlap tables from those times, and the tests go on to conflict checks, couplings, display
 * marks and breaks, then to deleting, checking and repairing grids.
 */
#include "plandata/time_grid_overlaps.h"

#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/time_grid.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::CoupledPlan;
using testing_support::ScriptedDialogs;

namespace {

std::uint32_t range(int start, int end) { return PackTimeRange(static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(end)); }

TEST(TimeRanges, OverlapWhenEachStartsBeforeTheOtherEnds)
{
    struct Case {
        std::uint32_t a, b;
        bool overlap;
    };
    // Comparing starts with ends is not enough for the last row: 600 < 610 and 590 < 600 both
    // hold, so an empty range must be ruled out separately.
    const std::vector<Case> cases = {
        {range(480, 525), range(500, 600), true},
        {range(500, 600), range(480, 525), true},
        {range(480, 525), range(525, 570), false}, // touching periods
        {range(480, 600), range(500, 510), true},  // one inside the other
        {kFreeTimeRange, range(0, 1440), false},   // free overlaps nothing
        {kFreeTimeRange, kFreeTimeRange, false},
        {range(600, 600), range(590, 610), false}, // an empty range
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangesOverlap(c.a, c.b), c.overlap) << std::hex << c.a << " " << c.b;
    // The free range starts after the last minute of a day and ends at its first, so against
    // 0-1440 the comparison 10000 < 1440 already fails.
    EXPECT_EQ(TimeRangeStart(kFreeTimeRange), 10000);
    EXPECT_EQ(TimeRangeEnd(kFreeTimeRange), 0);
}

// Monday of grid 2 runs 25 minutes late in period 2 (9:10-9:55), so it overlaps period 3
// (9:30-10:15) of the other grids. Teacher T teaches 5a (grid 1) and 6a (grid 2).
class TimeGridTest : public ::testing::Test {
protected:
    // The order counts: grids must exist before classes refer to them, and the shifted times must
    // be set before the overlap tables are derived from them.
    void SetUp() override
    {
        t = f.teacher("T");
        k1 = f.klasse("5a");
        k2 = f.klasse("6a");
        room = f.room("R1");
        other = f.room("R2");
        for (int g = 0; g <= 2; ++g)
            ASSERT_TRUE(CreateTimeGrid(plan(), g));
        TZeitrasterSlot& late = plan().timeGrid(2)->Slots[f.slot(1, 2)];
        late.Beginn = 550;
        late.Ende = 595;
        plan().schoolClass(k1)->Zeitraster = 1;
        plan().schoolClass(k2)->Zeitraster = 2;
        CheckClassTimeGrids(plan());
        ComputeTimeGridOverlaps(plan());
        u1 = f.unit(t, k1, f.subject("M"));
        u2 = f.unit(t, k2, f.subject("D"));
        // u1 now holds T and R1 on Monday 3, 570-615; u2 stays unplaced and serves as the
        // candidate for Monday 2.
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, f.slot(1, 3), 1));
        AssignRoomAtSlot(plan(), room, t, f.slot(1, 3), 0, 0);
    }
    tdaten2& plan() { return f.plan(); }

    CoupledPlan f;
    std::size_t t = 0, k1 = 0, k2 = 0, room = 0, other = 0, u1 = 0, u2 = 0;
};

TEST_F(TimeGridTest, OverlapTablesNameThePeriodsOfOtherGridsThatOverlap)
{
    EXPECT_TRUE(plan().ZeitrasterAktiv);
    const TZeitrasterSlot& late = plan().timeGrid(2)->Slots[f.slot(1, 2)];
    EXPECT_EQ(late.ErsteUeberlappung, 3);
    EXPECT_EQ(late.LetzteUeberlappung, 3);
    // Indexed by the other grid, one bit per period there. The same period number is left out:
    // 550-595 also cuts into 525-570, period 2 of grid 1, yet bit 3 stands alone.
    EXPECT_EQ(late.Ueberlappungen[1], 1u << 3);
    EXPECT_EQ(plan().timeGrid(1)->Slots[f.slot(1, 3)].Ueberlappungen[2], 1u << 2);
    EXPECT_EQ(plan().timeGrid(1)->Slots[f.slot(2, 3)].ErsteUeberlappung, 0) << "Tuesday runs on time";
    EXPECT_TRUE(DoTimeGridSlotsOverlap(plan(), f.slot(1, 2), 2, 1, f.slot(1, 3)));
    EXPECT_FALSE(DoTimeGridSlotsOverlap(plan(), f.slot(1, 2), 2, 1, f.slot(2, 3))) << "another day";
}

TEST_F(TimeGridTest, ALessonOfAnotherGridThatOverlapsInRealTimeIsAConflict)
{
    const std::size_t s = f.slot(1, 2);
    // 0 is free, 1 taken at the slot itself, 2 a clash in real time. For u2 the slot lasts 550-595
    // and meets u1's 570-615; for u1 it lasts 525-570 and would merely touch it.
    EXPECT_EQ(GetTeacherSlotState(plan(), t, static_cast<int>(u2), s), 2) << "free at the slot, but busy in real time";
    EXPECT_EQ(GetTeacherSlotState(plan(), t, static_cast<int>(u1), s), 0) << "same grid, no clash";
    // The last arguments are block length, first period and day; true means no conflict.
    EXPECT_FALSE(CheckTimeGridConflicts(plan(), t, static_cast<int>(u2), 1, 2, 1));
    EXPECT_TRUE(CheckTimeGridConflicts(plan(), t, static_cast<int>(u2), 1, 2, 2)) << "Tuesday";
    EXPECT_EQ(GetTeacherSlotState(plan(), t, 0, f.slot(1, 3)), 1);

    EXPECT_FALSE(CheckRoomTimeGridConflict(plan(), room, static_cast<int>(u2), 1, 2, 1));
    EXPECT_TRUE(CheckRoomTimeGridConflict(plan(), other, static_cast<int>(u2), 1, 2, 1));
    EXPECT_EQ(GetRoomSlotState(plan(), room, static_cast<int>(u2), s), 2);
    EXPECT_EQ(GetRoomSlotState(plan(), 0, static_cast<int>(u2), s), 4);
    // The second period of a block is measured by its own times.
    EXPECT_FALSE(CheckRoomTimeGridConflict(plan(), room, static_cast<int>(u2), 2, 1, 1));
}

TEST_F(TimeGridTest, RealTimeRangesOfTeachersAndRooms)
{
    const std::size_t s3 = f.slot(1, 3);
    EXPECT_EQ(GetTeacherSlotTimeRange(plan(), t, s3, false), range(570, 615));
    EXPECT_EQ(GetRoomSlotTimeRange(plan(), room, s3), range(570, 615));
    EXPECT_EQ(GetTeacherSlotTimeRange(plan(), t, f.slot(1, 4), false), kFreeTimeRange);
    EXPECT_EQ(GetRoomSlotTimeRange(plan(), other, s3), kFreeTimeRange);

    // An entry without a lesson takes the slot's usual times, 480-525, unless the last argument
    // asks for presence to count as free.
    plan().teacher(t)->Plan[f.slot(1, 1)] = -5;
    EXPECT_EQ(GetTeacherSlotTimeRange(plan(), t, f.slot(1, 1), true), kFreeTimeRange) << "presence as free";
    EXPECT_EQ(GetTeacherSlotTimeRange(plan(), t, f.slot(1, 1), false), range(480, 525));
    plan().room(other)->Belegung[s3] = {0, -1};
    EXPECT_EQ(GetRoomSlotTimeRange(plan(), other, s3), kFreeTimeRange) << "a blocked room is no use in time";
    plan().room(other)->Belegung[s3] = {0, -4};
    EXPECT_EQ(GetRoomSlotTimeRange(plan(), other, s3), range(570, 615));
    EXPECT_EQ(FormatUnitGridTime(plan(), u2, f.slot(1, 2)), "9:10-9:55");
    plan().schoolClass(k1)->Zeitraster = 0;
    EXPECT_EQ(FormatUnitGridTime(plan(), u1, f.slot(1, 2)), "");
}

TEST_F(TimeGridTest, ACouplingMustStartAndEndTogetherInEveryGrid)
{
    f.couple({u1, u2});
    std::uint32_t mask = 0;
    // The argument after the unit is the day, the last two are length and first period. Monday 2
    // starts at 525 in grid 1 and at 550 in grid 2; Tuesday 2 starts at 525 in both.
    EXPECT_FALSE(CheckCouplingTimeGrids(plan(), u1, 1, mask, 1, 2)) << "period 2 starts later in grid 2";
    EXPECT_TRUE(CheckCouplingTimeGrids(plan(), u1, 2, mask, 1, 2));
    EXPECT_EQ(mask, (1u << 1) | (1u << 2));
    EXPECT_FALSE(CheckCouplingTimeGrids(plan(), u1, 1, mask, 3, 9)) << "beyond the day";
    EXPECT_TRUE(CheckCouplingTimeGrids(plan(), 0, 1, mask, 1, 1));

    const TimeOverlapMarks marks = ComputeTimeOverlapMarks(plan(), f.slot(1, 3), 2, t, 15, false);
    EXPECT_TRUE(CheckCouplingTimeGrids(plan(), u1, 1, mask, 1, 3));
    EXPECT_FALSE(marks.mismatchBar);
}

TEST_F(TimeGridTest, OverlapMarksPointToTheNeighbourThatOverlaps)
{
    // Placing succeeds although T is then busy twice from 570 to 595; the clash shows in the marks
    // instead.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u2, f.slot(1, 2), 1));
    const TimeOverlapMarks marks = ComputeTimeOverlapMarks(plan(), f.slot(1, 2), 2, t, 15, false);
    EXPECT_EQ(marks.previous.direction, 0);
    EXPECT_EQ(marks.next.direction, 6);
    EXPECT_TRUE(marks.next.strong);
    // The colour belongs to the cell's own lesson, grid 2 here and grid 1 for the cell below, not
    // to the neighbour pointed at.
    EXPECT_EQ(marks.next.color, TimeGridColor(2));
    const TimeOverlapMarks below = ComputeTimeOverlapMarks(plan(), f.slot(1, 3), 2, t, 15, false);
    EXPECT_EQ(below.previous.direction, 9);
    EXPECT_EQ(below.previous.color, TimeGridColor(1));
    EXPECT_EQ(ComputeTimeOverlapMarks(plan(), f.slot(1, 2), 1, k1, 15, true).next.direction, 0) << "only teachers and rooms";
}

TEST_F(TimeGridTest, BreaksAreLookedUpInTheGridsOfTheRing)
{
    plan().timeGrid(2)->Pausen[1] = 1u << 3; // grid 2: a break before period 4
    struct Case {
        int a, b, type, x;
        bool breakBetween;
    };
    const int u = static_cast<int>(u2);
    // Bit 3 marks the gap after period 3, so 2 to 4 contains it, 3 to 3 has no gap, and the order
    // of the periods is irrelevant. u1 leads to grid 1, which has no break there.
    const std::vector<Case> cases = {
        {3, 4, 2, 2, true}, {4, 3, 2, 2, true}, {2, 4, 2, 2, true}, {3, 4, 2, 1, false},
        {3, 4, 0, u, true}, {3, 4, 1, u, true}, {3, 4, 0, static_cast<int>(u1), false},
        {3, 3, 0, u, false}, {3, 4, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasBreakBetween(plan(), 1, c.a, c.b, c.type, c.x), c.breakBetween)
            << c.a << "-" << c.b << " type " << c.type << " x " << c.x;
    EXPECT_FALSE(HasBreakBetween(plan(), 0, 3, 4, 2, 2));
}

TEST_F(TimeGridTest, DeletingAGridMovesTheHigherGridsDown)
{
    ASSERT_TRUE(CreateTimeGrid(plan(), 3));
    // 5a sits on the highest grid, so its reference has to follow when that grid moves from 3 to
    // 2.
    plan().schoolClass(k1)->Zeitraster = 3;
    {
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::No, "Das aktuelle Zeitraster wird von folgenden Klassen verwendet:\r6a|\r");
        EXPECT_FALSE(DeleteTimeGrid(plan(), 2));
        EXPECT_EQ(plan().ZeitrasterMax, 3);
        EXPECT_EQ(plan().schoolClass(k1)->Zeitraster, 3);
    }
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "Das Zeitraster wirklich l\xF6schen?");
    EXPECT_TRUE(DeleteTimeGrid(plan(), 2));
    EXPECT_EQ(plan().ZeitrasterMax, 2);
    EXPECT_EQ(plan().schoolClass(k1)->Zeitraster, 2);
    // 6a loses its grid and falls back to the main grid 0 instead of slipping onto the grid that
    // took over number 2.
    EXPECT_EQ(plan().schoolClass(k2)->Zeitraster, 0);
    EXPECT_EQ(plan().Zeitraster[3], nullptr);
    EXPECT_EQ(plan().timeGrid(2)->Slots[f.slot(1, 2)].Beginn, 525) << "the former grid 3";

    dialogs.answer(platform::Button::Ok, "Das Hauptzeitraster (Raster 0) kann nicht gel\xF6scht werden");
    EXPECT_FALSE(DeleteTimeGrid(plan(), 0));
    EXPECT_FALSE(DeleteTimeGrid(plan(), 7));
}

TEST_F(TimeGridTest, ChecksOfGridsAndClassReferences)
{
    TZeitraster& grid = *plan().timeGrid(1);
    grid.Slots[f.slot(1, 2)].Beginn = 500; // before the end of period 1
    grid.Slots[f.slot(1, 4)].Ende = grid.Slots[f.slot(1, 4)].Beginn;
    std::vector<std::string> lines;
    // true corrects as well as reports: the start 500 becomes 525, the end of period 1.
    CheckTimeGridTimes(plan(), 1, true, &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Mo: 2 Beginn vor Ende der Vorstunde oder fehlende Pausenzeit");
    EXPECT_EQ(lines[1], "Mo: 4 Stundenende nicht sp\xE4ter als -anfang");
    EXPECT_EQ(grid.Slots[f.slot(1, 2)].Beginn, 525);
    // The list is refilled from scratch, or the two old lines would still be in it.
    CheckTimeGridTimes(plan(), 1, false, &lines);
    EXPECT_TRUE(lines.empty()) << "corrected";
    CheckTimeGridTimes(plan(), 5, false, &lines);

    plan().schoolClass(k2)->Zeitraster = 4;
    // The reset of a class whose grid does not exist brings up two messages, so two answers are
    // scripted in that order.
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Zeitraster in Klasse 6a wurde auf Null gesetzt.");
    dialogs.answer(platform::Button::Ok, "Anzahl=0");
    CheckClassTimeGrids(plan());
    EXPECT_EQ(plan().schoolClass(k2)->Zeitraster, 0);
    EXPECT_TRUE(plan().ZeitrasterAktiv) << "5a still uses grid 1";
    EXPECT_TRUE(CheckTimeGridConflicts(plan(), t, static_cast<int>(u2), 0, 2, 1));
}


// The window's check wants a minute between periods at a marked break; mending on load only
// undoes overlaps and empty periods, so 8:45-9:30 | 9:30-10:15 at a break stays as it is.
TEST_F(TimeGridTest, RepairKeepsPeriodsThatMeetAtABreak)
{
    TZeitraster& grid = *plan().timeGrid(1);
    grid.Pausen[1] = 1u << 2; // a break before period 3
    grid.Slots[f.slot(1, 2)].Beginn = 525;
    grid.Slots[f.slot(1, 2)].Ende = 570;
    grid.Slots[f.slot(1, 3)].Beginn = 570;
    grid.Slots[f.slot(1, 4)].Beginn = 600; // before the end of period 3 (615)
    std::vector<std::string> lines;
    CheckTimeGridTimes(plan(), 1, false, &lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Mo: 3 Beginn vor Ende der Vorstunde oder fehlende Pausenzeit",
                                               "Mo: 4 Beginn vor Ende der Vorstunde oder fehlende Pausenzeit"}));
    // Mending raises 600 to 615, the end of period 3, and adds no minute at the break.
    RepairTimeGridTimes(plan(), 1);
    EXPECT_EQ(grid.Slots[f.slot(1, 3)].Beginn, 570);
    EXPECT_EQ(grid.Slots[f.slot(1, 4)].Beginn, 615);
}

} // namespace
