/*
 * Drags lessons of a small plan onto the main window's lesson stack and back, and checks the plan,
 * the stack's entries and the shared mode flags. The fixture places two units of one class and
 * opens that class's plan, and its helpers send the drag events that move a lesson. Deep copies of
 * the plan taken between steps are the expected states for undo and reset. Program, placement,
 * view and planner state is global, so it is reset before and after a test. The stack must be open
 * before the helpers use it, and dialog answers are queued before the action that asks.
 */
#include "plannerui/planner_state.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_lesson_stack.h"

#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_plan_drag.h"

#include "placement/place_unit.h"
#include "placement/plan_commands.h"
#include "placement/placement_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/form_messages.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/plan_drops.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using platform::Button;
using testing_support::CoupledPlan;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

class LessonStackWindowTest : public ::testing::Test {
protected:
    LessonStackWindowTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        ResetViewServices();
        ResetPlannerState();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        k5a = cp.klasse("5a");
        const std::size_t ma = cp.subject("Ma");
        const std::size_t de = cp.subject("De");
        maths = static_cast<int>(cp.unit(mei, k5a, ma, 3));
        german = static_cast<int>(cp.unit(sch, k5a, de, 2));
        ReorderUnitsByCoupling(plan());
        programState().AktuellerPlan = &plan();
        // Maths takes period 1 of days 1 to 3 and German period 3 of days 1 and 2. Slot (4, 1)
        // therefore stays empty and can take a lesson from the stack later.
        for (int day : {1, 2, 3})
            place(maths, slot(day, 1));
        place(german, slot(1, 3));
        place(german, slot(2, 3));
        // Drops the undo steps of the placements above, so that an undo in a test reaches back
        // over that test's own moves and not into the setup.
        ClearUndoRing();
        window = std::make_unique<THauptplan>(nullptr, plan());
        window->resize(1200, 600);
        window->OpenPlansOf(1, static_cast<int>(k5a));
    }
    ~LessonStackWindowTest() override
    {
        // The window works on the plan and the undo ring, so it goes first; the plan itself is a
        // member and outlives this whole body.
        window.reset();
        tstundenplan::DeactivateActivePlan();
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
        ResetPlacementServices();
        ResetViewServices();
        ResetPlannerState();
        programState().Settings = ProgramSettings{};
    }

    tdaten2& plan() { return cp.plan(); }
    int slot(int day, int period) const { return static_cast<int>(cp.slot(day, period)); }
    int classEntry(int s) { return plan().schoolClass(k5a)->Plan[static_cast<std::size_t>(s)]; }
    void place(int unit, int s)
    {
        // A failed assertion leaves this helper alone; the constructor that calls it carries on
        // with the next placement.
        ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, unit, static_cast<std::uint8_t>(s), true, 1, programState().Settings));
    }
    TStapelform& stack()
    {
        // The stack must have been opened before, because the pointer is dereferenced right after
        // this check.
        EXPECT_NE(window->stackWindow(), nullptr);
        return *window->stackWindow();
    }
    // The lesson at the slot of the class plan dragged onto the stack's list.
    void dragOntoStack(int s)
    {
        testing_support::pressSlot(*window->kplan1, s);
        // The entry is read while the lesson is still in the plan; after the drop the same call
        // gives 0.
        window->kplan1->Vsetzaendern(6, classEntry(s), 0);
        std::unique_ptr<QMimeData> data(MakePlanDragData(window->kplan1, PlanDragSourceKind::PlanGrid));
        QWidget* list = stack().StapelListBox->viewport();
        const QPoint at(5, 5);
        // The enter event has to be accepted before a drop makes sense. Both go to the viewport,
        // which receives the drag events of a Qt list, and sendEvent returns after they are
        // handled, so the caller can check the plan at once. The mime data stays owned by this
        // function.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list, &drop);
    }
    // Entry i chosen on the stack and dragged from the list onto the slot of the class plan.
    void putBack(int i, int s)
    {
        // Choosing the entry makes the stack the source of the pending placing, which is checked
        // before the drop is sent.
        stack().VPanelsetzen(i);
        ASSERT_TRUE(viewServices().StapelQuelle);
        testing_support::dropOn(*window->kplan1, s, stack().StapelListBox, PlanDragSourceKind::UnitList);
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < stack().StapelListBox->count(); ++i)
            texts.push_back(stack().StapelListBox->item(i)->text().toStdString());
        return texts;
    }

    ScriptedDialogs dialogs;
    CoupledPlan cp;
    std::size_t mei = 0, sch = 0, k5a = 0;
    int maths = 0, german = 0;
    std::unique_ptr<THauptplan> window;
};

// Three lessons out, two back, undo: the plan matches the deep copy of the same moment at
// every step, and the stack lists what is out.
TEST_F(LessonStackWindowTest, TakesThreeOutPutsTwoBackAndUndoes)
{
    window->StapelBtn->click();
    ASSERT_NE(window->stackWindow(), nullptr);
    EXPECT_TRUE(stack().isVisible());
    EXPECT_TRUE(placementServices().StapelAktiv);
    EXPECT_EQ(window->StapelItem->text(), QStringLiteral("Stapel deaktivieren"));
    const auto start = CopyOf(plan());

    dragOntoStack(slot(1, 1));
    dragOntoStack(slot(2, 1));
    dragOntoStack(slot(1, 3));
    EXPECT_EQ(classEntry(slot(1, 1)), 0);
    EXPECT_EQ(classEntry(slot(2, 1)), 0);
    EXPECT_EQ(classEntry(slot(1, 3)), 0);
    ASSERT_EQ(stack().stack().Count(), 3);
    EXPECT_EQ(lines().size(), 3u);
    const auto threeOut = CopyOf(plan());

    putBack(0, slot(4, 1)); // maths elsewhere
    EXPECT_EQ(classEntry(slot(4, 1)), maths);
    EXPECT_EQ(stack().stack().Count(), 2);
    const auto oneBack = CopyOf(plan());
    // The index counts what is left. The stack held maths (1,1), maths (2,1), German (1,3); with
    // entry 0 gone, German has moved from index 2 to index 1, and maths from (2,1) remains as
    // entry 0.
    putBack(1, slot(1, 3)); // German where it was
    EXPECT_EQ(classEntry(slot(1, 3)), german);
    ASSERT_EQ(stack().stack().Count(), 1);
    EXPECT_EQ(stack().stack().Entries()[0].Slot, slot(2, 1));

    // Each undo brings the lesson's entry back.
    UndoLastStep(plan(), -1);
    // The undo is called directly on the plan, so the stack is told by message to refresh before
    // its count is compared.
    BroadcastFormMessage(MsgStapelRefresh, 5, 0);
    EXPECT_EQ(PlanDifferences(plan(), *oneBack), "");
    EXPECT_EQ(stack().stack().Count(), 2);
    UndoLastStep(plan(), -1);
    BroadcastFormMessage(MsgStapelRefresh, 5, 0);
    EXPECT_EQ(PlanDifferences(plan(), *threeOut), "");
    EXPECT_EQ(stack().stack().Count(), 3);

    // With three lessons out again, the reset returns them to the slots they came from, hence the
    // comparison with the very first copy.
    stack().ResetBtn->click();
    EXPECT_EQ(PlanDifferences(plan(), *start), "");
    EXPECT_EQ(stack().stack().Count(), 0);
    EXPECT_EQ(window->kplan1->KLR(), k5a);
}

TEST_F(LessonStackWindowTest, ClosingAFilledStackAsksAndNoKeepsItOpen)
{
    window->ToggleStack();
    dragOntoStack(slot(1, 1));
    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the escape \xDF.
    dialogs.answer(Button::No, "Stapel wirklich schlie\xDF" "en ?");
    window->ToggleStack();
    ASSERT_NE(window->stackWindow(), nullptr);
    EXPECT_TRUE(placementServices().StapelAktiv);

    dialogs.answer(Button::Yes, "Stapel wirklich schlie\xDF" "en ?");
    stack().StapelCloseBtn->click();
    EXPECT_FALSE(placementServices().StapelAktiv);
    // The field holds several flags, so the stack's bit is masked out instead of comparing the
    // whole value.
    EXPECT_EQ(programState().UndoLoeschInfo & kUndoStapel, 0);
    EXPECT_EQ(window->StapelItem->text(), QStringLiteral("Stapel aktivieren"));
    EXPECT_EQ(window->StapelBtn->text(), QStringLiteral("+"));
    // The lesson stays out: closing takes nothing back.
    EXPECT_EQ(classEntry(slot(1, 1)), 0);
}

TEST_F(LessonStackWindowTest, AnEmptyStackClosesWithoutAQuestionAndTheWindowClosesIt)
{
    window->ToggleStack();
    window->ToggleStack();
    EXPECT_FALSE(placementServices().StapelAktiv);
    EXPECT_TRUE(dialogs.messages().empty());

    window->ToggleStack();
    window->close();
    EXPECT_FALSE(placementServices().StapelAktiv);
}

TEST_F(LessonStackWindowTest, ImmediateModeOffersTheNewestLessonAtOnce)
{
    programState().Settings.Stapelsofort = true;
    window->ToggleStack();
    dragOntoStack(slot(1, 3));
    // A refresh from any cause chooses the newest lesson as the pending placing.
    BroadcastFormMessage(MsgStapelRefresh, 7, 0);
    EXPECT_TRUE(viewServices().StapelQuelle);
    EXPECT_EQ(window->kplan1->Source(), german);
    EXPECT_TRUE(window->vPanel_k->isVisible());

    stack().deaktBtn->click();
    EXPECT_EQ(window->kplan1->Source(), kNoSource);
    EXPECT_FALSE(viewServices().StapelQuelle);
}

TEST_F(LessonStackWindowTest, AFixedLessonDroppedOnTheStackStays)
{
    ASSERT_TRUE(FixLessons(plan(), 1, k5a, static_cast<std::size_t>(slot(1, 1)), 1));
    window->ToggleStack();
    // Copied after the fixing, so the fixed state belongs to the expected plan. The helper still
    // requires the drag to be accepted on entering; the refusal shows in the message and in the
    // unchanged plan.
    const auto before = CopyOf(plan());
    dialogs.answer(Button::Ok, "Die Stunde ist fixiert");
    dragOntoStack(slot(1, 1));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    EXPECT_EQ(stack().stack().Count(), 0);
}

} // namespace
