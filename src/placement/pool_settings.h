#pragma once
// Settings of the unit pool that are no program settings. The other pool settings of the
// test-criteria dialog are kept in `Settings` (program_settings.h), so that they reach the
// ini file and the pool engine reads the same values:
//   PoolFolgetage = Settings.ZweiTage (0, 5 or 10), PoolFachstufe = Settings.ZweiTagestufe (1..3),
//   PoolVerteilungBewerten = Settings.mitvbew, PoolLehrerplaeneBewerten = Settings.mitlbew,
//   PoolMittagspause = Settings.Mittagstest.
// The tests of the pool (PoolTests) are `PoolSetzTests` of program_state.h.

#include "placement/placement_services.h"

#include <cstdint>

namespace korva {

// The pool's option word, handed to the pool when it is built.
constexpr std::uint16_t kPoolOptionDependentUnits = 0x1;   // take in units that depend on the chosen ones
constexpr std::uint16_t kPoolOptionDependentClasses = 0x2; // take in the classes the pool fills
// The option word itself is `placementServices().PoolOptionen`, beside the rating limit
// `PoolBewertungsgrenze`.

} // namespace korva
