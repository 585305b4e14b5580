// The pool engine kept current: the records updated after a change of the plan, the slots still
// possible for a unit, the urgent list, and the choice of the next placement.

#include "automatic/pool_engine.h"

#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include <algorithm>

namespace korva {

using slots::sameCoupling;

namespace {

// Blocks of the unit starting at the slot: the slot and the following periods of its day.
void addBlockSlots(const tdaten2& plan, std::size_t unit, std::size_t slot, TSlotSet& set)
{
    // An invalid slot, which has no day or period to start from, leaves the set as it was.
    if (!plan.isValidSlot(slot))
        return;
    // A block size below 1 counts as 1, so a valid start slot is looked up at least once.
    const int block = std::max(1, GetUnitBlockSize(plan, unit));
    const std::size_t d = plan.SlotTag[slot];
    // Counts up from the period of the start slot on the same day: a block of 3 starting in period
    // 4 looks up periods 4, 5 and 6. Where slotAt yields 0 there is no slot to add, so 0 never
    // enters the set.
    for (int i = 0; i < block; ++i)
        if (const std::size_t t = plan.slotAt(d, plan.SlotStunde[slot] + static_cast<std::size_t>(i)))
            IncludeSetMember(t, set);
}

// A slot of the set lies on the slot's day within `reach` periods of it.
bool isNearSet(const tdaten2& plan, std::size_t slot, int reach, const TSlotSet& set)
{
    // The slot indexes the tables directly, without a validity test; the caller below passes 1 to
    // SlotZahl.
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    // The window runs both ways and starts at period 1 at the lowest, which also keeps the cast to
    // size_t from wrapping. Period 2 with reach 2 checks periods 1 to 4; reach 0 checks the slot
    // itself alone.
    for (int q = std::max(1, p - reach); q <= p + reach; ++q)
        if (const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(q)))
            if (IsSetMember(t, set))
                return true;
    return false;
}

} // namespace

// --- keeping the pool current ---

void Tpool::NotePlanChange(std::size_t placedUnit, std::size_t removedUnit, int problemMask, bool& problems,
                           bool broadcast, std::size_t removedSlot, std::size_t placedSlot)
{
    // Reset before the early return, so that a caller without an open pool does not read an old
    // value.
    problems = false;
    if (!m_open || !m_plan)
        return;
    const tdaten2& plan = *m_plan;
    TAuswahlMenge placed;
    TAuswahlMenge removed;
    TSlotSet placedSlots;
    TSlotSet removedSlots;
    // A half of the change counts only with a unit in range and a slot other than 0. Otherwise its
    // two sets stay empty and the update treats that half as not having happened.
    if (placedUnit > 0 && placedUnit <= plan.EinheitenZahl && placedSlot != 0) {
        // The lead unit goes into the set because the records are kept by lead unit, while the
        // block below is measured on the unit really placed.
        IncludeSetMember(leadUnit(placedUnit), placed);
        addBlockSlots(plan, placedUnit, placedSlot, placedSlots);
    }
    if (removedUnit > 0 && removedUnit <= plan.EinheitenZahl && removedSlot != 0) {
        IncludeSetMember(leadUnit(removedUnit), removed);
        addBlockSlots(plan, removedUnit, removedSlot, removedSlots);
    }
    // The removed slots come before the placed ones, unlike the unit sets at the front. Both have
    // the same type, so the compiler would not notice an exchange.
    UpdateAfterPlanChange(placed, removed, problemMask, problems, broadcast, TAuswahlMenge{}, removedSlots,
                          placedSlots);
    // A placed partner of a condition may force the other units; they wait for the next pass
    // of forced placements.
    if (placedUnit > 0 && placedUnit <= plan.EinheitenZahl && placedSlot != 0)
        CollectConditionForcings(placedUnit, placedSlot);
    // During a run the loop chooses its own steps; a proposal would go nowhere.
    const std::uint16_t shown = automaticServices().PoolShownClass && Automatikzustand == 0 ? automaticServices().PoolShownClass() : 0;
    // Class 0 means no proposal: either no callback is set, the automatic is running, or the
    // callback itself gave 0.
    if (shown != 0)
        ProposeNextPlacement(shown);
}

// Brings the records up to date in a fixed order: shared data first, then units, day conditions,
// classes, and the urgent list last. Both unit sets must hold lead units, since higher numbers are
// not picked up by the loops here. m_plan must be set, which the callers in this file check
// beforehand.
void Tpool::UpdateAfterPlanChange(const TAuswahlMenge& placed, const TAuswahlMenge& removed, int problemMask,
                                  bool& problems, bool broadcast, const TAuswahlMenge& extraClasses,
                                  const TSlotSet& removedSlots, const TSlotSet& placedSlots)
{
    problems = false;
    tdaten2& plan = *m_plan;
    PreparePoolTeacherData(plan, m_rules.mitlbew, m_rules);
    ComputeClassDayLoads();
    // The touched set grows with both halves of the change before RegradeTouchedUnits runs, so the
    // regrading already sees this change.
    UniteSets(m_beruehrt, placed, m_beruehrt);
    UniteSets(m_beruehrt, removed, m_beruehrt);
    RegradeTouchedUnits();
    ComputeSlotPartitions();
    if (!m_open || !m_einheitenListe)
        return;
    m_aktualisierungsprotokoll.clear();
    TAuswahlMenge changed;
    UniteSets(placed, removed, changed);
    // The sets are turned into lists once, so the collision test below goes through the few
    // changed units instead of all lead units for each record.
    std::vector<std::size_t> placedUnits;
    std::vector<std::size_t> removedUnits;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        if (IsSetMember(u, placed))
            placedUnits.push_back(u);
        if (IsSetMember(u, removed))
            removedUnits.push_back(u);
    }
    // One pass is always made. Another follows only when the slot partitions were narrowed at its
    // end, because the records were then computed with wider partitions.
    bool again = false;
    do {
        // Collected afresh in each pass; the extra classes are therefore added again each time.
        TAuswahlMenge classes;
        for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
            TUeRec* r = m_einheiten[u].get();
            if (!r)
                continue;
            const TEinheit& e = *plan.Einheiten[u];
            bool update = IsSetMember(u, changed);
            // Units sharing a condition number depend on each other: if unit 5 with condition 3
            // changed, unit 9 with condition 3 is updated too. Number 0 stands for no condition
            // and links nothing.
            if (!update && e.Bedingung != 0)
                for (std::size_t c = 1; c <= plan.LeiteinheitenZahl && !update; ++c)
                    update = c != u && IsSetMember(c, changed) && plan.Einheiten[c]->Bedingung == e.Bedingung;
            // A unit placed in full keeps its possible slots too: a lesson that now stands in
            // one of them takes it away, whether the unit still has hours open or not.
            if (!update) {
                // A block reaches BlockSize - 1 periods beyond its start. With block size 2 a
                // start in period 4 is affected by changes in periods 3 to 5; with size 1 only by
                // a change in the slot itself.
                const int reach = r->BlockSize() - 1;
                bool nearPlaced = false;
                bool nearRemoved = false;
                for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                    // A placement can only take possibilities away, so only slots still possible
                    // are of interest here.
                    if (!nearPlaced && r->IsSlotPossible(s) && isNearSet(plan, s, reach, placedSlots))
                        nearPlaced = true;
                    // A removal can give possibilities back. The slot concerned may not be marked
                    // possible at the moment, so the test asks only that the unit does not stand
                    // there already.
                    if (!nearRemoved && !r->IsPlacedAt(s) && isNearSet(plan, s, reach, removedSlots))
                        nearRemoved = true;
                }
                // Units of the same coupling are left out; a changed unit matters here only if it
                // collides with this one.
                const auto dependsOn = [&](const std::vector<std::size_t>& list) {
                    return std::any_of(list.begin(), list.end(), [&](std::size_t c) {
                        return !sameCoupling(plan, c, u) && DoUnitsCollide(plan, c, u, 7);
                    });
                };
                // The cheap slot test comes first, and the collision tests run only if it
                // succeeds. Each half is paired with its own list: a slot near a placement counts
                // only with a placed unit that collides.
                update = (nearPlaced && dependsOn(placedUnits)) || (nearRemoved && dependsOn(removedUnits));
            }
            if (update)
                UpdateUnitRecord(u, 127, problems, classes);
        }
        // Must follow the unit loop, which has initialized the changed records anew, and come
        // before the class records are computed.
        ApplyDayConditions();
        UniteSets(classes, extraClasses, classes);
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (IsSetMember(k, classes))
                UpdateClassRecord(k, 127, problems);
        // NarrowSlotPartitions stands last because it is a working step and not a mere query: it
        // runs only for a class pool with several chosen classes and existing partitions.
        again = m_art == 0 && m_gewaehlteKlassenZahl > 1 && !m_partitionen.empty() && NarrowSlotPartitions();
    } while (again);
    if (broadcast)
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    // The flag collects over all passes, so the planner is told once at the end; a mask of 0 keeps
    // it silent.
    if (problems && problemMask != 0)
        ShowPlacementProblems();
    BuildUrgentList();
}

// The undo itself is carried out in any case; the pool is refreshed only if it is open and belongs
// to this plan.
void Tpool::UndoStepAndRefresh(tdaten2& plan, std::uint16_t klasse)
{
    UndoResult undone;
    UndoLastStepCollect(plan, -1, undone);
    if (!m_open || m_plan != &plan)
        return;
    // The records are kept by lead unit: a unit of a coupling stands for its lead.
    TAuswahlMenge placed;
    // The names are seen from the plan after the undo: what was put back counts as placed, what
    // was taken out as removed. Undoing a placement thus frees its slots for other units.
    TAuswahlMenge removed;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        if (IsSetMember(u, undone.unitsPutBack))
            IncludeSetMember(leadUnit(u), placed);
        if (IsSetMember(u, undone.unitsTakenOut))
            IncludeSetMember(leadUnit(u), removed);
    }
    UniteSets(m_beruehrt, placed, m_beruehrt);
    UniteSets(m_beruehrt, removed, m_beruehrt);
    bool problems = false;
    // Slots taken out go first and slots put back second, matching the parameters removedSlots and
    // placedSlots.
    UpdateAfterPlanChange(placed, removed, 1, problems, false, TAuswahlMenge{}, undone.slotsTakenOut,
                          undone.slotsPutBack);
    if (Automatikzustand == 0)
        ProposeNextPlacement(klasse);
}

// The bits of mode choose the work: 1 initializes the record, 2 updates it, and 4 is handed on to
// the update. The callers here pass 127, which sets all three.
void Tpool::UpdateUnitRecord(std::size_t unit, int mode, bool& problems, TAuswahlMenge& classes)
{
    // Done before the record is looked up, so in a pool of kind 4 the sets are refilled even for a
    // unit without a record.
    if (m_art == 4)
        for (TParallelgruppe& g : m_parallelgruppen)
            FillSet(g.Slots2);
    TUeRec* r = UnitRecord(unit);
    if (!r)
        return;
    // The whole ring is walked, since a change to one unit concerns the classes of its coupled
    // units too; the caller refreshes their records afterwards.
    ForEachRingUnit(*m_plan, unit, [&](std::size_t ring) { IncludeSetMember(m_plan->Einheiten[ring]->Klasse, classes); });
    m_aktualisierungsprotokoll.push_back(FormatUnitText(*m_plan, static_cast<int>(unit)) + " Modus:" +
                                         std::to_string(mode));
    // Initializing has to come first, as it would otherwise discard what the update has just
    // computed.
    if (mode & 1)
        r->Initialize();
    if (mode & 2)
        r->Update((mode & 4) != 0, problems);
}

// Unlike for units, mode goes only into the protocol line here; the computation is the same for
// each value.
void Tpool::UpdateClassRecord(std::size_t klasse, int mode, bool& problems)
{
    TKlRec* r = ClassRecord(klasse);
    if (!r)
        return;
    // The prefix takes 7 of the 12 characters, so at most 5 of the short name remain: "10abcdef"
    // is logged as "Klasse:10abc".
    const std::string line = ("Klasse:" + std::string(m_plan->Klassen[klasse]->Kuerzel)).substr(0, 12) + "  ";
    m_aktualisierungsprotokoll.push_back(line.substr(0, 14) + std::to_string(mode));
    r->ComputePossibilities(false, problems);
}

// Recomputes the whole pool without a given change, where UpdateAfterPlanChange restricts itself
// to the records concerned.
void Tpool::RecalculatePossibilities()
{
    if (!m_open || !m_plan)
        return;
    tdaten2& plan = *m_plan;
    // The update protocol tells what the last update touched; it must not grow all session.
    m_aktualisierungsprotokoll.clear();
    if (m_art == 0)
        ComputeSlotPartitions();
    PreparePoolTeacherData(plan, m_rules.mitlbew, m_rules);
    ComputeClassDayLoads();
    // Every unit counts as touched, so the regrading leaves none out.
    FillSet(m_beruehrt);
    RegradeTouchedUnits();
    // Reset before the unit records are updated, so nothing from an earlier computation remains in
    // the groups.
    for (TParallelgruppe& g : m_parallelgruppen) {
        ClearSet(g.Slots1);
        if (m_art == 4)
            FillSet(g.Slots2);
    }
    bool problems = false;
    TAuswahlMenge classes;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u] && (plan.Einheiten[u]->Poolstatus & 0xFF) != 0)
            UpdateUnitRecord(u, 127, problems, classes);
    ApplyDayConditions();
    // Either bit is enough: a mark of 2, 8 or 10 is computed, a mark of 4 is passed over.
    for (std::size_t k = 1; k < m_klassen.size(); ++k)
        if (m_klassen[k] && (m_klassen[k]->Marke & (2 | 8)))
            UpdateClassRecord(k, 127, problems);
    // Each successful narrowing makes the records outdated, so they are computed again until
    // nothing more is narrowed. Only units with pool mark 2 take part in these repeats.
    while (m_art == 0 && m_gewaehlteKlassenZahl >= 2 && !m_partitionen.empty() && NarrowSlotPartitions()) {
        for (std::size_t u = 1; u < m_einheiten.size(); ++u)
            if (m_einheiten[u] && m_einheiten[u]->Poolmarke == 2)
                UpdateUnitRecord(u, 127, problems, classes);
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (m_klassen[k] && (m_klassen[k]->Marke & (2 | 8)))
                UpdateClassRecord(k, 127, problems);
    }
    BuildUrgentList();
}

// A bad unit number is reported as a program error, while a bad slot simply gives false. A unit
// whose lead has no record is not possible anywhere.
bool Tpool::IsSlotPossibleForUnit(int unit, int slot) const
{
    if (!m_plan || unit <= 0 || unit > m_plan->EinheitenZahl) {
        ShowPlainMessage("Programmfehler A4");
        return false;
    }
    if (slot <= 0 || slot > m_plan->SlotZahl)
        return false;
    const TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit)));
    return r && r->IsSlotPossible(static_cast<std::size_t>(slot));
}

// Stricter than IsSlotPossibleForUnit, and silent on bad numbers: the lead unit's pool status must
// also contain bit 2 or 4. Status 1 fails, status 3 passes.
bool Tpool::IsSlotAllowedForPoolUnit(int unit, int slot) const
{
    if (unit <= 0 || slot <= 0 || !m_plan)
        return false;
    const std::size_t lead = leadUnit(static_cast<std::size_t>(unit));
    if (lead == 0 || lead > m_plan->LeiteinheitenZahl)
        return false;
    const TUeRec* r = UnitRecord(lead);
    return r && (m_plan->Einheiten[lead]->Poolstatus & 6) != 0 && r->IsSlotPossible(static_cast<std::size_t>(slot));
}

// A result of 0 also stands for a missing record or a slot below 1.
int Tpool::FindSlotIndex(int unit, int slot) const
{
    const TUeRec* r = unit > 0 ? UnitRecord(leadUnit(static_cast<std::size_t>(unit))) : nullptr;
    return r && slot > 0 ? static_cast<int>(r->FindSlotIndex(static_cast<std::size_t>(slot))) : 0;
}

// Counts for the whole day of the slot, so two slots of one day give the same number.
int Tpool::SlotPossibilityCount(int unit, int slot) const
{
    const TUeRec* r = unit > 0 ? UnitRecord(leadUnit(static_cast<std::size_t>(unit))) : nullptr;
    if (!r || slot <= 0 || slot > static_cast<int>(kMaxSlots))
        return 0;
    return r->PossibilitiesOnDay(m_plan->SlotTag[static_cast<std::size_t>(slot)]);
}

// Sorts by insertion, highest urgency first, with places counted from 1. Urgencies 5, 9 and 5 for
// units 3, 4 and 7 give the order 4, 3, 7.
void Tpool::BuildUrgentList()
{
    m_dringend.fill(0);
    // An empty place is worth -1, so a unit with urgency 0 still gets in, while a negative urgency
    // finds no place.
    const auto valueAt = [&](std::size_t i) -> std::int32_t {
        const TUeRec* r = m_dringend[i] ? UnitRecord(m_dringend[i]) : nullptr;
        return r ? r->Dringlichkeit : -1;
    };
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        const TUeRec* r = m_einheiten[u].get();
        // Every chosen unit with open hours counts as urgent; the list orders them.
        if (!r || r->Poolmarke != 2 || r->OffeneStunden <= 0)
            continue;
        for (std::size_t i = 1; i <= 199; ++i) {
            // The strict comparison puts a unit behind those of equal urgency, so the lower unit
            // number stays in front.
            if (valueAt(i) < r->Dringlichkeit) {
                // Moves from the back so that no entry is overwritten before it is copied; what
                // stood in place 200 drops out.
                for (std::size_t j = 200; j > i; --j)
                    m_dringend[j] = m_dringend[j - 1];
                m_dringend[i] = static_cast<std::uint16_t>(u);
                break;
            }
        }
    }
}

// --- step choice ---

bool Tpool::SelectNextPlacement(std::uint16_t& klasse, std::uint16_t& unit, std::size_t n, std::uint8_t& slot)
{
    // Cleared first, since callers also look at the values themselves. The result still decides:
    // further down unit may be set although false is returned.
    unit = 0;
    slot = 0;
    if (!m_plan || n == 0)
        return false;
    if (m_art == 0) {
        if (ReplaySwitch)
            return TakeProposalFromList(slot, unit) && slot != 0 && unit > 0;
        // With several chosen classes, or a class that is not chosen, the class is determined here
        // and klasse is overwritten; it becomes 0 if no class has a free slot.
        if (m_gewaehlteKlassenZahl > 1 || !IsSetMember(klasse, m_gewaehlteKlassen)) {
            std::int32_t best = -10000;
            std::uint16_t bestClass = 0;
            std::uint8_t bestSlot = 0;
            for (std::size_t k = 1; k < m_klassen.size(); ++k) {
                TKlRec* r = m_klassen[k].get();
                if (!r || !IsSetMember(k, m_gewaehlteKlassen))
                    continue;
                std::uint8_t s = 0;
                std::int32_t v = 0;
                // On equal values the class with the lower number keeps its place.
                if (r->FindBestFreeSlot(s, v) && v > best) {
                    best = v;
                    bestClass = static_cast<std::uint16_t>(k);
                    bestSlot = s;
                }
            }
            klasse = bestClass;
            slot = bestSlot;
        }
        TKlRec* r = ClassRecord(klasse);
        if (!r || !IsSetMember(klasse, m_gewaehlteKlassen))
            return false;
        // With a single chosen class the comparison above may have been skipped, so its best slot
        // is fetched here.
        if (m_gewaehlteKlassenZahl == 1) {
            std::int32_t v = 0;
            r->FindBestFreeSlot(slot, v);
        }
        // n is the rank among the units possible in this slot. With 2 units there, n = 3 gives
        // false, which ends the search in ProposeNextPlacement.
        if (slot != 0 && r->Anzahl[slot] >= n) {
            unit = r->GetPossibleUnitAt(slot, n);
            return unit > 0;
        }
        return false;
    }
    // The other kinds take the most urgent unit and its n-th candidate slot. An empty list has 0
    // in place 1 and yields false.
    unit = m_dringend[1];
    const TUeRec* r = UnitRecord(unit);
    if (unit > 0 && r && r->Kandidatenzahl >= n) {
        slot = static_cast<std::uint8_t>(r->Kandidaten[n].Slot);
        return slot != 0;
    }
    return false;
}

// Takes the first entry that is allowed at present and leaves the list unchanged, so the same
// entry can come again. Without a match the outputs are not touched.
bool Tpool::TakeProposalFromList(std::uint8_t& slot, std::uint16_t& unit) const
{
    for (const TWiederholEintrag& e : ReplayList)
        if (e.Einheit > 0 && e.Slot > 0 && IsSlotAllowedForPoolUnit(e.Einheit, e.Slot)) {
            slot = static_cast<std::uint8_t>(e.Slot);
            unit = static_cast<std::uint16_t>(e.Einheit);
            return true;
        }
    return false;
}

// Tries rank after rank until the slot is free in the plan of the unit's own class. If rank 1
// falls on an occupied slot and rank 2 on a free one, rank 2 is proposed.
void Tpool::ProposeNextPlacement(std::uint16_t klasse)
{
    m_vorschlagEinheit = 0;
    m_vorschlagSlot = 0;
    if (!m_plan || (m_art == 0 && (klasse == 0 || klasse > m_plan->KlassenZahl)))
        return;
    for (std::size_t n = 1;; ++n) {
        // Copied anew for each rank, because SelectNextPlacement may overwrite the class it is
        // given.
        std::uint16_t k = klasse;
        std::uint16_t u = 0;
        std::uint8_t s = 0;
        if (!SelectNextPlacement(k, u, n, s))
            break;
        // Stored before the slot is checked: if no rank has a free slot, the last one found
        // remains as the proposal.
        m_vorschlagEinheit = u;
        m_vorschlagSlot = s;
        const tkla2* own = m_plan->schoolClass(m_plan->Einheiten[u]->Klasse);
        if (!own || own->Plan[s] == 0)
            break;
    }
    // Sent even when nothing was found, so that a display can drop the former proposal.
    if (Automatikzustand == 0)
        BroadcastFormMessage(MsgPoolVorschlag, 0, 0);
}

// Here the removed unit and the new slot come first in their pairs, the reverse of the longer
// form. Negative numbers become 0, meaning none: (5, 0, 0, 12) reports unit 5 taken out of slot
// 12.
void Tpool::NotePlanChange(int removedUnit, int placedUnit, int newSlot, int oldSlot)
{
    bool problems = false;
    NotePlanChange(static_cast<std::size_t>(std::max(0, placedUnit)), static_cast<std::size_t>(std::max(0, removedUnit)),
                   1, problems, false, static_cast<std::size_t>(std::max(0, oldSlot)),
                   static_cast<std::size_t>(std::max(0, newSlot)));
}

} // namespace korva
