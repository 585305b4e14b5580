#pragma once
// Saving the open plan every few minutes into AUTOSAVE.BAL. The due time is kept on a monotonic
// 64-bit clock, so that neither a long run nor a change of the system time disturbs it; tests
// give the schedule a clock of their own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace korva {

struct tdaten2;

// The autosave timer looks this often whether a save is due.
inline constexpr int kAutosaveTimerIntervalMs = 5000;

class AutosaveSchedule {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Without a clock the schedule reads std::chrono::steady_clock.
    explicit AutosaveSchedule(Clock clock = {});

    // No due time (the setting was switched off).
    void clear() { m_due.reset(); }
    bool isSet() const { return m_due.has_value(); }
    // The next save is due `minutes` from now.
    void arm(std::int32_t minutes);
    void armIfUnset(std::int32_t minutes);
    bool isDue() const;
    std::optional<std::chrono::steady_clock::time_point> due() const { return m_due; }
    std::chrono::steady_clock::time_point now() const;

private:
    Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_due;
};

// Why a step may not save now.
struct AutosaveBlockers {
    bool poolOpen = false;
    bool searchActive = false;
    bool allowed = true;     // AutosaveErlaubt
    bool inputActive = false; // a modal window or input is open
};

// The base-data editor's pending edits are taken into the plan before the write and its page
// shows the plan again afterwards; both run only while the editor is open.
struct AutosaveEditorHooks {
    std::function<void()> takeOverEdits;
    std::function<void()> showPlanAgain;
};

// Writes the plan to the autosave file of the current plan file; true on success.
using AutosaveWriter = std::function<bool(const tdaten2& plan)>;

// One tick of the autosave timer: raises `Autosavezeit` to at least one minute, sets the first
// due time, and writes the plan when it is due and nothing blocks. A failed write asks whether
// to switch autosave off. Returns whether the timer stays enabled.
bool AutosaveStep(const tdaten2& plan, AutosaveSchedule& schedule, const AutosaveBlockers& blockers,
                  const AutosaveWriter& write, const AutosaveEditorHooks& editor = {});

} // namespace korva
