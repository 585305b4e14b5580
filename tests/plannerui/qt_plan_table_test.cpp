/*
 * Drives the plan table window against a small plan built in memory: commands and synthetic mouse
 * events go in, and the plan's entries, the grid's cells and the table's model are checked
 * afterwards. The fixture sets up process-wide program state before it opens the table and takes
 * it down in reverse, so tests depend on that order. Scripted answers must be queued before the
 * step that opens the dialog. Changes made to the plan directly reach the grid through a broadcast
 * refresh message. Another test loads plan files through the main window, and the last one reads
 * back the exported workbook and the printed PDF with command line tools.
 */
#include "plannerui/planner_state.h"
#include "plannerui/qt_plan_table.h"
#include "plannerui/qt_korva_main.h"

#include "placement/place_unit.h"
#include "placement/placement_services.h"
#include "placement/plan_commands.h"

#include "planviews/qt_colour_grid.h"
#include "planviews/qt_selection_window.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/form_messages.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/files.h"
#include "platform/open_address.h"
#include "platform/qt_text.h"

#include "printing/qt_print.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

using namespace korva;
using platform::Button;
using testing_support::CoupledPlan;
using testing_support::ScriptedDialogs;
namespace fs = std::filesystem;

namespace {

TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
{
    // Value-initialised, so an empty list gives a set without members; a repeated member leaves
    // the set as it was.
    TAuswahlMenge set{};
    for (std::size_t m : members)
        IncludeSetMember(m, set);
    return set;
}

// Lets Qt delete the windows that closed.
void deleteClosedWindows()
{
    // A window that closes is deleted through a posted event, and no event loop runs here to
    // deliver it. Until this call a QPointer to a closed window is still set, so the tests call it
    // before they check for null. The null receiver means the pending deletions of all objects are
    // carried out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A week of 5 days with 8 periods, three classes; Mei teaches maths in 5a.
class PlanTableWindowTest : public ::testing::Test {
protected:
    PlanTableWindowTest()
    {
        // The state is shared by the whole process, so whatever an earlier test left has to go
        // before the plan is filled and the window reads it.
        ResetProgramState();
        ResetPlacementServices();
        ResetPlannerState();
        // Must exist before the table opens, since the table remembers the undo position it
        // started from and Reset goes back to there.
        CreateUndoRing();
        tdaten2& p = plan();
        // Takes periods 9 and 10 out of use on the five days; RenumberSlots below then works from
        // these kinds and from StundenProTag, so both have to be set first.
        for (std::size_t day = 1; day <= 5; ++day)
            for (std::size_t period = 9; period <= 10; ++period)
                p.Stundenart[day][period] = kStundenartUnbenutzt;
        p.StundenProTag = 8;
        RenumberSlots(p);
        mei = cp.teacher("Mei");
        k5a = cp.klasse("5a");
        k5b = cp.klasse("5b");
        k6a = cp.klasse("6a");
        // The index is taken before the units are reordered, yet the tests use it afterwards. That
        // holds while this is the one unit in the fixture; a unit added here could change its
        // place.
        ma = static_cast<int>(cp.unit(mei, k5a, cp.subject("Ma"), 3));
        ReorderUnitsByCoupling(p);
        // Set before the window opens: the table closes itself when the current plan is not the
        // record it shows.
        programState().AktuellerPlan = &p;
        // Kind 1 makes a table of classes. The three rows follow the set, 5a in grid row 2, 5b in
        // row 3 and 6a in row 4, below two header rows.
        table = ShowPlanTable(nullptr, p, 1, setOf({k5a, k5b, k6a}), false);
    }
    ~PlanTableWindowTest() override
    {
        // The window refers to the plan, the undo ring and the program state, so it goes first.
        // Where a test has already closed it, the QPointer is null and the delete does nothing.
        delete table.data();
        deleteClosedWindows();
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
    }

    tdaten2& plan() { return cp.plan(); }
    int slot(int day, int period) const { return static_cast<int>(cp.slot(day, period)); }
    int classEntry(std::size_t k, int s) { return plan().schoolClass(k)->Plan[static_cast<std::size_t>(s)]; }
    std::string cell(int col, int row) const { return table->raumgrid->Cells(col, row); }

    // Sends one press or release to the centre of a cell. The event goes straight to the viewport,
    // so its handler has run when this returns. A drag in these tests is a press in one cell and a
    // release in another, without a move between them.
    void mouse(QEvent::Type type, Qt::MouseButton button, int col, int row)
    {
        // The cell's rectangle is in viewport coordinates; the centre keeps clear of the border
        // lines, which differ in width.
        const GridRect r = table->raumgrid->CellRect(col, row);
        const QPointF at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
        // The argument after the changed button is the set of buttons still held after the event,
        // hence none on a release.
        QMouseEvent event(type, at, table->raumgrid->viewport()->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(table->raumgrid->viewport(), &event);
    }

    // Declared before the plan and the table, so it is destroyed after them and can still answer
    // while they go.
    ScriptedDialogs dialogs;
    CoupledPlan cp;
    std::size_t mei = 0, k5a = 0, k5b = 0, k6a = 0;
    int ma = 0;
    // Turns null by itself when Qt deletes the window, which is how the tests see that a table has
    // closed.
    QPointer<TPlanTabForm> table;
};

// The column count is one name column plus five days times the periods shown: 1 + 5 * 6 = 31 at
// the start, 1 + 5 * 8 = 41 at the most and 1 + 5 * 7 = 36 after one step back.
TEST_F(PlanTableWindowTest, ThreeClassesShowSixSlotColumnsADayAndStundenPlusAddsThem)
{
    ASSERT_TRUE(table);
    EXPECT_EQ(platform::fromQString(table->windowTitle()), "Plantabelle");
    EXPECT_EQ(table->raumgrid->GetColCount(), 31);
    EXPECT_EQ(table->raumgrid->GetRowCount(), 5);
    EXPECT_EQ(cell(0, 4), "6a");
    EXPECT_EQ(cell(1, 0), "Mo");
    // Monday takes columns 1 to 6, so Tuesday starts at 7.
    EXPECT_EQ(cell(7, 0), "Di");
    EXPECT_EQ(table->raumgrid->ColLine(7).width, 2) << "a line before every day";

    table->StundenPLusBtn->trigger();
    table->StundenPLusBtn->trigger();
    EXPECT_EQ(table->raumgrid->GetColCount(), 41);
    // With eight periods a day, column 8 is Monday's last; before the two steps it belonged to
    // Tuesday.
    EXPECT_EQ(cell(8, 1), "8");
    // The plan has eight periods a day, so a third step finds nothing more to show and the count
    // stays at 41.
    table->StundenPLusBtn->trigger();
    EXPECT_EQ(table->raumgrid->GetColCount(), 41);
    table->StundenMinusBtn->trigger();
    EXPECT_EQ(table->raumgrid->GetColCount(), 36);

    // The table of classes offers a new choice and no adjustment to the main plan.
    EXPECT_TRUE(table->NeuSpeedBtn->isEnabled());
    EXPECT_FALSE(table->AutomatischeAnpassung1->isVisible());
    EXPECT_FALSE(table->TauschSpeedbtn->isEnabled());
}

// Follows one lesson through the class's plan, the teacher's plan, the grid text and the unit's
// count of placed lessons, which have to agree after setting, deleting and undoing.
TEST_F(PlanTableWindowTest, SettingDeletingAndUndoingACellGoThroughThePlacing)
{
    const int s = slot(2, 3);
    // Asked of the model because slots and columns number differently: the plan has eight periods
    // a day, the window shows six. Tuesday's third period is column 1 + 6 + 2 = 9.
    const int col = table->Model().ColumnOfSlot(s);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, col, 2);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, col, 2);
    // The click selects the cell that the set and delete commands below work on.
    EXPECT_EQ(platform::fromQString(table->StatusPanels[1]->text()), "5a    Di3");

    table->SetSpeedbtn->trigger();
    // The menu lists the lessons that can be set at the cell. The class has a single unit, so a
    // single entry is expected, and the index in the next line relies on that.
    ASSERT_EQ(table->SettingMenu()->actions().size(), 1);
    table->SettingMenu()->actions()[0]->trigger();
    table->SettingMenu()->close();
    EXPECT_EQ(classEntry(k5a, s), ma);
    EXPECT_EQ(plan().teacher(mei)->Plan[static_cast<std::size_t>(s)], ma);
    EXPECT_EQ(cell(col, 2), "Mei");
    EXPECT_EQ(plan().unit(static_cast<std::size_t>(ma))->Verplant, 1);

    table->delspeedbtn->trigger();
    EXPECT_EQ(classEntry(k5a, s), 0);
    EXPECT_EQ(cell(col, 2), "");

    // The first undo takes back the deletion, the second the setting, so the lesson reappears
    // before it goes for good.
    table->UndoSpeedBtn->trigger();
    EXPECT_EQ(classEntry(k5a, s), ma);
    EXPECT_EQ(cell(col, 2), "Mei");
    table->UndoSpeedBtn->trigger();
    EXPECT_EQ(classEntry(k5a, s), 0);
    EXPECT_EQ(plan().unit(static_cast<std::size_t>(ma))->Verplant, 0);
    table->UndoSpeedBtn->trigger(); // nothing left since the table opened
    EXPECT_EQ(classEntry(k5a, s), 0);
}

// The lesson is placed by a direct call and not through the window, so it also shows what Reset
// counts as its own: everything recorded since the table opened.
TEST_F(PlanTableWindowTest, ALessonDraggedAlongItsRowMovesAndResetTakesItBack)
{
    ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, ma, static_cast<std::uint8_t>(slot(1, 1)), true, 1, programState().Settings));
    // The direct placing does not go through the table, so the grid is refreshed by message before
    // its cells are read.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    EXPECT_EQ(cell(1, 2), "Mei");
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 2);
    // From column 1 to column 4 in 5a's row: Monday's first period to Monday's fourth.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 4, 2);
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), 0);
    EXPECT_EQ(classEntry(k5a, slot(1, 4)), ma);
    EXPECT_EQ(cell(4, 2), "Mei");
    // Another row is not accepted.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 4, 2);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 4, 3);
    EXPECT_EQ(classEntry(k5b, slot(1, 4)), 0);

    // The answer is queued before the command, because the question is asked while the trigger is
    // still running. The literal is split after \xFC, as the following "c" would otherwise be read
    // as another hex digit.
    dialogs.answer(Button::Yes, "Wirklich alles r\xFC" "ckg\xE4ngig machen?");
    table->ResetSpeedbtn->trigger();
    EXPECT_EQ(classEntry(k5a, slot(1, 4)), 0);
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), 0) << "the placing made elsewhere after the table opened goes too";
    // The undo position is back where the table found it, so a further undo from the table has
    // nothing to take.
    EXPECT_EQ(programState().UndoPosition, table->Model().UndoStart());
}

TEST_F(PlanTableWindowTest, ARowMarkedOnItsNameIsLockedWholeAfterTheQuestion)
{
    mouse(QEvent::MouseButtonPress, Qt::RightButton, 0, 3);
    // Rows are counted from 1 below the two header rows, so grid row 3 is row 2 of the model. 0
    // stands for no mark, as the last check shows.
    EXPECT_EQ(table->Model().MarkedRow(), 2);
    dialogs.answer(Button::Yes, "5b wirklich sperren?");
    table->LockCommand();
    // Runs over all slots of the plan and not over the shown columns, so the lock has to reach
    // periods 7 and 8 as well.
    for (int s = 1; s <= plan().SlotZahl; ++s)
        ASSERT_EQ(classEntry(k5b, s), kEintragBlockiert) << s;
    EXPECT_EQ(cell(1, 3), "----");
    EXPECT_EQ(table->Model().MarkedRow(), 0);
}

// One booking moves back and forth between two rooms in a long chain, so each part relies on the
// room the part before it left. R1 is grid row 2 and R2 is row 3; the slot is Monday's first
// period, column 1.
TEST_F(PlanTableWindowTest, TwoMarkedRoomsAreSwappedAndABookingDraggedBack)
{
    const std::size_t r1 = cp.room("R1"), r2 = cp.room("R2");
    const auto s = static_cast<std::size_t>(slot(1, 1));
    ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, ma, static_cast<std::uint8_t>(s), true, 1, programState().Settings));
    AssignRoomAtSlot(plan(), r1, mei, s, 0, 0);
    // The room has 30 places for a unit of 20 pupils, so its size is no obstacle to moving the
    // lesson there.
    plan().room(r2)->Platzzahl = 30;
    plan().unit(static_cast<std::size_t>(ma))->Schuelersumme = 20;
    // Rebuilds the open window with kind 3, a table of rooms. The classes' rows are gone from here
    // on.
    table->BuildTable(3, {}, {}, setOf({r1, r2}), true);
    ASSERT_EQ(cell(1, 2), "Mei");

    // Two marks of one slot in room rows enable the swap.
    EXPECT_FALSE(table->TauschSpeedbtn->isEnabled());
    table->CellClicked(1, 2);
    table->MarkCommand();
    // One mark is not enough for a swap; it takes the second, in the same column.
    EXPECT_FALSE(table->TauschSpeedbtn->isEnabled());
    table->CellClicked(1, 3);
    table->MarkCommand();
    ASSERT_TRUE(table->TauschSpeedbtn->isEnabled());
    table->TauschSpeedbtn->trigger();
    // Both rooms are checked: the booking has to leave R1 as well as arrive in R2.
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), mei, s, r2));
    EXPECT_FALSE(IsRoomOfTeacherAtSlot(plan(), mei, s, r1));
    EXPECT_EQ(cell(1, 3), "Mei");
    EXPECT_EQ(cell(1, 2), "");
    EXPECT_FALSE(table->TauschSpeedbtn->isEnabled()) << "the swap uses up the marks";
    // Marks cleared by a row mark or an undo leave nothing to swap.
    for (const bool byUndo : {false, true}) {
        table->CellClicked(1, 2);
        table->MarkCommand();
        table->CellClicked(1, 3);
        table->MarkCommand();
        ASSERT_TRUE(table->TauschSpeedbtn->isEnabled());
        if (byUndo) {
            table->UndoCommand();
            table->TauschSpeedbtn->trigger(); // a disabled action does nothing
            EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), mei, s, r1)) << "the undo took the swap back";
        } else {
            mouse(QEvent::MouseButtonPress, Qt::RightButton, 0, 2);
            // A second press on the name takes the row mark off. The cell marks do not come back
            // with it, so the swap stays disabled.
            mouse(QEvent::MouseButtonPress, Qt::RightButton, 0, 2); // and the row mark off again
        }
        EXPECT_FALSE(table->TauschSpeedbtn->isEnabled());
    }
    ASSERT_TRUE(IsRoomOfTeacherAtSlot(plan(), mei, s, r1));
    SwapRoomsAtSlot(plan(), mei, 0, true, s, r2, r1); // back to R2 for the drags below
    // The swap above went directly to the plan, so the table has to be told before the drags start
    // from its cells.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);

    // The booking dragged within its column goes back to R1; across columns nothing happens.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 3);
    // Released one column to the right and one row up: the slot differs, so the drag is refused
    // although the target is a room row.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 2, 2);
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), mei, s, r2));
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 3);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 1, 2);
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), mei, s, r1));
    EXPECT_EQ(cell(1, 2), "Mei");
    table->UndoCommand();
    // A single undo is enough to bring the booking back to R2, where the next drag picks it up.
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), mei, s, r2)) << "the drag is one action";

    // In multiple occupancy the booking is added to the room's users.
    EXPECT_EQ(table->Label1->text(), platform::toQString(" Raummodus: Einfachbelegung "));
    table->SpeedButton1->trigger();
    EXPECT_TRUE(table->MultipleOccupancy());
    EXPECT_EQ(table->Label1->text(), platform::toQString(" Raummodus: Mehrfachbelegung "));
    const std::size_t sch = cp.teacher("Sch");
    const int sp = static_cast<int>(cp.unit(sch, k5b, cp.subject("Sp"), 2));
    ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5b), 1, sp, static_cast<std::uint8_t>(s), true, 1, programState().Settings));
    // A second teacher now uses R1 in the same slot. Mei's booking is still in R2, so dragging it
    // up makes two users of R1.
    AssignRoomAtSlot(plan(), r1, sch, s, 0, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, 1, 3);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 1, 2);
    EXPECT_EQ(GetRoomOccupantCount(plan(), r1, s), 2);
    // The asterisk at the end of the text marks a room with more than one user.
    EXPECT_EQ(cell(1, 2).back(), '*');

    // The room-swap tests are switched for every table, and the caption says what a click does.
    programState().Settings.Raumtausch = true;
    table->ToggleRoomSwapTests();
    EXPECT_FALSE(programState().Settings.Raumtausch);
    EXPECT_EQ(table->Raumtausch->text(), platform::toQString("Tests beim Raumtausch aktivieren"));
    table->Raumtausch->trigger();
    EXPECT_TRUE(programState().Settings.Raumtausch);
    EXPECT_EQ(table->Raumtausch->text(), platform::toQString("Tests beim Raumtausch ausschalten"));
}

// Records the main-plan requests of the table.
class ShowRequests : public platform::FormWindow<QWidget> {
public:
    // Being a form window it receives broadcasts like the others, and it keeps both parameters in
    // order of arrival. It hears messages just while it exists, so it has to be created before the
    // click under test.
    ShowRequests()
    {
        onFormMessage(MsgKLZeigen, [this](platform::FormMessage& m) { seen.push_back({m.wparam, m.lparam}); });
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> seen;
};

// The second table has kind 4: a class and its teachers, replaced as the main plan changes. The
// fixture's own table stays open beside it and receives the same broadcasts.
TEST_F(PlanTableWindowTest, AClassTableFollowsTheMainPlanWhileAdjustingIsOn)
{
    const std::size_t sch = cp.teacher("Sch");
    // Gives 5b a teacher of its own, so that following to 5b has to replace Mei's row by one for
    // Sch.
    cp.unit(sch, k5b, cp.subject("De"), 2);
    QPointer<TPlanTabForm> follows = ShowPlanTableForSets(nullptr, plan(), 4, setOf({k5a}), setOf({mei}), {}, false);
    ASSERT_TRUE(follows);
    EXPECT_FALSE(follows->NeuSpeedBtn->isEnabled());
    EXPECT_TRUE(follows->AutomatischeAnpassung1->isVisible());

    BroadcastFormMessage(MsgHauptplanGewechselt, 5, static_cast<std::int32_t>(mei)); // a teacher: not for this kind
    EXPECT_EQ(follows->Model().Rows().front().entity, k5a);
    BroadcastFormMessage(MsgHauptplanGewechselt, 4, static_cast<std::int32_t>(k5b));
    // Two rows: 5b as kind 1, a class, and Sch as kind 2, a teacher. Mei does not teach 5b and is
    // gone.
    ASSERT_EQ(follows->Model().RowCount(), 2);
    EXPECT_EQ(follows->Model().Rows()[0], (PlanTableRow{static_cast<std::uint16_t>(k5b), 1}));
    EXPECT_EQ(follows->Model().Rows()[1], (PlanTableRow{static_cast<std::uint16_t>(sch), 2}));
    EXPECT_EQ(follows->raumgrid->GetCellColors(0, 2).background, programState().Colors.pcPlTabZeile1);

    // A click on a cell asks the main plan to show the row's plan at that slot.
    ShowRequests requests;
    // Column 3 is Monday's third period, and grid row 2 is the first row, now 5b.
    follows->CellClicked(3, 2);
    ASSERT_EQ(requests.seen.size(), 1u);
    // The first parameter is 256 plus the slot, the second the number of the row's class.
    EXPECT_EQ(requests.seen[0], (std::pair<std::uint32_t, std::int32_t>{256u + static_cast<std::uint32_t>(slot(1, 3)),
                                                                         static_cast<std::int32_t>(k5b)}));

    // Switching the adjustment off cuts both directions: the next broadcast leaves 5b in place,
    // and the next click adds no request to the one recorded.
    follows->ToggleAdjusting();
    EXPECT_EQ(platform::fromQString(follows->StatusPanels[0]->text()), "Keine Plananpassung");
    BroadcastFormMessage(MsgHauptplanGewechselt, 4, static_cast<std::int32_t>(k5a));
    EXPECT_EQ(follows->Model().Rows().front().entity, k5b);
    follows->CellClicked(3, 2);
    EXPECT_EQ(requests.seen.size(), 1u);
    // The fixture deletes its own table and knows nothing of this one, so it has to go here, while
    // the plan still exists.
    delete follows.data();
}

// The window is asked to close by message alone and no dialog is scripted, so it goes without a
// question.
TEST_F(PlanTableWindowTest, TheTableClosesWhenThePlansAreToBeReplaced)
{
    BroadcastFormMessage(MsgPlantabellenSchliessen, 0, 0);
    deleteClosedWindows();
    EXPECT_TRUE(table.isNull());
}

// The record keeps its address while its contents change, so comparing plan pointers would not
// notice the reload. The table has to find out from its rows that a class is gone before it reads
// a freed class record.
TEST_F(PlanTableWindowTest, AReloadedPlanWithoutARowsClassClosesTheTableWithoutReadingIt)
{
    // The record is emptied and refilled as loading does: the old class records are freed.
    FreePlanData(plan());
    InitPlanData(plan());
    cp.teacher("Neu");
    // One class for a table of three rows, so at least two rows have no class any more.
    cp.klasse("7a");
    // Queued before the refresh, since the table reports the invalid entry while it handles the
    // message.
    dialogs.answer(Button::Ok, "Ung\xFCltiger Eintrag in Tabelle!\rDie Tabelle wird geschlossen!");
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    deleteClosedWindows();
    EXPECT_TRUE(table.isNull());
}

// Here the old record is intact and its classes still exist; what closes the table is that the
// program's current plan is a different record.
TEST_F(PlanTableWindowTest, AnotherOpenPlanRecordClosesTheTable)
{
    tdaten2 other;
    programState().AktuellerPlan = &other;
    dialogs.answer(Button::Ok, "Ung\xFCltiger Eintrag in Tabelle!");
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    deleteClosedWindows();
    EXPECT_TRUE(table.isNull());
    // The local record ends with this test, so the program state must not go on pointing to it.
    programState().AktuellerPlan = &plan();
}

TEST_F(PlanTableWindowTest, DisplayModesAndTheirSettingsSurviveReopening)
{
    testing_support::TempDir dir;
    auto ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
    // The program state holds a bare pointer, while the test owns the file. It is set before the
    // table closes, because the settings are written then.
    programState().MainIniFile = ini.get();
    table->SetSymbolModeCommand(3);
    table->SetBelowCommand(true);
    table->close();
    deleteClosedWindows();
    // 131 is 128 + 3, with mode 3 chosen and the lines set below each other; both come back when
    // the table is reopened.
    EXPECT_EQ(ini->ReadInteger("Plantabelle", "Symbole", 0), 131);
    table = ShowPlanTable(nullptr, plan(), 1, setOf({k5a}), false);
    EXPECT_EQ(table->Model().SymbolMode(), 3);
    EXPECT_TRUE(table->Untereinander->isChecked());
    // The step goes from 3 to 4, the highest mode; a further one leaves it at 4.
    table->SymbolPlusBtn->trigger();
    EXPECT_EQ(table->Model().SymbolMode(), 4);
    table->SymbolPlusBtn->trigger();
    EXPECT_EQ(table->Model().SymbolMode(), 4);
    // The ini file ends with the test body, before the fixture's destructor runs. The table is
    // therefore deleted here and the pointer cleared, so that neither outlives the file.
    delete table.data();
    programState().MainIniFile = nullptr;
}

// The main window's open command closes the table before the new plan replaces the old one.
TEST(PlanTableMainWindowTest, OpeningAnotherPlanFileClosesTheTables)
{
    const fs::path example = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";
    testing_support::TempDir dir;
    // Both this and the program folder below hold for the whole process, so they are put back at
    // the end for the tests that follow.
    const fs::path folder = fs::current_path();
    platform::setProgramFolderForTests(dir.path());
    ResetPlannerState();
    ScriptedDialogs dialogs;
    const fs::path first = dir / "eins.BAL", second = dir / "zwei.BAL";
    // Two copies of one plan under different names: the tables have to close because a file is
    // opened, not because its contents differ.
    fs::copy_file(example, first);
    fs::copy_file(example, second);
    {
        auto form = std::make_unique<TForm1>(first.string(), [] { return std::chrono::steady_clock::now(); });
        // Calls the timer's handler directly instead of waiting for it; the first plan is loaded
        // when it returns.
        form->starttimerTimer();
        ASSERT_NE(programState().AktuellerPlan, nullptr);
        ASSERT_GE(programState().AktuellerPlan->KlassenZahl, 3);
        // The handler plays the user in the selection window: it gets the window as an untyped
        // pointer, clicks the first three positions and accepts. It is registered before the
        // command, as the window is modal and the trigger does not return until it is answered.
        dialogs.answerModal("TKLR_ein", [](void* w) {
            auto& selection = *static_cast<TKLR_ein*>(w);
            for (int k = 1; k <= 3; ++k)
                selection.ClickPosition(1, k);
            return int(QDialog::Accepted);
        });
        form->command(QString::fromUtf8("Stundenpl\u00E4ne/Pl\u00E4ne als Tabelle/Klassen"))->trigger();
        // The command does not hand back the table it opened, so it is looked up among the
        // application's top level windows.
        QPointer<TPlanTabForm> opened;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TPlanTabForm*>(w))
                opened = t;
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->Model().RowCount(), 3);

        dialogs.answerModal("OpenDialog1", [&](void* window) {
            static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(second.string()));
            return int(QDialog::Accepted);
        });
        dialogs.answer(Button::Ok, "Beim Nachladen eines neuen Planes wird");
        // The plan is replaced within this call, so a table still open would be left with rows of
        // the old plan.
        form->OpenCommand(0);
        deleteClosedWindows();
        EXPECT_TRUE(opened.isNull());
    }
    platform::setProgramFolderForTests({});
    fs::current_path(folder);
}

} // namespace

namespace {

// Runs a shell command and returns what it writes to standard output, read in blocks until the
// end. The result is empty when the command cannot be started; its exit status is not looked at.
// Paths are put in single quotes by the callers.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Finds a menu entry by its exact caption, since the window offers no member for it here; null if
// none matches, so callers assert before they trigger it.
QAction* actionNamed(QWidget& window, const char* text)
{
    for (QAction* a : window.findChildren<QAction*>())
        if (platform::fromQString(a->text()) == text)
            return a;
    return nullptr;
}

} // namespace

TEST_F(PlanTableWindowTest, TheTableGoesToAWorkbookAndToThePrinter)
{
    // Lessons without a room in the first and the last period shown, and one in the last period
    // of the day, which the window does not show.
    for (const auto& [day, period] : {std::pair{1, 1}, std::pair{5, 6}, std::pair{5, 8}})
        ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, ma, static_cast<std::uint8_t>(slot(day, period)), true, 1, programState().Settings));
    // Mode 4 writes teacher and subject into a cell, the "Mei Ma" looked for in the workbook.
    table->SetSymbolModeCommand(4);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    ASSERT_EQ(table->Model().PeriodsPerDay(), 6);
    testing_support::TempDir dir;
    const fs::path workbook = dir / "tabelle.xlsx";
    std::vector<std::string> opened;
    // Replaces the program that would open the finished workbook by one that notes the address and
    // reports success. It refers to a local list, so the previous opener is put back right after
    // the export.
    const auto previous = platform::setAddressOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    std::string suggested;
    dialogs.answerModal("ExcelExportDatei", [&](void* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        if (!dialog->selectedFiles().isEmpty())
            suggested = platform::fromQString(dialog->selectedFiles().first());
        dialog->selectFile(QString::fromStdString(workbook.string()));
        return static_cast<int>(QDialog::Accepted);
    });
    QAction* excel = actionNamed(*table, "Tabelle nach Excel exportieren");
    ASSERT_TRUE(excel);
    ASSERT_TRUE(excel->isEnabled());
    excel->trigger();
    platform::setAddressOpener(previous);
    ASSERT_TRUE(fs::exists(workbook)) << dialogs.transcript();
    EXPECT_NE(suggested.find("Plantabelle.xlsx"), std::string::npos) << suggested;
    EXPECT_NE(commandOutput("unzip -p '" + workbook.string() + "' xl/workbook.xml").find("<sheet name=\"Tabelle\""),
              std::string::npos);
    const std::string strings = commandOutput("unzip -p '" + workbook.string() + "' xl/sharedStrings.xml");
    for (const char* text : {"<t>Mo</t>", "<t>Fr</t>", "<t>5a</t>", "<t>6a</t>", "<t>Mei Ma</t>"})
        EXPECT_NE(strings.find(text), std::string::npos) << text << "\n" << strings;
    EXPECT_EQ(strings.find("Mei Ma </t>"), std::string::npos) << "a lesson without room ends with its subject";
    // The periods the window shows are the columns: 30 slots after the names, Friday's period 6
    // the last, with 5a's lesson in it.
    const std::string sheet = commandOutput("unzip -p '" + workbook.string() + "' xl/worksheets/sheet1.xml");
    // The sheet's columns are the grid's, counted from A. Friday's period 6 is grid column 1 + 4 *
    // 6 + 5 = 30, and with A for column 0 that is AE. Sheet rows start at 1, so 5a's grid row 2 is
    // row 3. AF would be a 31st slot.
    EXPECT_NE(sheet.find("r=\"AE2\""), std::string::npos) << "the column of Friday's period 6";
    EXPECT_NE(sheet.find("<c r=\"AE3\""), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"B3\""), std::string::npos);
    EXPECT_EQ(sheet.find("r=\"AF2\""), std::string::npos) << "no column for the periods not shown";
    // The export must leave the window as it was, with six periods and 31 columns.
    EXPECT_EQ(table->Model().PeriodsPerDay(), 6);
    EXPECT_EQ(table->raumgrid->GetColCount(), 31);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("tabelle.xlsx"), std::string::npos);
    EXPECT_TRUE(dialogs.messages().empty()) << "the workbook shown says enough: " << dialogs.transcript();

    // Where no program opens the workbook, the user is told where it went.
    const auto none = platform::setAddressOpener([](const std::string&) { return false; });
    // The first export left the file there; without removing it the check below would pass even if
    // nothing were written.
    fs::remove(workbook);
    dialogs.answerModal("ExcelExportDatei", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(workbook.string()));
        return static_cast<int>(QDialog::Accepted);
    });
    dialogs.answer(Button::Ok, "Die Tabelle wurde in die Datei\r" + workbook.string() + "\rgeschrieben.");
    excel->trigger();
    platform::setAddressOpener(none);
    EXPECT_TRUE(fs::exists(workbook));
    // All queued answers have been used, so the message with the path really appeared.
    EXPECT_EQ(dialogs.pending(), 0u);

    // A workbook that cannot be written is said so in German.
    dialogs.answerModal("ExcelExportDatei", [&](void* w) {
        // The folder "fehlt" is never created, so the file cannot be written there.
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString((dir / "fehlt" / "x.xlsx").string()));
        return static_cast<int>(QDialog::Accepted);
    });
    dialogs.answer(Button::Ok, "Fehler beim Speichern");
    excel->trigger();

    // Printing goes to the program's printer, here a PDF file.
    const fs::path pdf = dir / "tabelle.pdf";
    // The printer is shared by the program, so the PDF output is set before the command and the
    // file name cleared after it.
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(QString::fromStdString(pdf.string()));
    QAction* landscape = actionNamed(*table, "Querformat");
    ASSERT_TRUE(landscape);
    landscape->trigger();
    ProgramPrinter().setOutputFileName(QString());
    ASSERT_TRUE(fs::exists(pdf));
    // The text is taken from the PDF again, so the check covers what was drawn on the page: days,
    // class names and the page label.
    const std::string text = commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* part : {"Mo", "Fr", "5a", "5b", "6a", "Seite"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}
