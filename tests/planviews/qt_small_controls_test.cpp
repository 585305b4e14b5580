/*
 * Checks four small input controls on their own, without a plan window: the slot field, the spin
 * field for real numbers, the text prompt and the label that reacts to a double click. Only the
 * slot field needs a plan, which it finds through programState().AktuellerPlan. Keys, clicks and
 * mouse events are delivered directly to the widgets, so their effect can be checked on the next
 * line. The prompt is given its texts in Latin-1, while toStdString() returns UTF-8.
 */
#include "planviews/qt_choice_label.h"
#include "planviews/qt_real_spin_edit.h"
#include "placement/qt_slot_edit.h"
#include "planviews/qt_text_input_dialog.h"

#include "qt_gui_events.h"
#include "plan_fixture.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korva;
using namespace testing_support;

// --- slot edit field ---

namespace {

// Makes the fixture plan the current one, since TStundenedit is handed no plan itself. The global
// pointer does not own the plan, so the destructor clears it before the unique_ptr frees it. The
// environment is declared first, so it is set up before the plan is built and outlives it.
struct SlotEditTest : ::testing::Test {
    SlotEditTest() : plan(BuildFixturePlan()) { programState().AktuellerPlan = plan.get(); }
    ~SlotEditTest() override { programState().AktuellerPlan = nullptr; }
    PlanViewEnvironment environment;
    std::unique_ptr<tdaten2> plan;
};

} // namespace

TEST_F(SlotEditTest, EnterLooksTheTypedLabelUp)
{
    const int tue3 = slotOf(*plan, 2, 3);
    // Both the long and the short label are found and then replaced by the long one. The match is
    // exact: one leading blank is enough to miss. A miss gives slot 0 and a question mark, and
    // typing the question mark is itself a miss.
    struct Case {
        std::string typed;
        int slot;
        std::string shown;
    } cases[] = {
        {FormatSlotLabel(*plan, tue3), tue3, FormatSlotLabel(*plan, tue3)},
        {FormatSlotShortLabel(*plan, tue3), tue3, FormatSlotLabel(*plan, tue3)},
        {" " + FormatSlotLabel(*plan, tue3), 0, "?"},
        {"di 3", 0, "?"},
        {"?", 0, "?"},
    };
    for (const Case& c : cases) {
        // A new field for each case, so a result left over from the previous one cannot pass for a
        // match.
        TStundenedit edit;
        edit.setText(QString::fromStdString(c.typed));
        pressKey(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.Stunde(), c.slot) << c.typed;
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.typed;
    }
}

TEST_F(SlotEditTest, TwoSlotsWithOneLabelGiveTheLowerAndNumbersBeyondThePlanGiveNone)
{
    const int mo2 = slotOf(*plan, 1, 2), tue2 = slotOf(*plan, 2, 2);
    // With Monday's short name on Tuesday, period 2 of both days has the same label.
    plan->Tage[2].Kuerzel = plan->Tage[1].Kuerzel;
    EXPECT_EQ(FindSlotByLabel(*plan, FormatSlotLabel(*plan, tue2)), std::min(mo2, tue2));
    TStundenedit edit;
    // One past the last slot is the smallest number that must be refused. The valid number set
    // afterwards shows that a refusal does not block the field.
    edit.SetStunde(plan->SlotZahl + 1);
    EXPECT_EQ(edit.Stunde(), 0);
    EXPECT_EQ(edit.text().toStdString(), "?");
    edit.SetStunde(mo2);
    EXPECT_EQ(edit.Stunde(), mo2);
}

TEST(RealSpinEdit, TheFieldStepsWithItsButtonsAndKeysAndRefusesOtherCharacters)
{
    TSpinrEdit edit;
    EXPECT_EQ(edit.Text(), "0");
    edit.SetMinValue(0);
    edit.SetMaxValue(10);
    edit.SetIncrement(0.5);
    edit.SetText("2,3");
    // The plain sum would be 2,8, but the result lies on a multiple of the increment: 3,0. From
    // there a step down gives exactly 2,5.
    edit.stepBy(1);
    EXPECT_EQ(edit.Text(), "3,0");
    pressKey(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.Text(), "2,5");
    EXPECT_DOUBLE_EQ(edit.Value(), 2.5);

    int beeps = 0;
    QObject::connect(&edit, &TSpinrEdit::beeped, [&beeps] { ++beeps; });
    pressKey(&edit, Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(edit.Text(), "2,5");
    edit.setReadOnly(true);
    // In a read-only field even a step by button only beeps, which brings the count to 2 and
    // leaves the text alone.
    edit.UpClick();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(edit.Text(), "2,5");
}

// --- text input dialog ---

TEST(AskForText, OkTakesTheFieldAndEveryOtherEndKeepsTheText)
{
    // Each action types neu first, so alt at the end proves that the typed text was dropped and
    // not merely that nothing was typed.
    struct Case {
        const char* name;
        std::function<void(TEingabeform&)> act;
        bool result;
        std::string text;
    } cases[] = {
        {"OK", [](TEingabeform& f) { f.Edit1()->setText("neu"); f.OkButton()->click(); }, true, "neu"},
        {"Enter", [](TEingabeform& f) {
             // QDialog lets Enter click the default button only while that button is visible, so
             // this case shows the form first.
             f.show();
             f.Edit1()->setText("neu");
             pressKey(f.Edit1(), Qt::Key_Return);
         },
         true, "neu"},
        {"cancel", [](TEingabeform& f) { f.Edit1()->setText("neu"); f.CancelButton()->click(); }, false, "alt"},
        {"Esc", [](TEingabeform& f) { f.Edit1()->setText("neu"); pressKey(&f, Qt::Key_Escape); }, false, "alt"},
        {"close", [](TEingabeform& f) { f.Edit1()->setText("neu"); f.close(); }, false, "alt"},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.answerModal("TEingabeform", [&](void* w) {
            auto& form = *static_cast<TEingabeform*>(w);
            EXPECT_EQ(form.windowTitle().toStdString(), "Neue Klasse");
            EXPECT_EQ(form.Label1()->text().toStdString(), "K\xC3\xBCrzel:");
            EXPECT_EQ(form.Edit1()->text().toStdString(), "alt");
            c.act(form);
            return form.result();
        });
        // The same variable supplies the starting text and receives the result, so it is set anew
        // for each case.
        std::string text = "alt";
        EXPECT_EQ(AskForText("Neue Klasse", "K\xFCrzel:", text), c.result) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// --- double-click label ---

TEST(DoubleClickLabelTest, RunsItsActionOnADoubleClickOnly)
{
    int runs = 0;
    // The label has no parent that would delete it, so the unique_ptr owns it.
    std::unique_ptr<QLabel> choice(NewChoiceLabel(nullptr, "KlassenLabel", [&runs] { ++runs; }));
    EXPECT_EQ(choice->objectName(), QStringLiteral("KlassenLabel"));
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(choice.get(), &click);
    EXPECT_EQ(runs, 0);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(choice.get(), &twice);
    EXPECT_EQ(runs, 1);
    // A label without an action takes the double click quietly.
    DoubleClickLabel bare(nullptr, {});
    QApplication::sendEvent(&bare, &twice);
    EXPECT_EQ(runs, 1);
}
