/*
 * Tests three small input controls through their widgets: the slot field, the real-number spin
 * field and the text dialog. Key presses, clicks and direct calls drive them, and the tests
 * compare the resulting value with the text on display. The slot field finds its plan through the
 * global AktuellerPlan, which its fixture sets. The spin field's arithmetic is also tested on
 * RealSpinValue alone, and the dialog is answered by a script while AskForText waits for it.
 */
#include "planviews/real_spin_edit.h"
#include "planviews/real_spin_value.h"
#include "planviews/slot_edit.h"
#include "planviews/text_input_dialog.h"

#include "gui_events.h"
#include "plan_fixture.h"
#include "plandata/globals.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korva;
using namespace testing_support;

// --- slot edit field ---

namespace {

// The edit field is built without a plan argument, so the global pointer must be set before a test
// uses one. The destructor body runs before the members are destroyed, so the pointer is cleared
// while the plan still exists.
struct SlotEditTest : ::testing::Test {
    SlotEditTest() : plan(BuildFixturePlan()) { AktuellerPlan = plan.get(); }
    ~SlotEditTest() override { AktuellerPlan = nullptr; }
    PlanViewEnvironment environment;
    std::unique_ptr<tdaten2> plan;
};

} // namespace

TEST_F(SlotEditTest, EnterLooksTheTypedLabelUp)
{
    const int tue3 = slotOf(*plan, 2, 3);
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
    // Both the long and the short label find the slot, and the field then shows the long one. The
    // label has to match exactly: one leading blank is enough to give slot 0 and "?".
    for (const Case& c : cases) {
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
    // Giving Tuesday the short name of Monday makes period 2 of both days read the same, so the
    // lookup has two candidates and must return the lower slot number.
    plan->Tage[2].Kuerzel = plan->Tage[1].Kuerzel;
    EXPECT_EQ(FindSlotByLabel(*plan, FormatSlotLabel(*plan, tue2)), std::min(mo2, tue2));
    TStundenedit edit;
    // One past the last slot is treated as no slot at all. The field recovers from this as soon as
    // a valid number is set.
    edit.SetStunde(plan->SlotZahl + 1);
    EXPECT_EQ(edit.Stunde(), 0);
    EXPECT_EQ(edit.text().toStdString(), "?");
    edit.SetStunde(mo2);
    EXPECT_EQ(edit.Stunde(), mo2);
}

// --- real-number spin edit ---

TEST(RealSpinValue, StepsRoundToTheIncrementFirst)
{
    struct Case {
        double min, max, increment;
        int decimals;
        std::string text;
        std::string up, down;
    } cases[] = {
        {0, 10, 0.5, 1, "2,3", "3,0", "2,0"},
        {0, 10, 0.5, 1, "2,25", "2,5", "1,5"}, // 4.5 rounds to the even 4
        {1, 10, 1, 1, "abc", "2,0", "1,0"},
        {0, 10, 0, 1, "2,3", "2,3", "2,3"},
        {0, 0, 1, 1, "5", "0,0", "0,0"},
        {0, 10, 0.5, 1, "10", "10,0", "9,5"},
        {-5, 5, 0.25, 2, "-1,1", "-0,75", "-1,25"},
        {0, 1e20, 1, -1, "7", "8", "6"},
    };
    // "-1,1" at increment 0.25 is -4.4 steps, rounded to -4; up gives -3 or "-0,75", down -5 or
    // "-1,25". At "10" the upward step is held by the maximum, and increment 0 leaves the value as
    // it is.
    for (const Case& c : cases) {
        RealSpinValue v{c.min, c.max, c.increment, c.decimals, 0, true};
        EXPECT_EQ(v.Format(v.Step(v.Read(c.text), true)), c.up) << c.text;
        EXPECT_EQ(v.Format(v.Step(v.Read(c.text), false)), c.down) << c.text;
    }
}

TEST(RealSpinValue, ValuesAreLimitedThenFormatted)
{
    struct Case {
        double min, max;
        int decimals, maxLength;
        double value;
        std::string text;
    } cases[] = {
        {0, 0, 1, 0, 3.7, "0,0"},
        {0, 10, 1, 0, -2, "0,0"},
        {0, 10, 2, 0, 12, "10,00"},
        {0, 10, 0, 0, 2.5, "2"},
        {0, 100, -1, 0, 2.5, "2,5"},
        {0, 1e30, -1, 0, 1e20, "1E20"},
        {0, 1e30, 2, 0, 123456789012.0, "1,23456789E+11"},
        {0, 10, 3, 3, 1.23456, "1,230"},
        {5, 1, 1, 0, 3, "5,0"}, // the lower bound is tested first
    };
    // Limiting comes before formatting: 12 becomes 10 and then "10,00". With minimum 5 above
    // maximum 1, the value 3 already fails the lower test and gives 5. With no decimals, 2.5
    // rounds to the even 2.
    for (const Case& c : cases) {
        RealSpinValue v{c.min, c.max, 1, c.decimals, c.maxLength, true};
        EXPECT_EQ(v.Format(c.value), c.text) << c.value;
    }
}

TEST(RealSpinValue, ReadingTakesGermanNumbersOnly)
{
    // An empty optional keeps unreadable text apart from a real 0. Blanks around the number, a
    // sign and an exponent are accepted, but a point, a second comma or an exponent without digits
    // is not.
    struct Case {
        std::string text;
        std::optional<double> value;
    } cases[] = {{"2,5", 2.5}, {" -3 ", -3.0}, {"+1,5e2", 150.0}, {"1E-2", 0.01}, {",5", 0.5},
                 {"2.5", std::nullopt}, {"1e", std::nullopt}, {"", std::nullopt}, {"1,2,3", std::nullopt},
                 {"e5", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseGermanReal(c.text), c.value) << c.text;
}

TEST(RealSpinValue, KeysThatCanBeTyped)
{
    RealSpinValue v;
    struct Case {
        char key;
        bool editor, editorOff;
    } cases[] = {{'5', true, false}, {',', true, false}, {'E', true, false}, {'-', true, false},
                 {'x', false, false}, {'.', false, false}, {'\r', false, false}, {'\b', true, false},
                 {'\x03', true, true}};
    for (const Case& c : cases) {
        v.EditorEnabled = true;
        EXPECT_EQ(v.IsValidChar(c.key), c.editor) << int(c.key);
        v.EditorEnabled = false;
        EXPECT_EQ(v.IsValidChar(c.key), c.editorOff) << int(c.key);
    }
}

TEST(RealSpinEdit, TheFieldStepsWithItsButtonsAndKeysAndRefusesOtherCharacters)
{
    TSpinrEdit edit;
    // The untouched field shows a bare "0", while a step writes one decimal even though this test
    // sets no number of decimals.
    EXPECT_EQ(edit.Text(), "0");
    edit.SetMinValue(0);
    edit.SetMaxValue(10);
    edit.SetIncrement(0.5);
    edit.SetText("2,3");
    // 2,3 rounds to 5 steps of 0.5 and goes up to 6, so "3,0"; the Down key then goes back to 5
    // steps, "2,5".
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
    // Read-only also blocks the buttons: the click is answered with a second beep and the text
    // stays.
    edit.setReadOnly(true);
    edit.UpClick();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(edit.Text(), "2,5");
}

// --- text input dialog ---

TEST(AskForText, OkTakesTheFieldAndEveryOtherEndKeepsTheText)
{
    struct Case {
        const char* name;
        std::function<void(TEingabeform&)> act;
        bool result;
        std::string text;
    } cases[] = {
        {"OK", [](TEingabeform& f) { f.Edit1()->setText("neu"); f.OkButton()->click(); }, true, "neu"},
        {"Enter", [](TEingabeform& f) {
             // A QDialog answers Enter by clicking its default button only while that button is
             // visible, so the form is shown first.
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
        // The script runs in place of the user: it checks that title, label and old text arrived,
        // performs the action and returns the dialog's result to AskForText.
        dialogs.answerModal("TEingabeform", [&](void* w) {
            auto& form = *static_cast<TEingabeform*>(w);
            EXPECT_EQ(form.windowTitle().toStdString(), "Neue Klasse");
            EXPECT_EQ(form.Label1()->text().toStdString(), "K\xC3\xBCrzel:");
            EXPECT_EQ(form.Edit1()->text().toStdString(), "alt");
            c.act(form);
            return form.result();
        });
        std::string text = "alt";
        // The label is passed with a single-byte umlaut, and the form returns it as the two UTF-8
        // bytes checked above. The text is an in-out argument: on the cancelling ways the field
        // already holds "neu", yet the caller keeps "alt".
        EXPECT_EQ(AskForText("Neue Klasse", "K\xFCrzel:", text), c.result) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}
