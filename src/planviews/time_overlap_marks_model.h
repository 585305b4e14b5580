#pragma once
// The real-time overlap marks in the cells of teacher and room plans: a red bar when the
// lesson's coupling mixes time grids, and an arrow towards each neighbouring period that
// overlaps it in real time.

#include "planviews/colour_grid_model.h"

#include <array>
#include <vector>

namespace korva {

struct tdaten2;
struct TimeOverlapMarks;

struct OverlapShape {
    enum Kind { Bar, Line, Triangle };
    Kind kind = Bar;
    GridRect rect;                              // Bar: filled, right and bottom exclusive
    std::array<std::array<int, 2>, 3> points{}; // Line: the first two; Triangle: all three
    Color color = 0;
};

// Where the marks go in a cell rectangle.
std::vector<OverlapShape> TimeOverlapShapes(const GridRect& cell, const TimeOverlapMarks& marks);

// The marks of a teacher (kind 2) or room (kind 3) cell at a slot; none for other kinds or an
// empty slot or entity.
std::vector<OverlapShape> TimeOverlapShapesAt(const tdaten2& plan, const GridRect& cell, int slot, int kind,
                                              int index, int directions);

} // namespace korva
