#include "plannerui/qt_sammelplan.h"

#include "placement/plan_commands.h"
#include "placement/placement_state.h"
#include "placement/placing_state.h"
#include "placement/undo_dialog_logic.h"
#include "placement/slot_test.h"
#include "placement/swap_units.h"

#include "planviews/qt_colour_grid.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/form_messages.h"
#include "plandata/globals.h"
#include "plandata/form_placement.h"
#include "plandata/inidatei.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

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

// The example school in the collective plan, every class shown with its teachers.
class CollectivePlanEditingTest : public ::testing::Test {
protected:
    CollectivePlanEditingTest()
    {
        ResetProgramState();
        ResetPlacingState();
        ResetPlacementState();
        Settings = ProgramSettings{};
        CreateUndoRing();
        plan = std::make_unique<tdaten2>();
        loaded = ReadPlanFile(*plan, kExamplePlan, nullptr);
        AktuellerPlan = plan.get();
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        MainIniFile = ini.get();
        MainWindowLeft = 0;
        MainWindowWidth = 1600;
    }
    ~CollectivePlanEditingTest() override
    {
        if (TSammelplan* w = CollectivePlanWindow())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainIniFile = nullptr;
        MainWindowWidth = 0;
        AktuellerPlan = nullptr;
        FreeUndoRing();
        ResetProgramState();
    }

    TSammelplan& open()
    {
        TSammelplan* w = OpenCollectivePlan(*plan);
        QApplication::processEvents();
        w->SelectAll(1, true);
        return *w;
    }

    // Every teacher of the unit's ring is free at the slot and the slot test allows it there.
    bool ringFreeAt(int unit, int slot) const
    {
        bool free = true;
        ForEachRingUnit(*plan, static_cast<std::size_t>(unit), [&](std::size_t u) {
            free = free && GetTeacherUnitAt(*plan, plan->unit(u)->Lehrer, static_cast<std::size_t>(slot)) == 0;
        });
        return free;
    }

    // A placed lesson of a class, alone in its ring and not fixed, and a free slot of that class
    // where the plan commands can move it (tried on a copy).
    bool findMove(int& klasse, int& from, int& to, int& unit)
    {
        for (klasse = 1; klasse <= plan->KlassenZahl; ++klasse)
            for (from = 1; from <= plan->SlotZahl; ++from) {
                unit = plan->Klassen[klasse]->Plan[from];
                if (unit < 1 || CouplingOfUnit(*plan, unit) != 0 || IsUnitFixedAtSlot(*plan, unit, from))
                    continue;
                for (to = 1; to <= plan->SlotZahl; ++to) {
                    if (plan->Klassen[klasse]->Plan[to] != 0 || !ringFreeAt(unit, to))
                        continue;
                    auto trial = CopyOf(*plan);
                    // Only a move that asks nothing: the tests script their own questions.
                    const std::size_t asked = dialogs.messages().size();
                    const bool moved = MoveLesson(*trial, 1, klasse, unit, from, to, false);
                    ClearUndoRing();
                    if (moved && dialogs.messages().size() == asked)
                        return true;
                }
            }
        return false;
    }

    std::pair<int, int> cell(TSammelplan& w, int kind, int entity, int slot)
    {
        int col = 0, row = 0;
        EXPECT_TRUE(w.Model().FindCell(kind, entity, slot, col, row));
        return {col, row};
    }

    testing_support::TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan;
    std::unique_ptr<tnewinifile> ini;
    bool loaded = false;
};

TEST_F(CollectivePlanEditingTest, DraggingALessonToAFreeSlotMovesItAsThePlanCommandDoesAndUndoesExactly)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);
    auto expected = CopyOf(*plan);
    ASSERT_TRUE(MoveLesson(*expected, 1, k, unit, from, to, false));
    ClearUndoRing();

    const auto [sc, sr] = cell(w, 1, k, from);
    const auto [tc, tr] = cell(w, 1, k, to);
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_EQ(w.Tabelle->GetCellColors(sc, sr).background, 0x0060A4F4u);
    EXPECT_TRUE(w.DropOnCell(tc, tr, {}));
    EXPECT_FALSE(w.DragActive());
    EXPECT_EQ(testing_support::SlotDifferences(*expected, *plan), "");
    EXPECT_EQ(w.Model().GetCellRef(w.Tabelle->Col(), w.Tabelle->Row()).slot, to) << "the drop cell is current";
    EXPECT_EQ(w.UndoButton->text(), "+");

    dialogs.answerModal(kUndoDialogName, [](void*) { return 1; });
    w.UndoStep();
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanEditingTest, SwapByAltGrAndRemovalIntoTheListAreUndoneExactly)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);

    // A second lesson of the class that may trade places with the first.
    int other = 0;
    for (int s = 1; s <= plan->SlotZahl && other == 0; ++s) {
        const int v = plan->Klassen[k]->Plan[s];
        if (s != from && v > 0 && !AreInSameCoupling(*plan, v, unit) && CanSwapLessons(*plan, 1, k, from, s, unit))
            other = s;
    }
    if (other != 0) {
        const auto [sc, sr] = cell(w, 1, k, from);
        const auto [tc, tr] = cell(w, 1, k, other);
        const int otherUnit = plan->Klassen[k]->Plan[other];
        ASSERT_TRUE(w.StartDrag(sc, sr));
        EXPECT_TRUE(w.DropOnCell(tc, tr, {true, true, false, false}));
        EXPECT_EQ(plan->Klassen[k]->Plan[other], unit);
        EXPECT_EQ(plan->Klassen[k]->Plan[from], otherUnit);
        UndoLastStep(*plan, -1);
        EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
    }

    // Back into the open-units list: the lesson leaves the plan.
    const auto [sc, sr] = cell(w, 1, k, from);
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_TRUE(w.DropOnUnitList({}));
    EXPECT_EQ(plan->Klassen[k]->Plan[from], 0);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanEditingTest, RefusedDropsChangeNothing)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);
    const auto [sc, sr] = cell(w, 1, k, from);

    // Onto its own cell, onto the plan of a class the lesson does not belong to.
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_FALSE(w.DropOnCell(sc, sr, {}));
    EXPECT_EQ(w.Tabelle->Col(), sc);
    EXPECT_EQ(w.Tabelle->Row(), sr);
    const int otherClass = k == 1 ? 2 : 1;
    ASSERT_FALSE(DoesRingContainClass(*plan, otherClass, unit));
    const auto [oc, orow] = cell(w, 1, otherClass, to);
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_FALSE(w.DropOnCell(oc, orow, {}));
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // A fixed lesson cannot be taken out, so it is not placed twice.
    FixClassLessonAtSlot(*plan, k, from);
    auto fixed = CopyOf(*plan);
    const auto [tc, tr] = cell(w, 1, k, to);
    dialogs.answer(platform::Button::Ok, "fixiert");
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_FALSE(w.DropOnCell(tc, tr, {}));
    EXPECT_EQ(testing_support::SlotDifferences(*fixed, *plan), "");
    UnfixClassLessonAtSlot(*plan, k, from);

    // A free slot of the class where the lesson's teacher is busy: placing asks before it takes
    // the teacher's lesson out, and a No changes nothing.
    int forbidden = 0;
    for (int s = 1; s <= plan->SlotZahl && forbidden == 0; ++s)
        if (plan->Klassen[k]->Plan[s] == 0 && !ringFreeAt(unit, s))
            forbidden = s;
    ASSERT_NE(forbidden, 0);
    {
        const auto [fc, fr] = cell(w, 1, k, forbidden);
        auto beforeForbidden = CopyOf(*plan);
        ASSERT_TRUE(w.StartDrag(sc, sr));
        dialogs.answer(platform::Button::No);
        EXPECT_FALSE(w.DropOnCell(fc, fr, {}));
        EXPECT_EQ(testing_support::SlotDifferences(*beforeForbidden, *plan), "");
    }
}

TEST_F(CollectivePlanEditingTest, ContextCommandsMarksAndPoolState)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);
    const auto [sc, sr] = cell(w, 1, k, from);
    w.ClickCell(sc, sr);

    auto runItem = [&](int action) {
        QMenu* menu = w.BuildCellPopup(1, k, from);
        for (std::size_t i = 0; i < w.PopupItems().size(); ++i)
            if (w.PopupItems()[i].action == action && w.PopupItems()[i].recordKind == 3) {
                menu->actions()[static_cast<int>(i)]->trigger();
                return true;
            }
        return false;
    };
    // Fix and release.
    ASSERT_TRUE(runItem(PopupFix));
    EXPECT_TRUE(IsUnitFixedAtSlot(*plan, unit, from));
    ASSERT_TRUE(runItem(PopupFix));
    EXPECT_FALSE(IsUnitFixedAtSlot(*plan, unit, from));
    // Delete with its question, answered Yes; undo.
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen ?");
    ASSERT_TRUE(runItem(PopupDelete));
    EXPECT_EQ(plan->Klassen[k]->Plan[from], 0);
    UndoLastStep(*plan, -1);
    // Lock, answered Yes; undo.
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen (\xE4ndern)?");
    ASSERT_TRUE(runItem(PopupLock));
    EXPECT_EQ(plan->Klassen[k]->Plan[from], -1);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // Marks: one mark shows no action button; two in one plan offer the lesson swap.
    ASSERT_TRUE(runItem(PopupMark));
    ASSERT_EQ(w.Marks().size(), 1u);
    EXPECT_FALSE(w.MarkActionButton->isVisible());
    EXPECT_EQ(w.MarkButton->text(), "M-");
    const auto [tc, tr] = cell(w, 1, k, to);
    w.ClickCell(tc, tr);
    dialogs.answer(platform::Button::Ok, "Das Markieren ist hier nicht m\xF6glich");
    w.ToggleMarkOfCurrentCell();
    EXPECT_EQ(w.Marks().size(), 1u);
    w.ClearMarks();
    EXPECT_TRUE(w.Marks().empty());

    // An open pool switches editing off; its closing on again.
    FormMessage open{MsgPoolZustand, 1, 1, 0};
    w.formMessage(open);
    EXPECT_FALSE(w.DeleteButton->isEnabled());
    EXPECT_FALSE(w.StartDrag(sc, sr));
    FormMessage closed{MsgPoolZustand, 1, 0, 0};
    w.formMessage(closed);
    EXPECT_TRUE(w.DeleteButton->isEnabled());
    // The commands this window does not carry out yet stay visibly disabled.
    EXPECT_FALSE(w.SubstituteButton->isEnabled());
    EXPECT_FALSE(w.EditorButton->isEnabled());
    EXPECT_FALSE(w.SwapPossibilitiesButton->isEnabled());
}

} // namespace
