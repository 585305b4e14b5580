#include "printing/grid_measuring.h"

#include "coupled_plan_fixture.h"
#include "failing_new.h"
#include "layout_fixture.h"
#include "printing/print_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korva;
using layout_fixture::MakeLayout;

std::vector<int> Row(const std::array<std::uint8_t, kMaxGridPositions + 1>& a, int count)
{
    return std::vector<int>(a.begin() + 1, a.begin() + 1 + count);
}

TEST(GridSearch, FirstListOrTableLooksThroughPagesSortingsAndFilters)
{
    tdruckformat2 layout = MakeLayout({{kArtTextfeld, 0}, {kArtListe, 1}, {kArtSeite, 0}, {kArtSortierung, 3},
                                       {kArtFilter, 4}, {kArtTabelle, 5}, {kArtListe, 0}});
    EXPECT_EQ(FindFirstListOrTable(layout, 0), 6); // the list under the text field is not looked at
    EXPECT_EQ(FindFirstListOrTable(layout, 4), 6);
    EXPECT_EQ(FindFirstListOrTable(layout, 6), -1);
    EXPECT_EQ(FindFirstListOrTable(layout, 1), 2);
}

// Classes 5a, 5b, 5c, teachers A..D, subjects D, M, E: A teaches 5a three subjects, B one,
// C teaches 5b, D and 5c have no lessons.
class GridMeasuring : public ::testing::Test {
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
        f.unit(1, 1, 1); // a second unit of A in German prints the same and counts once
    }

    // A table with rows over teachers, columns over classes and the subject in its cell: two
    // records side by side in a column, two cell rows per row.
    tdruckformat2 table()
    {
        tdruckformat2 layout = MakeLayout({{kArtTabelle, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabellenfeld, 1}});
        tvformatelement2& r = *layout.element(2);
        tvformatelement2& h = *layout.element(3);
        tvformatelement2& c = *layout.element(4);
        r.Sort = 'l';
        h.Sort = 'k';
        r.YPos = h.XPos = c.XPos = c.YPos = 0;
        h.XSizeMin = 100;
        h.XSizeMax = 200;
        r.YSizeMin = 50;
        r.YSizeMax = 100;
        c.XSizeMin = 100;
        c.YSizeMin = 50;
        c.W_art = 0;
        r.W_art = h.W_art = 0;
        c.Inhalt = "{fk}";
        return layout;
    }

    // A list under a sorting over classes: rows over subjects, the teacher in the cell of its
    // one column head.
    tdruckformat2 list()
    {
        tdruckformat2 layout = MakeLayout({{kArtSortierung, 0}, {kArtListe, 1}, {kArtZeilenkopf, 2}, {kArtSpaltenkopf, 2},
                                           {kArtTabellenfeld, 4}});
        layout.element(1)->Sort = 'k';
        tvformatelement2& r = *layout.element(3);
        tvformatelement2& c = *layout.element(5);
        r.Sort = 'f';
        r.W_art = 0;
        r.YSizeMin = 50;
        r.YSizeMax = 200;
        c.YSizeMin = 50;
        c.W_art = 0;
        c.Inhalt = "{lk}";
        return layout;
    }

    testing_support::CoupledPlan f;
    tdaten2& plan() { return f.plan(); }
};

TEST_F(GridMeasuring, ListRowsTakeTheLinesTheirRecordsNeed)
{
    struct Case {
        const char* name;
        std::uint16_t rowFlags;
        std::int16_t rowMax;
        bool ascending;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"plain", 0, 200, true, {2, 1, 1}},                            // German: A and B
        {"suppressed", kWartUnterdrueckenFallsUnnoetig, 200, true, {2, 1, 1}},
        {"one line high", 0, 50, true, {1, 1, 1}},                      // the cell holds one record
        {"descending", 0, 200, false, {1, 1, 2}},
    };
    for (const Case& c : cases) {
        tdruckformat2 layout = list();
        layout.element(3)->W_art = c.rowFlags;
        layout.element(3)->YSizeMax = c.rowMax;
        layout.element(3)->Aufsteigend = c.ascending;
        PrintRun run{plan()};
        TAuswahlMenge classes;
        IncludeSetMember(1, classes);
        ASSERT_TRUE(run.push('k', true, &classes));
        MeasureListRows(run, layout, 2);
        EXPECT_EQ(run.grid.preparedElement, 2) << c.name;
        EXPECT_EQ(Row(run.grid.rowLines, 3), c.lines) << c.name;
        EXPECT_EQ(Row(run.grid.columnCells, 3), (std::vector<int>{1, 0, 0})) << c.name;
        EXPECT_FALSE(run.zeroAsEmpty) << c.name;
        EXPECT_EQ(run.levelCount, 1) << c.name;
    }
    // Class 5b has only English: the other rows stay out when the row head suppresses them.
    tdruckformat2 layout = list();
    PrintRun run{plan()};
    TAuswahlMenge classes;
    IncludeSetMember(2, classes);
    ASSERT_TRUE(run.push('k', true, &classes));
    MeasureListRows(run, layout, 2);
    EXPECT_EQ(Row(run.grid.rowLines, 3), (std::vector<int>{1, 1, 1}));
    layout.element(3)->W_art = kWartUnterdrueckenFallsUnnoetig;
    MeasureListRows(run, layout, 2);
    EXPECT_EQ(Row(run.grid.rowLines, 3), (std::vector<int>{0, 0, 1}));
}

TEST_F(GridMeasuring, TableColumnsAndRowsTakeTheCellsTheirRecordsNeed)
{
    struct Case {
        const char* name;
        std::uint16_t rowFlags, headFlags, cellFlags;
        std::int16_t rowMax;
        bool headAscending;
        std::vector<int> rows, columns;
    };
    const Case cases[] = {
        // A's three subjects in 5a need two records side by side and two cell rows.
        {"plain", 0, 0, 0, 100, true, {2, 1, 1, 1}, {2, 1, 1}},
        {"rows suppressed", kWartUnterdrueckenFallsUnnoetig, 0, 0, 100, true, {2, 1, 1, 0}, {2, 1, 1}},
        {"columns suppressed", 0, kWartUnterdrueckenFallsUnnoetig, 0, 100, true, {2, 1, 1, 1}, {2, 1, 0}},
        {"columns descending", 0, 0, 0, 100, false, {2, 1, 1, 1}, {1, 1, 2}},
        // One cell row per row holds only two records ...
        {"low rows", 0, 0, 0, 50, true, {1, 1, 1, 1}, {2, 1, 1}},
        // ... unless the records may overlay each other.
        {"overlaid", 0, 0, kWartEintraegeUeberlagern, 50, true, {2, 1, 1, 1}, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        tdruckformat2 layout = table();
        layout.element(2)->W_art = c.rowFlags;
        layout.element(2)->YSizeMax = c.rowMax;
        layout.element(3)->W_art = c.headFlags;
        layout.element(3)->Aufsteigend = c.headAscending;
        layout.element(4)->W_art = c.cellFlags;
        PrintRun run{plan()};
        MeasureTableCells(run, layout, 1);
        EXPECT_EQ(run.grid.preparedElement, 1) << c.name;
        EXPECT_EQ(Row(run.grid.rowLines, 4), c.rows) << c.name;
        EXPECT_EQ(Row(run.grid.columnCells, 3), c.columns) << c.name;
        EXPECT_FALSE(run.zeroAsEmpty) << c.name;
        EXPECT_EQ(run.levelCount, 0) << c.name;
    }
}

TEST_F(GridMeasuring, EmptyGridsAndGridsThatCannotBeMeasured)
{
    tdruckformat2 grid = list();
    PrintRun run{plan()};
    TAuswahlMenge classes;
    ASSERT_TRUE(run.push('k', true, &classes));
    for (const auto& [cls, empty] : {std::pair{1, false}, std::pair{3, true}}) {
        ClearSet(classes);
        IncludeSetMember(static_cast<std::size_t>(cls), classes);
        EXPECT_EQ(IsLayoutElementEmpty(run, grid, 2), empty) << cls;
        EXPECT_FALSE(run.zeroAsEmpty);
        EXPECT_EQ(run.levelCount, 1);
    }
    EXPECT_FALSE(IsLayoutElementEmpty(run, grid, 1)); // a sorting is never empty
    run.pop();

    tdruckformat2 t = table();
    EXPECT_FALSE(IsLayoutElementEmpty(run, t, 1));
    TAuswahlMenge onlyD;
    IncludeSetMember(4, onlyD);
    ASSERT_TRUE(run.push('l', false, &onlyD)); // teacher D teaches nothing
    EXPECT_TRUE(IsLayoutElementEmpty(run, t, 1));
    t.element(4)->Inhalt = "Text";             // a cell without fields prints anyway
    EXPECT_FALSE(IsLayoutElementEmpty(run, t, 1));
    run.pop();

    // Without its row head a table is not measured; nor when memory runs out.
    tdruckformat2 headless = table();
    headless.element(2)->Art = kArtTextfeld;
    run.grid.preparedElement = 7;
    MeasureTableCells(run, headless, 1);
    EXPECT_EQ(run.grid.preparedElement, 0);
    {
        const testing_support::AllocationFailure fail(0);
        MeasureTableCells(run, t, 1);
    }
    EXPECT_EQ(run.grid.preparedElement, 0);
}

TEST(GridFitting, HeadsColumnsAndRowsThatFitTheSheet)
{
    tdruckformat2 layout = MakeLayout({{kArtListe, 0}, {kArtSpaltenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtSpaltenkopf, 1}});
    for (int i = 2; i <= 4; ++i) {
        layout.element(i)->XPos = 10;
        layout.element(i)->XSizeMin = 100;
    }
    layout.element(2)->Zustand = 1; // already output
    const std::vector<int> heads{2, 3, 4};
    struct Span {
        int limit, end, first, last;
    };
    for (const Span s : {Span{300, 270, 2, 3}, Span{200, 160, 2, 2}, Span{100, 50, 2, 1}}) {
        const FittingSpan got = CountFittingColumnHeaders(layout, heads, s.limit, 50, 1.0);
        EXPECT_EQ(got.end, s.end) << s.limit;
        EXPECT_EQ(got.first, s.first) << s.limit;
        EXPECT_EQ(got.last, s.last) << s.limit;
    }

    // Column widths by the records they hold: 2 -> 200, 1 -> 100, 3 -> the head's maximum 300;
    // column 3 brings a separator of 40 before it.
    tdruckformat2 t = MakeLayout({{kArtTabelle, 0}, {kArtSpaltenkopf, 1}, {kArtZeilenSpaltenfilter, 2},
                                  {kArtTabellenfeld, 1}, {kArtZeilenkopf, 1}});
    tvformatelement2& h = *t.element(2);
    h.XPos = 0;
    h.XSizeMin = 100;
    h.XSizeMax = 300;
    t.element(3)->XSizeMin = 40;
    IncludeSetMember(3, t.element(3)->Filter);
    t.element(4)->XPos = 0;
    t.element(4)->XSizeMin = 100;
    GridMeasure grid;
    const int cells[] = {0, 2, 1, 0, 3};
    for (int i = 0; i < 5; ++i)
        grid.columnCells[static_cast<std::size_t>(i + 1)] = static_cast<std::uint8_t>(cells[i]);
    for (const Span s : {Span{350, 340, 2, 4}, Span{320, 200, 2, 2}, Span{2000, 640, 2, 5}}) {
        h.Zustand = 0;
        const FittingSpan got = CountFittingTableColumns(grid, t, 5, 2, s.limit, 0, 1.0, 4);
        EXPECT_EQ(got.end, s.end) << s.limit;
        EXPECT_EQ(got.first, s.first) << s.limit;
        EXPECT_EQ(got.last, s.last) << s.limit;
        EXPECT_EQ(h.Zustand, 1) << "the empty first column counts as output";
    }
    // Rows measure along the height, at half scale here.
    tvformatelement2& r = *t.element(5);
    r.YPos = 0;
    r.YSizeMin = 50;
    r.YSizeMax = 200;
    t.element(4)->YPos = 0;
    t.element(4)->YSizeMin = 50;
    grid.rowLines[1] = 1;
    grid.rowLines[2] = 3;
    const FittingSpan rows = CountFittingTableRows(grid, t, 2, 5, 100, 0, 0.5, 4);
    EXPECT_EQ(rows.first, 1);
    EXPECT_EQ(rows.last, 2);
    EXPECT_EQ(rows.end, 25 + 75);
}

} // namespace
