#pragma once
// Program-wide state shared by the interactive plan grids and the windows that hold them.
// Whether the lesson stack is open is placement's `StapelAktiv` (placement/placing_state.h).

namespace korva {

// The current placing source was taken from the lesson stack.
extern bool StapelQuelle;
// The main plan window's drag panel shows a placing source.
extern bool VPanelAktiv;
// The main plan window's analysis mode; a drag that starts switches it off.
extern bool AnalyseModus;

// Everything above back to its start value (for tests).
void ResetInteractiveGridState();

} // namespace korva
