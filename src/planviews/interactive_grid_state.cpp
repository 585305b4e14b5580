/*
 * Defines three process-wide flags, false at start, and a reset for all three.
 */
#include "planviews/interactive_grid_state.h"

namespace korva {

bool StapelQuelle = false;
bool VPanelAktiv = false;
bool AnalyseModus = false;

void ResetInteractiveGridState()
{
    StapelQuelle = false;
    VPanelAktiv = false;
    AnalyseModus = false;
}

} // namespace korva
