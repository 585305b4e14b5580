/*
 * Collects single lesson moves that improve the plan and hands them to the proposal window as root
 * nodes of the chain search. A collection pass tries the slot pairs of a teacher, a unit or a free
 * class slot, turns the rating change into a gain and keeps candidates in a bounded list sorted by
 * gain. Vorschlagen runs the whole sequence: it adjusts the shared search settings, builds the
 * target slot set, collects, initialises the search store, queues the candidates, opens the window
 * and puts the settings back. The store and the settings are global state reached through
 * moveChainSearch(), so the order of these steps matters.
 */
#include "placement/move_improvements.h"

#include "placement/move_chain_search.h"
#include "placement/placement_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/form_messages.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_distribution.h"

#include <string>
#include <utility>

namespace korva {

namespace {

// How long the proposal window looks for the best of the queued moves.
constexpr std::int64_t kImprovementSearchMs = 5000;

// The result is a change in which a negative value is an improvement, so the callers negate it to
// get a gain. The two grades are output parameters of the rating call and are dropped here.
std::int32_t rateUnitMove(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to)
{
    std::int32_t newGrade = 0, oldGrade = 0;
    return RateUnitMoveDistribution(plan, unit, from, to, newGrade, oldGrade, programState().Settings);
}

} // namespace

tlverbesserungen::tlverbesserungen(tdaten2& plan, std::int32_t target) : m_plan(plan)
{
    Zuruecksetzen(target);
}

// Only the count is reset, not the array: entries above m_count are never read, so stale
// candidates do no harm.
void tlverbesserungen::Zuruecksetzen(std::int32_t target)
{
    m_target = target;
    m_best = 0;
    m_worst = 0;
    m_count = 0;
    aktuell = Verbesserungskandidat{};
}

// Below 200 entries the candidate is simply appended. On a full list it must beat the worst gain,
// otherwise it is dropped. For example, with 200 entries, a worst gain of 3 and a new gain of 7,
// the list is sorted, cut to 190 and the new candidate becomes entry 191.
void tlverbesserungen::Hinzufuegen()
{
    const std::int32_t gain = aktuell.gain;
    if (m_count >= kMaxImprovements && m_worst < gain) {
        // Sorting uses `aktuell` as its exchange buffer, as the list always did.
        const Verbesserungskandidat adding = aktuell;
        Sortieren();
        m_count -= 10;
        // After the sort the last remaining entry is the weakest, so its gain is the new lower
        // bound. This needs the descending order and must follow the cut.
        m_worst = m_candidates[m_count].gain;
        aktuell = adding;
    }
    if (m_count >= kMaxImprovements)
        return;
    m_candidates[++m_count] = aktuell;
    if (m_best == 0 || gain > m_best)
        m_best = gain;
    if (m_worst == 0 || gain < m_worst)
        m_worst = gain;
}

// Selection sort over entries 1..m_count; lists of zero or one entry skip the loop. It overwrites
// `aktuell` whenever it exchanges two entries. Equal gains can change places: A=5, B=5, C=9
// becomes C, B, A, because A is exchanged with C.
void tlverbesserungen::Sortieren()
{
    for (std::size_t a = 1; a < m_count; ++a) {
        std::size_t best = a;
        for (std::size_t b = a + 1; b <= m_count; ++b)
            if (m_candidates[b].gain > m_candidates[best].gain)
                best = b;
        if (best != a) {
            aktuell = m_candidates[a];
            m_candidates[a] = m_candidates[best];
            m_candidates[best] = aktuell;
        }
    }
}

// Only a return code of 0 lets the move through. The texts, class names and second hours that the
// check also delivers are not needed for a mere yes or no.
bool tlverbesserungen::moveMayStart(std::size_t unit, std::size_t from, std::size_t to)
{
    std::string texts, classNames;
    std::uint8_t from2 = 0, to2 = 0;
    return CheckMoveRequest(m_plan, unit, from, texts, classNames, from2, to2, to) == 0;
}

void tlverbesserungen::LehrerVerbesserungen(std::size_t teacher)
{
    if (!m_plan.teacher(teacher))
        return;
    for (std::size_t i = 1; i <= m_plan.SlotZahl; ++i) {
        const int u = GetTeacherUnitAt(m_plan, teacher, i);
        // A target of 0 rates taking the lesson out without placing it again. If that alone does
        // not lower the teacher's rating, the slot is skipped and the inner loop over all targets
        // is saved.
        if (u <= 0 || RateTeacherMoveChange(m_plan, teacher, i, 0, programState().Settings) >= 0)
            continue;
        const auto unit = static_cast<std::size_t>(u);
        for (std::size_t j = 1; j <= m_plan.SlotZahl; ++j) {
            if (j == i || !CanMoveSingleHourUnit(m_plan, unit, i, j))
                continue;
            std::int32_t gain = -RateTeacherMoveChange(m_plan, teacher, i, j, programState().Settings);
            // A slot where the teacher has something else already costs a further displacement.
            if (GetTeacherSlotState(m_plan, teacher, 0, j) != 0)
                gain -= 10;
            // With a change of -12 and an occupied target the gain is 12 - 10 = 2 and the move is
            // kept; with -8 it is -2 and the move is dropped. The cheap comparison stands before
            // the request check.
            if (gain > 0 && moveMayStart(unit, i, j)) {
                aktuell = {kImproveTeacher, static_cast<std::int32_t>(teacher), gain, static_cast<std::uint8_t>(i),
                           static_cast<std::uint8_t>(j)};
                Hinzufuegen();
            }
        }
    }
    Sortieren();
}

// Tries each slot holding the unit against each slot not holding it, and keeps only moves that
// strictly improve the week distribution.
void tlverbesserungen::EinheitVerbesserungen(std::int32_t unit)
{
    if (unit <= 0 || !m_plan.unit(static_cast<std::size_t>(unit)))
        return;
    const auto u = static_cast<std::size_t>(unit);
    for (std::size_t i = 1; i <= m_plan.SlotZahl; ++i) {
        if (!IsUnitPlacedAt(m_plan, u, i))
            continue;
        for (std::size_t j = 1; j <= m_plan.SlotZahl; ++j) {
            if (IsUnitPlacedAt(m_plan, u, j) || !CanMoveSingleHourUnit(m_plan, u, i, j))
                continue;
            const std::int32_t gain = -rateUnitMove(m_plan, u, i, j);
            if (gain > 0 && moveMayStart(u, i, j)) {
                aktuell = {kImproveUnit, unit, gain, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j)};
                Hinzufuegen();
            }
        }
    }
    Sortieren();
}

// Works only if the slot lies inside the class's plan and is empty. Two passes fill the same list,
// first with unplaced lessons (from-slot 0), then with placed ones, and one sort at the end ranks
// both together. Zero and negative gains are accepted too, so here the gain merely orders the
// candidates.
void tlverbesserungen::KlassenstundeLoesungen(std::size_t klasse, std::size_t slot)
{
    const tkla2* k = klasse != 0 ? m_plan.schoolClass(klasse) : nullptr;
    if (!k || !m_plan.isValidSlot(slot) || slot >= k->Plan.size() || k->Plan[slot] != 0)
        return;
    // Open units of the class that could be placed there; every gain counts, since filling the
    // slot is the point.
    for (std::size_t u = 1; u <= m_plan.LeiteinheitenZahl; ++u) {
        const TEinheit* e = m_plan.unit(u);
        if (!e || !DoesRingContainClass(m_plan, klasse, u) || e->Verplant >= e->Wochenstunden ||
            !CanMoveSingleHourUnit(m_plan, u, 0, slot))
            continue;
        const std::int32_t gain = -rateUnitMove(m_plan, u, 0, slot);
        if (moveMayStart(u, 0, slot)) {
            // The kind is kImproveUnit although a class slot is being searched, because
            // queueCandidates then takes the subject directly as the unit.
            aktuell = {kImproveUnit, static_cast<std::int32_t>(u), gain, 0, static_cast<std::uint8_t>(slot)};
            Hinzufuegen();
        }
    }
    // Placed lessons of the class that could move there.
    for (std::size_t j = 1; j <= m_plan.SlotZahl && j < k->Plan.size(); ++j) {
        const int u = k->Plan[j];
        // The target slot itself drops out here, since its plan entry was checked to be 0 above.
        if (u <= 0 || !CanMoveSingleHourUnit(m_plan, static_cast<std::size_t>(u), j, slot))
            continue;
        const std::int32_t gain = -rateUnitMove(m_plan, static_cast<std::size_t>(u), j, slot);
        if (moveMayStart(static_cast<std::size_t>(u), j, slot)) {
            aktuell = {kImproveUnit, u, gain, static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(slot)};
            Hinzufuegen();
        }
    }
    Sortieren();
}

// Expects the target slot set to be built and the list to be sorted: when the store runs short,
// the loop stops and the weakest candidates are the ones left out. With KnotenMax 100, the root
// that makes 99 nodes is still queued, and the next one fails because 99 + 2 exceeds 100.
std::int32_t tlverbesserungen::queueCandidates()
{
    std::int32_t queued = 0;
    for (std::size_t c = 1; c <= m_count; ++c) {
        const Verbesserungskandidat& k = m_candidates[c];
        // From-slot 0 marks an unplaced lesson and has no slot to test, so only its target is
        // checked.
        if ((k.from != 0 && !IsTargetSlotAllowed(m_plan, k.from)) || !IsTargetSlotAllowed(m_plan, k.to))
            continue;
        // The expansion of a root adds its children behind it; leave them room.
        if (moveChainSearch().KnotenZahl + 2 > moveChainSearch().KnotenMax)
            break;
        // A teacher candidate stores the teacher, not the unit, so the unit is read again from the
        // plan at the from-slot.
        const int unit = k.kind == kImproveTeacher
                             ? GetTeacherUnitAt(m_plan, static_cast<std::size_t>(k.subject), k.from)
                             : k.subject;
        if (unit <= 0)
            continue;
        ++moveChainSearch().KnotenZahl;
        InitMoveChainRoot(m_plan, moveChainSearch().KnotenZahl, static_cast<std::size_t>(unit), k.from, 0, k.to);
        ++queued;
    }
    return queued;
}

void tlverbesserungen::Vorschlagen(std::int32_t kind, std::int32_t target, std::size_t slot)
{
    if (target < 1)
        return;
    moveChainSearch().NachrichtenTakt = 20;
    const bool autosaveWasAllowed = programState().AutosaveErlaubt;
    const bool wasActive = programState().MoveSearchActive;
    // A full copy, taken before the reference below starts changing the live settings, so that the
    // end of this method can restore them.
    const TVerschiebeParameter savedParameters = moveChainSearch().Verschiebeparameter;
    programState().MoveSearchActive = true;

    // A teacher's plan is improved by moves that keep the teacher's first period free; a class
    // with gaps could not take a move at all without allowing inner gaps.
    TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    p.LStartFrei = kind == kImproveTeacher;
    p.NurLPlanVerbesserung = kind == kImproveTeacher;
    p.KStartFrei = 0;
    std::size_t klasse = 0;
    if (kind == kImproveClassSlot)
        klasse = static_cast<std::size_t>(target);
    else if (kind == kImproveUnit && m_plan.unit(static_cast<std::size_t>(target)))
        klasse = m_plan.unit(static_cast<std::size_t>(target))->Klasse;
    // The flag is only ever raised here; for a class without gaps the caller's value stays in
    // force.
    if (klasse != 0 && HasClassGaps(m_plan, klasse))
        p.LueckenErlaubt = 1;

    if (placementServices().moveProposalWindow) {
        BuildTargetSlotSet(m_plan, p.NurVormittag != 0);
        if (kind == kImproveTeacher)
            LehrerVerbesserungen(static_cast<std::size_t>(target));
        else if (kind == kImproveUnit)
            EinheitVerbesserungen(target);
        else if (kind == kImproveClassSlot)
            KlassenstundeLoesungen(static_cast<std::size_t>(target), slot);

        InitMoveChainSearch(m_plan);
        // The roots are numbered from 1 by counting this up, so it must be zero before queueing.
        moveChainSearch().KnotenZahl = 0;
        const std::int32_t queued = queueCandidates();
        moveChainSearch().SucheAbbrechen = false;
        // 1 stands for no proposal shown. A proposal session sets it to 2 when it shows a chain
        // with links, so a value still at 1 afterwards triggers the message below, also when
        // nothing was queued.
        moveChainSearch().SuchErgebnis = 1;
        if (queued > 0 && moveChainSearch().KnotenZahl > 0) {
            // Copy the presenter: the window may reinstall services while it runs.
            const MoveProposalPresenter window = placementServices().moveProposalWindow;
            window(m_plan, kImprovementSearchMs);
        }
        if (moveChainSearch().SuchErgebnis == 1)
            ShowPlainMessage("Keine geeigneten Vorschl\xE4ge gefunden");
        FreeMoveChainSearch();
    }

    BroadcastFormMessage(MsgToolbarAn, 0, 0);
    BroadcastFormMessage(MsgBefehlszustand, static_cast<std::uint16_t>(4 + (programState().PoolAktiv ? 1 : 0)), 0);
    programState().AutosaveErlaubt = autosaveWasAllowed;
    moveChainSearch().Verschiebeparameter = savedParameters;
    programState().MoveSearchActive = wasActive;
}

void ProposeTeacherPlanImprovements(tdaten2& plan, std::size_t teacher)
{
    // Runs before Vorschlagen copies the settings, so anything it changes in them belongs to the
    // restored state.
    LoadMoveSearchSets(plan);
    tlverbesserungen search(plan, static_cast<std::int32_t>(teacher));
    search.Vorschlagen(kImproveTeacher, static_cast<std::int32_t>(teacher), 0);
}

void ProposeUnitImprovements(tdaten2& plan, std::int32_t unit)
{
    LoadMoveSearchSets(plan);
    tlverbesserungen search(plan, 0);
    search.Vorschlagen(kImproveUnit, unit, 0);
}

void SearchClassSlotSolution(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    LoadMoveSearchSets(plan);
    tlverbesserungen search(plan, 0);
    search.Vorschlagen(kImproveClassSlot, static_cast<std::int32_t>(klasse), slot);
}

} // namespace korva
