/*
 * Exercises the stack of lessons taken out of a class plan since the stack was opened. Start marks
 * the undo records made from then on, Rebuild reads those records and lists what is still out, and
 * Stop ends the marking. The contents thus follow from the undo ring, so the tests work through
 * commands that write such records, or write them by hand, and rebuild before they look at the
 * entries. Ring, program state and placement services are global; the fixture sets them up and
 * clears them around each test.
 */
#include "plannerui/lesson_stack_model.h"

#include "placement/place_unit.h"
#include "placement/plan_commands.h"
#include "placement/placement_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using lessonstack::LessonStack;
using testing_support::CoupledPlan;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

namespace {

// Class 5a with a single-period maths unit of three hours, a double-period German unit and a
// coupled religion lesson with 5b; everything is placed before the stack opens.
class LessonStackTest : public ::testing::Test {
protected:
    LessonStackTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        bau = cp.teacher("Bau");
        k5a = cp.klasse("5a");
        k5b = cp.klasse("5b");
        const std::size_t ma = cp.subject("Ma");
        const std::size_t de = cp.subject("De");
        const std::size_t re = cp.subject("Re");
        maths = cp.unit(mei, k5a, ma, 3);
        german = cp.unit(sch, k5a, de, 2);
        // Makes the two hours one block: placing it at period 3 also fills period 4, and taking it
        // out clears both.
        plan().unit(german)->Blockgroesse = 2;
        religionA = cp.unit(bau, k5a, re, 1);
        religionB = cp.unit(mei, k5b, re, 1);
        cp.couple({religionA, religionB});
        // Ordering may renumber units. The coupled pair was created last, so that the numbers kept
        // in the fixture stay valid.
        ReorderUnitsByCoupling(plan());
        programState().AktuellerPlan = &plan();
        placeAt(maths, slot(1, 1));
        placeAt(maths, slot(2, 1));
        placeAt(maths, slot(3, 1));
        placeAt(german, slot(1, 3));
        placeAt(religionA, slot(4, 2));
        // Drops the records of the placements above, so that a test's history begins with its own
        // steps.
        ClearUndoRing();
    }
    ~LessonStackTest() override
    {
        // The stack is closed first, while the ring and the program state it marks still exist.
        if (stack.IsOpen())
            stack.Stop();
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
        ResetPlacementServices();
    }

    tdaten2& plan() { return cp.plan(); }
    std::size_t slot(int day, int period) const { return cp.slot(day, period); }
    // A failed ASSERT returns from this helper only; the calling test or constructor runs on.
    void placeAt(std::size_t unit, std::size_t s)
    {
        ASSERT_TRUE(PlaceEntryFromList(plan(), 1, plan().unit(unit)->Klasse, static_cast<std::int32_t>(unit), s, true));
    }
    void takeOut(std::size_t s) { ASSERT_TRUE(RemoveEntryAt(plan(), 1, k5a, s).changed); }
    // 0 is a free slot, a positive value the number of the unit that stands there.
    int classEntry(std::size_t s) { return plan().schoolClass(k5a)->Plan[s]; }
    void rebuild() { stack.Rebuild(plan(), 1); }

    testing_support::ScriptedDialogs dialogs;
    CoupledPlan cp;
    LessonStack stack;
    std::size_t mei = 0, sch = 0, bau = 0, k5a = 0, k5b = 0;
    std::size_t maths = 0, german = 0, religionA = 0, religionB = 0;
};

// Start sets the stack bit in both info words, the one for removals and the one for placements,
// and new records carry it in Uinfo. After Stop, the placement into the slot just freed must give
// a record without the bit.
TEST_F(LessonStackTest, OpeningMarksNewRecordsAndClosingStopsIt)
{
    stack.Start(static_cast<int>(k5a), static_cast<int>(mei), 3);
    EXPECT_TRUE(placementServices().StapelAktiv);
    EXPECT_EQ(programState().UndoLoeschInfo & kUndoStapel, kUndoStapel);
    EXPECT_EQ(programState().UndoSetzInfo & kUndoStapel, kUndoStapel);
    takeOut(slot(1, 1));
    EXPECT_NE(programState().UndoRing->record(programState().UndoPosition).Uinfo & kUndoStapel, 0);
    stack.Stop();
    EXPECT_FALSE(placementServices().StapelAktiv);
    EXPECT_EQ(programState().UndoLoeschInfo & kUndoStapel, 0);
    EXPECT_EQ(programState().UndoSetzInfo & kUndoStapel, 0);
    placeAt(maths, slot(1, 1));
    EXPECT_EQ(programState().UndoRing->record(programState().UndoPosition).Uinfo & kUndoStapel, 0);
}

// Three lessons out, two back, then everything taken back: the plan matches its deep copy at
// every step, and the stack lists exactly what is still out.
TEST_F(LessonStackTest, TakesThreeOutPutsTwoBackAndUndoesAll)
{
    const auto start = CopyOf(plan());
    stack.Start(static_cast<int>(k5a), static_cast<int>(mei), 0);

    takeOut(slot(1, 1));
    takeOut(slot(1, 3)); // the double period goes whole
    takeOut(slot(4, 2)); // the coupled lesson
    rebuild();
    ASSERT_EQ(stack.Count(), 3);
    EXPECT_EQ(stack.Entries()[0].Code, static_cast<std::int32_t>(maths));
    EXPECT_EQ(stack.Entries()[1].Code, static_cast<std::int32_t>(german));
    // One entry stands for the whole block, so three removals give three entries although four
    // periods of 5a became free.
    EXPECT_EQ(stack.Entries()[1].Laenge, 2);
    EXPECT_EQ(stack.Entries()[2].Slot, slot(4, 2));
    EXPECT_EQ(classEntry(slot(1, 3)), 0);
    EXPECT_EQ(classEntry(slot(1, 4)), 0);
    const auto allOut = CopyOf(plan());

    // Back in other slots: the entries go although the slot differs.
    placeAt(german, slot(2, 3));
    placeAt(religionA, slot(5, 2));
    rebuild();
    ASSERT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.Entries()[0].Code, static_cast<std::int32_t>(maths));
    EXPECT_EQ(classEntry(slot(2, 3)), static_cast<int>(german));
    EXPECT_EQ(classEntry(slot(2, 4)), static_cast<int>(german));

    // One undo takes the last placement back: its entry returns.
    UndoLastStep(plan(), -1);
    rebuild();
    EXPECT_EQ(stack.Count(), 2);
    // Undo runs backwards: the religion lesson has already come out again, now the German block
    // leaves periods 3 and 4 of day 2, which restores the state of allOut.
    UndoLastStep(plan(), -1);
    rebuild();
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(PlanDifferences(plan(), *allOut), "");

    // Goes back past the three removals to the ring position noted at Start, so both position and
    // plan are those of the opening.
    stack.UndoAll(plan());
    rebuild();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(programState().UndoPosition, stack.UndoStart);
    EXPECT_EQ(PlanDifferences(plan(), *start), "");
}

TEST_F(LessonStackTest, UndoTakesTheEntryAway)
{
    stack.Start(static_cast<int>(k5a), 0, 0);
    takeOut(slot(1, 1));
    const auto before = CopyOf(plan());
    takeOut(slot(2, 1));
    rebuild();
    EXPECT_EQ(stack.Count(), 2);
    UndoLastStep(plan(), -1);
    rebuild();
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

// A move takes a lesson out and puts it in again. Counted as a removal it would add an entry,
// counted as a placement it would use up the open maths entry; the one entry from day 1 must stay
// as it is.
TEST_F(LessonStackTest, AMoveAddsNoEntryAndConsumesNone)
{
    stack.Start(static_cast<int>(k5a), 0, 0);
    takeOut(slot(1, 1));
    ASSERT_TRUE(MoveLesson(plan(), 1, k5a, static_cast<std::int32_t>(maths), slot(2, 1), slot(2, 2), false));
    rebuild();
    ASSERT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.Entries()[0].Slot, slot(1, 1));
}

TEST_F(LessonStackTest, PlacingPrefersTheEntryOfTheSameSlot)
{
    stack.Start(static_cast<int>(k5a), 0, 0);
    takeOut(slot(1, 1));
    takeOut(slot(2, 1));
    takeOut(slot(3, 1));
    // The three open entries all have the same code, so the slot decides: placing on day 2 uses up
    // the middle entry, not the oldest.
    placeAt(maths, slot(2, 1));
    rebuild();
    ASSERT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Entries()[0].Slot, slot(1, 1));
    EXPECT_EQ(stack.Entries()[1].Slot, slot(3, 1));
    // Elsewhere the oldest entry goes.
    placeAt(maths, slot(5, 5));
    rebuild();
    ASSERT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.Entries()[0].Slot, slot(3, 1));
}

TEST_F(LessonStackTest, LinesShowUnitsBlocksCouplingsAndSpecialEntries)
{
    // Locked before Start, so only the later removal of the lock belongs to the stack.
    ASSERT_TRUE(BlockSlot(plan(), 1, k5a, slot(5, 1)).changed);
    stack.Start(static_cast<int>(k5a), 0, 0);
    takeOut(slot(1, 1));
    takeOut(slot(1, 3));
    takeOut(slot(4, 2));
    takeOut(slot(5, 1)); // the lock
    rebuild();
    ASSERT_EQ(stack.Count(), 4);
    const std::vector<std::string> lines = stack.Lines(plan());
    EXPECT_EQ(lines[0].substr(0, 1), " ");
    EXPECT_EQ(lines[0].find(" ab "), std::string::npos);
    EXPECT_NE(lines[1].find(" ab "), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 4), " (2)") << lines[1];
    EXPECT_EQ(lines[2].substr(0, 1), "*") << lines[2];
    // The lock is special hour 1: its short name, the class, the slot.
    EXPECT_EQ(stack.Entries()[3].Code, -1);
    EXPECT_EQ(stack.Entries()[3].Art, 1);
    EXPECT_NE(lines[3].find("5a"), std::string::npos) << lines[3];
    // Every unit line has the same width up to the slot, so the lines stay in columns.
    EXPECT_EQ(lines[0].substr(11, 3), "   ");
    // The newest lesson that is a unit, skipping the lock.
    EXPECT_EQ(stack.NewestUnitEntry(), 2);
}

TEST_F(LessonStackTest, RefusesEntriesBeyondItsCapacity)
{
    stack.Start(static_cast<int>(k5a), 0, 0);
    // 102 removal records, as a long batch session leaves them.
    for (int i = 0; i < 102; ++i) {
        // The records are written by hand without touching the plan; the info word brings the
        // stack bit along.
        TUndoEintrag* r = StartUndoRecord(programState().UndoLoeschInfo | kUndoStart);
        ASSERT_NE(r, nullptr);
        r->un_eintrag = static_cast<std::int32_t>(maths);
        r->ts = static_cast<std::uint8_t>(slot(1, 1));
    }
    // Queued before Rebuild, which raises the message. It must come once, not for each record too
    // many.
    dialogs.answer(platform::Button::Ok, lessonstack::kFullMessage);
    rebuild();
    EXPECT_EQ(stack.Count(), lessonstack::kCapacity);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(LessonStackTest, WithoutRecordsSinceOpeningTheStackStaysEmpty)
{
    stack.Start(static_cast<int>(k5a), 0, 0);
    rebuild();
    EXPECT_EQ(stack.Count(), 0);
    stack.UndoAll(plan());
    EXPECT_EQ(stack.Count(), 0);
    // Without a ring a removal leaves nothing to read, and Rebuild must still give an empty stack.
    FreeUndoRing();
    RemoveEntryAt(plan(), 1, k5a, slot(1, 1));
    rebuild();
    EXPECT_EQ(stack.Count(), 0);
}

} // namespace
