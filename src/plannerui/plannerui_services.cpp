/*
 * Keeps the one PlannerServices object, built on first use; a reset assigns into it, so references
 * stay valid.
 */
#include "plannerui/plannerui_services.h"

namespace korva {

PlannerServices& plannerServices()
{
    static PlannerServices services;
    return services;
}

void ResetPlannerServices()
{
    plannerServices() = PlannerServices{};
}

} // namespace korva
