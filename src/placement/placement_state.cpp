#include "placement/placement_state.h"

namespace korva {

bool PoolAktiv = false;
PoolPlanChangeHook PoolNotePlanChange = nullptr;

void ResetPlacementState()
{
    PoolAktiv = false;
    PoolNotePlanChange = nullptr;
}

} // namespace korva
