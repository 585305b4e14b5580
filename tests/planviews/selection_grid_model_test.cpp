/*
 * Tests the grid from which plan members are picked, and the helper functions of its selection
 * window. The grid tests set a client width, call Setup for a kind and then read back members,
 * texts, colours and layout; fixed text metrics make the pixel results predictable. Members are
 * addressed by positions that start at 1, cells by column and row that start at 0. The window
 * tests call free functions for letters, captions, sets and date lists directly.
 */
#include "planviews/selection_grid_model.h"

#include "plan_fixture.h"
#include "planviews/selection_window_logic.h"
#include "planviews/view_services.h"
#include "plandata/display_colors.h"
#include "plandata/program_state.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace korva;
using namespace testing_support;
using namespace testing_support::fixture;

namespace {

// Every character 7 pixels wide, lines 14 high.
class FixedMetrics : public SelectionGridMetrics {
public:
    int textWidth(std::string_view text) const override { return static_cast<int>(text.size()) * 7; }
    int textHeight() const override { return 14; }
};

// Members are built in declaration order, so metrics exists before grid receives it, and grid is
// destroyed before the plan whose raw pointer Setup was given. Resetting the view services at both
// ends keeps a month table set by one test out of the next.
struct SelectionGridModelTest : ::testing::Test {
    SelectionGridModelTest() : plan(BuildFixturePlan()), grid(metrics) { ResetViewServices(); }
    ~SelectionGridModelTest() override { ResetViewServices(); }

    // The width has to be set before Setup, which derives the column count from it; afterwards
    // ClientWidth returns the fitted width, not the one passed in.
    void setup(TKLRArt kind, int width = 400, bool multiple = false, int klasse = 0, int teacher = 0)
    {
        grid.SetClientWidth(width);
        grid.Setup(plan.get(), kind, 500, TAuswahlMenge{}, false, 0, 0, teacher, klasse, multiple);
    }
    std::vector<int> members() const
    {
        std::vector<int> list;
        for (int p = 1; p <= grid.MemberCount(); ++p)
            list.push_back(grid.Member(p));
        return list;
    }
    // Turns a position into its cell, row by row: with 13 columns, position 14 is column 0, row 1.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> list;
        for (int p = 1; p <= grid.MemberCount(); ++p)
            list.push_back(grid.CellText((p - 1) % grid.ColCount(), (p - 1) / grid.ColCount()));
        return list;
    }

    PlanViewEnvironment environment;
    FixedMetrics metrics;
    std::unique_ptr<tdaten2> plan;
    SelectionGridModel grid;
};

} // namespace

TEST_F(SelectionGridModelTest, EachKindListsItsMembersAndNamesThem)
{
    struct Case {
        TKLRArt kind;
        int klasse, teacher;
        std::vector<int> members;
        std::vector<std::string> texts;
    } cases[] = {
        {EntityKind::Classes, 0, 0, {1, 2}, {"5a", "5b"}},
        {EntityKind::Rooms, 0, 0, {1, 2, 3}, {"R101", "R102", "TH"}},
        // Units of a class by subject; the coupled unit appears once, as the class's own.
        {6, Class5b, 0, {MaMei5b, BioMei5b, SpSch5b}, {"Ma/Mei (1/1)", "Bio/Mei (2/2)", "Sp/Sch (1/2)"}},
        {6, Class5a, 0, {MaMei5a, DeSch5a, SpBau5a}, {"Ma/Mei (4/4)", "De/Sch (3/3)", "Sp/Bau (1/2)"}},
        // Units of a teacher by subject; units of one subject keep their order.
        {7, 0, Mei, {MaMei5a, MaMei5b, BioMei5b}, {"5a/Ma (4/4)", "5b/Ma (1/1)", "5b/Bio (2/2)"}},
        {EntityKind::Couplings, 0, 0, {1}, {"Spo"}},
        {EntityKind::SupervisionPlaces, 0, 0, {1, 2}, {"Hof", "Halle"}},
    };
    // In the unit texts the brackets hold placed and required hours: "Sp/Sch (1/2)" has one of two
    // hours placed. Class and teacher matter for the unit kinds 6 and 7 and are 0 for the other
    // kinds.
    for (const Case& c : cases) {
        setup(c.kind, 400, false, c.klasse, c.teacher);
        EXPECT_EQ(members(), c.members) << int(c.kind);
        EXPECT_EQ(texts(), c.texts) << int(c.kind);
    }
}

TEST_F(SelectionGridModelTest, YearLevelsAndSpecialHoursStartAtZero)
{
    // Here position and member number differ by one, because 0 is a valid member: position 1 holds
    // member 0.
    setup(EntityKind::Numbers);
    EXPECT_EQ(grid.Member(1), 0);
    EXPECT_EQ(grid.CellText(0, 0), "0");
    EXPECT_EQ(grid.MemberCount(), 255);
    setup(EntityKind::SpecialHours);
    EXPECT_EQ(grid.Member(1), 0);
    EXPECT_EQ(grid.CellText(0, 0), plan->Sonderstunden[0].Kuerzel.str());
}

TEST_F(SelectionGridModelTest, MonthsAreNumbersWithoutAStatisticsTable)
{
    setup(EntityKind::FixedList20);
    EXPECT_EQ(grid.MemberCount(), 20);
    EXPECT_EQ(texts().back(), "20");
    // The table replaces the 20 plain numbers with its own count, and its function receives months
    // from 1: month 1 gives 1 + 8, so "9/24".
    viewServices().monthTable = MonthTable{3, [](int m) { return std::to_string(m + 8) + "/24"; }};
    setup(EntityKind::FixedList20);
    EXPECT_EQ(texts(), (std::vector<std::string>{"9/24", "10/24", "11/24"}));
}

TEST_F(SelectionGridModelTest, TheLayoutFitsColumnsToTheWidthWithinItsBounds)
{
    struct Case {
        TKLRArt kind;
        int width;
        int cols, rows, clientWidth, clientHeight;
    } cases[] = {
        // "WWWW" is 28 wide: (400 - 3) / 29 = 13 columns for two classes in one row.
        {EntityKind::Classes, 400, 13, 1, 13 * 29 + 3, 20},
        // Narrower than one column: still one column, and at least 100 wide.
        {EntityKind::Classes, 10, 1, 2, 100, 2 * 15 + 4},
        // Nothing to list: one empty row, at least 20 high.
        {EntityKind::ClassGroups, 400, 2, 1, 2 * 190 + 3, 20},
    };
    // A row takes 15 pixels, the text height plus one, and the grid adds 4: two rows need 34,
    // while one row needs 19 and is raised to 20. For class groups (400 - 3) / 190 gives two
    // columns.
    for (const Case& c : cases) {
        setup(c.kind, c.width);
        EXPECT_EQ(grid.ColCount(), c.cols) << int(c.kind) << " " << c.width;
        EXPECT_EQ(grid.RowCount(), c.rows);
        EXPECT_EQ(grid.ClientWidth(), c.clientWidth);
        EXPECT_EQ(grid.ClientHeight(), c.clientHeight);
    }
    setup(EntityKind::Classes, 400);
    EXPECT_EQ(grid.MemberAt(5, 0), 0) << "a cell beyond the members";
    EXPECT_EQ(grid.MemberAt(20, 0), 0) << "a cell outside the grid";
    EXPECT_EQ(grid.CellText(5, 0), "");
}

TEST_F(SelectionGridModelTest, ChosenPositionsAreColouredOnlyInMultiSelection)
{
    programState().Colors.vgcGewaehlt = 0x0000FF;
    TAuswahlMenge chosen{};
    IncludeSetMember(2, chosen);
    setup(EntityKind::Teachers, 400, true);
    // The chosen set is handed over after Setup, which was itself given an empty set. Without
    // multiple selection the same set has no effect on the colour.
    grid.SetChosenSet(chosen);
    EXPECT_EQ(grid.TextColor(1), colors::WindowText);
    EXPECT_EQ(grid.TextColor(2), 0x0000FFu);
    setup(EntityKind::Teachers, 400, false);
    grid.SetChosenSet(chosen);
    EXPECT_EQ(grid.TextColor(2), colors::WindowText);
}

TEST_F(SelectionGridModelTest, UnitsAreColouredByHowMuchOfThemIsPlaced)
{
    programState().Colors.vgczuwenig = 0x0000FF;
    programState().Colors.vgcexaktgesetzt = 0x008000;
    programState().Colors.vgczuviel = 0x800080;
    // The unit had 1 of 1 hours placed, so 2 makes it exceed its need. The other two stay at 2/2
    // and 1/2, which gives one unit for each of the three colours.
    plan->unit(MaMei5b)->Verplant = 2; // one hour too many
    setup(6, 400, false, Class5b);
    EXPECT_EQ(grid.TextColor(1), 0x800080u); // MaMei5b
    EXPECT_EQ(grid.TextColor(2), 0x008000u); // BioMei5b
    EXPECT_EQ(grid.TextColor(3), 0x0000FFu); // SpSch5b
}

TEST_F(SelectionGridModelTest, UnitListsSortByTheirKeysInPasses)
{
    // By class, then by subject number within a class.
    std::int32_t list[] = {0, SpSch5b, DeSch5a, MaMei5a, BioMei5b};
    // The list starts at index 1, so element 0 is a filler and the count 4 excludes it. Subjects
    // sort by number and not by name: Ma comes before De in 5a.
    SelectionGridModel::SortUnitList(*plan, list, 4, 1, 3, 0);
    EXPECT_EQ(std::vector<int>(list + 1, list + 5), (std::vector<int>{MaMei5a, DeSch5a, BioMei5b, SpSch5b}));
    std::int32_t one[] = {0, SpSch5b};
    SelectionGridModel::SortUnitList(*plan, one, 1, 1, 3, 0);
    EXPECT_EQ(one[1], SpSch5b);
}

TEST(SelectionWindowLogic, SelectionLettersMapToKinds)
{
    // Case matters for some letters: 'o' and 'O' give 160 and 180, and 'x' gives 8 where 'X' gives
    // 0. 'k' and 'K' give the same kind. 0 means that the letter selects nothing.
    struct Case {
        char letter;
        TKLRArt kind;
    } cases[] = {{'K', 1}, {'M', 1}, {'k', 1}, {'L', 2}, {'p', 3}, {'g', 4}, {'x', 8}, {'n', 19},
                 {'h', 29}, {'m', 39}, {'t', 110}, {'s', 120}, {'S', 140}, {'u', 150}, {'o', 160},
                 {'a', 170}, {'O', 180}, {'z', 190}, {'Z', 200}, {'P', 220}, {'T', 220}, {'c', 240},
                 {'V', 250}, {'q', 0}, {'l', 2}, {'X', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SelectionKindOfLetter(c.letter), c.kind) << c.letter;
}

TEST(SelectionWindowLogic, CaptionsFollowTheKind)
{
    // The second kind changes the caption: 1 with 2 names class or teacher, 1 with 0 only classes.
    // Trailing blanks are part of the expected text, and \xE4 is a single-byte umlaut.
    struct Case {
        TKLRArt kind, second;
        std::string caption;
    } cases[] = {
        {1, 2, "Klasse oder Lehrkraft ausw\xE4hlen"}, {1, 0, "Klasse(n) ausw\xE4hlen"},
        {42, 38, "Lehrkraft ausw\xE4hlen  "},          {16, 0, "Unterrichtseinheiten  "},
        {18, 0, "Sonderstunde(n) ausw\xE4hlen"},       {39, 0, "Gruppe(n) ausw\xE4hlen "},
        {140, 0, "Tag-Stunde(n) ausw\xE4hlen"},        {220, 0, "Monat(e) ausw\xE4hlen"},
        {250, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionLabelText(c.kind, c.second), c.caption) << int(c.kind);
}

TEST(SelectionWindowLogic, DayOrderPositionsAndRanges)
{
    auto plan = BuildFixturePlan();
    TAuswahlMenge set{};
    // Slots in day order: the morning slots are spread over the week.
    EXPECT_TRUE(FillDayHalfSelection(*plan, EntityKind::SlotsChronological, true, set));
    EXPECT_EQ(CountSetMembers(set, 0, 2047), plan->MorgenSlotZahl);
    // The set holds positions in the day order, not slot numbers, so slot 1 has to be translated
    // before the lookup.
    EXPECT_TRUE(IsSetMember(static_cast<std::size_t>(ChronologicalPositionOfSlot(*plan, 1)), set));
    plan->SlotChronologisch[3] = 0; // a slot lost from the day order
    EXPECT_FALSE(FillDayHalfSelection(*plan, EntityKind::SlotsChronological, true, set));
    EXPECT_EQ(ChronologicalPositionOfSlot(*plan, 200), 0);

    ClearSet(set);
    // Reversed bounds are accepted: 5 to 2 adds positions 2, 3, 4 and 5. Removing 3 to 9000 then
    // runs past the end of the set without harm and leaves only 2.
    ApplyPositionRange(set, 5, 2, true);
    EXPECT_EQ(CountSetMembers(set, 0, 2047), 4u);
    ApplyPositionRange(set, 3, 9000, false);
    EXPECT_EQ(CountSetMembers(set, 0, 2047), 1u);
}

TEST(SelectionWindowLogic, TheDateListStopsWhenItIsFull)
{
    using namespace std::chrono;
    auto list = std::make_unique<TAdHocNameList>();
    // Ten years are more than 3600 days, so filling stops at 2047 entries. A range that ends
    // before it starts gives an empty list.
    FillDateList(*list, DayRange{sys_days(year(2020) / 1 / 1), sys_days(year(2030) / 1 / 1)});
    EXPECT_EQ(list->Anzahl, 2047);
    EXPECT_EQ(list->Namen[1].str(), "1.1.");
    FillDateList(*list, DayRange{sys_days(year(2020) / 1 / 2), sys_days(year(2020) / 1 / 1)});
    EXPECT_EQ(list->Anzahl, 0);
}

TEST_F(SelectionGridModelTest, ColumnsAreWideEnoughForTheLongestMemberText)
{
    // Unit texts such as "Ma Mei (1/2)" are longer than the column sample of the unit kinds.
    struct Case {
        TKLRArt kind;
        int klasse, teacher;
    };
    for (const Case& c : {Case{6, Class5b, 0}, Case{7, 0, 1}, Case{EntityKind::Classes, 0, 0}}) {
        setup(c.kind, 400, false, c.klasse, c.teacher);
        // Without this check an empty list would let the loop below pass without comparing any
        // width.
        EXPECT_GT(grid.MemberCount(), 0) << int(c.kind);
        for (const std::string& text : texts())
            EXPECT_LE(metrics.textWidth(text) + 4, grid.ColWidth()) << int(c.kind) << " \"" << text << "\"";
    }
}
