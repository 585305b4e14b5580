/*
 * Runs the plan-editing commands against a small school and checks both the plan and the undo ring
 * they leave behind. A typical test places lessons, copies the plan, runs a command with scripted
 * dialog answers, and compares entries, cross-plan agreement and the flag words of the newest
 * action. It then calls UndoLastStep and expects the copied plan back. The plan in f and the
 * global programState() with its ring are shared by these steps, so loops undo and clear the ring
 * after a case; otherwise the next one would start from a changed plan or read older records.
 */
#include "placement/plan_commands.h"

#include "placement/undo_dialog_logic.h"
#include "placement/plan_removal.h"

#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/undo_ring.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"

#include <functional>
#include <string>
#include <vector>

using namespace korva;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// The commands take the kind of plan as one of these numbers followed by an index, which counts
// classes, teachers or rooms depending on the kind. The same index therefore means something
// different once the kind changes.
constexpr std::uint8_t ClassPlan = 1, TeacherPlan = 2, RoomPlan = 3;

// A (5a) and B (5b) teach a coupled sport lesson, C maths in 5a (4 hours), D German in 5b in
// doubles (block size 2); the rooms R1 and R2.
class PlanCommandsTest : public placing_testing::TwoClassSchoolTest {
protected:
    // Builds on the base set-up, which creates the undo ring and numbers the teachers and classes.
    void SetUp() override
    {
        // Has to run first: the units below take the numbers a to d, k5a and k5b, which are still
        // 0 until the base has filled them.
        TwoClassSchoolTest::SetUp();
        r1 = f.room("R1");
        r2 = f.room("R2");
        ua = f.unit(a, k5a, f.subject("Sp"));
        ub = f.unit(b, k5b, f.subject("Sp"));
        // From here on the two units are placed, moved and removed together: placing ua also fills
        // the plans of B and 5b with ub.
        f.couple({ua, ub});
        m = f.unit(c, k5a, f.subject("M"), 4);
        de = f.unit(d, k5b, f.subject("D"), 4);
        // Makes German a lesson of double periods, which the move test needs to see a two-period
        // block travel as a whole.
        unit(de).Blockgroesse = 2;
        BuildRoomSpecialHourSet(plan());
    }

    // The flag words of the newest action, oldest first.
    std::vector<std::uint16_t> newestAction() const
    {
        // One word per record of the newest action. With no record the vector is empty, so a
        // caller has to check the size before it uses front().
        std::vector<std::uint16_t> words(static_cast<std::size_t>(CountUndoActionRecords()));
        std::int32_t p = programState().UndoPosition;
        // Walks back from the newest record while filling the vector from its end. The ring counts
        // from 1 and wraps: with UndoPosition 2 and three records it reads 2, 1 and kUndoRingSize
        // into words[2], words[1] and words[0].
        for (auto it = words.rbegin(); it != words.rend(); ++it, p = p <= 1 ? kUndoRingSize : p - 1)
            *it = programState().UndoRing->record(p).Uinfo;
        return words;
    }
    // Counts the words that share at least one bit with the mask, so pass a single flag; a mask of
    // two flags would also count words that carry just one of them.
    static int countWith(const std::vector<std::uint16_t>& words, std::uint16_t bit)
    {
        int n = 0;
        for (std::uint16_t w : words)
            n += (w & bit) != 0;
        return n;
    }

    // Unit and room numbers start at 1, so 0 means not yet set.
    std::size_t r1 = 0, r2 = 0, ua = 0, ub = 0, m = 0, de = 0;
};

// Moves a single lesson, a coupling and a double, each through a different unit, and reads the
// order of the records from the flag words. The double goes from periods 3 and 4 to 7 and 8.
TEST_F(PlanCommandsTest, AMoveIsOneActionWhoseRemovalCarriesThePlacedAgainFlag)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::size_t index;
        std::size_t unit;
        int fromPeriod, toPeriod;
        int length; // the block the move takes along
    } cases[] = {
        {"maths in the class plan", ClassPlan, 0, 0, 2, 6, 1},
        {"the coupling in the teacher plan", TeacherPlan, 0, 0, 1, 5, 1},
        {"a double in the class plan", ClassPlan, 0, 0, 3, 7, 2},
    };
    // The numbers of units and plans come from SetUp, so the zeros in the table are replaced here
    // before the loop reads them.
    cases[0].index = k5a, cases[0].unit = m;
    cases[1].index = b, cases[1].unit = ub;
    cases[2].index = k5b, cases[2].unit = de;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), k.unit, slot(1, k.fromPeriod), k.length));
        // Copied after the placing and before the move, so the comparison below proves that undo
        // returns the lesson to its old slot and not merely that it vanished from the new one.
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;

        // The last argument chooses between move (false) and copy (true). The entry is passed as a
        // signed number because the same parameter type also carries negative codes such as -3.
        ASSERT_TRUE(MoveLesson(plan(), k.kind, k.index, static_cast<std::int32_t>(k.unit), slot(1, k.fromPeriod),
                               slot(1, k.toPeriod), false));

        EXPECT_EQ(GetEntityEntryAtSlot(plan(), slot(1, k.fromPeriod), k.kind, k.index), 0);
        EXPECT_NE(GetEntityEntryAtSlot(plan(), slot(1, k.toPeriod), k.kind, k.index), 0);
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        const std::vector<std::uint16_t> words = newestAction();
        // Each period needs at least one removal and one placing record: 2 for a single lesson, 4
        // for the double. Being an ASSERT, it also keeps front() below from reading an empty
        // vector.
        ASSERT_GE(words.size(), 2u * k.length);
        // The removal comes first: it keeps the one action mark and says its lesson was placed
        // again; the placing that follows carries neither.
        EXPECT_EQ(words.front() & 3, kUndoGeloescht);
        // Together with the counts of one below, this pins both flags to the oldest record alone.
        // For the double, even the second removal must not carry them.
        EXPECT_TRUE(words.front() & kUndoAbschluss);
        EXPECT_TRUE(words.front() & kUndoWiederverplant);
        EXPECT_EQ(countWith(words, kUndoAbschluss), 1);
        EXPECT_EQ(countWith(words, kUndoWiederverplant), 1);

        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "") << "one undo takes the whole move back";
        // Takes back the placing from the top of the loop, so the next case finds Monday empty
        // again.
        UndoLastStep(plan(), -1);
        ClearUndoRing();
    }
}

// Contrasts copy and move: the copy leaves the source in place and writes a single placing record,
// while a refused command must leave neither a changed plan nor a record.
TEST_F(PlanCommandsTest, ACopyIsAPlacingOfItsOwnAndARefusedMoveChangesNothing)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(2, 2), 1));
    const auto placedOnce = CopyOf(plan());
    {
        ScriptedDialogs dialogs;
        ASSERT_TRUE(MoveLesson(plan(), ClassPlan, k5a, static_cast<std::int32_t>(m), slot(2, 2), slot(3, 2), true));
        EXPECT_EQ(classEntry(k5a, slot(2, 2)), static_cast<int>(m));
        EXPECT_EQ(classEntry(k5a, slot(3, 2)), static_cast<int>(m));
        const std::vector<std::uint16_t> words = newestAction();
        ASSERT_EQ(words.size(), 1u);
        // Masks four flags at once, so the comparison also proves that the removal flag and the
        // placed-again flag are absent.
        EXPECT_EQ(words[0] & (kUndoGeloescht | kUndoVerplant | kUndoAbschluss | kUndoWiederverplant),
                  kUndoVerplant | kUndoAbschluss)
            << "the copy keeps its own mark";
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*placedOnce, plan()), "");
    }
    // All four hours placed: a copy is refused as full, a move onto a fixed lesson is refused.
    for (int p : {3, 4, 5})
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(2, p), 1));
    // The coupling includes 5a, so this slot is taken in the very class plan the lesson is about
    // to be moved into. Fixing it is what makes the target refuse.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(4, 1), 1));
    FixUnitAtSlot(plan(), ua, slot(4, 1));
    const auto full = CopyOf(plan());
    // Taken after the last placing, so a record left over from either refused command would show
    // as a different position.
    const std::int32_t position = programState().UndoPosition;
    {
        ScriptedDialogs dialogs;
        // The umlaut is given as a single byte. A hex escape runs on through following hex digits;
        // it ends here because n is not one, but before a letter from a to f the literal would
        // have to be split.
        dialogs.answer(platform::Button::Ok, "vollst\xE4ndig verplant");
        // The target is fixed as well, yet the expected message is the one about the full unit:
        // with 4 of 4 hours placed, a copy would need a fifth.
        EXPECT_FALSE(MoveLesson(plan(), ClassPlan, k5a, static_cast<std::int32_t>(m), slot(2, 2), slot(4, 1), true));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "fixiert");
        // A move needs no spare hour, so the full count does not matter and the fixed target is
        // the reason given.
        EXPECT_FALSE(MoveLesson(plan(), ClassPlan, k5a, static_cast<std::int32_t>(m), slot(2, 2), slot(4, 1), false));
    }
    EXPECT_EQ(PlanDifferences(*full, plan()), "");
    EXPECT_EQ(programState().UndoPosition, position) << "nothing is left in the ring";
}

// Asks about a slot where 5a already has maths, with the grids switched off and on, for a room
// plan and for a lock code. The answer is yes each time, and asking must have no side effect.
TEST_F(PlanCommandsTest, TheTimeGridCheckLeavesThePlanAndTheRingAsTheyWere)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(1, 1), 1));
    const std::int32_t position = programState().UndoPosition;
    struct Case {
        bool gridsOn;
        std::uint8_t kind;
        std::int32_t entry;
    } cases[] = {{false, ClassPlan, 0}, {true, ClassPlan, 0}, {true, RoomPlan, 0}, {true, ClassPlan, kEintragBlockiert}};
    cases[0].entry = cases[1].entry = cases[2].entry = static_cast<std::int32_t>(ua);
    for (const Case& k : cases) {
        plan().ZeitrasterAktiv = k.gridsOn;
        // Copied after the grid switch is set, so that the switch itself cannot count as a
        // difference.
        const auto before = CopyOf(plan());
        EXPECT_TRUE(TimeGridAllowsEntry(plan(), k.kind, k5a, k.entry, slot(1, 1)));
        EXPECT_EQ(PlanDifferences(*before, plan()), "");
        EXPECT_EQ(programState().UndoPosition, position);
    }
}

// Runs a table of slot commands from the same starting plan. Those that change something must
// leave exactly one closed action; those with nothing to do must leave the plan alone.
TEST_F(PlanCommandsTest, SlotCommandsAreOneActionEachAndUndoTakesThemBack)
{
    struct Case {
        const char* name;
        std::function<PlanCommandResult()> command;
        bool changed;
        const char* question = nullptr; // the question the command asks, answered yes
    };
    // The lambdas only run inside the loop, so the table can be built before the lesson and the
    // room they act on exist.
    const std::vector<Case> cases{
        {"remove the lesson", [this] { return RemoveEntryAt(plan(), ClassPlan, k5a, slot(1, 1)); }, true},
        {"remove from an empty slot", [this] { return RemoveEntryAt(plan(), ClassPlan, k5a, slot(3, 3)); }, false},
        {"block the lesson's slot", [this] { return BlockSlot(plan(), ClassPlan, k5a, slot(1, 1)); }, true,
         "wirklich l\xF6schen (\xE4ndern)?"},
        {"block a free slot", [this] { return BlockSlot(plan(), TeacherPlan, c, slot(4, 4)); }, true},
        {"range of the day",
         [this] {
             // The result is filled in by hand here and in the two lock cases below. For them the
             // proof of a change lies in the ring position and in the plan comparison.
             ClearSlotRange(plan(), ClassPlan, k5a, 1, plan().SlotZahl, 1);
             return PlanCommandResult{true, true};
         },
         true},
        {"lock the afternoons",
         [this] {
             // Starts at the first slot after the morning ones.
             LockFreeSlotsFrom(plan(), ClassPlan, k5a, plan().MorgenSlotZahl + 1, true);
             return PlanCommandResult{true, true};
         },
         true},
        {"lock the day",
         [this] {
             LockDayOfSlot(plan(), TeacherPlan, c, slot(2, 1));
             return PlanCommandResult{true, true};
         },
         true},
        {"free the room of its occupant", [this] { return ClearRoomOccupant(plan(), r1, slot(1, 1), false); }, true},
        {"free an empty room", [this] { return ClearRoomOccupant(plan(), r2, slot(1, 1), true); }, false},
        {"slot outside the plan", [this] { return RemoveEntryAt(plan(), ClassPlan, k5a, 0); }, false},
    };
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(1, 1), 1));
    AssignRoomAtSlot(plan(), r1, c, slot(1, 1), 0, 0);
    // Drops the records of the set-up, so that the ring starts empty and an undo in the loop can
    // only reach the command under test.
    ClearUndoRing();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;
        // An answer is scripted just for the case that expects a question: blocking a slot that
        // holds a lesson.
        if (k.question)
            dialogs.answer(platform::Button::Yes, k.question);
        const PlanCommandResult result = k.command();
        // A cleared ring is taken to stand at kUndoRingSize, so any other position means that a
        // record was written. A changing command has to show both signs; for the others it is
        // enough that one is missing.
        EXPECT_EQ(result.changed && programState().UndoPosition != kUndoRingSize, k.changed);
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        if (k.changed) {
            EXPECT_NE(PlanDifferences(*before, plan()), "");
            EXPECT_EQ(countWith(newestAction(), kUndoAbschluss), 1);
            UndoLastStep(plan(), -1);
        }
        // Serves both kinds of case: after the undo, or after a command that did nothing, the plan
        // must equal the copy. This also hands the next case an unchanged start.
        EXPECT_EQ(PlanDifferences(*before, plan()), "");
        ClearUndoRing();
    }
}

// The last argument selects the scope: 1 acts on the lesson at the slot, 2 on the whole plan of
// the given class or teacher, and 3, used for releasing, on everything. With 2 and 3 the tests
// pass slot 0.
TEST_F(PlanCommandsTest, FixingTogglesTheLessonOrFixesThePlanAndReleasingUndoesIt)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(1, 1), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 2), 1));
    const std::int32_t position = programState().UndoPosition;
    EXPECT_TRUE(FixLessons(plan(), ClassPlan, k5a, slot(1, 1), 1));
    EXPECT_TRUE(IsClassLessonFixed(plan(), k5a, slot(1, 1)));
    EXPECT_TRUE(FixLessons(plan(), ClassPlan, k5a, slot(1, 1), 1));
    EXPECT_FALSE(IsClassLessonFixed(plan(), k5a, slot(1, 1))) << "a second fix releases";
    EXPECT_TRUE(FixLessons(plan(), TeacherPlan, a, 0, 2));
    EXPECT_TRUE(IsTeacherLessonFixed(plan(), a, slot(1, 2)));
    // Fixing the plan of A must not reach maths, which belongs to C.
    EXPECT_FALSE(IsClassLessonFixed(plan(), k5a, slot(1, 1)));
    EXPECT_TRUE(UnfixLessons(plan(), TeacherPlan, a, slot(1, 2), 1));
    EXPECT_FALSE(IsTeacherLessonFixed(plan(), a, slot(1, 2)));
    EXPECT_TRUE(FixLessons(plan(), ClassPlan, k5a, 0, 2));
    EXPECT_TRUE(UnfixLessons(plan(), RoomPlan, 0, 0, 3)) << "releasing everything needs no plan";
    EXPECT_FALSE(IsClassLessonFixed(plan(), k5a, slot(1, 1)));

    // Nothing applies to room plans, missing entities or unknown choices.
    EXPECT_FALSE(FixLessons(plan(), RoomPlan, r1, slot(1, 1), 1));
    EXPECT_FALSE(FixLessons(plan(), ClassPlan, 99, slot(1, 1), 2));
    EXPECT_FALSE(FixLessons(plan(), ClassPlan, k5a, slot(1, 1), 7));
    // Index 0 names no teacher, since the numbering starts at 1.
    EXPECT_FALSE(UnfixLessons(plan(), TeacherPlan, 0, slot(1, 1), 2));
    EXPECT_EQ(programState().UndoPosition, position) << "fixing writes no undo records";
}

// The steps build on one another: the room booking needs the maths lesson placed first, and the
// room drop at the end needs the coupling placed through the menu.
TEST_F(PlanCommandsTest, PlacingFromAListAndThePlaceMenu)
{
    ScriptedDialogs dialogs;
    EXPECT_TRUE(PlaceEntryFromList(plan(), ClassPlan, k5a, static_cast<std::int32_t>(m), slot(1, 1), true));
    EXPECT_EQ(teacherEntry(c, slot(1, 1)), static_cast<int>(m));
    EXPECT_EQ(countWith(newestAction(), kUndoAbschluss), 1);

    // Chosen in the plan of A, but the check looks at 5b: the menu has to place the partner unit
    // of the coupling too.
    const PlanCommandResult menu = PlaceMenuChoice(plan(), TeacherPlan, a, static_cast<std::int32_t>(ua), slot(1, 2));
    EXPECT_TRUE(menu.done);
    EXPECT_TRUE(menu.changed);
    EXPECT_EQ(classEntry(k5b, slot(1, 2)), static_cast<int>(ub));

    // The room plan's menu books the room for a teacher's lesson, and refuses a free teacher.
    const PlanCommandResult room = PlaceMenuChoice(plan(), RoomPlan, r2, static_cast<std::int32_t>(c), slot(1, 1));
    EXPECT_TRUE(room.changed);
    EXPECT_EQ(GetRoomOccupant(plan(), r2, slot(1, 1), 1), static_cast<int>(c));
    // D has no lesson at this slot, so there is nothing to book the room for, and the user is told
    // so.
    dialogs.answer(platform::Button::Ok, "D hat ");
    EXPECT_FALSE(PlaceMenuChoice(plan(), RoomPlan, r2, static_cast<std::int32_t>(d), slot(1, 1)).changed);

    // A room dropped onto a teacher plan goes to the teacher's lesson there.
    EXPECT_TRUE(PlaceRoomForTeacher(plan(), a, r1, slot(1, 2)));
    EXPECT_EQ(GetRoomOccupant(plan(), r1, slot(1, 2), 1), static_cast<int>(a));
    EXPECT_EQ(PlanInconsistencies(plan()), "");
}

// Copies three Monday locks of 5b to a chosen set of classes and checks a free slot, an occupied
// slot and a class outside the set.
TEST_F(PlanCommandsTest, LocksOfAClassAreCopiedToTheFreeSlotsOfTheChosenClasses)
{
    const std::size_t k6 = f.klasse("6a", 6);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(1, 2), 1)); // 5a holds maths on Monday 2
    for (int p : {1, 2, 3})
        plan().schoolClass(k5b)->Plan[slot(1, p)] = kEintragBlockiert;
    // The braces start the set empty; without them, leftover bits could choose further classes.
    TAuswahlMenge chosen{};
    IncludeSetMember(k5a, chosen);
    IncludeSetMember(k5b, chosen); // the source itself stays as it is
    CopyClassLocks(plan(), k5b, chosen);
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), kEintragBlockiert);
    EXPECT_EQ(classEntry(k5a, slot(1, 2)), static_cast<int>(m)) << "a lesson is not overwritten";
    EXPECT_EQ(classEntry(k5a, slot(1, 3)), kEintragBlockiert);
    EXPECT_EQ(classEntry(k6, slot(1, 1)), 0) << "not chosen";
    CopyClassLocks(plan(), 99, chosen); // no such class: nothing happens
}

} // namespace

// T1 ends up in room2 and T2 in room1. In the trade, A goes from R1 to R2 and B from R2 to R1.
// With teacher 0 on one side, the other teacher simply moves, and the room left behind becomes
// free.
TEST_F(PlanCommandsTest, SwappingRoomsExchangesThemAsOneActionThatUndoTakesBack)
{
    // C teaches maths at (1,1) in R1; A and B the coupled sport at (1,2) in R1 and R2.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(1, 1), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 2), 1));
    AssignRoomAtSlot(plan(), r1, c, slot(1, 1), 0, 0);
    AssignRoomAtSlot(plan(), r1, a, slot(1, 2), 0, 0);
    AssignRoomAtSlot(plan(), r2, b, slot(1, 2), 0, 0);
    ClearUndoRing();
    struct Case {
        const char* name;
        std::size_t t1, t2, s;
        std::size_t room2, room1;
        std::size_t roomOfT1, roomOfT2; // afterwards (0: nothing to check)
        std::size_t freeRoom;           // a room that is free afterwards (0: none)
    } cases[] = {
        {"one teacher changes into the free room", c, 0, slot(1, 1), r2, r1, r2, 0, r1},
        {"the free room is the first one", 0, c, slot(1, 1), r1, r2, 0, r2, r1},
        {"two teachers trade their rooms", a, b, slot(1, 2), r2, r1, r2, r1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = CopyOf(plan());
        // The undo at the end of the loop puts C back into R1, which is why the first two cases
        // can both start from there with the sides exchanged.
        const PlanCommandResult result = SwapRoomsAtSlot(plan(), k.t1, k.t2, true, k.s, k.room2, k.room1);
        EXPECT_TRUE(result.changed);
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        if (k.roomOfT1 != 0) {
            EXPECT_EQ(GetTeacherRoomCount(plan(), k.t1, k.s), 1);
            EXPECT_EQ(GetTeacherRoom(plan(), k.t1, k.s, 1), static_cast<int>(k.roomOfT1));
        }
        if (k.roomOfT2 != 0) {
            EXPECT_EQ(GetTeacherRoomCount(plan(), k.t2, k.s), 1);
            EXPECT_EQ(GetTeacherRoom(plan(), k.t2, k.s, 1), static_cast<int>(k.roomOfT2));
        }
        if (k.freeRoom != 0) {
            EXPECT_EQ(GetRoomOccupantCount(plan(), k.freeRoom, k.s), 0);
        }
        EXPECT_EQ(countWith(newestAction(), kUndoAbschluss), 1);
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "");
        ClearUndoRing();
    }

    const auto before = CopyOf(plan());
    EXPECT_FALSE(SwapRoomsAtSlot(plan(), c, 0, true, slot(1, 1), 0, r1).done) << "a room 0 swaps nothing";
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
    const std::int32_t position = programState().UndoPosition;
    // Without undo the rooms are still exchanged, as the last check shows, yet changed is expected
    // to be false. A caller cannot use that field here to learn whether the plan is different.
    EXPECT_FALSE(SwapRoomsAtSlot(plan(), c, 0, false, slot(1, 1), r2, r1).changed);
    EXPECT_EQ(programState().UndoPosition, position) << "without undo no record is written";
    EXPECT_EQ(GetTeacherRoom(plan(), c, slot(1, 1), 1), static_cast<int>(r2));
}

// Moves entries that are codes and not units. Both the emptied source and the filled target must
// belong to one action, or a single undo would restore only half of the move.
TEST_F(PlanCommandsTest, ASpecialEntryMovesWithinItsPlanAsOneAction)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::size_t index;
        std::int32_t code;
    } cases[] = {
        {"a lock in the class plan", ClassPlan, 0, kEintragBlockiert},
        {"a special hour in the teacher plan", TeacherPlan, 0, -3},
    };
    cases[0].index = k5a;
    cases[1].index = c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::size_t from = slot(2, 2), to = slot(2, 5);
        ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), k.kind, k.index, from, k.code));
        // Forgets the writing of the entry, so that the undo below can only take back the move.
        ClearUndoRing();
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;
        ASSERT_TRUE(MoveSpecialEntry(plan(), k.kind, k.index, k.code, from, to));
        EXPECT_EQ(GetEntityEntryAtSlot(plan(), from, k.kind, k.index), 0);
        EXPECT_EQ(GetEntityEntryAtSlot(plan(), to, k.kind, k.index), k.code);
        EXPECT_EQ(countWith(newestAction(), kUndoAbschluss), 1);
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "") << "one undo puts the entry back where it was";
        // The undo has put the entry back at the source, so it is removed before the ring is
        // cleared for the next case.
        ClearPlanEntryWithUndo(plan(), k.kind, k.index, from);
        ClearUndoRing();
    }

    // Onto a fixed lesson the entry cannot go: the plan stays as it was.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(3, 4), 1));
    FixClassLessonAtSlot(plan(), k5a, slot(3, 4));
    ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), ClassPlan, k5a, slot(3, 1), kEintragBlockiert));
    ClearUndoRing();
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;
    // Answers whatever dialog comes up, so this part checks only the refusal and the untouched
    // plan, not the wording of a message.
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Ok; },
                      [](const platform::ModalRequest&) { return 0; });
    EXPECT_FALSE(MoveSpecialEntry(plan(), ClassPlan, k5a, kEintragBlockiert, slot(3, 1), slot(3, 4)));
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
}

// Covers commands that touch several plans at once. Whatever the number of plans, the action may
// carry a single closing mark, so that one undo reverts them together.
TEST_F(PlanCommandsTest, PlacingForSeveralPlansAndLockingARoomAreOneActionEach)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(1, 1), 1));
    AssignRoomAtSlot(plan(), r1, c, slot(1, 1), 0, 0);
    ClearUndoRing();
    struct Case {
        const char* name;
        std::function<PlanCommandResult()> command;
        std::function<bool()> done;
    } cases[] = {
        {"a special hour for three teachers",
         [this] {
             return PlaceSpecialHourInPlans(plan(), TeacherPlan, {static_cast<int>(a), static_cast<int>(b),
                                                                  static_cast<int>(d)},
                                            -3, slot(4, 1));
         },
         [this] { return teacherEntry(a, slot(4, 1)) == -3 && teacherEntry(d, slot(4, 1)) == -3; }},
        {"a lock in a used room",
         [this] { return LockRoomAtSlot(plan(), r1, slot(1, 1)); },
         [this] { return GetRoomOccupant(plan(), r1, slot(1, 1), 1) == kEintragBlockiert; }},
        {"a unit from the list",
         [this] { return PlaceEntryAsAction(plan(), ClassPlan, k5b, static_cast<std::int32_t>(de), slot(4, 3)); },
         [this] { return classEntry(k5b, slot(4, 3)) == static_cast<int>(de); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;
        const PlanCommandResult result = k.command();
        EXPECT_TRUE(result.done);
        EXPECT_TRUE(result.changed);
        EXPECT_TRUE(k.done());
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        EXPECT_EQ(countWith(newestAction(), kUndoAbschluss), 1);
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "") << "one undo takes it all back";
    }
    EXPECT_FALSE(PlaceSpecialHourInPlans(plan(), TeacherPlan, {static_cast<int>(a)}, 0, slot(4, 1)).changed)
        << "only special hours";
}
