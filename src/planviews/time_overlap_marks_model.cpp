/*
 * Turns the overlap data of one cell into bars, lines and triangles in the cell's pixel
 * coordinates, without painting anything. TimeOverlapShapesAt computes the marks from the plan and
 * passes them to TimeOverlapShapes, which places the mismatch bar first and then the arrows to the
 * previous and next period.
 */
#include "planviews/time_overlap_marks_model.h"

#include "plandata/program_settings.h"
#include "plandata/time_grid_overlaps.h"

namespace korva {

namespace {

// Red sits in the lowest byte of a Color.
constexpr Color MarkRed = 0x0000FF;

void addArrow(std::vector<OverlapShape>& shapes, const GridRect& cell, const TimeOverlapArrow& arrow)
{
    const int L = cell.left, T = cell.top, R = cell.right, B = cell.bottom;
    const int m = (T + B) / 2;
    // A strong arrow gets a bar as its shaft and a head widened by q on both sides; a weak one
    // gets a line.
    const int q = arrow.strong ? 2 : 0;
    const int half = cell.height() / 2;
    auto bar = [&](int l, int t, int r, int b) { shapes.push_back({OverlapShape::Bar, {l, t, r, b}, {}, arrow.color}); };
    auto line = [&](int x1, int y1, int x2, int y2) {
        // The point array has three places, so the end point is repeated to fill it.
        shapes.push_back({OverlapShape::Line, {}, {{{x1, y1}, {x2, y2}, {x2, y2}}}, arrow.color});
    };
    auto triangle = [&](int x1, int y1, int x2, int y2, int x3, int y3) {
        shapes.push_back({OverlapShape::Triangle, {}, {{{x1, y1}, {x2, y2}, {x3, y3}}}, arrow.color});
    };
    // The direction bits are tested one by one, so an arrow can point several ways. In a cell from
    // 0,0 to 100,40 a strong upward arrow has its shaft from 93,2 to 96,21 and its head at 90,4,
    // 98,4 and 94,0.
    if (arrow.direction & 1) {
        if (arrow.strong)
            bar(R - 7, T + 2, R - 4, m + 1);
        else
            line(R - 6, m, R - 6, T);
        triangle(R - q - 8, T + q + 2, R + q - 4, T + q + 2, R - 6, T);
    }
    if (arrow.direction & 2) {
        if (arrow.strong)
            bar(R - 11, m, R - 8, B - 2);
        else
            line(R - 10, m, R - 10, B);
        triangle(R - q - 12, B - q - 2, R + q - 8, B - q - 2, R - 10, B);
    }
    // The right arrow runs at m + 2 and the left one at m - 4, so both fit in one cell.
    if (arrow.direction & 4) {
        if (arrow.strong)
            bar(R - half, m + 1, R - 2, m + 4);
        else
            line(R, m + 2, R - half, m + 2);
        triangle(R - q - 2, m - q, R - q - 2, m + q + 4, R, m + 2);
    }
    if (arrow.direction & 8) {
        if (arrow.strong)
            bar(L + 2, m - 5, L + half, m - 2);
        else
            line(L, m - 4, L + half, m - 4);
        triangle(L + q + 2, m - q - 6, L + q + 2, m + q - 2, L, m - 4);
    }
}

} // namespace

std::vector<OverlapShape> TimeOverlapShapes(const GridRect& cell, const TimeOverlapMarks& marks)
{
    std::vector<OverlapShape> shapes;
    if (marks.mismatchBar)
        shapes.push_back({OverlapShape::Bar, {cell.right - 17, cell.top, cell.right - 14, cell.bottom}, {}, MarkRed});
    addArrow(shapes, cell, marks.previous);
    addArrow(shapes, cell, marks.next);
    return shapes;
}

std::vector<OverlapShape> TimeOverlapShapesAt(const tdaten2& plan, const GridRect& cell, int slot, int kind,
                                              int index, int directions)
{
    // Zero and negative numbers must be turned away before the casts below, which would make huge
    // unsigned values of them.
    if (slot <= 0 || index <= 0 || (kind != 2 && kind != 3))
        return {};
    const TimeOverlapMarks marks =
        ComputeTimeOverlapMarks(plan, static_cast<std::size_t>(slot), kind, static_cast<std::size_t>(index),
                                directions, programState().Settings.AllePfeile);
    return TimeOverlapShapes(cell, marks);
}

} // namespace korva
