/*
 * Tests the marks laid over a timetable grid: slots an entry could swap with, slots already
 * occupied and periods that follow a slot. The fixture places a double and two singles in one
 * class, then the tests run the marking functions on a slot array. Marks are compared per slot or
 * as one text per day, and for swaps also with the result set that the same call fills.
 */
#include "planviews/slot_marks.h"

#include "../placement/placing_fixture.h"

#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"

#include <string>

using namespace korva;

namespace {

// A teaches maths in 5b (Monday 6 and Tuesday 2), D German in 5b as a double on Monday 3-4
// (block size 2).
class SlotMarksTest : public placing_testing::PlacingTest {
protected:
    void SetUp() override
    {
        PlacingTest::SetUp();
        a = f.teacher("A");
        d = f.teacher("D");
        k5b = f.klasse("5b", 5);
        m = f.unit(a, k5b, f.subject("M"), 4);
        de = f.unit(d, k5b, f.subject("D"), 4);
        // The block size is set before placing, so that the German unit goes in as one double
        // covering periods 3 and 4.
        unit(de).Blockgroesse = 2;
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), de, slot(1, 3), 2));
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(1, 6), 1));
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(2, 2), 1));
    }
    // The marks of a day as text, one per period: "-" own slot, "." none, else the mark.
    std::string day(const SlotMarks& marks, int d) const
    {
        std::string text;
        for (int p = 1; p <= 10; ++p) {
            // A mark becomes one digit, which works for the values 1 to 9.
            const int mark = marks[slot(d, p)];
            text += mark < 0 ? '-' : mark == 0 ? '.' : static_cast<char>('0' + mark);
        }
        return text;
    }

    std::size_t a = 0, d = 0, k5b = 0, m = 0, de = 0;
};

TEST_F(SlotMarksTest, SwapMarksOfADoubleFrameThePeriodAfterEachSlotItCouldTradeWith)
{
    struct Case {
        const char* name;
        std::size_t unit;
        int period; // on Monday
    } cases[] = {{"the double from its first period", 0, 3}, {"the double from its second period", 0, 4}, {"a single", 0, 6}};
    cases[0].unit = cases[1].unit = de;
    cases[2].unit = m;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SlotMarks marks{};
        TSlotSet result{};
        ComputeSwapMarks(plan(), 1, k5b, static_cast<std::int32_t>(k.unit), static_cast<int>(slot(1, k.period)),
                         programState().SetzTests, marks, result);
        const bool isDouble = k.unit == de;
        for (int dayNo = 1; dayNo <= 5; ++dayNo) {
            const std::string text = day(marks, dayNo);
            for (int p = 1; p <= 10; ++p) {
                const std::size_t s = slot(dayNo, p);
                const int mark = marks[s];
                if (dayNo == 1 && p == k.period) {
                    EXPECT_EQ(mark, -1) << "own slot";
                    continue;
                }
                // Mark 5 and membership in the result set must agree in both directions, so
                // neither can contain a slot that the other lacks.
                EXPECT_EQ(mark == 5, IsSetMember(s, result)) << text << " period " << p;
                // The period after a slot the double could trade with carries the frame,
                // unless it could trade itself or is the double's own slot.
                if (p > 1 && marks[slot(dayNo, p - 1)] == 5 && mark != 5) {
                    EXPECT_EQ(mark, isDouble ? 8 : 0) << text << " period " << p;
                }
                // The reverse check: a frame mark may not appear without a 5 directly before it.
                if (mark == 8) {
                    EXPECT_TRUE(isDouble && p > 1 && marks[slot(dayNo, p - 1)] == 5) << text << " period " << p;
                }
            }
        }
    }
}

TEST_F(SlotMarksTest, OtherMarksOfTheGrid)
{
    SlotMarks marks{};
    TSlotSet result{};
    ComputeSwapMarks(plan(), 3, 1, static_cast<std::int32_t>(m), static_cast<int>(slot(1, 6)), programState().SetzTests, marks, result);
    EXPECT_EQ(day(marks, 1), "..........") << "room plans have no swap marks";
    ComputeSwapMarks(plan(), 1, k5b, kEintragBlockiert, static_cast<int>(slot(1, 6)), programState().SetzTests, marks, result);
    EXPECT_EQ(day(marks, 1), "----------") << "a special entry trades with nothing";

    // The previous call left -1 across Monday, which would hide the marks of the next one.
    marks.fill(0);
    MarkOccupiedSlots(plan(), static_cast<int>(a), 0, marks);
    EXPECT_EQ(day(marks, 1), ".....1....");
    EXPECT_EQ(day(marks, 2), ".1........");

    marks.fill(0);
    // Starting at period 9 with a length of 3, only period 10 is left to mark, and Tuesday must
    // stay empty.
    MarkFollowingPeriods(plan(), marks, static_cast<int>(slot(1, 9)), 3, 4);
    EXPECT_EQ(day(marks, 1), ".........4") << "the day ends after period 10";
    EXPECT_EQ(day(marks, 2), "..........");
}

} // namespace
