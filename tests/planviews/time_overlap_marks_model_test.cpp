#include "planviews/time_overlap_marks_model.h"

#include "plandata/time_grid_overlaps.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace korva;

TEST(TimeOverlapShapes, BarsLinesAndHeadsSitAtTheCellEdges)
{
    const GridRect cell{100, 40, 160, 60}; // middle 50, height 20
    TimeOverlapMarks marks;
    marks.mismatchBar = true;
    marks.previous = TimeOverlapArrow{1 | 8, 0x0000FF, true};
    marks.next = TimeOverlapArrow{2, 0x00FF00, false};
    const std::vector<OverlapShape> shapes = TimeOverlapShapes(cell, marks);
    ASSERT_EQ(shapes.size(), 1u + 4u + 2u);
    EXPECT_EQ(shapes[0].rect, (GridRect{143, 40, 146, 60}));
    // strong arrow up: bar and a head widened by 2
    EXPECT_EQ(shapes[1].kind, OverlapShape::Bar);
    EXPECT_EQ(shapes[1].rect, (GridRect{153, 42, 156, 51}));
    EXPECT_EQ(shapes[2].points, (std::array<std::array<int, 2>, 3>{{{150, 44}, {158, 44}, {154, 40}}}));
    // strong arrow to the left
    EXPECT_EQ(shapes[3].rect, (GridRect{102, 45, 110, 48}));
    EXPECT_EQ(shapes[4].points, (std::array<std::array<int, 2>, 3>{{{104, 42}, {104, 50}, {100, 46}}}));
    // weak arrow down: a line from the middle and a narrow head
    EXPECT_EQ(shapes[5].kind, OverlapShape::Line);
    EXPECT_EQ(shapes[5].points[0], (std::array<int, 2>{150, 50}));
    EXPECT_EQ(shapes[5].points[1], (std::array<int, 2>{150, 60}));
    EXPECT_EQ(shapes[6].points, (std::array<std::array<int, 2>, 3>{{{148, 58}, {152, 58}, {150, 60}}}));
    EXPECT_EQ(shapes[6].color, 0x00FF00u);
}
