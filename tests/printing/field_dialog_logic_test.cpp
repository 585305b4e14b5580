// The field and condition dialog's steps, played without the window.
#include "printing/field_dialog_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace korva;

namespace {

// Gives -1 for a word that is not offered, the same value ok() takes as nothing selected.
int ItemIndex(const FieldDialogLogic& d, const std::string& word)
{
    const auto& items = d.items();
    const auto it = std::find(items.begin(), items.end(), word);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// Picks the words in order; fails the test when one is not offered.
void Pick(FieldDialogLogic& d, const std::vector<std::string>& words)
{
    for (const auto& w : words) {
        // Looked up anew for each word, because taking an item replaces the list. A failed
        // assertion leaves only this helper, so the calling test still runs on.
        const int i = ItemIndex(d, w);
        ASSERT_GE(i, 0) << "not offered: " << w;
        d.takeItem(i);
    }
}

} // namespace

TEST(FieldDialogLogic, TopLevelWordsFollowLettersModeAndProgram)
{
    struct Case {
        const char* letters;
        std::uint8_t mode;
        std::vector<std::string> expected;
    };
    // The mode is a sum of bits: 1 for a field or 2 for a condition, plus 4 or 8 for the program.
    // So 5 is 1 + 4, 6 is 2 + 4 and 9 is 1 + 8. The words keep their own order whatever the order
    // of the letters: "yl" still lists Lehrer: first.
    const Case cases[] = {
        {"=<>*+y", 5, {"System:"}},
        {"yl", 9, {"Lehrer:", "System:"}},
        // The system words hold values, no conditions.
        {"=<>*+y", 6, {"Gleich:", "Kleiner:", "Groesser:", "Und:", "Oder:"}},
        // Subjects are a timetable-planner word only.
        {"f", 5, {"Fach:"}},
        {"f", 9, {}},
    };
    for (const Case& c : cases) {
        FieldDialogLogic d(c.letters, c.mode);
        EXPECT_EQ(d.items(), c.expected) << c.letters << " mode " << int(c.mode);
        EXPECT_TRUE(d.listVisible());
    }
}

TEST(FieldDialogLogic, CaptionsFollowTheMode)
{
    EXPECT_EQ(FieldDialogLogic("y", 5).caption(), "Eingabe eines Infofeldes");
    EXPECT_EQ(FieldDialogLogic("y", 5).label0(), "Infofeld:");
    EXPECT_EQ(FieldDialogLogic("y", 6).caption(), "Eingabe einer Bedingung");
    EXPECT_EQ(FieldDialogLogic("y", 6).label0(), "Bedingung:");
    EXPECT_EQ(FieldDialogMode(false, false), 5);
    // Both switches together move the mode from 1 + 4 to 2 + 8.
    EXPECT_EQ(FieldDialogMode(true, true), 10);
}

TEST(FieldDialogLogic, KeyNumberFieldIsBuiltWordByWord)
{
    FieldDialogLogic d("l", 5);
    Pick(d, {"Lehrer:", "Schl\xFCssel:"});
    ASSERT_EQ(d.items().size(), 10u); // the digits
    EXPECT_EQ(d.items().front(), "0");
    // The digit is offered without a colon, yet the result reads "3:", so the colon is added when
    // the digit is taken. "Name" ends the path: the list closes and the stage jumps to 2 without
    // panels, as a plain field needs no expressions.
    Pick(d, {"3", "Name"});
    EXPECT_FALSE(d.listVisible());
    EXPECT_EQ(d.stage(), 2);
    EXPECT_FALSE(d.panelsVisible());
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.result(), "{Lehrer:Schl\xFCssel:3:Name}");
}

TEST(FieldDialogLogic, OkInTheFirstStageTakesTheSelectedWord)
{
    FieldDialogLogic d("y", 5);
    EXPECT_FALSE(d.ok(-1)); // nothing selected: nothing happens
    EXPECT_EQ(d.built(), "");
    // False means the dialog stays open, not that the word was refused: it has been added, and the
    // closing brace is still to come.
    EXPECT_FALSE(d.ok(ItemIndex(d, "System:")));
    EXPECT_EQ(d.built(), "{System:");
}

TEST(FieldDialogLogic, ComparisonConditionNeedsExpressionsThenAResult)
{
    FieldDialogLogic d("=<>*+y", 6);
    Pick(d, {"Gleich:"});
    EXPECT_EQ(d.stage(), 1);
    EXPECT_EQ(d.stageFlags(), kFieldStageComparison);
    EXPECT_TRUE(d.panelsVisible());
    EXPECT_EQ(d.okCaption(), "Weiter");
    EXPECT_EQ(d.label1(), "1. Ausdruck:");
    EXPECT_FALSE(d.ok()); // both expressions empty: stays
    EXPECT_EQ(d.stage(), 1);
    d.edit1 = "a";
    d.edit2 = "b";
    // Accepts both expressions and moves on, but returns false because the results are still
    // missing. The two edits are stored and then cleared, since the next stage uses them again for
    // the results.
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(d.stage(), 2);
    EXPECT_EQ(d.edit1, "");
    EXPECT_EQ(d.label1(), "Falls Bedingung erf\xFCllt:");
    EXPECT_EQ(d.okCaption(), "OK");
    EXPECT_FALSE(d.ok()); // both results empty: cannot be confirmed
    d.edit2 = "y";       // one result suffices
    ASSERT_TRUE(d.ok());
    // The first result was left empty, so nothing stands between {Bed.Ende} and {Sonst}.
    EXPECT_EQ(d.result(), "{Wenn:Gleich:}a{2.Term}b{Bed.Ende}{Sonst}y{Ende}");
}

TEST(FieldDialogLogic, YesNoConditionGoesStraightToTheResults)
{
    FieldDialogLogic d("k", 6);
    Pick(d, {"Klasse:", "istOberst."});
    // A yes/no word is a full condition by itself, so stage 1 with its two expressions is skipped
    // and the result has no {2.Term} or {Bed.Ende}.
    EXPECT_EQ(d.stage(), 2);
    EXPECT_TRUE(d.panelsVisible());
    d.edit1 = "x";
    d.edit2 = "y";
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.result(), "{Wenn:Klasse:istOberst.}x{Sonst}y{Ende}");
}

TEST(FieldDialogLogic, OperandsOfAndAreSubConditions)
{
    FieldDialogLogic outer("=<>*+y", 6);
    Pick(outer, {"Und:"});
    EXPECT_EQ(outer.stageFlags(), kFieldStageComparison | kFieldStageAndOr);
    EXPECT_EQ(outer.okCaption(), "OK");
    // Bit 128 marks a sub-condition; 2 keeps it a condition and 4 carries on the outer dialog's
    // program.
    EXPECT_EQ(outer.nestedMode(2), 2 | 4 | 128);
    EXPECT_EQ(outer.nestedMode(4), 2 | 4 | 128);
    EXPECT_EQ(outer.nestedMode(1), 1 | 4); // a field is never a sub-condition

    // Plays the dialog opened for an operand: it takes over the outer letters and gets the nested
    // mode.
    FieldDialogLogic operand(outer.allowedLetters(), outer.nestedMode(2));
    Pick(operand, {"Kleiner:"});
    operand.edit1 = "a";
    operand.edit2 = "b";
    ASSERT_TRUE(operand.ok()); // an operand has no results
    EXPECT_EQ(operand.result(), "{Wenn:Kleiner:}a{2.Term}b{Bed.Ende}{Ende}");

    FieldDialogLogic yesNo("k", 2 | 4 | 128);
    Pick(yesNo, {"Klasse:", "istOberst."});
    // With bit 128 set the dialog never reaches the result stage, so ok() finishes from stage 1
    // and {Ende} follows without a {Sonst}.
    EXPECT_EQ(yesNo.stage(), 1);
    ASSERT_TRUE(yesNo.ok());
    EXPECT_EQ(yesNo.result(), "{Wenn:Klasse:istOberst.}{Ende}");
}

TEST(FieldDialogLogic, WordsAfterTheFieldIsCompleteAreIgnored)
{
    FieldDialogLogic d("y", 5);
    Pick(d, {"System:", "Schulname"});
    EXPECT_FALSE(d.listVisible());
    // Kept as a copy, so that a later change to the built text would show. Once the list is
    // hidden, a valid-looking index such as 0 must be ignored just like 99.
    const std::string done = d.built();
    d.takeItem(0);
    d.takeItem(99);
    EXPECT_EQ(d.built(), done);
}
