// The unit pool record: where one pool unit can still go, how urgent it is and in which order
// its candidate slots are tried.

#include "automatic/pool_engine.h"

#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/lesson_forms.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"

#include "placement/pool_settings.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

using slots::sameCoupling;
using slots::teacherEntryValue;

namespace {

// The level is the low two bits of Fachflags, so it runs from 0 to 3. A unit without a subject
// counts as level 0.
int unitConcentrationLevel(const tdaten2& plan, const TEinheit& e)
{
    const TFach* f = plan.subject(e.Fach);
    return f ? (f->Fachflags & 3) : 0;
}

// Tests through the teacher's own timetable: the entry in the slot must be a positive unit number
// whose coupling is that of the given unit. A coupled partner in the teacher's entry therefore
// counts as this unit being placed there, while zero and negative entries do not.
bool holdsCouplingAt(const tdaten2& plan, const TEinheit& e, std::size_t unit, std::size_t slot)
{
    const std::int16_t entry = teacherEntryValue(plan, e.Lehrer, slot);
    return entry > 0 && sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

} // namespace

// Only binds the record to its pool and plan, both held by pointer, so they must outlive it. The
// counts and grids become usable after Initialize.
TUeRec::TUeRec(Tpool& pool, tdaten2& plan, std::uint16_t unit) : Plan(&plan), Pool(&pool), Einheit(unit) {}

// Never less than 1, even for a missing unit, so callers may divide by it.
int TUeRec::BlockSize() const
{
    const TEinheit* e = Plan->unit(Einheit);
    return e && e->Blockgroesse > 1 ? e->Blockgroesse : 1;
}

// Hours the unit may have on one day, at least 1. A result of 1 also rules out doubles in
// ComputePossibilities.
int TUeRec::MaxPerDay() const
{
    const TEinheit* e = Plan->unit(Einheit);
    return e && e->MaxProTag > 1 ? e->MaxProTag : 1;
}

// Row 0 of Raster is left alone because it has another meaning: it counts placed hours per period,
// while rows 1 and up mark the possible periods of each day. CountPlacedHours resets row 0 itself.
void TUeRec::ClearGrid()
{
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        Raster[d].fill(0);
        Stundenmaske[d] = 0;
    }
}

// The unit must exist, as its pointer is used unchecked. Verteilen has to be set beforehand, since
// LetzterBlock depends on it.
void TUeRec::Initialize()
{
    ClearGrid();
    const TEinheit& e = *Plan->unit(Einheit);
    Gewicht = ComputeUnitPlacementWeight(*Plan, Einheit);
    OffeneStunden = std::int32_t{e.Wochenstunden} - e.Verplant;
    CountPlacedHours();
    // True when exactly one block is still missing: with 4 weekly hours, blocks of 2 and 2 hours
    // placed, 4 - 2 equals 2.
    LetzterBlock = Verteilen && std::int32_t{e.Wochenstunden} - BlockSize() == e.Verplant;
}

// Rebuilds all counts of placed hours from the plan instead of adjusting them, so it can be
// repeated after any change. ComputePossibilities, SortCandidateSlots and FindForcedSlots build on
// these counts.
void TUeRec::CountPlacedHours()
{
    const tdaten2& plan = *Plan;
    const TEinheit& e = *plan.unit(Einheit);
    Raster[0].fill(0);
    VerplantAmTag.fill(0);
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        Stundenmaske[d] = 0;
    PeriodenFlags = 0;
    TParallelgruppe* group = Parallelgruppe != 0 && Parallelgruppe < Pool->m_parallelgruppen.size()
                                 ? &Pool->m_parallelgruppen[Parallelgruppe]
                                 : nullptr;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (!holdsCouplingAt(plan, e, Einheit, s))
            continue;
        const std::size_t d = plan.SlotTag[s];
        const std::size_t p = plan.SlotStunde[s];
        // Period p sits at bit p + 3, so period 1 is bit 4. IsPlacedAt must use the same shift.
        Stundenmaske[d] |= 1u << (p + 3);
        ++VerplantAmTag[d];
        ++Raster[0][p];
        // Slots1 belongs to the whole parallel group. Slots are only added here, so a slot the
        // unit has left is not taken out again.
        if (group)
            IncludeSetMember(s, group->Slots1);
        // Period 5 sets bit 2 and later periods set bit 4; earlier periods leave no trace.
        if (p == 5)
            PeriodenFlags |= 2;
        else if (p > 5)
            PeriodenFlags |= 4;
    }
    // A day with two or more placed hours counts as one double, whether or not the hours touch.
    // This number is later compared with MinDoppelstunden and MaxDoppelstunden.
    MehrfachTage = 0;
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        if (VerplantAmTag[d] > 1)
            ++MehrfachTage;
}

// Answers from the grid of the last ComputePossibilities run and tests nothing anew. Any nonzero
// mark (1, 2 or 4) means possible.
bool TUeRec::IsSlotPossible(std::size_t slot) const
{
    if (slot == 0 || slot > kMaxSlots)
        return false;
    return Raster[Plan->SlotTag[slot]][Plan->SlotStunde[slot]] != 0;
}

bool TUeRec::IsPlacedAt(std::size_t slot) const
{
    if (slot == 0 || slot > kMaxSlots)
        return false;
    return (Stundenmaske[Plan->SlotTag[slot]] >> (Plan->SlotStunde[slot] + 3) & 1u) != 0;
}

// Returns the first possible slot of the day, or 0 if there is none. It does not check that the
// slot is the only one; FindForcedSlots makes sure of that by its count.
std::size_t TUeRec::FindOnlySlotOfDay(std::size_t day) const
{
    for (std::size_t p = 1; p <= Plan->StundenProTag; ++p) {
        const std::size_t s = Plan->slotAt(day, p);
        if (s && IsSlotPossible(s))
            return s;
    }
    return 0;
}

// Positions start at 1, so 0 means not found. SortCandidateSlots reorders the list, which makes
// earlier positions stale.
std::size_t TUeRec::FindSlotIndex(std::size_t slot) const
{
    for (std::size_t i = 1; i <= Kandidatenzahl; ++i)
        if (static_cast<std::size_t>(Kandidaten[i].Slot) == slot)
            return i;
    return 0;
}

// Tests each slot of the permitted days, collects the candidates with their ratings, then
// estimates how many hours can still be placed. VerplantAmTag, MehrfachTage and OffeneStunden must
// be current, as they are read but not refreshed here.
void TUeRec::ComputePossibilities()
{
    tdaten2& plan = *Plan;
    const TEinheit& e = *plan.unit(Einheit);
    const int block = BlockSize();
    const int maxPerDay = MaxPerDay();
    const std::size_t days = plan.TageZahl;

    MoeglicheStunden = 0;
    DoppelTage = 0;
    ClearSet(Moeglich);
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        Raster[d].fill(0);
    MoeglichVorm.fill(0);
    MoeglichNachm.fill(0);
    // Entry 0 of each rating is skipped and keeps its value.
    for (TUeBewertung& b : Bew)
        std::fill(b.Wert.begin() + 1, b.Wert.end(), 0);
    Kandidatenzahl = 0;
    // Index 0 is unused, which leaves room for days 1 to 6.
    std::array<int, 7> blockStarts{};
    std::array<bool, 7> dayAllowed{};
    std::array<bool, 7> doubleCapable{};
    dayAllowed.fill(true);
    DoppelVerplant = static_cast<std::uint8_t>(MehrfachTage);
    const bool doublesOpen = DoppelVerplant < e.MaxDoppelstunden;

    const bool pauseTest = (e.Setzflags & 2) != 0 && (Pool->Rules().PoolSetzTests & SetzTest::DoppelUeberPause) != 0;
    // Without the unit's flag and the matching pool rule no break is ever reported, and
    // neighbouring periods always count as joined.
    const auto breakBetween = [&](std::size_t d, int a, int b) {
        return pauseTest && HasBreakBetween(plan, d, a, b, 0, static_cast<int>(Einheit));
    };

    // Spreading: a unit of a demanding subject keeps its blocks off neighbouring days.
    if (Verteilen && Pool->Rules().ZweiTage > 9 && unitConcentrationLevel(plan, e) >= Pool->Rules().ZweiTagestufe && days > 0) {
        // k is the number of separate blocks in the week. Single hours bound into required doubles
        // are merged: 4 hours with 2 required doubles give k = 2.
        int k = e.Wochenstunden / block;
        if (e.MinDoppelstunden > 0 && block == 1)
            k = std::max(1, k - e.MinDoppelstunden);
        // Days wrap around the week. With 5 days, day 6 becomes day 1, so the last and first days
        // are neighbours. Callers add days before subtracting so that the unsigned value cannot go
        // below zero.
        const auto placedOn = [&](std::size_t d) { return VerplantAmTag[(d - 1 + days) % days + 1] > 0; };
        for (std::size_t d = 1; d <= days; ++d) {
            const bool next = placedOn(d + 1);
            const bool next2 = placedOn(d + 2);
            const bool prev = placedOn(d + days - 1);
            const bool prev2 = placedOn(d + days - 2);
            // Two blocks may not lie on adjacent days.
            if (k == 2 && (next || prev))
                dayAllowed[d] = false;
            // Three blocks may not fill three days in a row, whether this day would be the first,
            // last or middle one.
            if (k == 3 && ((next && next2) || (prev && prev2) || (next && prev)))
                dayAllowed[d] = false;
        }
    }

    const bool rate = Pool->Rules().mitlbew || Pool->Rules().mitvbew;
    // The limit is used by size only, so its sign in the settings does not matter.
    const std::int32_t threshold = std::abs(Pool->Rules().PoolBewertungsgrenze);
    TParallelgruppe* group = Parallelgruppe != 0 && Parallelgruppe < Pool->m_parallelgruppen.size()
                                 ? &Pool->m_parallelgruppen[Parallelgruppe]
                                 : nullptr;
    const bool upperSchool = Pool->m_art == 4;

    for (std::size_t d = 1; d <= days; ++d) {
        // A skipped day keeps zero block starts and gets no candidates, and its slots in the
        // group's Slots2 stay untouched.
        if (!dayAllowed[d] || VerplantAmTag[d] >= maxPerDay)
            continue;
        const int lastMorning = plan.Tage[d].Vormittagsende;
        const bool afternoonOk = RingMayUseAfternoon(plan, Einheit, d);
        int lastStart = 0;
        for (int p = 1; p <= static_cast<int>(plan.StundenProTag); ++p) {
            const std::size_t s = plan.slotAt(d, static_cast<std::size_t>(p));
            if (!s)
                continue;
            // The inexpensive checks come first, so the full placement test runs only for slots
            // that are neither barred nor in a forbidden afternoon.
            bool possible = !IsSetMember(s, Verboten) && (p <= lastMorning || afternoonOk) &&
                            CanPlaceUnitAtSlot(plan, Pool->Rules().PoolSetzTests, Einheit, static_cast<std::uint8_t>(s), Pool->Rules()) &&
                            Pool->IsSlotAllowedByPartitions(Einheit, s);
            if (possible && rate) {
                TUeBewertung& b = Bew[s];
                const std::int32_t neighbour = upperSchool ? 0 : RateAdjacentSubjects(plan, Einheit, s);
                std::int32_t distribution = Verteilungsnote;
                std::int32_t teacher = 0;
                bool neighbourDays = false;
                bool longAfternoon = false;
                // The ratings are stored before the threshold is applied, so a slot rejected below
                // still has its values in Bew.
                b.Wert[bew::Gesamt] = RateUnitPlacement(plan, Einheit, s, distribution, teacher, neighbourDays,
                                                        longAfternoon, neighbour, false, false, Pool->Rules());
                b.Wert[bew::Verteilung] = distribution;
                b.Wert[bew::Lehrerplan] = teacher;
                b.Wert[bew::Flag] = longAfternoon ? 1 : 0;
                b.Wert[bew::Fachfolge] = neighbour;
                // A slot that passed the hard tests still drops out if its distribution rating is
                // too large in either direction. With rating switched off this filter does not
                // apply.
                possible = std::abs(distribution) <= threshold;
            }
            if (possible) {
                Raster[d][static_cast<std::size_t>(p)] = 1;
                IncludeSetMember(s, Moeglich);
                ++Kandidatenzahl;
                // Candidates are entered in day and period order, with a score of 0 until
                // SortCandidateSlots rates them.
                Kandidaten[Kandidatenzahl] = TUeKandidat{static_cast<std::int32_t>(s), 0};
                if (s <= plan.MorgenSlotZahl)
                    ++MoeglichVorm[d];
                else
                    ++MoeglichNachm[d];
                // Only the earlier neighbour can be checked for being possible, because later
                // periods of the day are not in the grid yet. A possible later neighbour is caught
                // when its own turn comes. Hours already placed are looked up on both sides.
                if (maxPerDay > 1 && doublesOpen) {
                    const std::size_t before = p >= 2 ? plan.slotAt(d, static_cast<std::size_t>(p - 1)) : 0;
                    const std::size_t after = plan.slotAt(d, static_cast<std::size_t>(p + 1));
                    if (before && (IsSlotPossible(before) || holdsCouplingAt(plan, e, Einheit, before)))
                        doubleCapable[d] = true;
                    if (after && holdsCouplingAt(plan, e, Einheit, after) && !breakBetween(d, p, p + 1))
                        doubleCapable[d] = true;
                }
                // Counts starts at least one block apart. With blocks of 2 and possible periods 1,
                // 2, 3 and 5, the starts are at 1, 3 and 5.
                if (lastStart == 0 || p >= lastStart + block) {
                    // A start counts only while the day's possible and placed hours together stay
                    // within the daily limit. With a limit of 2 and one hour placed, the first
                    // possible hour counts (1 + 1) and the second does not (2 + 1).
                    if (MoeglichVorm[d] + MoeglichNachm[d] + VerplantAmTag[d] <= maxPerDay)
                        ++blockStarts[d];
                    if (lastStart != 0 && p == lastStart + block && !breakBetween(d, p - 1, p))
                        doubleCapable[d] = true;
                    lastStart = p;
                }
            } else if (upperSchool && group && OffeneStunden > 0 && !holdsCouplingAt(plan, e, Einheit, s)) {
                // One closed member is enough to remove the slot for the whole group, except where
                // this unit already sits there itself. SortCandidateSlots gives the slots left in
                // Slots2 a large bonus.
                ExcludeSetMember(s, group->Slots2);
            }
        }
        // With doubles open, a day may fill up to the daily limit; otherwise it may hold one block
        // at most. For single hours and two starts on an empty day this leaves 2 or 1.
        if (doublesOpen)
            blockStarts[d] = std::min(maxPerDay - VerplantAmTag[d], blockStarts[d]);
        else if (VerplantAmTag[d] <= block)
            blockStarts[d] = std::min(block - VerplantAmTag[d], blockStarts[d]);
        // When separated doubles are not tested for, two hours anywhere on the day are enough to
        // make it a double day.
        if (maxPerDay > 1 && doublesOpen && (Pool->Rules().PoolSetzTests & SetzTest::GetrennteDoppel) == 0 && blockStarts[d] > 0 &&
            VerplantAmTag[d] < 2 && VerplantAmTag[d] + blockStarts[d] > 1)
            doubleCapable[d] = true;
    }

    if (maxPerDay > 1) {
        DoppelVerplant = static_cast<std::uint8_t>(MehrfachTage);
        DoppelTage = static_cast<std::uint16_t>(std::count(doubleCapable.begin() + 1, doubleCapable.end(), true));
    }

    int sum = 0;
    // With no choice of double days left, each day simply adds what it can take.
    if (DoppelVerplant >= e.MaxDoppelstunden || maxPerDay == 1) {
        for (std::size_t d = 1; d <= days; ++d)
            if (blockStarts[d] > 0)
                sum += std::min(blockStarts[d], maxPerDay - VerplantAmTag[d]);
    } else {
        std::array<std::size_t, 7> order{};
        for (std::size_t d = 1; d <= days; ++d)
            order[d] = d;
        // Days with the most starts come first, then days that already hold something, so the
        // remaining doubles go where they gain most. The stable sort keeps day order among equals.
        std::stable_sort(order.begin() + 1, order.begin() + 1 + static_cast<std::ptrdiff_t>(days),
                         [&](std::size_t a, std::size_t b) {
                             if (blockStarts[a] != blockStarts[b])
                                 return blockStarts[a] > blockStarts[b];
                             return VerplantAmTag[a] > 0 && VerplantAmTag[b] == 0;
                         });
        // k counts the doubles used. With one double allowed, none placed, a limit of 2 and
        // single-hour starts of 2, 2 and 1, the first day gives 2 and uses up the double, and the
        // others give 1 each: 4 in all.
        int k = DoppelVerplant;
        for (std::size_t i = 1; i <= days; ++i) {
            const std::size_t d = order[i];
            if (k < e.MaxDoppelstunden || VerplantAmTag[d] > 1) {
                sum += std::max(0, std::min(blockStarts[d], maxPerDay - VerplantAmTag[d]));
                if (VerplantAmTag[d] < 2 && PossibilitiesOnDay(d) > 1)
                    ++k;
            } else if (VerplantAmTag[d] != 1 && blockStarts[d] > 0) {
                // Once the doubles are used up, an empty day can take one more block. A day with
                // one hour adds nothing, since a second hour would make another double.
                sum += 1;
            }
        }
    }
    // The sum counts blocks, MoeglicheStunden counts hours: 3 blocks of 2 give 6.
    MoeglicheStunden = static_cast<std::uint16_t>(std::max(0, sum * block));

    if (e.MaxDoppelstunden > 0 && MehrfachTage < e.MaxDoppelstunden) {
        const tkla2* k = plan.schoolClass(e.Klasse);
        for (std::size_t d = 1; d <= days; ++d) {
            for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
                if (Raster[d][p] == 0)
                    continue;
                const std::size_t s = plan.slotAt(d, p);
                // Marks grade the possible periods: 1 stands alone, 2 has a possible neighbour, 4
                // touches an hour already placed. All stay nonzero, so IsSlotPossible is
                // unaffected.
                std::uint8_t mark = 1;
                if (IsUnitPlacedNextTo(plan, s, Einheit))
                    mark = 4;
                else if ((p > 1 && Raster[d][p - 1] != 0) || (p < kMaxStunden && Raster[d][p + 1] != 0))
                    mark = 2;
                Raster[d][p] = mark;
                if (mark > 1 && k && (k->Stundenformen[d][p] & (kFormDoppelKlein | kFormDoppel)) != 0)
                    Bew[s].Wert[bew::Doppelwunsch] = 20;
            }
        }
    }

    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        const bool hasPossibilities = d <= days && PossibilitiesOnDay(d) > 0;
        // When the open hours need every possibility left, each day that has one must take a
        // block.
        Pflicht[d] = static_cast<std::uint8_t>(OffeneStunden >= MoeglicheStunden && hasPossibilities ? block : 0);
        // A day reserved by a same-day condition must take a block as well.
        if (Tagesreservierung[d] > 0 && hasPossibilities)
            Pflicht[d] = static_cast<std::uint8_t>(std::max<int>(Pflicht[d], block));
    }
}

// Adds up separate terms, which are reset first so that a fully placed unit returns 0 with no
// leftovers. MoeglicheStunden must come from a fresh ComputePossibilities.
std::int32_t TUeRec::ComputeUrgency()
{
    const tdaten2& plan = *Plan;
    const TEinheit& e = *plan.unit(Einheit);
    FreiTerm = 0;
    DoppelTerm = 0;
    NullTerm = 0;
    NichtsVerplantTerm = 0;
    LehrerTerm = 0;
    if (e.Verplant >= e.Wochenstunden)
        return 0;
    if (OffeneStunden <= MoeglicheStunden) {
        // The less slack, the higher the term. With single hours, 3 open and 4 possible give index
        // 1 and a term of 4; no slack gives 9, and a slack of 3 or more gives 0.
        const int index = std::clamp(MoeglicheStunden / BlockSize() - OffeneStunden, 0, 3);
        static constexpr std::int32_t kTerms[] = {9, 4, 2, 0};
        FreiTerm = kTerms[index];
    }
    bool any = false;
    std::int32_t best = 0;
    ForEachRingUnit(plan, Einheit, [&](std::size_t r) {
        const TLehrer* t = plan.teacher(plan.unit(r)->Lehrer);
        // Teachers without weekly hours are skipped, which also avoids a division by zero.
        if (!t || t->Wochenstunden == 0)
            return;
        const std::int32_t open = (std::int32_t{t->Wochenstunden} - t->VerplanteStunden) * 100 / t->Wochenstunden;
        // The fuller the teacher's timetable, the higher the term: 20 percent open gives 2,
        // nothing open gives 4, and 40 percent or more gives 0. The highest value in the ring
        // counts.
        const std::int32_t term = 4 - std::min<std::int32_t>(40, open) / 10;
        best = any ? std::max(best, term) : term;
        any = true;
    });
    LehrerTerm = best;
    if (e.MinDoppelstunden > 0 && BlockSize() == 1 && MehrfachTage < e.MinDoppelstunden)
        DoppelTerm = 8;
    if (e.Verplant == 0)
        NichtsVerplantTerm = 1;
    return FreiTerm + Konflikte + DoppelTerm + NullTerm + NichtsVerplantTerm;
}

// Scores each candidate, sorts the list from best to worst and notes the best and the earliest
// slot of each day. It needs the ratings and candidates from ComputePossibilities.
void TUeRec::SortCandidateSlots()
{
    const tdaten2& plan = *Plan;
    const TEinheit& e = *plan.unit(Einheit);
    // With nothing left to place or at most one candidate, scoring is skipped and the list keeps
    // its order, but the per-day slots are still set so that no old values remain.
    if (e.Verplant >= e.Wochenstunden || Kandidatenzahl <= 1) {
        for (std::size_t d = 1; d <= kMaxTage; ++d) {
            BesterSlot[d] = 0;
            FruehesterSlot[d] = 0;
        }
        for (std::size_t i = 1; i <= Kandidatenzahl; ++i) {
            const std::size_t s = static_cast<std::size_t>(Kandidaten[i].Slot);
            const std::size_t d = plan.SlotTag[s];
            if (BesterSlot[d] == 0)
                BesterSlot[d] = static_cast<std::uint8_t>(s);
            if (FruehesterSlot[d] == 0 || plan.SlotStunde[s] < plan.SlotStunde[FruehesterSlot[d]])
                FruehesterSlot[d] = static_cast<std::uint8_t>(s);
        }
        return;
    }
    const int block = BlockSize();
    const std::size_t days = plan.TageZahl;
    std::size_t placedDay = 0;
    bool secondBlock = false;
    // Holds when the unit has exactly two blocks and one is placed, for example 4 hours in blocks
    // of 2 with 2 placed.
    if (e.Wochenstunden / block == 2 && e.Verplant == block) {
        secondBlock = true;
        for (std::size_t d = 1; d <= days && placedDay == 0; ++d)
            if (Stundenmaske[d] != 0)
                placedDay = d;
    }
    // Ranges from -2 to 1. With a positive spaetfaktor, level 3 loses points in late slots, level
    // 2 is neutral and lower levels gain.
    const int late = unitConcentrationLevel(plan, e) - 2;
    const bool upperSchool = Pool->m_art == 4;
    const TParallelgruppe* group = Parallelgruppe != 0 && Parallelgruppe < Pool->m_parallelgruppen.size()
                                       ? &Pool->m_parallelgruppen[Parallelgruppe]
                                       : nullptr;
    for (std::size_t i = 1; i <= Kandidatenzahl; ++i) {
        const std::size_t s = static_cast<std::size_t>(Kandidaten[i].Slot);
        const std::size_t d = plan.SlotTag[s];
        const int p = plan.SlotStunde[s];
        std::int32_t r = Pool->Rules().bewdifffaktor * Bew[s].Wert[bew::Gesamt];
        // Beyond the morning slots, periods after the third also count as late if Verteilungsnote
        // is negative.
        if (s > plan.MorgenSlotZahl || (Verteilungsnote < 0 && p > 3))
            r -= Pool->Rules().spaetfaktor * late;
        else if (p == 3 || p == 4)
            r += upperSchool ? 5 : 2;
        if (!upperSchool)
            r += Pool->RateClassDay(e.Klasse, d, Einheit) / 100;
        r += Wunsch[s][0] / std::max<std::int32_t>(1, Pool->Rules().divZWunsch) * Pool->Rules().FakZWunsch;
        // Favours variety: a period the unit does not use yet gains most, one used once gains
        // less, and one used more often gains nothing.
        if (Raster[0][static_cast<std::size_t>(p)] == 0)
            r += upperSchool ? 5 : 10;
        else if (Raster[0][static_cast<std::size_t>(p)] == 1)
            r += upperSchool ? 2 : 5;
        // Two neighbouring days for the two blocks; a week of fewer than three days has none.
        if (!upperSchool && secondBlock && Pool->Rules().ZweiTage != 0 && placedDay != 0 && days >= 3 &&
            std::abs(static_cast<int>(d) - static_cast<int>(placedDay)) % static_cast<int>(days - 2) == 1)
            r -= 20;
        if (upperSchool) {
            if (group) {
                // Integer division means that only groups of 60 or more units gain: 120 members
                // add 2 points.
                if ((p == 3 || p == 4) && e.Wochenstunden > 3)
                    r += static_cast<std::int32_t>(CountSetMembers(group->Einheiten, 1, 2047)) / 60;
                if (IsSetMember(s, group->Slots2))
                    r += 50;
            }
            if (MehrfachTage < e.MinDoppelstunden && IsUnitPlacedNextTo(plan, s, Einheit)) {
                const std::size_t before = plan.slotAt(d, static_cast<std::size_t>(p - 1));
                const bool beforeHolds = before && holdsCouplingAt(plan, e, Einheit, before);
                // The double is formed with whichever neighbour holds the unit, the earlier one if
                // both do. A break between the two periods halves the bonus.
                const int other = beforeHolds ? p - 1 : p + 1;
                r += HasBreakBetween(plan, d, std::min(p, other), std::max(p, other), 0, static_cast<int>(Einheit))
                         ? 10
                         : 20;
            }
            if (e.MinDoppelstunden > 0 && p % 2 == 1)
                r += 5;
        }
        Kandidaten[i].Bewertung = r;
    }
    // The strict comparison leaves equal scores unswapped, but other swaps can still change their
    // order relative to each other.
    for (std::size_t i = 1; i < Kandidatenzahl; ++i)
        for (std::size_t j = i + 1; j <= Kandidatenzahl; ++j)
            if (Kandidaten[i].Bewertung < Kandidaten[j].Bewertung)
                std::swap(Kandidaten[i], Kandidaten[j]);
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        BesterSlot[d] = 0;
        FruehesterSlot[d] = 0;
    }
    for (std::size_t i = 1; i <= Kandidatenzahl; ++i) {
        const std::size_t s = static_cast<std::size_t>(Kandidaten[i].Slot);
        const std::size_t d = plan.SlotTag[s];
        // The list is sorted by now, so the first slot met on a day is its best one.
        if (BesterSlot[d] == 0)
            BesterSlot[d] = static_cast<std::uint8_t>(s);
        if (FruehesterSlot[d] == 0 || plan.SlotStunde[s] < plan.SlotStunde[FruehesterSlot[d]])
            FruehesterSlot[d] = static_cast<std::uint8_t>(s);
    }
}

// Estimates the harm to related units if this unit takes the slot. Units of the same coupling are
// left out because they move along with it. The other records must be up to date, as their
// possibilities are read as they stand.
std::uint16_t TUeRec::RateDisplacement(std::size_t slot, std::string* text) const
{
    const tdaten2& plan = *Plan;
    std::int32_t sum = 0;
    const std::size_t d = plan.SlotTag[slot];
    for (std::size_t v = 1; v <= plan.LeiteinheitenZahl; ++v) {
        if (v == Einheit || !IsSetMember(v, Verwandte) || sameCoupling(plan, v, Einheit))
            continue;
        const TUeRec* other = Pool->UnitRecord(v);
        // Only units that could use the slot themselves, have fewer than 3 possibilities that day
        // and less than 3 hours of slack are counted.
        if (!other || !other->IsSlotPossible(slot) || other->PossibilitiesOnDay(d) >= 3 ||
            other->MoeglicheStunden >= other->OffeneStunden + 3)
            continue;
        // With 2 hours open and 3 possible, the cost is (2 + 3 - 3) * 4 = 8. If Poolmarke is not
        // 2, integer division by 5 leaves 1.
        std::int32_t n = (other->OffeneStunden + 3 - other->MoeglicheStunden) * 4;
        if (other->Poolmarke != 2)
            n /= 5;
        sum += n;
        // Text is appended, so the caller supplies an empty string if it wants only this list.
        if (text)
            *text += FormatUnitText(plan, static_cast<int>(v)) + "(" + std::to_string(n) + ")" + " ";
    }
    return static_cast<std::uint16_t>(sum);
}

// Starts from an empty problem list and reports a shortage when fewer hours are possible than
// open. Problemzahl is copied last so that it includes the new entry.
void TUeRec::CheckProblems(bool& found)
{
    Probleme.Anzahl = 0;
    Problemzahl = 0;
    found = false;
    if (MoeglicheStunden < OffeneStunden) {
        Pool->AddPoolProblemEntry(Probleme, 1, Einheit, 0, static_cast<std::size_t>(OffeneStunden), MoeglicheStunden,
                                  0);
        found = true;
    }
    Problemzahl = Probleme.Anzahl;
}

void TUeRec::FindForcedSlots()
{
    const tdaten2& plan = *Plan;
    const TEinheit& e = *plan.unit(Einheit);
    ClearSet(Zwang);
    // Slots where the parallel group is already placed are forced regardless of how much slack the
    // unit has.
    if (Pool->m_art == 4 && Parallelgruppe != 0 && OffeneStunden > 0)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (IsSlotPossible(s) && Pool->IsCliquePlacedAtSlot(Parallelgruppe, s))
                IncludeSetMember(s, Zwang);
    // With slack left, the unit can give up a possibility, so no further slot is forced.
    if (MoeglicheStunden > OffeneStunden)
        return;
    for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
        const int n = PossibilitiesOnDay(d);
        // Without slack, a day's only possibility has to be used. The message appears when the
        // day's count and the grid disagree.
        if (n == 1) {
            const std::size_t s = FindOnlySlotOfDay(d);
            if (s)
                IncludeSetMember(s, Zwang);
            else
                ShowPlainMessage("Programmfehler A3");
        }
        // If one day offers exactly as many possibilities as hours are open and the day can hold
        // them, all of them are forced: 2 open, 2 possible and a limit of 2 on an empty day force
        // both.
        if (n > 0 && n == OffeneStunden && OffeneStunden <= MaxPerDay() - VerplantAmTag[d] &&
            MehrfachTage < e.MaxDoppelstunden)
            for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
                const std::size_t s = plan.slotAt(d, p);
                if (s && IsSlotPossible(s))
                    IncludeSetMember(s, Zwang);
            }
    }
}

// The order matters: urgency, sorting, the shortage check and forced slots all read what
// ComputePossibilities has just written. Placed and open hours are not recounted here, so they
// must be brought up to date first.
void TUeRec::Update(bool checkProblems, bool& problems)
{
    ComputePossibilities();
    Dringlichkeit = ComputeUrgency();
    SortCandidateSlots();
    if (checkProblems) {
        bool found = false;
        CheckProblems(found);
        // The flag is only ever raised, so one variable can collect the result over several units.
        problems = problems || found;
    }
    FindForcedSlots();
}

} // namespace korva
