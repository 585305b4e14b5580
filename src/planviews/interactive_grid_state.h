#pragma once
// Program-wide state shared by the interactive plan grids and the windows that hold them, and
// the link to the input selection window, which the grids follow and update.
// Whether the lesson stack is open is placement's `StapelAktiv` (placement/placing_state.h).

#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <functional>

class QWidget;

namespace korva {

struct tdaten2;

// The current placing source was taken from the lesson stack.
extern bool StapelQuelle;
// The main plan window's drag panel shows a placing source.
extern bool VPanelAktiv;
// The main plan window's analysis mode; a drag that starts switches it off.
extern bool AnalyseModus;

// The input selection window and the entity pickers. Unset members mean the window is not
// available: the grids then skip the update and the commands that need a picker are disabled.
struct InputSelectionLink {
    // Opens the window next to the owner: plan, grid kind, the grid's bounds (left, top,
    // right, bottom, in the owner), the slot and the entity shown.
    std::function<void(QWidget* owner, tdaten2& plan, int kind, int left, int top, int right, int bottom, int slot,
                       int entity)>
        open;
    // Selection kind 6 classes, 7 teachers, 3 rooms; the number shown and the slot.
    std::function<void(tdaten2& plan, int selectionKind, int number, int slot)> update;
    std::function<void()> close;
    // One entity of the kind (1 classes, 2 teachers, 3 rooms); 0 when cancelled.
    std::function<int(QWidget* owner, tdaten2& plan, int kind, int current)> selectOne;
    // Several entities of the kind into the set; false when cancelled.
    std::function<bool(QWidget* owner, tdaten2& plan, int kind, TAuswahlMenge& set)> selectMany;
};
extern InputSelectionLink InputSelection;

// Calls the update when the window is linked.
void NotifyInputSelection(tdaten2& plan, int selectionKind, int number, int slot);

// Everything above back to its start value (for tests).
void ResetInteractiveGridState();

} // namespace korva
