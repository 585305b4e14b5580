// The owner's own lock file cannot be written (a full disk): the run keeps the lock and the
// edits, says why in the read-only panel, tries again at each heartbeat and at every save, and
// does not quit over unsaved edits without asking.

#include "substui/dremola2_session.h"

#include "session_fixture.h"

#include "substdata/day_files.h"
#include "substdata/day_records.h"

#include "support/failing_file_steps.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;
using platform::Button;

namespace {

std::string lockPanelText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class LockWriteFailure : public ::testing::Test {
protected:
    LockWriteFailure() { CopyExampleData(folder.path()); }

    // A started run whose open day has an edit not yet saved.
    std::unique_ptr<Dremola2Session> startWithEdit()
    {
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 4711));
        s->Start();
        EXPECT_EQ(s->lock().state(), LockState::Owner);
        TTagesplan& day = *s->openDay();
        dayFile = folder / "daten" / DayFileName(s->context(), day);
        day.Freitext = std::vector<std::string>{"Aufsicht Pausenhof: Frau Lind"};
        day.Geaendert = 1;
        return s;
    }
    void heartbeat(Dremola2Session& s)
    {
        clock.second += kLockHeartbeatSeconds;
        s.LockTick();
    }
    bool dayWritten() const
    {
        std::error_code ec;
        return fs::exists(dayFile, ec) && testing_support::readFile(dayFile).find("Frau Lind") != std::string::npos;
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    fs::path dayFile;
    bool diskFull = true;
    testing_support::FullDiskSteps disk{
        [this](const std::string& name) { return diskFull && name.starts_with(kLockFileName); }};
};

} // namespace

TEST_F(LockWriteFailure, TheEditsStayTheCauseIsShownAndTheNextHeartbeatWithSpaceRestoresSaving)
{
    diskFull = false;
    auto s = startWithEdit();
    diskFull = true;
    heartbeat(*s);
    EXPECT_NE(s->lock().state(), LockState::Owner);
    EXPECT_TRUE(s->lock().keepsOwnership());
    EXPECT_FALSE(s->context().Schreibrecht);
    const std::string panel = lockPanelText(s->lock().StateLines());
    EXPECT_NE(panel.find("Kein Platz mehr auf dem Datentr\xE4ger"), std::string::npos) << panel;
    EXPECT_NE(panel.find(kKeptOwnershipText), std::string::npos) << panel;
    ASSERT_NE(s->openDay(), nullptr);
    EXPECT_EQ(s->openDay()->Freitext, std::vector<std::string>{"Aufsicht Pausenhof: Frau Lind"});
    EXPECT_TRUE(s->openDay()->Geaendert);

    {
        // Saving while the lock file still cannot be written names the cause and keeps the edit.
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(Button::Ok, "Kein Platz mehr auf dem Datentr\xE4ger");
        EXPECT_FALSE(s->SaveAll());
        EXPECT_FALSE(dayWritten());
        EXPECT_TRUE(s->openDay()->Geaendert);
    }
    heartbeat(*s); // still full: stays as it is
    EXPECT_TRUE(s->lock().keepsOwnership());

    diskFull = false;
    heartbeat(*s);
    EXPECT_EQ(s->lock().state(), LockState::Owner);
    EXPECT_TRUE(s->context().Schreibrecht);
    EXPECT_FALSE(s->lock().keepsOwnership());
    EXPECT_TRUE(s->lock().StateLines().empty());
    EXPECT_TRUE(s->SaveAll());
    EXPECT_TRUE(dayWritten());
    s->Shutdown();
    EXPECT_FALSE(fs::exists(folder / "daten" / kLockFileName));
}

TEST_F(LockWriteFailure, QuittingAsksBeforeTheEditsAreDropped)
{
    struct Case {
        const char* what;
        bool spaceComesBack; // while the question is open
        bool written;
    };
    const Case cases[] = {
        {"quit without saving", false, false},
        {"space freed, saved once more", true, true},
    };
    for (const Case& c : cases) {
        diskFull = false;
        fs::remove(dayFile);
        auto s = startWithEdit();
        diskFull = true;
        heartbeat(*s);
        ASSERT_TRUE(s->lock().keepsOwnership()) << c.what;

        testing_support::ScriptedDialogs dialogs;
        int asked = 0;
        dialogs.otherwise(
            [&](const platform::Message& m) {
                EXPECT_NE(m.text.find(kQuitWithoutSavingQuestion), std::string::npos) << m.text;
                EXPECT_NE(m.text.find("Kein Platz mehr auf dem Datentr\xE4ger"), std::string::npos) << m.text;
                // Only the first question frees the space: a run that asks again quits.
                if (++asked == 1 && c.spaceComesBack) {
                    diskFull = false;
                    return Button::No; // save once more
                }
                return Button::Yes;
            },
            {});
        s->Shutdown();
        EXPECT_EQ(asked, 1) << c.what << "\n" << dialogs.transcript();
        EXPECT_EQ(dayWritten(), c.written) << c.what;
        EXPECT_FALSE(fs::exists(folder / "daten" / kLockFileName)) << c.what;
    }
}

TEST_F(LockWriteFailure, AKeptLockThatAnotherWorkstationTookOverIsLostWithTheMessage)
{
    diskFull = false;
    auto s = startWithEdit();
    diskFull = true;
    heartbeat(*s);
    ASSERT_TRUE(s->lock().keepsOwnership());
    // Meanwhile the stamp stood still long enough for another workstation to take it over.
    testing_support::writeFile(folder / "daten" / kLockFileName, FormatLockFile(99, {46000, 1}));
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, kLockLostText);
    heartbeat(*s);
    EXPECT_EQ(s->lock().state(), LockState::ReadOnly);
    EXPECT_FALSE(s->lock().keepsOwnership());
    // The other workstation's folder now: the edits cannot go there, and quitting says so
    // before they are dropped.
    dialogs.answer(Button::Yes, kQuitWithoutSavingQuestion);
    s->Shutdown();
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    EXPECT_NE(dialogs.transcript().find(kEditsNotSavableHereText), std::string::npos) << dialogs.transcript();
    EXPECT_EQ(ParseLockFile(testing_support::readFile(folder / "daten" / kLockFileName)).session, 99);
}

TEST_F(LockWriteFailure, ADayNotWrittenWhenTheWriteRightGoesDuringSavingIsNamedAndStaysChanged)
{
    diskFull = false;
    auto s = startWithEdit();
    SubstContext& ctx = s->context();
    // The save's own check still passes; by the time the day is written the right is gone.
    int checks = 0;
    ctx.WriteGuard = [&checks] { return ++checks == 1; };
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(Button::Ok, "konnten nicht gespeichert werden");
        EXPECT_FALSE(s->SaveAll());
        ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
        const std::string& told = dialogs.messages()[0].text;
        EXPECT_NE(told.find("Mo 14.12.26"), std::string::npos) << told;
        EXPECT_NE(told.find("Mehrarbeitsdatei"), std::string::npos) << told;
    }
    EXPECT_TRUE(s->openDay()->Geaendert);
    EXPECT_FALSE(dayWritten());
    // With the right back the day is still there to be saved.
    ctx.WriteGuard = [&s] { return s->lock().MayWrite(); };
    s->Shutdown();
    EXPECT_TRUE(dayWritten());
}
