#pragma once
// Paints the real-time overlap marks of a teacher or room cell.

class QPainter;

namespace korva {

struct GridRect;
struct tdaten2;

// Draws the marks of a teacher (kind 2) or room (kind 3) cell; always true.
bool DrawTimeOverlapMarks(const tdaten2& plan, QPainter& painter, const GridRect& cell, int slot, int kind,
                          int index, int directions);

} // namespace korva
