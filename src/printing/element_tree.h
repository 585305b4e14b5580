#pragma once
// Operations on the element tree of a layout that keep the array consistent: every mother
// stands before its daughters, and each `Mutter` names the right element after inserting,
// deleting, moving and copying. Also the size rules that keep daughters and table companions
// inside their mothers, and the box geometry of the layout editor's diagram.

#include "printing/print_layout.h"

#include <string>
#include <vector>

namespace korva {

// The diagram's pixels per 1/10 mm are printingServices().DiagramZoom (printing_services.h).

// A new element of the kind (defaults of its kind) at the position, Mutter 0; the caller sets
// the mother. Refused for a Dokument anywhere but at 0, for an unknown kind, for a position
// beyond Count + 1 and when the layout is full.
bool InsertFormatElement(tdruckformat2& layout, int position, std::uint8_t kind);
// Removes one element and returns the new Count; its daughters move up to its mother.
int DeleteFormatElement(tdruckformat2& layout, int index);
void DeleteElementSubtree(tdruckformat2& layout, int index);
// An element is not its own descendant.
bool IsElementDescendant(const tdruckformat2& layout, int ancestor, int candidate);
// The last element of the subtree below `index`: the index itself when it has no daughters.
int ElementSubtreeEnd(const tdruckformat2& layout, int index);
// The lowest index above `start` of a daughter of the mother with the kind; -1 when none.
int FindChildElement(const tdruckformat2& layout, int mother, int start, std::uint8_t kind);
// A table cell whose text may shrink (the cell or one of its text fields says so): its entries
// may take less than their height, so that more of them fit.
bool CellEntriesMayShrink(const tdruckformat2& layout, int cell);
// Moves the element before the position, its descendants behind it, and renumbers the mothers.
// The element's own Mutter stays as the caller set it. Returns (in `position`) its new index.
void MoveFormatElement(tdruckformat2& layout, int index, int& position);
// Copies the element with its subtree into the target under the mother at the position (the
// end when the position lies beyond it); descendants are appended at the end. False, with the
// target as it was, when the whole subtree does not fit.
bool CopyElementSubtree(const tdruckformat2& source, int index, tdruckformat2& target, int mother, int position);
// The nearest ancestor that is not a Filter.
int GetEffectiveMother(const tdruckformat2& layout, int index);
// The Spaltenkopf daughters of the element in order, at most 32.
std::vector<int> CollectColumnHeaders(const tdruckformat2& layout, int index);

// The width and height available to the element; 10000 with "Begrenzung missachten".
int MaxElementWidth(const tdruckformat2& layout, int index);
int MaxElementHeight(const tdruckformat2& layout, int index);
// Scales the element so that its far edge lands on the width (height), then constrains it.
void FitElementWidth(tdruckformat2& layout, int index, int width);
void FitElementHeight(tdruckformat2& layout, int index, int height);
// Makes the daughters and table companions of the element fit into it.
void ConstrainElementWidths(tdruckformat2& layout, int index);
void ConstrainElementHeights(tdruckformat2& layout, int index);
// For a cell under a list's column head: the first cell of every column head of that list.
void ConstrainRelatedHeights(tdruckformat2& layout, int index);

// An element whose width or height leaves its text or its daughters no room: a box of extent
// 0 where its kind takes no extent from what it holds. Such a box prints nothing, or the same
// sheet again and again. The first one from `from` on (with `vertical` the axis), else 0.
struct ElementWithoutRoom {
    int index = 0;
    bool vertical = false;
};
ElementWithoutRoom FindElementWithoutRoom(const tdruckformat2& layout, int from = 1);
// "„Textfeld (12)“", as the editor heads the element.
std::string QuotedElementName(const tdruckformat2& layout, int index);

// Editor diagram: box geometry in the elements' `Bild*` words, relative to the mother's box.
void LayoutDiagramSubtree(tdruckformat2& layout, int index, int& right, int& bottom);
// The same when the caller needs only the boxes.
void LayoutDiagramSubtree(tdruckformat2& layout, int index);
void LayoutDiagramElement(tdruckformat2& layout, int index, int& right, int& followX, int& followY, int& bottom);
void PlaceDiagramBox(tdruckformat2& layout, int index);
void AvoidDiagramOverlap(tdruckformat2& layout, int index);

} // namespace korva
