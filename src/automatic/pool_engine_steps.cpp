// The pool's steps: placing for the pool, the step stack with its alternatives, backtracking,
// resets, bans, the sequence lists that keep a run from trying the same pair of steps twice,
// the placement log, the forced placements that follow a step and the problem reports.

#include "automatic/pool_engine.h"

#include "placement/place_unit.h"
#include "placement/plan_removal.h"
#include "placement/pool_settings.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/message_boxes.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_entries.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_changes.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/selection_sets.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

using slots::sameCoupling;

namespace {

// The occupancy tests every pool placement passes: classes and teachers free, the block fits.
constexpr std::uint32_t kPlaceTests = SetzTest::Klassen | SetzTest::Lehrer | SetzTest::Block | SetzTest::PseudoBelegt;

bool teacherHoldsCouplingAt(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    const std::int16_t entry = slots::teacherEntryValue(plan, e->Lehrer, slot);
    return entry > 0 && sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

} // namespace

// --- placing for the pool ---

int Tpool::PlaceForPool(std::uint16_t klasse, int unit, int mode, bool, std::size_t slot)
{
    if (!m_plan || !m_plan->isValidSlot(slot))
        return 0;
    tdaten2& plan = *m_plan;
    int placed = 0;
    if (unit > 0) {
        const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
        // As placing by hand does, the last block of a unit is limited to its open hours
        // (7 hours in blocks of 3 end with a single).
        int block = std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)));
        if (e && e->Wochenstunden > e->Verplant)
            block = std::min(block, e->Wochenstunden - e->Verplant);
        // The occupancy test runs even for forced placements: a record computed before the
        // other placements of the same pass must never make a lesson overwrite another.
        if (e && e->Wochenstunden - e->Verplant >= block &&
            CanPlaceUnitAtSlot(plan, kPlaceTests, unit, static_cast<std::uint8_t>(slot)) &&
            PlaceUnitBlock(plan, static_cast<std::size_t>(unit), slot, static_cast<std::uint8_t>(block), programState().UndoPosition,
                           kPlacePool, false)) {
            placed = block;
            const std::size_t lead = leadUnit(static_cast<std::size_t>(unit));
            IncludeSetMember(lead, m_beruehrt);
            if (TUeRec* r = UnitRecord(lead))
                r->VerplantAmTag[plan.SlotTag[slot]] =
                    static_cast<std::uint8_t>(r->VerplantAmTag[plan.SlotTag[slot]] + block);
            RecordStepMarks(unit, slot, mode, block);
        }
    } else if ((unit == -2 || unit == -13) && plan.schoolClass(klasse) && plan.Klassen[klasse]->Plan[slot] == 0) {
        if (SetSpecialEntry(plan, static_cast<std::uint8_t>(slot), kPlanKindClass, true, unit, klasse))
            placed = 1;
    }
    if (Automatikzustand == 1 && Protokoll)
        AddProtocolLine("Stufe:" + std::to_string(m_stapeltiefe) + " Verplane: " + FormatUnitShortText(plan, unit) +
                        "  " + FormatSlotLabel(plan, slot) + "  Erfolg=" + std::to_string(placed));
    return placed;
}

void Tpool::RecordStepMarks(int unit, std::size_t slot, int mode, int block)
{
    const tdaten2& plan = *m_plan;
    const std::size_t d = plan.SlotTag[slot];
    for (int i = 0; i < block; ++i) {
        const std::size_t t = plan.slotAt(d, plan.SlotStunde[slot] + static_cast<std::size_t>(i));
        if (!t || m_schrittmarkenZahl >= kMaxSchrittmarken)
            continue;
        m_schrittmarken[++m_schrittmarkenZahl] =
            TSchrittmarke{unit, static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(mode == 1 ? 1 : 2), i == 0};
    }
}

std::vector<PlanGridPool::Placing> Tpool::Placings() const
{
    std::vector<Placing> placings;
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
    m_festgeschrieben.clear();
}

bool Tpool::PushStep(std::uint16_t klasse, std::int32_t unit, std::uint8_t nextSlot, std::int32_t nextUnit,
                     std::uint8_t slot, std::uint8_t position, std::int32_t undoPosition)
{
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
            const std::size_t i = r->FindSlotIndex(slot);
            e.Bewertung = m_art == 0 || i == 0 ? r->Bew[slot].Wert[bew::Klassenfolge] : r->Kandidaten[i].Bewertung;
        }
    if (m_stapeltiefe >= 2) {
        const TStufe& below = m_stapel[m_stapeltiefe - 1];
        AddSequenceEntry(m_stapeltiefe - 1u, below.Slot, unit, below.Einheit, slot);
    }
    ClearSequenceLevel(m_stapeltiefe);
    return true;
}

std::size_t Tpool::FindNextAlternative(std::uint16_t klasse, std::int32_t unit, std::int32_t& nextUnit,
                                       std::uint8_t& nextSlot, std::size_t slot) const
{
    nextUnit = 0;
    nextSlot = 0;
    if (m_art == 0) {
        const TKlRec* r = ClassRecord(klasse);
        if (!r || slot == 0 || slot > kMaxSlots)
            return 0;
        std::size_t p = 0;
        for (std::size_t i = 1; i <= r->Anzahl[slot] && p == 0; ++i)
            if (r->Liste[slot][i] == unit)
                p = i;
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
    if (p != 0 && p < r->Kandidatenzahl) {
        nextUnit = unit;
        nextSlot = static_cast<std::uint8_t>(r->Kandidaten[p + 1].Slot);
    }
    return p;
}

bool Tpool::PlaceAsStep(int klasse, int unit, int slot)
{
    return StepOnTop(static_cast<std::uint16_t>(std::max(0, klasse)), unit, static_cast<std::size_t>(std::max(0, slot)),
                     false);
}

bool Tpool::PlaceAsAutomaticStep(std::uint16_t klasse, int unit, std::size_t slot)
{
    return StepOnTop(klasse, unit, slot, true);
}

bool Tpool::PlaceCompletionStep(std::uint16_t klasse, int unit, std::size_t slot)
{
    if (!programState().PoolAktiv || !m_plan || unit <= 0 || slot == 0 || slot > m_plan->SlotZahl)
        return false;
    if (m_stapeltiefe >= kMaxStufen)
        CommitLowestLevel();
    const std::int32_t p0 = programState().UndoPosition;
    const bool placed = PlaceForPool(klasse, unit, poolmodus::Schritt, false, slot) > 0;
    if (placed) {
        PushStep(klasse, unit, 0, 0, static_cast<std::uint8_t>(slot), 1, p0);
        ++m_schrittzaehler;
    }
    if (programState().UndoRing && programState().UndoPosition != p0)
        MarkUndoGroupEnd(p0);
    return placed;
}

void Tpool::CommitLowestLevel()
{
    if (m_stapeltiefe == 0)
        return;
    // Level 1 belongs to the run when the run began on an empty stack.
    m_festgeschrieben.emplace_back(m_stapel[1], m_laufmarke == 0);
    for (std::size_t level = 1; level < m_stapeltiefe; ++level) {
        m_stapel[level] = m_stapel[level + 1];
        m_setzfolge[level] = std::move(m_setzfolge[level + 1]);
    }
    m_stapel[m_stapeltiefe] = TStufe{};
    m_setzfolge[m_stapeltiefe].clear();
    --m_stapeltiefe;
    if (m_laufmarke > 0)
        --m_laufmarke;
    if (m_startstufe > 0)
        --m_startstufe;
}

bool Tpool::StepOnTop(std::uint16_t klasse, int unit, std::size_t slot, bool automatic)
{
    if (!programState().PoolAktiv || !m_plan || unit <= 0 || slot == 0 || slot > m_plan->SlotZahl)
        return false;
    tdaten2& plan = *m_plan;
    // A step that the stack could not hold could not be taken back as one: it is refused.
    if (m_stapeltiefe >= kMaxStufen) {
        const std::string text = FullStackText();
        if (Automatikzustand == 0)
            ShowPlainMessage(text);
        else
            AppendProblemProtocol({text});
        return false;
    }
    const std::int32_t p0 = programState().UndoPosition;
    ClearStepMarks();
    ClearSet(m_beruehrt);
    std::int32_t nextUnit = 0;
    std::uint8_t nextSlot = 0;
    const std::size_t position = FindNextAlternative(klasse, unit, nextUnit, nextSlot, slot);
    m_probleme.Anzahl = 0;
    if (automatic) {
        m_schrittZwangZahl = 0;
        LogPlacement(unit, slot, 0);
    }
    const bool placed = PlaceForPool(klasse, unit, poolmodus::Schritt, false, slot) > 0;
    if (placed) {
        PushStep(klasse, unit, nextSlot, nextUnit, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(position),
                 p0);
        ++m_schrittzaehler;
    }
    bool problems = false;
    NotePlanChange(placed ? static_cast<std::size_t>(unit) : 0, 0, 0, problems, false, 0, slot);
    bool forcedOk = true;
    if (placed && !problems)
        forcedOk = ApplyForcedPlacements();
    else
        ShowPlacementProblems();
    if (programState().UndoRing && programState().UndoPosition != p0)
        MarkUndoGroupEnd(p0);
    const bool ok = placed && !problems && forcedOk;
    if (automatic) {
        if (placed) {
            TStufe& top = m_stapel[m_stapeltiefe];
            const std::size_t n = std::min<std::size_t>({kMaxStufenZwang, m_schrittZwangZahl, kMaxSchrittZwang});
            top.Zwangzahl = static_cast<std::uint8_t>(n);
            top.ZwangSumme = 0;
            for (std::size_t i = 1; i <= n; ++i) {
                top.Zwang[i] = m_schrittZwang[i];
                top.ZwangSumme += m_schrittZwang[i].Bewertung;
            }
        }
        KeepBestSequence();
        return ok;
    }
    BroadcastFormMessage(MsgPoolSchritt, 0, 0);
    ProposeNextPlacement(klasse);
    const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
    if (placed && e && plan.schoolClass(e->Klasse) && plan.Klassen[e->Klasse]->Plan[slot] > 0) {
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
                         static_cast<std::int32_t>(programState().PoolSetzTests));
    return ok;
}

// --- backtracking ---

bool Tpool::Backtrack(int mode)
{
    if (!programState().PoolAktiv || !m_plan)
        return false;
    ++m_rueckzaehler;
    return m_art == 0 ? BacktrackClassPool(mode) : BacktrackUnitPool(mode);
}

// After undoing the step on top of the stack: take the next alternative of that step (its place
// p among count), or drop the level; says whether the level below is to be undone too.
bool Tpool::StepBackOneLevel(int& mode, std::size_t p, std::size_t count, const char* backLine,
                             std::size_t& alternative)
{
    if (mode == -1) {
        AddProtocolLine(backLine);
        --m_stapeltiefe;
        mode = 0;
        return m_stapeltiefe > 0;
    }
    if (p < count) {
        alternative = p + 1;
        return false;
    }
    --m_stapeltiefe;
    mode = -2;
    return m_stapeltiefe > 0;
}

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
        if (e.Klasse == 0 || !r)
            break;
        AddProtocolLine("Undo  " + std::to_string(m_stapeltiefe) + "/" + FormatUnitText(*m_plan, e.Einheit) + "  " +
                        FormatSlotLabel(*m_plan, e.Slot));
        UndoStepAndRefresh(*m_plan, e.Klasse);
        std::size_t count = 10;
        std::size_t p = 0;
        if (e.Slot != 0) {
            count = r->Anzahl[e.Slot];
            for (std::size_t i = 1; i <= count && p == 0; ++i)
                if (r->Liste[e.Slot][i] == e.Einheit)
                    p = i;
        }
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
    top.Einheit = 0;
    --m_stapeltiefe;
    if (unit < 1)
        return false;
    return automatic ? PlaceAsAutomaticStep(klasse, unit, slot) : PlaceAsStep(klasse, unit, static_cast<int>(slot));
}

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
        if (e.Einheit <= 0 || !IsUnitInPoolViaCoupling(e.Einheit, 2))
            break;
        const TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(e.Einheit)));
        AddProtocolLine("Undo  " + std::to_string(m_stapeltiefe) + "/" + FormatUnitText(*m_plan, e.Einheit) + "  " +
                        FormatSlotLabel(*m_plan, e.Slot));
        UndoStepAndRefresh(*m_plan, m_plan->Einheiten[static_cast<std::size_t>(e.Einheit)]->Klasse);
        const std::size_t count = r->Kandidatenzahl;
        const std::size_t p = r->FindSlotIndex(e.Slot);
        if (p == 0)
            mode = -1;
        if (mode == -2 && p < count)
            mode = 0;
        again = StepBackOneLevel(mode, p, count, "Stufe Zur\xFC" "ck", alternative);
    }
    if (m_stapeltiefe == 0 || alternative == 0)
        return false;
    TStufe& top = m_stapel[m_stapeltiefe];
    const std::uint16_t klasse = top.Klasse;
    const std::int32_t unit = top.Einheit;
    const TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit)));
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
    if (!m_plan)
        return true;
    const tdaten2& plan = *m_plan;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        const TUeRec* r = m_einheiten[u].get();
        if (!r || r->Poolmarke != 2)
            continue;
        const TEinheit& e = *plan.Einheiten[u];
        if (e.Verplant >= e.Wochenstunden)
            continue;
        if (m_art != 0)
            return false;
        bool reaches = false;
        ForEachRingUnit(plan, u, [&](std::size_t ring) {
            const std::size_t k = plan.Einheiten[ring]->Klasse;
            reaches = m_gewaehlteKlassenZahl == 1 ? k == klasse : IsSetMember(k, m_gewaehlteKlassen);
            return !reaches;
        });
        if (reaches)
            return false;
    }
    return true;
}

void Tpool::TakeOutLevelPlacements(const TStufe& level)
{
    tdaten2& plan = *m_plan;
    const auto takeOut = [&](std::int32_t unit, std::size_t slot) {
        if (unit <= 0 || !plan.unit(static_cast<std::size_t>(unit)) || !plan.isValidSlot(slot))
            return;
        const int block = std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)));
        for (int i = 0; i < block; ++i) {
            const std::size_t s = plan.slotAt(plan.SlotTag[slot], plan.SlotStunde[slot] + static_cast<std::size_t>(i));
            if (s != 0 && IsUnitPlacedAt(plan, static_cast<std::size_t>(unit), s))
                RemoveCouplingAtSlot(plan, static_cast<std::size_t>(unit), s, i == block - 1, i == 0);
        }
    };
    for (std::size_t i = std::min<std::size_t>(level.Zwangzahl, kMaxStufenZwang); i >= 1; --i)
        takeOut(level.Zwang[i].Einheit, level.Zwang[i].Slot);
    takeOut(level.Einheit, level.Slot);
}

void Tpool::TakeOutCommittedLevels(bool runOnly)
{
    if (!m_plan)
        return;
    for (auto it = m_festgeschrieben.rbegin(); it != m_festgeschrieben.rend(); ++it)
        if (!runOnly || it->second)
            TakeOutLevelPlacements(it->first);
    std::erase_if(m_festgeschrieben, [&](const auto& entry) { return !runOnly || entry.second; });
}

void Tpool::TakeBackRun()
{
    if (!m_plan)
        return;
    TakeBackTo(m_undoAutomatik, m_laufmarke);
    TakeOutCommittedLevels(true);
    m_startstufe = std::min(m_startstufe, m_stapeltiefe);
}

bool Tpool::TakeBackTo(std::int32_t mark, std::size_t level)
{
    if (!m_plan)
        return false;
    bool reached = true;
    while (programState().UndoRing && programState().UndoPosition != mark) {
        const std::int32_t before = programState().UndoPosition;
        UndoLastStep(*m_plan, mark);
        if (programState().UndoPosition == before) {
            reached = false;
            break;
        }
    }
    level = std::min<std::size_t>(level, m_stapeltiefe);
    // The ring keeps only the newest records, and a position that came round again looks like
    // the mark: what the levels placed and the undo did not reach is taken out directly.
    for (std::size_t l = m_stapeltiefe; l > level; --l)
        TakeOutLevelPlacements(m_stapel[l]);
    for (std::size_t l = level + 1; l <= kMaxStufen; ++l)
        m_stapel[l] = TStufe{};
    m_stapeltiefe = static_cast<std::uint16_t>(level);
    return reached;
}

void Tpool::TakeBackToLevel(std::size_t level)
{
    // Each level's placements begin at the undo position it recorded.
    if (level < m_stapeltiefe)
        TakeBackTo(m_stapel[level + 1].UndoPosition, level);
}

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
    if (!programState().PoolAktiv || !m_plan)
        return;
    std::string question = "Wirklich alle Poolverplanungen ";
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
    TakeBackTo(mark, keep);
    // Levels the stack committed lie below it: those of the run, or all of them for the pool.
    if (mark == m_undoStart)
        TakeOutCommittedLevels(false);
    else if (mark == m_undoAutomatik)
        TakeOutCommittedLevels(true);
    RecalculatePossibilities();
    BuildUrgentList();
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
                IncludeSetMember(slot, r->Verboten);
                if (recalculate) {
                    RecalculatePossibilities();
                    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
                }
            }
    }
    BroadcastFormMessage(MsgSetzverbote, 0, 0);
}

void Tpool::RemoveBan(int unit, std::size_t slot)
{
    if (m_plan && unit > 0 && slot > 0 && slot <= kMaxSlots && IsUnitInPoolViaCoupling(unit, 6))
        if (TUeRec* r = UnitRecord(leadUnit(static_cast<std::size_t>(unit))))
            ExcludeSetMember(slot, r->Verboten);
}

void Tpool::RemoveAllBans()
{
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && (r->Poolmarke & 6) != 0)
            ClearSet(r->Verboten);
}

void Tpool::CollectBans()
{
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
    if (level == 0 || level > kMaxStufen)
        return;
    m_setzfolge[level].push_back(TSetzFolgeEintrag{slotBelow, newSlot, unitBelow, newUnit});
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
        if (e.SlotUnten == newSlot && e.EinheitUnten == newUnit && e.SlotNeu == slotBelow && e.EinheitNeu == unitBelow)
            return true;
    }
    return false;
}

std::string Tpool::FormatSequenceEntry(std::size_t level, std::size_t index) const
{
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
    if (m_setzprotokoll.size() >= kMaxSetzprotokoll || !m_plan)
        return;
    TSetzprotokollEintrag entry;
    entry.Einheit = unit;
    entry.Slot = static_cast<std::uint8_t>(slot);
    entry.Modus = static_cast<std::uint8_t>(mode);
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
    const auto hours = [&](std::int32_t unit) {
        return unit > 0 && IsUnitInPoolViaCoupling(unit, 2) ? std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)))
                                                            : 0;
    };
    std::int32_t sum = 0;
    for (std::int32_t l = 1; l <= std::min<std::int32_t>(depth, kMaxStufen); ++l) {
        const TStufe& e = stack[static_cast<std::size_t>(l)];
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
    if (CountStackPlacements(m_stapel, m_stapeltiefe) > CountStackPlacements(m_notfallliste->Eintraege,
                                                                             m_notfallliste->Anzahl)) {
        m_notfallliste->Eintraege = m_stapel;
        m_notfallliste->Anzahl = m_stapeltiefe;
    }
}

// --- forced placements ---

void Tpool::RecordForced(std::size_t unit, std::size_t slot, TAuswahlMenge& forcedUnits)
{
    const std::size_t lead = leadUnit(unit);
    if (Automatikzustand != 0) {
        ++m_schrittZwangZahl;
        if (m_schrittZwangZahl <= kMaxSchrittZwang) {
            std::int32_t rating = 0;
            if (const TUeRec* r = UnitRecord(lead)) {
                const std::size_t i = r->FindSlotIndex(slot);
                rating = m_art == 0 || i == 0 ? r->Bew[slot].Wert[bew::Klassenfolge] : r->Kandidaten[i].Bewertung;
            }
            m_schrittZwang[m_schrittZwangZahl] =
                TZwangSetzung{static_cast<std::uint16_t>(unit), static_cast<std::uint8_t>(slot), rating};
        } else {
            m_schrittZwangZahl = kMaxSchrittZwang; // counted on, kept up to the list's size
        }
    }
    IncludeSetMember(lead, forcedUnits);
}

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
    if (!CanPlaceUnitAtSlot(plan, programState().PoolSetzTests, static_cast<std::int32_t>(unit), static_cast<std::uint8_t>(slot)) ||
        !IsSlotAllowedByPartitions(lead, slot))
        return false;
    if (programState().Settings.mitvbew) {
        std::int32_t distribution = r->Verteilungsnote;
        std::int32_t teacher = 0;
        bool neighbourDays = false;
        bool longAfternoon = false;
        RateUnitPlacement(plan, lead, slot, distribution, teacher, neighbourDays, longAfternoon, 0, false, false);
        r->Verteilungsnote = distribution;
        if (std::abs(distribution) > std::abs(placementServices().PoolBewertungsgrenze))
            return false;
        if (neighbourDays && r->LetzterBlock && programState().Settings.ZweiTage > 9)
            return false;
    }
    return true;
}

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
        ClearClassForcedSlots(unit, slot);
        if (TUeRec* r = UnitRecord(leadUnit(unit)))
            ExcludeSetMember(slot, r->Zwang);
    }
    return result;
}

void Tpool::CollectConditionForcings(std::size_t unit, std::size_t slot)
{
    m_zwangBedingungen.Eintraege.clear();
    if (!m_plan || !m_plan->unit(unit) || !m_plan->isValidSlot(slot))
        return;
    const tdaten2& plan = *m_plan;
    std::uint16_t number = plan.Einheiten[unit]->Bedingung;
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
        const auto consider = [&](std::size_t i, int q) {
            const std::size_t u = b->Einheiten[i];
            if (u == 0 || q < 1)
                return;
            const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(q));
            if (t && !teacherHoldsCouplingAt(plan, u, t) && CanPlaceUnitForPool(plan, programState().PoolSetzTests, u, t))
                list.emplace_back(static_cast<std::uint16_t>(u), static_cast<std::uint8_t>(t));
        };
        for (std::size_t i = p + 1; i <= last; ++i)
            consider(i, period + static_cast<int>(i - p));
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
            if (IsUnitPlacedOnDay(plan, u, d))
                return;
            const int n = r->MoeglichVorm[d] + r->MoeglichNachm[d];
            if (n == 0)
                return;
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
        if ((code & kFormPairEnd) && p > 1)
            neighbour = plan.slotAt(d, p - 1);
        else if (code & kFormPairStart)
            neighbour = plan.slotAt(d, p + 1);
        if (neighbour == 0)
            continue;
        const std::int16_t entry = k.Plan[neighbour];
        if (entry > 0 && IsUnitInPoolViaCoupling(entry, 2))
            m_zwangTagescodes.Eintraege.emplace_back(static_cast<std::uint16_t>(entry), static_cast<std::uint8_t>(t));
    }
}

void Tpool::ApplyAdjacencyForcings(std::size_t unit, std::size_t slot, TSlotSet& changedSlots,
                                   TAuswahlMenge& forcedUnits)
{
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
            IncludeSetMember(t, r->Mittagspausen);
            ++r->Mittag1[d];
            ++r->Mittag2[d];
            return true;
        };
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            const int lastMorning = programState().NoonLastMorning[d] != 0 ? programState().NoonLastMorning[d] : plan.Tage[d].Vormittagsende;
            const int firstAfternoon =
                programState().NoonFirstAfternoon[d] != 0 ? programState().NoonFirstAfternoon[d] : plan.Tage[d].Vormittagsende + 1;
            const std::size_t before = firstAfternoon > 1 ? plan.slotAt(d, static_cast<std::size_t>(firstAfternoon - 1)) : 0;
            const std::size_t first = plan.slotAt(d, static_cast<std::size_t>(firstAfternoon));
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
            if (!afternoon || r->Mittag2[d] >= length)
                continue;
            if (r->Mittag1[d] < length) {
                AddPoolProblemEntry(m_probleme, 20, 0, klasse, d, 0, 0);
                return false;
            }
            if (r->Mittag1[d] > length)
                continue;
            std::vector<std::size_t> run;
            for (int q = lastMorning; q <= firstAfternoon + k.MittagspauseMax - 1 && static_cast<int>(run.size()) < length;
                 ++q) {
                const std::size_t t = q >= 1 ? plan.slotAt(d, static_cast<std::size_t>(q)) : 0;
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

bool Tpool::ApplyForcedPlacementsOnce(TAuswahlMenge& forcedUnits, TAuswahlMenge& changedClasses, bool& placed,
                                      TSlotSet& changedSlots)
{
    tdaten2& plan = *m_plan;
    placed = false;
    bool result = ExecuteForcedList(placed, changedSlots, forcedUnits, m_zwangBedingungen);
    if (programState().Settings.Mittagstest && !ApplyLunchBreaks())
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
                if (u == 0) {
                    ShowPlainMessage("Programmfehler A5");
                    return result;
                }
                if (CanForcePlacement(klasse, u, forcedUnits, s) &&
                    PlaceForPool(static_cast<std::uint16_t>(klasse), u, poolmodus::ZwangKlasse, true, s) > 0) {
                    ClearClassForcedSlots(u, s);
                    RecordForced(u, s, forcedUnits);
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
                if (TUeRec* ur = UnitRecord(u))
                    ExcludeSetMember(s, ur->Zwang);
            } else if (IsSetMember(s, r->Freibleiben)) {
                if (PlaceForPool(static_cast<std::uint16_t>(klasse), -2, poolmodus::Freistunde, true, s) > 0) {
                    ExcludeSetMember(s, r->Freibleiben);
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
    if (programState().Settings.Mittagstest && !ApplyLunchBreaks())
        result = false;
    return result;
}

bool Tpool::ApplyForcedPlacements()
{
    if (!programState().PoolAktiv || !m_plan)
        return false;
    const TAuswahlMenge removedUnits;
    const TSlotSet removedSlots;
    bool collected = false;
    m_schrittZwangZahl = 0;
    bool ok = true;
    bool placed = false;
    do {
        TAuswahlMenge forcedUnits;
        TAuswahlMenge changedClasses;
        TSlotSet changedSlots;
        ok = ApplyForcedPlacementsOnce(forcedUnits, changedClasses, placed, changedSlots);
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

// --- problem reports ---

bool Tpool::IsProblemStored(const TPoolProblem& entry) const
{
    for (std::size_t i = 1; i <= m_gespeicherteProbleme.Anzahl; ++i) {
        const TPoolProblem& s = m_gespeicherteProbleme.Eintraege[i];
        if (s.Art == entry.Art && s.Einheit == entry.Einheit && (entry.Klasse == 0 || s.Klasse == entry.Klasse))
            return true;
    }
    return false;
}

void Tpool::StoreProblem(const TPoolProblem& entry)
{
    if (m_gespeicherteProbleme.Anzahl < kStoredPoolProblems && !IsProblemStored(entry))
        m_gespeicherteProbleme.Eintraege[++m_gespeicherteProbleme.Anzahl] = entry;
}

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
    m_probleme.Anzahl = 0;
    if (!texts.empty())
        AppendProblemProtocol(texts);
}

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
            if (IsProblemStored(p) || shown.size() >= kStoredPoolProblems)
                continue;
            shown.push_back(p);
            lines.push_back(FormatPoolProblem(*m_plan, p));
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
    m_probleme.Anzahl = 0;
    if (shown.empty())
        return;
    m_problemprotokoll.push_back(text);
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
            for (const TPoolProblem& p : shown)
                StoreProblem(p);
            return;
        case PoolProblemChoice::ShowStored:
            if (m_gespeicherteProbleme.Anzahl == 0) {
                ShowPlainMessage("Es sind keine Probleme gespeichert");
                continue;
            }
            listed = {"Gespeicherte Probleme", ""};
            for (std::size_t i = 1; i <= m_gespeicherteProbleme.Anzahl; ++i)
                listed.push_back(FormatPoolProblem(*m_plan, m_gespeicherteProbleme.Eintraege[i]));
            continue;
        case PoolProblemChoice::DeleteStored:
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
    if (!m_plan || m_gespeicherteProbleme.Anzahl == 0) {
        ShowPlainMessage("Es sind keine Problemmeldungen gespeichert!");
        return;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 1; i <= m_gespeicherteProbleme.Anzahl; ++i)
        lines.push_back(FormatPoolProblem(*m_plan, m_gespeicherteProbleme.Eintraege[i]));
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
