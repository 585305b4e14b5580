// Changes of the week layout: every per-slot table of the plan follows its day and period to
// the new slot numbers, what lived on a removed day or period goes, and a refused question
// changes nothing.

#include "basedata/week_layout.h"

#include "school_fixture.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/predicates.h"
#include "plandata/supervision_duties.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_grid.h"

#include "plantool/placed_plan_check.h"

#include "failing_new.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace basedata_testing {
namespace {

using platform::Button;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

// Where a (day, period) cell went; nullopt when it was removed.
using Cell = std::pair<int, int>;
using CellMap = std::function<std::optional<Cell>(Cell)>;

// Every entry of every teacher's, class's and room's per-slot arrays by day and period, with
// the class slots that a conversion locks left out. The class slot flags are working values that
// the plan file does not hold.
std::map<std::tuple<char, int, int, int>, std::string> EntriesByCell(const tdaten2& plan, bool slotFlags = true)
{
    // The key is a kind letter, the owner's number, day and period. It leaves out the slot number,
    // so a lesson whose slot is renumbered keeps its key and maps from before and after a change
    // can be compared directly.
    std::map<std::tuple<char, int, int, int>, std::string> out;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        const int day = plan.SlotTag[s], period = plan.SlotStunde[s];
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const TLehrer& l = *plan.teacher(t);
            // Plan value and rooms share one text, so a lesson that moves without its rooms shows
            // as a difference: unit 12 in rooms 3 and 4 gives "12 r3 r4".
            std::string rooms;
            for (std::size_t i = 1; i <= l.Raeume[s].Anzahl; ++i)
                rooms += " r" + std::to_string(l.Raeume[s].Raum[i]);
            if (l.Plan[s] != 0 || !rooms.empty())
                out[{'T', static_cast<int>(t), day, period}] = std::to_string(l.Plan[s]) + rooms;
            if (IsSetMember(s, l.FixierteSlots))
                out[{'F', static_cast<int>(t), day, period}] = "fixed";
        }
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
            const tkla2& c = *plan.schoolClass(k);
            // Without slot flags the text ends in "/0" on both sides, which lets a plan in memory
            // be compared with one read back from its file.
            const int flags = slotFlags ? c.Slotflags[s] : 0;
            if ((c.Plan[s] != 0 && c.Plan[s] != kEintragBlockiert) || flags != 0)
                out[{'K', static_cast<int>(k), day, period}] = std::to_string(c.Plan[s]) + "/" + std::to_string(flags);
        }
        for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r) {
            const TRaumbelegung& b = plan.room(r)->Belegung[s];
            if (b.Anzahl != 0 || b.Lehrer != 0)
                out[{'R', static_cast<int>(r), day, period}] = std::to_string(b.Anzahl) + ":" + std::to_string(b.Lehrer);
        }
        if (plan.SlotVorgaben[s].Bedarf != 0)
            out[{'V', 0, day, period}] = std::to_string(plan.SlotVorgaben[s].Bedarf);
        for (std::size_t f = 1; f <= plan.ZeitfilterZahl; ++f)
            if (IsSetMember(s, plan.Zeitfilter[f]))
                out[{'Z', static_cast<int>(f), day, period}] = "in";
        // Grid 0 may not exist; the map then has no G entries.
        if (const TZeitraster* g = plan.timeGrid(0))
            out[{'G', 0, day, period}] = std::to_string(g->Slots[s].Beginn) + "-" + std::to_string(g->Slots[s].Ende);
    }
    // These two tables are indexed by day and period directly. A slot renumbering must leave them
    // alone, while an inserted or deleted day or period must shift them.
    for (std::size_t d = 1; d <= plan.TageZahl; ++d)
        for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
            // The value 3 is treated as an empty cell. After an insertion, a new cell holding
            // something else would therefore show up as an unexpected entry.
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
                if (plan.teacher(t)->Zeitwuensche[d][p] != 3)
                    out[{'W', static_cast<int>(t), static_cast<int>(d), static_cast<int>(p)}] =
                        std::to_string(plan.teacher(t)->Zeitwuensche[d][p]);
            // Here the empty value is 0, so new cells must be zero to stay out of the map.
            for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
                if (plan.schoolClass(k)->Stundenformen[d][p] != 0)
                    out[{'S', static_cast<int>(k), static_cast<int>(d), static_cast<int>(p)}] =
                        std::to_string(plan.schoolClass(k)->Stundenformen[d][p]);
        }
    return out;
}

// The entries the plan should hold after the change: every cell moved by the map, grid times
// left out for cells that are new.
std::map<std::tuple<char, int, int, int>, std::string> Moved(const std::map<std::tuple<char, int, int, int>, std::string>& before,
                                                             const CellMap& move)
{
    // The map must not send two remaining cells to one target, or the later entry would overwrite
    // the earlier. When period 3 is deleted, an entry at day 2, period 5 arrives at day 2, period
    // 4, and one at period 3 is left out.
    std::map<std::tuple<char, int, int, int>, std::string> out;
    for (const auto& [key, value] : before) {
        const auto [kind, n, day, period] = key;
        if (const std::optional<Cell> to = move({day, period}))
            out[{kind, n, to->first, to->second}] = value;
    }
    return out;
}

// Grid times of cells that are new to the week are not in `expected`; drop them from `actual`.
void DropNewGridCells(std::map<std::tuple<char, int, int, int>, std::string>& actual,
                      const std::map<std::tuple<char, int, int, int>, std::string>& expected)
{
    // The loop has no step of its own because erase already returns the next entry and makes the
    // erased iterator unusable. Other kinds are kept, so a lesson or flag that turns up in a new
    // cell still fails the comparison.
    for (auto it = actual.begin(); it != actual.end();)
        it = std::get<0>(it->first) == 'G' && !expected.count(it->first) ? actual.erase(it) : std::next(it);
}

// Lists the entries of a that b lacks or holds with another value, such as "T1@2/5=12 " for
// teacher 1 on day 2, period 5. Entries found in b alone are not reported, so a full comparison
// needs a second call with the arguments swapped.
std::string Describe(const std::map<std::tuple<char, int, int, int>, std::string>& a,
                     const std::map<std::tuple<char, int, int, int>, std::string>& b)
{
    std::string out;
    for (const auto& [key, value] : a)
        if (auto it = b.find(key); it == b.end() || it->second != value)
            out += std::string(1, std::get<0>(key)) + std::to_string(std::get<1>(key)) + "@" +
                   std::to_string(std::get<2>(key)) + "/" + std::to_string(std::get<3>(key)) + "=" + value + " ";
    return out;
}

// Puts entries into the tables that EntriesByCell reads, so that a table a conversion forgets
// shows up as a missing or misplaced entry. Tests that edit the plan themselves call
// StartWeekLayout again before the operation, since the state describes the layout from which a
// conversion starts.
class WeekLayoutTest : public SchoolTest {
protected:
    void SetUp() override
    {
        buildSchool();
        tdaten2& p = plan();
        // Gives the plan grid 0, without which the comparison would hold no grid times.
        ASSERT_TRUE(CreateTimeGrid(p, 0));
        // Data held per slot and per day and period besides the plans.
        p.ZeitfilterZahl = 1;
        IncludeSetMember(f.slot(2, 3), p.Zeitfilter[1]);
        IncludeSetMember(f.slot(4, 5), p.Zeitfilter[1]);
        p.SlotVorgaben[f.slot(3, 2)].Bedarf = 4;
        IncludeSetMember(f.slot(1, 2), p.teacher(b)->FixierteSlots);
        p.teacher(a)->Zeitwuensche[3][4] = 5;
        p.schoolClass(k5a)->Stundenformen[4][2] = 2;
        // Period 5 is not touched by the kind changes on day 2, so this flag has to follow its
        // cell through pure renumbering as well as through shifts.
        p.schoolClass(k6a)->Slotflags[f.slot(2, 5)] = 0x40;
        // Comes last so that the state is taken from the finished plan.
        StartWeekLayout(p, state);
    }

    // Runs the operation and checks that every entry moved as `move` says.
    void expectMoved(const std::function<LayoutResult()>& operation, const CellMap& move)
    {
        // Has to be read before the operation runs, because the operation changes the plan in
        // place.
        const auto before = EntriesByCell(plan());
        ASSERT_EQ(operation(), LayoutResult::Changed) << dialogs.transcript();
        const auto expected = Moved(before, move);
        auto actual = EntriesByCell(plan());
        DropNewGridCells(actual, expected);
        EXPECT_EQ(actual, expected) << "missing or wrong: " << Describe(expected, actual)
                                    << "\nunexpected: " << Describe(actual, expected);
        // After a successful change the state must already match the new layout. Tests rely on
        // this when they run several operations in a row with a single StartWeekLayout.
        EXPECT_EQ(state.AlteSlotNummer, plan().SlotNummer);
        EXPECT_EQ(state.AlteSlotZahl, plan().SlotZahl);
        // Slots above MorgenSlotZahl belong to the afternoon. A kind change can carry a cell
        // across that border, so its free marker cannot simply be copied along.
        for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
            for (std::size_t s = plan().MorgenSlotZahl + 1; s <= plan().SlotZahl; ++s)
                EXPECT_NE(plan().schoolClass(k)->Plan[s], kEintragFrei) << "free afternoon slot " << s << " of class " << k;
        // Slots count from 1 and index 0 is unused, hence one element more than there are slots.
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            EXPECT_EQ(plan().teacher(t)->Plan.size(), plan().SlotZahl + 1u);
    }

    WeekLayoutState state;
};

std::optional<Cell> Same(Cell c) { return c; }

// Bit 0 stands for the first day or period. Deleting drops the bit of the index and moves the
// higher ones down; inserting moves the bit of the index and those above it up.
TEST(ShiftWeekMaskTest, MasksFollowTheInsertedOrDeletedDayOrPeriod)
{
    struct Case {
        std::uint16_t mask;
        int kind, index;
        std::uint16_t expected;
    };
    // Inserting at 2 into 0b100011 keeps bit 0, moves bit 1 to bit 2 and pushes bit 5 beyond the
    // six possible days, which gives 0b000101. A kind change and the index 0, which names no
    // period, leave the mask as it is.
    const Case cases[] = {
        {0b011111, kLayoutDayDeleted, 3, 0b01111},   // days 1-5: one day fewer
        {0b000100, kLayoutDayDeleted, 3, 0},         // only the deleted day
        {0b001000, kLayoutDayDeleted, 3, 0b000100},  // Thursday becomes Wednesday
        {0b000001, kLayoutDayInserted, 1, 0b000010}, // Monday becomes the second day
        {0b100011, kLayoutDayInserted, 2, 0b000101}, // day 6 drops out, day 1 stays
        {0b100000, kLayoutDayInserted, 6, 0},        // only the bits below the index remain
        {0b011000, kLayoutPeriodDeleted, 3, 0b001100},
        {0b011000, kLayoutPeriodInserted, 4, 0b110000},
        {0b000100, kLayoutPeriodInserted, 4, 0b000100},
        {0b011000, kLayoutKindChanged, 3, 0b011000},
        {0b011000, kLayoutPeriodDeleted, 0, 0b011000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftWeekMask(c.mask, c.kind, c.index), c.expected)
            << "mask " << c.mask << " kind " << c.kind << " index " << c.index;
}

// Unlike the masks above, the bit number here is the period itself, and the bit of a deleted
// period is moved down instead of dropped.
TEST(ShiftPauseMaskTest, APauseAfterADeletedPeriodStaysBeforeTheNextOne)
{
    // Bit p: pause after period p.
    EXPECT_EQ(ShiftPauseMask(1u << 3, kLayoutPeriodDeleted, 3), 1u << 2);
    // The pause after period 6 follows to 5, while the one after period 1 lies before the deletion
    // and stays.
    EXPECT_EQ(ShiftPauseMask(1u << 6 | 1u << 1, kLayoutPeriodDeleted, 3), 1u << 5 | 1u << 1);
    // Old period 3 becomes 4 and takes its pause along. The pause after 2 stays where it is and
    // now lies before the new period.
    EXPECT_EQ(ShiftPauseMask(1u << 3 | 1u << 2, kLayoutPeriodInserted, 3), 1u << 4 | 1u << 2);
    // A pause after period 24 would move to 25, beyond the longest possible day, so it drops out.
    EXPECT_EQ(ShiftPauseMask(1u << 24, kLayoutPeriodInserted, 1), 0u);
    EXPECT_EQ(ShiftPauseMask(1u << 3, kLayoutKindChanged, 3), 1u << 3);
}

// Slots are numbered through the mornings day by day, and then through the afternoons. Turning one
// afternoon period into a morning one therefore shifts slot numbers on other days too, though no
// lesson changes its day or period.
TEST_F(WeekLayoutTest, AMorningPeriodOnMondayRenumbersTheSlotsAndKeepsEveryLessonAtItsPeriod)
{
    // Periods 1-6 morning and 7-10 afternoon: Monday's period 7 becomes morning slot 7.
    expectMoved([&] { return SetPeriodKind(plan(), state, 1, 7, kStundenartVormittag); }, Same);
    EXPECT_EQ(plan().slotAt(1, 7), 7);
    // Monday now takes slots 1 to 7, so Tuesday's first period moves from 7 to 8.
    EXPECT_EQ(plan().slotAt(2, 1), 8);
    // Five mornings of 6 periods gave 30 slots, and Monday's seventh makes 31. The total stays at
    // 5 times 10.
    EXPECT_EQ(plan().MorgenSlotZahl, 31);
    EXPECT_EQ(plan().SlotZahl, 50);
}

// Runs the operations from a common starting plan and compares the result with what a simple cell
// map predicts. A new operation is covered by adding a row with its map and the number of
// questions it asks.
TEST_F(WeekLayoutTest, EachLayoutChangeMovesEveryEntryWithItsDayAndPeriod)
{
    struct Case {
        const char* name;
        std::function<LayoutResult(tdaten2&, WeekLayoutState&)> operation;
        CellMap move;
        // Questions the operation is expected to ask. In these cases that is one when used cells
        // are removed, and none for kind changes, insertions and appended days or periods.
        int yesAnswers;
    };
    const Case cases[] = {
        {"afternoon kind", [](tdaten2& p, WeekLayoutState& s) { return SetPeriodKind(p, s, 3, 2, kStundenartNachmittag); },
         Same, 0},
        {"midday kind", [](tdaten2& p, WeekLayoutState& s) { return SetPeriodKind(p, s, 2, 8, kStundenartNachmittagMP); },
         Same, 0},
        {"drop Monday 1", [](tdaten2& p, WeekLayoutState& s) { return DropPeriod(p, s, 1, 1); },
         [](Cell c) -> std::optional<Cell> { return c == Cell{1, 1} ? std::nullopt : std::optional<Cell>(c); }, 1},
        {"delete period 3", [](tdaten2& p, WeekLayoutState& s) { return DeletePeriod(p, s, 3); },
         [](Cell c) -> std::optional<Cell> {
             // The deleted period's cells vanish and later ones move up: period 5 becomes 4, while
             // period 2 stays.
             if (c.second == 3)
                 return std::nullopt;
             return Cell{c.first, c.second > 3 ? c.second - 1 : c.second};
         },
         1},
        {"insert period 2", [](tdaten2& p, WeekLayoutState& s) { return InsertPeriod(p, s, 2); },
         [](Cell c) -> std::optional<Cell> { return Cell{c.first, c.second >= 2 ? c.second + 1 : c.second}; }, 0},
        {"insert day 1", [](tdaten2& p, WeekLayoutState& s) { return InsertDay(p, s, 1); },
         [](Cell c) -> std::optional<Cell> { return Cell{c.first + 1, c.second}; }, 0},
        {"delete Wednesday", [](tdaten2& p, WeekLayoutState& s) { return DeleteDay(p, s, 3); },
         [](Cell c) -> std::optional<Cell> {
             // Wednesday is day 3. Its cells vanish and Thursday's move from day 4 to day 3.
             if (c.first == 3)
                 return std::nullopt;
             return Cell{c.first > 3 ? c.first - 1 : c.first, c.second};
         },
         1},
        {"append day", [](tdaten2& p, WeekLayoutState& s) { return AppendDay(p, s); }, Same, 0},
        {"append period", [](tdaten2& p, WeekLayoutState& s) { return AppendPeriod(p, s); }, Same, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each case keeps the changes from adding up. The state is started on that copy
        // and not taken from the fixture.
        auto copy = CopyOf(plan());
        WeekLayoutState s;
        StartWeekLayout(*copy, s);
        // The answers have to be queued before the operation, which asks while it runs.
        for (int i = 0; i < c.yesAnswers; ++i)
            dialogs.answer(Button::Yes, "mal verwendet");
        const auto before = EntriesByCell(*copy);
        ASSERT_EQ(c.operation(*copy, s), LayoutResult::Changed) << dialogs.transcript();
        const auto expected = Moved(before, c.move);
        auto actual = EntriesByCell(*copy);
        DropNewGridCells(actual, expected);
        EXPECT_EQ(actual, expected) << "missing or wrong: " << Describe(expected, actual)
                                    << "\nunexpected: " << Describe(actual, expected);
    }
}

// Covers references that EntriesByCell does not read: pause masks, time settings of units,
// supervision times and duties. They store a position in different forms, as a bit mask, a period
// number or a slot number, and each has to be converted in its own way.
TEST_F(WeekLayoutTest, DeletingPeriodThreeShiftsPausesSettingsAndSupervisions)
{
    tdaten2& p = plan();
    p.Tage[2].Pausen = 1u << 3 | 1u << 6; // after periods 3 and 6
    // The grid keeps its own copy of the day's pauses, so both masks have to be shifted.
    p.timeGrid(0)->Pausen[2] = p.Tage[2].Pausen;
    // The meaning of ZeitvorgabeWert depends on Zeitvorgabe: a mask of periods for this unit, a
    // slot number for the next. Shifting the second like a mask would yield a wrong slot.
    unit(u5).Zeitvorgabe = kZeitStunden;
    unit(u5).ZeitvorgabeWert = 0b11000; // periods 4 and 5
    unit(u6).Zeitvorgabe = kZeitSlot;
    unit(u6).ZeitvorgabeWert = static_cast<std::uint16_t>(f.slot(2, 6));
    ASSERT_TRUE(AllocSupervisionTime(p, 1));
    p.AufsichtszeitenZahl = 1;
    p.supervisionTime(1)->Stunde = 5;
    p.Aufsichten[1].Zeit = 1;
    p.Aufsichten[1].Slot = static_cast<std::uint8_t>(f.slot(2, 5));
    p.Aufsichten[1].Lage = kAufsichtVor;
    p.teacher(c)->Aufsichten[1] = 1;
    StartWeekLayout(p, state);

    dialogs.answer(Button::Yes, "Diese Stunden werden bisher ");
    ASSERT_EQ(DeletePeriod(p, state, 3), LayoutResult::Changed);
    // The pauses after 3 and 6 become pauses after 2 and 5.
    EXPECT_EQ(p.Tage[2].Pausen, 1u << 2 | 1u << 5);
    EXPECT_EQ(p.timeGrid(0)->Pausen[2], 1u << 2 | 1u << 5);
    // Periods 4 and 5 are now 3 and 4, so bits 3 and 4 move to bits 2 and 3.
    EXPECT_EQ(unit(u5).ZeitvorgabeWert, 0b1100);
    // The slot is looked up in the new layout, where old period 6 of day 2 is period 5.
    EXPECT_EQ(unit(u6).ZeitvorgabeWert, f.slot(2, 5));
    EXPECT_EQ(p.supervisionTime(1)->Stunde, 4);
    EXPECT_EQ(p.Aufsichten[1].Slot, f.slot(2, 4));
    EXPECT_EQ(p.StundenProTag, 9);
    // A period's label moves along with it and is not renumbered, so index 3 now carries the label
    // of old period 4.
    EXPECT_EQ(p.Stunden[3].Kuerzel, "4");
}

TEST_F(WeekLayoutTest, DeletingWednesdayAsksWithTheUsesAndDropsItsLessonsAndDuties)
{
    tdaten2& p = plan();
    const std::size_t wednesday = f.slot(3, 2);
    place(u9, wednesday);
    // A duty and its teacher refer to each other by number: the teacher's list holds the duty's
    // index. Removing duty 1 therefore also has to correct the list of the teacher who holds duty
    // 2.
    p.Aufsichten[1].Slot = static_cast<std::uint8_t>(f.slot(3, 1)); // teacher c, Wednesday
    p.teacher(c)->Aufsichten[1] = 1;
    p.Aufsichten[2].Slot = static_cast<std::uint8_t>(f.slot(4, 1)); // teacher e, Thursday
    p.teacher(e)->Aufsichten[1] = 2;
    StartWeekLayout(p, state);
    // Makes sure that u10 really lies on Thursday, period 2, since the check after the deletion
    // would otherwise prove nothing.
    ASSERT_EQ(p.teacher(e)->Plan[f.slot(4, 2)], static_cast<int>(u10));

    // No leaves the plan exactly as it was.
    const auto before = CopyOf(p);
    // The question is matched with its number of uses, so a change in what counts as a use makes
    // this test fail.
    dialogs.answer(Button::No, "Diese Stunden werden bisher 2 mal verwendet!");
    EXPECT_EQ(DeleteDay(p, state, 3), LayoutResult::Unchanged);
    EXPECT_EQ(PlanDifferences(*before, p), "");

    dialogs.answer(Button::Yes, "Sollen die Stunden dennoch entfernt werden?");
    ASSERT_EQ(DeleteDay(p, state, 3), LayoutResult::Changed);
    EXPECT_EQ(p.TageZahl, 4);
    EXPECT_EQ(p.Tage[3].Name, "Donnerstag");
    // Thursday is day 3 now, so this is the cell that was day 4, period 2 before.
    EXPECT_EQ(p.teacher(e)->Plan[f.slot(3, 2)], static_cast<int>(u10));
    // Searches the whole week, because a lesson carried along by a wrong slot number could end up
    // on another day.
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        EXPECT_NE(p.teacher(b)->Plan[s], static_cast<int>(u9));
    // The Wednesday duty went, the Thursday one moved into its number.
    ASSERT_EQ(p.AufsichtenZahl, 1);
    EXPECT_EQ(p.Aufsichten[1].Lehrer, e);
    EXPECT_EQ(p.Aufsichten[1].Slot, f.slot(3, 1));
    // The duty's number fell from 2 to 1, and the teacher's list must name the new one. The entry
    // for the removed duty is cleared to 0.
    EXPECT_EQ(p.teacher(e)->Aufsichten[1], 1);
    EXPECT_EQ(p.teacher(c)->Aufsichten[1], 0);
}

// Inserting a day requires the additional grids to go first, with a question for each. Consent has
// to be complete before anything is deleted.
TEST_F(WeekLayoutTest, InsertingADayDropsTheAdditionalGridsOnlyWhenTheUserAgrees)
{
    tdaten2& p = plan();
    ASSERT_TRUE(CreateTimeGrid(p, 1));
    ASSERT_TRUE(CreateTimeGrid(p, 2));
    // A class that uses grid 2 makes its question name 6a, and shows whether the class is reset
    // once the grid is gone.
    p.schoolClass(k6a)->Zeitraster = 2;
    p.ZeitrasterAktiv = 1;
    ComputeTimeGridOverlaps(p);
    // Bit 0 is the first day, Monday. Once a day is inserted before it, the mask must read 0b10.
    p.teacher(a)->FesteFreieTage = 0b1;
    StartWeekLayout(p, state);

    // Refusing the second grid's deletion keeps both grids and the day is not inserted.
    const auto before = CopyOf(p);
    dialogs.answer(Button::Ok, "Die zus\xE4tzlichen Zeitraster werden gel\xF6scht.")
        .answer(Button::Yes, "6a")
        .answer(Button::No, "Das Zeitraster wirklich l\xF6schen?");
    // One question was answered with Yes before the other was refused. That first answer must have
    // no lasting effect, or the plan would lose a grid without gaining the day.
    EXPECT_EQ(InsertDay(p, state, 1), LayoutResult::Unchanged);
    EXPECT_EQ(PlanDifferences(*before, p), "");
    EXPECT_EQ(p.ZeitrasterMax, 2);
    EXPECT_EQ(p.schoolClass(k6a)->Zeitraster, 2);

    dialogs.answer(Button::Ok, "Zeitraster werden gel\xF6scht")
        .answer(Button::Yes, "wirklich l\xF6schen")
        .answer(Button::Yes, "wirklich l\xF6schen");
    ASSERT_EQ(InsertDay(p, state, 1), LayoutResult::Changed);
    EXPECT_EQ(p.ZeitrasterMax, 0);
    // Number 2 no longer names a grid, so the class falls back to grid 0.
    EXPECT_EQ(p.schoolClass(k6a)->Zeitraster, 0);
    EXPECT_EQ(p.teacher(a)->FesteFreieTage, 0b10);
    // The inserted day has its own short name, and Monday keeps its name as day 2.
    EXPECT_EQ(p.Tage[1].Kuerzel, "xx");
    EXPECT_EQ(p.Tage[2].Kuerzel, "Mo");
    EXPECT_EQ(p.TageZahl, 6);
    // Grid 0 is built again from the period times of the new week.
    EXPECT_EQ(p.timeGrid(0)->Slots[p.slotAt(6, 1)].Beginn, p.Stunden[1].Beginn);
}

// Appends up to 6 days and 24 periods, where append and insert must both refuse with a message and
// leave the counts alone. The steps build on one another and share one state.
TEST_F(WeekLayoutTest, AppendingAndLimits)
{
    tdaten2& p = plan();
    ASSERT_EQ(AppendPeriod(p, state), LayoutResult::Changed);
    EXPECT_EQ(p.StundenProTag, 11);
    EXPECT_EQ(p.Stunden[11].Kuerzel, "11");
    EXPECT_EQ(p.Stundenart[1][11], kStundenartNachmittag);
    // The appended period gets times of its own that do not overlap the period before it.
    EXPECT_GE(p.Stunden[11].Beginn, p.Stunden[10].Ende);

    ASSERT_EQ(AppendDay(p, state), LayoutResult::Changed);
    EXPECT_EQ(p.TageZahl, 6);
    EXPECT_EQ(p.Tage[6].Name, "Samstag");
    // Two answers are queued because AppendDay and InsertDay each show the message once.
    dialogs.answer(Button::Ok, "Es sind maximal 6 Tage m\xF6glich!")
        .answer(Button::Ok, "Es sind maximal 6 Tage m\xF6glich!");
    EXPECT_EQ(AppendDay(p, state), LayoutResult::Unchanged);
    EXPECT_EQ(InsertDay(p, state, 1), LayoutResult::Unchanged);

    // Adds periods 12 to 24. ASSERT_EQ leaves the test at the first failure, so the loop cannot
    // run on forever if a call is refused too early.
    while (p.StundenProTag < 24)
        ASSERT_EQ(AppendPeriod(p, state), LayoutResult::Changed);
    dialogs.answer(Button::Ok, "Es sind maximal 24 Stunden pro Tag m\xF6glich")
        .answer(Button::Ok, "Es sind maximal 24 Stunden pro Tag m\xF6glich");
    EXPECT_EQ(AppendPeriod(p, state), LayoutResult::Unchanged);
    EXPECT_EQ(InsertPeriod(p, state, 3), LayoutResult::Unchanged);
    // The full week has 6 times 24 slots, a number that still fits the 8-bit slot of a duty.
    EXPECT_EQ(p.SlotZahl, 144);
}

// Monday's first period is a morning period already, so setting that kind again must neither
// renumber slots nor mark the state as converted.
TEST_F(WeekLayoutTest, AnUnchangedKindConvertsNothing)
{
    const auto before = CopyOf(plan());
    EXPECT_EQ(SetPeriodKind(plan(), state, 1, 1, kStundenartVormittag), LayoutResult::Unchanged);
    EXPECT_FALSE(state.Converted);
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
}

TEST_F(WeekLayoutTest, RunningOutOfMemoryDuringTheConversionIsReported)
{
    LayoutResult result;
    // Queued before memory runs out, since preparing the answer may itself allocate.
    dialogs.answer(Button::Ok, "Die Umwandlung in das neue Zeitraster f\xFChrte");
    {
        // The failure lasts for this block alone. It has to end before the check below, because
        // reporting a test result needs memory again.
        testing_support::AllocationFailure failure(0);
        result = SetPeriodKind(plan(), state, 1, 7, kStundenartVormittag);
    }
    EXPECT_EQ(result, LayoutResult::Failed);
}

TEST_F(WeekLayoutTest, TheConvertedPlanRoundTripsThroughThePlanFile)
{
    // One answer is enough for the three changes: deleting the period asks, whereas the kind
    // change and the inserted day do not.
    dialogs.answer(Button::Yes, "mal verwendet");
    ASSERT_EQ(DeletePeriod(plan(), state, 2), LayoutResult::Changed);
    ASSERT_EQ(SetPeriodKind(plan(), state, 2, 8, kStundenartVormittag), LayoutResult::Changed);
    ASSERT_EQ(InsertDay(plan(), state, 2), LayoutResult::Changed);
    PlanFileSettings settings;
    settings.scrambleRemarks = false;
    settings.scramblePupilNames = false;
    const std::string text = BuildPlanText(plan(), settings);
    auto read = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*read, text, &messages));
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    // Both directions are compared, as Describe reports just the entries of its first argument.
    // Slot flags are left out because they are not in the file.
    EXPECT_EQ(Describe(EntriesByCell(plan(), false), EntriesByCell(*read, false)), "");
    EXPECT_EQ(Describe(EntriesByCell(*read, false), EntriesByCell(plan(), false)), "");
    // Reading completes what the code-built plan lacks (supervision times, the coupling
    // record); from then on the file reads back exactly.
    const std::string second = BuildPlanText(*read, settings);
    auto again = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanText(*again, second, &messages));
    EXPECT_EQ(BuildPlanText(*again, settings), second);
}

// Collisions and rule problems by lesson day and period, unit and kind.
std::multiset<std::string> ProblemsByCell(const tdaten2& plan)
{
    // A multiset keeps repeated lines, so losing one of two equal problems is noticed. A line such
    // as "1/7 unit 12 collision" names the cell and not the slot, and thus survives a renumbering.
    std::multiset<std::string> out;
    for (const plantool::PlacedProblem& p : plantool::CheckPlacedPlan(plan).problems)
        out.insert(std::to_string(plan.SlotTag[p.slot]) + "/" + std::to_string(plan.SlotStunde[p.slot]) + " unit " +
                   std::to_string(p.unit) + (p.isCollision() ? " collision" : "") + (p.isRuleProblem() ? " rule" : ""));
    return out;
}

// Repeats the checks on a complete plan read from a file, where lessons, rooms and existing
// problems are far denser than in the built one. The second change starts from the result of the
// first.
TEST(WeekLayoutExampleTest, TheExampleSchoolKeepsEveryLessonThroughLayoutChanges)
{
    testing_support::ScriptedDialogs dialogs;
    auto owned = std::make_unique<tdaten2>();
    tdaten2& plan = *owned;
    // This setting is program-wide, so its value is kept and put back after the plan has been
    // read, for the tests that run later.
    const bool askedOnFileErrors = programState().FileErrorQuestion;
    programState().FileErrorQuestion = false;
    ASSERT_TRUE(ReadPlanFile(plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             nullptr));
    programState().FileErrorQuestion = askedOnFileErrors;
    RecountAllHours(plan);
    BuildTimeSettingSlotSets(plan);
    WeekLayoutState state;
    StartWeekLayout(plan, state);

    // The first afternoon period of Monday becomes a morning period: every later slot number
    // changes, and the lessons, their rooms and their problems stay where they were.
    const std::size_t afternoon = plan.Tage[1].Vormittagsende + 1u;
    ASSERT_NE(plan.slotAt(1, afternoon), 0);
    const auto entries = EntriesByCell(plan);
    const auto problems = ProblemsByCell(plan);
    ASSERT_EQ(SetPeriodKind(plan, state, 1, afternoon, kStundenartVormittag), LayoutResult::Changed);
    // Monday's morning comes first in the numbering, so slot and period numbers agree there.
    // Vormittagsende has itself grown by one through the change: in a week with six morning
    // periods, both sides would be 7.
    EXPECT_EQ(plan.slotAt(1, afternoon), plan.Tage[1].Vormittagsende);
    auto afterKind = EntriesByCell(plan);
    EXPECT_EQ(Describe(entries, afterKind), "");
    EXPECT_EQ(ProblemsByCell(plan), problems);

    // Deleting the second period drops its lessons and moves the later ones up by one.
    dialogs.answer(platform::Button::Yes, "mal verwendet");
    ASSERT_EQ(DeletePeriod(plan, state, 2), LayoutResult::Changed);
    // The prediction starts from the plan after the kind change, not from the file's.
    const auto expected = Moved(afterKind, [](Cell c) -> std::optional<Cell> {
        if (c.second == 2)
            return std::nullopt;
        return Cell{c.first, c.second > 2 ? c.second - 1 : c.second};
    });
    auto actual = EntriesByCell(plan);
    DropNewGridCells(actual, expected);
    EXPECT_EQ(Describe(expected, actual), "");
    EXPECT_EQ(Describe(actual, expected), "");
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        // Counts the slots where the unit stands in its teacher's plan. More of them than Verplant
        // would mean that a lesson was duplicated or that the count was lowered without removing
        // it. A unit without a teacher counts 0.
        int placed = 0;
        const TEinheit& e = *plan.unit(u);
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            placed += plan.teacher(e.Lehrer) && plan.teacher(e.Lehrer)->Plan[s] == static_cast<int>(u);
        EXPECT_LE(placed, e.Verplant) << "unit " << u;
    }

    PlanFileSettings settings;
    settings.scrambleRemarks = false;
    settings.scramblePupilNames = false;
    const std::string text = BuildPlanText(plan, settings);
    auto read = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*read, text, &messages));
    EXPECT_EQ(Describe(EntriesByCell(plan, false), EntriesByCell(*read, false)), "");
    // This plan came from a file and already has what reading completes, so a single round must
    // give the same text.
    EXPECT_EQ(BuildPlanText(*read, settings), text);
}

} // namespace
} // namespace basedata_testing
