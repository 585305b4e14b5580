/*
 * Finds clashes in minutes between lessons whose classes follow different grids, where two
 * different period numbers can run at the same moment. ComputeTimeGridOverlaps stores for each
 * slot the first and last period that overlaps it in another grid; the teacher and room tests walk
 * just that span and then compare exact times. The stored spans go stale when slot times or the
 * set of grids change, until it runs again. While ZeitrasterAktiv is 0 both tests pass at once, so
 * that flag must follow the classes' grid numbers. The range functions and the arrow marks read
 * the times directly and don't use the stored spans.
 */
#include "plandata/time_grid_overlaps.h"

#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"

#include <algorithm>
#include <array>

namespace korva {

namespace {

// The one negative teacher entry that GetTeacherSlotTimeRange can treat as free on request.
constexpr int kPresence = -5;
// In 0x00BBGGRR order this is pure blue; it marks an overlap in which either entry is negative.
constexpr std::uint32_t kNegativeMarkColor = 16711680;
constexpr std::uint32_t kMainGridMarkColor = 255;

// The default 0 to 0 is an empty range, so an invalid slot can't produce an overlap.
struct Times {
    std::uint16_t start = 0;
    std::uint16_t end = 0;
};

int dayPeriodCount(const tdaten2& plan) { return static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden)); }

// The grid a class follows; a reference to a grid that does not exist counts as the main grid.
int classGrid(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return 0;
    return plan.timeGrid(k->Zeitraster) ? k->Zeitraster : 0;
}

// An unknown unit gives 0 just like a unit on the main grid; callers that must tell them apart
// test plan.unit first.
int unitGrid(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? classGrid(plan, e->Klasse) : 0;
}

// Times of a slot in a grid; without that grid the main grid's, without any grid the period's.
Times slotTimes(const tdaten2& plan, int grid, std::size_t slot)
{
    if (slot == 0 || slot > kMaxSlots)
        return {};
    const TZeitraster* g = plan.timeGrid(grid);
    if (!g)
        g = plan.timeGrid(0);
    if (g)
        return {g->Slots[slot].Beginn, g->Slots[slot].Ende};
    const TStunde& stunde = plan.Stunden[plan.SlotStunde[slot]];
    return {stunde.Beginn, stunde.Ende};
}

std::uint32_t packed(Times t) { return PackTimeRange(t.start, t.end); }

// The start values pack to kFreeTimeRange, so a builder that received no times yields "free"
// without a special case. Extending by 485-530 and then 490-535 gives 485-535; a gap between two
// ranges would be covered as well.
struct RangeBuilder {
    std::uint16_t start = 10000;
    std::uint16_t end = 0;
    void extend(Times t)
    {
        start = std::min(start, t.start);
        end = std::max(end, t.end);
    }
    // Replaces whatever was collected before, while a later extend can widen the result again.
    void set(Times t)
    {
        start = t.start;
        end = t.end;
    }
    bool empty() const { return start == 10000 && end == 0; }
    std::uint32_t value() const { return PackTimeRange(start, end); }
};

void extendByTeacherLesson(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t slot,
                           RangeBuilder& range)
{
    // Units of a ring can lie on different grids, so the teacher's busy time runs from the
    // earliest start to the latest end among the teacher's own units. Returning true keeps the
    // walk going.
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        if (v.Lehrer == teacher)
            range.extend(slotTimes(plan, classGrid(plan, v.Klasse), slot));
        return true;
    });
}

// Shifting a 32-bit value by 32 or more is undefined, so a grid number outside 0..31 contributes
// no bit.
std::uint32_t gridBit(int grid) { return grid >= 0 && grid < 32 ? 1u << grid : 0u; }

// A teacher's real-time test: the periods of the block in grid G against the teacher's
// entries in other grids at the periods that overlap them.
bool teacherPassesGrid(const tdaten2& plan, std::size_t teacher, int grid, int length, int start, std::size_t day)
{
    const TZeitraster* g = plan.timeGrid(grid);
    for (int i = 0; i < length; ++i) {
        const int p = start + i;
        if (p > dayPeriodCount(plan))
            break;
        // A period without a slot ends the test as passed; the room test skips such a period and
        // goes on.
        const std::size_t a = plan.slotAt(day, static_cast<std::size_t>(p));
        if (a == 0)
            return true;
        if (!g)
            continue;
        // The span is taken over all other grids together, so it can include periods that don't
        // overlap the grid of the entry found there. The exact comparison below is therefore still
        // needed.
        const int first = g->Slots[a].ErsteUeberlappung;
        const int last = g->Slots[a].LetzteUeberlappung;
        if (first == 0 || last == 0)
            continue;
        for (int q = first; q <= last; ++q) {
            const std::size_t c = plan.slotAt(day, static_cast<std::size_t>(q));
            const int entry = c ? slots::teacherEntryValue(plan, teacher, c) : 0;
            if (entry == 0)
                continue;
            // Negative entries have no class and are timed by the main grid. Entries in the same
            // grid are left out, since this test looks for clashes between grids.
            const int other = entry > 0 ? unitGrid(plan, static_cast<std::size_t>(entry)) : 0;
            if (other != grid && DoTimeGridSlotsOverlap(plan, a, grid, other, c))
                return false;
        }
    }
    return true;
}

} // namespace

bool RangesOverlap(std::uint32_t a, std::uint32_t b)
{
    // An empty range (end not after start, free among them) takes no time.
    if (TimeRangeEnd(a) <= TimeRangeStart(a) || TimeRangeEnd(b) <= TimeRangeStart(b))
        return false;
    // Both comparisons are strict, so ranges that merely touch don't overlap: for 480-525 and
    // 525-570, 525 < 525 is false.
    return TimeRangeStart(a) < TimeRangeEnd(b) && TimeRangeStart(b) < TimeRangeEnd(a);
}

// Every refusal returns before the plan is changed. After the user agrees, class numbers and grid
// positions must shift together, or classes would point to another grid's times.
bool DeleteTimeGrid(tdaten2& plan, int grid)
{
    if (grid == 0) {
        ShowPlainMessage("Das Hauptzeitraster (Raster 0) kann nicht gel\xF6scht werden");
        return false;
    }
    if (grid < 0 || grid > plan.ZeitrasterMax || !plan.timeGrid(grid))
        return false;
    std::string question = "Das aktuelle Zeitraster wird von folgenden Klassen verwendet:\r";
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Zeitraster == grid)
            question += c->Kuerzel + "|\r";
    question += "Das Zeitraster wirklich l\xF6schen?";
    if (!ConfirmYesNo(question))
        return false;
    // Deleting grid 2 of 4 sends its classes to 0, moves classes on 3 to 2 and those on 4 to 3;
    // grid 1 is untouched.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        tkla2* c = plan.schoolClass(k);
        if (!c)
            continue;
        if (c->Zeitraster == grid)
            c->Zeitraster = 0;
        else if (c->Zeitraster > grid)
            --c->Zeitraster;
    }
    const auto n = static_cast<std::size_t>(grid);
    const auto last = static_cast<std::size_t>(plan.ZeitrasterMax);
    plan.Zeitraster.reset(n);
    // Each swap carries the emptied place up by one. Deleting 1 of 3 swaps 1 with 2 and 2 with 3,
    // which leaves the empty place at 3, where the lowered maximum no longer reaches it.
    for (std::size_t k = n; k < last; ++k)
        plan.Zeitraster.swapElements(k, k + 1);
    plan.Zeitraster.reset(last);
    --plan.ZeitrasterMax;
    // The overlap masks are indexed by grid number, and the last class may have left a grid.
    ComputeTimeGridOverlaps(plan);
    plan.ZeitrasterAktiv = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Zeitraster != 0)
            plan.ZeitrasterAktiv = 1;
    return true;
}

// Resetting a bad reference comes before the flag is set, so a class just moved to grid 0 doesn't
// switch the real-time tests on. One class on another grid is enough to do so.
void CheckClassTimeGrids(tdaten2& plan)
{
    plan.ZeitrasterAktiv = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        tkla2* c = plan.schoolClass(k);
        if (!c)
            continue;
        if (c->Zeitraster > plan.ZeitrasterMax || !plan.timeGrid(c->Zeitraster)) {
            c->Zeitraster = 0;
            ShowPlainMessage("Zeitraster in Klasse " + c->Kuerzel + " wurde auf Null gesetzt.");
        }
        if (c->Zeitraster != 0)
            plan.ZeitrasterAktiv = 1;
    }
}

namespace {

// The walk behind both checks. With `breakTakesMinute` a period after a marked break must start
// at least a minute after the previous one ended, as the school-data window asks of new times.
void walkTimeGridTimes(tdaten2& plan, int grid, bool correct, bool breakTakesMinute, std::vector<std::string>* lines)
{
    // Cleared before the grid is looked up, so a missing grid gives an empty list and not the
    // lines of an earlier check.
    if (lines)
        lines->clear();
    TZeitraster* g = plan.timeGrid(grid);
    if (!g)
        return;
    for (std::size_t day = 1; day <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++day) {
        // Holds the earliest minute at which the next period may start, and begins anew each day.
        // With a previous end of 530, a start at 525 is reported and, when correcting, moved to
        // 530.
        int t = 0;
        for (int p = 1; p <= dayPeriodCount(plan); ++p) {
            // Bit p-1 marks the break just before period p. In the example above the start would
            // then have to be 531.
            if (breakTakesMinute && (g->Pausen[day] >> (p - 1) & 1u))
                ++t;
            const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(p));
            if (s == 0)
                continue;
            TZeitrasterSlot& times = g->Slots[s];
            const std::string where = plan.Tage[day].Kuerzel + ": " + plan.Stunden[static_cast<std::size_t>(p)].Kuerzel;
            if (times.Beginn < t) {
                if (lines)
                    lines->push_back(where + " Beginn vor Ende der Vorstunde oder fehlende Pausenzeit");
                // The cap keeps a large minute from wrapping round to a small one in the 16-bit
                // field.
                if (correct)
                    times.Beginn = static_cast<std::uint16_t>(std::min(t, 0xFFFF));
            }
            // The walk goes on from the stored or mended time, so without correction one late end
            // isn't reported again at all the following periods.
            t = times.Beginn;
            if (t >= times.Ende) {
                if (lines)
                    lines->push_back(where + " Stundenende nicht sp\xE4ter als -anfang");
                // An empty period becomes one minute long: 600-600 turns into 600-601, and the
                // next period is measured against 601.
                if (correct)
                    times.Ende = static_cast<std::uint16_t>(std::min(t + 1, 0xFFFF));
            }
            t = times.Ende;
        }
    }
}

} // namespace

// Correcting changes slot times but not the stored overlaps; ComputeTimeGridOverlaps must follow
// before the conflict tests rely on them.
void CheckTimeGridTimes(tdaten2& plan, int grid, bool correct, std::vector<std::string>* lines)
{
    walkTimeGridTimes(plan, grid, correct, true, lines);
}

void RepairTimeGridTimes(tdaten2& plan, int grid)
{
    walkTimeGridTimes(plan, grid, true, false, nullptr);
}

// Compares each slot with the slots of the same day in the other grids. If period 2 of grid 0 runs
// 530-575 and period 3 of grid 1 runs 560-605, the slot in grid 0 gets bit 3 in the mask for grid
// 1, and 3 becomes part of its first-to-last span.
void ComputeTimeGridOverlaps(tdaten2& plan)
{
    const std::size_t slotCount = std::min<std::size_t>(plan.SlotZahl, kMaxSlots);
    for (int g = 0; g <= plan.ZeitrasterMax; ++g) {
        TZeitraster* grid = plan.timeGrid(g);
        if (!grid)
            continue;
        for (std::size_t s = 1; s <= slotCount; ++s) {
            TZeitrasterSlot& slot = grid->Slots[s];
            // Old results are cleared first, so a grid that was removed or retimed leaves no bits
            // behind.
            slot.Ueberlappungen.fill(0);
            slot.ErsteUeberlappung = 0;
            slot.LetzteUeberlappung = 0;
            for (int h = 0; h <= plan.ZeitrasterMax; ++h) {
                if (h == g || !plan.timeGrid(h))
                    continue;
                for (std::size_t r = 1; r <= slotCount; ++r) {
                    // The same period number means the same slot, where a clash already shows as
                    // an occupied entry.
                    if (plan.SlotTag[r] != plan.SlotTag[s] || plan.SlotStunde[r] == plan.SlotStunde[s])
                        continue;
                    const Times other = slotTimes(plan, h, r);
                    if (!(slot.Beginn < other.end && other.start < slot.Ende))
                        continue;
                    // The mask has 32 bits, so a higher period can't be recorded, and it stays out
                    // of the span too.
                    const int period = plan.SlotStunde[r];
                    if (period >= 32)
                        continue;
                    slot.Ueberlappungen[static_cast<std::size_t>(h)] |= 1u << period;
                    // 0 stands for "no overlap yet", which works because periods count from 1.
                    // Overlaps at 3 and 5 store 3 and 5, and readers visit 4 as well.
                    if (slot.ErsteUeberlappung == 0 || period < slot.ErsteUeberlappung)
                        slot.ErsteUeberlappung = static_cast<std::uint8_t>(period);
                    slot.LetzteUeberlappung = std::max(slot.LetzteUeberlappung, static_cast<std::uint8_t>(period));
                }
            }
        }
    }
}

// Grid G belongs to slotA and grid H to slotB, although both grids stand between the slots in the
// parameter list. This is the exact test for one pair that the stored spans can't replace.
bool DoTimeGridSlotsOverlap(const tdaten2& plan, std::size_t slotA, int gridG, int gridH, std::size_t slotB)
{
    if (!plan.isValidSlot(slotA) || !plan.isValidSlot(slotB))
        return false;
    if (plan.SlotTag[slotA] != plan.SlotTag[slotB] || plan.SlotStunde[slotA] == plan.SlotStunde[slotB])
        return false;
    const Times a = slotTimes(plan, gridG, slotA);
    const Times b = slotTimes(plan, gridH, slotB);
    return a.start < b.end && b.start < a.end;
}

int GetTeacherSlotTimeGrid(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    if (slot == 0)
        return -1;
    const int entry = slots::teacherEntryValue(plan, teacher, slot);
    // Negative entries and unknown units give -1, which keeps them apart from a real lesson on
    // grid 0.
    if (entry <= 0 || !plan.unit(static_cast<std::size_t>(entry)))
        return -1;
    return unitGrid(plan, static_cast<std::size_t>(entry));
}

int GetRoomSlotTimeGrid(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    const TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    if (!occ || occ->Lehrer <= 0)
        return -1;
    return GetTeacherSlotTimeGrid(plan, static_cast<std::size_t>(occ->Lehrer), slot);
}

// Compares just the start of the first and the end of the last period, so classes may differ
// inside the block. On a mismatch the walk stops, and gridMask then holds the grids met before it.
bool CheckCouplingTimeGrids(const tdaten2& plan, std::size_t unit, std::size_t day, std::uint32_t& gridMask,
                            int length, int start)
{
    gridMask = 0;
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return true;
    const int g = classGrid(plan, e->Klasse);
    // An uncoupled unit has nothing to be compared with, so it passes even where the block has no
    // slots.
    if (e->Kopplung == 0) {
        gridMask = gridBit(g);
        return true;
    }
    const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(std::max(start, 0)));
    // A block from period 3 with length 2 ends at 3 + 2 - 1 = 4; a length of 0 is treated as 1.
    const std::size_t last = plan.slotAt(day, static_cast<std::size_t>(std::max(start + std::max(length, 1) - 1, 0)));
    if (s == 0 || last == 0)
        return false;
    const Times first = slotTimes(plan, g, s);
    const Times end = slotTimes(plan, g, last);
    bool same = true;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        const int h = classGrid(plan, v.Klasse);
        if (slotTimes(plan, h, s).start != first.start || slotTimes(plan, h, last).end != end.end) {
            same = false;
            return false;
        }
        gridMask |= gridBit(h);
        return true;
    });
    return same;
}

// For a unit the teachers come from its ring and the teacher argument isn't used; it matters for
// negative x, which is tested against the main grid. 0 and -1 pass untested.
bool CheckTimeGridConflicts(const tdaten2& plan, std::size_t teacher, int x, int length, int start, std::size_t day)
{
    if (length == 0) {
        ShowPlainMessage("Anzahl=0");
        return true;
    }
    if (!plan.ZeitrasterAktiv || x == 0 || x == -1)
        return true;
    if (x < 0)
        return teacher > 0 && teacherPassesGrid(plan, teacher, 0, length, start, day);
    if (!plan.unit(static_cast<std::size_t>(x)))
        return true;
    std::uint32_t mask = 0;
    // Classes of one ring whose times differ can't share the block, so this counts as a conflict
    // before any teacher is looked at.
    if (!CheckCouplingTimeGrids(plan, static_cast<std::size_t>(x), day, mask, length, start))
        return false;
    std::array<bool, kMaxLehrer + 1> tested{};
    bool passed = true;
    slots::forEachRingUnit(plan, static_cast<std::size_t>(x), [&](std::size_t, const TEinheit& v) {
        // A teacher with several ring units is tested once, by the grid of the first. The check
        // above has shown that the block starts and ends alike in all of them.
        if (v.Lehrer == 0 || v.Lehrer > kMaxLehrer || tested[v.Lehrer])
            return true;
        tested[v.Lehrer] = true;
        passed = teacherPassesGrid(plan, v.Lehrer, classGrid(plan, v.Klasse), length, start, day);
        return passed;
    });
    return passed;
}

bool CheckRoomTimeGridConflict(const tdaten2& plan, std::size_t room, int unit, int length, int start,
                               std::size_t day)
{
    if (!plan.ZeitrasterAktiv || unit == 0 || unit == -1 || plan.slotAt(day, static_cast<std::size_t>(std::max(start, 0))) == 0)
        return true;
    // A unit number below -1 is timed by the main grid.
    const int grid = unit >= 1 ? unitGrid(plan, static_cast<std::size_t>(unit)) : 0;
    const TZeitraster* g = plan.timeGrid(grid);
    if (!g)
        return true;
    for (int i = 0; i < length; ++i) {
        const int p = start + i;
        if (p > dayPeriodCount(plan))
            break;
        const std::size_t a = plan.slotAt(day, static_cast<std::size_t>(p));
        if (a == 0)
            continue;
        // Each period of the block is measured by its own times.
        const std::uint32_t own = packed(slotTimes(plan, grid, a));
        const int first = g->Slots[a].ErsteUeberlappung;
        const int last = g->Slots[a].LetzteUeberlappung;
        if (first == 0 || last == 0)
            continue;
        for (int q = first; q <= last; ++q) {
            const std::size_t c = plan.slotAt(day, static_cast<std::size_t>(q));
            // The room's range at c covers the lessons of its occupants there, each in its own
            // grid, so this comparison decides; the stored span merely limits which periods are
            // visited.
            if (c != 0 && RangesOverlap(GetRoomSlotTimeRange(plan, room, c), own))
                return false;
        }
    }
    return true;
}

bool HasBreakBetween(const tdaten2& plan, std::size_t day, int periodA, int periodB, int type, int x)
{
    if (day == 0 || day > kMaxTage)
        return false;
    const int low = std::min(periodA, periodB);
    const int high = std::max(periodA, periodB);
    if (low == high)
        return false;
    // Bit n is the break between periods n and n+1. Periods 3 and 5, in either order, give bits 3
    // and 4; the clamp to 0..32 keeps the shift defined.
    std::uint32_t bits = 0;
    for (int bit = std::max(low, 0); bit < std::min(high, 32); ++bit)
        bits |= 1u << bit;
    // The day's own breaks answer when there is no unit or grid to ask, for unknown types, and for
    // types 0 and 1 while no class uses another grid. Type 2 looks at grid x even then.
    const bool mainGrid = ((type == 0 || type == 1) && x < 1) || (type == 2 && x < 0) || (type != 2 && !plan.ZeitrasterAktiv) ||
                          (type != 0 && type != 1 && type != 2);
    auto gridMask = [&](int grid) -> std::uint32_t {
        const TZeitraster* g = plan.timeGrid(grid);
        return g ? g->Pausen[day] : plan.Tage[day].Pausen;
    };
    if (mainGrid)
        return (plan.Tage[day].Pausen & bits) != 0;
    if (type == 2)
        return plan.timeGrid(x) ? (gridMask(x) & bits) != 0 : (plan.Tage[day].Pausen & bits) != 0;
    if (!plan.unit(static_cast<std::size_t>(x)))
        return (plan.Tage[day].Pausen & bits) != 0;
    bool any = false, every = true;
    slots::forEachRingUnit(plan, static_cast<std::size_t>(x), [&](std::size_t, const TEinheit& v) {
        const std::uint32_t mask = gridMask(classGrid(plan, v.Klasse));
        any |= (mask & bits) != 0;
        // Type 1 asks for all the bits in each class's grid, type 0 for one bit in one of them.
        // Between periods 3 and 5, a break at bit 3 alone satisfies type 0 but not type 1.
        every &= (mask & bits) == bits;
        return true;
    });
    return type == 0 ? any : every;
}

std::uint32_t GetTeacherSlotTimeRange(const tdaten2& plan, std::size_t teacher, std::size_t slot, bool presenceFree)
{
    const int entry = slots::teacherEntryValue(plan, teacher, slot);
    if (entry == 0 || (entry == kPresence && presenceFree) || !plan.isValidSlot(slot))
        return kFreeTimeRange;
    // Entries that lead to no unit still take up the teacher's time, so they get the main grid's
    // times instead of counting as free.
    if (entry < 0 || !plan.unit(static_cast<std::size_t>(entry)))
        return packed(slotTimes(plan, 0, slot));
    RangeBuilder range;
    extendByTeacherLesson(plan, teacher, static_cast<std::size_t>(entry), slot, range);
    // The range stays empty when no unit in the ring names this teacher; the main grid's times
    // then keep the slot from looking free.
    return range.empty() ? packed(slotTimes(plan, 0, slot)) : range.value();
}

std::uint32_t GetRoomSlotTimeRange(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    const TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    if (!occ || !plan.isValidSlot(slot) || (occ->Anzahl == 0 && occ->Lehrer == 0))
        return kFreeTimeRange;
    RangeBuilder range;
    // An occupation with a Lehrer value but a count of 0 is still read as one occupant.
    const int count = std::max<int>(occ->Anzahl, 1);
    for (int n = 1; n <= count; ++n) {
        const int occupant = GetRoomOccupant(plan, room, slot, n);
        if (occupant > 0) {
            const int entry = slots::teacherEntryValue(plan, static_cast<std::size_t>(occupant), slot);
            if (entry > 0)
                extendByTeacherLesson(plan, static_cast<std::size_t>(occupant), static_cast<std::size_t>(entry), slot,
                                      range);
            else if (entry < 0)
                range.set(slotTimes(plan, 0, slot));
        } else if (occupant < -1) {
            // Occupants below -1 have no lesson to look up and take the main grid's times. 0 and
            // -1 add nothing, so a room with just these comes out as free.
            range.set(slotTimes(plan, 0, slot));
        }
    }
    return range.value();
}

bool IsLessonEntry(const tdaten2& plan, int entry)
{
    // Other negative entries, kPresence among them, count as lessons here. Callers that need a
    // unit must also test for a value above 0.
    switch (entry) {
    case 0:
    case -1:
    case -2:
    case -3:
    case -8:
    case -10:
    case -11:
        return false;
    default:
        return true;
    }
}

int GetTeacherSlotState(const tdaten2& plan, std::size_t teacher, int unit, std::size_t slot)
{
    if (!plan.isValidSlot(slot))
        return 0;
    int state = slots::teacherEntryValue(plan, teacher, slot) != 0 ? 1 : 0;
    // The test covers all teachers of the unit's ring and the match of its classes' times, so bit
    // 1 can be set because of someone other than the teacher given. A result of 3 means occupied
    // and clashing.
    if (plan.ZeitrasterAktiv && unit > 0 &&
        !CheckTimeGridConflicts(plan, teacher, unit, 1, slots::periodOfSlot(plan, slot),
                                static_cast<std::size_t>(slots::dayOfSlot(plan, slot))))
        state |= 2;
    return state;
}

int GetRoomSlotState(const tdaten2& plan, std::size_t room, int unit, std::size_t slot)
{
    // 4 lies outside the two state bits, so "no room or slot" can't be confused with a free room,
    // which gives 0.
    if (room == 0 || slot == 0)
        return 4;
    if (!plan.isValidSlot(slot))
        return 0;
    const TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    int state = occ && occ->Lehrer != 0 ? 1 : 0;
    if (plan.ZeitrasterAktiv && unit > 0 &&
        !CheckRoomTimeGridConflict(plan, room, unit, 1, slots::periodOfSlot(plan, slot),
                                   static_cast<std::size_t>(slots::dayOfSlot(plan, slot))))
        state |= 2;
    return state;
}

std::string FormatUnitGridTime(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    const tkla2* k = e ? plan.schoolClass(e->Klasse) : nullptr;
    if (!k || k->Zeitraster == 0 || !plan.timeGrid(k->Zeitraster) || !plan.isValidSlot(slot))
        return {};
    const Times t = slotTimes(plan, k->Zeitraster, slot);
    return FormatClockTime(t.start) + "-" + FormatClockTime(t.end);
}

TimeOverlapMarks ComputeTimeOverlapMarks(const tdaten2& plan, std::size_t slot, int kind, std::size_t index,
                                         int directions, bool allArrows)
{
    TimeOverlapMarks marks;
    if (!plan.ZeitrasterAktiv || !plan.timeGrid(0) || !plan.isValidSlot(slot) || (kind != 2 && kind != 3) || index == 0)
        return marks;
    const int entry = GetEntityEntryAtSlot(plan, slot, kind, index);
    if (!IsLessonEntry(plan, entry))
        return marks;
    const std::size_t day = static_cast<std::size_t>(slots::dayOfSlot(plan, slot));
    const int period = slots::periodOfSlot(plan, slot);
    if (kind == 2 && entry > 0) {
        std::uint32_t mask = 0;
        marks.mismatchBar = !CheckCouplingTimeGrids(plan, static_cast<std::size_t>(entry), day, mask, 1, period);
    }
    auto rangeAt = [&](std::size_t s) {
        // Presence counts as busy time here, so it can overlap a neighbouring lesson.
        return kind == 2 ? GetTeacherSlotTimeRange(plan, index, s, false) : GetRoomSlotTimeRange(plan, index, s);
    };
    const std::uint32_t own = rangeAt(slot);
    const int ownGrid = kind == 2 ? GetTeacherSlotTimeGrid(plan, index, slot) : GetRoomSlotTimeGrid(plan, index, slot);
    auto arrowTo = [&](int neighbourPeriod, int directionMask) {
        TimeOverlapArrow arrow;
        const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(neighbourPeriod));
        if (s == 0)
            return arrow;
        const int other = GetEntityEntryAtSlot(plan, s, kind, index);
        if (!IsLessonEntry(plan, other) || !RangesOverlap(own, rangeAt(s)))
            return arrow;
        arrow.strong = entry > 0 && other > 0;
        if (entry < 0 || other < 0)
            arrow.color = kNegativeMarkColor;
        else
            arrow.color = ownGrid >= 1 && plan.timeGrid(ownGrid) ? TimeGridColor(ownGrid) : kMainGridMarkColor;
        // A weak arrow keeps its colour but has direction 0 unless allArrows is set, so callers
        // must go by the direction and not by the colour.
        if (arrow.strong || allArrows)
            arrow.direction = directions & directionMask;
        return arrow;
    };
    if (period > 1)
        marks.previous = arrowTo(period - 1, 9);
    if (period < dayPeriodCount(plan))
        marks.next = arrowTo(period + 1, 6);
    return marks;
}

} // namespace korva
