/*
 * Exercises ColourGridModel without a window: a fake host supplies fixed text sizes and records
 * timer requests, so pixel positions can be worked out by hand. The tests follow a cell's text
 * from splitting into lines and parts, through the insets its markers claim, to spans, column
 * widths and row heights. Others cover what is kept or reset when the grid is resized, cleared or
 * accessed outside its range. Blinking is driven by calling BlinkTick directly, in place of a
 * running timer. Cells are addressed by column first, then row.
 */
#include "planviews/colour_grid_model.h"

#include <gtest/gtest.h>

#include <map>

using namespace korva;

namespace {

// Every character 6 pixels wide; the grid font 10 pixels high, extra font 2 8 pixels.
class FakeHost final : public ColourGridHost {
public:
    int textWidth(int, std::string_view text) const override { return 6 * static_cast<int>(text.size()); }
    int textHeight(int fontIndex) const override { return fontIndex == 2 ? 8 : 10; }
    void cellsChanged() override { ++changes; }
    void geometryChanged() override {}
    // Only the latest request per slot is kept, so an empty map means that no timer was ever set.
    void setBlinkTimer(int slot, int interval, bool enabled) override { timers[slot] = {interval, enabled}; }
    int changes = 0;
    std::map<int, std::pair<int, bool>> timers;
};

std::string sep(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* p : parts) {
        // An empty text alone does not mark the first piece, since that piece may itself be empty;
        // comparing pointers with the first entry lets {"", "x"} still get its separator.
        if (!text.empty() || p != *parts.begin())
            text += CellTextSeparator;
        text += p;
    }
    return text;
}

// The host is declared before the grid, so it is destroyed after the grid that holds a pointer to
// it.
struct GridFixture : ::testing::Test {
    GridFixture() { grid.setHost(&host); }
    FakeHost host;
    ColourGridModel grid;
};

} // namespace

TEST(SplitCellText, FillsLinesAndPartsInOrderAndDropsTheRest)
{
    struct Case {
        std::string text;
        int lines, parts;
        // The nine entries are three lines of three parts, at index 3 * line + part. The second
        // line therefore starts at index 3 even if only one or two parts per line are configured.
        std::array<const char*, 9> expected;
    } cases[] = {
        {"Ma", 1, 1, {"Ma", "", "", "", "", "", "", "", ""}},
        {sep({"Ma", "Mei"}), 1, 2, {"Ma", "Mei", "", "", "", "", "", "", ""}},
        // one part per line: the second piece goes to the second line
        {sep({"Ma", "Mei"}), 2, 1, {"Ma", "", "", "Mei", "", "", "", "", ""}},
        // the last configured part keeps no separator: what follows is dropped
        {sep({"a", "b", "c", "d"}), 1, 3, {"a", "b", "c", "", "", "", "", "", ""}},
        {sep({"a", "b", "c", "d", "e"}), 2, 2, {"a", "b", "", "c", "d", "", "", "", ""}},
        {sep({"a", "", "c"}), 1, 3, {"a", "", "c", "", "", "", "", "", ""}},
        {"", 3, 3, {"", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        const CellTextParts parts = ColourGridModel::SplitCellText(c.text, c.lines, c.parts);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(parts.parts[i], c.expected[i]) << "text " << c.text << " part " << i;
    }
}

TEST_F(GridFixture, EmptyPartGivesItsRoomToThePartOnItsLeft)
{
    // Three parts of a 90-pixel cell get 30 pixels each. The empty middle part passes its 30 to
    // "Ma", which then spans 0 to 60, while "Bio" keeps 60 to 90.
    grid.SetTextParts(3);
    grid.SetCells(1, 1, sep({"Ma", "", "Bio"}));
    const std::vector<TextSpan> spans = grid.LayoutCellText(1, 1, GridRect{0, 0, 90, 20});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].span, (GridRect{0, 0, 60, 20}));
    EXPECT_EQ(spans[0].text, "Ma");
    EXPECT_EQ(spans[0].textX, 1);
    EXPECT_EQ(spans[1].span, (GridRect{60, 0, 90, 20}));
    EXPECT_EQ(spans[1].text, "Bio");
}

TEST_F(GridFixture, LinesShareTheHeightAndEmptyLastLinesAreNotCounted)
{
    struct Case {
        std::string text;
        int lines;
        // Each top is (2 * line top + line height - text height) / 2 in whole numbers. Two filled
        // lines share 30 pixels as 15 each, so the first top is (20 + 15 - 10) / 2 = 12, rounded
        // down.
        std::vector<int> textTops;
    } cases[] = {
        // three lines configured, only the first filled: centred in the whole rectangle
        {"Ma", 3, {(2 * 10 + 30 - 10) / 2}},
        {sep({"Ma", "Mei"}), 3, {(2 * 10 + 15 - 10) / 2, (2 * 25 + 15 - 10) / 2}},
        {sep({"a", "b", "c"}), 3, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        grid.SetTextLines(c.lines);
        grid.SetCells(1, 1, c.text);
        const std::vector<TextSpan> spans = grid.LayoutCellText(1, 1, GridRect{0, 10, 60, 40});
        std::vector<int> tops;
        for (const TextSpan& s : spans)
            tops.push_back(s.textY);
        EXPECT_EQ(tops, c.textTops) << c.text;
    }
}

TEST_F(GridFixture, CentredPartsStartAtHalfTheirFreeRoomAndAtLeastOnePixelIn)
{
    grid.SetTextParts(2);
    grid.SetCenterText(true);
    grid.SetCells(1, 1, sep({"ab", "abcdefghij"}));
    const std::vector<TextSpan> spans = grid.LayoutCellText(1, 1, GridRect{0, 0, 80, 20});
    ASSERT_EQ(spans.size(), 2u);
    // Each part has 40 pixels. "ab" is 12 wide, which leaves 28 free and starts the text at 14.
    EXPECT_EQ(spans[0].textX, (40 - 12) / 2);
    EXPECT_EQ(spans[1].textX, 40 + 1); // 60 pixels of text in a 40-pixel span
}

TEST_F(GridFixture, MarkerInsetsFollowTheFirstEdgeOrCornerOfEachLayer)
{
    struct Case {
        const char* name;
        std::uint32_t bits, positions;
        int offset, width, size, frameWidth;
        // The insets are given as left, top, right, bottom. A layer 4 corner takes a third of its
        // size on both of its sides, so size 9 gives 3 and 3. A layer 2 corner takes room only at
        // the left or right: offset 2 and a size left at 0 give 2 + 5 = 7. Layer 1 adds offset and
        // width, 1 + 2 = 3, and a width of 0 counts as 1.
        TextInsets expected;
    } cases[] = {
        {"layer 4 bottom right", 4, marker::BottomRight, 0, 0, 9, 0, {0, 0, 3, 3}},
        {"layer 4 top left, frame as offset", 4, marker::TopLeft, 0, 0, 0, 3, {3, 3, 0, 0}},
        {"layer 2 left corner", 2, marker::BottomLeft, 2, 0, 0, 0, {7, 0, 0, 0}},
        {"layer 2 right corner", 2, marker::TopRight, 0, 0, 4, 0, {0, 0, 4, 0}},
        {"layer 1 left wins over top", 1, marker::Left | marker::Top, 1, 2, 0, 0, {3, 0, 0, 0}},
        {"layer 1 bottom, default width", 1, marker::Bottom, 0, 0, 0, 0, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        grid.ClearAllMarkers();
        // The frame width is stored on every call while -1 leaves the colours alone, so this also
        // resets the frame of the case before.
        grid.SetCellColors(1, 1, static_cast<std::uint8_t>(c.frameWidth), -1, -1, -1);
        grid.AddCellMarker(1, 1, false, 0xFF, 0xFF, 0xFF, c.offset, c.width, c.size, c.positions, c.bits);
        EXPECT_EQ(grid.GetTextInsets(1, 1), c.expected) << c.name;
    }
}

TEST_F(GridFixture, LayerFourInsetsDoNotDisturbALeftInsetOfAnotherLayer)
{
    grid.AddCellMarker(1, 1, false, -1, 0xFF, -1, 0, 0, 5, marker::TopLeft, marker::Layer2);
    // The third argument, true, keeps the layer 2 marker already on the cell. Layer 4 then adds 9
    // / 3 = 3 at the right and bottom, next to the left inset of 5.
    grid.AddCellMarker(1, 1, true, 0xFF00, -1, -1, 0, 0, 9, marker::BottomRight, marker::Layer4);
    EXPECT_EQ(grid.GetTextInsets(1, 1), (TextInsets{5, 0, 3, 3}));
    // the text rectangle steps one pixel back to the left over a left inset
    EXPECT_EQ(grid.GetTextRect(1, 1, GridRect{10, 10, 50, 30}), (GridRect{14, 10, 47, 27}));
}

TEST_F(GridFixture, AddingALayerTheCellHasChangesNothingNotEvenTheColours)
{
    grid.AddCellMarker(1, 1, false, 0x0000FF, -1, -1, 2, 1, 6, marker::TopLeft, marker::Layer4);
    const TZellMarker before = grid.GetCellMarkers(1, 1);
    grid.AddCellMarker(1, 1, true, 0x00FF00, -1, -1, 5, 5, 20, marker::BottomRight, marker::Layer4);
    EXPECT_EQ(grid.GetCellMarkers(1, 1), before);
    // style bits count as well
    grid.AddCellMarker(1, 1, true, -1, -1, 0x123456, 0, 0, 0, marker::Top, marker::Layer1 | marker::Layer4);
    EXPECT_EQ(grid.GetCellMarkers(1, 1), before);
}

TEST_F(GridFixture, MarkerValuesGoIntoTheByteOfTheLowestLayerNamedAndAreCapped)
{
    // The three colours belong to layers 4, 2 and 1 in that order, and -1 leaves a layer at its
    // default. Layer 2 is the lowest one named, so the values go into the second byte, hence the
    // shifts by 8.
    grid.AddCellMarker(2, 2, false, 0x0000FF, 0x00FF00, -1, 40, 99, 999, marker::TopRight, marker::Layer2 | marker::Layer4);
    const TZellMarker m = grid.GetCellMarkers(2, 2);
    EXPECT_EQ(m.bits, marker::Layer2 | marker::Layer4);
    EXPECT_EQ(m.positions, marker::TopRight << 8);
    EXPECT_EQ(m.sizes, 255u << 8);
    // Offset and width share one byte, four bits each: 40 and 99 are both capped at 15, which
    // gives 0xFF. The size has a byte of its own, so 999 becomes 255.
    EXPECT_EQ(m.widths, 0xFFu << 8);
    EXPECT_EQ(m.color2, 0x00FF00);
    EXPECT_EQ(m.color4, 0x0000FF);
    EXPECT_EQ(m.color1, syscolor::Window);
    // without keep the cell starts afresh
    grid.AddCellMarker(2, 2, false, -1, -1, 0xFF, 0, 2, 0, marker::Left, marker::Layer1);
    EXPECT_EQ(grid.GetCellMarkers(2, 2).bits, marker::Layer1);
    EXPECT_EQ(grid.GetCellMarkers(2, 2).color2, syscolor::Window);
    // outside the grid nothing happens
    grid.AddCellMarker(50, 2, false, 0, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(grid.GetCellMarkers(50, 2), TZellMarker{});
}

TEST_F(GridFixture, ShrinkingAndGrowingKeepsTheCellsThatStillExist)
{
    grid.ResizeAndClear(10, 4, true);
    for (int c = 0; c < 10; ++c) {
        grid.SetCellValue(c, 2, 100 + c);
        grid.SetCellColors(c, 2, 2, 0x0000FF, 0x00FFFF, 0xFF0000);
        grid.AddCellMarker(c, 2, false, 0x00FF00, -1, -1, 0, 0, 0, marker::TopLeft, marker::Layer4);
        grid.SetCells(c, 2, "x");
    }
    // Columns 5 to 9 are dropped here and come back as new cells with default looks, no text and
    // value 0; their old contents must not reappear.
    grid.SetColCount(5);
    grid.SetColCount(10);
    for (int c = 0; c < 10; ++c) {
        const bool kept = c < 5;
        EXPECT_EQ(grid.GetCellValue(c, 2), kept ? 100 + c : 0) << c;
        EXPECT_EQ(grid.GetCellColors(c, 2).background, kept ? 0x00FFFF : syscolor::Window) << c;
        EXPECT_EQ(grid.GetCellColors(c, 2).frameWidth, kept ? 2 : 0) << c;
        EXPECT_EQ(grid.GetCellMarkers(c, 2).bits, kept ? marker::Layer4 : 0u) << c;
        EXPECT_EQ(grid.Cells(c, 2), kept ? "x" : "") << c;
    }
    // new cells of the fixed row take the fixed colour
    EXPECT_EQ(grid.GetCellColors(7, 0).background, grid.FixedColor());
}

TEST_F(GridFixture, AccessOutsideTheGridIsIgnored)
{
    grid.ResizeAndClear(3, 3, true);
    // With three columns the valid indexes are 0 to 2, so 3 is the first one outside. Reads out
    // there return defaults rather than fail.
    grid.SetCellValue(3, 0, 7);
    grid.SetCellValue(-1, 0, 7);
    grid.SetCellColors(0, 3, 1, 1, 1, 1);
    grid.SetCells(5, 5, "x");
    grid.SetCellFont(3, 3, 1);
    EXPECT_EQ(grid.GetCellValue(3, 0), 0);
    EXPECT_EQ(grid.GetCellColors(0, 3), TZellFarben{});
    EXPECT_EQ(grid.Cells(5, 5), "");
    grid.SetRowLine(3, 2, 0xFF);
    grid.SetColLine(-1, 2, 0xFF);
    EXPECT_EQ(grid.RowLine(3).width, 0);
    // a font index other than 1 or 2 is ignored
    grid.SetCellFont(1, 1, 2);
    grid.SetCellFont(1, 1, 3);
    EXPECT_EQ(grid.FontIndexOf(1, 1), 2);
}

TEST_F(GridFixture, ColoursGivenAsMinusOneAreKeptButTheFrameWidthIsAlwaysStored)
{
    grid.SetCellColors(1, 1, 3, 0x0000FF, 0x00FF00, 0xFF0000);
    grid.SetCellColors(1, 1, 0, -1, 0x00FFFF, -1);
    // The struct lists font, background and frame colour, then the frame width, while
    // SetCellColors takes the width first and then frame, background and font colour. The width
    // falls from 3 to 0 because 0 is a real value there, not a request to keep the old one.
    EXPECT_EQ(grid.GetCellColors(1, 1), (TZellFarben{0xFF0000, 0x00FFFF, 0x0000FF, 0, 0}));
}

TEST_F(GridFixture, FixedAreaIsSetOnlyBelowTheCountsAndPaintsItsCells)
{
    grid.ResizeAndClear(4, 4, true);
    grid.SetFixedArea(2, 1, 0x00FF00);
    EXPECT_EQ(grid.FixedCols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.GetCellColors(1, 3).background, 0x00FF00);
    EXPECT_EQ(grid.GetCellColors(3, 0).background, 0x00FF00);
    // Cell (2, 1) is the first one right of the two fixed columns and below the fixed row, so it
    // keeps the window colour.
    EXPECT_EQ(grid.GetCellColors(2, 1).background, syscolor::Window);
    // Four fixed columns would leave no body in a grid of four, so the whole call is ignored, its
    // colour included.
    grid.SetFixedArea(4, 1, 0x0000FF);
    EXPECT_EQ(grid.FixedCols(), 2);
    EXPECT_EQ(grid.GetCellColors(0, 0).background, 0x00FF00);
    // -1 is the grid's fixed colour; the current cell stays in the body
    grid.SetFixedArea(3, 3, -1);
    EXPECT_EQ(grid.GetCellColors(0, 0).background, grid.FixedColor());
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 3);
}

TEST_F(GridFixture, ClearGridEmptiesTextsResetsLooksAndKeepsValuesOnRequest)
{
    grid.SetCells(1, 1, "x");
    grid.SetCellValue(1, 1, 5);
    grid.SetCellColors(1, 1, 2, 0xFF, 0xFF, 0xFF);
    grid.AddCellMarker(1, 1, false, 0, 0, 0, 0, 0, 0, marker::TopLeft, marker::Layer4);
    grid.SetRowLine(1, 2, 0xFF);
    // The argument says whether the cell values are cleared too. Row lines survive this call but
    // not ResizeAndClear.
    grid.ClearGrid(false);
    EXPECT_EQ(grid.Cells(1, 1), "");
    EXPECT_EQ(grid.GetCellValue(1, 1), 5);
    EXPECT_EQ(grid.GetCellColors(1, 1), TZellFarben{});
    EXPECT_EQ(grid.GetCellMarkers(1, 1), TZellMarker{});
    EXPECT_EQ(grid.RowLine(1).width, 2);
    grid.ResizeAndClear(5, 5, true);
    EXPECT_EQ(grid.GetCellValue(1, 1), 0);
    EXPECT_EQ(grid.RowLine(1).width, 0);
}

TEST_F(GridFixture, BlinkingOnlyTheBackgroundLeavesTheFrameAndStoppingRestoresAll)
{
    grid.SetCellColors(1, 1, 2, 0x0000FF, 0x00FFFF, 0xFF0000);
    grid.SetCellColors(2, 1, 0, -1, 0x00FF00, -1);
    const TZellFarben first = grid.GetCellColors(1, 1);
    const TZellFarben second = grid.GetCellColors(2, 1);
    // The arguments are the slot, the parts that blink, the cells and the interval. The cells'
    // colours are saved for the first phase and for StopBlinking.
    grid.StartBlinking(1, blink::Background, {{1, 1}, {2, 1}}, 500);
    EXPECT_EQ(host.timers[1], (std::pair<int, bool>{500, true}));

    grid.BlinkTick(1); // phase 1: the saved colours
    EXPECT_EQ(grid.GetCellColors(1, 1), first);
    grid.BlinkTick(1); // phase 2: the grid colour as background
    // Only the background changes; font colour, frame colour and frame width stay those of the
    // cell.
    EXPECT_EQ(grid.GetCellColors(1, 1), (TZellFarben{0xFF0000, grid.GridColor(), 0x0000FF, 2, 0}));
    EXPECT_EQ(grid.GetCellColors(2, 1).background, grid.GridColor());

    grid.StopBlinking(1);
    EXPECT_EQ(grid.GetCellColors(1, 1), first);
    EXPECT_EQ(grid.GetCellColors(2, 1), second);
    // Stopping sets the slot's interval to 0 and empties its cell list.
    EXPECT_EQ(host.timers[1].first, 0);
    EXPECT_TRUE(grid.BlinkSlot(1).cells.empty());
}

TEST_F(GridFixture, BlinkPhaseTwoUsesFontColourGridColourAndGreyFrame)
{
    grid.SetGridLineWidth(1);
    grid.SetCellColors(1, 1, 0, 0x000000, 0x00FFFF, 0x0000FF);
    grid.StartBlinking(2, blink::Text | blink::Background | blink::Frame, {{1, 1}}, 300);
    grid.BlinkTick(2);
    grid.BlinkTick(2);
    // The cell has a frame width of 0, but the blinking frame needs a visible one and is expected
    // with width 1.
    EXPECT_EQ(grid.GetCellColors(1, 1), (TZellFarben{grid.FontColor(), grid.GridColor(), 0xC0C0C0, 1, 0}));
    // Pausing turns the timer off but leaves the cell in the phase it has reached, whereas
    // stopping gives the saved colours back.
    grid.PauseBlinking(2);
    EXPECT_EQ(host.timers[2].second, false);
    EXPECT_EQ(grid.GetCellColors(1, 1).frameColor, 0xC0C0C0);
}

TEST_F(GridFixture, RestartingABlinkSlotGivesTheEarlierCellsTheirColoursBack)
{
    grid.SetCellColors(1, 1, 0, -1, 0x00FFFF, -1);
    grid.StartBlinking(1, blink::Background, {{1, 1}}, 200);
    grid.BlinkTick(1);
    grid.BlinkTick(1);
    // After two ticks the cell shows the grid colour. The restart has to restore the saved colour
    // before saving again, or the grid colour would be kept as the original and StopBlinking would
    // bring back the wrong one.
    grid.StartBlinking(1, blink::Background, {{1, 1}, {2, 2}}, 200);
    EXPECT_EQ(grid.GetCellColors(1, 1).background, 0x00FFFF);
    grid.StopBlinking(1);
    EXPECT_EQ(grid.GetCellColors(1, 1).background, 0x00FFFF);
}

TEST_F(GridFixture, BlinkingWithAWrongSlotOrNoPartsIsIgnored)
{
    grid.StartBlinking(3, 1, {{1, 1}}, 100);
    grid.StartBlinking(1, 0, {{1, 1}}, 100);
    // Neither slot 3 nor an empty set of parts may reach the host, so no timer entry exists at
    // all.
    EXPECT_TRUE(host.timers.empty());
    EXPECT_FALSE(grid.BlinkSlot(1).hasTimer);
}

TEST_F(GridFixture, TextWidthSpreadsAPartOverTheEmptyPartsAfterIt)
{
    grid.SetTextParts(3);
    struct Case {
        std::string text;
        // The width is what the whole cell needs so that each part fits its share. "abcd" over two
        // thirds needs 24 * 3 / 2 = 36 and "ab" in one third needs 12 * 3 = 36, so the second case
        // gives 36.
        int width;
    } cases[] = {
        {sep({"abcd", "ab", "a"}), 24 * 3},       // widest part 24 px in one third
        {sep({"abcd", "", "ab"}), std::max(24 * 3 / 2, 12 * 3)},
        {sep({"abcdef", "", ""}), 36},             // one part over all three thirds
        {"", 0},
    };
    for (const Case& c : cases) {
        grid.SetCells(1, 1, c.text);
        EXPECT_EQ(grid.GetCellTextWidth(1, 1), c.width) << c.text;
    }
}

TEST_F(GridFixture, AutomaticColumnWidthsEachOwnOrCommon)
{
    grid.ResizeAndClear(4, 3, true);
    grid.SetCells(1, 1, "abc");    // 18
    grid.SetCells(2, 2, "abcdef"); // 36
    grid.AddCellMarker(2, 1, false, -1, 0xFF, -1, 0, 0, 5, marker::TopRight, marker::Layer2);
    grid.SetAutoColumn(1, true);
    grid.SetAutoColumn(2, true);
    grid.SetColWidth(3, 33);

    // Mode 2 sizes each automatic column by its own widest cell. The marker in (2, 1) has no text
    // beside it, so its inset of 5 does not outweigh the 36 pixels of "abcdef". Column 3 is not
    // automatic and keeps its 33.
    grid.SetAutoColWidthMode(2);
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.ColWidth(1), 18 + 1 + 1);
    EXPECT_EQ(grid.ColWidth(2), 36 + 1 + 1);
    EXPECT_EQ(grid.ColWidth(3), 33);

    // Mode 1 gives all automatic columns the width of the widest one. Cell (2, 1) now needs 48 + 1
    // + 5 = 54, so column 1 also becomes 55 although its own text is short.
    grid.SetAutoColWidthMode(1);
    grid.SetCells(2, 1, "abcdefgh"); // 48 + left 1 + right inset 5
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.ColWidth(1), 54 + 1);
    EXPECT_EQ(grid.ColWidth(2), 54 + 1);

    // In mode 0 AutoSizeColumns leaves the widths alone, even for columns marked as automatic.
    grid.SetAutoColWidthMode(0);
    grid.SetColWidth(1, 10);
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.ColWidth(1), 10);
}

TEST_F(GridFixture, AutomaticRowHeightCoversTheLinesAndInsetsOfEveryCell)
{
    grid.SetTextLines(2);
    grid.SetAutoRowHeight(true);
    grid.AutoSizeRows();
    EXPECT_EQ(grid.DefaultRowHeight(), 10 * 2 + 0 + 1);
    // A layer 4 marker of size 12 claims 12 / 3 = 4 pixels at the bottom. One such cell in row 3
    // raises the common height to 24, so row 0 gets it as well.
    grid.AddCellMarker(3, 3, false, 0xFF, -1, -1, 0, 0, 12, marker::BottomLeft, marker::Layer4);
    grid.AutoSizeRows();
    EXPECT_EQ(grid.DefaultRowHeight(), 20 + 4);
    EXPECT_EQ(grid.RowHeight(0), 24);
}

TEST_F(GridFixture, CountsBelowTheFixedAreaShrinkIt)
{
    grid.SetFixedArea(2, 2, -1);
    // Two columns with two fixed ones would leave no body, so the fixed area gives way and drops
    // to 1. A row count of 0 is raised to 1, which leaves no room for a fixed row.
    grid.SetColCount(2);
    EXPECT_EQ(grid.FixedCols(), 1);
    grid.SetRowCount(0);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
}
