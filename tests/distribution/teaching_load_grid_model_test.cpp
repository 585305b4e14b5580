// The teacher by weekly-hour matrix: its figure columns, the unit blocks and "XX" cells of a
// row, the widening of the hour columns and the limits of 50 columns.

#include "distribution_fixture.h"

#include "distribution/teaching_load_figures.h"
#include "distribution/teaching_load_grid_model.h"
#include "plandata/hour_counts.h"

namespace distribution_testing {
namespace {

class TeachingLoadGrid : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            unit(u).LehrerDeputat = unit(u).Wochenstunden;
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            plan().teacher(t)->SollStunden = 4;
    }
    // Recounts, takes every unit and loads every teacher.
    void load()
    {
        RecountAllHours(plan());
        TAuswahlMenge all;
        FillSet(all);
        grid.Einheitenmenge = all;
        grid.LoadTeachers(plan(), all, 20);
        grid.RefreshAllRows();
    }
    std::size_t unitOf(std::size_t teacher)
    {
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            if (unit(u).Lehrer == teacher)
                return u;
        return 0;
    }
    TDepuGridModel grid;
};

TEST_F(TeachingLoadGrid, RowShowsUnitBlocksFreeCellsAndBlockedCells)
{
    load();
    const int row = grid.FindTeacherRow(1); // teacher A: unit 1 with 3 hours, target 4
    ASSERT_EQ(row, 1);
    EXPECT_EQ(grid.cell(0, row).Text, "A");
    EXPECT_EQ(grid.cell(2, row).Text, "3");
    // Block of three cells, one free cell, then "XX" up to the last column.
    for (int c = 5; c <= 7; ++c) {
        EXPECT_EQ(grid.UnitAtCell(c, row), unitOf(1)) << c;
        EXPECT_EQ(grid.cell(c, row).ErsteSpalte, 5);
        EXPECT_EQ(grid.cell(c, row).LetzteSpalte, 7);
        EXPECT_EQ(grid.cell(c, row).Position, c - 4);
    }
    EXPECT_EQ(grid.cell(7, row).IstLetzte, 1);
    EXPECT_EQ(grid.cell(5, row).RandLinks, 1);
    EXPECT_EQ(grid.cell(7, row).RandRechts, -1);
    EXPECT_EQ(grid.UnitAtCell(8, row), 0u);
    EXPECT_EQ(grid.cell(8, row).Text, "");
    EXPECT_EQ(grid.cell(9, row).Text, "XX");
    EXPECT_EQ(grid.cell(9, row).Farbe, kDepuBlockedColour);
    EXPECT_EQ(grid.BlockLabel(6, row), "7a M");
    SetTeacherAssignmentFixed(plan(), unitOf(1), true);
    EXPECT_EQ(grid.BlockLabel(6, row), "!7a M");
    EXPECT_EQ(grid.cell(1, 0).Text, "Soll");
    EXPECT_EQ(grid.cell(5, 0).Text, "1");
}

TEST_F(TeachingLoadGrid, TargetColumnAndRowWidthFollowTheObligation)
{
    TLehrer& a = *plan().teacher(1);
    a.UPZ = 5; // target hours 5, stored 4
    load();
    EXPECT_EQ(grid.cell(1, 1).Text, "4/5");
    EXPECT_EQ(grid.cell(1, 1).Farbe, kDepuMismatchColour);
    // Width basis 2 lays the row out on 5 hours: cells 5..9 free or taken, 10 blocked.
    EXPECT_EQ(grid.cell(9, 1).Text, "");
    EXPECT_EQ(grid.cell(10, 1).Text, "XX");
    EXPECT_EQ(grid.FreeTeacherHours(), 2); // 5 - 3 for A; the others have no obligation
    grid.Zeilenbreitenbasis = 1;
    grid.RefreshAllRows();
    EXPECT_EQ(grid.cell(9, 1).Text, "XX");
    // Without an obligation the stored value counts whatever the basis, and nothing is salmon.
    grid.Zeilenbreitenbasis = 2;
    grid.RefreshAllRows();
    EXPECT_EQ(grid.cell(1, 2).Text, "4");
    EXPECT_EQ(grid.cell(9, 2).Text, "XX");
}

TEST_F(TeachingLoadGrid, PlaceholdersAreLeftOutAndAnEmptySetGivesOneEmptyRow)
{
    plan().teacher(2)->Kuerzel.assign("??1");
    load();
    EXPECT_EQ(grid.FindTeacherRow(2), 0);
    EXPECT_FALSE(IsSetMember(2, grid.Lehrermenge()));
    EXPECT_EQ(grid.Zeilenzahl(), static_cast<int>(plan().LehrerZahl) - 1);

    TAuswahlMenge only;
    ClearSet(only);
    IncludeSetMember(2, only);
    grid.LoadTeachers(plan(), only, 20);
    EXPECT_EQ(grid.Zeilenzahl(), 0);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.AktiveZeile, 0);
}

TEST_F(TeachingLoadGrid, UnitsBeyondTheWidthWidenTheGridUpToFiftyColumns)
{
    const std::size_t a = 1;
    plan().teacher(a)->SollStunden = 2;
    for (int i = 0; i < 5; ++i)
        f.unit(a, f.klasse("8a", 8), f.subject("Ch" + std::to_string(i)), 9);
    load();
    const int row = grid.FindTeacherRow(a);
    // 3 + 9 * 4 hours fit before column 50, the fifth 9-hour block would reach it.
    EXPECT_LE(grid.ColCount(), kDepuLastColumn);
    int shown = 0;
    std::size_t last = 0;
    for (int c = 5; c < grid.ColCount(); ++c)
        if (grid.UnitAtCell(c, row) != 0 && grid.UnitAtCell(c, row) != last) {
            ++shown;
            last = grid.UnitAtCell(c, row);
        }
    EXPECT_EQ(shown, 5);
    // The widened header continues the hour numbers.
    for (int c = 5; c < grid.ColCount(); ++c)
        EXPECT_EQ(grid.cell(c, 0).Text, std::to_string(c - 4)) << c;
    // Access beyond the limits reads an empty cell.
    EXPECT_EQ(grid.UnitAtCell(51, row), 0u);
    EXPECT_EQ(grid.UnitAtCell(5, 400), 0u);
}

TEST_F(TeachingLoadGrid, SortByOpenLoadPutsTheLargestFirst)
{
    plan().teacher(3)->SollStunden = 10; // C: 10 - 2 = 8 open
    grid.Sortierung = 2;
    load();
    EXPECT_EQ(grid.TeacherOfRow(1), 3u);
    EXPECT_EQ(grid.FindTeacherRow(3), 1);
}

TEST_F(TeachingLoadGrid, ClassLeadersShowInTheFourthColumn)
{
    plan().schoolClass(1)->Klassenleiter = 1;
    plan().schoolClass(2)->Klassenleiter2 = 1;
    load();
    EXPECT_EQ(grid.cell(4, 1).Text, "7a(7b)");
}

} // namespace
} // namespace distribution_testing
