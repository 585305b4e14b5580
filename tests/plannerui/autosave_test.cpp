/*
 * Runs the autosave timer step against a clock set by hand, so even an interval of a million
 * minutes passes at once. Each tick moves the clock, calls AutosaveStep with a writer that merely
 * counts, and keeps the answer whether the timer stays on. The due time lives in the schedule
 * between ticks: the first tick after a clear sets it and later ones are measured against it.
 * Interval and on/off switch sit in the global settings, which the step also changes.
 */
#include "plannerui/autosave.h"

#include "plannerui/planner_state.h"

#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace korva;
using namespace std::chrono_literals;
using platform::Button;
using testing_support::ScriptedDialogs;

namespace {

class AutosaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        programState().Settings = ProgramSettings{};
        programState().Settings.Autosave = true;
        ResetPlannerState();
    }

    // One timer tick at `at` after the clock's start; true when the plan was written.
    bool tick(std::chrono::milliseconds at, const AutosaveBlockers& blockers = {})
    {
        now = start + at;
        const int before = writes;
        timerEnabled = AutosaveStep(plan, schedule, blockers, [this](const tdaten2&) {
            // Counted before the result is returned, so a write that fails counts as an attempt
            // too.
            ++writes;
            return writeSucceeds;
        });
        return writes > before;
    }

    // Far from the clock's zero, as after weeks of running: nothing may wrap.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::time_point{} + 24h * 60;
    std::chrono::steady_clock::time_point now = start;
    // Reads the fixture's clock at each call; tick therefore sets now before it runs the step.
    AutosaveSchedule schedule{[this] { return now; }};
    tdaten2 plan;
    int writes = 0;
    bool writeSucceeds = true;
    bool timerEnabled = false;
};

} // namespace

TEST_F(AutosaveTest, WritesOnceTheIntervalHasPassed)
{
    struct Case {
        std::int32_t setting;
        std::int32_t settingAfter;
        std::chrono::milliseconds interval;
    };
    // A setting of 0 is raised to 1 and written back. The last case is 60,000,000,000 ms, far
    // beyond 32 bits, so it catches an overflow in the interval.
    const Case cases[] = {{0, 1, 1min}, {1, 1, 1min}, {5, 5, 5min}, {1000000, 1000000, 1000000min}};
    for (const Case& c : cases) {
        programState().Settings.Autosavezeit = c.setting;
        schedule.clear();
        writes = 0;
        EXPECT_FALSE(tick(0ms)) << c.setting;
        EXPECT_EQ(programState().Settings.Autosavezeit, c.settingAfter);
        EXPECT_FALSE(tick(c.interval - 5s)) << c.setting;
        EXPECT_TRUE(tick(c.interval)) << c.setting;
        EXPECT_TRUE(timerEnabled);
        // The next save is due a whole interval after this one.
        EXPECT_FALSE(tick(c.interval + c.interval - 5s)) << c.setting;
        EXPECT_TRUE(tick(c.interval + c.interval)) << c.setting;
    }
}

TEST_F(AutosaveTest, NothingIsWrittenWhileSomethingBlocks)
{
    programState().Settings.Autosavezeit = 1;
    AutosaveBlockers pool, search, suspended, input;
    pool.poolOpen = true;
    search.searchActive = true;
    // Works the other way round from the other three: here false is what blocks.
    suspended.allowed = false;
    input.inputActive = true;
    for (const AutosaveBlockers& blockers : {pool, search, suspended, input}) {
        schedule.clear();
        writes = 0;
        tick(0ms);
        EXPECT_FALSE(tick(10min, blockers));
        EXPECT_TRUE(timerEnabled);
        // The due time stayed, so the first free tick saves.
        EXPECT_TRUE(tick(10min + 5s));
    }
}

TEST_F(AutosaveTest, AFailedWriteAsksWhetherToSwitchAutosaveOff)
{
    programState().Settings.Autosavezeit = 1;
    writeSucceeds = false;
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Button::No, "Das automatische Speichern ist gescheitert.");
        tick(0ms);
        tick(1min);
        EXPECT_TRUE(timerEnabled);
        EXPECT_TRUE(programState().Settings.Autosave);
        EXPECT_TRUE(schedule.isSet());
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Button::Yes, "Soll die automatische Speicherfunktion deaktiviert werden?");
        // After the No the schedule stayed set, so the write is tried again one interval later;
        // the Yes then clears schedule, setting and timer.
        tick(2min);
        EXPECT_FALSE(timerEnabled);
        EXPECT_FALSE(programState().Settings.Autosave);
        EXPECT_FALSE(schedule.isSet());
    }
}
