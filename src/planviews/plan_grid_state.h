#pragma once
// Program-wide state that the plan grids read and the windows set.

#include <cstdint>

namespace korva {

// The class and the teacher last shown in the main plan window's grids.
extern std::uint16_t HauptplanKlasse;
extern std::uint16_t HauptplanLehrer;

// Set by the move-chain search while the user picks a start and a target slot in the grids.
extern bool ZielstundenModus;

void ResetPlanGridState();

} // namespace korva
