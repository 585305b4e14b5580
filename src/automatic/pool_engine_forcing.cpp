// The forced placements that follow a step of the pool: a slot that a class can fill with only
// one unit gets it, the partners of a unit's conditions and neighbouring hours follow it, and the
// lunch breaks and the periods a class keeps free are kept.

#include "automatic/pool_engine.h"

#include "placement/pool_settings.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/lesson_forms.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

using slots::sameCoupling;

namespace {

// Tells whether the unit's teacher already has the unit, or another unit of its coupling, at the
// slot. Only entries above 0 are unit numbers, so an empty slot or a negative mark counts as not
// held.
bool teacherHoldsCouplingAt(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    const std::int16_t entry = slots::teacherEntryValue(plan, e->Lehrer, slot);
    return entry > 0 && sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

} // namespace

// Enters a forced placement in the step's list and in the pass's set. The set holds the lead unit,
// so CanForcePlacement recognises a second forcing through whichever unit of the coupling it
// comes.
void Tpool::RecordForced(std::size_t unit, std::size_t slot, TAuswahlMenge& forcedUnits)
{
    const std::size_t lead = leadUnit(unit);
    if (Automatikzustand != 0) {
        // The counter is raised before it is used as the index, so the first entry lands at index
        // 1.
        ++m_schrittZwangZahl;
        if (m_schrittZwangZahl <= kMaxSchrittZwang) {
            std::int32_t rating = 0;
            if (const TUeRec* r = UnitRecord(lead)) {
                const std::size_t i = r->FindSlotIndex(slot);
                // Index 0 means the slot is not among the unit's candidates; the rating then comes
                // from the slot's own value for the class sequence, as it does when m_art is 0.
                rating = m_art == 0 || i == 0 ? r->Bew[slot].Wert[bew::Klassenfolge] : r->Kandidaten[i].Bewertung;
            }
            m_schrittZwang[m_schrittZwangZahl] =
                TZwangSetzung{static_cast<std::uint16_t>(unit), static_cast<std::uint8_t>(slot), rating};
        } else {
            m_schrittZwangZahl = kMaxSchrittZwang; // counted on, kept up to the list's size
        }
    }
    // This happens outside the step list's condition and limit, because the checks within the pass
    // depend on the set even when nothing is listed.
    IncludeSetMember(lead, forcedUnits);
}

// Removes the forced mark for the classes of all units in the coupling ring, over the whole block.
// A block of 2 at period 3 clears periods 3 and 4; a period beyond the day gives slot 0 and is
// skipped.
void Tpool::ClearClassForcedSlots(std::size_t unit, std::size_t slot)
{
    const tdaten2& plan = *m_plan;
    if (!plan.isValidSlot(slot))
        return;
    const int block = std::max(1, GetUnitBlockSize(plan, unit));
    const std::size_t d = plan.SlotTag[slot];
    ForEachRingUnit(plan, unit, [&](std::size_t ring) {
        if (TKlRec* k = ClassRecord(plan.Einheiten[ring]->Klasse))
            for (int i = 0; i < block; ++i)
                if (const std::size_t t = plan.slotAt(d, plan.SlotStunde[slot] + static_cast<std::size_t>(i)))
                    ExcludeSetMember(t, k->Zwang);
    });
}

// Decides whether a forced placement may still be made. Hours left and the daily maximum are
// checked on every call; the full placement test runs only once the lead unit was already forced
// in this pass, since its record may by then lag behind the plan.
bool Tpool::CanForcePlacement(std::size_t, std::size_t unit, const TAuswahlMenge& forcedUnits, std::size_t slot)
{
    tdaten2& plan = *m_plan;
    const std::size_t lead = leadUnit(unit);
    TUeRec* r = UnitRecord(lead);
    const TEinheit* e = plan.unit(unit);
    if (!r || !e || e->Verplant >= e->Wochenstunden || !plan.isValidSlot(slot))
        return false;
    if (r->VerplantAmTag[plan.SlotTag[slot]] >= r->MaxPerDay())
        return false;
    if (!IsSetMember(lead, forcedUnits))
        return true; // a unit's first forcing in a pass is trusted to the records that found it
    if (!CanPlaceUnitAtSlot(plan, m_rules.PoolSetzTests, static_cast<std::int32_t>(unit), static_cast<std::uint8_t>(slot), m_rules) ||
        !IsSlotAllowedByPartitions(lead, slot))
        return false;
    if (m_rules.mitvbew) {
        std::int32_t distribution = r->Verteilungsnote;
        std::int32_t teacher = 0;
        bool neighbourDays = false;
        bool longAfternoon = false;
        RateUnitPlacement(plan, lead, slot, distribution, teacher, neighbourDays, longAfternoon, 0, false, false,
                          m_rules);
        // The new distribution note is stored before the limits are tested, so the record keeps it
        // even when the placement is refused below.
        r->Verteilungsnote = distribution;
        // Both sides are taken as absolute values, so the sign of the limit does not matter: with
        // a limit of -50, a note of 50 passes and 60 is refused.
        if (std::abs(distribution) > std::abs(m_rules.PoolBewertungsgrenze))
            return false;
        if (neighbourDays && r->LetzterBlock && m_rules.ZweiTage > 9)
            return false;
    }
    return true;
}

// Works the list off from its end and leaves it empty. A refused entry makes the result false but
// does not stop the rest. The flag placed is only ever set to true here, so the caller must
// initialise it.
bool Tpool::ExecuteForcedList(bool& placed, TSlotSet& changedSlots, TAuswahlMenge& forcedUnits, TZwangsliste& list)
{
    tdaten2& plan = *m_plan;
    bool result = true;
    while (!list.Eintraege.empty()) {
        const auto [unit, slot] = list.Eintraege.back();
        list.Eintraege.pop_back();
        if (unit > plan.EinheitenZahl || unit == 0) {
            ShowPlainMessage(std::to_string(unit));
            continue;
        }
        // The unit number must be checked before this line, as it indexes Einheiten directly.
        const std::uint16_t klasse = plan.Einheiten[unit]->Klasse;
        if (CanForcePlacement(klasse, unit, forcedUnits, slot) &&
            PlaceForPool(klasse, unit, poolmodus::Zwangsliste, true, slot) > 0) {
            RecordForced(unit, slot, forcedUnits);
            IncludeSetMember(slot, changedSlots);
            placed = true;
        } else {
            AddPoolProblemEntry(m_probleme, 22, unit, klasse, slot, 0, 0);
            result = false;
        }
        // The marks go whether or not the placement succeeded; otherwise the class and unit scans
        // of the same pass would take up this slot again.
        ClearClassForcedSlots(unit, slot);
        if (TUeRec* r = UnitRecord(leadUnit(unit)))
            ExcludeSetMember(slot, r->Zwang);
    }
    return result;
}

// Refills m_zwangBedingungen with the placements that the unit's condition now demands of its
// partners. Kinds 2 and 3 tie partners to consecutive periods; kind 4 looks for partners left with
// a single slot on the same day. Without a condition, or with weight 0, the list stays empty.
void Tpool::CollectConditionForcings(std::size_t unit, std::size_t slot)
{
    m_zwangBedingungen.Eintraege.clear();
    if (!m_plan || !m_plan->unit(unit) || !m_plan->isValidSlot(slot))
        return;
    const tdaten2& plan = *m_plan;
    std::uint16_t number = plan.Einheiten[unit]->Bedingung;
    // The unit's own condition takes precedence; only without one is the coupling ring searched
    // for a unit that has one.
    if (number == 0)
        ForEachRingUnit(plan, unit, [&](std::size_t r) {
            number = plan.Einheiten[r]->Bedingung;
            return number == 0;
        });
    const TBedingung* b = number != 0 ? plan.condition(number) : nullptr;
    if (!b || b->Gewicht == 0)
        return;
    const std::size_t d = plan.SlotTag[slot];
    const int period = plan.SlotStunde[slot];
    auto& list = m_zwangBedingungen.Eintraege;
    if (b->Art == 2 || b->Art == 3) {
        // p is the place in the condition held by the unit or its coupling, last the highest
        // filled place. Both stay 0 while nothing is found, which is why the places count from 1.
        std::size_t p = 0;
        std::size_t last = 0;
        for (std::size_t i = 1; i <= 6; ++i) {
            if (b->Einheiten[i] == 0)
                continue;
            last = i;
            if (p == 0 && AreInSameCoupling(plan, b->Einheiten[i], unit))
                p = i;
        }
        if (p == 0)
            return;
        // A partner's period follows from its distance to p. With the unit in place 2 at period 4,
        // place 3 belongs in period 5 and place 1 in period 3. An empty place still takes up its
        // period, so place 4 goes to period 6 even if place 3 is empty.
        const auto consider = [&](std::size_t i, int q) {
            const std::size_t u = b->Einheiten[i];
            // Periods below 1 must be dropped before the cast, which would turn a negative number
            // into a huge unsigned one.
            if (u == 0 || q < 1)
                return;
            const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(q));
            // A partner that already stands at its period is left out, so that a later collection
            // does not offer it again.
            if (t && !teacherHoldsCouplingAt(plan, u, t) && CanPlaceUnitForPool(plan, m_rules.PoolSetzTests, u, t))
                list.emplace_back(static_cast<std::uint16_t>(u), static_cast<std::uint8_t>(t));
        };
        for (std::size_t i = p + 1; i <= last; ++i)
            consider(i, period + static_cast<int>(i - p));
        // The index is unsigned; the loop ends at 0 and never goes below it, because p is at least
        // 1.
        for (std::size_t i = p - 1; i >= 1; --i)
            consider(i, period - static_cast<int>(p - i));
        return;
    }
    if (b->Art == 4 && number < m_bedingungen.size()) {
        for (std::uint16_t u : m_bedingungen[number].Einheiten) {
            if (AreInSameCoupling(plan, u, unit))
                continue;
            const TUeRec* r = UnitRecord(u);
            if (!r)
                continue;
            // A partner already on this day, or one with no possible slot left there, ends the
            // collection; entries gathered from earlier partners stay in the list.
            if (IsUnitPlacedOnDay(plan, u, d))
                return;
            const int n = r->MoeglichVorm[d] + r->MoeglichNachm[d];
            if (n == 0)
                return;
            // Only a count of exactly 1 forces anything. With two or more possible slots the
            // partner still has a choice and is passed over.
            if (n == 1) {
                const std::size_t t = r->FindOnlySlotOfDay(d);
                const bool known = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == u && e.second == t; });
                if (t == 0 || known)
                    return;
                list.emplace_back(u, static_cast<std::uint8_t>(t));
            }
        }
    }
}

// Collects and places in turn until nothing is left or a pass places nothing. Collecting anew
// matters because a placed partner can take slots from the others.
void Tpool::ApplyConditionForcings(std::size_t unit, std::size_t slot, TSlotSet& changedSlots,
                                   TAuswahlMenge& forcedUnits)
{
    // Each pass places at least one partner, and a partner is never collected twice.
    for (int pass = 0; pass < 12; ++pass) {
        CollectConditionForcings(unit, slot);
        if (m_zwangBedingungen.Eintraege.empty())
            return;
        bool placed = false;
        ExecuteForcedList(placed, changedSlots, forcedUnits, m_zwangBedingungen);
        if (!placed)
            return;
    }
}

// Looks through the class's whole week, not just the given slot, for empty halves of double
// periods whose other half holds a unit of the pool. If periods 3 and 4 form a pair and unit 17
// stands at 3, the empty period 4 is entered for unit 17.
void Tpool::CollectAdjacencyForcings(std::size_t unit, std::size_t)
{
    m_zwangTagescodes.Eintraege.clear();
    const tdaten2& plan = *m_plan;
    const TEinheit* e = plan.unit(unit);
    if (!e || !IsSetMember(e->Klasse, m_gewaehlteKlassen) || !plan.schoolClass(e->Klasse))
        return;
    const tkla2& k = *plan.Klassen[e->Klasse];
    for (std::size_t t = 1; t <= plan.SlotZahl; ++t) {
        if (k.Plan[t] != 0)
            continue;
        const std::size_t d = plan.SlotTag[t];
        const std::size_t p = plan.SlotStunde[t];
        const std::uint32_t code = k.Stundenformen[d][p];
        if ((code & kFormDoppel) == 0)
            continue;
        std::size_t neighbour = 0;
        // The end of a pair looks back one period, the start looks forward. A neighbour outside
        // the day gives 0 and is skipped.
        if ((code & kFormPairEnd) && p > 1)
            neighbour = plan.slotAt(d, p - 1);
        else if (code & kFormPairStart)
            neighbour = plan.slotAt(d, p + 1);
        if (neighbour == 0)
            continue;
        const std::int16_t entry = k.Plan[neighbour];
        // Marks for free periods and lunch breaks are negative and must not be taken for a unit
        // number.
        if (entry > 0 && IsUnitInPoolViaCoupling(entry, 2))
            m_zwangTagescodes.Eintraege.emplace_back(static_cast<std::uint16_t>(entry), static_cast<std::uint8_t>(t));
    }
}

void Tpool::ApplyAdjacencyForcings(std::size_t unit, std::size_t slot, TSlotSet& changedSlots,
                                   TAuswahlMenge& forcedUnits)
{
    // A further round follows only after a placement, so the number of slots is a sufficient
    // bound.
    for (std::size_t pass = 0; pass <= kMaxSlots; ++pass) {
        CollectAdjacencyForcings(unit, slot);
        if (m_zwangTagescodes.Eintraege.empty())
            return;
        bool placed = false;
        ExecuteForcedList(placed, changedSlots, forcedUnits, m_zwangTagescodes);
        if (!placed)
            return;
    }
}

// Writes the lunch breaks that no longer leave a choice. It returns false only when a day with
// afternoon lessons has too little room for the minimum break, which is entered as problem 20.
bool Tpool::ApplyLunchBreaks()
{
    tdaten2& plan = *m_plan;
    for (std::size_t klasse = 1; klasse < m_klassen.size(); ++klasse) {
        TKlRec* r = m_klassen[klasse].get();
        if (!r)
            continue;
        const tkla2& k = *plan.Klassen[klasse];
        const int length = k.MittagspauseMin;
        if (length <= 0)
            continue;
        const auto writeBreak = [&](std::size_t d, std::size_t t) {
            if (PlaceForPool(static_cast<std::uint16_t>(klasse), -13, poolmodus::Mittagspause, true, t) == 0) {
                AddPoolProblemEntry(m_probleme, 21, 0, klasse, d, 0, 0);
                return false;
            }
            // The record is brought up to date by hand, so that a second call in the same pass
            // already counts this period as part of the break.
            IncludeSetMember(t, r->Mittagspausen);
            ++r->Mittag1[d];
            ++r->Mittag2[d];
            return true;
        };
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            // A value of 0 in m_noon falls back on the plan's end of morning: with Vormittagsende
            // 6, the last morning period is 6 and the first afternoon period is 7.
            const int lastMorning = m_noon.lastMorning[d] != 0 ? m_noon.lastMorning[d] : plan.Tage[d].Vormittagsende;
            const int firstAfternoon =
                m_noon.firstAfternoon[d] != 0 ? m_noon.firstAfternoon[d] : plan.Tage[d].Vormittagsende + 1;
            const std::size_t before = firstAfternoon > 1 ? plan.slotAt(d, static_cast<std::size_t>(firstAfternoon - 1)) : 0;
            const std::size_t first = plan.slotAt(d, static_cast<std::size_t>(firstAfternoon));
            // If lessons run right up to the afternoon and its first period is empty, the break
            // starts there. With a first afternoon period of 7 and length 2, periods 7 and 8 are
            // marked where they are empty.
            if (before && first && k.Plan[before] > 0 && k.Plan[first] == 0) {
                for (int q = firstAfternoon; q < firstAfternoon + length; ++q)
                    if (const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(q)); t && k.Plan[t] == 0)
                        if (!writeBreak(d, t))
                            return true;
                continue;
            }
            bool afternoon = false;
            for (std::size_t p = static_cast<std::size_t>(firstAfternoon); p <= plan.StundenProTag && !afternoon; ++p)
                if (const std::size_t t = plan.slotAt(d, p))
                    afternoon = k.Plan[t] > 0;
            // A day without afternoon lessons needs no break, and one whose marked periods already
            // reach the minimum is finished.
            if (!afternoon || r->Mittag2[d] >= length)
                continue;
            if (r->Mittag1[d] < length) {
                AddPoolProblemEntry(m_probleme, 20, 0, klasse, d, 0, 0);
                return false;
            }
            // More possible periods than needed means the position is still open, so nothing is
            // fixed yet; only an exact match forces the break.
            if (r->Mittag1[d] > length)
                continue;
            std::vector<std::size_t> run;
            for (int q = lastMorning; q <= firstAfternoon + k.MittagspauseMax - 1 && static_cast<int>(run.size()) < length;
                 ++q) {
                const std::size_t t = q >= 1 ? plan.slotAt(d, static_cast<std::size_t>(q)) : 0;
                // A lesson or a period outside the lunch window breaks the run, as the periods
                // must be consecutive. With length 2 and a search over periods 6 to 8, a lesson at
                // 6 leaves 7 and 8. Negative marks do not break it.
                if (!t || !IsSetMember(t, r->Mittagsfenster) || k.Plan[t] > 0) {
                    run.clear();
                    continue;
                }
                run.push_back(t);
            }
            if (static_cast<int>(run.size()) < length) {
                AddPoolProblemEntry(m_probleme, 20, 0, klasse, d, 0, 0);
                return false;
            }
            for (std::size_t t : run)
                if (k.Plan[t] == 0 && !writeBreak(d, t))
                    return true;
        }
    }
    return true;
}

// One pass: waiting condition entries, lunch breaks, forced and free slots of the classes, forced
// slots of the units, then lunch breaks again. Refusals are collected as problems and the scan
// goes on; placed tells the caller whether the records need refreshing.
bool Tpool::ApplyForcedPlacementsOnce(TAuswahlMenge& forcedUnits, TAuswahlMenge& changedClasses, bool& placed,
                                      TSlotSet& changedSlots)
{
    tdaten2& plan = *m_plan;
    placed = false;
    bool result = ExecuteForcedList(placed, changedSlots, forcedUnits, m_zwangBedingungen);
    if (m_rules.Mittagstest && !ApplyLunchBreaks())
        return false;
    for (std::size_t klasse = 1; klasse < m_klassen.size(); ++klasse) {
        TKlRec* r = m_klassen[klasse].get();
        if (!r)
            continue;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            // A slot that an earlier placement of this pass filled needs nothing more.
            if (plan.Klassen[klasse]->Plan[s] != 0)
                continue;
            if (IsSetMember(s, r->Zwang)) {
                const std::uint16_t u = r->GetPossibleUnitAt(s, 1);
                // A forced slot must have a possible unit. If it has none, the record contradicts
                // itself and the pass stops at once.
                if (u == 0) {
                    ShowPlainMessage("Programmfehler A5");
                    return result;
                }
                if (CanForcePlacement(klasse, u, forcedUnits, s) &&
                    PlaceForPool(static_cast<std::uint16_t>(klasse), u, poolmodus::ZwangKlasse, true, s) > 0) {
                    ClearClassForcedSlots(u, s);
                    RecordForced(u, s, forcedUnits);
                    // The whole block counts as changed, not only its first period, so a unit with
                    // block size 2 reports two slots.
                    const int size = std::max(1, GetUnitBlockSize(plan, u));
                    for (int i = 0; i < size; ++i)
                        if (const std::size_t t = plan.slotAt(plan.SlotTag[s], plan.SlotStunde[s] + static_cast<std::size_t>(i)))
                            IncludeSetMember(t, changedSlots);
                    placed = true;
                } else {
                    result = false;
                    AddPoolProblemEntry(m_probleme, 15, u, klasse, s, 0, 0);
                }
                ApplyConditionForcings(u, s, changedSlots, forcedUnits);
                ApplyAdjacencyForcings(u, s, changedSlots, forcedUnits);
                // Without this, the unit scan further down could take up the same slot again.
                if (TUeRec* ur = UnitRecord(u))
                    ExcludeSetMember(s, ur->Zwang);
            } else if (IsSetMember(s, r->Freibleiben)) {
                if (PlaceForPool(static_cast<std::uint16_t>(klasse), -2, poolmodus::Freistunde, true, s) > 0) {
                    ExcludeSetMember(s, r->Freibleiben);
                    // A kept free period adds no unit to forcedUnits, so the class has to be
                    // reported separately for the update.
                    IncludeSetMember(klasse, changedClasses);
                    IncludeSetMember(s, changedSlots);
                    // The class record must take the mark in before the next pass.
                    placed = true;
                } else {
                    result = false;
                    AddPoolProblemEntry(m_probleme, 16, 0, klasse, s, 0, static_cast<int>(s));
                }
            }
        }
    }
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        TUeRec* r = m_einheiten[u].get();
        if (!r)
            continue;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TEinheit& e = *plan.Einheiten[u];
            // Verplant is read anew for every slot, since a placement in this loop can use up the
            // unit's last hour. Slots the class scan has already filled show up in the teacher's
            // plan and are skipped.
            if (e.Verplant >= e.Wochenstunden || !IsSetMember(s, r->Zwang) || teacherHoldsCouplingAt(plan, u, s))
                continue;
            bool ok = false;
            if (CanForcePlacement(e.Klasse, u, forcedUnits, s)) {
                LogPlacement(static_cast<int>(u), s, 2);
                ok = PlaceForPool(e.Klasse, static_cast<int>(u), poolmodus::ZwangEinheit, true, s) > 0;
            }
            if (ok) {
                RecordForced(u, s, forcedUnits);
                IncludeSetMember(s, changedSlots);
                placed = true;
            } else {
                result = false;
                AddPoolProblemEntry(m_probleme, 17, u, e.Klasse, s, 0, 0);
            }
            ApplyConditionForcings(u, s, changedSlots, forcedUnits);
            ApplyAdjacencyForcings(u, s, changedSlots, forcedUnits);
        }
    }
    // The placements of this pass may have used up the spare room around noon, so the breaks are
    // checked once more.
    if (m_rules.Mittagstest && !ApplyLunchBreaks())
        result = false;
    return result;
}

// Repeats passes until one places nothing or reports a failure. Each placement can narrow the
// choice elsewhere and so force the next one, which is seen only after the records are refreshed.
bool Tpool::ApplyForcedPlacements()
{
    if (!m_open || !m_plan)
        return false;
    // Forcing only adds to the plan, so the sets of removed units and slots passed to the update
    // stay empty.
    const TAuswahlMenge removedUnits;
    const TSlotSet removedSlots;
    bool collected = false;
    // Reset once per call and not per pass, so the list covers all forcings of the step.
    m_schrittZwangZahl = 0;
    bool ok = true;
    bool placed = false;
    do {
        // The sets start empty in each pass; a unit forced in an earlier pass therefore counts as
        // a first forcing again, now against refreshed records.
        TAuswahlMenge forcedUnits;
        TAuswahlMenge changedClasses;
        TSlotSet changedSlots;
        ok = ApplyForcedPlacementsOnce(forcedUnits, changedClasses, placed, changedSlots);
        // The update also runs when the pass failed, because what it did place stands in the plan
        // and the records must match it.
        if (placed) {
            bool problems = false;
            UpdateAfterPlanChange(forcedUnits, removedUnits, 0, problems, false, changedClasses, removedSlots,
                                  changedSlots);
            collected = collected || problems;
        }
    } while (ok && placed);
    if (collected || m_probleme.Anzahl != 0)
        ShowPlacementProblems();
    return ok && !collected;
}

} // namespace korva
