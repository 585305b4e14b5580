// The possibilities of the pool overview.

#include "automatic/pool_overview_model.h"

#include "automatic/pool_engine.h"

#include "placement/place_unit.h"
#include "placement/plannability.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/undo_ring.h"

#include <algorithm>

namespace korva {

namespace {

// Works out which lesson units could still go into each week slot for a class, a teacher or an
// open pool, and how pressing and costly each one is. Recompute drives the work: the slot lists
// are filled first and yield each unit's possible slots, then the units are rated, the lists
// sorted by those ratings and the block cover sets derived. An optional clean-up places compelled
// units in the plan, rebuilds the lists after each round and undoes everything at the end. The
// query methods read what the last Recompute left, so it must run again after the plan changes.
constexpr std::size_t kSlotCapacity = 199;
// A pool can offer far more units per slot than one class or teacher, hence the larger limit for
// its lists. Both limits are handed to ListPossibleUnitsAtSlot.
constexpr std::size_t kPoolSlotCapacity = 699;

// False for a unit number the plan does not know, so callers need no check of their own.
bool hasOpenHours(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->Verplant < e->Wochenstunden;
}

// Every unit of the unit's coupling ring, the unit first; bounded against a broken ring.
std::vector<std::size_t> ringOf(const tdaten2& plan, std::size_t unit)
{
    // Units 3 and 7 coupled to each other give {3, 7} when asked for 3 and {7, 3} when asked for
    // 7. An unknown unit gives an empty list, and a successor the plan does not know ends the walk
    // early.
    std::vector<std::size_t> ring;
    std::size_t u = unit;
    while (plan.unit(u) && ring.size() <= plan.EinheitenZahl) {
        ring.push_back(u);
        u = plan.Einheiten[u]->Ringnachfolger;
        if (u == unit)
            break;
    }
    return ring;
}

} // namespace

// Records are sized and emptied before the selection is checked, so an invalid number leaves blank
// records that still match the plan's slots and units. Index 0 stays unused in both vectors, since
// slots and units count from 1.
void PoolOverviewModel::Recompute(tdaten2& plan, const Tpool* pool)
{
    m_slots.assign(static_cast<std::size_t>(plan.SlotZahl) + 1, TUeberTsMgl{});
    m_units.assign(static_cast<std::size_t>(plan.EinheitenZahl) + 1, TUeberUeMgl{});
    // Number 0 is refused in each mode, the pool mode included; the upper bounds differ by mode,
    // and the pool mode has none.
    const bool valid = Nummer != 0 && !(Modus == ueberblick::Klasse && Nummer > plan.KlassenZahl) &&
                       !(Modus == ueberblick::Lehrer && Nummer > plan.LehrerZahl) &&
                       !(Modus == ueberblick::Einheit && Nummer > plan.LeiteinheitenZahl);
    for (std::size_t d = 1; d <= 6; ++d) {
        m_daySubjects[d] = TAuswahlMenge{};
        m_dayTeachers[d] = TAuswahlMenge{};
    }
    if (!valid)
        return;
    // A pool counts only when it is open on this very plan object; one opened on another plan is
    // treated like no pool at all.
    const bool poolOpen = pool && pool->IsOpen() && pool->Plan() == &plan;
    computePossibilities(plan, poolOpen ? pool : nullptr);
    // The tentative placements would run past an open pool's records, so the clean-up is a
    // planning aid for placing by hand only.
    if (Bereinigen && !poolOpen && (Modus == ueberblick::Klasse || Modus == ueberblick::Lehrer)) {
        // The clean-up replaces the unit records after each round that placed something, which
        // loses urgency and slot evaluations. They are therefore rated again here, with givenSlots
        // set and evaluations on, before the lists are sorted by them.
        cleanUpPossibilities(plan);
        rateUnits(plan, true, true);
        if (Sortieren)
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                sortSlotList(s);
    }
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        TUeberTsMgl& r = m_slots[s];
        // The plan is back in its real state here, so a slot with a real class entry ends up
        // occupied and without candidates whatever the steps before left in it.
        if (Modus == ueberblick::Klasse && plan.Klassen[Nummer]->Plan[s] != 0) {
            r.Anzahl = 0;
            r.Einheiten.assign(1, 0);
            r.Belegt = true;
        }
        // With units chosen in the open pool, the general list of the slot is replaced by one the
        // pool's choice governs. With nothing chosen, the list from computePossibilities stays.
        if (Modus == ueberblick::Pool && poolOpen && !IsSetEmpty(pool->ChosenUnits())) {
            std::vector<std::uint16_t> list;
            std::size_t extra = 0;
            ListPossibleUnitsAtSlot(plan, 4, 0, kPoolSlotCapacity, list, extra, true, s);
            // Element 0 of the list holds the count. Limiting it to the elements really there
            // keeps the copy loop inside the vector, and an empty vector counts as 0.
            const std::size_t n = list.empty() ? 0 : std::min<std::size_t>(list[0], list.size() - 1);
            r.Einheiten.assign(n + 1, 0);
            for (std::size_t i = 1; i <= n; ++i)
                r.Einheiten[i] = list[i];
            r.Einheiten[0] = static_cast<std::int32_t>(n);
            r.Anzahl = static_cast<std::int32_t>(n);
            // The pool's proposal first at its slot, then by falling urgency of the pool records.
            const auto urgency = [&](std::int32_t u) {
                const TUeRec* rec = pool->UnitRecord(static_cast<std::size_t>(u));
                return rec ? rec->Dringlichkeit : 0;
            };
            const bool proposalSlot = pool->ProposedSlot() == s;
            // Exchange sort in which the proposed unit wins against all others. Urgencies 5, 9, 2
            // with the proposal on the third: the first pass gives 9, 5, 2 and then 2, 5, 9, the
            // second pass turns the rest into 9, 5, so the result is 2, 9, 5.
            for (std::size_t i = 1; i < n; ++i)
                for (std::size_t j = i + 1; j <= n; ++j) {
                    const bool jProposed = proposalSlot && r.Einheiten[j] == pool->ProposedUnit();
                    const bool iProposed = proposalSlot && r.Einheiten[i] == pool->ProposedUnit();
                    if (jProposed || (!iProposed && urgency(r.Einheiten[i]) < urgency(r.Einheiten[j])))
                        std::swap(r.Einheiten[i], r.Einheiten[j]);
                }
        }
    }
}

// The order matters: rating counts on the possible slots that fillSlotList collects, and sorting
// compares the urgency, forced slots and slot evaluations that rateUnits writes. The cover sets
// need only the finished lists, not their order.
void PoolOverviewModel::computePossibilities(tdaten2& plan, const Tpool*)
{
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        fillSlotList(plan, s);
    // Gives each unit a count, also those rateUnits passes over; for rated units it is counted
    // again after the rating may have changed the set.
    for (std::size_t u = 1; u < m_units.size(); ++u)
        m_units[u].Moeglichzahl =
            static_cast<std::int16_t>(CountSetMembers(m_units[u].Moeglich, 1, plan.SlotZahl));
    rateUnits(plan, false, true);
    if (Sortieren)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            sortSlotList(s);
    computeCoverSets(plan);
}

// Fills one slot and at the same time spreads its result to the day sets and the unit records. It
// only adds to those, so the unit records must be empty before a full round; the day sets are
// emptied by Recompute alone and keep growing through the clean-up rounds.
void PoolOverviewModel::fillSlotList(tdaten2& plan, std::size_t slot)
{
    TUeberTsMgl& r = m_slots[slot];
    if (Modus == ueberblick::Einheit)
        return;
    const int entry = Modus == ueberblick::Klasse   ? plan.Klassen[Nummer]->Plan[slot]
                      : Modus == ueberblick::Lehrer ? GetTeacherUnitAt(plan, Nummer, slot)
                                                    : 0;
    // An occupied slot gets a list with just the count 0, so readers of element 0 need no special
    // case.
    if (entry != 0) {
        r.Belegt = true;
        r.Einheiten.assign(1, 0);
        return;
    }
    std::vector<std::uint16_t> list;
    std::size_t extra = 0;
    ListPossibleUnitsAtSlot(plan, Modus, Nummer, kSlotCapacity, list, extra, false, slot);
    r.Weitere = static_cast<std::int16_t>(extra);
    const std::size_t n = list.empty() ? 0 : std::min<std::size_t>(list[0], list.size() - 1);
    r.Anzahl = static_cast<std::int32_t>(n);
    r.Einheiten.assign(n + 1, 0);
    r.Einheiten[0] = static_cast<std::int32_t>(n);
    const std::size_t day = plan.SlotTag[slot];
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t u = list[i];
        r.Einheiten[i] = static_cast<std::int32_t>(u);
        const TEinheit* e = plan.unit(u);
        if (!e)
            continue;
        if (day >= 1 && day <= 6) {
            IncludeSetMember(e->Fach, m_daySubjects[day]);
            IncludeSetMember(e->Lehrer, m_dayTeachers[day]);
        }
        // Coupled units take place at the same time, so a slot open to the listed unit is open to
        // its whole ring. With ring {3, 7} and unit 3 listed at slot 12, slot 12 enters the sets
        // of both.
        for (std::size_t v : ringOf(plan, u))
            IncludeSetMember(slot, m_units[v].Moeglich);
    }
}

// Rates the leading units and hands each result on to the units coupled with them. Without
// evaluations the teacher figures and slot evaluations are left out, which keeps the repeated
// calls in the clean-up cheap.
void PoolOverviewModel::rateUnits(tdaten2& plan, bool givenSlots, bool evaluations)
{
    if (evaluations) {
        // The current rating of each teacher is computed once up front, because SlotEvaluation
        // below uses it as the "before" value for slot after slot.
        m_teacherEvaluation.assign(static_cast<std::size_t>(plan.LehrerZahl) + 1, 0);
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            m_teacherEvaluation[t] = EvaluateTeacherPlan(plan, t, programState().Settings);
    }
    const auto teacherEvaluation = [&](std::size_t t) {
        return t < m_teacherEvaluation.size() ? static_cast<std::int16_t>(m_teacherEvaluation[t]) : std::int16_t{0};
    };
    const std::size_t leads = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    for (std::size_t u = 1; u <= leads; ++u) {
        TUeberUeMgl& r = m_units[u];
        // Results of an earlier rating are cleared even for units skipped below; otherwise a unit
        // whose hours have all been placed would keep its old forced slots.
        r.Bewertet = false;
        r.Dringlichkeit = 0;
        r.Erzwungen = TSlotSet{};
        // Rated are the open units of the class shown; in the other modes the number is no
        // class, and the units are shown unrated.
        if (Modus != ueberblick::Klasse || !hasOpenHours(plan, u) || !DoesRingContainClass(plan, Nummer, u))
            continue;
        r.Bewertet = true;
        r.Dringlichkeit = RateUnitPlannability(plan, u, givenSlots, r.Erzwungen, r.Moeglich);
        r.Moeglichzahl = static_cast<std::int16_t>(CountSetMembers(r.Moeglich, 1, plan.SlotZahl));
        r.Lehrerbewertung = teacherEvaluation(plan.Einheiten[u]->Lehrer);
        // Index 0 of the array is unused, so slots from 145 on have no entry; impossible slots get
        // 0.
        if (evaluations)
            for (std::size_t s = 1; s <= plan.SlotZahl && s < r.Slotbewertung.size(); ++s)
                r.Slotbewertung[s] =
                    IsSetMember(s, r.Moeglich) ? static_cast<std::int16_t>(SlotEvaluation(plan, u, s)) : 0;
        for (std::size_t v = leads + 1; v <= plan.EinheitenZahl; ++v)
            if (AreInSameCoupling(plan, u, v)) {
                TUeberUeMgl copy = r;
                // A coupled unit shares urgency, possible slots and slot evaluations with its
                // leading unit, since they are placed together and SlotEvaluation looks at the
                // whole ring. Only the teacher rating is its own.
                copy.Lehrerbewertung = teacherEvaluation(plan.Einheiten[v]->Lehrer);
                m_units[v] = copy;
            }
    }
}

std::int32_t PoolOverviewModel::SlotEvaluation(tdaten2& plan, std::size_t unit, std::size_t slot, std::string* text)
{
    if (unit == 0 || slot == 0 || !plan.unit(unit))
        return -10000;
    // Starts at the lowest value so that an improvement, a negative difference, can also become
    // the result. If the ring has no valid teacher, -10000 is returned as well.
    std::int32_t worst = -10000;
    std::vector<std::size_t> seen;
    for (std::size_t v : ringOf(plan, unit)) {
        const std::size_t t = plan.Einheiten[v]->Lehrer;
        // A teacher who holds several units of the ring is rated once; otherwise the hint would
        // show the same line twice.
        if (t == 0 || t > plan.LehrerZahl || std::find(seen.begin(), seen.end(), t) != seen.end())
            continue;
        seen.push_back(t);
        const std::int32_t before =
            t < m_teacherEvaluation.size() ? m_teacherEvaluation[t] : EvaluateTeacherPlan(plan, t, programState().Settings);
        const std::int32_t after = EvaluateTeacherPlanWithUnit(plan, t, unit, true, slot, programState().Settings);
        // With one teacher going from 40 to 46 and another from 30 to 28 the differences are 6 and
        // -2, and 6 is returned: the teacher hit hardest decides.
        worst = std::max(worst, after - before);
        if (text)
            *text += "\r  " + std::string(plan.Lehrer[t]->Kuerzel) + ": " + std::to_string(before) + " -> " +
                     std::to_string(after);
    }
    return worst;
}

// Forced units come first, then falling urgency, then the smaller worsening of teacher plans. Two
// units of urgency 5 with evaluations 3 and -1 change places, so -1 stands in front. Equal or
// unrated units are not exchanged.
void PoolOverviewModel::sortSlotList(std::size_t slot)
{
    TUeberTsMgl& r = m_slots[slot];
    const auto unitRecord = [&](std::int32_t u) -> const TUeberUeMgl& {
        // Stands in for a unit number without a record, so that it sorts as not forced and with
        // urgency 0. It is static because the lambda returns a reference to it.
        static const TUeberUeMgl none{};
        return u > 0 && static_cast<std::size_t>(u) < m_units.size() ? m_units[static_cast<std::size_t>(u)] : none;
    };
    for (std::int32_t i = 1; i < r.Anzahl; ++i)
        for (std::int32_t j = i + 1; j <= r.Anzahl; ++j) {
            const TUeberUeMgl& a = unitRecord(r.Einheiten[static_cast<std::size_t>(i)]);
            const TUeberUeMgl& b = unitRecord(r.Einheiten[static_cast<std::size_t>(j)]);
            const bool aForced = IsSetMember(slot, a.Erzwungen);
            const bool bForced = IsSetMember(slot, b.Erzwungen);
            const std::int16_t aEval = slot < a.Slotbewertung.size() ? a.Slotbewertung[slot] : 0;
            const std::int16_t bEval = slot < b.Slotbewertung.size() ? b.Slotbewertung[slot] : 0;
            const bool swap = (bForced && !aForced) ||
                              (aForced == bForced && a.Dringlichkeit < b.Dringlichkeit) ||
                              (aForced == bForced && a.Dringlichkeit == b.Dringlichkeit && bEval < aEval);
            if (swap)
                std::swap(r.Einheiten[static_cast<std::size_t>(i)], r.Einheiten[static_cast<std::size_t>(j)]);
        }
}

void PoolOverviewModel::computeCoverSets(const tdaten2& plan)
{
    // All sets are emptied before the first one is filled, since the loop below writes into slots
    // other than the one it is reading.
    for (std::size_t s = 1; s < m_slots.size(); ++s) {
        m_slots[s].Deckmenge = TAuswahlMenge{};
        m_slots[s].Deckzahl = 0;
    }
    for (std::size_t s = 1; s < m_slots.size(); ++s) {
        const std::size_t day = plan.SlotTag[s];
        const std::size_t period = plan.SlotStunde[s];
        for (std::int32_t i = 1; i <= m_slots[s].Anzahl; ++i) {
            const std::size_t u = static_cast<std::size_t>(m_slots[s].Einheiten[static_cast<std::size_t>(i)]);
            const int b = GetUnitBlockSize(plan, u);
            // A unit with block size 2 listed on day 2 in period 3 enters the set of day 2, period
            // 4. Single lessons add nothing, and continuations past the end of the day are dropped
            // when slotAt gives 0.
            for (int k = 1; k < b; ++k)
                if (const std::size_t t = plan.slotAt(day, period + static_cast<std::size_t>(k));
                    t != 0 && t < m_slots.size())
                    IncludeSetMember(u, m_slots[t].Deckmenge);
        }
    }
    for (std::size_t s = 1; s < m_slots.size(); ++s)
        m_slots[s].Deckzahl = static_cast<std::int32_t>(CountSetMembers(m_slots[s].Deckmenge, 1, plan.EinheitenZahl));
}

bool PoolOverviewModel::placeTentatively(tdaten2& plan, std::size_t unit, std::size_t slot,
                                         std::vector<std::int32_t>& tentative)
{
    const int block = std::max(1, GetUnitBlockSize(plan, unit));
    // A refused placement takes back only itself, not the tentative ones before it.
    const UndoAction placing;
    if (!PlaceUnitBlock(plan, unit, slot, static_cast<std::uint8_t>(block), placing.start(), kPlacePool, true, programState().Settings))
        return false;
    placing.commit();
    // Only the start slot of the block is noted; the clean-up later turns these notes back into
    // one-unit lists.
    tentative[slot] = static_cast<std::int32_t>(unit);
    return true;
}

// Each round tries three rules in order, a later one only if the earlier ones placed nothing, and
// then rebuilds all lists, because a placement changes what fits elsewhere. Rounds end when no
// rule applies or after 61. In teacher mode rateUnits leaves the forced sets empty, so only the
// second and third rule can act.
void PoolOverviewModel::cleanUpPossibilities(tdaten2& plan)
{
    // Without an undo ring nothing placed here could be taken back.
    if (!IsRecordingUndo())
        return;
    const std::int32_t start = CurrentUndoPosition();
    std::vector<std::int32_t> tentative(static_cast<std::size_t>(plan.SlotZahl) + 1, 0);
    const auto listed = [&](std::size_t s, std::int32_t i) {
        return static_cast<std::size_t>(m_slots[s].Einheiten[static_cast<std::size_t>(i)]);
    };
    for (int iteration = 0; iteration < 61; ++iteration) {
        rateUnits(plan, false, false);
        bool placed = false;
        // A unit forced at a slot goes to every possible slot from there while hours are open.
        for (std::size_t s = 1; s <= plan.SlotZahl && !placed; ++s)
            for (std::int32_t i = 1; i <= m_slots[s].Anzahl && !placed; ++i) {
                const std::size_t u = listed(s, i);
                if (u >= m_units.size() || !IsSetMember(s, m_units[u].Erzwungen))
                    continue;
                const TSlotSet possible = m_units[u].Moeglich;
                // This loop does not stop at the first success: the unit goes on taking its
                // possible slots until its weekly hours are used up.
                for (std::size_t t = s; t <= plan.SlotZahl && hasOpenHours(plan, u); ++t)
                    if (IsSetMember(t, possible) && placeTentatively(plan, u, t, tentative))
                        placed = true;
            }
        // A slot only one unit can fill, with no block running into it.
        for (std::size_t s = 1; s <= plan.SlotZahl && !placed; ++s) {
            if (m_slots[s].Anzahl != 1 || m_slots[s].Deckzahl != 0)
                continue;
            const std::size_t u = listed(s, 1);
            if (u < m_units.size() && IsSetMember(s, m_units[u].Moeglich) && hasOpenHours(plan, u))
                placed = placeTentatively(plan, u, s, tentative);
        }
        // An empty slot that only one block from an earlier period can reach.
        for (std::size_t s = 1; s <= plan.SlotZahl && !placed; ++s) {
            if (m_slots[s].Anzahl != 0 || m_slots[s].Deckzahl != 1 || m_slots[s].Belegt)
                continue;
            std::size_t u = 0;
            for (std::size_t v = 1; v <= plan.EinheitenZahl && u == 0; ++v)
                if (IsSetMember(v, m_slots[s].Deckmenge))
                    u = v;
            if (u == 0 || u >= m_units.size())
                continue;
            const int b = GetUnitBlockSize(plan, u);
            const std::size_t period = plan.SlotStunde[s];
            // Searches backwards from the nearest period. For a block of 3 that should reach
            // period 4, period 3 is tried as the start and then period 2; the condition on the
            // period keeps the start at 1 or later.
            for (int k = 1; k < b && static_cast<std::size_t>(k) < period; ++k) {
                const std::size_t from = plan.slotAt(plan.SlotTag[s], period - static_cast<std::size_t>(k));
                if (from != 0 && IsSetMember(from, m_units[u].Moeglich)) {
                    placed = placeTentatively(plan, u, from, tentative);
                    break;
                }
            }
        }
        if (!placed)
            break;
        // The lists of the next pass are those of the plan with the placements so far.
        m_slots.assign(m_slots.size(), TUeberTsMgl{});
        m_units.assign(m_units.size(), TUeberUeMgl{});
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            fillSlotList(plan, s);
        computeCoverSets(plan);
    }
    // Takes back all tentative placements at once. The slot lists still describe the plan with
    // them, and that reduced picture is the wanted result.
    UndoBackTo(plan, start);
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (tentative[s] == 0)
            continue;
        const std::size_t u = static_cast<std::size_t>(tentative[s]);
        TUeberTsMgl& r = m_slots[s];
        r.Anzahl = 1;
        // The last refill saw the tentative entry in the plan and marked the slot occupied. In the
        // real plan it is free, so it is shown as open to this one unit.
        r.Belegt = false;
        r.Einheiten.assign({1, tentative[s]});
        const TEinheit* e = plan.unit(u);
        const std::size_t day = plan.SlotTag[s];
        if (e && day >= 1 && day <= 6) {
            IncludeSetMember(e->Fach, m_daySubjects[day]);
            IncludeSetMember(e->Lehrer, m_dayTeachers[day]);
        }
        // The refill no longer found the unit possible at a slot it had already taken, so the slot
        // is put back into its set.
        if (u < m_units.size())
            IncludeSetMember(s, m_units[u].Moeglich);
    }
    computeCoverSets(plan);
}

std::size_t PoolOverviewModel::FindBlockStartSlot(const tdaten2& plan, std::size_t unit, std::size_t day,
                                                   std::size_t period) const
{
    if (unit == 0 || unit >= m_units.size())
        return 0;
    const int b = GetUnitBlockSize(plan, unit);
    std::size_t found = 0;
    int candidates = 0;
    // For a block of 3 and period 5 the starts looked at are periods 4 and 3 of the same day. The
    // possible slots come from the last Recompute.
    for (int k = 1; k < b && static_cast<std::size_t>(k) < period; ++k)
        if (const std::size_t s = plan.slotAt(day, period - static_cast<std::size_t>(k));
            s != 0 && IsSetMember(s, m_units[unit].Moeglich)) {
            found = s;
            ++candidates;
        }
    if (candidates > 1) {
        ShowPlainMessage("Die Startstunde ist nicht eindeutig.");
        return 0;
    }
    return found;
}

// Empty for an unknown unit, a slot outside the plan or the records, and an occupied slot. Lines
// are parted by "\r", as in SlotEvaluation, whose text is appended directly.
std::string PoolOverviewModel::CellHint(tdaten2& plan, const Tpool* pool, bool teacherDisplay, std::size_t unit,
                                        std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !plan.isValidSlot(slot) || slot >= m_slots.size() || m_slots[slot].Belegt)
        return {};
    const auto withCoupling = [&](std::size_t u) {
        std::string text = FormatUnitText(plan, static_cast<int>(u));
        if (const std::size_t c = plan.Einheiten[u]->Kopplung; c != 0)
            text += "  (" + GetCouplingName(plan, c) + ")";
        return text;
    };
    const auto urgency = [&](std::size_t u) {
        TSlotSet forced{};
        // Works on a copy of the possible slots, because the rating takes the set by name and the
        // hint must not alter the model's records.
        TSlotSet possible = u < m_units.size() ? m_units[u].Moeglich : TSlotSet{};
        return RateUnitPlannability(plan, u, true, forced, possible);
    };
    std::string evaluation;
    if (Modus == ueberblick::Klasse && teacherDisplay) {
        std::vector<std::uint16_t> list;
        std::size_t extra = 0;
        ListPossibleUnitsAtSlot(plan, 1, Nummer, 100, list, extra, false, slot);
        std::string text;
        std::size_t found = 0;
        for (std::size_t i = 1; !list.empty() && i <= list[0] && i < list.size(); ++i) {
            const TEinheit* w = plan.unit(list[i]);
            // The cell stands for a teacher, so from the units of the class that fit here only
            // those of the same teacher are kept.
            if (!w || w->Lehrer != e->Lehrer)
                continue;
            ++found;
            text += (text.empty() ? "" : "\r") + withCoupling(list[i]);
            if (const std::int32_t u = urgency(list[i]); u != 0)
                text += "(Dringlichkeit " + std::to_string(u) + ")";
        }
        text += "\rPlanbewertung:";
        // With a single fitting unit the effect on all teachers of its ring is listed. Otherwise
        // only the line of the displayed teacher follows.
        if (found == 1) {
            SlotEvaluation(plan, unit, slot, &evaluation);
            return text + evaluation;
        }
        const std::size_t t = e->Lehrer;
        const ProgramSettings& settings = programState().Settings;
        if (t >= 1 && t <= plan.LehrerZahl)
            text += "\r  " + std::string(plan.Lehrer[t]->Kuerzel) + " " +
                    std::to_string(t < m_teacherEvaluation.size() ? m_teacherEvaluation[t] : EvaluateTeacherPlan(plan, t, settings)) +
                    " -> " + std::to_string(EvaluateTeacherPlanWithUnit(plan, t, unit, true, slot, settings));
        return text;
    }
    std::string text = withCoupling(unit);
    if (!pool)
        text += "\rDringlichkeit=" + std::to_string(urgency(unit));
    // Only the text is wanted here; the returned worst value is not used.
    SlotEvaluation(plan, unit, slot, &evaluation);
    return text + "\rPlanbewertung:" + evaluation;
}

} // namespace korva
