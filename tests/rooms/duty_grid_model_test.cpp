/*
 * Checks the duty grid, in which a column is a break on one day and a row is a duty place. The
 * tests put duties into the plan and look at what the grid derives from them: columns, cell texts,
 * warning marks, side lists and the status line. They also change the plan through the grid by
 * creating a duty, swapping two teachers or applying a side list item. Duties and teachers are
 * addressed by numbers from 1, and 0 stands for none.
 */
#include "rooms/duty_grid_model.h"
#include "rooms/supervision_pickers_logic.h"

#include "supervision_fixture.h"

using namespace supervision_testing;

namespace {

// Adds nothing to the shared fixture; its own name groups these tests into a suite.
class DutyGrid : public SupervisionSchool {};

} // namespace

TEST_F(DutyGrid, ColumnsAreTheBreaksUsedOnEachDayInDayAndTimeOrder)
{
    // The arguments are place, break, day and optionally the teacher, so this is place 1 in break
    // 2 on Monday.
    duty(1, 2, 1);
    duty(2, 1, 3);
    duty(1, 1, 1);
    duty(2, 1, 1); // the same column again
    const std::vector<DutyGridColumn> columns = BuildDutyGridColumns(p);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].day, 1u);
    EXPECT_EQ(columns[0].time, 1u);
    EXPECT_EQ(columns[1].day, 1u);
    EXPECT_EQ(columns[1].time, 2u);
    EXPECT_EQ(columns[2].day, 3u) << "a time used on Wednesday only gives one column, under Wednesday";
    // Break 1 belongs to period 2, so the column for Wednesday gives the slot of Wednesday's
    // second period.
    EXPECT_EQ(DutyGridColumnSlot(p, columns[2]), slot(3, 2));
}

TEST_F(DutyGrid, TheLowestDutyWithATeacherGivesTheTextAndTheHighestTheFrame)
{
    const std::size_t empty = duty(1, 1, 1);
    const std::size_t sch = duty(1, 1, 1, 2);
    const std::size_t bau = duty(1, 1, 1, 3);
    const DutyGridColumn column{1, 1};
    // The cell's duty is the lowest number even if it has no teacher, whereas the text passes over
    // that open duty and shows SCH from the next one.
    EXPECT_EQ(FindDutyGridDuty(p, column, 1), empty);
    EXPECT_EQ(FindDutyGridFrameDuty(p, column, 1), bau);
    EXPECT_EQ(DutyGridCellText(p, column, 1), "SCH");
    EXPECT_EQ(DutyGridCellText(p, column, 2), "");
    EXPECT_EQ(FindDutyGridDuty(p, column, 2), 0u);
    (void)sch;
}

TEST_F(DutyGrid, ACreatedDutyTakesTheColumnsBreakAndRefusesAFullTable)
{
    // The column is Tuesday, break 2, and the last argument is the place. Break 2 lies after
    // period 4, hence the slot (2, 4) below.
    const std::size_t d = CreateDutyGridDuty(p, {2, 2}, 2);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(p.Aufsichten[d].Ort, 2);
    EXPECT_EQ(p.Aufsichten[d].Zeit, 2);
    EXPECT_EQ(p.Aufsichten[d].Lage, kAufsichtNach);
    EXPECT_EQ(p.Aufsichten[d].Slot, slot(2, 4));
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 0);
    // Each duty is inserted behind the last one until the table is full. The assertion also ends
    // the loop if an insertion fails, as the count would then stop growing.
    while (p.AufsichtenZahl < kMaxAufsichten)
        ASSERT_TRUE(InsertSupervisionDuty(p, std::size_t{p.AufsichtenZahl} + 1, nullptr));
    EXPECT_EQ(CreateDutyGridDuty(p, {2, 2}, 2), 0u);
    EXPECT_EQ(p.AufsichtenZahl, kMaxAufsichten);
}

TEST_F(DutyGrid, WarningMarksFollowTheTeachersDay)
{
    const std::size_t near = duty(1, 1, 1, 1);   // MUE teaches right before and after
    const std::size_t lonely = duty(2, 1, 2, 2); // SCH has no lesson on Tuesday
    const std::size_t open = duty(1, 2, 1);
    UpdateSupervisionWarningMarks(p, true);
    EXPECT_EQ(p.Aufsichten[near].Markierung, 0);
    EXPECT_EQ(p.Aufsichten[lonely].Markierung, 2) << "no lesson right before nor after";
    EXPECT_EQ(p.Aufsichten[open].Markierung, 0) << "a duty without teacher has no mark";
    // Passing false clears the marks instead of working them out again.
    UpdateSupervisionWarningMarks(p, false);
    EXPECT_EQ(p.Aufsichten[lonely].Markierung, 0);
}

TEST_F(DutyGrid, TeacherSwapNeedsExactlyTwoMarkedDuties)
{
    const std::size_t a = duty(1, 1, 2, 2);
    const std::size_t b = duty(1, 1, 3, 3);
    const std::size_t c = duty(2, 1, 4, 1);
    TAuswahlMenge marks{};
    IncludeSetMember(a, marks);
    IncludeSetMember(b, marks);
    IncludeSetMember(c, marks);
    // A refused swap must leave the teachers as they are; only after the third mark is taken away
    // do duties a and b trade SCH and BAU.
    EXPECT_FALSE(SwapMarkedSupervisions(p, marks)) << "three marked duties";
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 2);
    ExcludeSetMember(c, marks);
    EXPECT_TRUE(SwapMarkedSupervisions(p, marks));
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 3);
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 2);
}

TEST_F(DutyGrid, SideListsAndTheirDoubleClicks)
{
    const std::size_t a = duty(1, 1, 1, 2);
    const std::size_t b = duty(1, 1, 2, 1);
    const TAuswahlMenge none{};
    DutySideListContent teachers = BuildDutySideList(p, DutySideList::Teachers, a, -5, none);
    EXPECT_EQ(teachers.items[0], "(keine Lehrkraft)");
    // The literal is split after \xE4 because the following f would otherwise be read as another
    // hex digit. Finding the text at position 0 makes this a check of the beginning only.
    EXPECT_EQ(teachers.caption.rfind("Lehrkr\xE4" "fte f\xFCr ", 0), 0u);
    EXPECT_TRUE(BuildDutySideList(p, DutySideList::Teachers, 0, -5, none).items.empty());

    std::size_t item = 0;
    // The numbers run parallel to the items. The search starts at 1 because item 0 is the entry
    // for no teacher, and item stays 0 if teacher 3 is not offered.
    for (std::size_t i = 1; i < teachers.numbers.size(); ++i)
        if (teachers.numbers[i] == 3)
            item = i;
    ASSERT_NE(item, 0u);
    EXPECT_TRUE(ApplyDutySideListItem(p, DutySideList::Teachers, a, teachers, item));
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 3);
    EXPECT_TRUE(ApplyDutySideListItem(p, DutySideList::Teachers, a, teachers, 0));
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 0) << "item 0 only removes";

    // The double click on item 0 left duty a open. It needs its teacher back, or the list of poor
    // duties would hold one entry less.
    ASSERT_TRUE(AssignSupervision(p, a, 2));
    const DutySideListContent poor = BuildDutySideList(p, DutySideList::PoorDuties, 0, -5, none);
    EXPECT_EQ(poor.caption, "Ung\xFCnstige Aufsichten:");
    EXPECT_EQ(poor.items.size(), 3u) << "' --- ' and both assigned duties";
    EXPECT_FALSE(ApplyDutySideListItem(p, DutySideList::PoorDuties, a, poor, 1)) << "nothing but a refresh";

    // With no limit at all, SCH's Monday duty may swap with MUE's Tuesday duty.
    const DutySideListContent swaps = BuildDutySideList(p, DutySideList::Swaps, a, -1000, none);
    // Duty b is the one partner offered, at position 1; applying it gives MUE to a and SCH to b.
    ASSERT_EQ(swaps.numbers.size(), 2u);
    EXPECT_EQ(swaps.numbers[1], b);
    EXPECT_TRUE(ApplyDutySideListItem(p, DutySideList::Swaps, a, swaps, 1));
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 1);
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 2);
}

TEST_F(DutyGrid, StatusLineCountsOpenDutiesAndCapacity)
{
    duty(1, 1, 1);
    duty(1, 1, 2, 2);
    bool open = false;
    // The teachers with room left, never more than the plan has, then the free places.
    ASSERT_LT(p.LehrerZahl, 8);
    EXPECT_EQ(DutyGridStatusText(p, open), "1 offene Aufsichten f\xFCr " + std::to_string(p.LehrerZahl) +
                                               " Lehrkr\xE4" "fte (zusammen noch 8 Aufsichten frei)");
    EXPECT_TRUE(open);
}
