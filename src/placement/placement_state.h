#pragma once
// Program-wide state of placing and removing lessons. Whether a unit pool is open is
// `PoolAktiv` of plandata/program_state.h (in the pool's own texts: `PoolOffen`).

#include "placement/placement_services.h"

namespace korva {

// Puts the values above back to their start values, the installed services too (for tests).
void ResetPlacementState();

} // namespace korva
