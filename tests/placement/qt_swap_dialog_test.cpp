/*
 * Runs the swap dialog on a tiny plan in which two lessons of one class can trade places, and
 * checks the plan, the undo ring and the buttons afterwards. SetupSearch prepares the form,
 * SimpleStartClick fills the global swapChainSearch() and the list, and AusfuehrenBtn works on the
 * selected chain. In mode 1 the dialog changes the plan itself; in mode 3 it only hands the chain
 * over. The last case covers the dialog that deletes plans. Questions are answered by a script
 * that has to be queued before the click that raises them.
 */
#include "placing_fixture.h"

#include "placement/qt_plan_deletion_dialog.h"
#include "placement/qt_swap_dialog.h"
#include "placement/move_chain_search.h"
#include "placement/swap_chain_search.h"

#include "plandata/plan_changes.h"
#include "plandata/program_settings.h"

#include "platform/events.h"

#include "support/scripted_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QAbstractButton>
#include <QTabWidget>

using namespace korva;
using placing_testing::PlacingTest;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// The form that the pending-events handler acts on; the handler captures nothing and finds it
// here. Set before the search starts and cleared in TearDown, as the form dies with its test.
TSimpleTauschform2* g_running = nullptr;

// 5a has A's lesson at Monday 1 and B's at Monday 2.
class SwapDialogTest : public PlacingTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the lines below use its plan builder f and its
        // plan.
        PlacingTest::SetUp();
        programState().Settings.LBmax = -80;
        programState().Settings.lbgrenze = 200;
        programState().Settings.vbmax = 4;
        programState().Settings.Schritte = 2;
        moveChainSearch().Verschiebeparameter.Suchzeit = 0;
        k5a = f.klasse("5a", 5);
        const std::size_t subject = f.subject("M");
        a = f.unit(f.teacher("A"), k5a, subject, 1);
        b = f.unit(f.teacher("B"), k5a, subject, 1);
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), a, slot(1, 1), 1));
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), b, slot(1, 2), 1));
    }
    void TearDown() override
    {
        platform::setPendingEventsHandler(nullptr);
        g_running = nullptr;
        PlacingTest::TearDown();
    }
    // Finds the chain of two steps that moves a to Monday 2 and then moves unitAt2, and returns
    // its row or -1. Chains and steps count from 1 but list rows from 0, so chain 1 is row 0.
    int chainLine(const TSimpleTauschform2& form, std::size_t unitAt2) const
    {
        for (std::size_t i = 1; i <= swapChainSearch().TauschkettenZahl; ++i)
            if (swapChainSearch().Tauschketten[i].steps == 2 && swapChainSearch().Tauschketten[i].step[1].unit == static_cast<int>(a) &&
                swapChainSearch().Tauschketten[i].step[1].target == slot(1, 2) && swapChainSearch().Tauschketten[i].step[2].unit == static_cast<int>(unitAt2))
                return static_cast<int>(i) - 1;
        (void)form;
        return -1;
    }

    std::size_t k5a = 0, a = 0, b = 0;
};

TEST_F(SwapDialogTest, ExecutingAChainAndTakingItBackInTheClassMode)
{
    // An empty ring has its position at kUndoRingSize. Without records in it at this point, the
    // check after SetupSearch would prove nothing.
    ASSERT_NE(programState().UndoPosition, kUndoRingSize) << "the fixture's placements are in the ring";
    TSimpleTauschform2 form(nullptr);
    form.SetupSearch(plan(), 1, 0, k5a);
    EXPECT_EQ(programState().UndoPosition, kUndoRingSize) << "opening the dialog empties the undo ring";
    form.SimpleStartClick();
    ASSERT_GT(form.KettenListe->count(), 0);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TauschPage);
    const int row = chainLine(form, b);
    ASSERT_GE(row, 0);
    form.KettenListe->setCurrentRow(row);
    EXPECT_EQ(form.currentChain(), row + 1);
    EXPECT_TRUE(form.KettenListe->item(row)->text().contains(QStringLiteral("[Bewertung:")));

    const auto before = CopyOf(plan());
    // The answers are used in the order queued: first the swap is confirmed, then the new search
    // is accepted.
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "Den Tausch wirklich ausf\xFChren ?")
        .answer(platform::Button::Yes, "Soll die Suche neu gestartet werden?");
    form.AusfuehrenBtn->click();
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), static_cast<int>(b));
    EXPECT_EQ(classEntry(k5a, slot(1, 2)), static_cast<int>(a));
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    ASSERT_GT(swapChainSearch().TauschkettenZahl, 0);
    // After the swap b stands at Monday 1, so the first chain now begins with b where it would
    // have begun with a before.
    EXPECT_EQ(swapChainSearch().Tauschketten[1].step[1].unit, static_cast<int>(b)) << "the new search starts from the changed plan";

    // Returning 1 accepts the undo. The No that follows leaves a list made for the plan before the
    // undo, and for that reason the button that executes a chain must be off.
    dialogs.answerModal(kUndoDialogName, [](void*) { return 1; })
        .answer(platform::Button::No, "Soll die Suche neu gestartet werden?");
    ASSERT_TRUE(form.UndoBtn->isEnabled());
    form.UndoBtn->click();
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "one undo takes the whole chain back";
    EXPECT_FALSE(form.AusfuehrenBtn->isEnabled()) << "without a new search the list is stale";
}

TEST_F(SwapDialogTest, AbbrechenStopsARunningSearchAndThePlanStaysAsItWas)
{
    const auto before = CopyOf(plan());
    TSimpleTauschform2 form(nullptr);
    form.SetupSearch(plan(), 1, 0, k5a);
    g_running = &form;
    // Lowered for this one search and put back to 20 right after it, because the search object is
    // global and outlives the case.
    swapChainSearch().TauschNachrichtenTakt = 1;
    // Called from inside the search, so the click arrives while SimpleStartClick is still running;
    // searching() must be true at that moment.
    platform::setPendingEventsHandler([] {
        ASSERT_TRUE(g_running->searching());
        ASSERT_TRUE(g_running->AbbrechenBtn->isEnabled());
        g_running->AbbrechenBtn->click();
    });
    ScriptedDialogs dialogs;
    // A stopped search without a result ends in the same message as one that found nothing, so
    // this answer is needed even though the user broke it off.
    dialogs.answer(platform::Button::Ok, "Es wurde kein passender Tausch gefunden");
    form.SimpleStartClick();
    swapChainSearch().TauschNachrichtenTakt = 20;
    EXPECT_TRUE(swapChainSearch().TauschSucheAbgebrochen);
    EXPECT_FALSE(form.searching());
    EXPECT_FALSE(form.AbbrechenBtn->isEnabled());
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(SwapDialogTest, ThePoolModeHandsTheChainOverAndKeepsTheUndoRing)
{
    const std::int32_t position = programState().UndoPosition;
    TSimpleTauschform2 form(nullptr);
    // Mode 3 leaves the ring alone, unlike mode 1, and offers no undo of its own, as the dialog
    // does not change the plan here.
    form.SetupSearch(plan(), 3, 0, k5a);
    EXPECT_EQ(programState().UndoPosition, position);
    EXPECT_FALSE(form.UndoBtn->isEnabled());
    form.SimpleStartClick();
    const int row = chainLine(form, b);
    ASSERT_GE(row, 0);
    form.KettenListe->setCurrentRow(row);
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "in den Pool");
    form.AusfuehrenBtn->click();
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "the pool carries the chain out, not the dialog";
    // The hand-over is a chain of its own with both steps, the first one moving a.
    EXPECT_EQ(swapChainSearch().TauschUebergabe.steps, 2);
    EXPECT_EQ(swapChainSearch().TauschUebergabe.step[1].unit, static_cast<int>(a));
}

TEST_F(SwapDialogTest, DeletingPlansNeedsConfirmedSettingsAndDropsTheChoiceOnAKindSwitch)
{
    // Holds a class number that must not survive the switch to teachers below, where the same
    // number would pick some teacher.
    TAuswahlMenge plans{};
    IncludeSetMember(k5a, plans);
    TLoeschform form(nullptr, 0, plans, 1, plan());
    EXPECT_FALSE(form.LoeschBtn->isEnabled());
    EXPECT_EQ(form.choice().options, kDeleteLessons | kDeleteSpecialHours);
    EXPECT_FALSE(form.AufsichtenCB->isEnabled());

    form.Planart->button(1)->click();
    EXPECT_TRUE(IsSetEmpty(form.choice().plans)) << "class numbers are no teacher numbers";
    EXPECT_TRUE(form.AufsichtenCB->isEnabled());
    EXPECT_TRUE(form.AufsichtenCB->isChecked());

    // Deleting stays locked until the settings are confirmed. The switch of kind has emptied the
    // choice, so the run that follows reports 0 plans and changes nothing.
    form.BestaetigenBtn->click();
    ASSERT_TRUE(form.LoeschBtn->isEnabled());
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "0  Pl\xE4ne wurden gel\xF6scht.");
    form.LoeschBtn->click();
    EXPECT_EQ(form.lastCount(), 0);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

} // namespace
