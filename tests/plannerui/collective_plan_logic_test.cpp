#include "plannerui/collective_plan_logic.h"

#include "placement/plan_commands.h"
#include "placement/placement_state.h"
#include "placement/placing_state.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/globals.h"
#include "placement/slot_test.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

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

const fs::path kExamplePlan = fs::path(KORVA_FIXTURES) / ".." / ".." / "examples" / "Lindenpark.BAL";

class CollectivePlanLogicTest : public ::testing::Test {
protected:
    CollectivePlanLogicTest()
    {
        ResetProgramState();
        ResetPlacingState();
        ResetPlacementState();
        Settings = ProgramSettings{};
        CreateUndoRing();
        plan = std::make_unique<tdaten2>();
        EXPECT_TRUE(ReadPlanFile(*plan, kExamplePlan, nullptr));
        AktuellerPlan = plan.get();
    }
    ~CollectivePlanLogicTest() override { AktuellerPlan = nullptr; }

    // Every teacher of the unit's ring is free at the slot and the slot test allows it there.
    bool ringFreeAt(int unit, int slot) const
    {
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
        for (int k = 1; k <= plan->KlassenZahl; ++k)
            for (int s = 1; s <= plan->SlotZahl; ++s) {
                const int u = GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(s), 1, static_cast<std::size_t>(k));
                if (u < 1 || CouplingOfUnit(*plan, static_cast<std::size_t>(u)) != 0 || IsUnitFixedAtSlot(*plan, static_cast<std::size_t>(u), static_cast<std::size_t>(s)))
                    continue;
                for (int t = 1; t <= plan->SlotZahl; ++t) {
                    if (GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(t), 1, static_cast<std::size_t>(k)) != 0 ||
                        !ringFreeAt(u, t))
                        continue;
                    auto trial = CopyOf(*plan);
                    ClearUndoRing();
                    // Only a move that asks nothing: the tests script their own questions.
                    const std::size_t asked = dialogs.messages().size();
                    const bool moved = MoveLesson(*trial, 1, static_cast<std::size_t>(k), u,
                                                  static_cast<std::size_t>(s), static_cast<std::size_t>(t), false);
                    if (moved && dialogs.messages().size() == asked) {
                        ClearUndoRing();
                        from = {1, k, s, u, 0, 0};
                        to = {1, k, t, 0, 0, 0};
                        return true;
                    }
                }
            }
        return false;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan;
};

TEST_F(CollectivePlanLogicTest, MoveMatchesThePlanCommandAndUndoesExactly)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    auto before = CopyOf(*plan);
    auto expected = CopyOf(*plan);
    ASSERT_TRUE(MoveLesson(*expected, 1, static_cast<std::size_t>(from.entity), from.entry,
                           static_cast<std::size_t>(from.slot), static_cast<std::size_t>(to.slot), false));
    ClearUndoRing();
    EXPECT_EQ(DecideGridDrop(*plan, {}, from, to), DropAction::Move);
    ASSERT_TRUE(MoveCellEntry(*plan, from, to));
    EXPECT_EQ(PlanDifferences(*expected, *plan), "");
    EXPECT_EQ(GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(to.slot), 1, static_cast<std::size_t>(to.entity)),
              from.entry);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanLogicTest, MoveOfALessonThatCannotBeTakenOutChangesNothing)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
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
    EXPECT_EQ(DecideGridDrop(*plan, altGr, from, to), DropAction::DirectSwap);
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
    EXPECT_FALSE(DeleteCellEntry(*plan, 1, to.entity, to.slot, true));
    EXPECT_EQ(dialogs.messages().size(), asked);

    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen (\xE4ndern)?");
    EXPECT_TRUE(LockCell(*plan, 1, from.entity, from.slot, true));
    EXPECT_EQ(GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(from.slot), 1,
                                   static_cast<std::size_t>(from.entity)),
              -1);
    // A lock goes without question.
    EXPECT_TRUE(DeleteCellEntry(*plan, 1, from.entity, from.slot, true));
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
    EXPECT_EQ(MarkMode({teacherAt5, teacherAt9, classAt5}), MarkCouple);
    EXPECT_FALSE(MarkButtonFor(1).visible);
    EXPECT_EQ(MarkButtonFor(MarkLessonSwap).caption, "Stundentausch");
}

TEST_F(CollectivePlanLogicTest, DropDecisionsByKeys)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    const TCellRef room{3, 1, from.slot, 1, 0, 0}, otherRoomSlot{3, 2, from.slot + 1, 0, 0, 0};
    const TCellRef otherRoom{3, 2, from.slot, 0, 0, 0};
    struct Case {
        DropKeys keys;
        TCellRef dragged, target;
        DropAction action;
    };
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

TEST_F(CollectivePlanLogicTest, ContextMenuItemsOfAClassCell)
{
    TCellRef from, to;
    ASSERT_TRUE(findMove(from, to));
    const auto items = BuildCellPopupItems(*plan, 1, from.entity, from.slot, false, SetzTests);
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[0].recordKind, 0);
    std::vector<int> actions;
    for (const TPopupItemInfo& it : items)
        if (it.recordKind == 3)
            actions.push_back(it.action);
    EXPECT_EQ(actions, (std::vector<int>{PopupDelete, PopupLock, PopupFix, PopupMark}));
    const auto emptyItems = BuildCellPopupItems(*plan, 1, to.entity, to.slot, false, SetzTests);
    ASSERT_GE(emptyItems.size(), 2u);
    EXPECT_EQ(emptyItems[1].action, PopupLock);
}

} // namespace
