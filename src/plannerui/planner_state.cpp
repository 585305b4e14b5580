#include "plannerui/planner_state.h"

#include "plandata/tdaten2.h"
#include "plannerui/plannerui_services.h"

namespace korva {

std::filesystem::path Programmordner;
std::int32_t ArbeitsflaecheUnten = 0;
bool GrundformOffen = false;
bool DeveloperToolsEnabled = false;

bool IsPlanUsable(const tdaten2& plan)
{
    return plan.KlassenZahl > 0 && plan.LehrerZahl > 0 && plan.FaecherZahl > 0;
}

void ResetPlannerState()
{
    plannerServices().Programmordner.clear();
    plannerServices().ArbeitsflaecheUnten = 0;
    MoveSearchActive = false;
    plannerServices().GrundformOffen = false;
    plannerServices().DeveloperToolsEnabled = false;
}

} // namespace korva
