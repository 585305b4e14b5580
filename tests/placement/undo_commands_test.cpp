/*
 * Takes plan changes back to a remembered position in the undo ring and compares the plan with a
 * copy made at that moment. A test reads UndoPositionNow, writes actions, then hands the position
 * to the calls that ask about, undo or list what came after it. The ring and its position are
 * shared program state, so the loops clear the ring and set the position before each case. The
 * lesson stack reads the same ring but picks out only records written while marking was on.
 */
#include "placement/undo_commands.h"

#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/undo_ring.h"

#include "placing_fixture.h"

#include <vector>

using namespace korva;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

namespace {

// C teaches maths in 5a (5 hours), D German in 5b (5 hours).
class UndoCommandsTest : public placing_testing::TwoClassSchoolTest {
protected:
    void SetUp() override
    {
        TwoClassSchoolTest::SetUp();
        // The two units share neither teacher nor class, so placing one does not get in the way of
        // the other.
        m = f.unit(c, k5a, f.subject("M"), 5);
        de = f.unit(d, k5b, f.subject("D"), 5);
    }
    std::size_t m = 0, de = 0;
};

TEST_F(UndoCommandsTest, TakingBackStopsAtThePositionItWasGiven)
{
    struct Case {
        const char* name;
        int actionsBefore, actionsAfter; // placed before and after the position was taken
        std::int32_t ringStart;          // where the ring stands before anything is written
    } cases[] = {
        {"three actions since the position", 1, 3, kUndoRingSize},
        {"one action since the position", 2, 1, kUndoRingSize},
        {"nothing since the position", 2, 0, kUndoRingSize},
        {"actions across the end of the ring", 1, 3, kUndoRingSize - 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearUndoRing();
        // The start is set after the clearing, so that it stands when the first record is written.
        // With kUndoRingSize - 2, the four placings of the last case run over the end of the ring.
        programState().UndoPosition = k.ringStart;
        int period = 1;
        for (int i = 0; i < k.actionsBefore; ++i)
            place(m, slot(1, period++));
        // The copy and the position belong together: both are taken between the earlier and the
        // later actions, so undoing to the position must give exactly this plan.
        const auto atPosition = CopyOf(plan());
        const std::int32_t position = UndoPositionNow();
        for (int i = 0; i < k.actionsAfter; ++i)
            place(de, slot(2, i + 1));
        // Both answers depend on whether anything was written: with no later action, asking and
        // undoing return false.
        EXPECT_EQ(UndoWrittenSince(position), k.actionsAfter > 0);

        EXPECT_EQ(UndoEverythingSince(plan(), position), k.actionsAfter > 0);
        EXPECT_EQ(PlanDifferences(*atPosition, plan()), "");
        EXPECT_EQ(UndoPositionNow(), position);
        EXPECT_FALSE(UndoEverythingSince(plan(), position)) << "nothing is left since the position";
        EXPECT_EQ(classEntry(k5a, slot(1, k.actionsBefore)), static_cast<int>(m)) << "the action before stays";

        // The newest action alone, and none at all once back at the position.
        place(de, slot(3, 1));
        // Two placings make the order visible: the first undo frees period 2 and leaves period 1,
        // the second frees period 1, and the third finds nothing.
        place(de, slot(3, 2));
        EXPECT_TRUE(UndoNewestActionSince(plan(), position));
        EXPECT_EQ(classEntry(k5b, slot(3, 2)), 0);
        EXPECT_EQ(classEntry(k5b, slot(3, 1)), static_cast<int>(de));
        EXPECT_TRUE(UndoNewestActionSince(plan(), position));
        EXPECT_FALSE(UndoNewestActionSince(plan(), position));
        EXPECT_EQ(PlanDifferences(*atPosition, plan()), "");
        // This also removes the placings made before the position, so the next case starts with
        // empty plans. It has to happen before the next round clears the ring, as the records are
        // needed for it.
        UndoEverythingSince(plan(), k.ringStart);
        ASSERT_EQ(classEntry(k5a, slot(1, 1)), 0);
    }
}

TEST_F(UndoCommandsTest, WithoutARingNothingIsWrittenOrTakenBack)
{
    FreeUndoRing();
    // The calls below ask about position - 1 rather than the current position, so their empty
    // answers do not come merely from asking where the ring already stands.
    const std::int32_t position = UndoPositionNow();
    // The entry must still reach the plan; only its undo record is left out.
    ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), 1, k5a, slot(1, 1), kEintragBlockiert));
    EXPECT_FALSE(UndoWrittenSince(position - 1));
    EXPECT_FALSE(UndoNewestActionSince(plan(), position - 1));
    EXPECT_FALSE(UndoEverythingSince(plan(), position - 1));
    EXPECT_TRUE(LessonStackRecordsSince(position - 1).empty());
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), kEintragBlockiert);
}

TEST_F(UndoCommandsTest, DroppingTheHistoryLeavesNothingToTakeBack)
{
    place(m, slot(1, 1));
    place(de, slot(1, 2));
    DropUndoHistory();
    // The copy is made after the drop and holds both lessons, so it shows whether the later undo
    // changes anything.
    const auto placed = CopyOf(plan());
    EXPECT_EQ(CountUndoActionRecords(), 0);
    EXPECT_FALSE(UndoWrittenSince(UndoPositionNow()));
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(*placed, plan()), "");
}

TEST_F(UndoCommandsTest, TheLessonStackSeesOnlyTheRecordsWrittenWhileItWasOpen)
{
    // Once from the ring's start, once with the records running over the end of the ring.
    for (std::int32_t ringStart : {kUndoRingSize, kUndoRingSize - 1}) {
        SCOPED_TRACE(ringStart);
        ClearUndoRing();
        programState().UndoPosition = ringStart;
        place(m, slot(1, 1)); // before the stack opens
        // Two filters are at work: this position shuts out the first maths placing, and the
        // missing mark shuts out the German placing made after closing, although that one lies
        // behind the position.
        const std::int32_t opened = UndoPositionNow();
        MarkRecordsForLessonStack(true);
        ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), 1, k5b, slot(2, 3), -2)); // a special hour
        ClearPlanEntryWithUndo(plan(), 1, k5a, slot(1, 1));                     // maths out again
        MarkRecordsForLessonStack(false);
        place(de, slot(1, 4)); // after it closed

        const std::vector<LessonStackRecord> records = LessonStackRecordsSince(opened);
        // The records come oldest first: the special hour with its negative entry, then the
        // removal of maths with its unit number.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_TRUE(records[0].placement);
        EXPECT_FALSE(records[0].removal);
        EXPECT_EQ(records[0].entry, -2);
        EXPECT_EQ(records[0].slot, slot(2, 3));
        EXPECT_EQ(records[0].planKind, 1);
        EXPECT_EQ(records[0].planIndex, static_cast<int>(k5b));
        EXPECT_TRUE(records[1].removal);
        EXPECT_FALSE(records[1].placement);
        EXPECT_TRUE(records[1].blockStart);
        EXPECT_FALSE(records[1].placedAgain);
        EXPECT_EQ(records[1].entry, static_cast<int>(m));
        EXPECT_EQ(records[1].slot, slot(1, 1));

        EXPECT_TRUE(LessonStackRecordsSince(UndoPositionNow()).empty()) << "nothing since the newest record";
        // Closed again, new records carry no mark.
        ClearPlanEntryWithUndo(plan(), 1, k5b, slot(2, 3));
        // The count stays at two because clearing the special hour was recorded without a mark,
        // and the marked record of its placing still stands.
        EXPECT_EQ(LessonStackRecordsSince(opened).size(), 2u);
        UndoEverythingSince(plan(), ringStart);
        ASSERT_EQ(classEntry(k5b, slot(1, 4)), 0);
    }
}

} // namespace
