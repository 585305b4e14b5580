/*
 * Checks the model behind the unit list: the bar that shows a unit's hours, and lines whose
 * colours change only where a value other than 0 is passed.
 */
#include "distribution_fixture.h"

#include "distribution/unit_list_box_model.h"

namespace distribution_testing {
namespace {

TEST(UnitListBoxModel, BarsAreAsLongAsTheHoursWithATickAtEachBoundary)
{
    struct Case {
        int hours, cell, width;
        std::vector<int> ticks;
    };
    // Four hours of 12 make a bar of 48 with ticks at 12, 24 and 36, none at its end; negative
    // hours count as no bar.
    const Case cases[] = {{0, 12, 0, {}}, {1, 12, 12, {}}, {4, 12, 48, {12, 24, 36}}, {-2, 12, 0, {}}};
    for (const Case& c : cases) {
        const UnitBar bar = UnitBarOf(c.hours, c.cell);
        EXPECT_EQ(bar.width, c.width) << c.hours;
        EXPECT_EQ(bar.ticks, c.ticks) << c.hours;
    }
}

class UnitListBoxModelTest : public DistributionTest {};

TEST_F(UnitListBoxModelTest, LinesKeepTheirColoursWhereZeroIsGiven)
{
    UnitListBoxModel box;
    box.setPlan(&plan(), 10);
    EXPECT_FALSE(box.addUnit(99, 0, 0, 0, 0));
    // Text colour 0 selects the default, and the later background 0 keeps the green set here.
    ASSERT_TRUE(box.addUnit(1, 0, 0x00FF00, 0, 1));
    const UnitListLine& line = box.lines()[0];
    EXPECT_EQ(line.text, "7a M");
    EXPECT_EQ(line.textColour, kUnitListDefaultText);
    EXPECT_EQ(line.background, 0x00FF00u);
    EXPECT_EQ(box.barOf(0).width, 30);
    box.setLineColours(0, 0x0000FF, 2, 0, 0);
    EXPECT_EQ(box.lines()[0].textColour, 0x0000FFu);
    EXPECT_EQ(box.lines()[0].background, 0x00FF00u);
    EXPECT_EQ(box.lines()[0].flag, 2);
    // Setting the plan empties the list, even if it is the same plan.
    box.setPlan(&plan(), 10);
    EXPECT_TRUE(box.lines().empty());
}

} // namespace
} // namespace distribution_testing
