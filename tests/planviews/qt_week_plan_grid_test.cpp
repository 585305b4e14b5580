/*
 * Checks a week plan grid cell by cell against the fixture plan: texts, colours, markers, labels,
 * sizes and painted pixels. show() attaches the plan with a kind, an entity number and a break
 * mode; textAt() and looksAt() then go from day and period to the slot and on to the cell, so
 * tests need no fixed row numbers. The grid keeps what it has read, so after a change to the plan
 * or the settings a test calls UpdateView with the fitting flags or attaches again. Painting tests
 * render the grid into an image and probe single pixels at places derived from CellRect.
 */
#include "planviews/qt_week_plan_grid.h"
#include "plandata/teacher_evaluation.h"

#include "plan_fixture.h"
#include "planviews/view_services.h"
#include "planviews/qt_time_overlap_marks.h"
#include "planviews/time_overlap_marks_model.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/display_colors.h"
#include "plandata/form_messages.h"
#include "plandata/program_state.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "platform/form_registry.h"

#include "platform/qt_colors.h"
#include "support/test_paths.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace korva;
using namespace testing_support;
using namespace testing_support::fixture;

namespace {

// "a|b|c" with the cell separator in place of "|".
std::string cell(std::string text)
{
    for (char& c : text)
        if (c == '|')
            c = CellTextSeparator;
    return text;
}

// The order of the members matters: the grid points into the plan and is declared after it, so it
// is destroyed first. The environment comes before both and goes last.
struct WeekPlanTest : ::testing::Test {
    WeekPlanTest() : plan(BuildFixturePlan()) { grid.resize(640, 400); }

    // Break mode 1 shows breaks as thicker lines between the period rows; mode 2 gives them spacer
    // rows of their own, so row numbers shift.
    void show(std::uint8_t kind, int number, std::uint8_t breakMode = 1)
    {
        grid.AttachPlanData(plan.get(), kind, nullptr, nullptr, breakMode, number);
    }
    std::string textAt(int day, int period) const
    {
        const GridCell c = grid.CellOfSlot(slotOf(*plan, day, period));
        return grid.Cells(c.col, c.row);
    }
    TZellFarben looksAt(int day, int period) const
    {
        const GridCell c = grid.CellOfSlot(slotOf(*plan, day, period));
        return grid.GetCellColors(c.col, c.row);
    }

    PlanViewEnvironment environment;
    std::unique_ptr<tdaten2> plan;
    teinfachplan3 grid;
};

struct ModeCase {
    int day, period;
    std::array<const char*, 7> texts; // display modes 1..7
};

// Attaches nothing itself, so show() must have run. The texts of a case are indexed from 0 and the
// modes from 1. Modes 5, 6 and 7 repeat 1, 2 and 4 with long names: Ma and Mei become Mathe and
// Meier, while Sp and Bau read the same in both.
void expectModes(WeekPlanTest& t, const std::vector<ModeCase>& cases)
{
    for (int mode = 1; mode <= 7; ++mode) {
        t.grid.SetModus(mode);
        // The condition groups as (mode 4 or mode 7) ? 3 : 2, because the conditional operator
        // binds more weakly than the or.
        EXPECT_EQ(t.grid.TextParts(), mode == 4 || mode == 7 ? 3 : 2);
        for (const ModeCase& c : cases)
            EXPECT_EQ(t.textAt(c.day, c.period), cell(c.texts[mode - 1]))
                << "mode " << mode << " day " << c.day << " period " << c.period;
    }
}

} // namespace

TEST_F(WeekPlanTest, ClassPlanTextsInEveryDisplayMode)
{
    show(plankind::Class, Class5a);
    expectModes(*this, {
        {1, 1, {"Ma|Mei", "Mei|R101", "Ma|Mei", "Ma|Mei|R101", "Mathe|Meier", "Meier|R101", "Mathe|Meier|R101"}},
        // coupled: mode 3 shows the coupling
        {3, 5, {"Sp|Bau", "Bau|TH", "Spo|Bau", "Sp|Bau|TH", "Sp|Bau", "Bau|TH", "Sp|Bau|TH"}},
        // no room: a single blank
        {5, 1, {"De|Sch", "Sch| ", "De|Sch", "De|Sch| ", "De|Sch", "Sch| ", "De|Sch| "}},
        {5, 6, {" ----", " ----", " ----", " ----", " ----", " ----", " ----"}},
        {4, 4, {"", "", "", "", "", "", ""}},
    });
    // The corner holds the name of the shown entity, row 0 the days and column 0 the periods.
    EXPECT_EQ(grid.Cells(0, 0), "5a");
    EXPECT_EQ(grid.Cells(1, 0), "Mo");
    EXPECT_EQ(grid.Cells(0, grid.RowOfPeriod(3)), "3");
}

TEST_F(WeekPlanTest, TeacherPlanTextsInEveryDisplayMode)
{
    show(plankind::Teacher, Mei);
    expectModes(*this, {
        {1, 1, {"5a|Ma", "Ma|R101", "5a|Ma", "5a|Ma|R101", "5a|Mathe", "Mathe|R101", "5a|Mathe|R101"}},
        {2, 5, {"5b|Ma", "Ma| ", "5b|Ma", "5b|Ma| ", "5b|Mathe", "Mathe| ", "5b|Mathe| "}},
        // the duty during period 6 hides the presence hour
        {3, 6, {"Halle", "Halle", "Halle", "Halle", "Halle", "Halle", "Halle"}},
    });
    show(plankind::Teacher, Sch);
    // The entry in period 1 on Thursday is a single text. In the three-part modes 4 and 7 it is
    // followed by one separator, unlike the duty text of Mei's plan, which stays bare in every
    // mode.
    expectModes(*this, {
        {4, 1, {"Spr.st", "Spr.st", "Spr.st", "Spr.st|", "Spr.st", "Spr.st", "Spr.st|"}},
        {3, 5, {"5b|Sp", "Sp|TH", "Spo|Sp", "5b|Sp|TH", "5b|Sp", "Sp|TH", "5b|Sp|TH"}},
    });
}

TEST_F(WeekPlanTest, RoomPlanTextsInEveryDisplayMode)
{
    show(plankind::Room, TH);
    // The hash sign leads the text when more than one teacher uses the room; only one of them,
    // Bau, is named in the cell.
    expectModes(*this, {
        // two teachers in the hall at once
        {3, 5, {"#Bau|Sp", "#Bau|5a", "#Bau|5a", "#Bau|5a|Sp", "#Bau|Sp", "#Bau|5a", "#Bau|5a|Sp"}},
        {1, 1, {"", "", "", "", "", "", ""}},
    });
    show(plankind::Room, R101);
    expectModes(*this, {
        // uncoupled: mode 3 as mode 1
        {1, 1, {"Mei|Ma", "Mei|5a", "Mei|Ma", "Mei|5a|Ma", "Meier|Mathe", "Meier|5a", "Meier|5a|Mathe"}},
    });
}

TEST_F(WeekPlanTest, SpacerRowsHoldTheSupervisionsAroundTheBreaks)
{
    show(plankind::Teacher, Mei, 2);
    // breaks before periods 3 and 5, the supervision time after period 3: spacers before 3, 4, 5
    EXPECT_EQ(grid.GetRowCount(), 1 + 10 + 3);
    // A period row holds its period number, a spacer row 0x80 plus the period below it. So 0x83 is
    // the spacer above period 3, and the header row gives 0.
    const std::vector<int> bytes = {0, 1, 2, 0x83, 3, 0x84, 4, 0x85, 5, 6};
    for (int r = 0; r < static_cast<int>(bytes.size()); ++r)
        EXPECT_EQ(grid.RowByte(r), bytes[r]) << r;
    // A spacer lies directly above its period. These rows stay valid for the class plan below,
    // since the spacers follow the breaks of the plan and not the entity.
    const int above3 = grid.RowOfPeriod(3) - 1;
    const int above4 = grid.RowOfPeriod(4) - 1;
    // before period 3 on Tuesday, after period 3 on Monday
    EXPECT_EQ(grid.Cells(2, above3), "Hof");
    EXPECT_EQ(grid.Entry(2, above3).kind, 4);
    EXPECT_EQ(grid.Cells(1, above4), "Hof");
    EXPECT_EQ(grid.Cells(1, above3), "");
    // A spacer cell answers with the slot of the period below it, although the supervision shown
    // there on Monday belongs to the time after period 3.
    EXPECT_EQ(grid.SlotOfCell(1, above4), slotOf(*plan, 1, 4));
    // The second argument chooses the side of the period: 2 looks after it and 0 before it. Period
    // 3 therefore leads to the spacer above 4 on Monday and to the one above 3 on Tuesday.
    EXPECT_EQ(grid.GetSupervisionCell(slotOf(*plan, 1, 3), 2), (GridCell{1, above4}));
    EXPECT_EQ(grid.GetSupervisionCell(slotOf(*plan, 2, 3), 0), (GridCell{2, above3}));
    EXPECT_EQ(grid.GetCellColors(1, above4).background, DutyBack);
    EXPECT_EQ(grid.GetCellColors(1, above4).textColor, DutyText);

    show(plankind::Class, Class5a, 2);
    EXPECT_EQ(grid.Cells(1, above3), " /// ");
    EXPECT_EQ(grid.GetCellColors(3, above4).background, Lunch);
    EXPECT_EQ(grid.GetSupervisionCell(slotOf(*plan, 2, 3), 0), (GridCell{2, above3}));
    show(plankind::Class, Class5a, 1);
    // Without spacer rows there is no cell to return, so the result is an empty GridCell.
    EXPECT_EQ(grid.GetSupervisionCell(slotOf(*plan, 2, 3), 0), GridCell{});
    EXPECT_EQ(grid.RowLine(grid.RowOfPeriod(3)).width, 2);
    EXPECT_EQ(grid.RowLine(grid.RowOfPeriod(7)).width, 2); // the lunch break
    // Period 4 has a spacer in mode 2 only because of the supervision time. No break lies there,
    // so its line stays thin.
    EXPECT_EQ(grid.RowLine(grid.RowOfPeriod(4)).width, 0);
}

TEST_F(WeekPlanTest, BlockedSlotsShowAsFreeWithoutTheBlockSetting)
{
    // Set before show(), because the blocks are taken in when the entries are read. With the
    // setting on, this slot shows dashes.
    programState().Settings.MitSperrungen = false;
    show(plankind::Class, Class5a);
    EXPECT_EQ(textAt(5, 6), "");
    EXPECT_EQ(grid.GetSlotUnit(slotOf(*plan, 5, 6)), 0);
    EXPECT_EQ(grid.GetSlotUnit(slotOf(*plan, 1, 1)), MaMei5a);
}

TEST_F(WeekPlanTest, ShownNumberIsClampedAndZeroIsIgnored)
{
    show(plankind::Class, Class5a);
    // There is no class 99, so the number is cut to that of the last class, 5b. Zero is not cut to
    // the first class but leaves the shown one in place.
    grid.SetKLR(99);
    EXPECT_EQ(grid.KLR(), Class5b);
    EXPECT_EQ(grid.Cells(0, 0), "5b");
    grid.SetKLR(0);
    EXPECT_EQ(grid.KLR(), Class5b);
    // A number has a meaning only within its kind, so changing the kind drops it until a new one
    // is set.
    grid.Setart(plankind::Teacher);
    EXPECT_EQ(grid.KLR(), 0);
}

TEST_F(WeekPlanTest, CellsAreColouredByPeriodKindAndEntityColour)
{
    show(plankind::Class, Class5a);
    EXPECT_EQ(looksAt(1, 1).background, Morning);
    EXPECT_EQ(looksAt(1, 7).background, Lunch);
    EXPECT_EQ(looksAt(1, 8).background, Afternoon);
    EXPECT_EQ(looksAt(1, 1).textColor, 0u);
    EXPECT_EQ(grid.GetCellColors(1, 0).background, Edge);

    // The same subject colour lands in different places: as background in a single plan with mode
    // 1, as text colour in a main plan with mode 11, and nowhere in a standard plan. German keeps
    // the period colour throughout, which shows that only the coloured subject is affected.
    struct Case {
        TPlanTypenSet kinds;
        int mode;
        Color mathBack, mathText, germanBack;
    } cases[] = {
        {{TPlanTypen::PlStandard}, 1, Morning, 0, Morning},
        {{TPlanTypen::PlEinzel}, 1, MathColour, 0, Morning},
        {{TPlanTypen::PlHaupt}, 11, Morning, MathColour, Morning},
        {{TPlanTypen::PlEinzel}, 3, Morning, 0, Morning}, // classes have no colour of their own here
    };
    for (const Case& c : cases) {
        grid.SetPlanTyp(c.kinds);
        programState().Settings.kFarbmodus = c.mode;
        // The settings were written directly and the grid was not told, so the colours have to be
        // refreshed by hand.
        grid.UpdateView(refresh::AllButFonts);
        EXPECT_EQ(looksAt(1, 1).background, c.mathBack) << c.mode;
        EXPECT_EQ(looksAt(1, 1).textColor, c.mathText) << c.mode;
        EXPECT_EQ(looksAt(1, 2).background, c.germanBack) << c.mode;
    }
}

TEST_F(WeekPlanTest, SelectedUnitAndItsCouplingAreMarkedAndUnmarked)
{
    show(plankind::Teacher, Sch);
    grid.Setvakt(SpBau5a); // a unit of another teacher in the same coupling
    EXPECT_EQ(looksAt(3, 5).textColor, Selected);
    EXPECT_EQ(looksAt(1, 2).textColor, 0u);
    // Moving the selection must clear the old marks and set marks at each lesson of the new unit,
    // here in period 2 on Monday and period 1 on Friday.
    grid.Setvakt(DeSch5a);
    EXPECT_EQ(looksAt(3, 5).textColor, 0u);
    EXPECT_EQ(looksAt(1, 2).textColor, Selected);
    EXPECT_EQ(looksAt(5, 1).textColor, Selected);

    // In this mode the selection is still stored, as Getvakt shows, but no cell is marked for it,
    // not even the lesson of the selected unit itself.
    viewServices().ZielstundenModus = true;
    grid.Setvakt(SpSch5b);
    EXPECT_EQ(looksAt(3, 5).textColor, 0u);
    EXPECT_EQ(grid.Getvakt(), SpSch5b);
}

TEST_F(WeekPlanTest, CoupledLessonsCarryTheCouplingMarker)
{
    show(plankind::Class, Class5a);
    const GridCell coupled = grid.CellOfSlot(slotOf(*plan, 3, 5));
    const TZellMarker m = grid.GetCellMarkers(coupled.col, coupled.row);
    EXPECT_EQ(m.bits, marker::Layer4);
    // The corner of layer 4 is stored in the bits from 16 upwards, so the position value is
    // shifted before it is compared.
    EXPECT_EQ(m.positions, marker::TopLeft << 16);
    EXPECT_EQ(m.color4, CouplingColour);
    const GridCell plain = grid.CellOfSlot(slotOf(*plan, 1, 1));
    EXPECT_EQ(grid.GetCellMarkers(plain.col, plain.row).bits, 0u);

    programState().Settings.MitKopplMark = false;
    // Refreshing the texts is enough to drop the markers; the entries need not be read again.
    grid.UpdateView(refresh::Texts);
    EXPECT_EQ(grid.GetCellMarkers(coupled.col, coupled.row).bits, 0u);
}

TEST_F(WeekPlanTest, SupervisionLabelsAreMarkedAddedAndRemoved)
{
    show(plankind::Teacher, Mei, 2);
    // Labels are numbered from 1, so the one added next is Label(4).
    ASSERT_EQ(grid.LabelCount(), 3);
    EXPECT_EQ(grid.Label(1).text, "Hof");

    const int free = slotOf(*plan, 4, 6);
    // No supervision exists here, so marking has to create a label without text just to carry the
    // frame.
    grid.MarkSupervisionSlot(free, 1, 1);
    ASSERT_EQ(grid.LabelCount(), 4);
    EXPECT_EQ(grid.Label(4).look.frameWidth, 2);
    EXPECT_EQ(grid.Label(4).look.frameColor, programState().Colors.pcMarkRahmen);
    EXPECT_EQ(looksAt(4, 6).frameWidth, 2);
    // unmarking the last label, which has no text, removes it
    grid.MarkSupervisionSlot(free, 1, 0);
    EXPECT_EQ(grid.LabelCount(), 3);
    // a label with a text stays
    grid.MarkSupervisionSlot(slotOf(*plan, 1, 3), 2, 2);
    EXPECT_EQ(grid.Label(1).look.frameColor, programState().Colors.vcStart);
    grid.MarkSupervisionSlot(slotOf(*plan, 3, 6), 1, 0);
    EXPECT_EQ(grid.LabelCount(), 3);

    // Three labels exist and ten is the limit, so seven of these ten calls succeed. Periods 1 to 7
    // get a frame, and period 8 is the first to be refused.
    for (int period = 1; period <= 10; ++period)
        grid.MarkSupervisionSlot(slotOf(*plan, 5, period), 1, 3);
    EXPECT_EQ(grid.LabelCount(), 10);
    EXPECT_EQ(looksAt(5, 7).frameWidth, 2);
    EXPECT_EQ(looksAt(5, 8).frameWidth, 0); // the eleventh label is not added
}

TEST_F(WeekPlanTest, HeaderShowsPlacedAndWeeklyHoursOutsideSimpleViews)
{
    show(plankind::Teacher, Mei);
    EXPECT_EQ(grid.Cells(5, 0), "Fr");
    grid.SetPlanTyp({TPlanTypen::PlStandard});
    grid.UpdateView(refresh::Texts);
    // Seven hours are placed out of eight a week. The number in brackets depends on the Deputat
    // setting and disappears with it below.
    EXPECT_EQ(grid.Cells(5, 0), "Fr 7/8 (10)");
    programState().Settings.Deputat = false;
    grid.UpdateView(refresh::Texts);
    EXPECT_EQ(grid.Cells(5, 0), "Fr 7/8");
    programState().ProgrammArt = 2;
    grid.UpdateView(refresh::Texts);
    EXPECT_EQ(grid.Cells(5, 0), "Fr");
}

TEST_F(WeekPlanTest, TeacherPlansShowTheirEvaluationNextToThursday)
{
    programState().Settings.LBew_anzeige = true;
    show(plankind::Teacher, Mei);
    // The expected number comes from the same evaluation function, so this checks where and how
    // the value is shown and not the value itself. Column 4 is Thursday.
    EXPECT_EQ(grid.Cells(4, 0), "Do " + std::to_string(EvaluateTeacherPlan(*plan, Mei, programState().Settings)));
    show(plankind::Class, Class5a);
    EXPECT_EQ(grid.Cells(4, 0), "Do");
    programState().Settings.LBew_anzeige = false;
    show(plankind::Teacher, Mei);
    EXPECT_EQ(grid.Cells(4, 0), "Do");
}

TEST_F(WeekPlanTest, MainPlanGridsRememberTheirEntityAndTellTheUnitList)
{
    // Collects the messages meant for the unit list. No call registers it, so being a
    // platform::Form has to be enough to receive broadcasts while it exists.
    struct Listener final : platform::Form {
        void formMessage(platform::FormMessage& m) override
        {
            if (m.number == MsgEinheitenliste)
                wparams.push_back(m.wparam);
        }
        std::vector<std::uint32_t> wparams;
    } listener;
    show(plankind::Class, Class5a);
    grid.SetPlanTyp({TPlanTypen::PlStandard, TPlanTypen::PlHaupt});
    grid.SetKLR(Class5b);
    EXPECT_EQ(viewServices().HauptplanKlasse, Class5b);
    // The grid is a main plan by type but does not yet carry the mark. It remembers the class, yet
    // tells nobody.
    EXPECT_TRUE(listener.wparams.empty());
    grid.SetMainPlanMark(true);
    // Setting the mark turns the corner green. Only the next change of the entity sends the
    // message and gives the corner its configured colour.
    EXPECT_EQ(grid.GetCellColors(0, 0).background, 0x00FF00u);
    grid.SetKLR(Class5a);
    EXPECT_EQ(listener.wparams, std::vector<std::uint32_t>{1});
    EXPECT_EQ(grid.GetCellColors(0, 0).background, programState().Colors.pcaktiverplan);
}

TEST_F(WeekPlanTest, ColumnsOnlyShowLessonsOfTheirWeekTypes)
{
    plan->unit(MaMei5b)->Perioden = 1; // week A
    show(plankind::Class, Class5b);
    EXPECT_EQ(textAt(2, 5), cell("Ma|Mei"));
    // The mask is compared bit by bit with the weeks of the unit. The lesson has bit 1 and column
    // 2 now asks for bit 2, so 1 & 2 is 0 and the lesson is hidden. Column 0 further down stands
    // for all columns, and 0xFFFF lets each week through.
    grid.SetPhaseMask(2, 2);
    grid.UpdateView(refresh::Entries | refresh::Texts);
    EXPECT_EQ(textAt(2, 5), "");
    grid.SetPhaseMask(0, 0xFFFF);
    grid.UpdateView(refresh::Entries | refresh::Texts);
    EXPECT_EQ(textAt(2, 5), cell("Ma|Mei"));
}

TEST_F(WeekPlanTest, RefreshFlagsReloadOnlyWhatTheyName)
{
    show(plankind::Class, Class5a);
    grid.tsakt = static_cast<std::uint8_t>(slotOf(*plan, 4, 4));
    // Written straight into the plan, so the grid knows nothing of it until it is refreshed.
    PlaceCouplingAtSlot(*plan, DeSch5a, slotOf(*plan, 4, 4), true, true);
    // Texts are built from the entries the grid already holds. Without reading those again the
    // cell stays empty.
    grid.UpdateView(refresh::Texts);
    EXPECT_EQ(textAt(4, 4), "");
    grid.UpdateView(refresh::Entries | refresh::Texts);
    EXPECT_EQ(textAt(4, 4), cell("De|Sch"));
    // Reading the entries also takes the selection anew from the slot in tsakt, which is why the
    // other German lesson is marked in the next check.
    EXPECT_EQ(grid.Getvakt(), DeSch5a); // the entry at the selected slot
    EXPECT_EQ(looksAt(1, 2).textColor, Selected);
}

TEST_F(WeekPlanTest, SlotsAndCellsMapBothWays)
{
    // Uses spacer rows on purpose, so a row number is not the period number and the two
    // conversions really have to skip the spacers.
    show(plankind::Class, Class5a, 2);
    for (int day = 1; day <= 5; ++day)
        for (int period = 1; period <= 10; ++period) {
            const int slot = slotOf(*plan, day, period);
            const GridCell c = grid.CellOfSlot(slot);
            EXPECT_EQ(c.col, day);
            EXPECT_EQ(grid.RowByte(c.row), period);
            EXPECT_EQ(grid.SlotOfCell(c.col, c.row), slot);
        }
    // Whatever lies outside the plan gives 0 or an empty cell: slot 0, the period column, a sixth
    // day, the header row and an eleventh period.
    EXPECT_EQ(grid.CellOfSlot(0), GridCell{});
    EXPECT_EQ(grid.SlotOfCell(0, 1), 0);
    EXPECT_EQ(grid.SlotOfCell(6, 1), 0);
    EXPECT_EQ(grid.SlotOfCell(1, 0), 0);
    EXPECT_EQ(grid.RowOfPeriod(11), 0);
}

TEST_F(WeekPlanTest, ColumnsFillTheClientWidth)
{
    show(plankind::Class, Class5a);
    for (int width : {300, 640, 1000}) {
        grid.resize(width, 400);
        grid.FitColumnsToWidth();
        int sum = 0;
        for (int c = 0; c < grid.GetColCount(); ++c)
            sum += grid.ColWidth(c) + grid.GridLineWidth();
        EXPECT_EQ(sum, grid.ClientWidth()) << width;
        // The period column should get a fifteenth of the width but at least 20. The 5 leaves room
        // for pixels that cannot be shared evenly among five equal day columns: at a width of 300
        // the bound is 20 - 5 = 15.
        EXPECT_GE(grid.ColWidth(0), std::max(20, grid.ClientWidth() / 15) - 5) << width;
        EXPECT_EQ(grid.ColWidth(1), grid.ColWidth(5));
    }
}

TEST_F(WeekPlanTest, RowsFitTheClientHeight)
{
    show(plankind::Class, Class5a);
    grid.resize(640, 500);
    grid.FitRowsToHeight();
    int sum = 0;
    for (int r = 0; r < grid.GetRowCount(); ++r)
        sum += grid.RowHeight(r) + grid.GridLineWidth();
    EXPECT_EQ(sum, grid.ClientHeight());
}

TEST(ArrowBarbs, LieTenPixelsBackAtFifteenDegrees)
{
    struct Case {
        double fx, fy, tx, ty;
        // A barb is 10 long, so it reaches 10 * cos 15 = 9.66 back and 10 * sin 15 = 2.59 to the
        // side. From the tip at 100, 0 that gives 90.34 and 2.59, rounded to 90 and 3.
        std::array<int, 2> first, second;
    } cases[] = {
        {0, 0, 100, 0, {90, -3}, {90, 3}},
        {50, 80, 50, 20, {47, 30}, {53, 30}},
    };
    for (const Case& c : cases) {
        std::array<int, 2> a{}, b{};
        ASSERT_TRUE(ArrowBarbs(c.fx, c.fy, c.tx, c.ty, a, b));
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.second);
    }
    std::array<int, 2> a{}, b{};
    // Start and end are the same point, so there is no direction to lay the barbs along, and the
    // function reports failure.
    EXPECT_FALSE(ArrowBarbs(5, 5, 5, 5, a, b));
}

namespace {

// Shows and repaints the grid before the picture is taken. Only the viewport is grabbed, so its
// pixels use the same coordinates as CellRect.
QImage render(teinfachplan3& grid)
{
    grid.show();
    grid.Repaint();
    return grid.viewport()->grab().toImage();
}

} // namespace

TEST_F(WeekPlanTest, PaintsTheWeekPlanAndSavesAPicture)
{
    // A named font with a size in pixels keeps the layout from depending on the default font and
    // the screen resolution.
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPixelSize(13);
    grid.resize(620, 330);
    grid.AttachPlanData(plan.get(), plankind::Class, nullptr, &normal, 1, Class5a);
    grid.SetModus(4);
    grid.FitRowsToHeight();
    const QImage image = render(grid);
    ASSERT_TRUE(image.save(QString::fromStdString(testing_support::buildDir() + "/week_plan_class.png")));

    const GridCell coupled = grid.CellOfSlot(slotOf(*plan, 3, 5));
    const GridRect rect = grid.CellRect(coupled.col, coupled.row);
    // One pixel inside the top left corner lies the coupling marker. The opposite corner is probed
    // for the background, because it is clear of both the marker and the text.
    EXPECT_EQ(image.pixelColor(rect.left + 1, rect.top + 1), platform::toQColor(CouplingColour));
    EXPECT_EQ(image.pixelColor(rect.right - 2, rect.bottom - 2), platform::toQColor(Morning));
    const GridCell lunch = grid.CellOfSlot(slotOf(*plan, 2, 7));
    const GridRect lunchRect = grid.CellRect(lunch.col, lunch.row);
    EXPECT_EQ(image.pixelColor(lunchRect.right - 2, lunchRect.bottom - 2), platform::toQColor(Lunch));
    // the break line above period 3
    const GridRect third = grid.CellRect(1, grid.RowOfPeriod(3));
    EXPECT_EQ(image.pixelColor(third.left + 5, third.top), platform::toQColor(programState().Colors.pcLinien));
}

TEST_F(WeekPlanTest, TeacherPlanDrawsItsSupervisionsAcrossTheBreakLines)
{
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPixelSize(13);
    QFont small = normal;
    small.setPixelSize(10);
    grid.resize(620, 330);
    grid.AttachPlanData(plan.get(), plankind::Teacher, &small, &normal, 1, Mei);
    grid.FitRowsToHeight();
    const QImage image = render(grid);
    ASSERT_TRUE(image.save(QString::fromStdString(testing_support::buildDir() + "/week_plan_teacher.png")));

    // after period 3 on Monday: the band lies on the line between periods 3 and 4
    const GridRect below = grid.CellRect(1, grid.RowOfPeriod(4));
    // The probe is near the right edge, away from the label text. Finding the band both at the top
    // of row 4 and two pixels higher shows that it reaches across the line into the row above.
    EXPECT_EQ(image.pixelColor(below.right - 3, below.top), platform::toQColor(DutyBack));
    EXPECT_EQ(image.pixelColor(below.right - 3, below.top - 2), platform::toQColor(DutyBack));
    // no band on Tuesday between periods 3 and 4
    const GridRect tuesday = grid.CellRect(2, grid.RowOfPeriod(4));
    EXPECT_NE(image.pixelColor(tuesday.right - 3, tuesday.top), platform::toQColor(DutyBack));

    grid.SetModus(2);
    grid.AttachPlanData(plan.get(), plankind::Room, &small, &normal, 2, TH);
    ASSERT_TRUE(render(grid).save(QString::fromStdString(testing_support::buildDir() + "/week_plan_room.png")));
}

TEST_F(WeekPlanTest, SupervisionsClashingWithLessonsInRealTimeGetARedBar)
{
    // The yard duty after period 3 on Monday runs into the teacher's lesson in period 3.
    CreateTimeGrid(*plan, 0);
    plan->ZeitrasterAktiv = 1;
    // Starts 10 after period 3 begins and ends 10 after it is over, so it overlaps almost the
    // whole lesson. Duty 1 is tied to this time below.
    plan->supervisionTime(1)->Beginn = plan->Stunden[3].Beginn + 10;
    plan->supervisionTime(1)->Ende = plan->Stunden[3].Ende + 10;
    plan->Aufsichten[1].Zeit = 1;
    const QColor red(255, 0, 0);
    // The bar depends on the plan type and not only on the clash: a standard plan shows none,
    // although the times are the same.
    struct Case {
        std::uint8_t breakMode;
        TPlanTypenSet kinds;
        bool bar;
    } cases[] = {
        {2, {TPlanTypen::PlEinzel}, true},
        {2, {TPlanTypen::PlStandard}, false},
        {1, {TPlanTypen::PlHaupt}, true},
    };
    for (const Case& c : cases) {
        grid.SetPlanTyp(c.kinds);
        show(plankind::Teacher, Mei, c.breakMode);
        const QImage image = render(grid);
        // With spacer rows the duty lies in the spacer above period 4 and the bar runs through its
        // middle. Without them it lies on the line at the top of period 4, so both the row and the
        // height to probe differ.
        const int row = c.breakMode == 2 ? grid.RowOfPeriod(4) - 1 : grid.RowOfPeriod(4);
        const GridRect rect = grid.CellRect(1, row);
        const int y = c.breakMode == 2 ? (rect.top + rect.bottom) / 2 : rect.top;
        EXPECT_EQ(image.pixelColor(rect.right - 16, y) == red, c.bar) << int(c.breakMode);
    }
}

TEST_F(WeekPlanTest, TimeOverlapMarksStayAwayWithoutTimeGrids)
{
    show(plankind::Teacher, Mei);
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The fixture plan has no time grid here, so there are no real times to compare. The call
    // still returns true but must leave the image untouched; the white fill makes any mark
    // visible.
    EXPECT_TRUE(DrawTimeOverlapMarks(*plan, painter, GridRect{0, 0, 60, 20}, slotOf(*plan, 1, 1), 2, Mei, 15));
    // Painting is ended before the pixels are read back from the image.
    painter.end();
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white));
}

TEST_F(WeekPlanTest, DayColumnsTakeOnlyPlansOfTheSameStructure)
{
    show(plankind::Class, Class5a);
    auto sameShape = BuildFixturePlan();
    // Removing one lesson keeps the structure but makes the two plans distinguishable: only this
    // one is empty in period 2 on Wednesday.
    RemoveLessonAtSlot(*sameShape, MaMei5a, slotOf(*sameShape, 3, 2));
    auto otherShape = BuildFixturePlan();
    AddClass(*otherShape, "6a");

    // The additional class changes the structure. Entity numbers would no longer match between the
    // columns, so the single column keeps its old plan.
    grid.SetDayPlanData(3, otherShape.get());
    EXPECT_EQ(grid.PlanOfColumn(3), plan.get());
    grid.SetDayPlanData(3, sameShape.get());
    EXPECT_EQ(grid.PlanOfColumn(3), sameShape.get());
    grid.UpdateView(refresh::Entries | refresh::Texts);
    EXPECT_EQ(textAt(3, 2), "");
    // Monday still comes from the first plan, so only the chosen column was switched.
    EXPECT_EQ(textAt(1, 1), cell("Ma|Mei"));

    // all columns: the cells are read again from the new plan, also for the same class
    grid.SetDayPlanData(0, plan.get());
    EXPECT_EQ(textAt(3, 2), cell("Ma|Mei"));
    // For all columns at once the structure may differ, since no column is left on another plan.
    // The shown class is kept.
    grid.SetDayPlanData(0, otherShape.get());
    EXPECT_EQ(grid.GetPlanData(), otherShape.get());
    EXPECT_EQ(grid.KLR(), Class5a);
    EXPECT_EQ(textAt(3, 2), cell("Ma|Mei"));
}

TEST_F(WeekPlanTest, NextAndPreviousEntityWrapAround)
{
    show(plankind::Teacher, Bau);
    grid.ShowNextEntityWrap();
    EXPECT_EQ(grid.KLR(), Mei);
    grid.ShowPreviousEntityWrap();
    EXPECT_EQ(grid.KLR(), Bau);
    // Bau is the first teacher and Sch the last, so the step back from Bau has to wrap round to
    // the end.
    grid.ShowPreviousEntityWrap();
    EXPECT_EQ(grid.KLR(), Sch);
}
