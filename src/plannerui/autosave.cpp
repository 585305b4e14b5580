/*
 * Runs the autosave timer's step and keeps its due time. AutosaveStep makes sure a due time
 * exists, returns early while blocked or not due, and otherwise writes, sets the next due time and
 * handles a failure.
 */
#include "plannerui/autosave.h"

#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"

#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"

#include <algorithm>

namespace korva {

AutosaveSchedule::AutosaveSchedule(Clock clock) : m_clock(std::move(clock)) {}

std::chrono::steady_clock::time_point AutosaveSchedule::now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

void AutosaveSchedule::arm(std::int32_t minutes)
{
    // Zero or negative minutes count as one, so a save is not due at once on every tick.
    m_due = now() + std::chrono::minutes(std::max<std::int32_t>(1, minutes));
}

void AutosaveSchedule::armIfUnset(std::int32_t minutes)
{
    if (!m_due)
        arm(minutes);
}

bool AutosaveSchedule::isDue() const
{
    return m_due && now() >= *m_due;
}

bool AutosaveStep(const tdaten2& plan, AutosaveSchedule& schedule, const AutosaveBlockers& blockers,
                  const AutosaveWriter& write, const AutosaveEditorHooks& editor)
{
    programState().Settings.Autosavezeit = std::max<std::int32_t>(1, programState().Settings.Autosavezeit);
    schedule.armIfUnset(programState().Settings.Autosavezeit);
    // A blocked step leaves the due time alone, so an overdue save runs on the first tick after
    // the block ends.
    if (blockers.poolOpen || blockers.searchActive || !blockers.allowed || blockers.inputActive)
        return true;
    if (!schedule.isDue())
        return true;

    // Pending edits must reach the plan before it is written.
    if (plannerServices().GrundformOffen && editor.takeOverEdits)
        editor.takeOverEdits();
    const bool written = write && write(plan);
    // Set after a failure too, so the next attempt waits a whole period.
    schedule.arm(programState().Settings.Autosavezeit);
    if (plannerServices().GrundformOffen && editor.showPlanAgain)
        editor.showPlanAgain();

    if (!written && ConfirmYesNo("Das automatische Speichern ist gescheitert.\r"
                                 "Soll die automatische Speicherfunktion deaktiviert werden?")) {
        programState().Settings.Autosave = false;
        schedule.clear();
        return false;
    }
    return programState().Settings.Autosave;
}

} // namespace korva
