/*
 * Checks the layout-fitting and loop functions on small plans and layouts built in memory, without
 * drawing anything. The inputs are tiny, so the expected columns, scales and set members can be
 * worked out by hand. Most tests change one field of a layout or run and call the same function
 * again, so later expectations depend on the state left by earlier steps. Filter results are read
 * through Members, which turns a set into a sorted list.
 */
#include "printing/layout_fitting.h"
#include "printing/print_run.h"

#include "layout_fixture.h"
#include "plandata/week_grid.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

// Lists members from 0 to upTo inclusive. Starting at 0 matters because a descending filter can
// hold 0, and a member above upTo goes unnoticed.
std::vector<int> Members(const TAuswahlMenge& set, int upTo)
{
    std::vector<int> result;
    for (int m = 0; m <= upTo; ++m)
        if (IsSetMember(static_cast<std::size_t>(m), set))
            result.push_back(m);
    return result;
}

TEST(LayoutFitting, CellGridFitsItsRecords)
{
    tvformatelement2 cell;
    cell.XSizeMin = 100;
    cell.YSizeMin = 50;
    cell.W_art = kWartBreiteAnpassen;
    int columns = 1, lines = 2;
    double sx = 1, sy = 1;
    // Seven records on 2 lines need 4 columns. At 100 each they take 400 of the 200 available, so
    // sx becomes 0.5 while the height scale stays 1.
    FitCellGrid(cell, 200, 100, columns, sx, sy, 7, lines);
    EXPECT_EQ(columns, 4);
    EXPECT_DOUBLE_EQ(sx, 0.5);
    EXPECT_DOUBLE_EQ(sy, 1);
    cell.W_art = kWartHoeheAnpassen;
    // The scales are reset as well, since sx still holds 0.5 from the call before. Five records in
    // 2 columns then need 3 lines, 150 high in a space of 100.
    columns = 2, lines = 1, sx = sy = 1;
    FitCellGrid(cell, 200, 100, columns, sx, sy, 5, lines);
    EXPECT_EQ(lines, 3);
    EXPECT_LT(sy, 1);
    cell.W_art = kWartBreiteAnpassen | kWartHoeheAnpassen;
    columns = 2, lines = 2, sx = sy = 1;
    FitCellGrid(cell, 200, 100, columns, sx, sy, 9, lines);
    EXPECT_GE(columns * lines, 9);
    EXPECT_LT(sx, 1);
    EXPECT_DOUBLE_EQ(sx, sy);
    cell.W_art = 0;
    columns = 1, lines = 1;
    // With neither fitting flag set, 9 records still leave the single column alone.
    FitCellGrid(cell, 200, 100, columns, sx, sy, 9, lines);
    EXPECT_EQ(columns, 1);

    cell.W_art = kWartBreiteAnpassen;
    int k = 2, l = 2;
    double s1 = 1, s2 = 1;
    // No area is passed here: going from 2 columns to 4 for 7 records on 2 lines gives the scale 2
    // / 4 = 0.5.
    FitCellGridCount(cell, k, l, s1, s2, 7);
    EXPECT_EQ(k, 4);
    EXPECT_DOUBLE_EQ(s2, 0.5);
    EXPECT_EQ(MirrorIndex(2, 10, false), 9);
    EXPECT_EQ(MirrorIndex(2, 10, true), 2);
}

// The test framework builds a new fixture object for each test, so plan changes do not carry over.
class AutomaticFilters : public ::testing::Test {
protected:
    tdaten2 plan;
};

TEST_F(AutomaticFilters, YearLevelSeparatorsFollowTheSortDirection)
{
    layout_fixture::AddClasses(plan, {"5a", "5b", "6a", "6b", "7a"});
    const int levels[] = {5, 5, 6, 6, 7};
    for (int c = 1; c <= 5; ++c)
        plan.schoolClass(static_cast<std::size_t>(c))->Jahrgangsstufe = static_cast<std::uint16_t>(levels[c - 1]);
    auto layout = layout_fixture::MakeLayout({{kArtZeilenkopf, 0}, {kArtZeilenSpaltenfilter, 1}});
    layout.element(2)->Sort = 'k';
    layout.element(2)->YNach = kFilterKlassenstufe;
    BuildAutomaticFilterSet(plan, layout, 2);
    EXPECT_EQ(Members(layout.element(2)->Filter, 10), (std::vector<int>{1, 3, 5}));
    // The direction is read from the mother, not from the filter itself. Descending moves the
    // members down by one, from {1, 3, 5} to {0, 2, 4}.
    layout.element(1)->Aufsteigend = false;
    BuildAutomaticFilterSet(plan, layout, 2);
    EXPECT_EQ(Members(layout.element(2)->Filter, 10), (std::vector<int>{0, 2, 4}));
}

TEST_F(AutomaticFilters, DayChangeOverSupervisionTimesAndTheOldEncoding)
{
    SetDefaultWeek(plan);
    plan.AufsichtszeitenZahl = 3;
    auto layout = layout_fixture::MakeLayout({{kArtZeilenkopf, 0}, {kArtZeilenSpaltenfilter, 1}, {kArtZeilenSpaltenfilter, 1}});
    layout.element(2)->Sort = 'Z';
    layout.element(2)->YNach = kFilterTageswechsel;
    layout.element(3)->Sort = 'S';
    layout.element(3)->W_art = 0x300 | kWartMehrspaltig;
    // This one call both fills the filters and moves the 0x300 bits of W_art into YNach. Three
    // supervision times a day put the day starts at 1, 4, 7, 10 and 13.
    FitLayoutSizes(plan, layout);
    EXPECT_EQ(Members(layout.element(2)->Filter, 20), (std::vector<int>{1, 4, 7, 10, 13}));
    EXPECT_EQ(layout.element(3)->YNach & 0xF, kFilterTageswechsel);
    EXPECT_EQ(layout.element(3)->W_art & 0x300, 0);
    EXPECT_EQ(Members(layout.element(3)->Filter, 60), (std::vector<int>{1, 11, 21, 31, 41}));
}

TEST(ElementRunState, ResetReachesEveryDescendantAndPositionsRoundTrip)
{
    auto layout = layout_fixture::MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}, {kArtTextfeld, 0}});
    for (int i = 0; i <= 3; ++i)
        layout.element(i)->Zustand = layout.element(i)->Zaehler = static_cast<std::int16_t>(i + 1);
    std::vector<std::int16_t> saved;
    SaveElementPositions(layout, saved);
    // Element 2 is reset through its mother 1, while element 3 hangs from the root and keeps 3 + 1
    // = 4.
    ResetElementRunState(layout, 1);
    EXPECT_EQ(layout.element(1)->Zustand, 0);
    EXPECT_EQ(layout.element(2)->Zaehler, 0);
    EXPECT_EQ(layout.element(3)->Zustand, 4);
    ResetElementRunState(layout, 0);
    EXPECT_EQ(layout.element(0)->Zustand, 1); // the root keeps its state
    EXPECT_EQ(layout.element(3)->Zustand, 0);
    RestoreElementPositions(layout, saved);
    EXPECT_EQ(layout.element(2)->Zaehler, 3);
}

TEST(LoopLevels, RecordsAndCandidatesAgainstTheLevels)
{
    tdaten2 plan;
    layout_fixture::AddClasses(plan, {"5", "5a"});
    plan.schoolClass(2)->Stammklasse = 1; // 5a is a partial class of 5
    plan.schoolClass(1)->Jahrgangsstufe = 5;
    plan.schoolClass(2)->Jahrgangsstufe = 5;
    PrintRun run{plan};
    TAuswahlMenge mainOnly, empty, full;
    IncludeSetMember(1, mainOnly);
    FillSet(full);
    TLoopRecord partial; // the class-based record of the partial class
    partial.Kind = kRecordClassSlot;
    partial.Second = MakeSecond(2, 0);
    ASSERT_TRUE(run.push('k', false, &full));
    EXPECT_TRUE(MatchesLoopLevels(run, partial, 0, kNoLoopLetter));
    // Levels hold pointers to the sets, so these locals must outlive their use by the run. Class 2
    // fails here although its main class 1 is a member.
    run.levels[1].Members = &mainOnly;
    EXPECT_FALSE(MatchesLoopLevels(run, partial, 0, kNoLoopLetter));
    run.levels[1].Members = &empty;
    EXPECT_FALSE(MatchesLoopLevels(run, partial, 0, kNoLoopLetter));
    EXPECT_TRUE(MatchesLoopLevels(run, TLoopRecord{}, 0, kNoLoopLetter)); // no class: no restriction
    run.pop();
    TAuswahlMenge levelSix;
    IncludeSetMember(6, levelSix);
    ASSERT_TRUE(run.push('u', true, &levelSix));
    EXPECT_TRUE(MatchesLoopLevels(run, TLoopRecord{}, 2, 'k'));  // year level 5 + 1
    run.levels[1].Members = &mainOnly;
    EXPECT_FALSE(MatchesLoopLevels(run, TLoopRecord{}, 2, 'k'));
    SetLoopSourceSwitches(run);
    EXPECT_TRUE(run.switches.classLoop);
    EXPECT_EQ(run.iteratingCount, 1);
    for (int i = 2; i <= kMaxLoopLevels; ++i)
        ASSERT_TRUE(run.push('x', false, &full));
    EXPECT_FALSE(run.push('x', false, &full)); // ten levels at most
}

} // namespace
