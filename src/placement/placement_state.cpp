#include "placement/placement_state.h"

namespace korva {

PoolPlanChangeHook& PoolNotePlanChange = placementServices().poolNotePlanChange;

void ResetPlacementState() { ResetPlacementServices(); }

} // namespace korva
