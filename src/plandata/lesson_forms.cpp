/*
 * Judges whether a unit may sit at a slot, given the lesson-form marks of the classes in its ring
 * and the long-afternoon rule. UpdateClassLessonFormFlags derives the neighbour bits from the
 * marks and has to run after marks change, because CheckUnitLessonFormMarks and
 * ViolatesLessonFormMark read those bits instead of searching for pairs. Both then look at whether
 * the unit is already placed on a slot beside the given one. CheckLongAfternoonRule works on whole
 * days and reads no marks. Apart from the flag update, the plan is only read.
 */
#include "plandata/lesson_forms.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/predicates.h"
#include "plandata/slot_access.h"
#include "plandata/slot_access_detail.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// The plan's own count is capped at the array limit, so that loops up to it stay inside the
// per-day tables.
std::size_t periodsPerDay(const tdaten2& plan) { return std::min<std::size_t>(plan.StundenProTag, kMaxStunden); }
std::size_t daysPerWeek(const tdaten2& plan) { return std::min<std::size_t>(plan.TageZahl, kMaxTage); }

// The slot numbered just before (after) the slot when it lies on the same day; 0 otherwise.
// Across the boundary between morning and afternoon numbering the neighbour is on another day.
// The single/double rules read their neighbours by slot number on purpose, unlike the slot
// test (slots::sameDayNeighbour): a pair of marks that spans the lunch boundary is therefore
// not checked here, as the stored plans have always been checked.
std::size_t previousSlotSameDay(const tdaten2& plan, std::size_t slot)
{
    // From slot 2 on, slot - 1 is a real slot number, so the result 0 can only mean that there is
    // no neighbour.
    return slot >= 2 && plan.isValidSlot(slot) && plan.SlotTag[slot - 1] == plan.SlotTag[slot] ? slot - 1 : 0;
}

std::size_t nextSlotSameDay(const tdaten2& plan, std::size_t slot)
{
    // The comparison with SlotZahl comes before SlotTag[slot + 1] is read, so the last slot has no
    // next one.
    return plan.isValidSlot(slot) && slot < plan.SlotZahl && plan.SlotTag[slot + 1] == plan.SlotTag[slot] ? slot + 1
                                                                                                           : 0;
}

bool placedAt(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    // Slot 0 is the "no slot" result of the lookups here; it counts as not placed, so callers can
    // pass it on unchecked.
    return slot != 0 && IsUnitPlacedAt(plan, unit, slot);
}

int periodsOnDay(const tdaten2& plan, std::size_t unit, std::size_t day)
{
    if (day < 1 || day > daysPerWeek(plan))
        return 0;
    int first = 0;
    int last = 0;
    return GetUnitDaySpan(plan, unit, day, first, last);
}

} // namespace

// Works on each day in two passes. Neighbour bits are written to the periods before and after the
// current one, so the whole day must be cleared first; clearing inside the second pass would wipe
// bits just set. Four D marks in periods 1 to 4 become start, end, start, end.
void UpdateClassLessonFormFlags(tdaten2& plan)
{
    const std::size_t periods = periodsPerDay(plan);
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
        tkla2* k = plan.schoolClass(c);
        if (!k)
            continue;
        for (std::size_t d = 1; d <= daysPerWeek(plan); ++d) {
            auto& day = k->Stundenformen[d];
            // Keeps the mark and drops the bits derived earlier, so a repeated call gives the same
            // result.
            for (std::size_t p = 1; p <= periods; ++p)
                day[p] &= kFormMarkMask;
            bool pairOpen = false;
            for (std::size_t p = 1; p <= periods; ++p) {
                if (detail::validSlotAt(plan, d, p) == 0)
                    continue;
                const std::uint32_t mark = day[p] & kFormMarkMask;
                if (mark == kFormEinzel) {
                    if (p > 1)
                        day[p - 1] |= kFormBeforeSingle;
                    if (p < periods)
                        day[p + 1] |= kFormAfterSingle;
                } else if (mark == kFormDoppel) {
                    // A D closes the open pair only if the period before it has a slot; otherwise
                    // it opens a new pair.
                    if (pairOpen && p > 1 && detail::validSlotAt(plan, d, p - 1) != 0) {
                        day[p] |= kFormPairEnd;
                        pairOpen = false;
                    } else {
                        day[p] |= kFormPairStart;
                        pairOpen = true;
                    }
                }
            }
        }
    }
}

// Marks of different classes are merged, so an E (4) in one class and a D (8) in another give 12,
// which equals neither mark when ViolatesLessonFormMark compares it.
std::uint16_t GetCouplingLessonFormMarks(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const std::size_t day = detail::slotDay(plan, slot);
    const std::size_t period = detail::slotPeriod(plan, slot);
    if (!plan.unit(unit) || day == 0 || period == 0)
        return 0;
    std::uint16_t marks = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (const tkla2* k = plan.schoolClass(plan.unit(u)->Klasse))
            marks |= static_cast<std::uint16_t>(k->Stundenformen[day][period] & 0xFFFF);
    });
    return marks;
}

// Collects the E and D marks of all ring classes, then tests the D rules and the E rule
// separately. The E bit is or-ed in at the end, so a ring with both marks can report 0x10 and 0x20
// together, 0x30.
int CheckUnitLessonFormMarks(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    const std::size_t day = detail::slotDay(plan, slot);
    const std::size_t period = detail::slotPeriod(plan, slot);
    if (!e || day == 0 || period == 0)
        return 0;
    const int block = GetUnitBlockSize(plan, unit);
    bool single = false;
    bool doubled = false;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (const tkla2* k = plan.schoolClass(plan.unit(u)->Klasse)) {
            const std::uint32_t mark = k->Stundenformen[day][period] & kFormMarkMask;
            single = single || mark == kFormEinzel;
            doubled = doubled || mark == kFormDoppel;
        }
    });
    const tkla2* own = plan.schoolClass(e->Klasse);
    // The neighbour bits come from the unit's own class only, while `doubled` may stem from
    // another class of the ring.
    const std::uint32_t x = own ? own->Stundenformen[day][period] : 0;
    auto classLessonAt = [&](std::size_t s) { return s != 0 && slots::classEntryValue(plan, e->Klasse, s) > 0; };

    int result = 0;
    if (doubled) {
        result = kFormProblemDouble;
        // The D is acceptable while the unit may still get another double day. With
        // MaxDoppelstunden 2, one day with several hours and a block of 1, one hour on this day
        // passes (1 < 2, 1 <= 1); a second hour on it does not. Skip day 0 leaves no day out.
        if (e->MaxDoppelstunden != 0 && CountDaysWithSeveralHours(plan, 0, unit) < e->MaxDoppelstunden &&
            CountUnitHoursOnDay(plan, day, static_cast<int>(unit)) <= block)
            result = 0;
    }
    // A unit already beside the slot completes the double, so the partner is examined only without
    // one. A free partner period is no problem; it becomes one when the class has a lesson there
    // that is not this unit's.
    if (doubled && result == 0 && !IsUnitPlacedNextTo(plan, slot, unit)) {
        const std::size_t next = nextSlotSameDay(plan, slot);
        const std::size_t previous = previousSlotSameDay(plan, slot);
        if (x & kFormPairStart) {
            if (classLessonAt(next) && !placedAt(plan, unit, next))
                result = kFormProblemPairEnd;
        } else if (x & kFormPairEnd) {
            if (classLessonAt(previous) && !placedAt(plan, unit, previous))
                result = kFormProblemPairStart;
        } else if (x & kFormAfterSingle) {
            if (placedAt(plan, unit, previous))
                result = kFormProblemAfterSingle;
        } else if (x & kFormBeforeSingle) {
            if (placedAt(plan, unit, next))
                result = kFormProblemBeforeSingle;
        }
    }
    // An E allows one period only, so a longer block or an hour of the unit beside it breaks the
    // mark.
    if (single && (block > 1 || IsUnitPlacedNextTo(plan, slot, unit)))
        result |= kFormProblemSingle;
    return result;
}

// Compares the merged bits for equality, so a partner is chosen only when exactly one neighbour
// bit is set. A D in period 1 followed by an E in period 2 carries 0x400 and 0x800, together
// 0xC00; no partner is looked up and the result is false.
bool ViolatesLessonFormMark(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const std::uint16_t marks = GetCouplingLessonFormMarks(plan, unit, slot);
    const std::uint32_t mark = marks & kFormMarkMask;
    const std::uint32_t neighbours = marks & kFormNeighbourMask;
    if (mark == kFormDoppel) {
        std::size_t partner = 0;
        if (neighbours == kFormPairStart)
            partner = nextSlotSameDay(plan, slot);
        else if (neighbours == kFormPairEnd)
            partner = previousSlotSameDay(plan, slot);
        return partner != 0 && !placedAt(plan, unit, partner);
    }
    if (mark == kFormEinzel) {
        std::size_t neighbour = 0;
        if (neighbours == kFormBeforeSingle)
            neighbour = nextSlotSameDay(plan, slot);
        else if (neighbours == kFormAfterSingle)
            neighbour = previousSlotSameDay(plan, slot);
        return placedAt(plan, unit, neighbour);
    }
    return false;
}

int CountUnitHoursOnDay(const tdaten2& plan, std::size_t day, int unit)
{
    // The unit is tested while still signed, since a negative number would turn into a huge index
    // in the cast below.
    if (unit < 1 || day < 1 || day > kMaxTage)
        return 0;
    int count = 0;
    for (std::size_t p = 1; p <= periodsPerDay(plan); ++p)
        if (placedAt(plan, static_cast<std::size_t>(unit), detail::validSlotAt(plan, day, p)))
            ++count;
    return count;
}

// Hours of 2, 1 and 3 on three days count as two days. Days start at 1, so skipDay 0 skips none.
int CountDaysWithSeveralHours(const tdaten2& plan, std::size_t skipDay, std::size_t unit)
{
    int days = 0;
    for (std::size_t d = 1; d <= daysPerWeek(plan); ++d)
        if (d != skipDay && CountUnitHoursOnDay(plan, d, static_cast<int>(unit)) > 1)
            ++days;
    return days;
}

bool IsUnitPlacedNextTo(const tdaten2& plan, std::size_t slot, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const std::size_t day = detail::slotDay(plan, slot);
    const std::size_t period = detail::slotPeriod(plan, slot);
    if (!e || day == 0 || period == 0)
        return false;
    // With this flag the whole day counts as neighbourhood, but the period of the slot itself is
    // left out, so the unit's own hour there does not count.
    if (e->Setzflags & 8) {
        for (std::size_t p = 1; p <= periodsPerDay(plan); ++p)
            if (p != period && placedAt(plan, unit, detail::validSlotAt(plan, day, p)))
                return true;
        return false;
    }
    // Neighbours are looked up by period here, not by slot number as in previousSlotSameDay and
    // nextSlotSameDay.
    return (period > 1 && placedAt(plan, unit, detail::validSlotAt(plan, day, period - 1))) ||
           (period < periodsPerDay(plan) && placedAt(plan, unit, detail::validSlotAt(plan, day, period + 1)));
}

bool AreCouplingClassesBusyFrom(const tdaten2& plan, std::size_t unit, std::size_t day, std::size_t firstPeriod)
{
    if (day < 1 || day > kMaxTage)
        return false;
    bool busy = false;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const std::size_t klasse = plan.unit(u)->Klasse;
        // Periods start at 1, so a firstPeriod of 0 is raised. The test of `busy` in the loop
        // keeps a later free period from overwriting a hit.
        for (std::size_t p = std::max<std::size_t>(firstPeriod, 1); p <= periodsPerDay(plan) && !busy; ++p)
            busy = slots::classEntryValue(plan, klasse, detail::validSlotAt(plan, day, p)) > 0;
        return !busy;
    });
    return busy;
}

// Exempt units and subjects return true early. The rest is tested both ways: the day before `to`
// must not be long if the unit has hours there, and `to` must not be long if the unit has hours on
// the day after.
bool CheckLongAfternoonRule(const tdaten2& plan, std::size_t unit, std::size_t fromSlot, bool adding,
                            std::size_t toSlot)
{
    const TEinheit* e = plan.unit(unit);
    const std::size_t to = detail::slotDay(plan, toSlot);
    if (!e || to == 0)
        return true;
    const std::size_t from = detail::slotDay(plan, fromSlot);
    if (from == to)
        return true;
    // Only units with at least two weekly hours and at most LangerNachmittagWS are tested, and not
    // while just one hour is placed, as no second day can then be involved.
    if (e->Wochenstunden == 1 || e->Wochenstunden > programState().Settings.LangerNachmittagWS || e->Verplant == 1)
        return true;
    const TFach* subject = plan.subject(e->Fach);
    if (!subject || (subject->Fachflags & 7) < programState().Settings.LangerNachmittagKonz)
        return true;

    const std::size_t lastDay = daysPerWeek(plan);
    auto longFrom = [&](std::size_t day) {
        return day >= 1 && day <= lastDay && AreCouplingClassesBusyFrom(plan, unit, day, programState().Settings.LangerNachmittag);
    };
    const int block = std::max(1, GetUnitBlockSize(plan, unit));
    if (adding) {
        // Goes on only when the target day holds exactly one block of the unit; with any other
        // number of hours the rule is not applied.
        if (periodsOnDay(plan, unit, to) != block)
            return true;
        if (to > 1 && periodsOnDay(plan, unit, to - 1) > 0 && longFrom(to - 1))
            return false;
        if (to == lastDay || periodsOnDay(plan, unit, to + 1) == 0)
            return true;
    } else {
        const int before = to == 1 ? 0 : periodsOnDay(plan, unit, to - 1);
        const int after = to == lastDay ? 0 : periodsOnDay(plan, unit, to + 1);
        if (periodsOnDay(plan, unit, to) > 0)
            return true;
        // Hours moved away from the day before do not count against it.
        if ((before > block || (before == block && to != from + 1)) && longFrom(to - 1))
            return false;
        // A single hour on the day after is ignored when it is the one being moved: from day 3 to
        // day 2, the hour still found on day 3 will be gone.
        if (after == 0 || (after == 1 && from == to + 1))
            return true;
    }
    return !longFrom(to);
}

} // namespace korva
