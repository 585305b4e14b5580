/*
 * Tests the grid model that shows the week plans of classes, teachers and rooms side by side. A
 * shared fixture builds a small plan, partly through the placement functions and partly by writing
 * plan fields directly; the tests then set display fields on a model, usually call BuildGrid, and
 * read cells back through FindCell, GetCellRef or the grid. Kinds are numbered 1 for classes, 2
 * for teachers and 3 for rooms. The placement code also works on global program state, so setup
 * and teardown reset it. The last tests compare a refreshed grid with a newly built one, and one
 * test runs over an example school.
 */
#include "plannerui/collective_plan_model.h"

#include "placement/place_unit.h"
#include "placement/plan_commands.h"
#include "placement/placement_services.h"
#include "placement/slot_test.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace korva;
using namespace korva::collective;
using testing_support::CoupledPlan;

namespace {

// Joins the parts of a cell text in the expected values. It is built from the model's own
// constant, so the expectations hold whatever that character is.
const std::string S(1, CellTextSeparator);

// Classes 5a and 5b, teachers Mei, Sch, Bau and "?N1", rooms R1 and R2. Placed: maths of 5a
// with Mei on Monday 1 in R1 (fixed), German of 5a with Sch on Monday 2, and the religion
// ring of 5a (Bau) and 5b (Mei) on Tuesday 1, both in R2.
// Special hour 3 stands in 5b's plan on Monday 3, room R1 is locked on Wednesday 1.
class CollectivePlanTest : public ::testing::Test {
protected:
    // The order counts: global state first, then entities and units, then the coupling, then the
    // placements, and last the special cases written straight into the plan, which need the
    // placements to be there.
    CollectivePlanTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        bau = cp.teacher("Bau");
        fict = cp.teacher("?N1");
        k5a = cp.klasse("5a");
        k5b = cp.klasse("5b");
        r1 = cp.room("R1");
        r2 = cp.room("R2");
        ma = cp.subject("Ma");
        const std::size_t de = cp.subject("De");
        const std::size_t re = cp.subject("Re");
        // The last argument is the number of weekly hours. With one lesson of each placed below,
        // maths and German still have hours open and religion has none, which the open-units test
        // depends on.
        maths = cp.unit(mei, k5a, ma, 3);
        german = cp.unit(sch, k5a, de, 2);
        religionA = cp.unit(bau, k5a, re, 1);
        religionB = cp.unit(mei, k5b, re, 1);
        cp.couple({religionA, religionB});
        // The unit numbers stored above stay in use after this call, so they must still name the
        // same units. The two coupled units are created one right after the other.
        ReorderUnitsByCoupling(plan());
        // Borrowed from the member cp; the destructor sets it back to null before cp is destroyed.
        programState().AktuellerPlan = &plan();
        placeAt(maths, slot(1, 1));
        placeAt(german, slot(1, 2));
        // Placing one unit of the ring is enough: religionB is never placed by itself, yet 5b and
        // Mei show the lesson on Tuesday 1 too.
        placeAt(religionA, slot(2, 1));
        AssignRoomAtSlot(plan(), r1, mei, slot(1, 1), 0, 0);
        AssignRoomAtSlot(plan(), r2, bau, slot(2, 1), 0, 0);
        // The ring's other teacher uses R2 too.
        TRaumliste& list = plan().teacher(mei)->Raeume[slot(2, 1)];
        // Room lists are filled from index 1, with Anzahl as the number of entries in use.
        list.Anzahl = 1;
        list.Raum[1] = static_cast<std::uint16_t>(r2);
        // The sharing is written on both sides: Mei's room list names R2, and the occupancy count
        // of R2 becomes two. The count has to agree with the teachers' lists, or the "#" mark and
        // the room hint would not match the lessons.
        plan().room(r2)->Belegung[slot(2, 1)].Anzahl = 2;
        // The fixed mark is kept per teacher and slot. Only Mei's set is changed here, yet the
        // cell of 5a shows "!!" for the same lesson as well.
        IncludeSetMember(slot(1, 1), plan().teacher(mei)->FixierteSlots);
        plan().Sonderstunden[3].Kuerzel = "Konf";
        // A negative entry in a plan stands for a special hour: -3 is Sonderstunden[3], so this
        // cell reads "Konf".
        plan().schoolClass(k5b)->Plan[slot(1, 3)] = -3;
        // A teacher value of -1 in a room's occupancy makes the slot locked, which the cell shows
        // as "---", or "-" in the symbol display.
        plan().room(r1)->Belegung[slot(3, 1)].Lehrer = -1;
        // Setup steps must not count as undoable, so the ring is emptied once the plan is
        // complete.
        ClearUndoRing();
    }
    // Runs while cp still exists, since members are destroyed after this body. Dropping the plan
    // pointer and resetting the services keeps one test's state out of the next.
    ~CollectivePlanTest() override
    {
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
        ResetPlacementServices();
    }

    tdaten2& plan() { return cp.plan(); }
    std::size_t slot(int day, int period) const { return cp.slot(day, period); }
    // Places by way of the unit's own class, hence kind 1. ASSERT_TRUE needs a void function and
    // cannot stand in a constructor, which is why it sits in this helper. On failure it leaves the
    // helper but not the caller, which runs on with the lesson unplaced.
    void placeAt(std::size_t unit, std::size_t s)
    {
        ASSERT_TRUE(PlaceEntryFromList(plan(), 1, plan().unit(unit)->Klasse, static_cast<std::int32_t>(unit), s, true));
    }
    // Counts on the fixture's numbering: two classes, four teachers and two rooms, each kind
    // numbered from 1. An entity added to the fixture has to be added here and in the expected
    // column counts.
    void selectAll(CollectivePlanModel& m)
    {
        for (int k = 1; k <= 2; ++k)
            IncludeSetMember(k, m.selection(1));
        for (int t = 1; t <= 4; ++t)
            IncludeSetMember(t, m.selection(2));
        for (int r = 1; r <= 2; ++r)
            IncludeSetMember(r, m.selection(3));
    }
    // Needs a grid that has been built. If the cell is not found, the test is marked as failed but
    // goes on, and the text returned then has no meaning.
    std::string cellText(CollectivePlanModel& m, int kind, int entity, int s)
    {
        int c = 0, r = 0;
        EXPECT_TRUE(m.FindCell(kind, entity, s, c, r)) << kind << "/" << entity << "/" << s;
        return m.grid().Cells(c, r);
    }

    // Declared before cp, so it exists before the plan is made and is destroyed after it.
    testing_support::ScriptedDialogs dialogs;
    CoupledPlan cp;
    std::size_t mei = 0, sch = 0, bau = 0, fict = 0, k5a = 0, k5b = 0, r1 = 0, r2 = 0, ma = 0;
    std::size_t maths = 0, german = 0, religionA = 0, religionB = 0;
};

// Calls CellContent directly, so neither a selection nor a built grid is needed. With 0 fields a
// cell shows a symbol, and each higher value adds one part: German of 5a gives "x", "De", then
// "De" and "Sch", and stays there at 3 because it has no room.
TEST_F(CollectivePlanTest, CellTextsFollowTheDisplayFields)
{
    CollectivePlanModel m(plan());
    struct Case {
        int kind;
        std::size_t entity;
        int day, period;
        std::array<std::string, 4> texts; // display fields 0..3
    };
    // The parts depend on the kind: a class cell gives subject, teacher, room; a teacher cell
    // class, subject, room; a room cell teacher, class, subject. The room cell of the fixed maths
    // lesson has no "!!". Special hours and locked rooms give the same text for 1, 2 and 3 fields.
    const Case cases[] = {
        // a fixed lesson, its room in the fourth field
        {1, k5a, 1, 1, {"!!x", "!!Ma", "!!Ma" + S + "Mei", "!!Ma" + S + "Mei" + S + "R1"}},
        {2, mei, 1, 1, {"!!x", "!!5a", "!!5a" + S + "Ma", "!!5a" + S + "Ma" + S + "R1"}},
        {3, r1, 1, 1, {"x", "Mei", "Mei" + S + "5a", "Mei" + S + "5a" + S + "Ma"}},
        // no room: nothing added
        {1, k5a, 1, 2, {"x", "De", "De" + S + "Sch", "De" + S + "Sch"}},
        // a coupled lesson: capital X
        {1, k5b, 2, 1, {"X", "Re", "Re" + S + "Mei", "Re" + S + "Mei" + S + "R2"}},
        // a room with two users
        {3, r2, 2, 1, {"#X", "#Bau", "#Bau" + S + "5a", "#Bau" + S + "5a" + S + "Re"}},
        // a special hour and a locked room
        {1, k5b, 1, 3, {"s", "Konf", "Konf", "Konf"}},
        {3, r1, 3, 1, {"-", "---", "---", "---"}},
        // empty
        {2, bau, 1, 1, {"", "", "", ""}},
    };
    for (const Case& c : cases)
        for (int f = 0; f <= 3; ++f) {
            m.anzeigefelder = f;
            EXPECT_EQ(m.CellContent(c.kind, static_cast<int>(c.entity), static_cast<int>(slot(c.day, c.period))).text,
                      c.texts[f])
                << "kind " << c.kind << " entity " << c.entity << " day " << c.day << " period " << c.period
                << " fields " << f;
        }
    // Out-of-range cells stay empty.
    EXPECT_EQ(m.CellContent(1, 99, 1).text, "");
    // Slots are numbered from 1 to SlotZahl, so 0 and SlotZahl + 1 are the nearest values outside
    // on either side.
    EXPECT_EQ(m.CellContent(1, 1, 0).text, "");
    EXPECT_EQ(m.CellContent(1, 1, plan().SlotZahl + 1).text, "");
}

// The whole flag word is compared, so a flag set by mistake fails the test just as a missing one
// does.
TEST_F(CollectivePlanTest, CellFlagsMarkFixedCoupledSharedAndClassTeacherLessons)
{
    plan().schoolClass(k5a)->Klassenleiter = static_cast<std::uint16_t>(mei);
    CollectivePlanModel m(plan());
    using namespace cellflag;
    // Two sources meet in this cell: Fixed comes from Mei's set of fixed slots, ClassTeacher from
    // Mei being entered as Klassenleiter of 5a just above.
    EXPECT_EQ(m.CellContent(1, k5a, slot(1, 1)).flags, Fixed | ClassTeacher);
    EXPECT_EQ(m.CellContent(1, k5a, slot(1, 2)).flags, 0u);
    // The religion unit of 5a is taught by Bau. Mei, the class teacher, is in the same ring but
    // with 5b, so ClassTeacher is not set here.
    EXPECT_EQ(m.CellContent(1, k5a, slot(2, 1)).flags, Coupled);
    EXPECT_EQ(m.CellContent(3, r2, slot(2, 1)).flags, RoomShared);
    EXPECT_EQ(m.CellContent(3, r1, slot(1, 1)).flags, 0u) << "room cells carry no unit flags";
    // Bit 0x80 makes a unit a pseudo unit. It is set after the check above that expects no flags
    // for German, and it shows at once because CellContent reads the plan on every call.
    plan().unit(german)->Flags |= 0x80;
    EXPECT_EQ(m.CellContent(2, sch, slot(1, 2)).flags, Pseudo);
}

// The number of fields changes the header text but not its colour. With 22 of 24 hours, one field
// gives the difference 22 - 24 as "Mei -2", two fields give "Mei 22/24" and none gives the bare
// name, all in the same colour. Equal hours, or a target of 0, give the bare name on the plain
// button colour.
TEST_F(CollectivePlanTest, TeacherHeadersCompareWeeklyWithTargetHours)
{
    CollectivePlanModel m(plan());
    // A reference into the plan, so the hours written in the loop are what the header functions
    // read next.
    TLehrer& t = *plan().teacher(mei);
    struct Case {
        int weekly, target, fields;
        std::string text;
        Color color;
    };
    const Case cases[] = {
        {22, 24, 1, "Mei -2", 0x0000FA9A}, {26, 24, 1, "Mei +2", 0x000045FF}, {22, 24, 2, "Mei 22/24", 0x0000FA9A},
        {24, 24, 3, "Mei", syscolor::BtnFace}, {22, 24, 0, "Mei", 0x0000FA9A},  {5, 0, 2, "Mei", syscolor::BtnFace},
    };
    for (const Case& c : cases) {
        t.Wochenstunden = static_cast<std::uint16_t>(c.weekly);
        t.SollStunden = static_cast<std::uint16_t>(c.target);
        m.anzeigefelder = c.fields;
        EXPECT_EQ(m.HeaderText(2, mei), c.text) << c.weekly << "/" << c.target << " fields " << c.fields;
        EXPECT_EQ(m.HeaderColor(2, mei), c.color) << c.weekly << "/" << c.target;
    }
    // Classes have no comparison of hours, so their headers keep the plain colour.
    EXPECT_EQ(m.HeaderColor(1, k5a), syscolor::BtnFace);
}

TEST_F(CollectivePlanTest, VerticalGridHasOnePlanPerColumnAndHalfDaySeparators)
{
    CollectivePlanModel m(plan());
    selectAll(m);
    // KLR shows the chosen entities of all three kinds.
    m.auswahlart = KLR;
    m.BuildGrid();
    const ColourGridModel& g = m.grid();
    const int days = plan().TageZahl;
    // One fixed column, two classes, four teachers and two rooms: 9 columns.
    EXPECT_EQ(g.GetColCount(), 1 + 2 + 4 + 2);
    // Separators stand between days, so there is one fewer than there are days.
    EXPECT_EQ(g.GetRowCount(), 1 + plan().SlotZahl + days - 1) << "fixed line, slots, separators";
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    // Headers in kind and number order.
    EXPECT_EQ(g.Cells(1, 0), "5a");
    EXPECT_EQ(g.GetCellValue(1, 0), CellValue(1, k5a, 0));
    // Columns 1 and 2 are the classes, 3 to 6 the teachers, 7 and 8 the rooms.
    EXPECT_EQ(g.Cells(3, 0), "Mei");
    EXPECT_EQ(g.Cells(8, 0), "R2");
    // Day one's periods, then a separator line.
    const int perDay = plan().SlotZahl / days;
    EXPECT_EQ(m.LineSlot(1), static_cast<int>(slot(1, 1)));
    EXPECT_EQ(m.LineSlot(perDay), static_cast<int>(slot(1, perDay)));
    EXPECT_EQ(m.LineSlot(perDay + 1), 0);
    EXPECT_EQ(g.GetCellColors(0, perDay + 1).background, syscolor::BtnFace);
    EXPECT_EQ(m.LineSlot(perDay + 2), static_cast<int>(slot(2, 1)));
    EXPECT_EQ(cellText(m, 1, k5b, slot(2, 1)), "Re" + S + "Mei");
    EXPECT_EQ(cellText(m, 3, r1, slot(1, 1)), "Mei" + S + "5a");
}

// Rows and columns change roles: the 8 plans and the header make 9 rows, and LineSlot now counts
// columns instead of rows.
TEST_F(CollectivePlanTest, HorizontalGridHasOnePlanPerRowAndNarrowSeparatorColumns)
{
    CollectivePlanModel m(plan());
    selectAll(m);
    m.auswahlart = KLR;
    m.ausrichtung = 1;
    m.BuildGrid();
    const ColourGridModel& g = m.grid();
    const int perDay = plan().SlotZahl / plan().TageZahl;
    EXPECT_EQ(g.GetRowCount(), 9);
    EXPECT_EQ(g.GetColCount(), 1 + plan().SlotZahl + plan().TageZahl - 1);
    EXPECT_EQ(g.Cells(0, 1), "5a");
    // Separator columns have a fixed width of 8, which later serves to recognise them.
    EXPECT_EQ(g.ColWidth(perDay + 1), 8);
    EXPECT_EQ(m.LineSlot(perDay + 2), static_cast<int>(slot(2, 1)));
    // Row 3 comes after the header and the two classes, so it is the first teacher. DecodeHeader
    // gives the kind first and the entity number second.
    EXPECT_EQ(m.DecodeHeader(3), (std::pair<int, int>{2, static_cast<int>(mei)}));
    EXPECT_EQ(cellText(m, 2, mei, slot(1, 1)), "!!5a" + S + "Ma");
    // Back to the vertical layout: no column keeps a separator's width.
    m.ausrichtung = 0;
    m.BuildGrid();
    for (int c = 0; c < m.grid().GetColCount(); ++c)
        EXPECT_NE(m.grid().ColWidth(c), 8) << c;
}

// KlassenUndLehrer gives 8 columns as well, 2 + 4 + 2, so chosen rooms are shown in that mode too.
// UnvollstaendigesDeputat leaves just the four teachers, which is why its first header decodes to
// kind 2.
TEST_F(CollectivePlanTest, KindOfChoiceDecidesWhichPlansAreShown)
{
    CollectivePlanModel m(plan());
    selectAll(m);
    struct Case {
        int auswahlart;
        int planColumns;
    };
    for (const Case c : {Case{KLR, 8}, Case{KlassenUndLehrer, 8}, Case{UnvollstaendigesDeputat, 4}}) {
        m.auswahlart = c.auswahlart;
        m.BuildGrid();
        EXPECT_EQ(m.grid().GetColCount(), 1 + c.planColumns) << c.auswahlart;
        if (c.auswahlart == UnvollstaendigesDeputat) {
            EXPECT_EQ(m.DecodeHeader(1).first, 2);
        }
    }
    // Nothing chosen: one fixed cell.
    CollectivePlanModel empty(plan());
    empty.BuildGrid();
    EXPECT_EQ(empty.grid().GetColCount(), 1);
    EXPECT_EQ(empty.grid().FixedCols(), 0);
}

// Mode 0 shows the whole day, 1 the morning, 2 the afternoon and 3 the periods from 1 to
// stundenzahl. A new mode takes effect in the grid with the next BuildGrid.
TEST_F(CollectivePlanTest, TimeModesChooseThePeriodsShown)
{
    CollectivePlanModel m(plan());
    IncludeSetMember(k5a, m.selection(1));
    const int days = plan().TageZahl, n = plan().StundenProTag, morning = plan().MorgenStundenMax;
    // Without at least one afternoon period, mode 2 would have an empty range and the checks for
    // it would say nothing.
    ASSERT_GT(n, morning);
    struct Case {
        int mode, first, last;
    };
    for (const Case c : {Case{0, 1, n}, Case{1, 1, morning}, Case{2, morning + 1, n}, Case{3, 1, 4}}) {
        m.zeitmodus = c.mode;
        // Set for every mode to show that it matters in mode 3 alone: the others keep their own
        // last period.
        m.stundenzahl = 4;
        m.BuildGrid();
        const ShownPeriods p = m.Periods();
        EXPECT_EQ(p.first, c.first) << c.mode;
        EXPECT_EQ(p.last, c.last) << c.mode;
        int shown = 0;
        // Starts after the header line; separators have slot 0 and are skipped by the condition.
        for (int line = 1; line < m.grid().GetRowCount(); ++line)
            if (const int s = m.LineSlot(line)) {
                ++shown;
                EXPECT_GE(plan().SlotStunde[s], c.first);
                EXPECT_LE(plan().SlotStunde[s], c.last);
            }
        // Counting the lines catches missing periods, which the range checks in the loop cannot
        // see. In mode 3 this means four lines a day.
        EXPECT_EQ(shown, days * (c.last - c.first + 1)) << c.mode;
    }
}

// Walks the grid in both layouts and checks that GetCellRef and FindCell are inverse to each
// other: position to plan and slot, and back to the same position.
TEST_F(CollectivePlanTest, EveryPlanCellDecodesBackToItsPlanSlotAndEntry)
{
    for (int orientation = 0; orientation <= 1; ++orientation) {
        CollectivePlanModel m(plan());
        selectAll(m);
        m.auswahlart = KLR;
        m.ausrichtung = orientation;
        m.BuildGrid();
        int cells = 0;
        for (int c = 1; c < m.grid().GetColCount(); ++c)
            for (int r = 1; r < m.grid().GetRowCount(); ++r) {
                const TCellRef ref = m.GetCellRef(c, r);
                // Kind 0 marks a cell that belongs to no plan, such as one on a separator line.
                if (ref.kind == 0)
                    continue;
                ++cells;
                int fc = 0, fr = 0;
                ASSERT_TRUE(m.FindCell(ref.kind, ref.entity, ref.slot, fc, fr));
                EXPECT_EQ(fc, c);
                EXPECT_EQ(fr, r);
                // Rooms are left out because their entry is not read from a week plan the way it
                // is for classes and teachers; the status line test takes it from GetRoomOccupant.
                if (ref.kind != 3) {
                    EXPECT_EQ(ref.entry, GetEntityEntryAtSlot(plan(), ref.slot, ref.kind, ref.entity));
                }
            }
        // Eight plans with one cell per slot. Without this count the loop would also pass if
        // GetCellRef gave kind 0 everywhere.
        EXPECT_EQ(cells, 8 * plan().SlotZahl) << orientation;
        const TCellRef fixed = m.GetCellRef(0, 0);
        EXPECT_EQ(fixed.kind, 0);
        int c = 0, r = 0;
        EXPECT_TRUE(m.FindCell(1, k5a, slot(1, 1), c, r));
        EXPECT_EQ(m.GetCellRef(c, r).entry, static_cast<int>(maths));
        EXPECT_FALSE(m.FindCell(1, 99, slot(1, 1), c, r));
        m.zeitmodus = 1;
        m.BuildGrid();
        // The slot exists in the plan, but zeitmodus 1 leaves the last period of the day out of
        // the grid. FindCell answers for the grid as last built, not for the plan.
        EXPECT_FALSE(m.FindCell(1, k5a, slot(1, plan().StundenProTag), c, r)) << "an afternoon slot is not shown";
    }
}

// farbmodus chooses what is coloured: 0 nothing, 1 the text, 2 the background. faerbungsvariante
// chooses the source: 0 the subject's colour, 1 a fixed colour for lessons of the class teacher.
// Maths of 5a qualifies for both, German for neither.
TEST_F(CollectivePlanTest, ColourModesColourTextOrBackground)
{
    plan().subject(ma)->Farbe = 0x00123456;
    plan().schoolClass(k5a)->Klassenleiter = static_cast<std::uint16_t>(mei);
    CollectivePlanModel m(plan());
    // Highlights write text and background colours too and would cover the ones tested here.
    m.hervorhebungen = 0;
    IncludeSetMember(k5a, m.selection(1));
    struct Case {
        int mode, variant, day, period;
        Color text, back;
    };
    const Case cases[] = {
        {0, 0, 1, 1, syscolor::WindowText, syscolor::Window},
        {1, 0, 1, 1, 0x00123456, syscolor::Window},
        {2, 0, 1, 1, 0, 0x00123456},
        // German has no colour of its own
        {1, 0, 1, 2, syscolor::WindowText, syscolor::Window},
        {2, 0, 1, 2, 0, syscolor::Window},
        // class-teacher lessons
        {1, 1, 1, 1, 0x00BA55D3, syscolor::Window},
        {2, 1, 1, 1, 0, 0x00FFA500},
        {2, 1, 1, 2, 0, syscolor::Window},
    };
    for (const Case& c : cases) {
        m.farbmodus = c.mode;
        m.faerbungsvariante = c.variant;
        m.BuildGrid();
        int col = 0, row = 0;
        ASSERT_TRUE(m.FindCell(1, k5a, slot(c.day, c.period), col, row));
        const TZellFarben look = m.grid().GetCellColors(col, row);
        EXPECT_EQ(look.background, c.back) << c.mode << "/" << c.variant << " period " << c.period;
        // With a coloured background the text colour is not checked, so the 0 in those table rows
        // is no expectation.
        if (c.mode != 2) {
            EXPECT_EQ(look.textColor, c.text) << c.mode << "/" << c.variant << " period " << c.period;
        }
    }
}

TEST_F(CollectivePlanTest, FixedAndSharedCellsGetTheirMarkers)
{
    CollectivePlanModel m(plan());
    selectAll(m);
    m.auswahlart = KLR;
    m.BuildGrid();
    int c = 0, r = 0;
    ASSERT_TRUE(m.FindCell(1, k5a, slot(1, 1), c, r));
    TZellMarker fixedMark = m.grid().GetCellMarkers(c, r);
    EXPECT_TRUE(fixedMark.bits & marker::Layer1);
    // The colour of the fixed mark comes from the global colour settings, while the mark of a
    // shared room below has a colour of its own.
    EXPECT_EQ(fixedMark.color1, programState().Colors.pcFix);
    ASSERT_TRUE(m.FindCell(3, r2, slot(2, 1), c, r));
    EXPECT_EQ(m.grid().GetCellMarkers(c, r).color1, 0x00FF0000u);
    ASSERT_TRUE(m.FindCell(1, k5b, slot(2, 1), c, r));
    EXPECT_TRUE(m.grid().GetCellMarkers(c, r).bits & marker::Layer4) << "coupling mark";
    // The coupling mark is a global setting that takes effect at the next build. Selection and
    // layout stay the same, so c and r still point to the cell of 5b. The fixture's constructor
    // gives the next test fresh settings.
    programState().Settings.MitKopplMark = false;
    m.BuildGrid();
    EXPECT_FALSE(m.grid().GetCellMarkers(c, r).bits & marker::Layer4);
}

// The value is a set of bits: 1 colours the text of the current cell's coupling, 2 its background,
// 4 the whole line of the current slot.
TEST_F(CollectivePlanTest, HighlightsColourTheCouplingOrTheCurrentLine)
{
    CollectivePlanModel m(plan());
    selectAll(m);
    m.auswahlart = KLR;
    m.hervorhebungen = 0;
    // A first build is needed before FindCell can give the position that is made current below.
    m.BuildGrid();
    int c = 0, r = 0;
    // The religion ring: 5a with Bau and 5b with Mei on Tuesday 1.
    const int s = static_cast<int>(slot(2, 1));
    // One coupled lesson appears in four plans, in the class and the teacher plan of each of its
    // two units, and all four cells must be highlighted.
    const std::pair<int, std::size_t> ring[] = {{1, k5a}, {1, k5b}, {2, bau}, {2, mei}};
    struct Case {
        int bits;
        Color text, back;
    };
    // The rebuild highlights for the current cell: 5a's religion lesson.
    ASSERT_TRUE(m.FindCell(1, k5a, s, c, r));
    m.grid().SetCurrentCell(c, r);
    // With bits 1 and 2 together the background wins: the expected text colour is 0, not pcAktV.
    // For bit 2 alone the text colour is left unchecked.
    for (const Case h : {Case{1, programState().Colors.pcAktV, syscolor::Window}, Case{2, 0, 0x008080F0}, Case{3, 0, 0x008080F0}}) {
        m.hervorhebungen = h.bits;
        m.BuildGrid();
        for (const auto& [kind, e] : ring) {
            ASSERT_TRUE(m.FindCell(kind, static_cast<int>(e), s, c, r));
            EXPECT_EQ(m.grid().GetCellColors(c, r).background, h.back) << h.bits << " kind " << kind;
            if (h.bits != 2) {
                EXPECT_EQ(m.grid().GetCellColors(c, r).textColor, h.text) << h.bits << " kind " << kind;
            }
        }
        // Another lesson of the same class, so a highlight that went by class instead of by ring
        // would show up here.
        ASSERT_TRUE(m.FindCell(1, k5a, static_cast<int>(slot(1, 1)), c, r));
        EXPECT_EQ(m.grid().GetCellColors(c, r).background, syscolor::Window) << "maths is not in the ring";
    }
    // The slot's whole line.
    m.hervorhebungen = 4;
    m.BuildGrid();
    // R1 is empty on Tuesday 1, so its colour can come from the line highlight alone. The same
    // room on Monday 1 must stay plain.
    ASSERT_TRUE(m.FindCell(3, r1, s, c, r));
    EXPECT_EQ(m.grid().GetCellColors(c, r).background, 0x00FFFFE0u);
    ASSERT_TRUE(m.FindCell(3, r1, static_cast<int>(slot(1, 1)), c, r));
    EXPECT_EQ(m.grid().GetCellColors(c, r).background, syscolor::Window);
}

TEST_F(CollectivePlanTest, MorningLinesFollowTheLastMorningPeriod)
{
    CollectivePlanModel m(plan());
    IncludeSetMember(k5a, m.selection(1));
    m.vormittagslinien = true;
    m.BuildGrid();
    // Read from the first day and compared with all days, which holds as long as the morning ends
    // at the same period throughout the week.
    const int morning = plan().Tage[1].Vormittagsende;
    ASSERT_GT(morning, 0);
    int lines = 0;
    for (int row = 0; row < m.grid().GetRowCount(); ++row)
        if (m.grid().RowLine(row).width > 0) {
            ++lines;
            // The line belongs to the row of the first afternoon period, not to the last morning
            // row: if the morning ends after period 6, the row of period 7 carries it.
            EXPECT_EQ(plan().SlotStunde[m.LineSlot(row)], morning + 1);
        }
    EXPECT_EQ(lines, plan().TageZahl);
    // Only afternoons shown: no line besides the day separators.
    m.zeitmodus = 2;
    m.BuildGrid();
    for (int row = 0; row < m.grid().GetRowCount(); ++row)
        EXPECT_EQ(m.grid().RowLine(row).width, 0) << row;
}

// Every character 6 pixels wide, lines 13 pixels high.
class FixedMetrics : public ColourGridHost {
public:
    // Fixed measures keep the size checks independent of the fonts on the machine: "Mei" is 3 * 6
    // = 18 wide.
    int textWidth(int, std::string_view text) const override { return 6 * static_cast<int>(text.size()); }
    int textHeight(int) const override { return 13; }
    // No window stands behind the grid, so change notices and the blink timer have nothing to do.
    void cellsChanged() override {}
    void geometryChanged() override {}
    void setBlinkTimer(int, int, bool) override {}
};

// Goes through automatic, equal and fixed column widths as well as automatic and fixed row
// heights, in both layouts. The same model is used throughout, so sizes from one case must not
// linger in the next.
TEST_F(CollectivePlanTest, SizesFollowTheTextsOrTheFixedSettings)
{
    // Declared before the model, which is given its address, so that it is destroyed after the
    // model.
    FixedMetrics metrics;
    CollectivePlanModel m(plan());
    m.grid().setHost(&metrics);
    selectAll(m);
    m.auswahlart = KLR;
    m.hervorhebungen = 0;
    const int perDay = plan().SlotZahl / plan().TageZahl;
    struct Case {
        int orientation;
        bool autoWidth, sameWidth, autoHeight;
    };
    for (const Case k : {Case{0, true, true, true}, Case{0, true, false, false}, Case{1, true, true, true},
                         Case{1, false, false, false}, Case{0, false, true, true}}) {
        m.ausrichtung = k.orientation;
        m.autoBreite = k.autoWidth;
        m.gleicheBreite = k.sameWidth;
        m.autoHoehe = k.autoHeight;
        m.BuildGrid();
        // Has to follow BuildGrid, because the sizes are worked out from the texts the build puts
        // in the cells.
        m.AdjustSizes();
        const ColourGridModel& g = m.grid();
        const std::string what = std::to_string(k.orientation) + (k.autoWidth ? " auto" : "") +
                                 (k.sameWidth ? " same" : "") + (k.autoHeight ? " autoheight" : "");
        std::set<int> widths;
        // Column 0 is left out, since the width rules checked here are those of the plan and slot
        // columns.
        for (int c = 1; c < g.GetColCount(); ++c) {
            // In the horizontal layout the days are separated by columns. They keep their width of
            // 8 under every setting and must not enter the set of widths.
            if (k.orientation == 1 && m.LineSlot(c) == 0) {
                EXPECT_EQ(g.ColWidth(c), 8) << what << " separator " << c;
                continue;
            }
            widths.insert(g.ColWidth(c));
            if (k.autoWidth) {
                for (int r = 0; r < g.GetRowCount(); ++r) {
                    const TextInsets in = g.GetTextInsets(c, r);
                    // Strictly greater: the widest text of the column and its insets must fit with
                    // at least one pixel to spare. Row 0 is included, so headers count as well.
                    EXPECT_GT(g.ColWidth(c), g.GetCellTextWidth(c, r) + in.left + in.right) << what << " " << c;
                }
            } else {
                // A fixed width is used as set in the vertical layout and gets 2 pixels more in
                // the horizontal one.
                EXPECT_EQ(g.ColWidth(c), k.orientation == 1 ? m.spaltenbreite + 2 : m.spaltenbreite) << what;
            }
        }
        if (k.sameWidth || !k.autoWidth) {
            // A set keeps each width once, so size 1 means that the columns are all equally wide.
            EXPECT_EQ(widths.size(), 1u) << what;
        }
        if (k.autoWidth && !k.sameWidth) {
            EXPECT_GT(widths.size(), 1u) << what;
        }
        // For automatic height there is no setting to compare with, so row 0 serves as the measure
        // for the other rows.
        const int h = k.autoHeight ? g.RowHeight(0) : m.zeilenhoehe;
        EXPECT_GE(h, 13) << what;
        EXPECT_EQ(g.RowHeight(0), h) << what;
        if (k.orientation == 0) {
            // Separator rows get half the height in integer division, so a height of 15 would give
            // 7. In the horizontal layout the separators are columns and this does not apply.
            EXPECT_EQ(g.RowHeight(perDay + 1), h / 2) << what << " separator row";
            EXPECT_EQ(g.RowHeight(1), h) << what;
        }
    }
}

TEST_F(CollectivePlanTest, StatusLineAndHintsDescribeTheCell)
{
    plan().Sonderstunden[3].Name = "Konferenz";
    CollectivePlanModel m(plan());
    // Makes the cell reference by hand, so no grid has to be built. The entry has to match what
    // the kind expects: the first occupant for a room, the plan entry for a class or teacher.
    const auto ref = [&](int kind, std::size_t entity, int day, int period) {
        TCellRef r;
        r.kind = kind;
        r.entity = static_cast<int>(entity);
        r.slot = static_cast<int>(slot(day, period));
        r.entry = kind == 3 ? GetRoomOccupant(plan(), entity, r.slot, 1) : GetEntityEntryAtSlot(plan(), r.slot, kind, entity);
        return r;
    };
    const auto label = [&](int day, int period) { return FormatSlotShortLabel(plan(), slot(day, period)) + " : "; };

    // The status line uses the full name "Konferenz", while the cell itself shows the short form
    // "Konf".
    EXPECT_EQ(m.StatusText(ref(1, k5b, 1, 3)), label(1, 3) + " 5b Konferenz");
    EXPECT_EQ(m.StatusText(ref(3, r1, 3, 1)), label(3, 1) + "R1 gesperrt");
    EXPECT_EQ(m.StatusText(ref(2, bau, 1, 1)), "") << "an empty cell leaves the panel as it was";

    const std::string religion5a = FormatUnitText(plan(), static_cast<int>(religionA));
    const std::string religion5b = FormatUnitText(plan(), static_cast<int>(religionB));
    const std::string coupled = m.StatusText(ref(1, k5a, 2, 1));
    // A coupled lesson lists the units of its ring with their rooms, the cell's own unit first and
    // the other after three spaces. Both show R2, the room they share.
    EXPECT_TRUE(coupled.starts_with(label(2, 1) + ": " + religion5a + " R2")) << coupled;
    EXPECT_NE(coupled.find("   " + religion5b + " R2"), std::string::npos) << coupled;
    EXPECT_EQ(m.CellHint(ref(1, k5a, 2, 1)).find('\r'), m.CellHint(ref(1, k5a, 2, 1)).rfind('\r'))
        << "two teachers, one line break";

    const std::string teacher = m.StatusText(ref(2, mei, 1, 1));
    // A teacher's line is put together from the plan entry and the rooms the teacher has at that
    // slot.
    EXPECT_EQ(teacher, label(1, 1) + FormatTeacherPlanEntry(plan(), mei, static_cast<int>(maths)) + " " +
                           FormatTeacherRoomsAtSlot(plan(), mei, slot(1, 1), false));
    EXPECT_NE(teacher.find("R1"), std::string::npos);

    const std::string room = m.StatusText(ref(3, r2, 2, 1));
    EXPECT_TRUE(room.starts_with(label(2, 1) + "R2 ist belegt durch ")) << room;
    const std::string roomHint = m.CellHint(ref(3, r2, 2, 1));
    // The heading of the room hint ends in "\r\n", whereas the hints about units break their lines
    // with a single "\r". An exact comparison has to keep the two apart.
    EXPECT_TRUE(roomHint.starts_with("2 Belegungen\r\n")) << roomHint;
    EXPECT_NE(roomHint.find("Bau"), std::string::npos);
    EXPECT_NE(roomHint.find("Mei"), std::string::npos);
    // The list of occupants appears from two users on; with one user the hint stays empty.
    EXPECT_EQ(m.CellHint(ref(3, r1, 1, 1)), "") << "one user";

    EXPECT_EQ(m.CellHint(ref(1, k5a, 1, 1)), "Stunde ist fixiert");
    EXPECT_EQ(m.CellHint(ref(1, k5a, 1, 2)), "");
    // Set after the check above that German has no hint, since the flag alone is what brings the
    // text up.
    plan().unit(german)->Flags |= 0x80;
    const std::string germanText = FormatUnitText(plan(), static_cast<int>(german));
    const std::string pseudoHint = m.CellHint(ref(1, k5a, 1, 2));
    EXPECT_TRUE(pseudoHint.starts_with(germanText + " ist eine Pseudoeinheit.\rEs gibt eine parallele (Pseudo)einheit:\r"))
        << pseudoHint;
    // The same lesson seen from the teacher's plan: the hint ends after the first sentence, while
    // the class hint goes on to the parallel unit.
    EXPECT_EQ(m.CellHint(ref(2, sch, 1, 2)), germanText + " ist eine Pseudoeinheit");
}

TEST_F(CollectivePlanTest, SavedSelectionSwapsBackAndForth)
{
    CollectivePlanModel m(plan());
    IncludeSetMember(k5a, m.selection(1));
    m.auswahlart = KLR;
    m.SaveSelection();
    // selection returns a reference to the model's own set, so this assignment empties the choice
    // without touching the saved copy.
    m.selection(1) = TAuswahlMenge{};
    IncludeSetMember(k5b, m.selection(1));
    m.auswahlart = KlassenUndLehrer;
    // An exchange, not a restore: the state being replaced becomes the saved one. So the first
    // call brings back 5a with KLR, and the second returns to 5b with KlassenUndLehrer. The mode
    // travels with the sets.
    m.SwapWithSavedSelection();
    EXPECT_TRUE(IsSetMember(k5a, m.selection(1)));
    EXPECT_FALSE(IsSetMember(k5b, m.selection(1)));
    EXPECT_EQ(m.auswahlart, KLR);
    m.SwapWithSavedSelection();
    EXPECT_TRUE(IsSetMember(k5b, m.selection(1)));
    EXPECT_EQ(m.auswahlart, KlassenUndLehrer);
}

TEST_F(CollectivePlanTest, TeacherChoicesOfClassesAndIncompleteHours)
{
    CollectivePlanModel m(plan());
    IncludeSetMember(k5b, m.selection(1));
    m.SelectTeachersOfSelectedClasses();
    std::set<int> chosen;
    for (int t = 1; t <= plan().LehrerZahl; ++t)
        if (IsSetMember(t, m.selection(2)))
            chosen.insert(t);
    // Mei teaches religionB, the one unit of 5b. Bau is in the same ring but teaches 5a, so the
    // choice goes by the class's units and not by the coupling.
    EXPECT_EQ(chosen, (std::set<int>{static_cast<int>(mei)}));

    for (int t = 1; t <= plan().LehrerZahl; ++t) {
        plan().teacher(t)->Wochenstunden = 20;
        plan().teacher(t)->SollStunden = 20;
    }
    plan().teacher(sch)->Wochenstunden = 18;
    m.SelectIncompleteTeachers();
    chosen.clear();
    for (int t = 1; t <= plan().LehrerZahl; ++t)
        if (IsSetMember(t, m.selection(2)))
            chosen.insert(t);
    // Sch has 18 of 20 hours. "?N1" is chosen although its hours are equal, so this teacher counts
    // as incomplete whatever the numbers say. Mei, chosen before, is gone: the call replaces the
    // earlier choice.
    EXPECT_EQ(chosen, (std::set<int>{static_cast<int>(sch), static_cast<int>(fict)}));
}

TEST_F(CollectivePlanTest, OpenUnitsHoldUnitsWithHoursLeftThenTheKindsSpecialHours)
{
    // Makes room for the special hours used below; number 6 must lie inside the valid range.
    plan().SonderstundenMax = std::max<std::uint16_t>(plan().SonderstundenMax, 7);
    // Clears flags the plan may bring along, so that just the special hours marked below can
    // appear in the lists.
    for (int s = 1; s <= plan().SonderstundenMax; ++s)
        plan().Sonderstunden[s].Flags = 0;
    // kSonderK puts a special hour in the lists of classes, kSonderL in those of teachers. Hence
    // -3 for 5a and 5b, and -4 for Mei and Bau.
    plan().Sonderstunden[3].Flags = kSonderK;
    plan().Sonderstunden[4].Flags = kSonderL;
    // Has no flag of its own and appears for Mei alone, whose Funktion bit is set on the next
    // line. The list of Bau ends with -4.
    plan().Sonderstunden[6].Kuerzel = "PR";
    plan().teacher(mei)->Funktion |= 2; // staff council
    CollectivePlanModel m(plan());

    // Item values are unit numbers when positive and special hours when negative; in the list of a
    // room they are teacher numbers.
    const auto values = [&](int kind, std::size_t entity, int s) {
        std::vector<int> v;
        for (const OpenUnitItem& item : m.OpenUnits(kind, static_cast<int>(entity), s))
            v.push_back(item.value);
        return v;
    };
    // 5a: maths 1 of 3, German 1 of 2 placed; the religion ring is complete.
    EXPECT_EQ(values(1, k5a, 0), (std::vector<int>{static_cast<int>(maths), static_cast<int>(german), -3}));
    EXPECT_EQ(values(1, k5b, 0), (std::vector<int>{-3}));
    EXPECT_EQ(values(2, mei, 0), (std::vector<int>{static_cast<int>(maths), -4, -6}));
    EXPECT_EQ(values(2, bau, 0), (std::vector<int>{-4}));
    // A room lists the teachers with a lesson at the slot.
    EXPECT_EQ(values(3, r1, static_cast<int>(slot(2, 1))), (std::vector<int>{static_cast<int>(mei), static_cast<int>(bau)}));
    const std::vector<OpenUnitItem> items = m.OpenUnits(1, k5a, 0);
    // The brackets hold the hours placed and the weekly hours.
    EXPECT_EQ(items[0].text, FormatUnitText(plan(), static_cast<int>(maths)) + "   (1/3)");
    EXPECT_EQ(items.back().textColor, 0x00808080u);
    EXPECT_EQ(items[0].background, KeepColor) << "no slot, no colour";
    // Maths may go to Wednesday 2, but not to Tuesday 1, where 5a has religion.
    ResetPlanColors();
    // Maths is the first item of 5a's list, so index 0 follows its colour from slot to slot. A
    // slot where it can go gives a background colour, any other leaves KeepColor.
    const auto colourAt = [&](int day, int period) {
        return m.OpenUnits(1, k5a, static_cast<int>(slot(day, period)))[0].background;
    };
    EXPECT_NE(colourAt(3, 2), KeepColor);
    EXPECT_EQ(colourAt(2, 1), KeepColor);
    // A kind or an entity that does not exist gives an empty list.
    EXPECT_TRUE(m.OpenUnits(0, 1, 0).empty());
    EXPECT_TRUE(m.OpenUnits(1, 99, 0).empty());
}

TEST(CollectivePlanSettingsTest, MissingKeysGiveDefaultsAndValuesAreLimited)
{
    testing_support::TempDir dir;
    {
        // The file is never written, so each key is missing and the defaults must come through.
        tnewinifile empty(dir / "none.ini");
        EXPECT_EQ(ReadCollectivePlanSettings(empty), CollectivePlanSettings{});
    }
    // Each number lies outside its range and must come back as the nearest limit: Schriftgr 40
    // becomes 16, Zeilenhoehe 2 becomes 10, Stundenzahl 1 becomes 2. Hervorhebungen ends at 15,
    // which is four bits set.
    testing_support::writeFile(dir / "korva0.ini",
                               "[Sammelplan]\nSchriftgr=40\nZeilenhoehe=2\nSpaltenbreite=500\nAuswahlart=7\n"
                               "Symbole=-1\nStundenzahl=1\nHervorhebungen=99\nAuto_Breite=0\n");
    tnewinifile ini(dir / "korva0.ini");
    const CollectivePlanSettings s = ReadCollectivePlanSettings(ini);
    EXPECT_EQ(s.Schriftgr, 16);
    EXPECT_EQ(s.Zeilenhoehe, 10);
    EXPECT_EQ(s.Spaltenbreite, 200);
    EXPECT_EQ(s.Auswahlart, 2);
    EXPECT_EQ(s.Symbole, 0);
    EXPECT_EQ(s.Stundenzahl, 2);
    EXPECT_EQ(s.Hervorhebungen, 15);
    EXPECT_FALSE(s.Auto_Breite);
}

TEST_F(CollectivePlanTest, SettingsSurviveWritingAndReadingWithTheirSelections)
{
    testing_support::TempDir dir;
    CollectivePlanModel m(plan());
    IncludeSetMember(k5b, m.selection(1));
    IncludeSetMember(sch, m.selection(2));
    IncludeSetMember(r2, m.selection(3));
    m.auswahlart = KlassenUndLehrer;
    m.farbmodus = 2;
    m.zeitmodus = 3;
    m.stundenzahl = 5;
    m.anzeigefelder = 3;
    m.ausrichtung = 1;
    m.mittagslinien = true;
    m.ueListe = false;
    m.schriftgr = 11;
    {
        // Lives in its own block, so the writer is gone before the file is opened for reading.
        auto ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        WriteCollectivePlanSettings(*ini, m.CurrentSettings());
    }
    tnewinifile ini(dir / "korva0.ini");
    const CollectivePlanSettings s = ReadCollectivePlanSettings(ini);
    // 5b is the only class chosen, so it is also the lowest. The last check shows that in KLR mode
    // Klasse1 is 1 although the choice of classes is the same.
    EXPECT_EQ(s.Klasse1, static_cast<int>(k5b)) << "lowest chosen class in mode Kl+Lk";
    CollectivePlanModel again(plan());
    again.ApplySettings(s);
    // Compares the whole settings record, so a field that is written but not read back, or the
    // reverse, is noticed if its value differs from the default.
    EXPECT_EQ(again.CurrentSettings(), m.CurrentSettings());
    EXPECT_TRUE(IsSetMember(r2, again.selection(3)));
    EXPECT_FALSE(IsSetMember(r1, again.selection(3)));
    // ApplySettings passes the number of display fields on to the grid at once, without a
    // BuildGrid.
    EXPECT_EQ(again.grid().TextParts(), 3);

    m.auswahlart = KLR;
    EXPECT_EQ(m.CurrentSettings().Klasse1, 1);
}

// The example school with every class, teacher and room shown.
TEST(CollectivePlanExampleSchool, ShowsEveryPlanAndItsOpenUnits)
{
    // This test has no fixture, so it clears the global state and settings itself.
    ResetProgramState();
    programState().Settings = ProgramSettings{};
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    const auto file = std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";
    ASSERT_TRUE(ReadPlanFile(*plan, file, &messages));
    CollectivePlanModel m(*plan);
    // Chooses numbers without asking how many entities exist. The column count below shows that
    // numbers beyond the plan's entities get no column.
    for (int kind = 1; kind <= 3; ++kind)
        for (int e = 1; e <= 2047; ++e)
            IncludeSetMember(e, m.selection(kind));
    m.auswahlart = KLR;
    m.BuildGrid();
    EXPECT_EQ(m.grid().GetColCount(), 1 + plan->KlassenZahl + plan->LehrerZahl + plan->RaeumeZahl);
    // One header row, the slots, and TageZahl - 1 separators add up to SlotZahl + TageZahl.
    EXPECT_EQ(m.grid().GetRowCount(), plan->SlotZahl + plan->TageZahl);

    // A cell shows a text exactly where its plan has an entry.
    int filled = 0;
    for (int c = 1; c < m.grid().GetColCount(); ++c)
        for (int r = 1; r < m.grid().GetRowCount(); ++r) {
            const TCellRef ref = m.GetCellRef(c, r);
            if (ref.kind == 0)
                continue;
            // Works in both directions: an entry without a text fails, and so does a text without
            // an entry.
            EXPECT_EQ(m.grid().Cells(c, r).empty(), ref.entry == 0) << c << "/" << r;
            filled += ref.entry != 0;
        }
    // Guards against a plan that loads nearly empty, for which the comparison above would pass
    // without testing much.
    EXPECT_GT(filled, 1000);

    // The open-units list of each class holds exactly the lead units of its rings with hours left.
    for (int k = 1; k <= plan->KlassenZahl; ++k) {
        std::set<int> listed;
        for (const OpenUnitItem& item : m.OpenUnits(1, k, 0))
            if (item.value > 0)
                listed.insert(item.value);
        std::set<int> open;
        for (int u = 1; u <= plan->EinheitenZahl; ++u) {
            // Each unit is led back to the lead unit of its ring. A ring of three is met three
            // times, but the set keeps its lead once, which is how the list shows it.
            const int lead = static_cast<int>(FindCouplingLeadUnit(*plan, u));
            const TEinheit& e = *plan->unit(lead);
            // The hours of the lead unit stand for the whole ring. The class need not be in the
            // lead unit itself, so the ring is asked for it.
            if (e.Verplant < e.Wochenstunden && DoesRingContainClass(*plan, k, lead))
                open.insert(lead);
        }
        EXPECT_EQ(listed, open) << "class " << plan->Klassen[k]->Kuerzel.str();
    }

    // In the display with symbols a coupled lesson of a class shows "X", a single one "x".
    m.anzeigefelder = 0;
    for (int k = 1; k <= plan->KlassenZahl; ++k)
        for (int s = 1; s <= plan->SlotZahl; ++s) {
            const int e = GetClassUnitInWeek(*plan, k, s, 0xFFFF);
            // Zero is an empty slot and a negative number a special hour; neither has a ring to
            // count.
            if (e <= 0)
                continue;
            int n = 0;
            ForEachRingUnit(*plan, e, [&](std::size_t) { ++n; });
            const CellContentResult cell = m.CellContent(1, k, s);
            std::string_view text = cell.text;
            // A fixed lesson has "!!" before its symbol. The view is shortened rather than the
            // string, so cell must outlive text.
            if (text.starts_with("!!"))
                text.remove_prefix(2);
            EXPECT_EQ(text, n > 1 ? "X" : "x");
        }
}

} // namespace

namespace {

// Every cell's text, value, look and markers, for comparing two ways to the same grid.
std::vector<std::string> gridState(const ColourGridModel& g)
{
    // Starts at column and row 0, so headers are compared too. Position comes first in each entry,
    // which lets a difference name its cell. Column widths and row heights are not part of it.
    std::vector<std::string> cells;
    for (int c = 0; c < g.GetColCount(); ++c)
        for (int r = 0; r < g.GetRowCount(); ++r) {
            const TZellFarben look = g.GetCellColors(c, r);
            const TZellMarker m = g.GetCellMarkers(c, r);
            cells.push_back(std::to_string(c) + "/" + std::to_string(r) + " " + g.Cells(c, r) + " " +
                            std::to_string(g.GetCellValue(c, r)) + " " + std::to_string(look.textColor) + " " +
                            std::to_string(look.background) + " " + std::to_string(m.bits) + " " +
                            std::to_string(m.color1) + " " + std::to_string(m.sizes));
        }
    return cells;
}

// The cells where two grids differ, one line each; empty when they agree.
std::string gridDifferences(const ColourGridModel& a, const ColourGridModel& b)
{
    const std::vector<std::string> x = gridState(a), y = gridState(b);
    // Compares the number of cells, after which both lists can be walked with one index. A 3 by 4
    // and a 4 by 3 grid have the same number, but their entries then differ in the position at the
    // front.
    if (x.size() != y.size())
        return "sizes differ";
    std::string out;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            out += "\n" + x[i] + " | " + y[i];
    return out;
}

} // namespace

TEST_F(CollectivePlanTest, GroupsSubjectRoomsAndCouplingsChooseThePlans)
{
    CollectivePlanModel m(plan());
    // A class group that still names a deleted class: only the classes that exist count.
    const std::size_t classes = AddGroup(plan(), 1, "Unterstufe");
    // AddGroup gives the number of the new group, and 0 is not a valid one.
    ASSERT_NE(classes, 0u);
    IncludeSetMember(k5b, plan().classGroup(classes)->Menge);
    IncludeSetMember(40, plan().classGroup(classes)->Menge);
    TAuswahlMenge chosen{};
    // This set holds group numbers, not class numbers; SelectGroupMembers turns them into the
    // members.
    IncludeSetMember(classes, chosen);
    ASSERT_TRUE(m.SelectGroupMembers(1, chosen));
    EXPECT_TRUE(IsSetMember(k5b, m.selection(1)));
    EXPECT_FALSE(IsSetMember(40, m.selection(1)));

    // An empty teacher group leaves the teacher choice as it was.
    IncludeSetMember(sch, m.selection(2));
    const std::size_t teachers = AddGroup(plan(), 2, "Leer");
    TAuswahlMenge teacherGroups{};
    IncludeSetMember(teachers, teacherGroups);
    EXPECT_FALSE(m.SelectGroupMembers(2, teacherGroups));
    EXPECT_TRUE(IsSetMember(sch, m.selection(2)));

    // Subject rooms: the rooms of the subject's subject-room group, or nothing changed.
    TFachraumgruppe* group = plan().Fachraumgruppen.append(plan().FachraumgruppenZahl);
    ASSERT_NE(group, nullptr);
    group->Anzahl = 1;
    group->Raeume[1] = static_cast<std::uint16_t>(r2);
    // The count after the append is the number of the new group.
    plan().subject(ma)->Fachraumgruppe = static_cast<std::uint8_t>(plan().FachraumgruppenZahl);
    ASSERT_TRUE(m.SelectRoomsOfSubject(static_cast<int>(ma)));
    EXPECT_TRUE(IsSetMember(r2, m.selection(3)));
    EXPECT_FALSE(IsSetMember(r1, m.selection(3)));
    // German has no subject-room group, so the call reports false and the rooms chosen for maths
    // stay.
    EXPECT_FALSE(m.SelectRoomsOfSubject(static_cast<int>(plan().unit(german)->Fach)));
    EXPECT_TRUE(IsSetMember(r2, m.selection(3)));

    // A coupling brings the classes and teachers of all its units.
    TAuswahlMenge couplings{};
    IncludeSetMember(plan().unit(religionA)->Kopplung, couplings);
    m.SelectCouplings(couplings);
    for (std::size_t k : {k5a, k5b})
        EXPECT_TRUE(IsSetMember(k, m.selection(1))) << k;
    EXPECT_TRUE(IsSetMember(bau, m.selection(2)));
    EXPECT_TRUE(IsSetMember(mei, m.selection(2)));
    // Sch was chosen further up and is gone now, so SelectCouplings replaces the choice of
    // teachers instead of adding to it.
    EXPECT_FALSE(IsSetMember(sch, m.selection(2)));

    // The hint of an open-units item names the ring, a lone unit has none.
    EXPECT_EQ(m.UnitListHint(1, static_cast<int>(religionA)),
              m.DescribeCouplingEntries(static_cast<int>(religionA), 0, "\r"));
    EXPECT_EQ(m.UnitListHint(1, static_cast<int>(german)), "");
    EXPECT_EQ(m.UnitListHint(3, static_cast<int>(german)), "");
}

TEST_F(CollectivePlanTest, ChangedSlotsRefreshToWhatARebuildShows)
{
    CollectivePlanModel m(plan());
    selectAll(m);
    m.BuildGrid();
    ASSERT_TRUE(RemoveEntryAt(plan(), 1, k5a, slot(1, 2)).changed);
    placeAt(german, slot(3, 4));
    // Both slots are needed: the one German left and the one it moved to. A slot missing here
    // would go on showing its old text.
    m.RefreshSlots({static_cast<int>(slot(1, 2)), static_cast<int>(slot(3, 4))});
    // Built after the change, so it shows what the refreshed grid has to look like.
    CollectivePlanModel fresh(plan());
    selectAll(fresh);
    fresh.BuildGrid();
    EXPECT_EQ(gridDifferences(m.grid(), fresh.grid()), "");
}

TEST_F(CollectivePlanTest, PossibilityMarksFollowTheSlotTestAndStayCurrentAfterAPlacement)
{
    CollectivePlanModel m(plan());
    selectAll(m);
    m.BuildGrid();
    const int unit = static_cast<int>(german);
    m.ShowPlacementPossibilities(unit, 1);
    // The marks are compared with the slot test run without these bits of the model's test flags;
    // with them the two could disagree.
    const std::uint32_t flags = m.testFlags & ~0x00805910u;
    int marked = 0;
    for (int c = 1; c < m.grid().GetColCount(); ++c)
        for (int r = 1; r < m.grid().GetRowCount(); ++r) {
            const TCellRef ref = m.GetCellRef(c, r);
            // Slot 0 covers headers and separators, which have nothing to test.
            if (ref.slot == 0)
                continue;
            // The lesson belongs to 5a and Sch, so marks may appear in those two plans and nowhere
            // else, not even at slots where the test allows it.
            const bool ours = (ref.kind == 1 && ref.entity == static_cast<int>(k5a)) ||
                              (ref.kind == 2 && ref.entity == static_cast<int>(sch));
            const bool allowed = CanPlaceUnitAtSlot(plan(), flags, unit, static_cast<std::uint8_t>(ref.slot), programState().Settings);
            EXPECT_EQ(m.HasPossibilityMark(c, r), ours && allowed) << ref.kind << "/" << ref.entity << "/" << ref.slot;
            marked += m.HasPossibilityMark(c, r) ? 1 : 0;
        }
    // Without a single mark the comparison would hold for a model that never draws any.
    EXPECT_GT(marked, 0);

    // A placement of another lesson of the class: the marks follow without a rebuild and end
    // as a fresh computation leaves them.
    placeAt(maths, slot(4, 1));
    m.RefreshSlots({static_cast<int>(slot(4, 1))});
    // Comes after RefreshSlots, which redraws the changed cells. The result is greater than 0 when
    // marks had to change, and 0 in the second call below.
    EXPECT_GT(m.RefreshPossibilities(), 0);
    CollectivePlanModel fresh(plan());
    selectAll(fresh);
    fresh.BuildGrid();
    fresh.ShowPlacementPossibilities(unit, 1);
    EXPECT_EQ(gridDifferences(m.grid(), fresh.grid()), "");
    EXPECT_EQ(m.RefreshPossibilities(), 0) << "nothing changed since";
    // A rebuild draws the marks again.
    m.BuildGrid();
    EXPECT_EQ(gridDifferences(m.grid(), fresh.grid()), "");

    // Taking the marks away gives every cell its own look back, texts included.
    m.ClearPossibilities();
    CollectivePlanModel plain(plan());
    selectAll(plain);
    // No possibilities are shown in this one, so it gives the look without marks, with both maths
    // lessons in place.
    plain.BuildGrid();
    EXPECT_EQ(gridDifferences(m.grid(), plain.grid()), "");

    // A pseudo unit shows no possibilities.
    plan().unit(german)->Flags |= 0x80;
    m.ShowPlacementPossibilities(unit, 1);
    EXPECT_EQ(m.PossibilityUnit(), 0);
}
