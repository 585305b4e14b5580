/*
 * Defines the plan grids' shared globals and resets them to their start values.
 */
#include "planviews/plan_grid_state.h"

namespace korva {

std::uint16_t HauptplanKlasse = 0;
std::uint16_t HauptplanLehrer = 0;
bool ZielstundenModus = false;

void ResetPlanGridState()
{
    HauptplanKlasse = 0;
    HauptplanLehrer = 0;
    ZielstundenModus = false;
}

} // namespace korva
