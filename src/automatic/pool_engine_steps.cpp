// The pool's steps: placing for the pool, the step stack with its alternatives, backtracking,
// resets, bans, the sequence lists that keep a run from trying the same pair of steps twice,
// the placement log and the problem reports (the forced placements after a step: pool_engine_forcing).

#include "automatic/pool_engine.h"

#include "placement/place_unit.h"
#include "placement/plan_removal.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace {

// The occupancy tests every pool placement passes: classes and teachers free, the block fits.
constexpr std::uint32_t kPlaceTests = SetzTest::Klassen | SetzTest::Lehrer | SetzTest::Block | SetzTest::PseudoBelegt;

} // namespace

// --- placing for the pool ---

int Tpool::PlaceForPool(std::uint16_t klasse, int unit, int mode, bool, std::size_t slot)
{
    // The slot indexes the day table and the class grid further down, so an invalid one is refused
    // here. The result is the number of hours placed, which is why callers test for more than 0.
    if (!m_plan || !m_plan->isValidSlot(slot))
        return 0;
    tdaten2& plan = *m_plan;
    int placed = 0;
    if (unit > 0) {
        const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
        // As placing by hand does, the last block of a unit is limited to its open hours
        // (7 hours in blocks of 3 end with a single).
        int block = std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)));
        // A unit without open hours keeps its full block size at this point, and the test below
        // then refuses it: 0 open hours are never enough for a block of at least 1.
        if (e && e->Wochenstunden > e->Verplant)
            block = std::min(block, e->Wochenstunden - e->Verplant);
        // The occupancy test runs even for forced placements: a record computed before the
        // other placements of the same pass must never make a lesson overwrite another.
        if (e && e->Wochenstunden - e->Verplant >= block &&
            CanPlaceUnitAtSlot(plan, kPlaceTests, unit, static_cast<std::uint8_t>(slot), m_rules) &&
            PlaceUnitBlock(plan, static_cast<std::size_t>(unit), slot, static_cast<std::uint8_t>(block), CurrentUndoPosition(),
                           kPlacePool, false, m_rules)) {
            placed = block;
            // The touched set and the hours per day are kept under the lead unit of the coupling,
            // so a coupling has one entry whichever of its units was placed.
            const std::size_t lead = leadUnit(static_cast<std::size_t>(unit));
            IncludeSetMember(lead, m_beruehrt);
            if (TUeRec* r = UnitRecord(lead))
                r->VerplantAmTag[plan.SlotTag[slot]] =
                    static_cast<std::uint8_t>(r->VerplantAmTag[plan.SlotTag[slot]] + block);
            RecordStepMarks(unit, slot, mode, block);
        }
    } else if ((unit == -2 || unit == -13) && plan.schoolClass(klasse) && plan.Klassen[klasse]->Plan[slot] == 0) {
        // These special entries belong to the class alone. They go only into an empty cell, count
        // as one hour, and leave neither step marks nor a touched unit.
        if (SetSpecialEntry(plan, static_cast<std::uint8_t>(slot), kPlanKindClass, true, unit, klasse))
            placed = 1;
    }
    // Failed attempts are logged as well, with Erfolg=0; a success shows the hours placed. The
    // level printed is the depth before this step is pushed.
    if (Automatikzustand == 1 && Protokoll)
        AddProtocolLine("Stufe:" + std::to_string(m_stapeltiefe) + " Verplane: " + FormatUnitShortText(plan, unit) +
                        "  " + FormatSlotLabel(plan, slot) + "  Erfolg=" + std::to_string(placed));
    return placed;
}

// Writes one mark for each hour of the block, so a double lesson in the third hour marks the third
// and the fourth. Only the mark of the first hour has the last field set.
void Tpool::RecordStepMarks(int unit, std::size_t slot, int mode, int block)
{
    const tdaten2& plan = *m_plan;
    const std::size_t d = plan.SlotTag[slot];
    for (int i = 0; i < block; ++i) {
        // A result of 0 stands for no slot at that hour; the hour gets no mark and the loop goes
        // on.
        const std::size_t t = plan.slotAt(d, plan.SlotStunde[slot] + static_cast<std::size_t>(i));
        if (!t || m_schrittmarkenZahl >= kMaxSchrittmarken)
            continue;
        // The list is used from index 1, and its count is raised before the write. The check above
        // therefore has to stop as soon as the count reaches the limit; further marks are dropped
        // without notice.
        m_schrittmarken[++m_schrittmarkenZahl] =
            TSchrittmarke{unit, static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(mode == 1 ? 1 : 2), i == 0};
    }
}

std::vector<PlanGridPool::Placing> Tpool::Placings() const
{
    std::vector<Placing> placings;
    // One entry per marked hour, in the order the hours were placed; a block of 3 comes out as
    // three placings.
    for (std::size_t i = 1; i <= m_schrittmarkenZahl; ++i) {
        const TSchrittmarke& m = m_schrittmarken[i];
        placings.push_back(Placing{m.Einheit, m.Slot, m.Marke, true});
    }
    return placings;
}

int Tpool::GetLastStepMark(int unit, int slot) const
{
    if (!m_plan || unit <= 0)
        return 0;
    // The mark may have been set through another unit of the same coupling, so the coupling is
    // compared and not the unit number. The first match wins, and 0 means that no mark was found.
    for (std::size_t i = 1; i <= m_schrittmarkenZahl; ++i) {
        const TSchrittmarke& m = m_schrittmarken[i];
        if (m.Slot == slot && AreInSameCoupling(*m_plan, static_cast<std::size_t>(m.Einheit),
                                                static_cast<std::size_t>(unit)))
            return m.Marke;
    }
    return 0;
}

// --- the step stack ---

void Tpool::ClearStepStack()
{
    // Fields not reset here, such as Position and Bewertung, cannot leak into a later step,
    // because PushStep begins each level with an empty TStufe.
    for (TStufe& e : m_stapel) {
        e.Klasse = 0;
        e.Einheit = 0;
        e.UndoPosition = 0;
        e.Slot = 0;
        e.NaechsteEinheit = 0;
        e.NaechsterSlot = 0;
        e.Zwangzahl = 0;
    }
    m_stapeltiefe = 0;
    // Committed levels are only forgotten here; their lessons stay in the plan. To remove the
    // lessons too, TakeOutCommittedLevels has to run first.
    m_festgeschrieben.clear();
}

bool Tpool::PushStep(std::uint16_t klasse, std::int32_t unit, std::uint8_t nextSlot, std::int32_t nextUnit,
                     std::uint8_t slot, std::uint8_t position, std::int32_t undoPosition)
{
    // Levels count from 1, so depth 0 is the empty stack and kMaxStufen is itself a usable level.
    // On false nothing was stored, and a lesson already placed would have no level to take it back
    // by.
    if (m_stapeltiefe >= kMaxStufen)
        return false;
    ++m_stapeltiefe;
    TStufe& e = m_stapel[m_stapeltiefe];
    e = TStufe{};
    e.Klasse = klasse;
    e.Einheit = unit;
    e.Slot = slot;
    e.UndoPosition = undoPosition;
    e.NaechsteEinheit = nextUnit;
    e.NaechsterSlot = nextSlot;
    e.Position = position;
    if (unit > 0 && slot != 0)
        if (const TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit)))) {
            // The unit pool takes the rating from the unit's candidate list. The class pool, and a
            // slot missing from that list (index 0), use the rating table for the slot instead.
            const std::size_t i = r->FindSlotIndex(slot);
            e.Bewertung = m_art == 0 || i == 0 ? r->Bew[slot].Wert[bew::Klassenfolge] : r->Kandidaten[i].Bewertung;
        }
    // The pair of steps is filed under the lower of the two levels: pushing level 4 adds an entry
    // to list 3. That list outlives level 4, so after backtracking it still tells which pairs were
    // already tried.
    if (m_stapeltiefe >= 2) {
        const TStufe& below = m_stapel[m_stapeltiefe - 1];
        AddSequenceEntry(m_stapeltiefe - 1u, below.Slot, unit, below.Einheit, slot);
    }
    // This list is for pairs built on the new step. What it holds from an earlier step at the same
    // level must go, or the new step would inherit pairs it never tried.
    ClearSequenceLevel(m_stapeltiefe);
    return true;
}

std::size_t Tpool::FindNextAlternative(std::uint16_t klasse, std::int32_t unit, std::int32_t& nextUnit,
                                       std::uint8_t& nextSlot, std::size_t slot) const
{
    // Both outputs stay 0 when the step has no further alternative or is not in its list at all.
    // The returned place counts from 1, with 0 for not found.
    nextUnit = 0;
    nextSlot = 0;
    // In the class pool the alternatives are other units for the same slot; in the unit pool they
    // are other slots for the same unit.
    if (m_art == 0) {
        const TKlRec* r = ClassRecord(klasse);
        if (!r || slot == 0 || slot > kMaxSlots)
            return 0;
        std::size_t p = 0;
        for (std::size_t i = 1; i <= r->Anzahl[slot] && p == 0; ++i)
            if (r->Liste[slot][i] == unit)
                p = i;
        // With 3 units listed, the one in place 2 names the third as next; the one in place 3
        // leaves the outputs at 0.
        if (p != 0 && p < r->Anzahl[slot]) {
            nextUnit = r->Liste[slot][p + 1];
            nextSlot = static_cast<std::uint8_t>(slot);
        }
        return p;
    }
    if (unit <= 0 || !IsUnitInPoolViaCoupling(unit, 255))
        return 0;
    const TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit)));
    if (!r)
        return 0;
    const std::size_t p = r->FindSlotIndex(slot);
    // The candidates also count from 1, so the last one, where p equals Kandidatenzahl, has no
    // successor.
    if (p != 0 && p < r->Kandidatenzahl) {
        nextUnit = unit;
        nextSlot = static_cast<std::uint8_t>(r->Kandidaten[p + 1].Slot);
    }
    return p;
}

bool Tpool::PlaceAsStep(int klasse, int unit, int slot)
{
    // Negative arguments become 0 before the unsigned conversion, which would otherwise turn them
    // into large numbers. Slot 0 is then refused by StepOnTop.
    return StepOnTop(static_cast<std::uint16_t>(std::max(0, klasse)), unit, static_cast<std::size_t>(std::max(0, slot)),
                     false);
}

bool Tpool::PlaceAsAutomaticStep(std::uint16_t klasse, int unit, std::size_t slot)
{
    // The automatic variant writes the placement log, keeps the forced placements with the level
    // and updates the best sequence, but sends none of the messages of a step by hand.
    return StepOnTop(klasse, unit, slot, true);
}

bool Tpool::PlaceCompletionStep(std::uint16_t klasse, int unit, std::size_t slot)
{
    if (!m_open || !m_plan || unit <= 0 || slot == 0 || slot > m_plan->SlotZahl)
        return false;
    // Where StepOnTop refuses a full stack, this gives up the lowest level to make room. It has to
    // happen before the push, which would fail on a full stack and leave the lesson without a
    // level.
    if (m_stapeltiefe >= kMaxStufen)
        CommitLowestLevel();
    // Opened before anything is placed, so that start() gives the undo position from which this
    // level can later be taken back.
    const UndoAction step;
    const bool placed = PlaceForPool(klasse, unit, poolmodus::Schritt, false, slot) > 0;
    if (placed) {
        // A completion step records no next alternative and triggers no forced placements, unlike
        // a step through StepOnTop.
        PushStep(klasse, unit, 0, 0, static_cast<std::uint8_t>(slot), 1, step.start());
        ++m_schrittzaehler;
    }
    step.commit();
    return placed;
}

// Makes room by moving level 1 to the committed list and shifting the rest down: at depth 5,
// levels 2 to 5 become 1 to 4. The lessons stay in the plan, and TakeOutCommittedLevels can still
// remove them.
void Tpool::CommitLowestLevel()
{
    if (m_stapeltiefe == 0)
        return;
    // Level 1 belongs to the run when the run began on an empty stack.
    m_festgeschrieben.emplace_back(m_stapel[1], m_laufmarke == 0);
    for (std::size_t level = 1; level < m_stapeltiefe; ++level) {
        m_stapel[level] = m_stapel[level + 1];
        // The sequence lists are indexed by level, so each must move with its step, or known pairs
        // would be looked up under the wrong one.
        m_setzfolge[level] = std::move(m_setzfolge[level + 1]);
    }
    m_stapel[m_stapeltiefe] = TStufe{};
    m_setzfolge[m_stapeltiefe].clear();
    --m_stapeltiefe;
    // Both marks are level numbers and sink with the stack. A run begun above 3 levels has mark 3;
    // after three commits the mark is 0, and from then on committed levels count as the run's own.
    if (m_laufmarke > 0)
        --m_laufmarke;
    if (m_startstufe > 0)
        --m_startstufe;
}

bool Tpool::StepOnTop(std::uint16_t klasse, int unit, std::size_t slot, bool automatic)
{
    if (!m_open || !m_plan || unit <= 0 || slot == 0 || slot > m_plan->SlotZahl)
        return false;
    tdaten2& plan = *m_plan;
    // A step that the stack could not hold could not be taken back as one: it is refused.
    if (m_stapeltiefe >= kMaxStufen) {
        // By hand the refusal is shown as a message. In automatic operation it goes to the problem
        // protocol, so the run is not stopped by a dialog.
        const std::string text = FullStackText();
        if (Automatikzustand == 0)
            ShowPlainMessage(text);
        else
            AppendProblemProtocol({text});
        return false;
    }
    const UndoAction step;
    // Marks and touched units describe the latest step only, so both are emptied before this one
    // adds its own.
    ClearStepMarks();
    ClearSet(m_beruehrt);
    std::int32_t nextUnit = 0;
    std::uint8_t nextSlot = 0;
    // Asked before the placement, so the position and the next alternative come from the
    // possibility lists as they stood before this step changed the plan.
    const std::size_t position = FindNextAlternative(klasse, unit, nextUnit, nextSlot, slot);
    m_probleme.Anzahl = 0;
    if (automatic) {
        m_schrittZwangZahl = 0;
        // Logged before the attempt, so the log also holds steps that then could not be placed.
        LogPlacement(unit, slot, 0);
    }
    const bool placed = PlaceForPool(klasse, unit, poolmodus::Schritt, false, slot) > 0;
    if (placed) {
        // Only a successful placement becomes a level. After a failure the stack is unchanged and
        // the result is false.
        PushStep(klasse, unit, nextSlot, nextUnit, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(position),
                 step.start());
        ++m_schrittzaehler;
    }
    bool problems = false;
    // After a failed placement the unit is passed as 0. The call reports through problems whether
    // the step may go on to its forced placements.
    NotePlanChange(placed ? static_cast<std::size_t>(unit) : 0, 0, 0, problems, false, 0, slot);
    bool forcedOk = true;
    // Forced placements are made only when the step itself stands without problems; in the other
    // cases the problems found are shown or logged.
    if (placed && !problems)
        forcedOk = ApplyForcedPlacements();
    else
        ShowPlacementProblems();
    // Closed only after the forced placements, so that they belong to the same undo action as the
    // step that caused them.
    step.commit();
    // False does not mean that nothing was placed: with problems or failed forced placements the
    // level is still on the stack, and Backtrack has to take it back.
    const bool ok = placed && !problems && forcedOk;
    if (automatic) {
        if (placed) {
            TStufe& top = m_stapel[m_stapeltiefe];
            // The number copied is limited by the room in the level, by what was recorded and by
            // the size of the record array. Both arrays are used from index 1.
            const std::size_t n = std::min<std::size_t>({kMaxStufenZwang, m_schrittZwangZahl, kMaxSchrittZwang});
            top.Zwangzahl = static_cast<std::uint8_t>(n);
            top.ZwangSumme = 0;
            for (std::size_t i = 1; i <= n; ++i) {
                top.Zwang[i] = m_schrittZwang[i];
                top.ZwangSumme += m_schrittZwang[i].Bewertung;
            }
        }
        // Comes after the forced placements are copied into the level, because they count towards
        // the total that decides which sequence is best.
        KeepBestSequence();
        return ok;
    }
    BroadcastFormMessage(MsgPoolSchritt, 0, 0);
    ProposeNextPlacement(klasse);
    const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
    if (placed && e && plan.schoolClass(e->Klasse) && plan.Klassen[e->Klasse]->Plan[slot] > 0) {
        // With coupled units, the unit shown should be one whose class is selected. The walk stops
        // at the first such unit; if there is none, the placed unit itself is shown.
        std::size_t shown = static_cast<std::size_t>(unit);
        ForEachRingUnit(plan, static_cast<std::size_t>(unit), [&](std::size_t r) {
            if (IsSetMember(plan.Einheiten[r]->Klasse, m_gewaehlteKlassen)) {
                shown = r;
                return false;
            }
            return true;
        });
        BroadcastFormMessage(MsgEinheitZeigen, static_cast<std::uint16_t>(slot), static_cast<std::int32_t>(shown));
    }
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshAllButUnitList, 0);
    BroadcastFormMessage(MsgPoolMoeglichkeiten, static_cast<std::uint16_t>(unit + 32768),
                         static_cast<std::int32_t>(m_rules.PoolSetzTests));
    return ok;
}

// --- backtracking ---

bool Tpool::Backtrack(int mode)
{
    // A closed pool or a missing plan is not counted as a backtrack; an attempt on an empty stack
    // is.
    if (!m_open || !m_plan)
        return false;
    ++m_rueckzaehler;
    // Mode -1 gives up the top step without trying its alternatives and continues with the level
    // below. Otherwise the top step's next alternative is tried first, and levels are dropped
    // until one has an alternative left.
    return m_art == 0 ? BacktrackClassPool(mode) : BacktrackUnitPool(mode);
}

// After undoing the step on top of the stack: take the next alternative of that step (its place
// p among count), or drop the level; says whether the level below is to be undone too.
bool Tpool::StepBackOneLevel(int& mode, std::size_t p, std::size_t count, const char* backLine,
                             std::size_t& alternative)
{
    // The forced drop applies to one level only: mode returns to 0, so the level below may use its
    // next alternative.
    if (mode == -1) {
        AddProtocolLine(backLine);
        --m_stapeltiefe;
        mode = 0;
        return m_stapeltiefe > 0;
    }
    // With 3 alternatives, place 1 leads to alternative 2, while place 3 drops the level. Place 0,
    // a step missing from its list, starts at alternative 1 if the list is not empty.
    if (p < count) {
        alternative = p + 1;
        return false;
    }
    --m_stapeltiefe;
    mode = -2;
    return m_stapeltiefe > 0;
}

// Undoes levels from the top until one has another unit for its slot, then places that unit there
// as a new step. False can also mean that levels were undone but no alternative was found.
bool Tpool::BacktrackClassPool(int mode)
{
    if (m_stapeltiefe == 0)
        return false;
    const bool automatic = Automatikzustand != 0;
    std::size_t alternative = 0;
    for (bool again = true; again;) {
        again = false;
        // A run never takes back the levels below the one it started at.
        if (automatic && m_stapeltiefe <= m_startstufe)
            break;
        const TStufe& e = m_stapel[m_stapeltiefe];
        TKlRec* r = ClassRecord(e.Klasse);
        // Leaving the loop here keeps alternative at 0, so the method ends with false and this
        // level is not undone.
        if (e.Klasse == 0 || !r)
            break;
        AddProtocolLine("Undo  " + std::to_string(m_stapeltiefe) + "/" + FormatUnitText(*m_plan, e.Einheit) + "  " +
                        FormatSlotLabel(*m_plan, e.Slot));
        // The position and the count are read from the class list after this undo; the Position
        // stored in the level is not used.
        UndoStepAndRefresh(*m_plan, e.Klasse);
        std::size_t count = 10;
        std::size_t p = 0;
        if (e.Slot != 0) {
            count = r->Anzahl[e.Slot];
            for (std::size_t i = 1; i <= count && p == 0; ++i)
                if (r->Liste[e.Slot][i] == e.Einheit)
                    p = i;
        }
        // An automatic run that no longer finds its unit in the list has no place to continue
        // from, so it drops the level. By hand, the search starts again at the first entry.
        if (p == 0 && automatic)
            mode = -1;
        if (mode == -2 && p < count)
            mode = 0;
        again = StepBackOneLevel(mode, p, count, "Stufe zur\xFC" "ck", alternative);
    }
    if (m_stapeltiefe == 0 || alternative == 0)
        return false;
    TStufe& top = m_stapel[m_stapeltiefe];
    const std::uint16_t klasse = top.Klasse;
    const std::size_t slot = top.Slot;
    const std::uint16_t unit = ClassRecord(klasse)->GetPossibleUnitAt(slot, alternative);
    // The level is popped before the retry because the new step pushes itself at the same number.
    // If that step cannot be placed, the level stays gone, and the next backtrack continues with
    // the one below.
    top.Einheit = 0;
    --m_stapeltiefe;
    if (unit < 1)
        return false;
    return automatic ? PlaceAsAutomaticStep(klasse, unit, slot) : PlaceAsStep(klasse, unit, static_cast<int>(slot));
}

// Works like BacktrackClassPool, but keeps the unit and moves it to the next slot in its candidate
// list.
bool Tpool::BacktrackUnitPool(int mode)
{
    if (m_stapeltiefe == 0)
        return false;
    const bool automatic = Automatikzustand != 0;
    std::size_t alternative = 0;
    for (bool again = true; again;) {
        again = false;
        if (automatic && m_stapeltiefe <= m_startstufe)
            break;
        const TStufe& e = m_stapel[m_stapeltiefe];
        // A level without a pool unit cannot be retried; the loop ends before the undo and the
        // method returns false.
        if (e.Einheit <= 0 || !IsUnitInPoolViaCoupling(e.Einheit, 2))
            break;
        const TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(e.Einheit)));
        AddProtocolLine("Undo  " + std::to_string(m_stapeltiefe) + "/" + FormatUnitText(*m_plan, e.Einheit) + "  " +
                        FormatSlotLabel(*m_plan, e.Slot));
        UndoStepAndRefresh(*m_plan, m_plan->Einheiten[static_cast<std::size_t>(e.Einheit)]->Klasse);
        const std::size_t count = r->Kandidatenzahl;
        const std::size_t p = r->FindSlotIndex(e.Slot);
        // Unlike in the class pool, a slot missing from the list drops the level in steps by hand
        // as well.
        if (p == 0)
            mode = -1;
        if (mode == -2 && p < count)
            mode = 0;
        again = StepBackOneLevel(mode, p, count, "Stufe Zur\xFC" "ck", alternative);
    }
    if (m_stapeltiefe == 0 || alternative == 0)
        return false;
    // The unit is read from the level before the level is cleared and popped; the retry needs it
    // together with the new slot.
    TStufe& top = m_stapel[m_stapeltiefe];
    const std::uint16_t klasse = top.Klasse;
    const std::int32_t unit = top.Einheit;
    const TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit)));
    // The alternative is checked against the list once more, and 0 ends the backtrack without a
    // new step.
    const std::size_t slot = r && alternative <= r->Kandidatenzahl
                                 ? static_cast<std::size_t>(r->Kandidaten[alternative].Slot)
                                 : 0;
    top.Einheit = 0;
    --m_stapeltiefe;
    if (slot == 0)
        return false;
    return automatic ? PlaceAsAutomaticStep(klasse, unit, slot) : PlaceAsStep(klasse, unit, static_cast<int>(slot));
}

bool Tpool::IsPoolComplete(std::uint16_t klasse) const
{
    // Without a plan there is nothing left to place, so the pool counts as complete.
    if (!m_plan)
        return true;
    const tdaten2& plan = *m_plan;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        const TUeRec* r = m_einheiten[u].get();
        // Only units whose mark is exactly 2 are considered; one with additional bits set does not
        // keep the pool open.
        if (!r || r->Poolmarke != 2)
            continue;
        const TEinheit& e = *plan.Einheiten[u];
        if (e.Verplant >= e.Wochenstunden)
            continue;
        // In the unit pool one unit with open hours settles the answer. The class pool goes on to
        // ask whether the unit concerns a selected class.
        if (m_art != 0)
            return false;
        bool reaches = false;
        ForEachRingUnit(plan, u, [&](std::size_t ring) {
            const std::size_t k = plan.Einheiten[ring]->Klasse;
            // With a single class selected the argument decides, otherwise the whole selection
            // does. Each unit of the coupling is asked until one matches, so a unit also counts
            // through its partners' classes.
            reaches = m_gewaehlteKlassenZahl == 1 ? k == klasse : IsSetMember(k, m_gewaehlteKlassen);
            return !reaches;
        });
        if (reaches)
            return false;
    }
    return true;
}

// Removes a level's lessons straight from the plan, without the undo ring. It may follow an undo
// that already removed some of them, because each hour is checked before it is taken out.
void Tpool::TakeOutLevelPlacements(const TStufe& level)
{
    tdaten2& plan = *m_plan;
    const auto takeOut = [&](std::int32_t unit, std::size_t slot) {
        if (unit <= 0 || !plan.unit(static_cast<std::size_t>(unit)) || !plan.isValidSlot(slot))
            return;
        // The full block size is walked even if the last block was shortened. Hours the unit does
        // not hold are skipped by the check in the loop.
        const int block = std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)));
        for (int i = 0; i < block; ++i) {
            const std::size_t s = plan.slotAt(plan.SlotTag[slot], plan.SlotStunde[slot] + static_cast<std::size_t>(i));
            if (s != 0 && IsUnitPlacedAt(plan, static_cast<std::size_t>(unit), s))
                RemoveCouplingAtSlot(plan, static_cast<std::size_t>(unit), s, i == block - 1, i == 0);
        }
    };
    // Goes backwards through the forced placements and then to the step itself, the reverse of the
    // order in which they were placed. Counting down to 1 also keeps the unsigned index from
    // wrapping.
    for (std::size_t i = std::min<std::size_t>(level.Zwangzahl, kMaxStufenZwang); i >= 1; --i)
        takeOut(level.Zwang[i].Einheit, level.Zwang[i].Slot);
    takeOut(level.Einheit, level.Slot);
}

void Tpool::TakeOutCommittedLevels(bool runOnly)
{
    if (!m_plan)
        return;
    // The newest committed level goes first, as on the stack. With runOnly set, levels from before
    // the run keep their lessons.
    for (auto it = m_festgeschrieben.rbegin(); it != m_festgeschrieben.rend(); ++it)
        if (!runOnly || it->second)
            TakeOutLevelPlacements(it->first);
    // Exactly the levels taken out above are erased, so a second call cannot touch their slots
    // again.
    std::erase_if(m_festgeschrieben, [&](const auto& entry) { return !runOnly || entry.second; });
}

void Tpool::TakeBackRun()
{
    if (!m_plan)
        return;
    // The levels still on the stack are newer than the committed ones, so they are taken back
    // first.
    TakeBackTo(m_undoAutomatik, m_laufmarke);
    TakeOutCommittedLevels(true);
    // The start level must not lie above the stack that is left, or Backtrack would stop at once
    // in a later run.
    m_startstufe = std::min(m_startstufe, m_stapeltiefe);
}

bool Tpool::TakeBackTo(std::int32_t mark, std::size_t level)
{
    if (!m_plan)
        return false;
    const bool reached = UndoBackTo(*m_plan, mark);
    // A level above the current depth is cut to it, so this can only shorten the stack.
    level = std::min<std::size_t>(level, m_stapeltiefe);
    // The ring keeps only the newest records, and a position that came round again looks like
    // the mark: what the levels placed and the undo did not reach is taken out directly.
    for (std::size_t l = m_stapeltiefe; l > level; --l)
        TakeOutLevelPlacements(m_stapel[l]);
    // Clears every entry up to the limit, beyond the old depth too, so nothing remains of earlier,
    // deeper attempts.
    for (std::size_t l = level + 1; l <= kMaxStufen; ++l)
        m_stapel[l] = TStufe{};
    m_stapeltiefe = static_cast<std::uint16_t>(level);
    // Tells whether the undo found the mark; the stack is shortened in either case.
    return reached;
}

void Tpool::TakeBackToLevel(std::size_t level)
{
    // Each level's placements begin at the undo position it recorded.
    if (level < m_stapeltiefe)
        TakeBackTo(m_stapel[level + 1].UndoPosition, level);
}

// Puts only the entry back on the stack and places no lesson. Unlike PushStep it files no pair
// with the level below.
bool Tpool::RestoreLevel(const TStufe& entry)
{
    if (m_stapeltiefe >= kMaxStufen)
        return false;
    m_stapel[++m_stapeltiefe] = entry;
    ClearSequenceLevel(m_stapeltiefe);
    return true;
}

void Tpool::ResetPlacements(std::int32_t mark, bool withoutQuestion, std::uint16_t klasse)
{
    if (!m_open || !m_plan)
        return;
    std::string question = "Wirklich alle Poolverplanungen ";
    // Marks are undo positions and may coincide; the first match in this order decides the
    // wording.
    if (mark == m_undoStart)
        question += "zur\xFC" "cksetzen?";
    else if (mark == m_undoRest)
        question += "bis zur Restmarke zur\xFC" "cknehmen?";
    else if (mark == m_undoAutomatik)
        question += "der Automatik zur\xFC" "cknehmen";
    else
        question += "zur\xFC" "cksetzen?";
    if (!withoutQuestion && !ConfirmYesNo(question))
        return;
    // The levels placed before the automatic stay on the stack: their lessons are still there.
    const std::uint16_t keep = mark == m_undoAutomatik ? std::min(m_stapeltiefe, m_laufmarke) : 0;
    // With 3 levels placed before the run and 5 by it, the run's mark is 3, and levels 8 down to 4
    // go. For the other marks keep is 0 and the whole stack is emptied.
    TakeBackTo(mark, keep);
    // Levels the stack committed lie below it: those of the run, or all of them for the pool.
    if (mark == m_undoStart)
        TakeOutCommittedLevels(false);
    else if (mark == m_undoAutomatik)
        TakeOutCommittedLevels(true);
    // The possibilities and the urgent list still describe the plan before the reset, so they are
    // rebuilt before a new placement is proposed.
    RecalculatePossibilities();
    BuildUrgentList();
    // If the given class is not selected, the first selected one takes its place; without a
    // selection it stays 0.
    if (!IsSetMember(klasse, m_gewaehlteKlassen)) {
        klasse = 0;
        for (std::size_t k = 1; k < m_klassen.size() && klasse == 0; ++k)
            if (IsSetMember(k, m_gewaehlteKlassen))
                klasse = static_cast<std::uint16_t>(k);
    }
    ProposeNextPlacement(klasse);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// --- bans ---

void Tpool::BanUnitAtSlot(int unit, std::size_t slot, bool recalculate, bool ask)
{
    if (m_plan && unit > 0 && slot > 0 && slot <= kMaxSlots) {
        const tdaten2& plan = *m_plan;
        const bool yes = !ask || ConfirmYesNo("Die Verplanung von \r" + FormatUnitShortText(plan, unit) +
                                              "\rin der Stunde " + FormatSlotShortLabel(plan, slot) + " verbieten?");
        if (yes && IsUnitInPoolViaCoupling(unit, 6))
            if (TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit)))) {
                // The ban is kept in the lead unit's record and so holds for the whole coupling.
                IncludeSetMember(slot, r->Verboten);
                // Without recalculation the ban is only noted and the possibilities stay as they
                // are, so a caller can set several bans and recalculate once.
                if (recalculate) {
                    RecalculatePossibilities();
                    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
                }
            }
    }
    // Sent in every case, even when the question was answered with no or the unit is not in the
    // pool.
    BroadcastFormMessage(MsgSetzverbote, 0, 0);
}

// Only deletes the ban. The possibilities are not recalculated and no message is sent; both are
// left to the caller.
void Tpool::RemoveBan(int unit, std::size_t slot)
{
    if (m_plan && unit > 0 && slot > 0 && slot <= kMaxSlots && IsUnitInPoolViaCoupling(unit, 6))
        if (TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit))))
            ExcludeSetMember(slot, r->Verboten);
}

void Tpool::RemoveAllBans()
{
    // The mask 6 lets a record pass when either bit 2 or bit 4 of its mark is set, the same mask
    // as in CollectBans.
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && (r->Poolmarke & 6) != 0)
            ClearSet(r->Verboten);
}

void Tpool::CollectBans()
{
    // The list is built anew each time, ordered by unit and then by slot, and ends at kMaxVerbote
    // entries. Bans sit in lead units' records, so the lead unit stands for its coupling.
    m_verbote.clear();
    if (!m_plan)
        return;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        const TUeRec* r = m_einheiten[u].get();
        if (!r || (r->Poolmarke & 6) == 0)
            continue;
        for (std::size_t s = 1; s <= m_plan->SlotZahl && m_verbote.size() < kMaxVerbote; ++s)
            if (IsSetMember(s, r->Verboten))
                m_verbote.emplace_back(static_cast<std::uint16_t>(u), static_cast<std::uint8_t>(s));
    }
}

// --- sequence lists, log, best sequence ---

void Tpool::AddSequenceEntry(std::size_t level, std::uint16_t slotBelow, std::int32_t newUnit, std::int32_t unitBelow,
                             std::uint16_t newSlot)
{
    // The lists exist for levels 1 to kMaxStufen; anything else is ignored, as it would index past
    // them or hit the unused level 0.
    if (level == 0 || level > kMaxStufen)
        return;
    m_setzfolge[level].push_back(TSetzFolgeEintrag{slotBelow, newSlot, unitBelow, newUnit});
    // The entry was appended just above, so the size of the list is its number counted from 1, as
    // FormatSequenceEntry expects.
    if (Protokoll && m_plan)
        m_ablaufprotokoll.push_back("Eintrag Stufe " + std::to_string(level) + " Nr. " +
                                    std::to_string(m_setzfolge[level].size()) + "  :" +
                                    FormatSequenceEntry(level, m_setzfolge[level].size()) + ";");
}

void Tpool::ClearSequenceLevel(std::size_t level)
{
    if (level == 0 || level > kMaxStufen)
        return;
    m_setzfolge[level].clear();
    if (Protokoll)
        m_ablaufprotokoll.push_back("L\xF6schen Stufe " + std::to_string(level));
}

bool Tpool::IsSequenceEntryKnown(std::size_t level, std::uint16_t slotBelow, std::int32_t newUnit,
                                 std::int32_t unitBelow, std::uint16_t newSlot) const
{
    if (level == 0 || level > kMaxStufen)
        return false;
    for (const TSetzFolgeEintrag& e : m_setzfolge[level]) {
        if (e.SlotUnten == slotBelow && e.EinheitUnten == unitBelow && e.SlotNeu == newSlot && e.EinheitNeu == newUnit)
            return true;
        // The order of the two steps does not matter, since both lead to the same two lessons. If
        // unit 5 in slot 3 followed by unit 8 in slot 12 is stored, 8 in 12 followed by 5 in 3 is
        // known too.
        if (e.SlotUnten == newSlot && e.EinheitUnten == newUnit && e.SlotNeu == slotBelow && e.EinheitNeu == unitBelow)
            return true;
    }
    return false;
}

std::string Tpool::FormatSequenceEntry(std::size_t level, std::size_t index) const
{
    // The index counts from 1, as in the protocol; anything out of range gives an empty text.
    if (!m_plan || level == 0 || level > kMaxStufen || index == 0 || index > m_setzfolge[level].size())
        return {};
    const TSetzFolgeEintrag& e = m_setzfolge[level][index - 1];
    const tdaten2& plan = *m_plan;
    return std::to_string(e.EinheitUnten) + "=" + FormatUnitText(plan, e.EinheitUnten) + " " +
           FormatSlotShortLabel(plan, e.SlotUnten) + " " + std::to_string(e.EinheitNeu) + "=" +
           FormatUnitText(plan, e.EinheitNeu) + " " + FormatSlotShortLabel(plan, e.SlotNeu);
}

void Tpool::LogPlacement(int unit, std::size_t slot, int mode)
{
    // When the log is full, new entries are dropped and the oldest stay.
    if (m_setzprotokoll.size() >= kMaxSetzprotokoll || !m_plan)
        return;
    TSetzprotokollEintrag entry;
    entry.Einheit = unit;
    entry.Slot = static_cast<std::uint8_t>(slot);
    entry.Modus = static_cast<std::uint8_t>(mode);
    // Special entries with negative numbers, and units without a pool record, are logged with
    // unit, slot and mode only.
    if (const TUeRec* r = unit > 0 ? UnitRecord(leadUnit(static_cast<std::size_t>(unit))) : nullptr) {
        entry.Bewertung = slot <= kMaxSlots ? r->Bew[slot].Wert[bew::Klassenfolge] : 0;
        entry.Verdraengung = slot >= 1 && slot <= kMaxSlots ? r->RateDisplacement(slot) : 0;
        entry.Moeglich = r->Moeglich;
    }
    m_setzprotokoll.push_back(entry);
}

std::string Tpool::FormatPlacementLog(std::size_t n) const
{
    if (!m_plan || n == 0 || n > m_setzprotokoll.size())
        return {};
    const TSetzprotokollEintrag& e = m_setzprotokoll[n - 1];
    return std::to_string(n) + " : " + FormatUnitText(*m_plan, e.Einheit) + " " +
           FormatSlotShortLabel(*m_plan, e.Slot) + "  Modus:" + std::to_string(e.Modus) +
           "  Bew:" + std::to_string(e.Bewertung) + "  Verdr.:" + std::to_string(e.Verdraengung) +
           "  M\xF6gl:" + FormatSlotSet(*m_plan, e.Moeglich);
}

std::int32_t Tpool::CountStackPlacements(const TStufenStapel& stack, std::int32_t depth) const
{
    if (!m_plan || depth < 0)
        return 0;
    const tdaten2& plan = *m_plan;
    // Counts a unit's block size, at least 1; a unit no longer in the pool adds nothing.
    const auto hours = [&](std::int32_t unit) {
        return unit > 0 && IsUnitInPoolViaCoupling(unit, 2) ? std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)))
                                                            : 0;
    };
    std::int32_t sum = 0;
    for (std::int32_t l = 1; l <= std::min<std::int32_t>(depth, kMaxStufen); ++l) {
        const TStufe& e = stack[static_cast<std::size_t>(l)];
        // The sum is a measure for comparing stacks, not a plain count of hours, as each forced
        // placement adds 1 besides its hours. A double lesson with two forced single hours gives 2
        // + 2 + 1 + 1 = 6.
        sum += hours(e.Einheit) + e.Zwangzahl;
        for (std::size_t i = 1; i <= e.Zwangzahl; ++i)
            sum += hours(e.Zwang[i].Einheit);
    }
    return sum;
}

void Tpool::KeepBestSequence()
{
    if (!m_notfallliste)
        return;
    // Only a strictly larger total replaces the kept sequence, so among equals the earliest
    // remains.
    if (CountStackPlacements(m_stapel, m_stapeltiefe) > CountStackPlacements(m_notfallliste->Eintraege,
                                                                             m_notfallliste->Anzahl)) {
        // The stack is copied whole, so backtracking afterwards does not change the kept sequence.
        m_notfallliste->Eintraege = m_stapel;
        m_notfallliste->Anzahl = m_stapeltiefe;
    }
}

// --- problem reports ---

bool Tpool::IsProblemStored(const TPoolProblem& entry) const
{
    for (std::size_t i = 1; i <= m_gespeicherteProbleme.Anzahl; ++i) {
        const TPoolProblem& s = m_gespeicherteProbleme.Eintraege[i];
        // A problem without a class (0) matches a stored one of the same kind and unit for any
        // class; otherwise the class must agree too.
        if (s.Art == entry.Art && s.Einheit == entry.Einheit && (entry.Klasse == 0 || s.Klasse == entry.Klasse))
            return true;
    }
    return false;
}

void Tpool::StoreProblem(const TPoolProblem& entry)
{
    // Known problems and those beyond the limit are dropped without notice.
    if (m_gespeicherteProbleme.Anzahl < kStoredPoolProblems && !IsProblemStored(entry))
        m_gespeicherteProbleme.Eintraege[++m_gespeicherteProbleme.Anzahl] = entry;
}

// Gathers the problems of the units, of the classes and of the current step into one protocol
// block. The plan must be set, as the texts are formatted from it; ShowPlacementProblems checks
// that first.
void Tpool::LogCurrentProblems()
{
    std::vector<std::string> texts;
    const auto collect = [&](const auto& list) {
        for (std::size_t i = 1; i <= list.Anzahl; ++i)
            texts.push_back(FormatPoolProblem(*m_plan, list.Eintraege[i]));
    };
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u])
            collect(m_einheiten[u]->Probleme);
    for (std::size_t k = 1; k < m_klassen.size(); ++k)
        if (m_klassen[k])
            collect(m_klassen[k]->Probleme);
    collect(m_probleme);
    // Only the current step's list is used up; the lists in the unit and class records are left
    // alone.
    m_probleme.Anzahl = 0;
    if (!texts.empty())
        AppendProblemProtocol(texts);
}

// Each block starts with the stack depth and ends with a dashed line. Without the protocol
// switched on nothing is written, unless always is set.
void Tpool::AppendProblemProtocol(const std::vector<std::string>& texts, bool always)
{
    if (!Protokoll && !always)
        return;
    m_problemprotokoll.push_back(std::to_string(m_stapeltiefe));
    m_problemprotokoll.insert(m_problemprotokoll.end(), texts.begin(), texts.end());
    m_problemprotokoll.push_back("------");
    if (!texts.empty())
        BroadcastFormMessage(MsgPoolProtokoll, 0, 0);
}

void Tpool::ShowPlacementProblems()
{
    if (!m_plan)
        return;
    if (Automatikzustand == 1) {
        // A run only logs its problems; the current ones are used up either way.
        if (Protokoll)
            LogCurrentProblems();
        else
            m_probleme.Anzahl = 0;
        return;
    }
    std::vector<TPoolProblem> shown;
    std::vector<std::string> lines;
    std::string text;
    const auto collect = [&](const auto& list) {
        for (std::size_t i = 1; i <= list.Anzahl; ++i) {
            const TPoolProblem& p = list.Eintraege[i];
            // Problems the user has stored are not shown again. Reaching the limit likewise keeps
            // the rest out of the window.
            if (IsProblemStored(p) || shown.size() >= kStoredPoolProblems)
                continue;
            shown.push_back(p);
            lines.push_back(FormatPoolProblem(*m_plan, p));
            // Each line begins with a line break, so the text can follow directly on a heading.
            text += "\r" + lines.back();
        }
    };
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u])
            collect(m_einheiten[u]->Probleme);
    for (std::size_t k = 1; k < m_klassen.size(); ++k)
        if (m_klassen[k])
            collect(m_klassen[k]->Probleme);
    collect(m_probleme);
    // Emptied before the early return below, so problems hidden as already stored do not turn up
    // again at the next step.
    m_probleme.Anzahl = 0;
    if (shown.empty())
        return;
    m_problemprotokoll.push_back(text);
    // Without a problem window the same text appears as a plain message, and nothing can be stored
    // from there.
    if (!automaticServices().ShowPoolProblemWindow) {
        ShowPlainMessage("Probleme beim Setzen" + text);
        return;
    }
    // "Zeigen" swaps the stored problems into the list and shows the window again; ticking the
    // check box stores the problems found now, whichever list was shown last.
    std::vector<std::string> listed = lines;
    for (;;) {
        switch (automaticServices().ShowPoolProblemWindow(listed)) {
        case PoolProblemChoice::Store:
            // Takes the problems found now and not the listed lines, which may be the stored ones
            // by this time.
            for (const TPoolProblem& p : shown)
                StoreProblem(p);
            return;
        case PoolProblemChoice::ShowStored:
            if (m_gespeicherteProbleme.Anzahl == 0) {
                ShowPlainMessage("Es sind keine Probleme gespeichert");
                // Continues the outer loop, not the switch, so the window opens again with the
                // list unchanged.
                continue;
            }
            listed = {"Gespeicherte Probleme", ""};
            for (std::size_t i = 1; i <= m_gespeicherteProbleme.Anzahl; ++i)
                listed.push_back(FormatPoolProblem(*m_plan, m_gespeicherteProbleme.Eintraege[i]));
            continue;
        case PoolProblemChoice::DeleteStored:
            // Once the stored problems are gone, nothing is filtered out, and the next step that
            // meets them shows them again.
            m_gespeicherteProbleme.Anzahl = 0;
            return;
        case PoolProblemChoice::Close:
            return;
        }
        return;
    }
}

void Tpool::ShowStoredProblems()
{
    // The plan is needed to format the entries, so without one the answer is the same as for an
    // empty store.
    if (!m_plan || m_gespeicherteProbleme.Anzahl == 0) {
        ShowPlainMessage("Es sind keine Problemmeldungen gespeichert!");
        return;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 1; i <= m_gespeicherteProbleme.Anzahl; ++i)
        lines.push_back(FormatPoolProblem(*m_plan, m_gespeicherteProbleme.Eintraege[i]));
    // The window is optional; if none is provided, the lines are joined into a plain message under
    // the same heading.
    if (automaticServices().ShowPoolLinesWindow) {
        automaticServices().ShowPoolLinesWindow(lines, "Gespeicherte Probleme");
        return;
    }
    std::string text = "Gespeicherte Probleme\r";
    for (const std::string& line : lines)
        text += "\r" + line;
    ShowPlainMessage(text);
}

} // namespace korva
