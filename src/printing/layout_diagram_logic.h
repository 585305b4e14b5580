#pragma once
// The layout editor's diagram without its drawing: the boxes of all elements in absolute
// pixels, which element a click hits, which zone of the current element's box the mouse is
// over, how a drag moves the box, and how the release turns the box back into the element's
// position, size or mother.

#include "printing/print_layout.h"

namespace korva {

class LayoutEditorLogic;

// Mouse zones and the drag bit.
inline constexpr int kDiagramLeft = 1;
inline constexpr int kDiagramBottom = 2;
inline constexpr int kDiagramRight = 4;
inline constexpr int kDiagramTop = 8;
inline constexpr int kDiagramWhole = 16;
inline constexpr int kDiagramDragging = 32;
inline constexpr int kDiagramMinWidth = 64;
inline constexpr int kDiagramMinHeight = 128;

// Recomputes every box at `DiagramZoom`, positions absolute in the diagram image.
void ComputeDiagramBoxes(tdruckformat2& layout);
// Pixel size of the whole diagram (the root's box with its offset).
int DiagramImageWidth(const tdruckformat2& layout);
int DiagramImageHeight(const tdruckformat2& layout);
// The element with the highest index whose box holds the point strictly; 0 when none does.
int DiagramElementAt(const tdruckformat2& layout, int x, int y);
// The zone of the current element's box under the point; 0 for the root or outside.
int DiagramHoverMode(const tdruckformat2& layout, int current, int x, int y);
// Where the mouse may go while an edge, a mark or the box is dragged: the mother's box (the
// whole diagram for a box on the root or a box being dropped elsewhere), and never left of
// or above the box's own edge when its right or bottom edge or a mark is dragged, so that no
// size turns negative.
struct DiagramBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    // The point moved onto the nearest place within.
    void confine(int& x, int& y) const;
};
DiagramBounds DiagramDragBounds(const tdruckformat2& layout, int current, int mode);
// Moves the dragged edge or mark of the current box to the point.
void DiagramDragTo(tdruckformat2& layout, int current, int mode, int x, int y);
// Takes the dragged box into the element: position, size, minimum or a new mother.
void DiagramRelease(LayoutEditorLogic& editor, int mode, int x, int y);

} // namespace korva
