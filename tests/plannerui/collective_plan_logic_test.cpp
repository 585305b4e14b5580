/*
 * Checks the decisions and plan changes behind dragging, marking, locking and coupling lessons in
 * the collective plan. One fixture loads the example school and searches it for a possible move;
 * the other builds a small plan with one coupling placed. The usual path is a Decide function that
 * turns keys, source and target into an action, then a function that carries it out, asks where
 * needed and can be undone. Plan, undo ring and settings are reached through global program state,
 * so the fixtures set these up in order. Most checks compare the plan with a copy taken before.
 */
#include "plannerui/collective_plan_logic.h"

#include "placement/plan_commands.h"
#include "placement/placement_services.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/week_grid.h"
#include "plandata/hour_counts.h"
#include "placement/slot_test.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

#include "plandata/rooms_at_slots.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace korva;
using namespace korva::collective;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;
namespace fs = std::filesystem;

namespace {

const fs::path kExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

class CollectivePlanLogicTest : public ::testing::Test {
protected:
    // Order matters: the global state is reset before settings, undo ring and plan are set up, and
    // AktuellerPlan is set last, when the plan is loaded.
    CollectivePlanLogicTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        plan = std::make_unique<tdaten2>();
        EXPECT_TRUE(ReadPlanFile(*plan, kExamplePlan, nullptr));
        programState().AktuellerPlan = plan.get();
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // plan still exists.
    ~CollectivePlanLogicTest() override { programState().AktuellerPlan = nullptr; }

    // Every teacher of the unit's ring is free at the slot and the slot test allows it there.
    bool ringFreeAt(int unit, int slot) const
    {
        // Free means an entry of 0. A lock (-1) or a special hour (below 0) counts as taken, just
        // like a lesson. After the first occupied teacher the && skips further lookups.
        bool free = true;
        ForEachRingUnit(*plan, static_cast<std::size_t>(unit), [&](std::size_t u) {
            free = free && GetTeacherUnitAt(*plan, plan->unit(u)->Lehrer, static_cast<std::size_t>(slot)) == 0;
        });
        return free;
    }

    // A placed, unfixed lesson of a class and a free slot of that class where a move through
    // the plan commands succeeds (tried on a copy).
    bool findMove(TCellRef& from, TCellRef& to)
    {
        // Tries classes, their slots and then target slots in rising order and takes the first
        // move that works, so the result is the same on each run with the same plan.
        for (int k = 1; k <= plan->KlassenZahl; ++k)
            for (int s = 1; s <= plan->SlotZahl; ++s) {
                const int u = GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(s), 1, static_cast<std::size_t>(k));
                // Below 1 are empty slots (0), locks and special hours. Coupled lessons are left
                // out so that a move concerns one class, fixed ones because they cannot be taken
                // out.
                if (u < 1 || CouplingOfUnit(*plan, static_cast<std::size_t>(u)) != 0 || IsUnitFixedAtSlot(*plan, static_cast<std::size_t>(u), static_cast<std::size_t>(s)))
                    continue;
                for (int t = 1; t <= plan->SlotZahl; ++t) {
                    if (GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(t), 1, static_cast<std::size_t>(k)) != 0 ||
                        !ringFreeAt(u, t))
                        continue;
                    auto trial = CopyOf(*plan);
                    // The trial runs on a copy of the plan, but the undo ring is global. It is
                    // emptied before and after, so no step of the copy can later be undone in the
                    // real plan.
                    ClearUndoRing();
                    // Only a move that asks nothing: the tests script their own questions.
                    const std::size_t asked = dialogs.messages().size();
                    const bool moved = MoveLesson(*trial, 1, static_cast<std::size_t>(k), u,
                                                  static_cast<std::size_t>(s), static_cast<std::size_t>(t), false);
                    if (moved && dialogs.messages().size() == asked) {
                        ClearUndoRing();
                        // The fields are plan kind (1 for a class), entity, slot and entry. The
                        // target's entry is 0 because its slot is empty.
                        from = {1, k, s, u, 0, 0};
                        to = {1, k, t, 0, 0, 0};
                        return true;
                    }
                }
            }
        return false;
    }

    // Declared before the plan and ready when the constructor body runs, so loading the example
    // already happens with scripted dialogs in place.
    ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan;
};

TEST_F(CollectivePlanLogicTest, MoveMatchesThePlanCommandAndUndoesExactly)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    auto before = CopyOf(*plan);
    auto expected = CopyOf(*plan);
    // The plan command, applied to a copy, supplies the expected result; the drag's own function
    // then has to produce the same plan.
    ASSERT_TRUE(MoveLesson(*expected, 1, static_cast<std::size_t>(from.entity), from.entry,
                           static_cast<std::size_t>(from.slot), static_cast<std::size_t>(to.slot), false));
    // The move on the copy used the same global ring. Emptied here, the ring holds just the drag's
    // step for the undo below.
    ClearUndoRing();
    EXPECT_EQ(DecideGridDrop(*plan, {}, from, to), DropAction::Move);
    ASSERT_TRUE(MoveCellEntry(*plan, from, to));
    EXPECT_EQ(PlanDifferences(*expected, *plan), "");
    EXPECT_EQ(GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(to.slot), 1, static_cast<std::size_t>(to.entity)),
              from.entry);
    UndoLastStep(*plan, -1);
    // Slots alone are compared. The file has no placed-hour counts, so a move and its undo need
    // not leave those as they were; the coupled-lesson test recounts first and compares
    // everything.
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanLogicTest, MoveOfALessonThatCannotBeTakenOutChangesNothing)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    // Fixed after the search, since findMove passes over fixed lessons. The move must then fail
    // without leaving the lesson half taken out.
    FixClassLessonAtSlot(*plan, static_cast<std::size_t>(from.entity), static_cast<std::size_t>(from.slot));
    auto before = CopyOf(*plan);
    dialogs.answer(platform::Button::Ok, "fixiert");
    EXPECT_FALSE(MoveCellEntry(*plan, from, to));
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanLogicTest, SwapAndRemovalAreOneActionEach)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    auto before = CopyOf(*plan);
    // The lesson goes back into the list: the slot is empty, one undo restores it.
    ASSERT_TRUE(RemoveDraggedEntry(*plan, from));
    EXPECT_EQ(GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(from.slot), 1,
                                   static_cast<std::size_t>(from.entity)),
              0);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // A swap with an empty slot of the same plan moves the lesson.
    const DropKeys altGr{true, true, false, false};
    // AltGr arrives as Ctrl and Alt together, the first two flags. The same pair of cells without
    // keys would give a plain move.
    EXPECT_EQ(DecideGridDrop(*plan, altGr, from, to), DropAction::DirectSwap);
    // The swap may be refused, and then there is no step to undo. The comparison after this block
    // holds in both cases: undone, or not changed at all.
    if (SwapCellEntries(*plan, from, to)) {
        EXPECT_EQ(GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(to.slot), 1,
                                       static_cast<std::size_t>(to.entity)),
                  from.entry);
        UndoLastStep(*plan, -1);
    }
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanLogicTest, DeleteAsksAndANoChangesNothing)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    auto before = CopyOf(*plan);
    dialogs.answer(platform::Button::No, "wirklich l\xF6schen ?");
    EXPECT_FALSE(DeleteCellEntry(*plan, 1, from.entity, from.slot, true));
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
    // Nothing to delete on an empty cell, and no question.
    const std::size_t asked = dialogs.messages().size();
    // The number of messages is compared around this call, so a question about an empty cell would
    // be noticed.
    EXPECT_FALSE(DeleteCellEntry(*plan, 1, to.entity, to.slot, true));
    EXPECT_EQ(dialogs.messages().size(), asked);

    // Locking a lesson asks first whether to lock it, naming the slot and the lesson; No keeps
    // the lesson. After a Yes the lock's placing asks before it takes the lesson out.
    const std::string question = "Die Stunde " + FormatSlotLabel(*plan, static_cast<std::size_t>(from.slot)) + "  " +
                                 FormatUnitText(*plan, from.entry) + " wirklich sperren ?";
    // Two lock attempts follow. The first ends at this No; the second needs two Yes answers, one
    // to lock and one to take the lesson out.
    dialogs.answer(platform::Button::No, question);
    EXPECT_FALSE(LockCell(*plan, 1, from.entity, from.slot, true));
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
    dialogs.answer(platform::Button::Yes, question);
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen (\xE4ndern)?");
    EXPECT_TRUE(LockCell(*plan, 1, from.entity, from.slot, true));
    // Three messages: the lock question answered No, the same question answered Yes, and the
    // confirmation that the lesson is removed.
    ASSERT_EQ(dialogs.messages().size(), asked + 3);
    EXPECT_EQ(dialogs.messages()[asked].text, question);
    EXPECT_EQ(dialogs.messages()[asked + 1].text, question);
    // A lock is stored in the slot as -1, in the place where a lesson's unit number would stand.
    EXPECT_EQ(GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(from.slot), 1,
                                   static_cast<std::size_t>(from.entity)),
              -1);
    // A lock goes without question.
    EXPECT_TRUE(DeleteCellEntry(*plan, 1, from.entity, from.slot, true));
    // Two steps go back in reverse order: first the removed lock returns, then the lesson it had
    // replaced.
    UndoLastStep(*plan, -1);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    EXPECT_TRUE(ToggleFixCell(*plan, 1, from.entity, from.slot));
    EXPECT_TRUE(IsUnitFixedAtSlot(*plan, static_cast<std::size_t>(from.entry), static_cast<std::size_t>(from.slot)));
    EXPECT_TRUE(ToggleFixCell(*plan, 1, from.entity, from.slot));
    EXPECT_FALSE(IsUnitFixedAtSlot(*plan, static_cast<std::size_t>(from.entry), static_cast<std::size_t>(from.slot)));
}

TEST(CollectivePlanMarks, RefusalsAndModes)
{
    // The first field is the plan kind: 1 class, 2 teacher, 3 room. It is followed by entity and
    // slot. The marks teacherAt5 and classAt5 share the last value 7, as they show the same lesson
    // in two plans.
    const TMarkEntry roomMark{3, 1, 5, 0, 0, 0};
    const TMarkEntry teacherAt5{2, 4, 5, 0, 0, 7};
    const TMarkEntry teacherAt9{2, 4, 9, 0, 0, 8};
    const TMarkEntry classAt5{1, 2, 5, 0, 0, 7};
    const TCellRef roomSame{3, 2, 5, 3, 0, 0}, roomOther{3, 2, 6, 3, 0, 0};
    const TCellRef teacherCell{2, 4, 12, 9, 0, 0}, otherTeacher{2, 6, 12, 9, 0, 0};
    const TCellRef empty{2, 4, 3, 0, 0, 0};
    struct Case {
        std::vector<TMarkEntry> marks;
        TCellRef cell;
        std::string refusal;
    };
    // Marks already set decide what may join them. With teacher 4 and class 2 marked, a cell of
    // teacher 6 is accepted, but another cell of teacher 4 is refused, because that teacher is
    // already marked for coupling. Two marks in teacher plans alone refuse even teacher 6.
    const std::vector<Case> cases = {
        {{}, empty, "Das Markieren ist hier nicht m\xF6glich"},
        {{}, teacherCell, ""},
        {{teacherAt5}, {2, 4, 5, 7, 0, 0}, "Die Stunde ist bereits markiert."},
        {{roomMark}, roomSame, ""},
        {{roomMark}, roomOther, "Bei Raummarkierungen m\xFCssen die Stunden gleich sein."},
        {{roomMark}, teacherCell, "Raummarkierungen und Markierungen in anderen Planarten k\xF6nnen nicht kombiniert werden."},
        {{roomMark, roomMark}, roomSame, "Sie m\xFCssen zuerst eine Markierung l\xF6schen."},
        {{teacherAt5}, roomSame, "Raumstunden und Klassen/Lehrerplanstunden k\xF6nnen nicht\r gleichzeitig markiert werden."},
        {{teacherAt5, teacherAt9}, otherTeacher, "Sie m\xFCssen zuerst eine Markierung l\xF6schen."},
        {{teacherAt5, classAt5}, otherTeacher, ""},
        {{teacherAt5, classAt5}, teacherCell, "Lehrer oder Klasse sind schon f\xFCr das Koppeln markiert"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkRefusal(c.marks, c.cell), c.refusal) << c.refusal;

    EXPECT_EQ(MarkMode({}), 0);
    EXPECT_EQ(MarkMode({teacherAt5}), 1);
    EXPECT_EQ(MarkMode({roomMark, roomMark}), MarkRoomSwap);
    EXPECT_EQ(MarkMode({teacherAt5, teacherAt9}), MarkLessonSwap);
    EXPECT_EQ(MarkMode({teacherAt5, classAt5}), MarkCouple);
    // The mix of teacher and class marks makes this a coupling, not their number; two teacher
    // marks without the class were a swap.
    EXPECT_EQ(MarkMode({teacherAt5, teacherAt9, classAt5}), MarkCouple);
    EXPECT_FALSE(MarkButtonFor(1).visible);
    EXPECT_EQ(MarkButtonFor(MarkLessonSwap).caption, "Stundentausch");
}

TEST_F(CollectivePlanLogicTest, DropDecisionsByKeys)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    // The three room cells differ in room or slot, so that the cases can tell a change of room
    // from a change of time.
    const TCellRef room{3, 1, from.slot, 1, 0, 0}, otherRoomSlot{3, 2, from.slot + 1, 0, 0, 0};
    const TCellRef otherRoom{3, 2, from.slot, 0, 0, 0};
    struct Case {
        DropKeys keys;
        TCellRef dragged, target;
        DropAction action;
    };
    // A lesson cannot land on a room cell, and a room booking may change the room but not the
    // slot. The last case drags a cell with entry 0: there is nothing to move, although the target
    // would be fine.
    const std::vector<Case> cases = {
        {{}, from, from, DropAction::SameCell},
        {{}, from, to, DropAction::Move},
        {{false, false, true, false}, from, to, DropAction::MoveSearch},
        {{true, true, false, false}, from, to, DropAction::DirectSwap},
        {{}, from, room, DropAction::Refused},
        {{}, room, otherRoomSlot, DropAction::Refused},
        {{}, room, otherRoom, DropAction::Move},
        {{}, {1, from.entity, from.slot, 0, 0, 0}, to, DropAction::Refused},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(DecideGridDrop(*plan, cases[i].keys, cases[i].dragged, cases[i].target), cases[i].action) << i;
}

TEST(CollectivePlanDragStart, ByTheKeysHeld)
{
    // The fifth field is equal for cells on the same line, here 3, and differs for the other plan,
    // here 4. It tells whether the mouse is still on the line where the drag began.
    const TCellRef lesson{1, 2, 5, 7, 3, 5};
    const TCellRef room{3, 1, 5, 4, 9, 5};
    const TCellRef sameLineOtherSlot{1, 2, 6, 0, 3, 6}, otherPlanSameSlot{2, 4, 5, 7, 4, 5};
    const DropKeys none{}, ctrl{true, false, false, false}, alt{false, true, false, false}, altGr{true, true, false, false};
    struct Case {
        DropKeys keys;
        TCellRef source, mouse;
        bool starts;
    };
    // Without keys a drag starts once the mouse has left the cell. Ctrl needs another plan at the
    // same slot, AltGr the same line. Rooms do not start with Ctrl or Alt, and an empty source
    // does not start even when the mouse has moved.
    const Case cases[] = {
        {none, lesson, lesson, false},
        {none, lesson, sameLineOtherSlot, true},
        {ctrl, lesson, sameLineOtherSlot, false},
        {ctrl, lesson, otherPlanSameSlot, true},
        {ctrl, room, otherPlanSameSlot, false},
        {alt, lesson, sameLineOtherSlot, true},
        {alt, room, otherPlanSameSlot, false},
        {altGr, lesson, sameLineOtherSlot, true},
        {altGr, lesson, otherPlanSameSlot, false},
        {none, {1, 2, 5, 0, 3, 5}, sameLineOtherSlot, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(DragMayStart(cases[i].keys, cases[i].source, cases[i].mouse), cases[i].starts) << i;
}

TEST_F(CollectivePlanLogicTest, ContextMenuItemsOfAClassCell)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    const auto items = BuildCellPopupItems(*plan, 1, from.entity, from.slot, false, programState().SetzTests);
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[0].recordKind, 0);
    // Actions are collected from records of kind 3 alone; the first record has kind 0 and is no
    // action. The comparison below also fixes their order in the menu.
    std::vector<int> actions;
    for (const TPopupItemInfo& it : items)
        if (it.recordKind == 3)
            actions.push_back(it.action);
    EXPECT_EQ(actions, (std::vector<int>{PopupDelete, PopupLock, PopupFix, PopupRoom, PopupSwapPossibilities,
                                         PopupSubstitutes, PopupMark}));
    const auto emptyItems = BuildCellPopupItems(*plan, 1, to.entity, to.slot, false, programState().SetzTests);
    ASSERT_GE(emptyItems.size(), 2u);
    EXPECT_EQ(emptyItems[1].action, PopupLock);
}

} // namespace

namespace {

TEST_F(CollectivePlanLogicTest, RemovingACoupledLessonAndUndoingItRestoresEveryPlan)
{
    // Unit 69 of the example school is coupled (5a/5b) and stands on Monday, period 1.
    const std::size_t slot = plan->slotAt(1, 1);
    // Slot 0 would mean that the plan has no such period; the checks after it would then look at
    // nothing.
    ASSERT_NE(slot, 0u);
    const TEinheit* e = plan->unit(69);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(CouplingOfUnit(*plan, 69), 0);
    // Read before the deletion. The lesson is later removed through this class, and the other
    // classes of the coupling have to follow.
    const int klasse = e->Klasse;
    // The file brings no placed-hour counts; with them counted the whole plan can be compared.
    RecountAllPlacedHours(*plan);
    // The class may show another unit of the same ring than 69, so the coupling is compared and
    // not the number.
    ASSERT_TRUE(AreInSameCoupling(*plan, static_cast<std::size_t>(GetEntityEntryAtSlot(*plan, slot, 1, klasse)), 69));
    auto before = CopyOf(*plan);
    ASSERT_TRUE(DeleteCellEntry(*plan, 1, klasse, static_cast<int>(slot), false));
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
}

} // namespace

namespace {

// Five teachers, four classes: Ma of A (5a) and B (5b) coupled, Ma of C (5c) alone, De of A
// (5c) and Ma of D (5d) with three hours; the coupling stands on Monday, period 1.
class CollectiveDropTest : public ::testing::Test {
protected:
    CollectiveDropTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        a = cp.teacher("A");
        b = cp.teacher("B");
        c = cp.teacher("C");
        d = cp.teacher("D");
        e = cp.teacher("E");
        // Classes are numbered in the order they are created, so 5a is class 1. Later tests use
        // that number directly.
        const std::size_t k5a = cp.klasse("5a"), k5b = cp.klasse("5b"), k5c = cp.klasse("5c"), k5d = cp.klasse("5d");
        const std::size_t ma = cp.subject("Ma"), de = cp.subject("De");
        coupledA = cp.unit(a, k5a, ma, 2);
        coupledB = cp.unit(b, k5b, ma, 2);
        single = cp.unit(c, k5c, ma, 2);
        sameTeacher = cp.unit(a, k5c, de, 2);
        otherHours = cp.unit(d, k5d, ma, 3);
        cp.couple({coupledA, coupledB});
        ReorderUnitsByCoupling(plan());
        // The order puts the coupling first: find the units again by teacher and class.
        auto find = [&](std::size_t teacher, std::size_t klasse) {
            for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
                if (plan().unit(u)->Lehrer == teacher && plan().unit(u)->Klasse == klasse)
                    return u;
            return std::size_t{0};
        };
        coupledA = find(a, k5a);
        coupledB = find(b, k5b);
        single = find(c, k5c);
        sameTeacher = find(a, k5c);
        otherHours = find(d, k5d);
        programState().AktuellerPlan = &plan();
        // Placing one unit of the coupling brings the lesson of B along, so both teachers are busy
        // in the first period.
        EXPECT_TRUE(PlaceEntryFromList(plan(), 1, plan().unit(coupledA)->Klasse, static_cast<int>(coupledA),
                                       cp.slot(1, 1), true));
        ClearUndoRing();
        CreateUndoRing();
    }
    ~CollectiveDropTest() override
    {
        // The undo ring and the global plan pointer are given up while cp still exists, and before
        // the program state is reset.
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
        ResetPlacementServices();
    }
    tdaten2& plan() { return cp.plan(); }
    // Builds a class cell for the unit at the given slot without looking whether it stands there,
    // so tests can offer unplaced units as dragged lessons.
    TCellRef unitCell(std::size_t unit, int slot) const
    {
        return {1, cp.plan().unit(unit)->Klasse, slot, static_cast<int>(unit), 0, 0};
    }

    ScriptedDialogs dialogs;
    testing_support::CoupledPlan cp;
    std::size_t a = 0, b = 0, c = 0, d = 0, e = 0;
    std::size_t coupledA = 0, coupledB = 0, single = 0, sameTeacher = 0, otherHours = 0;
};

TEST_F(CollectiveDropTest, AltDropsCoupleOnlyUnitsWithoutACommonTeacher)
{
    const int s1 = static_cast<int>(cp.slot(1, 1)), s2 = static_cast<int>(cp.slot(1, 2));
    const DropKeys alt{false, true, false, false};
    const TCellRef target = unitCell(coupledA, s1);
    EXPECT_EQ(DecideGridDrop(plan(), alt, unitCell(single, s2), target), DropAction::Couple);
    // Teacher A already teaches in the coupling and cannot be in two lessons at once. The next
    // case is refused because that unit belongs to the ring already.
    EXPECT_EQ(DecideGridDrop(plan(), alt, unitCell(sameTeacher, s2), target), DropAction::Refused);
    EXPECT_EQ(DecideGridDrop(plan(), alt, unitCell(coupledB, s2), target), DropAction::Refused);

    struct Refusal {
        std::size_t dragged;
        const char* message;
    };
    // The second unit has 3 hours against the 2 of the coupling. Both refusals show a message and
    // must leave the whole plan as it was, counts included.
    const Refusal refusals[] = {
        {coupledB, "Das Ankoppeln ist hier nicht m\xF6glich"},
        {otherHours, "Verschiedene Stundenzahlen."},
    };
    for (const Refusal& r : refusals) {
        auto before = CopyOf(plan());
        dialogs.answer(platform::Button::Ok, r.message);
        EXPECT_FALSE(CoupleDroppedUnit(plan(), static_cast<int>(coupledA), static_cast<int>(r.dragged))) << r.message;
        EXPECT_EQ(PlanDifferences(*before, plan()), "") << r.message;
    }
    auto before = CopyOf(plan());
    dialogs.answer(platform::Button::No, "wirklich an");
    EXPECT_FALSE(CoupleDroppedUnit(plan(), static_cast<int>(coupledA), static_cast<int>(single)));
    EXPECT_EQ(PlanDifferences(*before, plan()), "");

    // The single unit joins the coupling and follows its lesson on Monday, period 1.
    dialogs.answer(platform::Button::Yes, "wirklich an");
    ASSERT_TRUE(CoupleDroppedUnit(plan(), static_cast<int>(coupledA), static_cast<int>(single)));
    // Coupling may reorder the units, so their old numbers are not used again. A needs the class
    // as well, having a second unit in 5c; C has one unit and is found by teacher.
    std::size_t ofA = 0, ofC = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
        if (plan().unit(u)->Lehrer == a && plan().unit(u)->Klasse == 1)
            ofA = u;
        if (plan().unit(u)->Lehrer == c)
            ofC = u;
    }
    EXPECT_TRUE(AreInSameCoupling(plan(), ofA, ofC));
    EXPECT_EQ(GetTeacherUnitAt(plan(), c, cp.slot(1, 1)), static_cast<int>(ofC));
    EXPECT_EQ(programState().UndoPosition, kUndoRingSize) << "the coupling empties the undo ring";
}

TEST_F(CollectiveDropTest, CtrlDropsReplaceTheTeacherUnlessTheRingHasHimAlready)
{
    const int s1 = static_cast<int>(cp.slot(1, 1));
    const DropKeys ctrl{true, false, false, false};
    EXPECT_EQ(DecideGridDrop(plan(), ctrl, unitCell(coupledA, s1), {2, static_cast<int>(e), s1, 0, 0, 0}),
              DropAction::ReplaceTeacher);
    EXPECT_EQ(DecideGridDrop(plan(), ctrl, unitCell(coupledA, s1), {2, static_cast<int>(a), s1, 0, 0, 0}),
              DropAction::Refused);

    auto before = CopyOf(plan());
    // The question comes before the check: even after a Yes, B is turned down because B already
    // teaches in this ring.
    dialogs.answer(platform::Button::Yes, "wirklich durch B ersetzt werden?");
    dialogs.answer(platform::Button::Ok, "Das Ersetzen ist hier nicht m\xF6glich");
    EXPECT_FALSE(ReplaceTeacherByDrop(plan(), static_cast<int>(coupledA), static_cast<int>(b)));
    dialogs.answer(platform::Button::No, "wirklich durch E ersetzt werden?");
    EXPECT_FALSE(ReplaceTeacherByDrop(plan(), static_cast<int>(coupledA), static_cast<int>(e)));
    EXPECT_EQ(PlanDifferences(*before, plan()), "");

    dialogs.answer(platform::Button::Yes, "wirklich durch E ersetzt werden?");
    ASSERT_TRUE(ReplaceTeacherByDrop(plan(), static_cast<int>(coupledA), static_cast<int>(e)));
    // Looked up by teacher and slot and not by unit number: A must be free there and E must have
    // the lesson instead.
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, cp.slot(1, 1)), 0) << "the lesson goes with the unit";
    EXPECT_GT(GetTeacherUnitAt(plan(), e, cp.slot(1, 1)), 0);
    EXPECT_EQ(programState().UndoPosition, kUndoRingSize);
}

TEST_F(CollectiveDropTest, AltDropIntoTheListDecouplesTheTeacher)
{
    dialogs.answer(platform::Button::No, "wirklich abgekoppelt werden?");
    EXPECT_FALSE(DecoupleTeacherByDrop(plan(), static_cast<int>(coupledA)));
    EXPECT_NE(CouplingOfUnit(plan(), coupledA), 0);
    EXPECT_FALSE(DecoupleTeacherByDrop(plan(), static_cast<int>(single))) << "not coupled: nothing to ask";

    dialogs.answer(platform::Button::Yes, "wirklich abgekoppelt werden?");
    ASSERT_TRUE(DecoupleTeacherByDrop(plan(), static_cast<int>(coupledA)));
    bool stillCoupled = false;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (plan().unit(u)->Lehrer == a && plan().unit(u)->Klasse == 1)
            stillCoupled = CouplingOfUnit(plan(), u) != 0;
    EXPECT_FALSE(stillCoupled);
}

TEST_F(CollectiveDropTest, ListDropsByItemAndTarget)
{
    const int s1 = static_cast<int>(cp.slot(1, 1)), s2 = static_cast<int>(cp.slot(1, 2));
    // The fourth flag is F5. It turns placing a special hour in one plan into placing it in the
    // plans shown.
    const DropKeys none{}, alt{false, true, false, false}, f5{false, false, false, true};
    const int classOfSingle = plan().unit(single)->Klasse;
    struct Case {
        DropKeys keys;
        ListItem item;
        TCellRef target;
        ListDropAction action;
    };
    // Item kind 1 is a unit, 2 a special hour with a negative number, 3 a teacher who needs a
    // room. The single unit may go to its own class 5c or its teacher C, but not to class 1, which
    // is 5a. A teacher item is accepted by a room plan and refused by a class plan.
    const Case cases[] = {
        {none, {1, static_cast<int>(single)}, {1, classOfSingle, s2, 0, 0, 0}, ListDropAction::Place},
        {none, {1, static_cast<int>(single)}, {2, static_cast<int>(c), s2, 0, 0, 0}, ListDropAction::Place},
        {none, {1, static_cast<int>(single)}, {1, 1, s2, 0, 0, 0}, ListDropAction::Refused},
        {none, {1, 0}, {1, classOfSingle, s2, 0, 0, 0}, ListDropAction::Refused},
        {alt, {1, static_cast<int>(single)}, unitCell(coupledA, s1), ListDropAction::Couple},
        {alt, {1, static_cast<int>(coupledB)}, unitCell(coupledA, s1), ListDropAction::Refused},
        {none, {2, -3}, {2, static_cast<int>(e), s2, 0, 0, 0}, ListDropAction::Place},
        {f5, {2, -3}, {2, static_cast<int>(e), s2, 0, 0, 0}, ListDropAction::PlaceForAll},
        {none, {2, -3}, {1, 1, s2, 0, 0, 0}, ListDropAction::Refused},
        {none, {3, static_cast<int>(a)}, {3, 1, s1, 0, 0, 0}, ListDropAction::AssignRoom},
        {none, {3, static_cast<int>(a)}, {1, 1, s1, 0, 0, 0}, ListDropAction::Refused},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(DecideListDrop(plan(), cases[i].keys, cases[i].item, cases[i].target), cases[i].action) << i;
}

TEST_F(CollectiveDropTest, SpecialHourForAllShownPlansIsOneAction)
{
    // Special hours are stored in a slot as their negated index, so entry 3 of this table appears
    // in the plans as -3.
    plan().Sonderstunden[3].Kuerzel = "Konf";
    const int s2 = static_cast<int>(cp.slot(1, 2));
    auto before = CopyOf(plan());
    EXPECT_EQ(PlaceForAllCaption(plan(), 2, -3, s2).rfind("Konf f\xFCr alle angezeigten Lehrkr\xE4" "fte ", 0), 0u);
    // The list names the plans shown. D and E get the hour, C is not listed and stays free, and a
    // single undo clears both again.
    ASSERT_TRUE(PlaceSpecialHourForAll(plan(), s2, 2, -3, {static_cast<int>(d), static_cast<int>(e)}));
    EXPECT_EQ(GetTeacherUnitAt(plan(), d, cp.slot(1, 2)), -3);
    EXPECT_EQ(GetTeacherUnitAt(plan(), e, cp.slot(1, 2)), -3);
    EXPECT_EQ(GetTeacherUnitAt(plan(), c, cp.slot(1, 2)), 0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, plan()), "");
}

TEST_F(CollectiveDropTest, RoomsOfAListTeacherLocksAndSwapWarnings)
{
    const std::size_t r1 = cp.room("R1"), r2 = cp.room("R2");
    const std::size_t s1 = cp.slot(1, 1), s2 = cp.slot(1, 2);
    // A teacher without a lesson at the slot gets no room.
    dialogs.answer(platform::Button::Ok, "keinen Unterricht.");
    // The lesson of A stands in the first period, so in the second there is nothing a room could
    // be given to.
    EXPECT_FALSE(AssignRoomToTeacherAtSlot(plan(), static_cast<int>(s2), static_cast<int>(a), static_cast<int>(r1)));
    // A free room goes to the lesson without a question; undo takes it back.
    auto before = CopyOf(plan());
    ASSERT_TRUE(AssignRoomToTeacherAtSlot(plan(), static_cast<int>(s1), static_cast<int>(a), static_cast<int>(r1)));
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), a, s1, r1));
    UndoLastStep(plan(), -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, plan()), "");

    // Locking an occupied room asks; the lock shows, undo brings the booking back.
    AssignRoomAtSlot(plan(), r1, a, s1, 0, 0);
    // Taken again after the booking, so that undoing the lock is measured against the booked room
    // and not the empty one.
    before = CopyOf(plan());
    dialogs.answer(platform::Button::No, " wirklich l\xF6schen und sperren?");
    EXPECT_FALSE(LockCell(plan(), 3, static_cast<int>(r1), static_cast<int>(s1), true));
    dialogs.answer(platform::Button::Yes, " wirklich l\xF6schen und sperren?");
    ASSERT_TRUE(LockCell(plan(), 3, static_cast<int>(r1), static_cast<int>(s1), true));
    EXPECT_EQ(GetRoomOccupant(plan(), r1, s1, 1), -1);
    EXPECT_FALSE(IsRoomOfTeacherAtSlot(plan(), a, s1, r1));
    UndoLastStep(plan(), -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, plan()), "");

    // Swapping into a room that is too small, out of a fixed room: one question with both.
    plan().unit(coupledA)->Raum = static_cast<std::uint16_t>(r1);
    // 28 pupils fit into R1 with 30 places but not into R2 with 20, so the swap raises the warning
    // about seats beside the one about the fixed room.
    plan().unit(coupledA)->Schuelersumme = 28;
    plan().room(r2)->Platzzahl = 20;
    plan().room(r1)->Platzzahl = 30;
    dialogs.answer(platform::Button::No, "R1 ist als Fixraum f\xFCr ");
    EXPECT_FALSE(RoomSwapAgreed(plan(), static_cast<int>(r1), static_cast<int>(r2), static_cast<int>(s1)));
    EXPECT_NE(dialogs.messages().back().text.find("Der Raum R2 besitzt nur 20 Pl\xE4tze statt der ben\xF6tigten 28"),
              std::string::npos);
    // With this setting off the same swap is agreed without a question, although both reasons for
    // a warning still hold.
    programState().Settings.Raumtausch = false;
    EXPECT_TRUE(RoomSwapAgreed(plan(), static_cast<int>(r1), static_cast<int>(r2), static_cast<int>(s1)));
}

TEST_F(CollectiveDropTest, FreeSubstitutesAreTeachersNotShownWithoutLessonOrLock)
{
    const std::size_t s1 = cp.slot(1, 1);
    // Written straight into the teacher's plan: -1 is a lock, so D has no lesson but is still not
    // available.
    plan().teacher(d)->Plan[s1] = -1;
    TAuswahlMenge shown{};
    IncludeSetMember(a, shown);
    const TAuswahlMenge free = FreeSubstituteTeachers(plan(), static_cast<int>(coupledA), shown);
    // B teaches the coupling, D is locked, A is shown: C and E are left.
    std::vector<std::size_t> members;
    for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
        if (IsSetMember(t, free))
            members.push_back(t);
    EXPECT_EQ(members, (std::vector<std::size_t>{c, e}));
    // The unit has 2 hours but one is placed, so a single slot comes back.
    EXPECT_EQ(CouplingSlotsOfTeacher(plan(), static_cast<int>(coupledA)), (std::vector<int>{static_cast<int>(s1)}));
    EXPECT_TRUE(RingHasOtherTeacher(plan(), static_cast<int>(coupledA)));
    EXPECT_FALSE(RingHasOtherTeacher(plan(), static_cast<int>(single)));
}

TEST(CollectivePopupColours, ByKindAndPlaceability)
{
    struct Case {
        int recordKind, placeable;
        bool selected;
        Color colour;
    };
    // Placeability changes the colour of kind 1: placeable gives 0x0000FFFF, otherwise it gets the
    // same colour as kind 4. Selection replaces the colour of the kind, as the two cases of kind 3
    // show.
    const Case cases[] = {
        {0, 0, false, 0x00A4A0A0}, {3, 0, false, 0x00C2C2C2}, {1, 1, false, 0x0000FFFF},
        {1, 0, false, 0x00C0C0C0}, {4, 0, false, 0x00C0C0C0}, {3, 0, true, 0x00F0CAA6},
    };
    for (const Case& c : cases) {
        TPopupItemInfo item;
        item.recordKind = c.recordKind;
        item.placeable = c.placeable;
        EXPECT_EQ(PopupItemColour(item, c.selected), c.colour) << c.recordKind << "/" << c.placeable;
    }
}

} // namespace
