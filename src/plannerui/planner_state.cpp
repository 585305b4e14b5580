/*
 * Tells whether a plan holds enough base data to work with, and resets the planner's global state
 * for tests.
 */
#include "plannerui/planner_state.h"

#include "plandata/tdaten2.h"
#include "plannerui/plannerui_services.h"

namespace korva {

bool IsPlanUsable(const tdaten2& plan)
{
    return plan.KlassenZahl > 0 && plan.LehrerZahl > 0 && plan.FaecherZahl > 0;
}

void ResetPlannerState()
{
    ResetPlannerServices();
    programState().MoveSearchActive = false;
}

} // namespace korva
