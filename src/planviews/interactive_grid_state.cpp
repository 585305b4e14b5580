#include "planviews/interactive_grid_state.h"

namespace korva {

bool StapelQuelle = false;
bool VPanelAktiv = false;
bool AnalyseModus = false;
InputSelectionLink InputSelection;

void NotifyInputSelection(tdaten2& plan, int selectionKind, int number, int slot)
{
    if (InputSelection.update)
        InputSelection.update(plan, selectionKind, number, slot);
}

void ResetInteractiveGridState()
{
    StapelQuelle = false;
    VPanelAktiv = false;
    AnalyseModus = false;
    InputSelection = InputSelectionLink{};
}

} // namespace korva
