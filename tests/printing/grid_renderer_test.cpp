#include "printing/page_renderer.h"

#include "coupled_plan_fixture.h"
#include "layout_fixture.h"
#include "printing/element_tree.h"
#include "printing/grid_measuring.h"
#include "printing/html_output.h"
#include "printing/layout_fitting.h"
#include "printing/recording_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korva;
using layout_fixture::MakeLayout;
using Texts = std::vector<std::string>;

void Size(tvformatelement2& e, int x, int y, int wMin, int wMax, int hMin, int hMax)
{
    e.XPos = static_cast<std::int16_t>(x);
    e.YPos = static_cast<std::int16_t>(y);
    e.XSizeMin = static_cast<std::int16_t>(wMin);
    e.XSizeMax = static_cast<std::int16_t>(wMax);
    e.YSizeMin = static_cast<std::int16_t>(hMin);
    e.YSizeMax = static_cast<std::int16_t>(hMax);
    e.XNach = e.YNach = 0;
    e.XBezug = e.YBezug = kBezugVonAnfang;
    e.W_art = 0;
    e.BackStyle = kBackNone;
    e.PosBezug = 0;
    e.FontSize = 12;
}

// Teachers A..D, classes 5a..5c, subjects D, M, E: A teaches 5a three subjects, B one, C 5b.
class GridRendering : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* t : {"A", "B", "C", "D"})
            f.teacher(t);
        for (const char* k : {"5a", "5b", "5c"})
            f.klasse(k);
        for (const char* s : {"D", "M", "E"})
            f.subject(s);
        f.unit(1, 1, 1);
        f.unit(1, 1, 2);
        f.unit(1, 1, 3);
        f.unit(2, 1, 1);
        f.unit(3, 2, 3);
    }

    void sheet(tdruckformat2& layout, int width, int height)
    {
        tvformatelement2& root = *layout.element(0);
        root.XPos = root.YPos = 0;
        root.XSizeMin = root.XSizeMax = static_cast<std::int16_t>(width);
        root.YSizeMin = root.YSizeMax = static_cast<std::int16_t>(height);
        ResetElementRunState(layout, 0);
    }

    struct Output {
        std::vector<Texts> sheets;
        std::vector<CanvasOperation> firstSheet;
        int oversized = 0;
    };

    Output render(tdruckformat2& layout, int limit = 10)
    {
        Output out;
        PrintRun run{f.plan()};
        bool finished = false;
        while (!finished && static_cast<int>(out.sheets.size()) < limit) {
            RecordingCanvas canvas;
            PageRenderer renderer(run, canvas, layout);
            renderer.RenderFormatPage(finished);
            out.sheets.push_back(canvas.texts());
            if (out.sheets.size() == 1)
                out.firstSheet = canvas.operations();
            out.oversized = renderer.oversizedGrid;
        }
        return out;
    }

    // A list of the teachers: the corner "Lehrer", one column "Kürzel" whose cell prints the
    // teacher again, rows 100 high.
    tdruckformat2 teacherList()
    {
        tdruckformat2 layout = MakeLayout({{kArtListe, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabellenfeld, 3}});
        Size(*layout.element(1), 0, 0, 300, 300, 100, 100);
        layout.element(1)->Inhalt = "Lehrer";
        layout.element(1)->W_art = kWartWiederholtFallsZuKlein | kWartWiederholtFallsMutter;
        Size(*layout.element(2), 0, 0, 300, 300, 100, 100);
        layout.element(2)->Sort = 'l';
        layout.element(2)->Inhalt = "{lk}";
        Size(*layout.element(3), 0, 0, 500, 500, 100, 100);
        layout.element(3)->Inhalt = "K\xFCrzel";
        Size(*layout.element(4), 0, 0, 500, 500, 100, 100);
        layout.element(4)->Inhalt = "x{lk}";
        return layout;
    }

    // Teachers down, classes across, the subjects in the cells: two records side by side.
    tdruckformat2 teacherTable()
    {
        tdruckformat2 layout = MakeLayout({{kArtTabelle, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabellenfeld, 1}});
        Size(*layout.element(1), 0, 0, 200, 200, 100, 100);
        layout.element(1)->W_art = kWartWiederholtFallsZuKlein | kWartWiederholtFallsMutter;
        Size(*layout.element(2), 0, 0, 200, 200, 100, 200);
        layout.element(2)->Sort = 'l';
        layout.element(2)->Inhalt = "{lk}";
        Size(*layout.element(3), 0, 0, 300, 600, 100, 100);
        layout.element(3)->Sort = 'k';
        layout.element(3)->Inhalt = "{kk}";
        Size(*layout.element(4), 0, 0, 300, 300, 100, 100);
        layout.element(4)->Inhalt = "{fk}";
        return layout;
    }

    testing_support::CoupledPlan f;
};

TEST_F(GridRendering, ListRunsDownOverSheetsWithItsHeadsRepeated)
{
    tdruckformat2 layout = teacherList();
    sheet(layout, 2000, 350);
    const Output out = render(layout);
    ASSERT_EQ(out.sheets.size(), 2u);
    EXPECT_EQ(out.sheets[0], (Texts{"Lehrer", "K\xFCrzel", "A", "B", "xA", "xB"}));
    EXPECT_EQ(out.sheets[1], (Texts{"Lehrer", "K\xFCrzel", "C", "D", "xC", "xD"}));
    // The cell of teacher B: under the head, in the second row.
    for (const CanvasOperation& op : out.firstSheet)
        if (op.kind == CanvasOperation::Kind::Text && op.text == "xB") {
            EXPECT_EQ(op.x, 300);
            EXPECT_EQ(op.y, 200);
        }
}

TEST_F(GridRendering, TableCellsHoldTheirRecordsSideBySide)
{
    tdruckformat2 layout = teacherTable();
    sheet(layout, 2000, 2000);
    const Output out = render(layout);
    ASSERT_EQ(out.sheets.size(), 1u);
    EXPECT_EQ(out.sheets[0], (Texts{"5a", "5b", "5c", "A", "B", "C", "D", "D", "M", "E", "D", "E"}));
    // A's three subjects in 5a: two side by side, the third below; A's row is two cells high.
    std::vector<std::pair<int, int>> at;
    for (const CanvasOperation& op : out.firstSheet)
        if (op.kind == CanvasOperation::Kind::Text && at.size() < 3 && op.x >= 200 && op.y >= 100) // cells only
            at.emplace_back(op.x, op.y);
    EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{200, 100}, {500, 100}, {200, 200}}));
    for (const CanvasOperation& op : out.firstSheet)
        if (op.kind == CanvasOperation::Kind::Text && op.text == "B") {
            EXPECT_EQ(op.y, 300);
        }
}

// On a narrow sheet the table goes across first: the classes that did not fit follow on the
// next sheet with the same rows.
TEST_F(GridRendering, TableGoesAcrossFirst)
{
    tdruckformat2 layout = teacherTable();
    sheet(layout, 1000, 2000);
    const Output out = render(layout);
    ASSERT_EQ(out.sheets.size(), 2u);
    EXPECT_EQ(out.sheets[0], (Texts{"5a", "A", "B", "C", "D", "D", "M", "E", "D"}));
    EXPECT_EQ(out.sheets[1], (Texts{"5b", "5c", "A", "B", "C", "D", "E"}));
}

// A row taller than an empty sheet ends the output instead of giving blank sheets for ever.
TEST_F(GridRendering, RowThatNeverFitsEndsTheOutput)
{
    tdruckformat2 layout = teacherList();
    sheet(layout, 2000, 150);
    const Output out = render(layout, 10);
    EXPECT_LT(out.sheets.size(), 10u);
    EXPECT_EQ(out.oversized, 1);
}

} // namespace

namespace {

class HtmlRendering : public GridRendering {
protected:
    std::string html(tdruckformat2& layout, bool asHtml, bool frame = false)
    {
        PrintRun run{f.plan()};
        RecordingCanvas canvas;
        PageRenderer renderer(run, canvas, layout);
        HtmlOutput out;
        out.html = asHtml;
        bool finished = false;
        EXPECT_TRUE(renderer.RenderFormatToHtml(out, frame, finished));
        EXPECT_TRUE(finished);
        EXPECT_FALSE(run.fieldValueEscape); // the escape belongs to the walk only
        return out.text;
    }
};

TEST_F(HtmlRendering, ListAsTextGivesOneLinePerRow)
{
    tdruckformat2 layout = teacherList();
    // A second column, so that the separators show.
    ASSERT_TRUE(InsertFormatElement(layout, 5, kArtSpaltenkopf));
    layout.element(5)->Mutter = 1;
    ASSERT_TRUE(InsertFormatElement(layout, 6, kArtTabellenfeld));
    layout.element(6)->Mutter = 5;
    layout.element(5)->Inhalt = "Zwei";
    layout.element(6)->Inhalt = "y{lk}";
    sheet(layout, 2000, 350); // sheets do not matter: the text holds everything
    EXPECT_EQ(html(layout, false), "Lehrer;K\xFCrzel;Zwei;\r\n"
                                   "A;xA;yA;\r\nB;xB;yB;\r\nC;xC;yC;\r\nD;xD;yD;\r\n\r\n");
}

// A teacher whose name holds markup characters prints them as text; the page declares its
// characters and the umlaut of the head is an entity.
TEST_F(HtmlRendering, ListAsHtmlEscapesThePlansNames)
{
    f.plan().teacher(2)->Kuerzel = "B<&";
    tdruckformat2 layout = teacherList();
    sheet(layout, 2000, 350);
    const std::string page = html(layout, true, true);
    EXPECT_NE(page.find("charset=windows-1252"), std::string::npos);
    EXPECT_NE(page.find("K&uuml;rzel"), std::string::npos);
    EXPECT_NE(page.find("xB&lt;&amp;"), std::string::npos);
    EXPECT_EQ(page.find("B<&"), std::string::npos);
    EXPECT_NE(page.find("<tbody class=\"l\"><tr class=\"l\"><th rowspan=\"1\" class=\"l\">\r\nA</th>"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 14), "</body></html>");
}

// As soon as one cell holds more than one record every cell gets a record table.
TEST_F(HtmlRendering, TableCellsWithSeveralRecordsGetRecordTables)
{
    tdruckformat2 layout = teacherTable();
    sheet(layout, 2000, 2000);
    const std::string page = html(layout, true);
    EXPECT_NE(page.find("<table class=\"aussen\">"), std::string::npos);
    // A in 5a: two records side by side, the third in the next row of the record table.
    EXPECT_NE(page.find("<table class=\"innen\">\r\n<tr>\r\n<td>\r\nD</td>\r\n<td>\r\nM</td>\r\n</tr>\r\n<tr>\r\n<td>\r\nE</td>\r\n"),
              std::string::npos)
        << page;
    const std::string text = html(layout, false);
    EXPECT_NE(text.find("A;D M E  ;"), std::string::npos) << text;
}

} // namespace

namespace {

using korva::BalanceListColumns;
using korva::ListColumnBalance;

TEST(ListColumnBalancing, CopiesAndTheirHeight)
{
    const std::vector<int> thirty(30, 50), four(4, 50);
    struct Case {
        const char* name;
        int width, copyWidth, xNach, height, yPos;
        std::vector<int> rows;
        int head;
        bool repeat, top;
        int copies, balanced;
    } cases[] = {
        {"30 equal rows, room for three", 3000, 1000, 0, 2000, 0, thirty, 0, false, true, 3, 500},
        {"4 rows, three copies: two of two", 3000, 1000, 0, 2000, 0, four, 0, false, true, 2, 100},
        {"too narrow for a second copy", 1500, 1000, 0, 2000, 0, thirty, 0, false, true, 1, -1},
        {"the gap after the last copy is not needed", 2990, 1000, 10, 2000, 0, thirty, 0, false, true, 3, 500},
        {"at most twenty, empty ones dropped", 100000, 10, 0, 2000, 0, thirty, 0, false, true, 15, 100},
        {"rows need the full height", 3000, 1000, 0, 400, 0, thirty, 0, false, true, 3, -1},
        {"the head starts every copy", 2000, 1000, 0, 2000, 0, four, 100, true, true, 2, 200},
        {"the head only over the first copy", 2000, 1000, 0, 2000, 0, four, 100, false, true, 2, 150},
        {"uneven rows stay in order", 2000, 1000, 0, 2000, 20, {300, 50, 50, 50, 50}, 0, false, true, 2, 320},
        {"no rows left: the full height", 3000, 1000, 0, 2000, 0, {}, 0, false, false, 3, -1},
    };
    for (const Case& c : cases) {
        const ListColumnBalance b =
            BalanceListColumns(c.width, c.copyWidth, c.xNach, c.height, c.yPos, c.rows, c.head, c.repeat, c.top);
        EXPECT_EQ(b.copies, c.copies) << c.name;
        EXPECT_EQ(b.height, c.balanced) << c.name;
    }
}

// Side by side: a narrow list of four teachers in two copies, each with its head row.
TEST_F(GridRendering, NarrowListPrintsSideBySideCopies)
{
    tdruckformat2 layout = teacherList();
    layout.element(1)->W_art |= kWartMehrspaltig;
    sheet(layout, 2000, 2000);
    const Output out = render(layout);
    ASSERT_EQ(out.sheets.size(), 1u);
    EXPECT_EQ(out.sheets[0], (Texts{"Lehrer", "K\xFCrzel", "A", "B", "xA", "xB", "Lehrer", "K\xFCrzel", "C", "D", "xC", "xD"}));
    for (const CanvasOperation& op : out.firstSheet)
        if (op.kind == CanvasOperation::Kind::Text && op.text == "xC") {
            EXPECT_EQ(op.x, 800 + 300); // beside the first copy
            EXPECT_EQ(op.y, 100);       // under the second copy's head
        }

    // Too low for the balanced height: each copy takes what fits and the rest follows.
    sheet(layout, 2000, 250);
    const Output low = render(layout);
    ASSERT_EQ(low.sheets.size(), 2u);
    EXPECT_EQ(low.sheets[0], (Texts{"Lehrer", "K\xFCrzel", "A", "xA", "Lehrer", "K\xFCrzel", "B", "xB"}));
    EXPECT_EQ(low.sheets[1], (Texts{"Lehrer", "K\xFCrzel", "C", "xC", "Lehrer", "K\xFCrzel", "D", "xD"}));
}

} // namespace

namespace {

// Row heads coloured by their member: every teacher's head cell in that teacher's colour, and
// a teacher without a colour left unfilled.
TEST_F(GridRendering, RowHeadCellsTakeTheColourOfTheirMember)
{
    const std::uint32_t colours[] = {0x0000FF, 0x00FF00, 0, 0xFF0000};
    for (std::size_t t = 1; t <= 4; ++t)
        f.plan().teacher(t)->Farbe = colours[t - 1];
    tdruckformat2 layout = teacherList();
    layout.element(2)->BackStyle = kBackSolid;
    layout.element(2)->BackColor = kBackColorTeacher;
    sheet(layout, 2000, 2000);
    const Output out = render(layout);
    std::vector<std::pair<int, std::uint32_t>> fills;
    for (const CanvasOperation& op : out.firstSheet)
        if (op.kind == CanvasOperation::Kind::Fill && op.rect.Left == 0)
            fills.emplace_back(op.rect.Top, op.color);
    EXPECT_EQ(fills, (std::vector<std::pair<int, std::uint32_t>>{{100, 0x0000FF}, {200, 0x00FF00}, {400, 0xFF0000}}));
}

} // namespace
