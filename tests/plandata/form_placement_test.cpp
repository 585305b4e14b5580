/*
 * Checks how window placements, column widths and number lists are stored as text and brought back
 * into usable values. Placements go from a window into an ini file and back through a calculation
 * that fits them to the desktop, which the tests also call directly with tables of cases. The grid
 * tests turn column shares into pixel widths and back. Fake windows and grids take the place of
 * real ones, so the sizes are fixed and each expected number can be worked out by hand.
 */
#include "plandata/form_placement.h"

#include "plandata/ini_file.h"
#include "platform/clipboard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace korva;
using platform::WindowPlacement;

namespace {

bool samePlacement(const WindowPlacement& a, const WindowPlacement& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.maximized == b.maximized && a.minimized == b.minimized;
}

// Gives the failure messages a readable form, as EXPECT_TRUE on a comparison would print no
// values.
std::string show(const WindowPlacement& p)
{
    return std::to_string(p.left) + "," + std::to_string(p.top) + " " + std::to_string(p.width) + "x" +
           std::to_string(p.height) + (p.maximized ? " max" : "") + (p.minimized ? " min" : "");
}

// A grid whose text widths are 7 pixels a character.
class FakeGrid : public platform::TextGrid {
public:
    // The parentheses matter: braces would make a vector of the two numbers instead of that many
    // columns 64 pixels wide.
    FakeGrid(int columns, int client, int line) : widths(columns, 64), m_client(client), m_line(line) {}
    int columnCount() const override { return static_cast<int>(widths.size()); }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    // The grid is asked by column and row, but the texts are stored row by row.
    std::string cellText(int c, int r) const override { return rows[r][c]; }
    int columnWidth(int c) const override { return widths[c]; }
    void setColumnWidth(int c, int w) override { widths[c] = w; }
    int clientWidth() const override { return m_client; }
    int gridLineWidth() const override { return m_line; }
    int textWidth(std::string_view t) const override { return 7 * static_cast<int>(t.size()); }

    std::vector<std::vector<std::string>> rows;
    std::vector<int> widths;

private:
    int m_client, m_line;
};

// Holds its placement in a public member, so a test can read what was applied to it. Its minimum
// width of 0 leaves the fixed margins of the calculation in force.
class FakeWindow : public platform::PlaceableWindow {
public:
    FakeWindow(WindowPlacement p, platform::DesktopArea desk) : placement(p), m_desk(desk) {}
    WindowPlacement currentPlacement() const override { return placement; }
    void applyPlacement(const WindowPlacement& p) override { placement = p; }
    int placementMinimumWidth() const override { return 0; }
    platform::DesktopArea placementDesktop() const override { return m_desk; }
    WindowPlacement placement;

private:
    platform::DesktopArea m_desk;
};

} // namespace

TEST(FormPlacement, SavedInTheWindowsSectionAndRestoredOnASmallerDesktop)
{
    testing_support::TempDir dir;
    const auto file = dir / "korva0.ini";
    // The main window's position is read from the program state. Other windows are stored relative
    // to its left edge, so Einzelplan at 950 is written as 950 - 200 = 750, while Hauptfenster
    // keeps its own 200.
    programState().MainWindowLeft = 200;
    programState().MainWindowWidth = 1200;
    {
        // The block ends the life of this ini object before the file is read back as text.
        tnewinifile ini(file);
        FakeWindow plan({950, 120, 700, 500, false, true}, {1600, 860, 900});
        FakeWindow main({200, 0, 1200, 90, false, false}, {1600, 860, 900});
        SaveFormPlacement(ini, plan, "Einzelplan");
        SaveFormPlacement(ini, main, "Hauptfenster");
    }
    const std::string text = testing_support::readFile(file);
    EXPECT_NE(text.find("[Einzelplan]\r\nMaximized=0\r\nMinimized=1\r\nLeft=750\r\nTop=120\r\n"
                        "Width=700\r\nHeight=500\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Hauptfenster]\r\nMaximized=0\r\nMinimized=0\r\nLeft=200\r\n"), std::string::npos);

    // The main window now sits at 0 on a desktop 800 wide. Einzelplan would return to 750, but 100
    // pixels must stay visible, so its left edge becomes 700. The main window's width of 1200 is
    // cut to 800.
    programState().MainWindowLeft = 0;
    programState().MainWindowWidth = 800;
    const tnewinifile ini(file);
    FakeWindow plan({5, 5, 100, 100, false, false}, {800, 560, 600});
    RestoreFormPlacement(ini, plan, "Einzelplan");
    EXPECT_TRUE(samePlacement(plan.placement, {700, 120, 700, 500, false, true})) << show(plan.placement);
    FakeWindow main({5, 5, 100, 100, false, false}, {800, 560, 600});
    RestoreFormPlacement(ini, main, "Hauptfenster");
    EXPECT_TRUE(samePlacement(main.placement, {200, 0, 800, 90, false, false})) << show(main.placement);
    // There is no section of this name in the file, so the window stays where it is.
    FakeWindow fresh({5, 6, 300, 200, false, false}, {800, 560, 600});
    RestoreFormPlacement(ini, fresh, "Stundentafel");
    EXPECT_TRUE(samePlacement(fresh.placement, {5, 6, 300, 200, false, false})) << show(fresh.placement);
    // The program state outlives this test, so the values are put back for those that follow.
    programState().MainWindowLeft = 0;
    programState().MainWindowWidth = 0;
}

TEST(FormPlacement, RestoreKeepsTheWindowReachableOnTheDesktop)
{
    const platform::DesktopArea desk{1024, 740, 768};
    const WindowPlacement current{10, 20, 300, 200, false, false};
    struct Case {
        const char* what;
        std::string section;
        // A stored field can be empty, which differs from a stored 0: an empty one takes the
        // current value.
        StoredPlacement stored;
        int minWidth, mainLeft, mainWidth;
        WindowPlacement expected;
    };
    // At least 100 pixels stay visible at the right, or half the minimum width if that is more:
    // 1024 - 100 = 924 and 1024 - 150 = 874. The top edge stays 80 above the work area's end, 740
    // - 80 = 660. Lehrerplan adds the main window's left edge, 10 + 200 = 210, and its width is
    // limited by the main window's width and by 1024 - 200 - 1 = 823. Zusatzplan is moved another
    // 100 to the right and loses 100 of that width, giving 300 and 723.
    const std::vector<Case> cases = {
        {"left beyond a smaller desktop", "Einzelplan", {1500, 100, 400, 300}, 0, 0, 1024, {924, 100, 400, 300}},
        {"half the minimum width stays visible", "Einzelplan", {1500, 100, 400, 300}, 300, 0, 1024,
         {874, 100, 400, 300}},
        {"top near the bottom of the work area", "Einzelplan", {50, 700, 400, 300}, 0, 0, 1024,
         {50, 660, 400, 300}},
        {"window above the screen", "Einzelplan", {50, -500, 400, 300}, 0, 0, 1024, {50, 0, 400, 300}},
        {"window left of the screen", "Einzelplan", {-900, 50, 400, 300}, 0, 0, 1024, {0, 50, 400, 300}},
        {"left relative to the main window", "Lehrerplan", {10, 50, 800, 300}, 0, 200, 600, {210, 50, 600, 300}},
        {"width within the desktop right of the main window", "Lehrerplan", {10, 50, 900, 300}, 0, 200, 1024,
         {210, 50, 823, 300}},
        {"main window is absolute with top 0", "Hauptfenster", {50, 200, 2000, 900}, 0, 200, 600,
         {50, 0, 1024, 768}},
        {"extra plan window right of the main edge", "Zusatzplan", {0, 50, 1000, 300}, 0, 200, 900,
         {300, 50, 723, 300}},
        {"section names are case-sensitive", "zusatzplan", {0, 50, 1000, 300}, 0, 200, 900, {200, 50, 823, 300}},
        {"missing keys keep the current placement", "Einzelplan", {}, 0, 0, 1024, {10, 20, 300, 200}},
        {"window states", "Einzelplan", {{}, {}, {}, {}, true, true}, 0, 0, 1024, {10, 20, 300, 200, true, true}},
    };
    for (const Case& c : cases) {
        const WindowPlacement p =
            ComputeRestoredPlacement(c.stored, current, c.minWidth, desk, c.section, c.mainLeft, c.mainWidth);
        EXPECT_TRUE(samePlacement(p, c.expected)) << c.what << ": " << show(p);
    }
}

// A minus sign marks a hidden column and keeps its width for later. 0 becomes a hidden column of
// width 10, and widths below 3 are raised to 3, so "2" gives 3 and "-1" gives a hidden 3. Text
// that is no number, and entries missing at the end, give a visible 10. The written form has a
// blank after each number.
TEST(ColumnWidths, HiddenAndTooNarrowColumnsAndTheirTextForm)
{
    struct Case {
        std::string text;
        std::vector<ColumnDef> expected;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"120 -25 0 2", {{120, true}, {25, false}, {10, false}, {3, true}}, "120 -25 -10 3 "},
        {"  80   x -1", {{80, true}, {10, true}, {3, false}, {10, true}}, "80 10 -3 10 "},
        {"40", {{40, true}, {10, true}, {10, true}, {10, true}}, "40 10 10 10 "},
        {"", {{10, true}, {10, true}, {10, true}, {10, true}}, "10 10 10 10 "},
    };
    for (const Case& c : cases) {
        std::array<ColumnDef, 4> cols{};
        ParseColumnWidths(c.text, cols);
        for (std::size_t i = 0; i < cols.size(); ++i) {
            EXPECT_EQ(cols[i].width, c.expected[i].width) << c.text << " #" << i;
            EXPECT_EQ(cols[i].visible, c.expected[i].visible) << c.text << " #" << i;
        }
        EXPECT_EQ(FormatColumnWidths(cols), c.written) << c.text;
    }
}

// Broken and missing entries both take the default, and several blanks in a row count as one
// separator. In " 5 -7  abc" the third entry is no number and the fourth is missing, so both
// become 3.
TEST(IntegerLists, ShortOrBrokenListsKeepTheDefault)
{
    std::array<std::int16_t, 4> v{};
    EXPECT_TRUE(ParseIntegerList(" 5 -7  abc", v, 3));
    EXPECT_EQ(v, (std::array<std::int16_t, 4>{5, -7, 3, 3}));
    // The array still holds the earlier values, so the three tens show that missing entries are
    // overwritten.
    ParseIntegerListDefaultTen("1", v);
    EXPECT_EQ(v, (std::array<std::int16_t, 4>{1, 10, 10, 10}));
    // A dollar sign marks a hexadecimal number, so $10 is 16. "2x" is rejected as a whole instead
    // of being read as 2.
    ParseIntegerListDefaultZero("$10 2x 9", v);
    EXPECT_EQ(v, (std::array<std::int16_t, 4>{16, 0, 9, 0}));
    EXPECT_EQ(FormatIntegerList(v), "16 0 9 0 ");
    EXPECT_EQ(FormatIntegerList({}), "");
}

// Counts visible columns from 0 and gives the position in the full list: here 1, 3 and 4 are
// visible. A number past the last visible column gives that last one, and an empty list gives -1.
TEST(VisibleColumns, MapToTheirDefinition)
{
    const std::vector<ColumnDef> cols = {{10, false}, {10, true}, {10, false}, {10, true}, {10, true}};
    const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 3}, {2, 4}, {3, 4}, {9, 4}};
    for (auto [n, pos] : cases)
        EXPECT_EQ(MapVisibleColumn(cols, n), pos) << n;
    EXPECT_EQ(MapVisibleColumn({}, 0), -1);
}

// With a break count above 0, that many carriage returns stand in place of the separator. If one
// text is empty, neither is added.
TEST(JoinTexts, SeparatorOnlyBetweenTwoTexts)
{
    struct Case {
        std::string first, second;
        int breaks;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Mathe", "Physik", 0, "Mathe, Physik"},
        {"Mathe", "Physik", 2, "Mathe\r\rPhysik"},
        {"", "Physik", 0, "Physik"},
        {"Mathe", "", 1, "Mathe"},
        {"", "", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinNonEmptyTexts(c.first, c.second, c.breaks, ", "), c.expected);
}

// Three equal shares round to 6667 each, which makes 20001, so the first gives up 1. Shares of 0
// or less are hidden columns and become -1: {1, 0, 7} has the sum 8 and gives 20000 / 8 = 2500 and
// 7 * 2500 = 17500. If no share is above 0, all columns are shown equally.
TEST(ColumnShares, NormalizedToTwentyThousandWithTheFirstLargestTakingTheRest)
{
    struct Case {
        std::vector<std::int16_t> in, out;
    };
    const std::vector<Case> cases = {
        {{1, 1, 1}, {6666, 6667, 6667}},
        {{100, -1, 300}, {5000, -1, 15000}},
        {{0, -4, 0}, {6666, 6667, 6667}},
        {{1, 0, 7}, {2500, -1, 17500}},
        {{}, {}},
    };
    // Taken by value, because the function changes the shares in place and the table is const.
    for (Case c : cases) {
        NormalizeColumnShares(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(ColumnShares, FillTheGridAndComeBackFromIt)
{
    FakeGrid grid(3, 404, 1);
    std::vector<std::int16_t> shares = {1, -1, 3};
    ApplyGridColumnShares(shares, grid);
    // The widths add up to 400, four pixels less than the client width, which leaves room for the
    // grid lines. The shares 1 and 3 split that into 100 and 300, and the hidden column gets width
    // 0.
    EXPECT_EQ(grid.widths, (std::vector<int>{100, 0, 300}));

    // Reading back turns pixels into shares of 20000: 50 of 200 is 5000 and 150 of 200 is 15000.
    // The hidden column's width is left out of the sum.
    grid.widths = {50, -1, 150};
    StoreGridColumnShares(shares, grid);
    EXPECT_EQ(shares, (std::vector<std::int16_t>{5000, -1, 15000}));

    // Narrow grids still show every visible column, the widest giving way.
    FakeGrid narrow(3, 24, 1);
    std::vector<std::int16_t> tiny = {1, 1, 18};
    ApplyGridColumnShares(tiny, narrow);
    // By shares alone the 20 pixels would split into 1, 1 and 18. The two small columns are raised
    // to 5, and the last one pays the 8 pixels, leaving 10.
    EXPECT_EQ(narrow.widths, (std::vector<int>{5, 5, 10}));
}

TEST(GridHelpers, MeasureClearAndCopy)
{
    FakeGrid grid(2, 200, 1);
    grid.rows = {{"Kl", "Mathematik"}, {"5a", "Deutsch"}};
    // The widest text in the column counts, here Mathematik with 10 * 7 = 70. Column numbers
    // outside the grid, 2 and -1, measure 0.
    EXPECT_EQ(MeasureGridColumnWidth(grid, 1), 70);
    EXPECT_EQ(MeasureGridColumnWidth(grid, 2), 0);
    EXPECT_EQ(MeasureGridColumnWidth(grid, -1), 0);

    GridSelectionRect r{1, 2, 3, 4};
    ClearGridRect(r);
    // The fields start with a sum of 10, and -1 in each of the four gives -4.
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, -4);

    platform::setClipboardText("alt");
    // An empty list leaves the clipboard alone, so the earlier text is still there.
    CopyLinesToClipboard({});
    EXPECT_EQ(platform::clipboardText(), "alt");
    CopyLinesToClipboard({"5a;M\xFC", ""});
    // Each line ends with a carriage return and line feed, the last and the empty one too.
    EXPECT_EQ(platform::clipboardText(), "5a;M\xFC\r\n\r\n");
}

// A 1600 x 1000 screen whose panel takes the top 40 pixels, windows framed by a title bar of 28
// and borders of 4 pixels; and the same without a window manager.
TEST(FormPlacement, RestoredWindowsLieWhollyOnTheAvailableScreen)
{
    platform::DesktopArea panelTop{1600, 960, 1000, 0, 40, 1600, 960, 0};
    platform::DesktopArea panelLeft{1600, 1000, 1000, 48, 0, 1552, 1000, 0};
    // The margins are left, top, right and bottom. They come on top of the stored width and
    // height, while left and top are the outer corner of the framed window.
    const platform::FrameMargins framed{4, 28, 4, 4};
    const platform::FrameMargins bare{};
    const WindowPlacement fallback{100, 200, 640, 480, false, false};
    struct Case {
        const char* what;
        platform::DesktopArea desk;
        platform::FrameMargins frame;
        std::string section;
        StoredPlacement stored;
        WindowPlacement expected;
    };
    // The frame takes 4 + 4 = 8 in width and 28 + 4 = 32 in height. The strip therefore gets 1600
    // - 8 = 1592, a window 500 wide starts at 1600 - 500 - 8 = 1092 at the latest, and the
    // greatest height is 960 - 32 = 928. The area ends at 40 + 960 = 1000, so a height of 300 puts
    // the top at 1000 - 300 - 32 = 668, or at 700 without a frame. With the panel on the left, the
    // smallest left edge is 48.
    const std::vector<Case> cases = {
        {"the strip's top 0 lies under the panel", panelTop, framed, "Hauptfenster", {0, 0, 1600, 60},
         {0, 40, 1592, 60}},
        {"a strip from a wider screen", panelTop, framed, "Hauptfenster", {0, 0, 1920, 60}, {0, 40, 1592, 60}},
        {"a window stored on a second screen", panelTop, framed, "Einzelplan", {2500, 300, 500, 400},
         {1092, 300, 500, 400}},
        {"as tall as the screen", panelTop, framed, "Einzelplan", {10, 0, 500, 1000}, {10, 40, 500, 928}},
        {"its lower edge below the screen", panelTop, framed, "Einzelplan", {10, 850, 500, 300},
         {10, 668, 500, 300}},
        {"without a frame the window may touch the edges", panelTop, bare, "Einzelplan", {10, 850, 500, 300},
         {10, 700, 500, 300}},
        {"a panel on the left", panelLeft, framed, "Einzelplan", {0, 100, 500, 300}, {48, 100, 500, 300}},
        {"missing keys take the default placement", panelTop, framed, "Einzelplan", {}, {100, 200, 640, 480}},
        {"a maximized window keeps its normal bounds on screen", panelTop, framed, "Einzelplan",
         {-50, -50, 800, 600, true, false}, {0, 40, 800, 600, true, false}},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = ComputeRestoredPlacement(c.stored, fallback, 0, c.desk, c.section, 0, 1600, c.frame);
        EXPECT_TRUE(samePlacement(p, c.expected)) << c.what << ": " << show(p);
    }
}

// Saving and restoring at every start must give the same place, or windows creep.
TEST(FormPlacement, SavingAndRestoringDoesNotMoveAWindow)
{
    const platform::DesktopArea desk{1600, 960, 1000, 0, 40, 1600, 960, 0};
    const platform::FrameMargins frame{4, 28, 4, 4};
    struct Case {
        const char* section;
        WindowPlacement start;
    };
    // The strip always sits at the top of the available area.
    const std::vector<Case> cases = {{"Hauptfenster", {0, 40, 1592, 60}},
                                     {"Hauptfenster", {200, 40, 900, 60}},
                                     {"Einzelplan", {300, 140, 700, 500}},
                                     {"Einzelplan", {1092, 468, 500, 500}}};
    for (const Case& c : cases) {
        WindowPlacement p = c.start;
        for (int restart = 0; restart < 3; ++restart) {
            // The main window's left edge is passed as 0 below, so the relative left edge equals
            // the absolute one and can be stored as it is. All four numbers are present, so the
            // empty fallback is not used.
            const StoredPlacement stored{p.left, p.top, p.width, p.height, false, false};
            p = ComputeRestoredPlacement(stored, {}, 0, desk, c.section, 0, 1600, frame);
        }
        EXPECT_TRUE(samePlacement(p, c.start)) << c.section << ": " << show(p);
    }
}
