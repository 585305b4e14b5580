#pragma once
// Program-wide values that the slot test and placing read besides the program settings, and
// the hooks through which windows and the pool engine of higher layers join in. The settings
// behind the placing rules are read from `Settings` (program_settings.h):
//   UeberplanenErlaubt = Settings.Zuoft, SchuelerzahlBeachten = Settings.MitSchuelerzahl,
//   KlassenraeumePruefen = Settings.auchklzpruefen, LehrerraumVergabe = Settings.LRaumfix,
//   FachraumVergabe = Settings.mitfachraum, SchuelerKollisionenTesten = Settings.Schuelerkoll.
// The tests of placing by hand are `SetzTests` (program_state.h; called ManuelleTests in the
// placing texts), the open pool is `PoolAktiv` (PoolOffen), the ring position `UndoPosition` (upo).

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

// The room-conflict question before a room is booked for a teacher (headline, question,
// teacher, room, slot), installed by the rooms layer; bit 1 keeps the room's occupants, bit 2 the teacher's rooms, -1 cancels.
// Without an installed dialog nothing is kept: both sides are freed as the dialog's first
// choices would do.
using RoomConflictAsker = int (*)(const tdaten2& plan, const std::string& headline, const std::string& question,
                                  std::size_t teacher, std::size_t room, std::size_t slot);
extern RoomConflictAsker RoomConflictQuestion;

// An open pool's list of problems: a teacher whose free days can no longer be kept (kind 18).
using PoolProblemReporter = void (*)(tdaten2& plan, int kind, std::size_t teacher);
extern PoolProblemReporter ReportPoolProblem;

// Every value above back to its start value.
void ResetPlacingState();

} // namespace korva
