#pragma once
// Program-wide state of placing and removing lessons. Whether a unit pool is open is
// `PoolAktiv` of plandata/program_state.h (in the pool's own texts: `PoolOffen`).

#include <cstddef>

namespace korva {

struct tdaten2;

// The open pool's note of a lesson taken out of the plan: the pool engine installs it when it
// opens a pool, so that this layer needs no knowledge of the pool.
using PoolPlanChangeHook = void (*)(tdaten2& plan, std::size_t unit, std::size_t slot);
extern PoolPlanChangeHook PoolNotePlanChange;

// Puts the values above back to their start values (for tests).
void ResetPlacementState();

} // namespace korva
