/*
 * Checks the table that lists a class's units with their placed hours and slots, first as a bare
 * model filling a grid and then inside its window. The model needs its mode and class before it
 * builds the unit list, and the list before it fills the grid. Texts, colours, column widths,
 * status lines and printed lines are then read from the grid or the model. The window tests send
 * the messages of the main plan window and watch list box, model and plan view follow them.
 */
#include "planviews/view_services.h"
#include "qt_interactive_grid_fixture.h"

#include "qt_gui_events.h"

#include "planviews/qt_colour_grid.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/qt_week_plan_grid.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/week_grid.h"

#include "platform/qt_text.h"

#include <algorithm>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <string>
#include <vector>

using namespace korva;
using namespace testing_support;
using namespace testing_support::fixture;

namespace {

// Numbering the lead units first moves 5b's mathematics into the place of the second sports
// unit, which goes last.
constexpr int Ma5b = 4;

// Renumbers the units before any test uses them, so the unit constants in these tests mean the
// numbers after the reordering.
class OverviewTest : public InteractiveGridTest {
protected:
    OverviewTest()
    {
        ReorderUnitsByCoupling(*plan);
        BuildTimeSettingSlotSets(*plan);
        // Three different colours, so a row painted with the wrong verdict cannot pass by chance.
        programState().Colors.vgcexaktgesetzt = 0x00AA00;
        programState().Colors.vgczuviel = 0x0000AA;
        programState().Colors.vgczuwenig = 0xAA0000;
    }

    PlacementOverviewModel& fill(int mode, int klasse)
    {
        // The order matters: mode and class decide which units are listed, and the grid gets one
        // row for each listed unit.
        model.SetMode(mode);
        model.SetShownClass(klasse);
        model.BuildUnitList(nullptr);
        model.FillGrid(grid);
        return model;
    }
    int rowOf(int unit) const
    {
        for (int r = 0; r < static_cast<int>(model.Units().size()); ++r)
            if (model.UnitOfRow(r) == unit)
                return r;
        // Stands for a unit not in the list. Callers pass the result straight to the grid, so they
        // ask for units of the class just filled.
        return -1;
    }
    std::string label(int day, int period) const { return FormatSlotShortLabel(*plan, slot(day, period)); }

    ColourGridModel grid;
    // Bound to the plan before the constructor body renumbers the units; the list is built later,
    // in fill.
    PlacementOverviewModel model{*plan};
};

// Expected row of one unit. Colour and flags belong together: too many, too few or exactly the
// weekly hours.
struct RowCase {
    int unit;
    std::string name;
    std::string placed;
    std::uint8_t flags;
    Color placedColour;
};

} // namespace

TEST_F(OverviewTest, EachUnitOfTheClassHasARowInSubjectOrder)
{
    // Changes the counter alone; the four entries in the plan stay. The row therefore says 5/4 but
    // still lists four slots.
    plan->unit(MaMei5a)->Verplant = 5; // one hour more than its weekly hours
    fill(1, Class5a);
    EXPECT_EQ(model.Units(), (std::vector<int>{MaMei5a, DeSch5a, SpBau5a}));
    const std::vector<RowCase> cases{
        {MaMei5a, "Ma Mei", "5/4", overviewrow::TooOften, programState().Colors.vgczuviel},
        {DeSch5a, "De Sch", "3/3", 0, programState().Colors.vgcexaktgesetzt},
        {SpBau5a, "Sp Bau *", "1/2", overviewrow::TooFew, programState().Colors.vgczuwenig},
    };
    for (const RowCase& c : cases) {
        const int r = rowOf(c.unit);
        EXPECT_EQ(grid.Cells(0, r), c.name);
        EXPECT_EQ(grid.Cells(1, r), c.placed);
        // Compares just the bits for too many and too few hours, as other flags of the row are not
        // the subject here.
        EXPECT_EQ(model.RowFlags(r) & 0x18, c.flags) << c.name;
        EXPECT_EQ(grid.GetCellColors(1, r).textColor, c.placedColour) << c.name;
    }
    const int ma = rowOf(MaMei5a);
    // Columns 0 and 1 hold name and hours, so the slots start at column 2, in order of day and
    // period.
    EXPECT_EQ(grid.Cells(2, ma), label(1, 1));
    EXPECT_EQ(grid.Cells(3, ma), label(2, 1));
    EXPECT_EQ(grid.Cells(4, ma), label(3, 2));
    EXPECT_EQ(grid.Cells(5, ma), label(4, 3));
    EXPECT_EQ(grid.Cells(2, rowOf(SpBau5a)), label(3, 5)) << "the coupled lesson";
}

TEST_F(OverviewTest, ColumnsFollowTheMostWeeklyHoursUpToTheirLimit)
{
    fill(1, Class5a);
    // Mathematics has the most weekly hours, 4. With name, hours and double periods that makes 4 +
    // 3 = 7 columns, the last being number 6.
    EXPECT_EQ(grid.GetColCount(), 4 + 3);
    EXPECT_EQ(model.DoublePeriodColumn(), 6);
    EXPECT_EQ(grid.ColWidth(0), 80);
    EXPECT_EQ(grid.ColWidth(1), 35);
    EXPECT_EQ(grid.ColWidth(5), 35);
    EXPECT_EQ(grid.ColWidth(6), 70);

    programState().Settings.Durchschnitt = true;
    // 60 hours would need 63 columns and run past the limit. The average column is added beyond
    // the limit, so it has the index kOverviewMaxColumns and the double-period column the one
    // before it.
    plan->unit(DeSch5a)->Wochenstunden = 60;
    fill(1, Class5a);
    EXPECT_EQ(grid.GetColCount(), kOverviewMaxColumns + 1);
    EXPECT_EQ(model.AverageColumn(), kOverviewMaxColumns);
    EXPECT_EQ(model.DoublePeriodColumn(), kOverviewMaxColumns - 1);
}

TEST_F(OverviewTest, AUnitWithMoreSlotsThanColumnsLosesOnlyItsLastLabels)
{
    // 5b's units have at most two weekly hours: five columns.
    for (int day : {1, 4, 5})
        ASSERT_TRUE(PlaceCouplingAtSlot(*plan, Ma5b, slot(day, 6), true, true));
    // The unit now has four slots: (1,6), (2,5), (4,6) and (5,6). Columns 2 to 4 take three
    // labels, so the one for (5,6) is left out.
    fill(1, Class5b);
    ASSERT_EQ(grid.GetColCount(), 5);
    const int r = rowOf(Ma5b);
    EXPECT_EQ(grid.Cells(2, r), label(1, 6));
    EXPECT_EQ(grid.Cells(3, r), label(2, 5));
    EXPECT_EQ(grid.Cells(4, r), label(4, 6)) << "the double-period column takes a label too";
    // Asking for a column outside the table must give 0 flags instead of reading past the stored
    // cells.
    EXPECT_EQ(model.CellFlags(20, r), 0);
    EXPECT_EQ(model.CellFlags(47, r), 0);
}

TEST_F(OverviewTest, TheAverageOfAUnitWithoutPlacedHoursIsZero)
{
    programState().Settings.Durchschnitt = true;
    // Takes away the unit's one lesson, so the average has zero placed hours to divide by and must
    // still come out as a number.
    RemoveUnitFromSlot(*plan, Ma5b, slot(2, 5));
    fill(1, Class5b);
    const int r = rowOf(Ma5b);
    EXPECT_EQ(grid.Cells(1, r), "0/1");
    EXPECT_EQ(grid.Cells(2, r), "");
    EXPECT_EQ(grid.Cells(model.AverageColumn(), r), " 0.00");
}

TEST_F(OverviewTest, SlotsThatBreakTheTimeSettingOrLackTheRightRoomAreMarked)
{
    TEinheit& ma = *plan->unit(MaMei5a);
    ma.Zeitvorgabe = kZeitNachmittags; // every placed hour is in the morning
    ma.Raum = R102;                    // the lessons are held in R101
    fill(1, Class5a);
    const int r = rowOf(MaMei5a);
    // Both reasons must be marked on the same cell; the mask leaves other flags out of the
    // comparison.
    const std::uint8_t expected = overviewcell::TimeSetting | overviewcell::RoomProblem;
    for (int c = 2; c <= 5; ++c) {
        EXPECT_EQ(model.CellFlags(c, r) & expected, expected) << c;
        EXPECT_EQ(grid.GetCellColors(c, r).background, 0x00FFFFu);
        EXPECT_EQ(grid.GetCellColors(c, r).textColor, 0x0000FFu);
    }
    // In a slot column the status names the slot and joins all its problems; in column 1 it gives
    // the verdict on the hours, here 1 of 2.
    EXPECT_EQ(model.StatusText(grid, 2, r),
              "Ma Mei  " + label(1, 1) + "  widerspricht der Zeitvorgabe     Raumproblem");
    EXPECT_EQ(model.StatusText(grid, 1, rowOf(SpBau5a)), "Sp Bau * zu wenig verplant");
    // A unit that asks for no room cannot have the wrong one, wherever it is held.
    EXPECT_FALSE(model.HasRoomProblemAt(DeSch5a, slot(1, 2))) << "no room is asked for";
}

TEST_F(OverviewTest, AtMostNinetyTwoUnitsAreShown)
{
    // With the three units the class already has, 98 would be listed, six more than the table
    // takes.
    for (int i = 0; i < 95; ++i) {
        const std::uint16_t u = AppendLessonUnit(*plan);
        plan->unit(u)->Klasse = Class5a;
        plan->unit(u)->Lehrer = Mei;
        plan->unit(u)->Fach = Bio;
        plan->unit(u)->Wochenstunden = 1;
    }
    // New units are appended at the end, so the coupling order is set up again before the list is
    // built.
    ReorderUnitsByCoupling(*plan);
    dialogs.answer(platform::Button::Ok, "Es k\xF6nnen maximal 92 Einheit angezeigt werden");
    fill(1, Class5a);
    EXPECT_EQ(model.Units().size(), 92u);
    EXPECT_EQ(model.Units()[0], MaMei5a) << "mathematics comes first by subject";
}

TEST_F(OverviewTest, TheTableIsPrintedInFixedColumns)
{
    fill(1, Class5a);
    const std::vector<std::string> lines = model.PrintLines(grid);
    // A heading, one line for each of the three units, and an empty line at the end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Unterr.einh.        Stundenverteilung");
    auto pad = [](std::string s, std::size_t n) {
        // Cuts a longer text as well as filling up a shorter one, so each field has exactly its
        // width.
        s.resize(n, ' ');
        return s;
    };
    // 12 characters for the name, then 5 for each further column: hours, four slots and the empty
    // double-period column, 42 in all.
    EXPECT_EQ(lines[1], pad("Ma Mei", 12) + pad("4/4", 5) + pad(label(1, 1), 5) + pad(label(2, 1), 5) +
                            pad(label(3, 2), 5) + pad(label(4, 3), 5) + pad("", 5));
    EXPECT_EQ(lines.back(), "");
}

TEST_F(OverviewTest, ExtraColoursPaintTheSubjectsOfAClassPlan)
{
    plan->subject(Ma)->Merkmal = 2;
    plan->subject(De)->Fachflags = 3;
    fill(1, Class5a);
    teinfachplan3 view;
    view.resize(400, 300);
    view.AttachPlanData(plan.get(), plankind::Class, nullptr, nullptr, 1, Class5a);
    // Looks the cell up at each call, as attaching another kind of plan may change the layout.
    auto background = [&](int day, int period) {
        const GridCell c = view.CellOfSlot(slot(day, period));
        return view.GetCellColors(c.col, c.row).background;
    };
    model.ApplyExtraColors(view, 1);
    EXPECT_EQ(background(1, 1), 0xFFFF00u) << "feature 2";
    model.ApplyExtraColors(view, 2);
    EXPECT_EQ(background(1, 2), 0xFF00FFu) << "rating 3";

    // The same mathematics lesson seen in its teacher's plan, so a wrongly applied colour would
    // show in this slot.
    view.AttachPlanData(plan.get(), plankind::Teacher, nullptr, nullptr, 1, Mei);
    const Color before = background(1, 1);
    model.ApplyExtraColors(view, 1);
    EXPECT_EQ(background(1, 1), before) << "teacher plans keep their colours";
}

TEST_F(OverviewTest, TheWindowFollowsTheMainPlanWindowsClass)
{
    // The guarded pointer turns null when the window is deleted, which the last check relies on.
    QPointer<TKlasseninfoform> w = ShowPlacementOverview(nullptr, *plan, Class5a, 1);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(platform::fromQString(w->windowTitle()), "Verplanung der Einheiten der Klasse 5a");
    EXPECT_EQ(w->Klassenbox->count(), 2);
    w->Klassenbox->setCurrentRow(1);
    EXPECT_EQ(w->Klassenbox->AktListWert(), Class5b);
    EXPECT_TRUE(w->Follows());

    BroadcastFormMessage(MsgHauptplanGewechselt, 5, Mei);
    // Still 5a, although the list box was set to 5b above: moving the row by code does not change
    // the shown class, and neither does the message with 5, which announces a teacher.
    EXPECT_EQ(w->Model().ShownClass(), Class5a) << "a teacher is ignored";
    BroadcastFormMessage(MsgHauptplanGewechselt, 4, Class5b);
    EXPECT_EQ(w->Model().ShownClass(), Class5b);
    EXPECT_EQ(w->pl0->KLR(), Class5b);

    w->ToggleFollow();
    // With following switched off the same kind of message that worked before must leave the class
    // alone.
    BroadcastFormMessage(MsgHauptplanGewechselt, 4, Class5a);
    EXPECT_EQ(w->Model().ShownClass(), Class5b);
    EXPECT_EQ(platform::fromQString(w->StatusPanels[0]->text()), "Nicht anpassen");
    w->close();
    deletePendingObjects();
    EXPECT_TRUE(w.isNull());
}

TEST_F(OverviewTest, SelectingAUnitFramesItsSlotsInThePlan)
{
    QPointer<TKlasseninfoform> w = ShowPlacementOverview(nullptr, *plan, Class5a, 1);
    ASSERT_FALSE(w.isNull());
    w->SelectRow(0);
    EXPECT_EQ(w->SelectedUnit(), MaMei5a);
    // Slot (2,1) holds one of the mathematics lessons listed in row 0, so it must get the frame.
    const GridCell c = w->pl0->CellOfSlot(slot(2, 1));
    EXPECT_EQ(w->pl0->GetCellColors(c.col, c.row).frameColor, 0x0000FFu);
    EXPECT_EQ(w->pl0->GetCellColors(c.col, c.row).frameWidth, 1);
    EXPECT_EQ(platform::fromQString(w->Button1->text()), FormatUnitText(*plan, MaMei5a) + " durchbl\xE4ttern");

    // The sports coupling steps from 5a's unit to 5b's.
    w->SelectRow(2);
    w->StepThroughCoupling();
    // The next unit of the ring belongs to the other class, so the selection may name a unit that
    // has no row in this table.
    EXPECT_EQ(w->SelectedUnit(), plan->unit(SpBau5a)->Ringnachfolger);
    delete w.data();
}

TEST_F(OverviewTest, TheUnitFilterChoosesTheUnitsShownWhenTheProgramOffersIt)
{
    // Set before the window opens, because the menu item is enabled only when the program provides
    // this function. Returning true accepts the changed set.
    viewServices().chooseUnits = [](tdaten2&, TAuswahlMenge& units, TAuswahlMenge&, TAuswahlMenge&,
                                        TAuswahlMenge&) {
        ClearSet(units);
        IncludeSetMember(MaMei5a, units);
        IncludeSetMember(SpBau5a, units);
        return true;
    };
    QPointer<TKlasseninfoform> w = ShowPlacementOverview(nullptr, *plan, Class5a, 1);
    ASSERT_FALSE(w.isNull());
    ASSERT_TRUE(w->Filterauswahl1->isEnabled());
    w->Filterauswahl1->trigger();
    EXPECT_EQ(w->Model().Mode(), 3);
    std::vector<int> expected{MaMei5a, SpBau5a};
    std::vector<int> shown = w->Model().Units();
    // Sorted on both sides: the test is about which units are shown, not about their order.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    delete w.data();
    viewServices().chooseUnits = {};
}

TEST_F(OverviewTest, APlanWithoutClassesOpensNoWindow)
{
    tdaten2 empty;
    EXPECT_EQ(ShowPlacementOverview(nullptr, empty, 0, 1), nullptr);
}
