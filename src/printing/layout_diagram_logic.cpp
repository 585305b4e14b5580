/*
 * Computes the pixel boxes of a layout's diagram and turns mouse actions on them into changes of
 * the layout. ComputeDiagramBoxes has to run first, since the hit tests, bounds and drags read the
 * Bild fields it fills. DiagramHoverMode picks what the mouse would grab, DiagramDragBounds limits
 * the movement, and DiagramDragTo alters only the pixel fields. DiagramRelease then converts the
 * result to tenths of a millimetre through the editor's setters, or moves the element in the tree.
 * Both directions share DiagramZoom, which must not change between them.
 */
#include "printing/layout_diagram_logic.h"

#include "printing/element_tree.h"
#include "printing/layout_editor_logic.h"
#include "printing/printing_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korva {

namespace {

// The border itself does not count: a box at 10 with width 20 contains 11 to 29.
bool Inside(const tvformatelement2& e, int x, int y)
{
    return x > e.BildX && x < e.BildX + e.BildBreite && y > e.BildY && y < e.BildY + e.BildHoehe;
}

// DiagramZoom is pixels per tenth and must not be 0; at a zoom of 0.5, 30 pixels give 60 tenths.
int ToTenths(int pixels) { return static_cast<int>(std::lround(pixels / printingServices().DiagramZoom)); }

bool ListOrTable(int kind) { return kind == kArtListe || kind == kArtTabelle; }

} // namespace

void ComputeDiagramBoxes(tdruckformat2& layout)
{
    tvformatelement2* root = layout.element(0);
    if (root == nullptr)
        return;
    // Positions are first relative to the mother, and the loop adds the mother's absolute
    // position. This works in one pass only because mothers come before their daughters: with a
    // mother at 10, a daughter at 5 lands at 15 and her own daughter at 3 lands at 18.
    LayoutDiagramSubtree(layout, 0);
    root->BildX = static_cast<std::int16_t>(std::lround(root->XPos * printingServices().DiagramZoom));
    root->BildY = static_cast<std::int16_t>(std::lround(root->YPos * printingServices().DiagramZoom));
    for (int i = 1; i <= layout.Count; ++i) {
        tvformatelement2* e = layout.element(i);
        const tvformatelement2* m = e != nullptr ? layout.element(e->Mutter) : nullptr;
        if (e == nullptr || m == nullptr)
            continue;
        e->BildX = static_cast<std::int16_t>(e->BildX + m->BildX);
        e->BildY = static_cast<std::int16_t>(e->BildY + m->BildY);
    }
}

int DiagramImageWidth(const tdruckformat2& layout)
{
    const tvformatelement2* root = layout.element(0);
    return root != nullptr ? root->BildX + root->BildBreite + 1 : 1;
}

int DiagramImageHeight(const tdruckformat2& layout)
{
    const tvformatelement2* root = layout.element(0);
    return root != nullptr ? root->BildY + root->BildHoehe + 1 : 1;
}

int DiagramElementAt(const tdruckformat2& layout, int x, int y)
{
    // Runs backwards because daughters follow their mothers, so the inner box wins over the one
    // around it. The root is not tested; 0 also stands for no hit.
    for (int i = layout.Count; i >= 1; --i)
        if (const tvformatelement2* e = layout.element(i); e != nullptr && Inside(*e, x, y))
            return i;
    return 0;
}

int DiagramHoverMode(const tdruckformat2& layout, int current, int x, int y)
{
    const tvformatelement2* e = layout.element(current);
    if (current <= 0 || e == nullptr)
        return 0;
    const int x0 = e->BildX, y0 = e->BildY, w = e->BildBreite, h = e->BildHoehe;
    // Edges are grabbed within 2 pixels on either side, but not near the corners: with y0 = 10 and
    // h = 20, y must lie in 12 to 28. An axis measured from kBezugGesamt offers no edge at all.
    const bool inV = y0 + 1 < y && y < y0 + h - 1;
    const bool inH = x0 + 1 < x && x < x0 + w - 1;
    const bool xRef = e->XBezug != kBezugGesamt;
    const bool yRef = e->YBezug != kBezugGesamt;
    int mode = 0;
    if (std::abs(x - x0) <= 2 && inV && xRef)
        mode = kDiagramLeft;
    else if (std::abs(x - (x0 + w)) <= 2 && inV && xRef)
        mode = kDiagramRight;
    else if (std::abs(x - (x0 + e->BildInnenX)) <= 2 && inV && xRef)
        mode = kDiagramMinWidth;
    else if (std::abs(y - y0) <= 2 && inH && yRef)
        mode = kDiagramTop;
    else if (std::abs(y - (y0 + h)) <= 2 && inH && yRef)
        mode = kDiagramBottom;
    else if (std::abs(y - (y0 + e->BildInnenY)) <= 2 && inH && yRef)
        mode = kDiagramMinHeight;
    else if (x0 < x && x < x0 + w && y0 < y && y < y0 + h) {
        mode = kDiagramWhole;
        // A descendant under the mouse takes precedence, so the current box cannot be grabbed
        // through it.
        for (int j = current + 1; j <= layout.Count; ++j)
            if (const tvformatelement2* d = layout.element(j);
                d != nullptr && IsElementDescendant(layout, current, j) && Inside(*d, x, y))
                mode = 0;
    }
    // The outer size of a list or table follows its heads; only its marks are dragged.
    if (ListOrTable(e->Art))
        mode &= ~(kDiagramBottom | kDiagramRight);
    return mode;
}

void DiagramBounds::confine(int& x, int& y) const
{
    // std::clamp requires a lower limit no greater than the upper one. If left is 50 and right 30,
    // both limits become 50.
    x = std::clamp(x, left, std::max(left, right));
    y = std::clamp(y, top, std::max(top, bottom));
}

DiagramBounds DiagramDragBounds(const tdruckformat2& layout, int current, int mode)
{
    DiagramBounds b{0, 0, DiagramImageWidth(layout) - 1, DiagramImageHeight(layout) - 1};
    const tvformatelement2* e = layout.element(current);
    if (current <= 0 || e == nullptr)
        return b;
    // A box stays within its mother, except when it is moved as a whole, as it may then change
    // mothers, or when it hangs directly on the root. The limits below keep a dragged width or
    // height from becoming negative.
    if (const tvformatelement2* m = layout.element(e->Mutter); m != nullptr && e->Mutter >= 1 && !(mode & kDiagramWhole))
        b = {m->BildX, m->BildY, m->BildX + m->BildBreite, m->BildY + m->BildHoehe};
    if (mode & (kDiagramRight | kDiagramMinWidth))
        b.left = e->BildX;
    if (mode & (kDiagramBottom | kDiagramMinHeight))
        b.top = e->BildY;
    return b;
}

void DiagramDragTo(tdruckformat2& layout, int current, int mode, int x, int y)
{
    tvformatelement2* e = layout.element(current);
    if (current <= 0 || e == nullptr)
        return;
    // Each case needs the dragging bit together with exactly one grip. Left and top change the
    // position and keep the size, so the box moves. The whole-box mode changes nothing until
    // release.
    switch (mode) {
    case kDiagramDragging | kDiagramLeft: e->BildX = static_cast<std::int16_t>(x); break;
    case kDiagramDragging | kDiagramTop: e->BildY = static_cast<std::int16_t>(y); break;
    case kDiagramDragging | kDiagramRight: e->BildBreite = static_cast<std::int16_t>(x - e->BildX); break;
    case kDiagramDragging | kDiagramBottom: e->BildHoehe = static_cast<std::int16_t>(y - e->BildY); break;
    case kDiagramDragging | kDiagramMinWidth: e->BildInnenX = static_cast<std::int16_t>(x - e->BildX); break;
    case kDiagramDragging | kDiagramMinHeight: e->BildInnenY = static_cast<std::int16_t>(y - e->BildY); break;
    default: break;
    }
}

namespace {

// The left (top) edge a box's position is measured from.
int ReferenceEdge(const tdruckformat2& layout, int current, bool vertical)
{
    const tvformatelement2& e = *layout.element(current);
    const tvformatelement2& m = *layout.element(e.Mutter);
    // Starts at the mother's edge; column heads and table fields begin right of the mother's inner
    // mark, and row heads and table fields begin below it.
    int r = vertical ? m.BildY : m.BildX;
    const bool headArea = vertical ? (e.Art == kArtZeilenkopf || e.Art == kArtTabellenfeld)
                                   : (e.Art == kArtSpaltenkopf || e.Art == kArtTabellenfeld);
    if (headArea && (ListOrTable(m.Art) || m.Art == kArtSpaltenkopf))
        r += vertical ? m.BildInnenY : m.BildInnenX;
    // After a predecessor, the farthest end among the earlier sisters counts, not that of the
    // nearest: ends at 60 and 45 give 60.
    if ((vertical ? e.YBezug : e.XBezug) == kBezugVorgaenger)
        for (int j = 1; j < current; ++j)
            if (const tvformatelement2* s = layout.element(j); s != nullptr && s->Mutter == e.Mutter) {
                const int edge = vertical ? s->BildY + s->BildHoehe : s->BildX + s->BildBreite;
                if (edge > r)
                    r = edge;
            }
    return r;
}

void ReleasePosition(LayoutEditorLogic& editor, bool vertical)
{
    tdruckformat2& layout = editor.layout();
    const int current = editor.current();
    const tvformatelement2& e = *layout.element(current);
    const tvformatelement2& m = *layout.element(e.Mutter);
    // The distance is in pixels until ToTenths. Measured from the end, it is subtracted from the
    // mother's size: 1500 tenths in a mother of 2000 give 500. Otherwise, at a zoom of 0.5, a box
    // stored at 0 stays at 0 for a distance of 6 and gets 40 for a distance of 20.
    const int d = (vertical ? e.BildY : e.BildX) - ReferenceEdge(layout, current, vertical);
    const int threshold = vertical ? 10 : 8;
    int value;
    if ((vertical ? e.YBezug : e.XBezug) == kBezugVonEnde)
        value = (vertical ? m.YSizeMax : m.XSizeMax) - ToTenths(d);
    else if (d < 0 || ((vertical ? e.YPos : e.XPos) == 0 && d < threshold))
        value = 0; // a box at 0 is drawn a few pixels off its reference
    else
        value = ToTenths(d);
    vertical ? editor.SetYPos(value) : editor.SetXPos(value);
}

void ReleaseDrop(LayoutEditorLogic& editor, int x, int y)
{
    tdruckformat2& layout = editor.layout();
    const int current = editor.current();
    const tvformatelement2& e = *layout.element(current);
    if (Inside(e, x, y))
        return;
    int candidate = CanPlaceElementKind(layout, 0, e.Art, true) ? 0 : -1;
    // Later matches replace earlier ones, so the innermost box that accepts the kind becomes the
    // mother. The element's own descendants are left out, as hanging it below one of them would
    // close a ring.
    for (int j = 1; j <= layout.Count; ++j) {
        const tvformatelement2* c = layout.element(j);
        if (c != nullptr && Inside(*c, x, y) && j != current && !IsElementDescendant(layout, current, j)
            && CanPlaceElementKind(layout, j, e.Art, j != e.Mutter))
            candidate = j;
    }
    if (candidate < 0)
        return;
    // The new place is right behind the mother, or behind her last daughter that follows a
    // predecessor and starts left of or above the drop point. If daughters 4 and 6 of mother 3
    // qualify, the place is 7.
    int position = candidate + 1;
    for (int j = candidate + 1; j <= layout.Count; ++j) {
        const tvformatelement2* s = layout.element(j);
        if (s == nullptr || s->Mutter != candidate || j == current)
            continue;
        if ((s->XBezug == kBezugVorgaenger && s->BildX < x) || (s->YBezug == kBezugVorgaenger && s->BildY < y))
            position = j + 1;
    }
    // Compared before the next line overwrites Mutter, since e refers to the same element.
    const bool motherChanged = e.Mutter != candidate;
    layout.element(current)->Mutter = static_cast<std::int16_t>(candidate);
    int moved = current;
    if (position != current) {
        moved = position;
        MoveFormatElement(layout, current, moved);
    }
    if (motherChanged || moved != current)
        editor.setModified();
    editor.select(moved);
}

// The width (height) the daughters of a box take up: a box dragged smaller would squeeze them
// to nothing, and typing its size back could not bring them back.
int DaughtersExtent(const tdruckformat2& layout, int index, bool vertical)
{
    // Starting at 0 means that a box without counted daughters sets no lower limit for the drag.
    int extent = 0;
    for (int j = index + 1; j <= layout.Count; ++j) {
        const tvformatelement2* d = layout.element(j);
        if (d == nullptr || d->Mutter != index || d->Art == kArtFilter || d->Art == kArtZeilenSpaltenfilter
            || (vertical ? d->YBezug : d->XBezug) == kBezugGesamt)
            continue;
        extent = std::max(extent, vertical ? d->YPos + d->YSizeMax : d->XPos + d->XSizeMax);
    }
    return extent;
}

} // namespace

void DiagramRelease(LayoutEditorLogic& editor, int mode, int x, int y)
{
    const int current = editor.current();
    const tvformatelement2* e = editor.layout().element(current);
    if (current <= 0 || e == nullptr)
        return;
    const int k = e->Art;
    // Edges and marks apply to kinds 1 to 8 only; dropping the whole box does not ask for this.
    const bool ordinary = k >= 1 && k <= 8;
    switch (mode) {
    case kDiagramDragging | kDiagramLeft:
        if (ordinary)
            ReleasePosition(editor, false);
        break;
    case kDiagramDragging | kDiagramTop:
        if (ordinary)
            ReleasePosition(editor, true);
        break;
    case kDiagramDragging | kDiagramRight:
        // The daughters set the floor: 40 pixels at a zoom of 0.5 are 80 tenths, but daughters
        // reaching to 120 make it 120.
        if (ordinary)
            editor.SetMaxWidth(std::max(ToTenths(e->BildBreite), DaughtersExtent(editor.layout(), current, false)));
        break;
    case kDiagramDragging | kDiagramBottom:
        if (ordinary)
            editor.SetMaxHeight(std::max(ToTenths(e->BildHoehe), DaughtersExtent(editor.layout(), current, true)));
        break;
    case kDiagramDragging | kDiagramMinWidth:
        if (ListOrTable(k))
            editor.SetMaxWidth(ToTenths(e->BildInnenX)); // the mark is its own width, left of the heads
        else if (ordinary)
            editor.SetMinWidth(ToTenths(e->BildInnenX));
        break;
    case kDiagramDragging | kDiagramMinHeight:
        if (ListOrTable(k))
            editor.SetMaxHeight(ToTenths(e->BildInnenY));
        else if (ordinary)
            editor.SetMinHeight(ToTenths(e->BildInnenY));
        break;
    case kDiagramDragging | kDiagramWhole:
        ReleaseDrop(editor, x, y);
        break;
    default: break;
    }
}

} // namespace korva
