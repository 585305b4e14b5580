// Grids printed over sheets: column bands, pages, page numbers, cutting and wrapping. The
// recording canvas measures every character as 1.5 mm wide at 9 points (31 tenths high).
#include "printing/string_grid_printer.h"

#include "printing/recording_canvas.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korva;

namespace {

// A4 portrait with the usual printer offsets: with one inch of margin all round the body is
// 159.2 mm wide and, below the page-number band, 240 mm high. A screen pixel at 96 dpi is
// 2.65 tenths of a millimetre: 9 columns of 64 px fit a band, 37 rows of 24 px a page.
PageMetricsRecord a4()
{
    return PageMetricsRecord{};
}

platform::GridSnapshot grid(int cols, int rows, int width = 64, int height = 24)
{
    platform::GridSnapshot g;
    g.resize(cols, rows, width, height);
    g.fixedRows = 1;
    g.fixedColumns = 1;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            g.setCell(c, r, "c" + std::to_string(c) + "r" + std::to_string(r));
    return g;
}

struct Printed {
    std::vector<std::vector<std::string>> pages; // texts per page
};

Printed print(TStringGridPrinter& printer, const platform::GridSnapshot& g)
{
    printer.LoadGrid(g);
    RecordingCanvas canvas;
    printer.Print(canvas, a4());
    Printed out;
    out.pages.emplace_back();
    for (const CanvasOperation& op : canvas.operations()) {
        if (op.kind == CanvasOperation::Kind::NewPage)
            out.pages.emplace_back();
        else if (op.kind == CanvasOperation::Kind::Text)
            out.pages.back().push_back(op.text);
    }
    return out;
}

bool has(const std::vector<std::string>& texts, const std::string& t)
{
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

} // namespace

TEST(StringGridPrinter, OneBandNumbersItsPagesPlainly)
{
    // 100 rows: 37 + 37 + 26.
    TStringGridPrinter printer;
    const Printed p = print(printer, grid(3, 100));
    ASSERT_EQ(p.pages.size(), 3u);
    for (std::size_t i = 0; i < p.pages.size(); ++i)
        EXPECT_TRUE(has(p.pages[i], "Seite  " + std::to_string(i + 1))) << i;
    EXPECT_TRUE(has(p.pages[0], "c0r0"));
    EXPECT_TRUE(has(p.pages[2], "c2r99"));
    EXPECT_FALSE(has(p.pages[1], "c0r0"));
    // Every cell is printed exactly once.
    std::size_t cells = 0;
    for (const auto& page : p.pages)
        cells += page.size() - 1;
    EXPECT_EQ(cells, 300u);
}

TEST(StringGridPrinter, ColumnBandsGetTwoPartNumbersAndHeadsOnlyOnTheirFirstPages)
{
    // 12 columns and 60 rows: two bands of two pages each.
    TStringGridPrinter printer;
    const Printed p = print(printer, grid(12, 60));
    ASSERT_EQ(p.pages.size(), 4u);
    const char* numbers[] = {"Seite  1/1", "Seite  2/1", "Seite  1/2", "Seite  2/2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(has(p.pages[static_cast<std::size_t>(i)], numbers[i])) << i;
    EXPECT_TRUE(has(p.pages[0], "c0r0"));
    EXPECT_TRUE(has(p.pages[0], "c8r1"));
    EXPECT_FALSE(has(p.pages[0], "c9r1"));
    EXPECT_FALSE(has(p.pages[1], "c0r0")); // the head row is not repeated ...
    EXPECT_TRUE(has(p.pages[2], "c9r0"));  // ... but starts the next band
    EXPECT_FALSE(has(p.pages[2], "c0r1")); // fixed columns only in the first band
    EXPECT_TRUE(has(p.pages[3], "c11r59"));

    TStringGridPrinter repeating;
    repeating.RepeatFixedRows = true;
    repeating.RepeatFixedColumns = true;
    const Printed r = print(repeating, grid(12, 60));
    EXPECT_TRUE(has(r.pages[1], "c0r0"));
    EXPECT_TRUE(has(r.pages.back(), "c0r59"));
}

TEST(StringGridPrinter, DataTextsAreCutAndHeadTextsWrapped)
{
    platform::GridSnapshot g;
    g.resize(2, 2, 60, 24); // a text area of 9 characters
    g.fixedRows = 1;
    g.setCell(0, 0, "Deutsch-Englisch/Kurs");
    g.setCell(1, 0, "kurz");
    g.setCell(0, 1, "Mathematik Leistungskurs");
    g.setCell(1, 1, "ok");
    TStringGridPrinter printer;
    const Printed p = print(printer, g);
    ASSERT_EQ(p.pages.size(), 1u);
    const auto& texts = p.pages[0];
    EXPECT_TRUE(has(texts, "Deutsch-")) << testing::PrintToString(texts);
    EXPECT_TRUE(has(texts, "Englisch/"));
    EXPECT_TRUE(has(texts, "Kurs"));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("Mathe", 0) == 0 && t.size() < 10;
    })) << testing::PrintToString(texts);
    // The head row grew for its three lines; the window's copy was never touched.
    EXPECT_GT(printer.Copy().rowHeights[0], 24);
    EXPECT_EQ(g.rowHeights[0], 24);
}

TEST(StringGridPrinter, SlightOverflowWidensTheColumnInstead)
{
    platform::GridSnapshot g;
    g.resize(1, 2, 44, 24);
    g.fixedRows = 0;
    // The text area is 101 tenths wide; seven characters (105) overflow by less than the inset.
    g.setCell(0, 0, "1234567");
    TStringGridPrinter printer;
    const Printed p = print(printer, g);
    EXPECT_TRUE(has(p.pages[0], "1234567")) << testing::PrintToString(p.pages[0]);
    EXPECT_EQ(printer.Copy().columnWidths[0], 47);
}

TEST(StringGridPrinter, CuttingKeepsTheAlignedPart)
{
    RecordingCanvas canvas;
    canvas.SetFont(CanvasFont{"Arial", 9, 0, 0}); // 15 tenths a character
    struct Case {
        const char* text;
        int width;
        int alignment;
        const char* expected;
    };
    for (const Case& c : {Case{"abcdefghij", 60, 0, "abcd"}, Case{"abcdefghij", 60, 2, "ghij"},
                          Case{"abcdefghij", 60, 1, "cdef"}, Case{"abc", 100, 0, "abc"}, Case{"abc", 5, 0, "a"},
                          Case{"", 50, 0, ""}})
        EXPECT_EQ(TStringGridPrinter::CutText(canvas, c.text, c.width, c.alignment), c.expected) << c.text;
    EXPECT_EQ(TStringGridPrinter::WrapText(canvas, "ab cd ef", 75, " "), (std::vector<std::string>{"ab ", "cd ef"}));
    EXPECT_EQ(TStringGridPrinter::WrapText(canvas, "abcdefgh", 45, ""), (std::vector<std::string>{"abc", "def", "gh"}));
}

TEST(StringGridPrinter, ATooWideColumnEndsThePrintAndNothingLoadedPrintsNothing)
{
    TStringGridPrinter printer;
    RecordingCanvas canvas;
    EXPECT_EQ(printer.Print(canvas, a4()), 0);
    platform::GridSnapshot g = grid(3, 3);
    g.columnWidths[1] = 2000;
    const Printed p = print(printer, g);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_TRUE(has(p.pages[0], "c0r1"));
    EXPECT_FALSE(has(p.pages[0], "c2r1"));
}

TEST(StringGridPrinter, CsvJoinsTheCellsOfARow)
{
    platform::GridSnapshot g;
    g.resize(2, 2);
    g.setCell(0, 0, "a");
    g.setCell(1, 0, "b");
    g.setCell(0, 1, "c");
    g.setCell(1, 1, "d");
    testing_support::TempDir dir;
    ASSERT_TRUE(SaveGridAsCsv(g, (dir / "g.csv").string()));
    EXPECT_EQ(testing_support::readFile(dir / "g.csv"), "a;b\r\nc;d\r\n");
    EXPECT_FALSE(SaveGridAsCsv(g, (dir / "fehlt" / "g.csv").string()));
}
