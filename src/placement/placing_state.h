#pragma once
// Program-wide values that the slot test and placing read besides the program settings, and
// the hooks through which windows and the pool engine of higher layers join in. The settings
// behind the placing rules are read from `Settings` (program_settings.h):
//   UeberplanenErlaubt = Settings.Zuoft, SchuelerzahlBeachten = Settings.MitSchuelerzahl,
//   KlassenraeumePruefen = Settings.auchklzpruefen, LehrerraumVergabe = Settings.LRaumfix,
//   FachraumVergabe = Settings.mitfachraum, SchuelerKollisionenTesten = Settings.Schuelerkoll.
// The tests of placing by hand are `SetzTests` (program_state.h; called ManuelleTests in the
// placing texts), the open pool is `PoolAktiv` (PoolOffen), the ring position `UndoPosition` (upo).

#include "placement/placement_services.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// The lesson stack window is open: displaced lessons raise no dialog and undo records carry 0x80.
extern bool StapelAktiv;
// Weekly rules are checked after each placement by hand; how they are reported (0 the main
// plan window lists them, 1 not at all, 2 in the conflict dialog); only new problems count.
extern bool RegelnNachSetzen;
extern std::uint8_t RegelMeldung;
extern bool RegelnNurNeue;
// Rule problems before the drop (set by the plan grid) and after the placement.
extern std::uint64_t RegelnVorher;
extern std::uint64_t RegelnNachher;
// Room requirement mask of the swap searches (1 unit fixed rooms, 2 subject rooms, 4 teacher rooms).
extern std::uint32_t TauschTests;
// The pool's automatic run is active: no questions about free days.
extern bool PoolAutomatikAktiv;

// Every value above back to its start value, the installed services too.
void ResetPlacingState();

} // namespace korva
