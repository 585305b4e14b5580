/*
 * Answers questions about lesson units by reading the plan: whether units or subjects collide,
 * which slots a time setting permits, how a unit's hours lie over the days, and which rooms and
 * teachers fit. Many questions concern a whole ring of units and go through anyRingUnit, which
 * stops at the first hit. BuildTimeSettingSlotSets fills slot sets in the program state and
 * IsSlotAllowedByTimeSetting reads them, so the first must run before the second.
 * NormalizeUnitBlockSettings is the one function here that edits the plan. Units, slots, days,
 * periods and teachers count from 1.
 */
#include "plandata/predicates.h"

#include "plandata/plan_entries.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"

#include <algorithm>
#include <vector>

namespace korva {

namespace {

// With this bit in Setzflags a unit counts as a block unit whatever its block size is.
constexpr std::uint8_t kOnlyInBlocks = 4;
// With this bit NormalizeUnitBlockSettings leaves the block size alone, though it may still raise
// MaxProTag to 2.
constexpr std::uint8_t kBlockSettingsFixed = 8;

// The ring walk goes on while its callback returns true, so the negated result ends it at the
// first match. If the walk visits no unit, the answer is false.
template <class Test>
bool anyRingUnit(const tdaten2& plan, std::size_t unit, Test test)
{
    bool found = false;
    slots::forEachRingUnit(plan, unit, [&](std::size_t u, const TEinheit& v) {
        found = test(u, v);
        return !found;
    });
    return found;
}

bool ringHasTeacher(const tdaten2& plan, std::size_t unit, std::size_t teacher)
{
    return anyRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) { return v.Lehrer == teacher; });
}

bool ringHasClass(const tdaten2& plan, std::size_t unit, std::size_t klasse)
{
    return anyRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) { return v.Klasse == klasse; });
}

// Callers pass a day or period number minus 1, so value 5 (binary 101) holds days 1 and 3. The
// range check turns day 0 into false and prevents a shift by 32 or more, which would be undefined.
bool bitOf(std::uint32_t value, int bit) { return bit >= 0 && bit < 32 && (value >> bit & 1u) != 0; }

} // namespace

bool DoUnitsCollide(const tdaten2& plan, std::size_t a, std::size_t b, int mode)
{
    const TEinheit* ua = plan.unit(a);
    const TEinheit* ub = plan.unit(b);
    if (!ua || !ub)
        return false;
    return anyRingUnit(plan, a, [&](std::size_t r, const TEinheit& v) {
        // Teachers and classes are compared ring against ring, whereas the room test below
        // compares each ring unit of a with b alone. Swapping a and b can therefore change the
        // answer.
        if ((mode & 1) && (ringHasTeacher(plan, b, v.Lehrer) || ringHasClass(plan, b, v.Klasse)))
            return true;
        // Compares the conditions of a and b themselves, not those of their ring units, and does
        // so even with mode 0.
        if (ua->Bedingung != 0 && ua->Bedingung == ub->Bedingung)
            return true;
        return (mode & 6) != 0 && ShareRoomResource(plan, r, b, mode);
    });
}

// Looks at the two units alone, not at their rings, and ignores mode bit 1. A group or room of 0
// means none, so two units without a room do not share one.
bool ShareRoomResource(const tdaten2& plan, std::size_t a, std::size_t b, int mode)
{
    const TEinheit* ua = plan.unit(a);
    const TEinheit* ub = plan.unit(b);
    if (!ua || !ub)
        return false;
    return ((mode & 2) && ua->Fachraumgruppe != 0 && ua->Fachraumgruppe == ub->Fachraumgruppe) ||
           ((mode & 4) && ua->Raum != 0 && ua->Raum == ub->Raum);
}

// Searches for the opposite: one ring unit whose subject has either of the two low Fachflags bits
// makes the answer false. A missing unit or subject makes no demand.
bool HasNoConcentrationDemand(const tdaten2& plan, std::size_t unit)
{
    if (!plan.unit(unit))
        return true;
    return !anyRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        const TFach* f = plan.subject(v.Fach);
        return f && (f->Fachflags & 3) > 0;
    });
}

bool IsRingClassBusyAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (!plan.unit(unit) || slot == 0)
        return false;
    // A class entry above 0 is the number of the unit standing there; entries of 0 or below do not
    // make the class busy.
    return anyRingUnit(plan, unit,
                       [&](std::size_t, const TEinheit& v) { return slots::classEntryValue(plan, v.Klasse, slot) > 0; });
}

// One direction is enough: the pair collides if either subject lists the other. A subject does not
// collide with itself, even if its own list names it.
bool DoSubjectsCollide(const tdaten2& plan, std::size_t a, std::size_t b)
{
    if (a == b)
        return false;
    const TFach* fa = plan.subject(a);
    const TFach* fb = plan.subject(b);
    return (fa && IsSetMember(b, fa->Kollisionsfaecher)) || (fb && IsSetMember(a, fb->Kollisionsfaecher));
}

// Checks the subjects of a's whole ring against b's own subject only, so the order of the
// arguments matters. Units of the same coupling are exempt.
bool DoUnitSubjectsCollide(const tdaten2& plan, std::size_t a, std::size_t b)
{
    const TEinheit* ub = plan.unit(b);
    if (!plan.unit(a) || !ub || slots::sameCoupling(plan, a, b))
        return false;
    return anyRingUnit(plan, a, [&](std::size_t, const TEinheit& v) { return DoSubjectsCollide(plan, v.Fach, ub->Fach); });
}

bool HasSubjectCollisionAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    return anyRingUnit(plan, unit, [&](std::size_t r, const TEinheit& v) {
        const int c = slots::classEntryValue(plan, v.Klasse, slot);
        // Unit c already stands in the class at this slot. It goes in as the first argument so
        // that its whole ring is compared with the subject of r, while the outer walk covers the
        // ring of the unit asked about.
        return c > 0 && DoUnitSubjectsCollide(plan, static_cast<std::size_t>(c), r);
    });
}

// Has to run again after a change to the period kinds, the slot layout or the number of morning
// slots, or the time-setting test works with old sets.
void BuildTimeSettingSlotSets(const tdaten2& plan)
{
    for (TSlotSet* set : {&programState().MorningSlots, &programState().MiddaySlots, &programState().AfternoonSlots, &programState().MorningEdgeSlots, &programState().MorningEndSlots})
        ClearSet(*set);
    const std::size_t slotCount = std::min<std::size_t>(plan.SlotZahl, kMaxSlots);
    for (std::size_t s = 1; s <= slotCount; ++s) {
        // The bits of Stundenart are ordered differently from the kZeit flags: here 2 is afternoon
        // and 4 is midday, while kZeitMittags is 2 and kZeitNachmittags is 4. The two masks cannot
        // be exchanged.
        const std::uint8_t art = plan.Stundenart[plan.SlotTag[s]][plan.SlotStunde[s]];
        AssignSetMember(s, programState().MorningSlots, art & 1);
        AssignSetMember(s, programState().AfternoonSlots, art & 2);
        AssignSetMember(s, programState().MiddaySlots, art & 4);
    }
    // Slots 1 to MorgenSlotZahl are taken as the morning ones, and a day begins or ends where
    // SlotTag changes between neighbours. With ten morning slots, five on each of two days in
    // turn, 1, 5, 6 and 10 become edges, and 5 and 10 also become ends.
    const std::size_t morning = std::min<std::size_t>(plan.MorgenSlotZahl, slotCount);
    for (std::size_t s = 1; s <= morning; ++s) {
        if (s == 1 || plan.SlotTag[s] != plan.SlotTag[s - 1])
            IncludeSetMember(s, programState().MorningEdgeSlots);
        // The last morning slot is tested first: it closes its day whatever slot follows, and
        // SlotTag is not read beyond the morning range.
        if (s == morning || plan.SlotTag[s] != plan.SlotTag[s + 1]) {
            IncludeSetMember(s, programState().MorningEdgeSlots);
            IncludeSetMember(s, programState().MorningEndSlots);
        }
    }
}

// A missing unit is allowed nowhere, a unit without flags everywhere. The day-part flags take
// precedence; the switch is reached only when none of them is set.
bool IsSlotAllowedByTimeSetting(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    const std::uint16_t flags = e->Zeitvorgabe;
    const std::uint16_t value = e->ZeitvorgabeWert;
    if (flags == 0)
        return true;
    const int day = slots::dayOfSlot(plan, slot);
    const int period = slots::periodOfSlot(plan, slot);
    if (flags & (kZeitMorgens | kZeitMittags | kZeitNachmittags | kZeitGleicherTag)) {
        // Flagged parts add up, so morning and afternoon together admit a slot from either set.
        const bool inPart = (IsSetMember(slot, programState().MorningSlots) && (flags & kZeitMorgens)) ||
                            (IsSetMember(slot, programState().MiddaySlots) && (flags & kZeitMittags)) ||
                            (IsSetMember(slot, programState().AfternoonSlots) && (flags & kZeitNachmittags));
        if (!inPart)
            return false;
        // The day mask narrows the day part: morning with value 5 admits the mornings of days 1
        // and 3 only. A mask of 0 sets no limit.
        if ((flags & kZeitTage) && value != 0)
            return bitOf(value, day - 1);
        return true;
    }
    // Each case stands for one flag set alone. Two of them together match no case and end in the
    // default, which allows the slot.
    switch (flags & (kZeitRandstunde | kZeitRandstundeMittags | kZeitStunden | kZeitTage | kZeitSlot | kZeitFilter)) {
    case kZeitRandstunde:
        return IsSetMember(slot, programState().MorningEdgeSlots);
    case kZeitRandstundeMittags:
        return IsSetMember(slot, programState().MorningEndSlots);
    case kZeitStunden:
        // Here and in the cases below, value 0 means nothing was chosen and lets the slot pass.
        // Otherwise it is read as a period mask, a day mask, a slot number or a filter number,
        // depending on the flag.
        return value == 0 || bitOf(value, period - 1);
    case kZeitTage:
        return value == 0 || bitOf(value, day - 1);
    case kZeitSlot:
        return value == 0 || slot == value;
    case kZeitFilter:
        // A filter number beyond either limit rejects the slot, and both limits are tested before
        // the array is indexed.
        return value == 0 || (value <= plan.ZeitfilterZahl && value <= kMaxZeitfilter &&
                              IsSetMember(slot, plan.Zeitfilter[value]));
    default:
        return true;
    }
}

bool IsPseudoUnit(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    const tkla2* k = plan.schoolClass(e->Klasse);
    return (e->Flags & UnitFlag::Pseudo) || (k && (k->Klassenflags & ClassFlag::Pseudo));
}

// An unknown subject or one with Fakultas 0 is open to every teacher, but a Fakultas whose list
// cannot be found admits nobody.
bool IsTeacherQualifiedForSubject(const tdaten2& plan, std::size_t teacher, std::size_t subject)
{
    const TFach* f = plan.subject(subject);
    if (!f || f->Fakultas == 0)
        return true;
    const TPersonenliste* list = plan.personList(f->Fakultas);
    return list && IsSetMember(teacher, list->Menge);
}

bool IsRoomInUnitRoomGroup(const tdaten2& plan, std::size_t room, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || room == 0 || e->Fachraumgruppe == 0)
        return false;
    const TFachraumgruppe* g = plan.subjectRoomGroup(e->Fachraumgruppe);
    if (!g)
        return false;
    // Rooms are read from index 1, and a stored count above 16 is cut so that the index never
    // passes 16.
    for (std::size_t i = 1; i <= std::min<std::size_t>(g->Anzahl, 16); ++i)
        if (g->Raeume[i] == room)
            return true;
    return false;
}

void CollectRingRooms(const tdaten2& plan, std::size_t unit, TAuswahlMenge& rooms)
{
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        if (const TFachraumgruppe* g = plan.subjectRoomGroup(v.Fachraumgruppe))
            for (std::size_t i = 1; i <= std::min<std::size_t>(g->Anzahl, 16); ++i)
                IncludeSetMember(g->Raeume[i], rooms);
        if (v.Raum != 0)
            IncludeSetMember(v.Raum, rooms);
        // The walk must reach every ring unit, so unlike in anyRingUnit the callback does not end
        // it early.
        return true;
    });
}

// A single weekly hour is not a block, even with a block size of 1.
bool IsUnitOneBlock(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->Wochenstunden > 1 && e->Blockgroesse == e->Wochenstunden;
}

int GetUnitBlockSize(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? e->Blockgroesse : 1;
}

bool IsBlockUnit(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && ((e->Setzflags & kOnlyInBlocks) || e->Blockgroesse > 1);
}

void NormalizeUnitBlockSettings(tdaten2& plan)
{
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        if (!e)
            continue;
        // Double lessons need two hours on a day. This stands before the check for fixed settings,
        // so it applies to those units as well.
        if (e->MaxDoppelstunden != 0 && e->MaxProTag < 2)
            e->MaxProTag = 2;
        if (e->Setzflags & kBlockSettingsFixed)
            continue;
        // When the required double lessons use up all weekly hours, the unit is taught in pairs: 4
        // hours with a minimum of 2 doubles get block size 2.
        if (e->Blockgroesse < 2 && 2 * e->MinDoppelstunden == e->Wochenstunden)
            e->Blockgroesse = 2;
        // Follows the block size step because a day must be able to hold one whole block.
        e->MaxProTag = std::max(e->MaxProTag, e->Blockgroesse);
    }
}

// The result is filled even when the answer is false, so a caller can see the cause. For a missing
// unit it holds the defaults.
bool CheckUnitBlocks(const tdaten2& plan, std::size_t unit, UnitBlockCheck& result)
{
    result = UnitBlockCheck{};
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    for (std::size_t day = 1; day <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++day) {
        int onDay = 0;
        int previous = 0;
        for (int p = 1; p <= static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden)); ++p) {
            const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(p));
            if (s == 0 || !IsUnitPlacedAt(plan, unit, s))
                continue;
            if (onDay > 0) {
                // Each later pair overwrites both values. For periods 2, 3 and 5 the pair 2 and 3
                // sets separated to false, then 3 and 5 sets it to true.
                result.separated = p != previous + 1;
                result.breakBetween = HasBreakBetween(plan, day, previous, p, 0, static_cast<int>(unit));
            }
            ++onDay;
            previous = p;
        }
        // The day counts once however many hours it holds, so four hours on one day weigh as one
        // double lesson in the final comparison.
        if (onDay > 1)
            ++result.daysWithSeveralHours;
        result.mostHoursOnOneDay = std::max(result.mostHoursOnOneDay, onDay);
    }
    return result.daysWithSeveralHours >= e->MinDoppelstunden && result.daysWithSeveralHours <= e->MaxDoppelstunden;
}

bool DoesRingMatchSelection(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& set, int mode)
{
    // Turning away other modes here leaves 5 as the only value that reaches the default case.
    if (!plan.unit(unit) || (mode != 1 && mode != 2 && mode != 4 && mode != 5))
        return false;
    return anyRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        switch (mode) {
        case 1:
            return IsSetMember(v.Klasse, set);
        case 2:
            return IsSetMember(v.Lehrer, set);
        case 4:
            return IsSetMember(v.Fach, set);
        default: {
            const TFach* f = plan.subject(v.Fach);
            return IsSetMember(v.Fach, set) || (f && IsSetMember(f->Fachgruppe, set));
        }
        }
    });
}

// Gaps are not counted: placement at periods 2 and 5 returns 2, with first 2 and last 5. Without a
// placement all three are 0.
int GetUnitDaySpan(const tdaten2& plan, std::size_t unit, std::size_t day, int& firstPeriod, int& lastPeriod)
{
    firstPeriod = 0;
    lastPeriod = 0;
    int count = 0;
    for (int p = 1; p <= static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden)); ++p) {
        const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(p));
        if (s == 0 || !IsUnitPlacedAt(plan, unit, s))
            continue;
        if (count == 0)
            firstPeriod = p;
        lastPeriod = p;
        ++count;
    }
    return count;
}

bool IsUnitPlacedOnDay(const tdaten2& plan, std::size_t unit, std::size_t day)
{
    int first = 0, last = 0;
    return GetUnitDaySpan(plan, unit, day, first, last) > 0;
}

double ComputeUnitAverageHour(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->Verplant == 0)
        return 0.0;
    long sum = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsUnitPlacedAt(plan, unit, s))
            sum += slots::periodOfSlot(plan, s);
    // Placement at periods 2, 3 and 7 gives 12 / 3 = 4.0. The divisor is the stored Verplant, not
    // the number of slots found above, so the two have to agree.
    return static_cast<double>(sum) / e->Verplant;
}

void FindTeachersFreeAtUnitSlots(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& ignoredSpecialHours,
                                 int maxConflicts, TAuswahlMenge& result)
{
    // The result is emptied before the ignored hours are read, so both parameters must not refer
    // to the same set.
    ClearSet(result);
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    // Only the plan's teachers: a number beyond them would read as a teacher to every caller.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        IncludeSetMember(t, result);
    std::vector<std::size_t> unitSlots;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsUnitPlacedAt(plan, unit, s))
            unitSlots.push_back(s);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        // The unit's own teacher stays in the result unchecked, as the unit's own hours would
        // otherwise count against them.
        if (t == e->Lehrer)
            continue;
        int conflicts = 0;
        for (std::size_t s : unitSlots) {
            const int entry = slots::teacherEntryValue(plan, t, s);
            // A positive entry is a lesson. A negative one is a special hour, looked up under its
            // amount plus 1: entry -3 is member 4 of the ignored set.
            if (entry > 0 || (entry < 0 && !IsSetMember(static_cast<std::size_t>(-entry) + 1, ignoredSpecialHours)))
                ++conflicts;
            // With maxConflicts 1 the second conflict removes the teacher, and the remaining slots
            // need no look.
            if (conflicts > maxConflicts) {
                ExcludeSetMember(t, result);
                break;
            }
        }
    }
}

} // namespace korva
