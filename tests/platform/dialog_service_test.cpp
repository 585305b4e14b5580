/*
 * Checks the dialog layer without opening a window: prompts sent to platform::dialogs() are
 * answered from the ScriptedDialogs object of the running test. The last test needs no script,
 * since it looks only at captions and at the answer that closing a box stands for.
 */
#include "platform/dialog_service.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using platform::Button;

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryPrompt)
{
    testing_support::ScriptedDialogs script;
    script.answer(Button::Yes, "speichern").answer(Button::Cancel);
    platform::Message m;
    m.text = "Plan speichern?";
    m.buttons = {Button::Yes, Button::No, Button::Cancel};
    EXPECT_EQ(platform::dialogs().message(m), Button::Yes);
    m.text = "Sicher?";
    EXPECT_EQ(platform::dialogs().message(m), Button::Cancel);
    EXPECT_EQ(script.transcript(), "Plan speichern?\nSicher?");
    EXPECT_EQ(script.pending(), 0u);
}

// EXPECT_NONFATAL_FAILURE accepts exactly one failure from this call. The missing answer uses it
// up, so the reply must still be No here; a second failed check would fail the calling test.
static void askUnscripted()
{
    testing_support::ScriptedDialogs script;
    platform::Message m;
    m.text = "Unerwartet";
    m.buttons = {Button::Yes, Button::No};
    EXPECT_EQ(platform::dialogs().message(m), Button::No);
}

TEST(ScriptedDialogs, UnscriptedPromptFailsTheTestInsteadOfBlocking)
{
    EXPECT_NONFATAL_FAILURE(askUnscripted(), "unscripted message box: Unerwartet");
}

TEST(ScriptedDialogs, ModalWindowsAreAnsweredByName)
{
    testing_support::ScriptedDialogs script;
    int value = 0;
    script.answerModal("Eingabe", [](void* w) {
        *static_cast<int*>(w) = 7;
        return 1;
    });
    // The request's own callback returns -1, so a result of 1 shows that the scripted one ran in
    // its place.
    platform::ModalRequest r{"Eingabe", &value, [] { return -1; }};
    EXPECT_EQ(platform::dialogs().modal(r), 1);
    EXPECT_EQ(value, 7);
}

TEST(DialogButtons, GermanCaptionsAndCloseAnswer)
{
    EXPECT_EQ(platform::buttonText(Button::Yes), "Ja");
    EXPECT_EQ(platform::buttonText(Button::No), "Nein");
    EXPECT_EQ(platform::buttonText(Button::Cancel), "Abbrechen");
    EXPECT_EQ(platform::buttonText(Button::Ok), "OK");
    EXPECT_EQ(platform::buttonText(Button::Retry), "Wiederholen");
    // Cancel wins over No when both are offered.
    EXPECT_EQ(platform::closeAnswer({Button::Yes, Button::No, Button::Cancel}), Button::Cancel);
    EXPECT_EQ(platform::closeAnswer({Button::Yes, Button::No}), Button::No);
    EXPECT_EQ(platform::closeAnswer({Button::Ok}), Button::Ok);
}
