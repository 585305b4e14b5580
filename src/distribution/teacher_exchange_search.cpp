/*
 * Searches for ways to hand a unit to another teacher, either by a direct exchange or by a closed
 * chain in which each teacher takes the unit before his own, and carries out a chosen chain.
 * ChainSearch explores the chains depth first, rates the closed ones and appends them to the
 * shared list in distributionServices(), which also holds the running and cancel flags. A teacher
 * counts as free at a slot if he gives up the lesson there or has only a permitted special hour.
 * The rating functions change a teacher's plan briefly and restore it, while ExecuteExchangeChain
 * makes lasting changes after a confirmation.
 */
#include "distribution/teacher_exchange_search.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_wishes.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

constexpr std::size_t kOfficeHour = 4;

// Negative plan cells hold special hours, and the set stores each code shifted up by one: cell -4
// looks for member 5, which is the member DefaultExchangeSpecialHours puts in.
bool specialHourAllowed(int cell, const TAuswahlMenge& specialHours)
{
    return cell < 0 && IsSetMember(static_cast<std::size_t>(-cell) + 1, specialHours);
}

std::string exchangeSearchTeacherShortName(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? std::string(l->Kuerzel.view()) : std::string();
}

std::size_t exchangeSearchTeacherOf(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? e->Lehrer : 0;
}

// Over the slots of the set, how often the teacher is not free to take the unit.
int countBusy(const tdaten2& plan, std::size_t teacher, std::size_t unit, const TSlotSet& slots,
              const TAuswahlMenge& specialHours)
{
    int busy = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsSetMember(s, slots) && !IsTeacherFreeForExchange(plan, teacher, unit, s, specialHours))
            ++busy;
    return busy;
}

// Refuses a unit marked as supervised second, a supervised first one whose fourth entry in Betreut
// is taken, and one whose linked units already include a unit of this teacher. Entries of 0 are
// empty and skipped.
bool passesSupervisedRules(const tdaten2& plan, std::size_t j, std::size_t teacher)
{
    const TEinheit& e = *plan.unit(j);
    if (e.Flags & UnitFlag::SupervisedSecond)
        return false;
    if ((e.Flags & UnitFlag::SupervisedFirst) && e.Betreut[4] != 0)
        return false;
    for (std::size_t p = 1; p <= 4; ++p)
        if (e.Betreut[p] != 0 && exchangeSearchTeacherOf(plan, e.Betreut[p]) == teacher)
            return false;
    return true;
}

// In step k the teacher Lehrer takes over Einheit and gives up Naechste, which becomes the Einheit
// of step k + 1. The chain closes when the unit given up is the start teacher's own part of the
// start coupling. The object holds references to its caller's arguments and must not outlive the
// call that made it.
class ChainSearch {
public:
    ChainSearch(tdaten2& plan, const TeacherExchangeParams& params, SearchEvents& events,
                const std::function<void(const TTauschkette&)>& found)
        : m_plan(plan), m_p(params), m_events(events), m_found(found)
    {
    }

    void run()
    {
        const TEinheit* start = m_plan.unit(m_p.startUnit);
        if (!start)
            return;
        m_startTeacher = start->Lehrer;
        // A start unit with 0 weekly hours lifts the hours condition; otherwise only units with
        // the same number of hours can be exchanged.
        const int hours = start->Wochenstunden;
        // One unit per teacher and coupling ring, the first by number.
        for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
            if (!IsUnitComplete(m_plan, u))
                continue;
            const TEinheit& e = *m_plan.unit(u);
            if (!IsSetMember(e.Klasse, m_p.classes) || !IsSetMember(e.Fach, m_p.subjects) ||
                (hours != 0 && e.Wochenstunden != hours))
                continue;
            bool first = true;
            // If a teacher has units 10 and 12 in one ring, only 10 goes into the list, which
            // avoids finding the same exchange twice. Unit 12 stands in when 10 is incomplete or
            // fails the class, subject or hours condition.
            ForEachRingUnit(m_plan, u, [&](std::size_t r) {
                if (r < u && m_plan.unit(r)->Lehrer == e.Lehrer && IsUnitComplete(m_plan, r)) {
                    const TEinheit& o = *m_plan.unit(r);
                    if (IsSetMember(o.Klasse, m_p.classes) && IsSetMember(o.Fach, m_p.subjects) &&
                        (hours == 0 || o.Wochenstunden == hours))
                        first = false;
                }
            });
            if (!first)
                continue;
            // The start teacher's own units are listed too, because a chain closes only on
            // reaching one of them. The start coupling must therefore pass the chosen classes and
            // subjects, or no chain is found.
            m_chainUnits.push_back(u);
            // Notes the units whose slots the start teacher could take over while giving up the
            // start unit, so that the next step can close the chain.
            if (e.Lehrer != m_startTeacher &&
                countBusy(m_plan, m_startTeacher, m_p.startUnit, UnitSlots(m_plan, u), m_p.specialHours) <=
                    m_p.allowedCollisions)
                IncludeSetMember(u, m_closing);
        }
        // One level more than the longest chain, as the closing is noticed on entering the level
        // after the last step: 2 levels give depth 3 and chains of exactly two steps, 8 levels
        // give depth 9.
        m_depth = static_cast<std::size_t>(std::clamp(m_p.levels, 2, 8)) + 1;
        step(1, m_p.startUnit);
    }

private:
    // Finds who can take unit u, which is given up at this level, and goes on with the unit that
    // teacher gives up in return.
    void step(std::size_t level, std::size_t u)
    {
        m_events.poll();
        // Reaching the limit uses the same flag as a cancelled search, so all open recursion
        // levels unwind without trying further candidates.
        if (distributionServices().LehrerTauschketten.size() >= kMaxExchangeChains)
            distributionServices().TauschkettenAbbruch = true;
        if (level > m_depth || distributionServices().TauschkettenAbbruch)
            return;
        // Level 3 is the earliest that can close, since a chain needs two steps. The closing step
        // was filled in one level up, hence level - 1 steps.
        if (level > 2 && AreInSameCoupling(m_plan, u, m_p.startUnit) && exchangeSearchTeacherOf(m_plan, u) == m_startTeacher) {
            record(level - 1);
            return;
        }
        m_chain.Schritt[level] = TTauschschritt{};
        m_chain.Schritt[level].Einheit = static_cast<std::uint16_t>(u);
        // An unplaced unit has no slots, so nobody is busy for it and only the exclusions below
        // limit the candidates.
        const TSlotSet slots = UnitSlots(m_plan, u);
        std::vector<std::size_t> candidates;
        for (std::size_t i : m_chainUnits) {
            const std::size_t t = exchangeSearchTeacherOf(m_plan, i);
            bool excluded = level == 1 && t == m_startTeacher;
            // Each teacher may take part only once and no coupling may be given up twice, which
            // also keeps the recursion from running in circles.
            for (std::size_t k = 1; k < level && !excluded; ++k)
                excluded = AreInSameCoupling(m_plan, i, m_chain.Schritt[k].Naechste) || t == m_chain.Schritt[k].Lehrer;
            if (excluded || countBusy(m_plan, t, i, slots, m_p.specialHours) > m_p.allowedCollisions)
                continue;
            candidates.push_back(i);
        }
        // Units that let the start teacher close the chain go first.
        std::stable_partition(candidates.begin(), candidates.end(),
                              [&](std::size_t i) { return IsSetMember(i, m_closing); });
        for (std::size_t i : candidates) {
            // The flag can change inside the recursive call, so it is tested again before each
            // candidate.
            if (distributionServices().TauschkettenAbbruch)
                return;
            m_chain.Schritt[level].Naechste = static_cast<std::uint16_t>(i);
            m_chain.Schritt[level].Lehrer = static_cast<std::uint16_t>(exchangeSearchTeacherOf(m_plan, i));
            step(level + 1, i);
        }
        m_chain.Schritt[level] = TTauschschritt{};
    }

    void record(std::size_t n)
    {
        TTauschkette chain;
        chain.Schritte = static_cast<std::uint16_t>(n);
        for (std::size_t k = 1; k <= n; ++k)
            chain.Schritt[k] = m_chain.Schritt[k];
        int worst = 0;
        bool gain = false;
        for (std::size_t k = 1; k <= n; ++k) {
            TTauschschritt& s = chain.Schritt[k];
            // The rating is for the teacher who moves: he gives up Naechste and takes Einheit.
            s.Bewertung = RatingChangeForSwap(m_plan, s.Lehrer, s.Naechste, s.Einheit);
            if (distributionServices().WunschpruefungAktiv) {
                const CouplingWishRating r =
                    RateCouplingWishes(m_plan, s.Einheit, exchangeSearchTeacherOf(m_plan, s.Einheit), s.Lehrer);
                // A negative low for the new teacher and a positive high for the present one both
                // count against the chain: newMin -2 and curMax 1 give 2. The worst step decides
                // for the whole chain.
                worst = std::max({worst, -r.newMin, r.curMax});
                gain = gain || std::max(r.newMax, -r.curMin) > 0;
            }
        }
        // A conflict outweighs any gain and is capped at 3, so a worst value of 5 is stored as 3.
        // Without conflicts the mark is -1 if some step gains and 0 otherwise, also when wish
        // checking is off.
        chain.Wunschmarke = worst > 0 ? std::min(worst, 3) : gain ? -1 : 0;
        distributionServices().LehrerTauschketten.push_back(chain);
        if (m_found)
            m_found(distributionServices().LehrerTauschketten.back());
    }

    tdaten2& m_plan;
    const TeacherExchangeParams m_p; // a copy: changing the window's parameters cannot disturb the search
    SearchEvents& m_events;
    const std::function<void(const TTauschkette&)>& m_found;
    std::size_t m_startTeacher = 0;
    std::vector<std::size_t> m_chainUnits;
    TAuswahlMenge m_closing;
    std::size_t m_depth = 0;
    TTauschkette m_chain;
};

} // namespace

TAuswahlMenge DefaultExchangeSpecialHours()
{
    TAuswahlMenge set;
    IncludeSetMember(kOfficeHour + 1, set);
    return set;
}

// Passing the unit the teacher would give up makes all lessons of its coupling count as free. With
// unit 0 he gives up nothing, so every lesson blocks its slot.
bool IsTeacherFreeForExchange(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t slot,
                              const TAuswahlMenge& specialHours)
{
    const int cell = GetTeacherUnitAt(plan, teacher, slot);
    if (cell == 0)
        return true;
    if (cell > 0)
        return unit != 0 && AreInSameCoupling(plan, static_cast<std::size_t>(cell), unit);
    return specialHourAllowed(cell, specialHours);
}

// Reads the slots from the plan of the unit's teacher, so a slot counts even if his cell names
// another unit of the same coupling. A unit without a teacher gives the empty set.
TSlotSet UnitSlots(const tdaten2& plan, std::size_t unit)
{
    TSlotSet slots;
    const std::size_t teacher = exchangeSearchTeacherOf(plan, unit);
    if (!plan.teacher(teacher))
        return slots;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (const int cell = GetTeacherUnitAt(plan, teacher, s);
            cell > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(cell), unit))
            IncludeSetMember(s, slots);
    return slots;
}

// Returns the rating after the change minus the rating before it. The teacher's plan is altered
// only between the two evaluations and then restored, so nothing else may read it meanwhile.
std::int32_t RatingChangeForUnitAt(tdaten2& plan, std::size_t teacher, const TSlotSet& remove, std::size_t unit,
                                   const TSlotSet& add)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    const std::int32_t before = EvaluateTeacherPlan(plan, teacher, programState().Settings);
    const auto saved = t->Plan;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // Removal comes first, so a slot in both sets ends up holding the unit. Special hours that
        // were not removed are negative and are kept.
        if (IsSetMember(s, remove))
            t->Plan[s] = 0;
        if (IsSetMember(s, add) && t->Plan[s] >= 0)
            t->Plan[s] = static_cast<std::int16_t>(unit);
    }
    const std::int32_t after = EvaluateTeacherPlan(plan, teacher, programState().Settings);
    t->Plan = saved;
    return after - before;
}

std::int32_t RatingChangeForSwap(tdaten2& plan, std::size_t teacher, std::size_t givenUp, std::size_t taken)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    const std::int32_t before = EvaluateTeacherPlan(plan, teacher, programState().Settings);
    const auto saved = t->Plan;
    // Taken before any cell changes, because UnitSlots reads the teachers' plans and one of them
    // may be the plan edited below.
    const TSlotSet add = UnitSlots(plan, taken);
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (const int cell = t->Plan[s];
            cell > 0 && givenUp != 0 && AreInSameCoupling(plan, static_cast<std::size_t>(cell), givenUp))
            t->Plan[s] = 0;
        // Here the taken unit also replaces a special hour, unlike in RatingChangeForUnitAt, just
        // as ExecuteExchangeChain overwrites the cell.
        if (IsSetMember(s, add))
            t->Plan[s] = static_cast<std::int16_t>(taken);
    }
    const std::int32_t after = EvaluateTeacherPlan(plan, teacher, programState().Settings);
    t->Plan = saved;
    return after - before;
}

// With a start unit this looks for mutual exchanges, and its teacher replaces params.teacher and
// drops out of the partners. Without one it only asks which units params.teacher could take over.
void FindExchangeCandidateUnits(const tdaten2& plan, const TeacherExchangeParams& params, TAuswahlMenge& units)
{
    ClearSet(units);
    TAuswahlMenge teachers = params.teachers;
    std::size_t teacher = params.teacher;
    TSlotSet startSlots;
    const bool withStart = plan.unit(params.startUnit) != nullptr;
    if (withStart) {
        teacher = exchangeSearchTeacherOf(plan, params.startUnit);
        ExcludeSetMember(teacher, teachers);
        startSlots = UnitSlots(plan, params.startUnit);
    }
    for (std::size_t j = 1; j <= plan.EinheitenZahl; ++j) {
        if (!IsUnitComplete(plan, j))
            continue;
        const TEinheit& e = *plan.unit(j);
        if (!IsSetMember(e.Lehrer, teachers) || !IsSetMember(e.Klasse, params.classes) ||
            !IsSetMember(e.Fach, params.subjects) || (params.hours != 0 && e.Wochenstunden != params.hours))
            continue;
        if ((params.filter & kExchangeSupervisedRules) && !passesSupervisedRules(plan, j, teacher))
            continue;
        // Both directions add to one count, so a slot where each teacher is blocked counts 2 and
        // already exceeds an allowance of 1. The loop stops once the limit is passed.
        int collisions = 0;
        for (std::size_t s = 1; s <= plan.SlotZahl && collisions <= params.allowedCollisions; ++s) {
            if (withStart && IsSetMember(s, startSlots)) {
                const int cell = GetTeacherUnitAt(plan, e.Lehrer, s);
                if ((cell > 0 && !AreInSameCoupling(plan, static_cast<std::size_t>(cell), j)) ||
                    (cell < 0 && !specialHourAllowed(cell, params.specialHours)))
                    ++collisions;
            }
            // The other direction: the receiving teacher must be free where unit j lies. Lessons
            // of the start coupling do not block him, since he gives them up.
            if (IsUnitPlacedAt(plan, j, s)) {
                const int cell = GetTeacherUnitAt(plan, teacher, s);
                if ((cell > 0 && (!withStart || !AreInSameCoupling(plan, static_cast<std::size_t>(cell),
                                                                   params.startUnit))) ||
                    (cell < 0 && !specialHourAllowed(cell, params.specialHours)))
                    ++collisions;
            }
        }
        if (collisions <= params.allowedCollisions)
            IncludeSetMember(j, units);
    }
}

// Leaves the set empty without a valid start unit. Teachers already in the unit's ring are taken
// out, because they are busy with the same coupling.
void ReplacementTeachers(const tdaten2& plan, const TeacherExchangeParams& params, TAuswahlMenge& teachers)
{
    ClearSet(teachers);
    if (!plan.unit(params.startUnit))
        return;
    TAuswahlMenge free;
    FindTeachersFreeAtUnitSlots(plan, params.startUnit, params.specialHours, params.allowedCollisions, free);
    IntersectSets(free, params.teachers, teachers);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (IsSetMember(t, teachers) && (t == exchangeSearchTeacherOf(plan, params.startUnit) ||
                                         DoesRingContainTeacher(plan, t, params.startUnit)))
            ExcludeSetMember(t, teachers);
}

void SearchEvents::poll()
{
    if (!m_events)
        return;
    const auto now = std::chrono::steady_clock::now();
    // An interval of zero or less calls the handler at every poll. The time is noted before the
    // call, so the handler's own running time counts towards the next interval.
    if (m_interval.count() <= 0 || now - m_last >= m_interval) {
        m_last = now;
        m_events();
    }
}

// Returns false only if a search is already running, since a second one, started from the event
// handler for instance, would clear the list being filled. True says nothing about whether chains
// were found or the search was cut short.
bool SearchExchangeChains(tdaten2& plan, const TeacherExchangeParams& params, SearchEvents events,
                          const std::function<void(const TTauschkette&)>& found)
{
    if (distributionServices().exchangeSearchRunning)
        return false;
    distributionServices().exchangeSearchRunning = true;
    distributionServices().TauschkettenAbbruch = false;
    distributionServices().LehrerTauschketten.clear();
    ChainSearch search(plan, params, events, found);
    search.run();
    distributionServices().exchangeSearchRunning = false;
    return true;
}

bool IsExchangeChainSearchRunning() { return distributionServices().exchangeSearchRunning; }

// A chain of two steps reads "Start: unit 1 -> teacher 1 - unit 2 -> teacher 2", apart from
// spacing: each teacher follows the unit he takes and precedes the one he gives up. The last step
// names only the teacher, as its unit given up is the start again.
std::string FormatSwapChain(const tdaten2& plan, const TTauschkette& chain)
{
    const std::size_t n = chain.Schritte;
    if (n == 0)
        return {};
    std::string text = "Start: " + FormatUnitText(plan, chain.Schritt[1].Einheit);
    for (std::size_t k = 1; k < n; ++k) {
        text += " -> " + exchangeSearchTeacherShortName(plan, chain.Schritt[k].Lehrer);
        if (chain.Schritt[k].Einheit != 0)
            text += " - " + FormatUnitText(plan, chain.Schritt[k].Naechste) + "  ";
    }
    return text + " -> " + exchangeSearchTeacherShortName(plan, chain.Schritt[n].Lehrer);
}

// Mark 0 falls through to a value outside the 24-bit range of the other colours, so it cannot be
// mistaken for one of them.
std::uint32_t SwapChainColour(const TTauschkette& chain)
{
    switch (chain.Wunschmarke) {
    case -1: return 0x00FF00;
    case 1: return 0x7280FA;
    case 2: return 0x2222B2;
    case 3: return 0x0000FF;
    default: return 0xFFFFFFFFu;
    }
}

// Works in passes: collect everything from the present plan, ask, clear the old cells, write the
// new ones, then change the unit owners. Each false return comes before the first change to the
// plan.
bool ExecuteExchangeChain(tdaten2& plan, const TTauschkette& chain, const TAuswahlMenge& specialHours)
{
    const std::size_t n = chain.Schritte;
    if (n < 2 || n > 10)
        return false;
    struct StepSlots {
        std::size_t unit = 0, oldTeacher = 0, newTeacher = 0;
        TSlotSet placed, lost;
        std::array<int, kMaxSlots + 1> room{};
        std::vector<std::size_t> ringUnits; // the old teacher's part of the coupling
    };
    std::vector<StepSlots> steps(n + 1);
    std::string lines;
    for (std::size_t k = 1; k <= n; ++k) {
        const TTauschschritt& s = chain.Schritt[k];
        StepSlots& st = steps[k];
        st.unit = s.Einheit;
        st.oldTeacher = exchangeSearchTeacherOf(plan, s.Einheit);
        st.newTeacher = s.Lehrer;
        if (!plan.unit(st.unit) || !plan.teacher(st.oldTeacher) || !plan.teacher(st.newTeacher))
            return false;
        for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
            if (!IsUnitPlacedAt(plan, st.unit, slot))
                continue;
            IncludeSetMember(slot, st.placed);
            // The room has to be remembered now, because the clearing pass takes the old teacher's
            // rooms away at this slot.
            st.room[slot] = GetTeacherRoom(plan, st.oldTeacher, slot, 1);
            // The new teacher is tested as if he had already given up his own unit. Where he is
            // still busy the lesson cannot move, so it is listed in the question and later
            // removed.
            if (!IsTeacherFreeForExchange(plan, st.newTeacher, s.Naechste, slot, specialHours)) {
                IncludeSetMember(slot, st.lost);
                lines += "\r" + FormatUnitText(plan, static_cast<int>(st.unit)) + "  " + FormatSlotLabel(plan, slot);
            }
        }
        // Collected before any owner changes, since the test compares with the old teacher and a
        // later step would otherwise see units already handed over.
        ForEachRingUnit(plan, st.unit, [&](std::size_t r) {
            if (plan.unit(r)->Lehrer == st.oldTeacher)
                st.ringUnits.push_back(r);
        });
    }
    const std::string question =
        lines.empty()
            ? std::string("Es m\xFCssen keine Stunden aus den Pl\xE4nen gel\xF6scht werden.\r\nTausch ausf\xFChren?")
            : "Folgende Stunden m\xFCssen gel\xF6scht werden:\r\n" + lines + "\r\n" + "Dennoch ausf\xFChren?";
    if (!ConfirmYesNo(question))
        return false;
    // Opened after the question, so that a No leaves no action begun, and before the first write.
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return false;
    // Every old cell is emptied before any new lesson is written, so that a teacher who gives
    // up a lesson at a slot can take his new one there.
    for (std::size_t k = 1; k <= n; ++k) {
        StepSlots& st = steps[k];
        for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
            if (IsSetMember(slot, st.lost)) {
                // A lost lesson is taken out of the slot as a whole, whereas a lesson that moves
                // only has the old teacher's cell and rooms cleared.
                RemoveUnitFromSlot(plan, st.unit, slot);
            } else if (IsSetMember(slot, st.placed)) {
                plan.teacher(st.oldTeacher)->Plan[slot] = 0;
                RemoveTeacherRoomsAtSlot(plan, st.oldTeacher, slot, 0);
            }
        }
    }
    for (std::size_t k = 1; k <= n; ++k) {
        StepSlots& st = steps[k];
        for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
            if (!IsSetMember(slot, st.placed) || IsSetMember(slot, st.lost))
                continue;
            // Overwrites a permitted special hour still in the cell. The remembered room then
            // passes to the new teacher; 0 means there was none.
            plan.teacher(st.newTeacher)->Plan[slot] = static_cast<std::int16_t>(st.unit);
            if (st.room[slot] > 0)
                AssignRoomAtSlot(plan, static_cast<std::size_t>(st.room[slot]), st.newTeacher, slot, kRoomModeAdd, 0);
        }
    }
    // Until this point the units still name their old teachers, which the passes above rely on.
    // Every ring unit the old teacher held goes along, so the coupling stays with one person.
    for (std::size_t k = 1; k <= n; ++k)
        for (std::size_t r : steps[k].ringUnits)
            plan.unit(r)->Lehrer = static_cast<std::uint16_t>(steps[k].newTeacher);
    // The counts are renewed only after plans and owners agree again, and before the action is
    // committed.
    RecountPlacedHours(plan);
    RecountAllHours(plan);
    RecountAllPlacedHours(plan);
    action.commit();
    return true;
}

} // namespace korva
