/*
 * Tests the plan table, a grid with classes, teachers or rooms as rows and the periods of the week
 * as columns, and the commands that edit the plan through it. A PlanTableModel is built over a
 * small coupled plan and fills a ColourGridModel, whose cells are compared. The edit commands
 * change the plan itself, so their results are read from the plan entries and then often taken
 * back through the undo ring. The ring and the program state are global, so the fixture sets them
 * up and clears them around each test. Answers to the expected questions are given to
 * ScriptedDialogs beforehand.
 */
#include "plannerui/plan_table_logic.h"
#include "plannerui/plan_table_model.h"

#include "placement/place_unit.h"
#include "placement/placement_services.h"
#include "placement/plan_commands.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "planviews/colour_grid_model.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korva;
using platform::Button;
using testing_support::CoupledPlan;
using testing_support::ScriptedDialogs;

namespace {

TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
{
    TAuswahlMenge set{};
    for (std::size_t m : members)
        IncludeSetMember(m, set);
    return set;
}

// A week of 5 days with 8 periods; Mei teaches maths in 5a, Sch and Bau a coupled sport lesson
// of 5b and 6a; the rooms R1 and R2.
class PlanTableTest : public ::testing::Test {
protected:
    PlanTableTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        CreateUndoRing();
        tdaten2& p = plan();
        // Periods 9 and 10 of each day are switched off so that 8 remain. RenumberSlots has to
        // follow, because the slot numbers depend on which periods are in use.
        for (std::size_t day = 1; day <= 5; ++day)
            for (std::size_t period = 9; period <= 10; ++period)
                p.Stundenart[day][period] = kStundenartUnbenutzt;
        p.StundenProTag = 8;
        RenumberSlots(p);
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        bau = cp.teacher("Bau");
        k5a = cp.klasse("5a");
        k5b = cp.klasse("5b");
        k6a = cp.klasse("6a");
        r1 = cp.room("R1");
        r2 = cp.room("R2");
        ma = static_cast<int>(cp.unit(mei, k5a, cp.subject("Ma"), 3));
        const std::size_t sp = cp.subject("Sp");
        sp1 = static_cast<int>(cp.unit(sch, k5b, sp, 2));
        sp2 = static_cast<int>(cp.unit(bau, k6a, sp, 2));
        cp.couple({static_cast<std::size_t>(sp1), static_cast<std::size_t>(sp2)});
        ReorderUnitsByCoupling(p);
        // The tests place the coupled sport lesson through its lead unit, so sp1 is set to that
        // unit once the units are in their final order.
        sp1 = static_cast<int>(FindCouplingLeadUnit(p, static_cast<std::size_t>(sp1)));
        programState().AktuellerPlan = &p;
        // Drops whatever the setup recorded, so that undo in a test begins with an empty ring.
        ClearUndoRing();
    }
    ~PlanTableTest() override
    {
        FreeUndoRing();
        // programState() outlives the fixture, so its pointer to the plan of this test must not
        // stay behind.
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
    }

    tdaten2& plan() { return cp.plan(); }
    int slot(int day, int period) const { return static_cast<int>(cp.slot(day, period)); }
    // Reads the entry from the plan, not from the table: a unit number, 0 for an empty slot, or a
    // marker such as kEintragBlockiert.
    int classEntry(std::size_t k, int s) { return plan().schoolClass(k)->Plan[static_cast<std::size_t>(s)]; }
    int teacherEntry(std::size_t t, int s) { return plan().teacher(t)->Plan[static_cast<std::size_t>(s)]; }
    // A failed ASSERT_TRUE leaves only this helper, so the calling test still runs on with the
    // lesson missing.
    void place(std::size_t klasse, int unit, int s)
    {
        ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(klasse), 1, unit, static_cast<std::uint8_t>(s), true, 1, programState().Settings));
    }
    // The first argument of Build chooses the rows: 1 gives classes, 3 rooms, 5 teachers above
    // classes, and 6 classes above teachers. The three sets hold the classes, teachers and rooms
    // in that order.
    PlanTableModel classTable()
    {
        PlanTableModel table(plan());
        table.Build(1, setOf({k5a, k5b, k6a}), {}, {}, true);
        return table;
    }

    ScriptedDialogs dialogs;
    CoupledPlan cp;
    std::size_t mei = 0, sch = 0, bau = 0, k5a = 0, k5b = 0, k6a = 0, r1 = 0, r2 = 0;
    int ma = 0, sp1 = 0, sp2 = 0;
};

TEST_F(PlanTableTest, ThreeClassesOnAFiveByEightWeekShowSixPeriodsADayAndMoreOnRequest)
{
    PlanTableModel table = classTable();
    ColourGridModel grid;
    table.FillGrid(grid, true);
    EXPECT_EQ(table.RowCount(), 3);
    // 5 days of 6 periods make 30 table columns. The grid has one title column more, hence 31, and
    // two title rows for day and period above the three classes, hence 5 rows.
    EXPECT_EQ(table.ColumnCount(), 30);
    EXPECT_EQ(grid.GetColCount(), 31);
    EXPECT_EQ(grid.GetRowCount(), 5);
    // Day by day: Monday's first six periods, then Tuesday's.
    EXPECT_EQ(table.SlotOfColumn(1), slot(1, 1));
    EXPECT_EQ(table.SlotOfColumn(6), slot(1, 6));
    EXPECT_EQ(table.SlotOfColumn(7), slot(2, 1));
    EXPECT_EQ(grid.Cells(7, 0), "Di");
    EXPECT_EQ(grid.Cells(7, 1), "1");
    EXPECT_EQ(grid.Cells(0, 2), "5a");
    // A line stands at the first column of each day except Monday: 6 + 1 = 7, then 13, 19 and 25.
    EXPECT_EQ(table.DayLineColumns(), (std::vector<int>{7, 13, 19, 25}));

    // Each successful call adds one period to every day, so two calls lead from 6 to 8 periods and
    // to 5 * 8 = 40 columns.
    EXPECT_TRUE(table.MorePeriods());
    EXPECT_TRUE(table.MorePeriods());
    EXPECT_EQ(table.ColumnCount(), 40);
    EXPECT_EQ(table.SlotOfColumn(8), slot(1, 8));
    EXPECT_EQ(table.DayLineColumns(), (std::vector<int>{9, 17, 25, 33}));
    EXPECT_FALSE(table.MorePeriods()) << "the plan has 8 periods";
    EXPECT_EQ(table.ColumnCount(), 40);
    // The loop ends because FewerPeriods refuses to go below one period a day; starting from 8 it
    // succeeds seven times.
    while (table.FewerPeriods()) {
    }
    EXPECT_EQ(table.PeriodsPerDay(), 1);
    EXPECT_EQ(table.ColumnCount(), 5);
    EXPECT_FALSE(table.FewerPeriods());
}

TEST_F(PlanTableTest, ADayWithoutAPeriodLeavesOutItsColumnButKeepsTheDayLines)
{
    plan().Stundenart[2][3] = kStundenartUnbenutzt;
    // Has to come after the change of Stundenart and before the table is built, so that the
    // columns and slot() rest on the same numbering.
    RenumberSlots(plan());
    PlanTableModel table = classTable();
    // Tuesday loses one of its six columns, so 29 remain. It still begins at column 7, and after
    // periods 1 and 2 in columns 7 and 8, column 9 already shows period 4.
    EXPECT_EQ(table.ColumnCount(), 29);
    EXPECT_EQ(table.SlotOfColumn(9), slot(2, 4));
    EXPECT_EQ(table.DayLineColumns().front(), 7);
}

TEST_F(PlanTableTest, CellTextsByDisplayMode)
{
    place(k5a, ma, slot(1, 1));
    place(k5b, sp1, slot(1, 2));
    ASSERT_TRUE(BlockSlot(plan(), 1, k5a, static_cast<std::size_t>(slot(1, 3))).changed);
    PlanTableModel table(plan());
    // Kind 6 puts the classes first, so grid rows 2 and 3 are 5a and 5b, and row 4 is the teacher
    // Sch.
    table.Build(6, setOf({k5a, k5b}), setOf({sch}), {}, true);
    ColourGridModel grid;
    struct Case {
        int mode;
        std::string lesson, coupled, locked, teacherRow;
    };
    // Mode 1 only tells a single lesson (x) from a coupled one (X), mode 2 names the teacher or
    // class, and mode 3 adds the subject. The star marks a coupling, and a locked slot shows one
    // dash in mode 1 and four in the other two.
    const Case cases[] = {
        {1, "x", "X", "-", "X"},
        {2, "Mei", "*Sch", "----", "*5b"},
        {3, "Mei Ma", "*Sch Sp", "----", "*5b Sp"},
    };
    for (const Case& c : cases) {
        table.SetSymbolMode(c.mode);
        table.FillGrid(grid, true);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(grid.Cells(1, 2), c.lesson);
        EXPECT_EQ(grid.Cells(2, 3), c.coupled);
        EXPECT_EQ(grid.Cells(3, 2), c.locked);
        EXPECT_EQ(grid.Cells(2, 4), c.teacherRow);
        EXPECT_EQ(grid.Cells(4, 2), "");
    }
    // In mode 4 a teacher row names the class without the coupling's star.
    table.SetSymbolMode(4);
    table.FillGrid(grid, true);
    // Only the beginning is compared; the text that may follow the class name is left open and
    // printed on failure.
    EXPECT_EQ(grid.Cells(2, 4).rfind("5b", 0), 0u) << grid.Cells(2, 4);
}

TEST_F(PlanTableTest, ARoomWithTwoUsersShowsTheFirstFollowedByAStar)
{
    place(k5a, ma, slot(1, 1));
    place(k5b, sp1, slot(1, 2));
    AssignRoomAtSlot(plan(), r1, mei, static_cast<std::size_t>(slot(1, 1)), 3, 0);
    AssignRoomAtSlot(plan(), r2, sch, static_cast<std::size_t>(slot(1, 2)), 3, 0);
    // The sport lesson is coupled, so Sch and Bau both teach at (1,2) and can both be booked into
    // R2.
    AssignRoomAtSlot(plan(), r2, bau, static_cast<std::size_t>(slot(1, 2)), 3, 0);
    PlanTableModel table(plan());
    table.Build(3, {}, {}, setOf({r1, r2}), true);
    ColourGridModel grid;
    table.FillGrid(grid, true);
    EXPECT_EQ(grid.Cells(1, 2), "Mei");
    // In a room row the cell value is the number of the teacher shown, which NextRoomUser takes
    // below as its starting point.
    EXPECT_EQ(grid.GetCellValue(1, 2), static_cast<int>(mei));
    EXPECT_EQ(grid.Cells(2, 3).back(), '*');
    EXPECT_NE(table.CellContentText(3, static_cast<int>(r2), slot(1, 2)).find(" | "), std::string::npos);

    // "Nächste Lehrkraft anzeigen" goes round the users of the room and the cell keeps the
    // chosen one when the grid is filled again without a refresh.
    const int s2 = slot(1, 2);
    const int first = grid.GetCellValue(2, 3);
    // With two users the step after the second leads back to the first, and a room with a single
    // user returns that same user.
    const int next = table.NextRoomUser(static_cast<int>(r2), s2, first);
    EXPECT_NE(next, first);
    EXPECT_EQ(table.NextRoomUser(static_cast<int>(r2), s2, next), first);
    EXPECT_EQ(table.NextRoomUser(static_cast<int>(r1), slot(1, 1), static_cast<int>(mei)), static_cast<int>(mei));
    grid.SetCellValue(2, 3, next);
    table.FillGrid(grid, false);
    EXPECT_EQ(grid.GetCellValue(2, 3), next);
    // Passing true is the refresh: it drops the chosen user and shows the first one again.
    table.FillGrid(grid, true);
    EXPECT_EQ(grid.GetCellValue(2, 3), first);
}

TEST_F(PlanTableTest, ATeacherTableMarksTheClassCellsOfItsLessons)
{
    place(k5a, ma, slot(1, 1));
    place(k5b, sp1, slot(1, 2));
    PlanTableModel table(plan());
    table.Build(5, setOf({k5a, k5b}), setOf({mei}), {}, true);
    ColourGridModel grid;
    table.FillGrid(grid, true);
    // Kind 5 puts the teacher on top, so grid row 2 is Mei, and 5a and 5b follow in rows 3 and 4.
    // The 2 in the row means a teacher, as 1 means a class and 3 a room.
    ASSERT_EQ(table.Rows().front(), (PlanTableRow{static_cast<std::uint16_t>(mei), 2}));
    // The mask limits the comparison to the low bits, so other flags in the attribute do not
    // disturb it.
    EXPECT_EQ(table.Attribute(1, 3) & pltabattr::LowBits, pltabattr::SharedLesson) << "Mei's lesson in 5a";
    EXPECT_EQ(table.Attribute(2, 4), 0) << "Sch's lesson in 5b";
    EXPECT_FALSE(table.MayChooseAnew());
}

TEST_F(PlanTableTest, DisplaySettingsAreReadAndWrittenUnderTheirOwnSection)
{
    testing_support::TempDir dir;
    auto ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
    struct Case {
        int stored;
        int mode;
        bool below;
    };
    // One stored number holds both settings: 128 stands for below and the rest is the mode, so 131
    // = 128 + 3 gives mode 3 with below on. A mode out of range is moved to the nearest valid one:
    // 0 becomes 1 and 9 becomes 4.
    for (const Case& c : {Case{131, 3, true}, Case{0, 1, false}, Case{2, 2, false}, Case{9, 4, false}}) {
        ini->WriteInteger("Plantabelle", "Symbole", c.stored);
        PlanTableModel table(plan());
        table.LoadSettings(*ini);
        // The settings are loaded before the rows are built, so the checks also show that Build
        // leaves them alone.
        table.Build(1, setOf({k5a}), {}, {}, true);
        EXPECT_EQ(table.SymbolMode(), c.mode) << c.stored;
        EXPECT_EQ(table.Below(), c.below) << c.stored;
    }
    PlanTableModel table(plan());
    table.SetSymbolMode(4);
    table.SetBelow(true);
    // Writing is the reverse of reading: 128 for below plus mode 4 gives 132.
    table.SaveSettings(*ini);
    EXPECT_EQ(ini->ReadInteger("Plantabelle", "Symbole", 0), 132);
}

TEST_F(PlanTableTest, RowsOfEntitiesThatNoLongerExistAreFound)
{
    PlanTableModel table = classTable();
    EXPECT_TRUE(table.RowsValid());
    // The table still holds three class rows, so at least one of them now names a class beyond the
    // count. The table is not rebuilt by this, which is why RowsValid has to be asked.
    plan().KlassenZahl = 2; // as a reloaded plan with fewer classes leaves it
    EXPECT_FALSE(table.RowsValid());
}

TEST_F(PlanTableTest, RowsAddedTwiceAppearTwiceAndTheMarkedRowCanBeRemoved)
{
    PlanTableModel table = classTable();
    // AddRows appends without looking for rows already there, so 5a now stands in the first and
    // the fourth row.
    table.AddRows(1, setOf({k5a}));
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.Rows()[3].entity, k5a);

    // No row is marked yet, so the call only shows a message and returns false; all four rows
    // remain.
    dialogs.answer(Button::Ok, "1.Spalte");
    EXPECT_FALSE(table.RemoveMarkedRow());
    ColourGridModel grid;
    table.FillGrid(grid, true);
    // MarkRow counts grid rows, including the two title rows, so row 3 is the second class.
    table.MarkRow(grid, 3); // 5b
    EXPECT_EQ(grid.GetCellColors(0, 3).background, programState().Colors.pcPlTabMark);
    EXPECT_TRUE(table.RemoveMarkedRow());
    std::vector<std::uint16_t> order;
    for (const PlanTableRow& r : table.Rows())
        order.push_back(r.entity);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(k5a), static_cast<std::uint16_t>(k6a),
                                                 static_cast<std::uint16_t>(k5a)}));
}

TEST_F(PlanTableTest, MarksToggleAndOnlyTwoRoomMarksOfOneSlotAllowASwap)
{
    PlanTableModel table(plan());
    table.Build(3, {}, {}, setOf({r1, r2}), true);
    const int r1i = static_cast<int>(r1), r2i = static_cast<int>(r2);
    // The arguments are the entity, the slot and the kind of row, 3 for a room and 1 for a class.
    // All three have to match for a second call to remove the mark.
    table.ToggleMark(r1i, 1, 3);
    table.ToggleMark(r1i, 1, 3);
    EXPECT_TRUE(table.Marks().empty()) << "marking a cell again removes its mark";
    table.ToggleMark(r1i, 1, 3);
    table.ToggleMark(r2i, 1, 3);
    EXPECT_TRUE(table.MaySwapRooms());
    table.ToggleMark(r1i, 1, 3);
    EXPECT_EQ(table.Marks().size(), 2u) << "with two marks only the second can be removed";
    // This frees the second mark. The next call puts R2 at slot 2 while R1 stays at slot 1, so the
    // pair no longer shares a slot.
    table.ToggleMark(r2i, 1, 3);
    table.ToggleMark(r2i, 2, 3);
    EXPECT_FALSE(table.MaySwapRooms()) << "two slots";
    table.ClearMarks();
    table.ToggleMark(r1i, 1, 3);
    table.ToggleMark(static_cast<int>(k5a), 1, 1);
    EXPECT_FALSE(table.MaySwapRooms()) << "a room and a class";
}

// --- editing ---

TEST_F(PlanTableTest, SettingAndDeletingACellPlaceAndRemoveWithUndo)
{
    PlanTableModel table = classTable();
    const int s = slot(2, 3);
    const auto items = table.SetMenu(1, static_cast<int>(k5a), s);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value, ma);
    // The text shows 0 of the 3 periods that the fixture gave this unit.
    EXPECT_NE(items[0].text.find("(0/3)"), std::string::npos) << items[0].text;

    // One call writes the lesson into the plan of the class and into that of the teacher, and the
    // two must agree after each step.
    EXPECT_TRUE(SetInPlanTable(table, 1, static_cast<int>(k5a), s, ma));
    EXPECT_EQ(classEntry(k5a, s), ma);
    EXPECT_EQ(teacherEntry(mei, s), ma);
    EXPECT_TRUE(DeleteInPlanTable(table, 1, static_cast<int>(k5a), s));
    EXPECT_EQ(classEntry(k5a, s), 0);
    EXPECT_EQ(teacherEntry(mei, s), 0);

    EXPECT_TRUE(UndoInPlanTable(table));
    EXPECT_EQ(classEntry(k5a, s), ma) << "undo takes the deletion back";
    EXPECT_TRUE(UndoInPlanTable(table));
    EXPECT_EQ(classEntry(k5a, s), 0) << "and then the placing";
    // Undo has to bring back the unit's own Verplant as well, not only the entries of class and
    // teacher.
    EXPECT_EQ(plan().unit(static_cast<std::size_t>(ma))->Verplant, 0);
    EXPECT_FALSE(UndoInPlanTable(table)) << "nothing before the table opened";
}

TEST_F(PlanTableTest, UndoWithNothingDoneSinceOpeningLeavesOlderActions)
{
    place(k5a, ma, slot(1, 1));
    // Ends the undo group of the placement. The table is opened only afterwards, so the placement
    // lies before its starting point and is out of its reach.
    MarkUndoGroupEnd(0);
    PlanTableModel table = classTable();
    EXPECT_FALSE(UndoInPlanTable(table));
    EXPECT_FALSE(ResetPlanTable(table));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), ma);
}

TEST_F(PlanTableTest, AMarkedRowIsDeletedOrLockedWholeAfterTheQuestion)
{
    place(k5a, ma, slot(1, 1));
    place(k5a, ma, slot(2, 2));
    // Removes the two placements from the ring, so the undo steps at the end concern only the
    // actions of the table.
    ClearUndoRing();
    PlanTableModel table = classTable();
    ColourGridModel grid;
    table.FillGrid(grid, true);

    table.MarkRow(grid, 2);
    dialogs.answer(Button::No, "5a wirklich ganz l\xF6schen?");
    // A marked row takes precedence over the cell passed in: the call names 5b at (3,3), yet the
    // question and the deletion concern 5a, which is grid row 2.
    EXPECT_FALSE(DeleteInPlanTable(table, 1, static_cast<int>(k5b), slot(3, 3)));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), ma) << "No leaves the plan";

    table.MarkRow(grid, 2);
    dialogs.answer(Button::Yes, "5a wirklich ganz l\xF6schen?");
    EXPECT_TRUE(DeleteInPlanTable(table, 1, static_cast<int>(k5b), slot(3, 3)));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), 0);
    EXPECT_EQ(classEntry(k5a, slot(2, 2)), 0);
    // 0 means that no row is marked. The deletion has used up the mark, so the row is marked anew
    // for the lock.
    EXPECT_EQ(table.MarkedRow(), 0);

    table.MarkRow(grid, 2);
    dialogs.answer(Button::Yes, "5a wirklich sperren?");
    EXPECT_TRUE(LockInPlanTable(table, 1, static_cast<int>(k5b), slot(3, 3)));
    // The lock must cover every slot of the week, including those that held no lesson. ASSERT_EQ
    // ends the test at the first wrong slot instead of reporting each one.
    for (int s = 1; s <= plan().SlotZahl; ++s)
        ASSERT_EQ(classEntry(k5a, s), kEintragBlockiert) << s;
    EXPECT_EQ(classEntry(k5b, slot(3, 3)), 0) << "the cell itself was not the target";

    // One undo each: the lock, then the whole deletion.
    EXPECT_TRUE(UndoInPlanTable(table));
    EXPECT_EQ(classEntry(k5a, slot(3, 3)), 0);
    EXPECT_TRUE(UndoInPlanTable(table));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), ma);
    EXPECT_EQ(classEntry(k5a, slot(2, 2)), ma);
}

TEST_F(PlanTableTest, LockingACellAndDeletingARoomRow)
{
    place(k5a, ma, slot(1, 1));
    AssignRoomAtSlot(plan(), r1, mei, static_cast<std::size_t>(slot(1, 1)), 3, 0);
    PlanTableModel rooms(plan());
    rooms.Build(3, {}, {}, setOf({r1}), true);
    ColourGridModel grid;
    rooms.FillGrid(grid, true);
    rooms.MarkRow(grid, 2);
    dialogs.answer(Button::Yes, "R1 wirklich ganz l\xF6schen?");
    EXPECT_TRUE(DeleteInPlanTable(rooms, 3, static_cast<int>(r1), slot(1, 1)));
    EXPECT_EQ(GetRoomOccupantCount(plan(), r1, static_cast<std::size_t>(slot(1, 1))), 0);
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), ma) << "the lesson stays, without its room";

    PlanTableModel table = classTable();
    // No row is marked in this new table, so the lock takes the single cell of 6a, and no answer
    // to a question is prepared.
    EXPECT_TRUE(LockInPlanTable(table, 1, static_cast<int>(k6a), slot(4, 4)));
    EXPECT_EQ(classEntry(k6a, slot(4, 4)), kEintragBlockiert);
}

TEST_F(PlanTableTest, ARoomCellGivesTheRoomToATeacherWithALessonThere)
{
    place(k5a, ma, slot(1, 1));
    PlanTableModel table(plan());
    table.Build(3, {}, {}, setOf({r1}), true);
    // Only Mei teaches at (1,1), so there is one choice. The value is a teacher number in a room
    // row, whereas in a class row it is a unit number.
    const auto items = table.SetMenu(3, static_cast<int>(r1), slot(1, 1));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value, static_cast<int>(mei));
    EXPECT_FALSE(SetInPlanTable(table, 3, static_cast<int>(r1), slot(1, 1), -2)) << "no special hour in a room";
    // The sport lesson is not placed in this test, so Sch is free in Monday's second period, which
    // the message calls Mo2.
    dialogs.answer(Button::Ok, "Sch hat Mo2  keinen Unterricht!");
    EXPECT_FALSE(SetInPlanTable(table, 3, static_cast<int>(r1), slot(1, 2), static_cast<int>(sch)));
    EXPECT_TRUE(SetInPlanTable(table, 3, static_cast<int>(r1), slot(1, 1), static_cast<int>(mei)));
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), mei, static_cast<std::size_t>(slot(1, 1)), r1));
}

TEST_F(PlanTableTest, DropsAreAcceptedAlongARowAndALessonMovesThere)
{
    place(k5a, ma, slot(1, 1));
    ClearUndoRing();
    PlanTableModel table = classTable();
    struct Case {
        int kind, fromCol, fromRow, toCol, toRow;
        bool accepted;
    };
    // Columns and rows are grid positions, so row 2 is the first entity. A class row takes a drop
    // at another period of the same row, a room table takes one on another room in the same
    // column, and the mixed table of kind 6 refuses the drop tried here.
    for (const Case& c : {Case{1, 1, 2, 3, 2, true}, Case{1, 1, 2, 1, 3, false}, Case{1, 1, 2, 1, 2, false},
                          Case{3, 1, 2, 1, 3, true}, Case{3, 1, 2, 2, 2, false}, Case{6, 1, 2, 3, 2, false}}) {
        PlanTableModel t(plan());
        t.Build(c.kind, setOf({k5a, k5b}), setOf({mei}), setOf({r1, r2}), true);
        EXPECT_EQ(PlanTableAcceptsDrop(t, c.fromCol, c.fromRow, c.toCol, c.toRow), c.accepted)
            << c.kind << ": " << c.fromCol << "," << c.fromRow << " -> " << c.toCol << "," << c.toRow;
    }
    // The numbers are the column left, the grid row and the column reached: 5a moves from Monday's
    // period 1 to period 4.
    EXPECT_TRUE(MoveInPlanTable(table, 1, 2, 4));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), 0);
    EXPECT_EQ(classEntry(k5a, slot(1, 4)), ma);
    EXPECT_TRUE(UndoInPlanTable(table));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), ma) << "a move is one action";
    EXPECT_EQ(classEntry(k5a, slot(1, 4)), 0);
}

TEST_F(PlanTableTest, ResetTakesBackEverySinceOpeningAlsoFromOtherWindows)
{
    PlanTableModel table = classTable();
    EXPECT_TRUE(SetInPlanTable(table, 1, static_cast<int>(k5a), slot(1, 1), ma));
    EXPECT_TRUE(SetInPlanTable(table, 1, static_cast<int>(k5b), slot(1, 2), sp1));
    // This lesson goes into the plan without the table. The reset still takes it back, because it
    // undoes the ring to a position and does not ask who made the entries.
    ASSERT_TRUE(PlaceMenuChoice(plan(), 1, k5a, ma, static_cast<std::size_t>(slot(2, 1))).changed); // another window
    dialogs.answer(Button::No, "Wirklich alles r\xFC" "ckg\xE4ngig machen?");
    EXPECT_FALSE(ResetPlanTable(table));
    dialogs.answer(Button::Yes, "Wirklich alles");
    EXPECT_TRUE(ResetPlanTable(table));
    // UndoStart is the ring position the table started from, so equal positions mean that nothing
    // done since is left.
    EXPECT_EQ(programState().UndoPosition, table.UndoStart());
    for (int s : {slot(1, 1), slot(1, 2), slot(2, 1)}) {
        EXPECT_EQ(classEntry(k5a, s), 0) << s;
        EXPECT_EQ(classEntry(k5b, s), 0) << s;
        EXPECT_EQ(classEntry(k6a, s), 0) << s;
    }
}

} // namespace

namespace {

// Mei's maths at (1,1) in R1, where R1 is its fixed room and 25 pupils come; R2 has 10 seats.
class PlanTableRoomTest : public PlanTableTest {
protected:
    PlanTableRoomTest()
    {
        s = slot(1, 1);
        place(k5a, ma, s);
        // With the fixed room here and the two numbers below, a change from R1 to R2 has two
        // reasons for a question: the fixed room and 25 pupils for 10 seats.
        plan().unit(static_cast<std::size_t>(ma))->Raum = static_cast<std::uint16_t>(r1);
        plan().unit(static_cast<std::size_t>(ma))->Schuelersumme = 25;
        plan().room(r2)->Platzzahl = 10;
        AssignRoomAtSlot(plan(), r1, mei, static_cast<std::size_t>(s), 0, 0);
        ClearUndoRing();
        table.Build(3, {}, {}, setOf({r1, r2}), true);
    }
    // One case switches this global setting off, so it is put back here for the tests that follow.
    ~PlanTableRoomTest() override { programState().Settings.Raumtausch = true; }
    bool meiIn(std::size_t room) const
    {
        return IsRoomOfTeacherAtSlot(cp.plan(), mei, static_cast<std::size_t>(s), room);
    }

    int s = 0;
    // The base class is constructed first, so plan() is already filled when this member is
    // initialized from it.
    PlanTableModel table{plan()};
};

} // namespace

TEST_F(PlanTableRoomTest, ARoomSwapAsksAboutTheFixedRoomAndTheSeatsWhileItsTestsAreOn)
{
    struct Case {
        const char* name;
        bool tests;
        const char* question; // nullptr: none is asked
        Button answer;
        bool swapped;
    } cases[] = {
        {"tests on, the user agrees", true,
         "R1 ist als Fixraum f\xFCr ", Button::Yes, true},
        {"tests on, the user refuses", true, "Den Tausch dennoch ausf\xFChren?", Button::No, false},
        {"tests off", false, nullptr, Button::Yes, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        programState().Settings.Raumtausch = k.tests;
        // ToggleMark would remove a mark left over from a refused swap instead of setting it, so
        // each round starts without marks.
        table.ClearMarks();
        table.ToggleMark(static_cast<int>(r1), s, 3);
        table.ToggleMark(static_cast<int>(r2), s, 3);
        ASSERT_TRUE(table.MaySwapRooms());
        if (k.question)
            dialogs.answer(k.answer, k.question);
        EXPECT_EQ(SwapRoomsInPlanTable(table, static_cast<int>(mei), 0), k.swapped);
        EXPECT_EQ(meiIn(r2), k.swapped);
        EXPECT_EQ(meiIn(r1), !k.swapped);
        // One question carries both reasons: whichever part the case names, the same message must
        // also hold the line about the seats.
        if (k.question) {
            EXPECT_NE(dialogs.messages().back().text.find(
                          "Der Raum R2 besitzt nur 10 Pl\xE4tze statt der ben\xF6tigten 25\r"),
                      std::string::npos);
        }
        if (k.swapped) {
            EXPECT_TRUE(table.Marks().empty()) << "a swap clears the marks";
            // Taking the swap back puts Mei into R1 again, which is where the next case has to
            // start.
            EXPECT_TRUE(UndoInPlanTable(table));
            EXPECT_TRUE(meiIn(r1)) << "the swap is one action";
            EXPECT_FALSE(meiIn(r2));
        }
    }
    // Marks of two slots allow no swap.
    table.ClearMarks();
    table.ToggleMark(static_cast<int>(r1), s, 3);
    table.ToggleMark(static_cast<int>(r2), slot(1, 2), 3);
    EXPECT_FALSE(SwapRoomsInPlanTable(table, static_cast<int>(mei), 0));
    EXPECT_TRUE(meiIn(r1));
}

TEST_F(PlanTableRoomTest, ADraggedRoomBookingMovesByTheRoomMode)
{
    // Sch and Bau teach the coupled sport at (1,2): Bau in R1, Sch in R2.
    const int s2 = slot(1, 2);
    place(k5b, sp1, s2);
    AssignRoomAtSlot(plan(), r1, bau, static_cast<std::size_t>(s2), 0, 0);
    AssignRoomAtSlot(plan(), r2, sch, static_cast<std::size_t>(s2), 0, 0);
    ClearUndoRing();
    // The fixture built the table before the sport lesson was placed and booked, so its rows are
    // built once more.
    table.Build(3, {}, {}, setOf({r1, r2}), true);
    struct Case {
        const char* name;
        int slot;
        std::size_t teacher;
        bool multiple;
        const char* question;
        Button answer;
        bool moved;
        int usersOfR2; // afterwards
    } cases[] = {
        {"into a free room", s, mei, false, nullptr, Button::Yes, true, 1},
        {"single occupancy, the user agrees", s2, bau, false, "Der Raum R2 ist Sch belegt!\r\rDennoch verwenden?",
         Button::Yes, true, 1},
        {"single occupancy, the user refuses", s2, bau, false, "Der Raum R2 ist Sch belegt!", Button::No, false, 1},
        {"multiple occupancy adds without asking", s2, bau, true, nullptr, Button::Yes, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.question)
            dialogs.answer(k.answer, k.question);
        // The booking goes from grid row 2, which is R1, to row 3, which is R2, and stays in the
        // column of its slot.
        const int col = table.ColumnOfSlot(k.slot);
        EXPECT_EQ(MoveRoomInPlanTable(table, col, 2, 3, static_cast<int>(k.teacher), k.multiple), k.moved);
        const auto at = static_cast<std::size_t>(k.slot);
        EXPECT_EQ(IsRoomOfTeacherAtSlot(plan(), k.teacher, at, r2), k.moved);
        EXPECT_EQ(IsRoomOfTeacherAtSlot(plan(), k.teacher, at, r1), !k.moved);
        // With single occupancy an agreed move puts Bau in the place of Sch, so 1 user remains;
        // with multiple occupancy both stay, which makes 2. After a refusal the 1 user is still
        // Sch.
        EXPECT_EQ(GetRoomOccupantCount(plan(), r2, at), k.usersOfR2);
        if (k.moved) {
            if (k.multiple) {
                ColourGridModel grid;
                table.FillGrid(grid, true);
                EXPECT_EQ(grid.Cells(col, 3).back(), '*');
            }
            EXPECT_TRUE(UndoInPlanTable(table));
            EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), k.teacher, at, r1)) << "the move is one action";
        }
    }
    // The loop looks only at the teacher who moved, so this shows that undo also brought back Sch,
    // whom Bau had replaced.
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), sch, static_cast<std::size_t>(s2), r2));
    EXPECT_FALSE(MoveRoomInPlanTable(table, table.ColumnOfSlot(s), 2, 2, static_cast<int>(mei), false))
        << "not onto its own cell";
}
