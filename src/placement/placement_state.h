#pragma once
// Program-wide state of placing and removing lessons. Whether a unit pool is open is
// `PoolAktiv` of plandata/program_state.h (in the pool's own texts: `PoolOffen`).

#include "placement/placement_services.h"

namespace korva {

// The open pool's note of a lesson taken out of the plan: the pool engine installs it when it
// opens a pool, so that this layer needs no knowledge of the pool. One of the installed
// services (placement_services.h).
extern PoolPlanChangeHook& PoolNotePlanChange;

// Puts the values above back to their start values, the installed services too (for tests).
void ResetPlacementState();

} // namespace korva
