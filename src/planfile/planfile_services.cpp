/*
 * Holds the one shared PlanFileServices object, built on first use and reset by assignment.
 */
#include "planfile/planfile_services.h"

namespace korva {

PlanFileServices& planFileServices()
{
    static PlanFileServices services;
    return services;
}

void ResetPlanFileServices()
{
    planFileServices() = PlanFileServices{};
}

} // namespace korva
