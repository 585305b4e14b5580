#pragma once
// The placement rules shared by the sheet renderers: a box placed by its references, clipped
// to its mother, shrunk to its content, and the flow cursor moved past it. Lengths of elements
// are scaled and truncated towards zero.

#include "printing/print_canvas.h"
#include "printing/print_layout.h"

#include <algorithm>

namespace korva {

inline int Scale(int length, double factor) { return static_cast<int>(length * factor); }

// Placement by the reference table; the cursor's Right and Bottom are the mother's.
inline CanvasRect PlaceBox(const tvformatelement2& e, const CanvasRect& M, const CanvasRect& C, double sx, double sy)
{
    const int W = Scale(e.XSizeMax, sx), H = Scale(e.YSizeMax, sy);
    const int x0 = Scale(e.XPos, sx), y0 = Scale(e.YPos, sy);
    CanvasRect b;
    switch (e.XBezug) {
    case kBezugVorgaenger: b.Left = C.Left + x0; b.Right = std::min(C.Right, b.Left + W); break;
    case kBezugGesamt: b.Left = C.Left; b.Right = C.Right; break;
    case kBezugVonEnde: b.Left = M.Right - x0; b.Right = b.Left + W; break;
    default: b.Left = M.Left + x0; b.Right = b.Left + W; break;
    }
    switch (e.YBezug) {
    case kBezugVorgaenger: b.Top = C.Top + y0; b.Bottom = std::min(C.Bottom, b.Top + H); break;
    case kBezugGesamt: b.Top = C.Top; b.Bottom = C.Bottom; break;
    case kBezugVonEnde: b.Top = M.Bottom - y0; b.Bottom = b.Top + H; break;
    default: b.Top = M.Top + y0; b.Bottom = b.Top + H; break;
    }
    return b;
}

// Clipped to the mother unless the element ignores its bounds; false when nothing is left or
// the element must be complete and is not.
inline bool ClipBox(const tvformatelement2& e, const CanvasRect& M, CanvasRect& b, double sx, double sy)
{
    if (!(e.W_art & kWartBegrenzungMissachten)) {
        b.Left = std::max(b.Left, M.Left);
        b.Top = std::max(b.Top, M.Top);
        b.Right = std::min(b.Right, M.Right);
        b.Bottom = std::min(b.Bottom, M.Bottom);
    }
    if (b.Right < b.Left || b.Bottom < b.Top)
        return false;
    if ((e.W_art & kWartNurFallsVollstaendig)
        && (b.height() < Scale(e.YSizeMin, sy) || b.width() < Scale(e.XSizeMin, sx)))
        return false;
    return true;
}

inline void ShrinkToContent(const tvformatelement2& e, CanvasRect& b, int lowest, int rightmost, double sx, double sy)
{
    b.Bottom = std::min(b.Bottom, std::max(lowest, b.Top + Scale(e.YSizeMin, sy)));
    b.Right = std::min(b.Right, std::max(rightmost, b.Left + Scale(e.XSizeMin, sx)));
}

inline void AdvanceCursor(const tvformatelement2& e, CanvasRect& C, const CanvasRect& b, double sx, double sy)
{
    if (e.YBezug != kBezugVonEnde)
        C.Top = b.Bottom + Scale(e.YNach, sy);
    if (e.XBezug != kBezugVonEnde)
        C.Left = b.Right + Scale(e.XNach, sx);
}


} // namespace korva
