/*
 * Runs the message box helpers against scripted answers, then inspects the recorded icon and
 * buttons. Answers are queued before the call that consumes them.
 */
#include "plandata/message_boxes.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using platform::Button;
using platform::MessageIcon;

TEST(MessageBoxes, ConfirmYesNoAsksWithQuestionIconAndIsTrueOnlyForYes)
{
    testing_support::ScriptedDialogs dialogs;
    // Cancel stands for a box closed without a choice; it must count as a refusal, like No.
    dialogs.answer(Button::Yes, "L\xF6schen?").answer(Button::No).answer(Button::Cancel);
    EXPECT_TRUE(korva::ConfirmYesNo("L\xF6schen?"));
    EXPECT_FALSE(korva::ConfirmYesNo("Noch einmal?"));
    EXPECT_FALSE(korva::ConfirmYesNo("Geschlossen?"));
    // Asserted, not just expected, because indexing an empty list below would be undefined
    // behaviour.
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(dialogs.messages()[0].buttons, (std::vector<Button>{Button::Yes, Button::No}));
}

TEST(MessageBoxes, ShowWarningHasWarningIconAndOk)
{
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Achtung");
    korva::ShowWarning("Achtung");
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.messages()[0].buttons, (std::vector<Button>{Button::Ok}));
}
