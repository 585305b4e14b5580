#include "plannerui/planner_state.h"

#include "plandata/tdaten2.h"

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
    Programmordner.clear();
    ArbeitsflaecheUnten = 0;
    MoveSearchActive = false;
    GrundformOffen = false;
    DeveloperToolsEnabled = false;
}

} // namespace korva
