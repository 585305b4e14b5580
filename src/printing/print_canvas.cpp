/*
 * Maps border and background style bytes by value to pen and brush styles; a byte past the last
 * enumerator becomes Solid.
 */
#include "printing/print_canvas.h"

namespace korva {

PenStyle PenStyleFromByte(std::uint8_t style)
{
    return style <= static_cast<std::uint8_t>(PenStyle::InsideFrame) ? static_cast<PenStyle>(style) : PenStyle::Solid;
}

BrushStyle BrushStyleFromByte(std::uint8_t style)
{
    return style <= static_cast<std::uint8_t>(BrushStyle::DiagCross) ? static_cast<BrushStyle>(style) : BrushStyle::Solid;
}

} // namespace korva
