// The margins of the page setup dialog and the size the layout's root gets from them.
#include "printing/page_setup_logic.h"
#include "printing/protocol_print.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

// The root of a layout on A4 portrait with the printer's own margins.
tvformatelement2 A4Root()
{
    // A default-constructed record already describes A4 portrait, so the expected numbers below
    // rest on its defaults: 2100 by 2970 tenths of a millimetre of paper, with offsets of 50 and
    // 100.
    const PageMetricsRecord a4;
    tvformatelement2 root;
    root.XPos = a4.OffsetX;
    root.YPos = a4.OffsetY;
    root.XSizeMin = root.XSizeMax = a4.PrintableWidth;
    root.YSizeMin = root.YSizeMax = a4.PrintableHeight;
    return root;
}

TEST(PageSetup, StartsFromTheRootAndThePaper)
{
    const PageSetupLogic logic(A4Root(), PageMetricsRecord{});
    EXPECT_EQ(logic.pageSizeText(), "21,00 * 29,70");
    struct Case {
        PageMargin margin;
        int minimum, maximum, value;
    } cases[] = {
        {PageMargin::Left, 50, 2100, 50},
        {PageMargin::Top, 100, 2970, 100},
        {PageMargin::Right, 50, 2100, 50},
        {PageMargin::Bottom, 130, 2970, 130},
    };
    // Both enum values are streamed as int, so a failing row is identified by its margin's number.
    for (const Case& c : cases) {
        const MarginRange r = logic.range(c.margin);
        EXPECT_EQ(r.minimum, c.minimum) << int(c.margin);
        EXPECT_EQ(r.maximum, c.maximum) << int(c.margin);
        EXPECT_EQ(r.value, c.value) << int(c.margin);
    }
}

TEST(PageSetup, OkSizesTheRootFromTheMargins)
{
    // Margins go in as centimetres and sizes come out in tenths of a millimetre. The first row
    // gives 2100 - 250 - 200 = 1650 and 2970 - 100 - 150 = 2720. In the second, 2.004 becomes 200
    // and 1.006 becomes 101, and the bottom margin of 1.0 counts as 100 although range() reports a
    // minimum of 130 for it.
    struct Case {
        double left, top, right, bottom;
        int width, height;
    } cases[] = {
        {2.5, 1.0, 2.0, 1.5, 1650, 2720},
        {2.004, 1.006, 1.0, 1.0, 2100 - 200 - 100, 2970 - 101 - 100}, // rounded to 1/10 mm
        {15.0, 1.0, 10.0, 30.0, 1, 1},                                 // no room left: 1, never 0
    };
    for (const Case& c : cases) {
        PageSetupLogic logic(A4Root(), PageMetricsRecord{});
        logic.setMarginCm(PageMargin::Left, c.left);
        logic.setMarginCm(PageMargin::Top, c.top);
        logic.setMarginCm(PageMargin::Right, c.right);
        logic.setMarginCm(PageMargin::Bottom, c.bottom);
        const tvformatelement2 e = logic.result();
        EXPECT_EQ(e.XPos, static_cast<int>(c.left * 100 + 0.5)) << c.left;
        EXPECT_EQ(e.XSizeMax, c.width) << c.left;
        EXPECT_EQ(e.XSizeMin, c.width) << c.left;
        EXPECT_EQ(e.YSizeMax, c.height) << c.left;
        EXPECT_EQ(e.YSizeMin, c.height) << c.left;
    }
}

TEST(PageSetup, TextThatIsNoNumberLeavesTheMargin)
{
    PageSetupLogic logic(A4Root(), PageMetricsRecord{});
    EXPECT_TRUE(logic.setMarginText(PageMargin::Left, "2,5"));
    EXPECT_EQ(logic.margin(PageMargin::Left), 250);
    // For "2,5 cm" only the return value tells a refusal from a partly read number, because both
    // would leave 250 behind.
    for (const char* text : {"", "abc", "2,5 cm", "1e999"})
        EXPECT_FALSE(logic.setMarginText(PageMargin::Left, text)) << text;
    EXPECT_EQ(logic.margin(PageMargin::Left), 250);
}

TEST(PageSetup, DrawingKeepsThePapersProportions)
{
    int w = 0, h = 0;
    PageSetupLogic::DrawingSize(300, 300, PageMetricsRecord{}, w, h);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(w, 212); // 300 * 2100 / 2970
    // Here the width is the limit: 100 * 2970 / 2100 = 141.4, cut to 141.
    PageSetupLogic::DrawingSize(100, 400, PageMetricsRecord{}, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 141);
    const PageSetupLogic logic(A4Root(), PageMetricsRecord{});
    const auto lines = logic.marginLines();
    EXPECT_EQ(lines[0].y1, 100);        // top margin across
    EXPECT_EQ(lines[3].x1, 2100 - 50);  // right margin down
}

TEST(ProtocolPrint, PageRectangleAndClosingLine)
{
    // At 600 dots per inch, 100 tenths of a millimetre are 100 * 600 / 254 = 236.2 dots; 4252 and
    // 6236 correspond to 1800 and 2640 on the same scale.
    EXPECT_EQ(ProtocolPageRect(600, 600, PageMetricsRecord{}), (ProtocolRect{236, 236, 4252, 6236}));
    EXPECT_EQ(ProtocolClosingLine("15.12.26 14:00:00", 0), "Protokoll           15.12.26 14:00:00   0 Zeilen");
    EXPECT_EQ(ProtocolJobTitle("15.12.26"), "Protokoll           15.12.26");
}

} // namespace
