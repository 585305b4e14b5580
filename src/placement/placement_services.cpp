/*
 * Keeps the one program-wide set of placement services and can put it back to its start values.
 */
#include "placement/placement_services.h"

namespace korva {

PlacementServices& placementServices()
{
    static PlacementServices services;
    return services;
}

void ResetPlacementServices()
{
    placementServices() = PlacementServices{};
}

} // namespace korva
