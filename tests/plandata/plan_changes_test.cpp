/*
 * Checks that placing, clearing and displacing lessons in a timetable plan keeps teachers,
 * classes, rooms and counters in step, and that undo restores the earlier state. A typical test
 * builds a small plan, copies it with CopyOf, makes a change, calls UndoLastStep and expects
 * PlanDifferences to return an empty string. Changes made while an UndoAction is open and then
 * committed are taken back by one undo step; a placement called without one forms a step of its
 * own. The undo ring is reached through programState() and not through the plan, so it outlives a
 * test's plan, and tests have to create and free it themselves.
 */
#include "plandata/plan_changes.h"

#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace korva;
using testing_support::CopyOf;
using testing_support::CoupledPlan;
using testing_support::PlanDifferences;

namespace {

// Teachers A, B, C teach the coupling K (A 5a, B 5b, C 5a); D teaches 5b alone.
class PlanChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ring must exist before the first recorded change. A new ring stands at position 1000
        // and its first record goes to index 1, which the position checks below rely on.
        ASSERT_TRUE(CreateUndoRing());
        a = f.teacher("A");
        b = f.teacher("B");
        c = f.teacher("C");
        d = f.teacher("D");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        r1 = f.room("R1");
        r2 = f.room("R2");
        r3 = f.room("R3");
        const std::size_t sport = f.subject("Sp");
        const std::size_t mathe = f.subject("M");
        u1 = f.unit(a, k5a, sport);
        u2 = f.unit(b, k5b, sport);
        u3 = f.unit(c, k5a, sport);
        u4 = f.unit(d, k5b, mathe);
        // Joins the three units into one ring, so a change started from any of them reaches the
        // other two. u4 stays outside and competes with u2 for class 5b.
        f.couple({u1, u2, u3});
    }
    void TearDown() override { FreeUndoRing(); }

    tdaten2& plan() { return f.plan(); }
    // An entry of 0 means a free slot, a positive value is the number of the unit taught there,
    // and a negative value is a special entry such as -5 or -13.
    int teacherEntry(std::size_t t, std::size_t s) { return plan().teacher(t)->Plan[s]; }
    int classEntry(std::size_t k, std::size_t s) { return plan().schoolClass(k)->Plan[s]; }
    const TRaumbelegung& occupation(std::size_t r, std::size_t s) { return plan().room(r)->Belegung[s]; }

    // Places u4 with room R3 at the slot as one finished action.
    void placeMathsWithRoom(std::size_t s)
    {
        // Holds the placement and the room assignment together. Without it they would not count as
        // the single two-record action that a later test expects to find in the ring.
        const UndoAction action;
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u4, s, 1));
        AssignRoomAtSlot(plan(), r3, d, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
        action.commit();
    }

    CoupledPlan f;
    std::size_t a = 0, b = 0, c = 0, d = 0, k5a = 0, k5b = 0, r1 = 0, r2 = 0, r3 = 0;
    std::size_t u1 = 0, u2 = 0, u3 = 0, u4 = 0;
};

TEST_F(PlanChangesTest, PlacingACouplingWritesEveryTeacherAndClassOfTheRing)
{
    const std::size_t s = f.slot(1, 2), next = f.slot(1, 3);
    // Starts from u2, the middle unit, to show that the entries of u1 and u3 follow whichever
    // member is named. The length 2 covers hours 2 and 3 of the day.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u2, s, 2));

    for (std::size_t slot : {s, next}) {
        EXPECT_EQ(teacherEntry(a, slot), static_cast<int>(u1));
        EXPECT_EQ(teacherEntry(b, slot), static_cast<int>(u2));
        EXPECT_EQ(teacherEntry(c, slot), static_cast<int>(u3));
        EXPECT_EQ(classEntry(k5b, slot), static_cast<int>(u2));
        // 5a takes part through both u1 and u3, but a class plan holds one number per slot, so
        // either unit is a correct entry.
        EXPECT_TRUE(classEntry(k5a, slot) == static_cast<int>(u1) || classEntry(k5a, slot) == static_cast<int>(u3));
    }
    for (std::size_t u : {u1, u2, u3})
        EXPECT_EQ(plan().unit(u)->Verplant, 2);
    EXPECT_EQ(plan().teacher(a)->VerplanteStunden, 2);
    EXPECT_EQ(plan().schoolClass(k5a)->VerplanteStunden, 2) << "two units of 5a, one lesson of the class";
    // Records are counted per slot and not per unit: three units over two slots give two records.
    // The first carries the start and closing flags, the last the end flag.
    EXPECT_EQ(CountUndoActionRecords(), 2);
    EXPECT_EQ(programState().UndoRing->record(1).Uinfo, kUndoVerplant | kUndoStart | kUndoAbschluss);
    EXPECT_EQ(programState().UndoRing->record(2).Uinfo, kUndoVerplant | kUndoEnde);
}

TEST_F(PlanChangesTest, UndoOfACouplingPlacedWithSharedRoomsRestoresThePlanExactly)
{
    const auto before = CopyOf(plan());
    const std::size_t s = f.slot(1, 2), next = f.slot(1, 3);
    const UndoAction action;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, s, 2));
    for (std::size_t slot : {s, next}) {
        AssignRoomAtSlot(plan(), r1, a, slot, 0, kRoomUndoRecord | kRoomUndoAdvance);
        AssignRoomAtSlot(plan(), r2, b, slot, 0, kRoomUndoRecord | kRoomUndoAdvance);
        // C joins A in R1. kRoomModeAdd keeps the occupation already there, so the room counts two
        // users and still names A as its teacher.
        AssignRoomAtSlot(plan(), r1, c, slot, kRoomModeAdd, kRoomUndoRecord | kRoomUndoAdvance);
    }
    action.commit();
    EXPECT_EQ(occupation(r1, s).Lehrer, static_cast<int>(a));
    EXPECT_EQ(occupation(r1, s).Anzahl, 2);
    // Proves that the action really changed the plan; otherwise the comparison after the undo
    // could pass without anything having been restored.
    ASSERT_NE(PlanDifferences(plan(), *before), "");

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    // Back at the position of a fresh ring, so the placement and all six room assignments went in
    // one step.
    EXPECT_EQ(programState().UndoPosition, 1000);
}

TEST_F(PlanChangesTest, RemovingACouplingWithSharedRoomsAndUndoingItRestoresThePlanExactly)
{
    const std::size_t s = f.slot(2, 4);
    {
        const UndoAction action;
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, s, 1));
        AssignRoomAtSlot(plan(), r1, a, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
        // B shares R1 with A and is then assigned to R2 as well, so the removal has to release a
        // shared room and several rooms of one coupling.
        AssignRoomAtSlot(plan(), r1, b, s, kRoomModeAdd, kRoomUndoRecord | kRoomUndoAdvance);
        AssignRoomAtSlot(plan(), r2, b, s, kRoomModeAdd, kRoomUndoRecord | kRoomUndoAdvance);
        AssignRoomAtSlot(plan(), r3, c, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
        action.commit();
    }
    // Fixed before the copy is taken, so the mark belongs to the state that undo has to reproduce.
    FixUnitAtSlot(plan(), u1, s);
    const auto placed = CopyOf(plan());

    const UndoAction removal;
    // Starts from u3 although the placement started from u1; the whole coupling must go either
    // way.
    RemoveCouplingAtSlot(plan(), u3, s, true, true);
    removal.commit();
    for (std::size_t t : {a, b, c})
        EXPECT_EQ(teacherEntry(t, s), 0);
    EXPECT_EQ(occupation(r1, s), TRaumbelegung{});
    EXPECT_FALSE(IsSetMember(s, plan().teacher(a)->FixierteSlots)) << "no mark is left for the next lesson";
    // The removal deletes the mark from the plan, so the undo record has to carry it for the
    // lesson to come back fixed.
    EXPECT_EQ(programState().UndoRing->record(programState().UndoPosition).Uinfo & kUndoFixiert, kUndoFixiert);

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *placed), "");
}

TEST(PlanChangesTeacherWithTwoUnits, UndoOfARemovalGivesTheTeacherTheUnitHeHeld)
{
    // A teaches the coupling in 5a and 5b; his plan shows one of the two units, and undo must
    // bring back that one, whichever unit the removal started from.
    ASSERT_TRUE(CreateUndoRing());
    CoupledPlan f;
    const std::size_t a = f.teacher("A"), b = f.teacher("B");
    const std::size_t k5a = f.klasse("5a", 5), k5b = f.klasse("5b", 5);
    const std::size_t ma = f.subject("M");
    const std::size_t ofA5a = f.unit(a, k5a, ma), ofA5b = f.unit(a, k5b, ma), ofB = f.unit(b, k5b, ma);
    f.couple({ofA5a, ofB, ofA5b});
    const std::size_t s = f.slot(1, 1);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), ofA5a, s, 1));
    // Sets the entry directly to the 5b unit, so the expected value does not depend on which of
    // A's two units the placement happened to write.
    f.plan().teacher(a)->Plan[s] = static_cast<std::int16_t>(ofA5b);
    const auto placed = CopyOf(f.plan());
    // Each pass ends with an undo back to the placed state, which is what lets the next pass
    // remove the same coupling from another starting unit.
    for (std::size_t start : {ofA5a, ofB, ofA5b}) {
        const UndoAction removal;
        RemoveCouplingAtSlot(f.plan(), start, s, true, true);
        removal.commit();
        EXPECT_EQ(f.plan().teacher(a)->Plan[s], 0);
        UndoLastStep(f.plan(), -1);
        EXPECT_EQ(PlanDifferences(f.plan(), *placed), "") << start;
    }
    FreeUndoRing();
}

TEST_F(PlanChangesTest, ADisplacedLessonComesBackWithItsRoomWhenThePlacementIsUndone)
{
    const std::size_t s = f.slot(3, 1);
    placeMathsWithRoom(s);
    const auto before = CopyOf(plan());

    // u1 itself has no clash, but its partner u2 needs 5b, where u4 is placed. Displacing u4,
    // freeing R3 and placing the coupling form one step, so a single undo reverses all of it.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, s, 1));
    EXPECT_EQ(teacherEntry(d, s), 0) << "the other coupling left the class 5b";
    EXPECT_EQ(classEntry(k5b, s), static_cast<int>(u2));
    EXPECT_EQ(occupation(r3, s), TRaumbelegung{});

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    EXPECT_EQ(CountUndoActionRecords(), 2) << "the older action stays: its placement and its room";
}

TEST_F(PlanChangesTest, AFixedLessonInTheWayRefusesThePlacementAndLeavesThePlanAsItWas)
{
    const std::size_t s = f.slot(3, 1);
    placeMathsWithRoom(s);
    // The mark is set through the class plan, yet it also blocks the coupling started from A's
    // unit and the clearing requested through teacher D.
    FixClassLessonAtSlot(plan(), k5b, s);
    const auto before = CopyOf(plan());
    // Compared after both refusals: a record written for a change that never happened would make
    // the next undo act on the wrong step.
    const std::int32_t position = programState().UndoPosition;

    EXPECT_FALSE(PlaceCouplingBlockWithUndo(plan(), u1, s, 1));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    EXPECT_EQ(programState().UndoPosition, position);
    EXPECT_EQ(ClearPlanEntryWithUndo(plan(), 2, d, s), ClearOutcome::Fixed);
    EXPECT_EQ(programState().UndoPosition, position) << "a refused clearing records nothing";
}

TEST_F(PlanChangesTest, EveryClearingIsTakenBackExactly)
{
    const std::size_t s = f.slot(2, 3);
    // One scenario of the loop below: setUp builds the state to return to, clear makes the change
    // to be undone, and check looks at the result before the undo.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> clear;
        std::function<void()> check;
    };
    // The lambdas capture by reference and read members such as a, k5b and r1 when they are
    // called, so they see the values assigned by the SetUp call inside the loop. The second
    // argument of the clearing and writing calls picks the plan: 1 class, 2 teacher, 3 room.
    const std::vector<Case> cases = {
        {"a special hour with a room and a duty during the period",
         [&] {
             WriteSpecialEntryWithUndo(plan(), 2, a, s, -5);
             AssignRoomAtSlot(plan(), r2, a, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
             // The duty is written straight into the plan, linked both ways: the duty names
             // teacher A, and A's own list marks duty 1. Clearing the hour must also take A off
             // the duty.
             plan().Aufsichten[1] = TAufsicht{};
             plan().Aufsichten[1].Lage = 1;
             plan().Aufsichten[1].Slot = static_cast<std::uint8_t>(s);
             plan().Aufsichten[1].Lehrer = static_cast<std::uint16_t>(a);
             plan().AufsichtenZahl = 1;
             plan().teacher(a)->Aufsichten[1] = 1;
         },
         [&] { EXPECT_EQ(ClearPlanEntryWithUndo(plan(), 2, a, s), ClearOutcome::Cleared); },
         [&] {
             EXPECT_EQ(teacherEntry(a, s), 0);
             EXPECT_EQ(plan().Aufsichten[1].Lehrer, 0);
             EXPECT_EQ(occupation(r2, s), TRaumbelegung{});
         }},
        {"a lesson in a class plan, with its whole coupling",
         [&] { PlaceCouplingBlockWithUndo(plan(), u1, s, 1); },
         [&] { EXPECT_EQ(ClearPlanEntryWithUndo(plan(), 1, k5b, s), ClearOutcome::Cleared); },
         [&] {
             EXPECT_EQ(teacherEntry(c, s), 0);
             EXPECT_EQ(classEntry(k5a, s), 0);
         }},
        {"a blocked room",
         [&] { WriteSpecialEntryWithUndo(plan(), 3, r1, s, -1); },
         [&] { EXPECT_EQ(ClearPlanEntryWithUndo(plan(), 3, r1, s), ClearOutcome::Cleared); },
         [&] { EXPECT_EQ(occupation(r1, s), TRaumbelegung{}); }},
        {"a room used by two teachers",
         [&] {
             PlaceCouplingBlockWithUndo(plan(), u1, s, 1);
             AssignRoomAtSlot(plan(), r1, a, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
             AssignRoomAtSlot(plan(), r1, c, s, kRoomModeAdd, kRoomUndoRecord | kRoomUndoAdvance);
         },
         [&] { EXPECT_EQ(ClearPlanEntryWithUndo(plan(), 3, r1, s), ClearOutcome::Cleared); },
         [&] {
             // Clearing through the room releases it for both users, A and C, while their lessons
             // keep their slots.
             EXPECT_EQ(occupation(r1, s), TRaumbelegung{});
             EXPECT_EQ(plan().teacher(c)->Raeume[s].Anzahl, 0);
             EXPECT_EQ(teacherEntry(c, s), static_cast<int>(u3)) << "the lessons stay";
         }},
        {"the directorate hour of every member",
         [&] {
             // Only A and D get the function, and both hold -7 in this slot. Clearing D's entry
             // must clear A's too.
             plan().teacher(a)->Funktion = 1;
             plan().teacher(d)->Funktion = 1;
             plan().teacher(a)->Plan[s] = -7;
             plan().teacher(d)->Plan[s] = -7;
         },
         [&] { EXPECT_EQ(ClearPlanEntryWithUndo(plan(), 2, d, s), ClearOutcome::Cleared); },
         [&] {
             EXPECT_EQ(teacherEntry(a, s), 0);
             EXPECT_EQ(teacherEntry(d, s), 0);
         }},
        {"a special entry written over a lesson",
         [&] { PlaceCouplingBlockWithUndo(plan(), u4, s, 1); },
         [&] { EXPECT_TRUE(WriteSpecialEntryWithUndo(plan(), 1, k5b, s, -13)); },
         [&] {
             EXPECT_EQ(classEntry(k5b, s), -13);
             EXPECT_EQ(teacherEntry(d, s), 0);
             EXPECT_EQ(plan().unit(u4)->Verplant, 0);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CoupledPlan fresh;
        // Gives the case an empty plan, so SetUp can enter the same teachers, classes and units
        // again. The plan of the previous case is destroyed at the end of the pass.
        std::swap(f, fresh);
        SetUp();
        test.setUp();
        // Drops the records of the preparation, so the only step left to undo is the clearing
        // under test. The copy is taken afterwards and includes the prepared state.
        ClearUndoRing();
        const auto before = CopyOf(plan());

        const UndoAction action;
        test.clear();
        action.commit();
        test.check();
        ASSERT_TRUE(action.wroteRecords());

        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
}

TEST_F(PlanChangesTest, RemovingOneHourOfABlockUnitRemovesTheBlockWithStartAndEndRecords)
{
    TEinheit& block = *plan().unit(u4);
    block.Blockgroesse = 2;
    // Four weekly hours leave room for two blocks of two, at hours 1-2 and 3-4 of the same day.
    block.Wochenstunden = 4;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u4, f.slot(4, 1), 2));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u4, f.slot(4, 3), 2));
    const auto before = CopyOf(plan());

    const UndoAction action;
    // Names hour 4, the second half of the later block. The removal must find the block's start at
    // hour 3 and leave hours 1 and 2 alone.
    ASSERT_EQ(ClearPlanEntryWithUndo(plan(), 2, d, f.slot(4, 4)), ClearOutcome::Cleared);
    action.commit();
    EXPECT_EQ(teacherEntry(d, f.slot(4, 2)), static_cast<int>(u4)) << "the first block stays";
    EXPECT_EQ(teacherEntry(d, f.slot(4, 3)), 0);
    EXPECT_EQ(teacherEntry(d, f.slot(4, 4)), 0);
    ASSERT_EQ(CountUndoActionRecords(), 2);
    // The two placements fill records 1 to 4, so the removal writes 5 and 6: the start at
    // UndoPosition - 1 and the end at UndoPosition.
    EXPECT_EQ(programState().UndoRing->record(programState().UndoPosition - 1).Uinfo, kUndoGeloescht | kUndoStart | kUndoAbschluss);
    EXPECT_EQ(programState().UndoRing->record(programState().UndoPosition).Uinfo, kUndoGeloescht | kUndoEnde);

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(PlanChangesTest, RemovingACouplingThatIsNotThereRecordsNothing)
{
    const auto before = CopyOf(plan());
    // Three ways to miss: a unit not placed in the slot, a unit number the plan does not have, and
    // slot 0, which lies before the first slot. Each must leave plan and ring untouched.
    RemoveCouplingAtSlot(plan(), u1, f.slot(1, 1), true, true);
    RemoveLessonAtSlot(plan(), 9999, f.slot(1, 1));
    RemoveCouplingBlock(plan(), u1, 0);
    EXPECT_EQ(programState().UndoPosition, 1000);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST(PlanChangesWithoutRing, ChangeThePlanAllTheSame)
{
    // Makes sure no ring is left from an earlier test. Recording must then be skipped while the
    // plan changes still take effect.
    FreeUndoRing();
    CoupledPlan f;
    const std::size_t t = f.teacher("A");
    const std::size_t unit = f.unit(t, f.klasse("7a"), f.subject("D"));
    EXPECT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), unit, f.slot(1, 1), 1));
    EXPECT_EQ(f.plan().teacher(t)->Plan[f.slot(1, 1)], static_cast<int>(unit));
    EXPECT_EQ(ClearPlanEntryWithUndo(f.plan(), 2, t, f.slot(1, 1)), ClearOutcome::Cleared);
    EXPECT_EQ(f.plan().teacher(t)->Plan[f.slot(1, 1)], 0);
}

// 1200 actions wrap the ring: undoing 1000 actions brings back the plan as it was after the
// first 200, and the ring is then empty.
TEST(UndoRingWrap, UndoingEveryKeptActionReturnsToThePlanBeforeThem)
{
    ASSERT_TRUE(CreateUndoRing());
    CoupledPlan f;
    std::vector<std::size_t> units;
    for (int i = 0; i < 30; ++i) {
        // Every unit gets its own teacher, class and subject, so no placement displaces another
        // and each action needs just one record. The 40 weekly hours allow one lesson in each of
        // the 40 slots.
        const std::size_t t = f.teacher("L" + std::to_string(i));
        units.push_back(f.unit(t, f.klasse("K" + std::to_string(i)), f.subject("F" + std::to_string(i)), 40));
    }
    std::unique_ptr<tdaten2> after200;
    int actions = 0;
    for (std::size_t s = 1; s <= 40; ++s)
        for (std::size_t unit : units) {
            ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), unit, s, 1));
            // 30 units per slot make 180 actions after six slots, so the 200th falls on the 20th
            // unit in slot 7. Actions 201 to 1200 are the 1000 the ring still holds.
            if (++actions == 200)
                after200 = CopyOf(f.plan());
        }
    ASSERT_EQ(actions, 1200);
    for (int i = 0; i < 1000; ++i)
        UndoLastStep(f.plan(), -1);
    EXPECT_EQ(PlanDifferences(f.plan(), *after200), "");
    EXPECT_EQ(CountUndoActionRecords(), 0);
    // One undo more than the ring can serve: on an empty ring it must leave the plan unchanged and
    // not replay an old record.
    UndoLastStep(f.plan(), -1);
    EXPECT_EQ(PlanDifferences(f.plan(), *after200), "");
    FreeUndoRing();
}

} // namespace
