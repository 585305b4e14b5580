#include "placement/placement_state.h"

namespace korva {

PoolPlanChangeHook PoolNotePlanChange = nullptr;

void ResetPlacementState() { PoolNotePlanChange = nullptr; }

} // namespace korva
