#pragma once
// Program-wide state that placing and removing lessons read.

#include <cstddef>

namespace korva {

struct tdaten2;

// A unit pool of automatic placement is open (in the pool's own texts: `PoolOffen`). The pool
// engine sets it; while no pool exists it stays false.
extern bool PoolAktiv;

// The open pool's note of a lesson taken out of the plan: the pool engine installs it when it
// opens a pool, so that this layer needs no knowledge of the pool.
using PoolPlanChangeHook = void (*)(tdaten2& plan, std::size_t unit, std::size_t slot);
extern PoolPlanChangeHook PoolNotePlanChange;

// Puts the values above back to their start values (for tests).
void ResetPlacementState();

} // namespace korva
