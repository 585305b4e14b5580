// The pool engine: building and closing a pool, the questions of the plan grids, the service
// routines of the records, the class groups and partitions of a class pool, keeping the pool
// current after a change, and the choice of the next placement.

#include "automatic/pool_engine.h"

#include "placement/place_unit.h"
#include "placement/placement_state.h"
#include "placement/placing_state.h"
#include "placement/plan_removal.h"
#include "placement/pool_settings.h"
#include "placement/pupil_slots.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/message_boxes.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/settings_helpers.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/undo_ring.h"
#include "plandata/week_distribution.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

using slots::sameCoupling;

Tpool* Pool = nullptr;
ShownClassQuery PoolShownClass = nullptr;
PoolProblemWindow ShowPoolProblemWindow;
PoolLinesWindow ShowPoolLinesWindow;

namespace {

TSlotSet gEdgeSlots;
std::array<std::uint8_t, kMaxKlassen + 1> gClassAfternoons{};
std::array<std::array<std::uint8_t, kMaxTage + 1>, kMaxKlassen + 1> gClassAfternoonDays{};
std::array<std::uint8_t, kMaxLehrer + 1> gTeacherAfternoons{};
std::array<std::array<std::uint8_t, kMaxTage + 1>, kMaxLehrer + 1> gTeacherAfternoonDays{};
std::array<std::array<std::uint64_t, 101>, 2> gTimingCounters{};

// Blocks of the unit starting at the slot: the slot and the following periods of its day.
void addBlockSlots(const tdaten2& plan, std::size_t unit, std::size_t slot, TSlotSet& set)
{
    if (!plan.isValidSlot(slot))
        return;
    const int block = std::max(1, GetUnitBlockSize(plan, unit));
    const std::size_t d = plan.SlotTag[slot];
    for (int i = 0; i < block; ++i)
        if (const std::size_t t = plan.slotAt(d, plan.SlotStunde[slot] + static_cast<std::size_t>(i)))
            IncludeSetMember(t, set);
}

// A slot of the set lies on the slot's day within `reach` periods of it.
bool isNearSet(const tdaten2& plan, std::size_t slot, int reach, const TSlotSet& set)
{
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    for (int q = std::max(1, p - reach); q <= p + reach; ++q)
        if (const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(q)))
            if (IsSetMember(t, set))
                return true;
    return false;
}

// Every member of a is a member of b.
bool isSubset(const TAuswahlMenge& a, const TAuswahlMenge& b)
{
    for (std::size_t i = 0; i < TAuswahlMenge::kWords; ++i)
        if ((a.words[i] & ~b.words[i]) != 0)
            return false;
    return true;
}

} // namespace

// --- problem texts ---

std::string FullStackText()
{
    return "Es sind bereits " + std::to_string(kMaxStufen) + " Stufen gesetzt.\rWeitere Schritte sind nicht m\xF6glich.\r"
           "Mit \"Setzungen \xFC" "bernehmen und Pool schlie\xDF" "en\" die Stufen \xFC" "bernehmen und die offenen Einheiten "
           "in einem neuen Pool setzen.";
}

std::string FormatPoolProblem(const tdaten2& plan, const TPoolProblem& e)
{
    const tkla2* k = plan.schoolClass(e.Klasse);
    const std::string klasse = k ? std::string(k->Kuerzel) : std::string();
    const std::string unit = FormatUnitText(plan, e.Einheit);
    const auto day = [&](std::size_t d) {
        return d >= 1 && d <= kMaxTage ? std::string(plan.Tage[d].Name) : std::string();
    };
    const std::string v1 = std::to_string(e.Wert1);
    const std::string v2 = std::to_string(e.Wert2);
    const std::string ort = std::to_string(e.Ort);
    // Each text is the problem as the engine names it; the sentence after it says what the planner can change.
    const auto weekday = [&] { return GetWeekdayAbbreviation(static_cast<std::uint8_t>(e.Ort)); };
    switch (e.Art) {
    case 1:
        return "Zu wenig Setzm\xF6gl. f\xFCr " + unit + " : nur " + v1 + " statt " + ort +
               ". Sperrzeiten von Klasse, Lehrer oder Raum lockern oder die Stundenzahl der Einheit verringern.";
    case 12:
        return klasse + " : Zu wenig M\xF6glichkeiten (Einheiten) f\xFCr " + weekday() + " : nur " + v1 + " statt " + v2 +
               ". Sperrzeiten der Klasse oder der Lehrer an diesem Tag lockern.";
    case 13:
        return klasse + " : Keine Einheit f\xFCr " + FormatSlotShortLabel(plan, e.Ort) +
               " gefunden. Die Stunde f\xFCr die Klasse sperren oder die Sperrzeiten der Lehrer lockern.";
    case 14:
        return klasse + " : Zu wenig Randstundenmgl. : nur " + v1 + " statt " + ort + ". Das Zieldeputat der Klasse (" +
               std::to_string(k ? k->Zieldeputat : 0) + ") oder ihre erlaubten Stunden (Sperren, L\xFC" "cken) \xE4ndern.";
    case 15:
        return klasse + " : Keine Einheit f\xFCr " + FormatSlotShortLabel(plan, e.Ort) +
               " nach erzwungenen Setzungen. Erzwungene Setzungen zur\xFC" "cknehmen oder Sperrzeiten lockern.";
    case 16:
        return klasse + " Randstundenproblem nach erzwungenen Setzungen: " + FormatSlotLabel(plan, e.Wert2) +
               ". Erzwungene Setzungen zur\xFC" "cknehmen oder das Zieldeputat der Klasse \xE4ndern.";
    case 17:
        return unit + " nach erzwungenen Setzungen nicht verplanbar. Erzwungene Setzungen zur\xFC" "cknehmen oder "
               "Sperrzeiten lockern.";
    case 18:
        return GetTeacherFullName(plan, e.Ort) + ":  Freie Tage nicht mehr m\xF6glich. Die Zahl der freien Tage in den "
               "Lehrerdaten verringern.";
    case 19:
        return klasse + " : Zu viele Pflichtstunden von Einheiten f\xFCr " + weekday() + " :Pflichtstunden: " + v1 +
               " offen " + v2 + ". Sperrzeiten der Klasse an diesem Tag lockern oder Pflichtstunden auf andere Tage legen.";
    case 20:
        return klasse + " Mittagspause am " + day(e.Ort) + " nicht m\xF6glich! Die Mittagspause der Klasse oder ihre "
               "Sperrzeiten an diesem Tag \xE4ndern.";
    case 21:
        return klasse + " Mittagspause am " + day(e.Ort) + " nach erzwungenen Setzungen nicht m\xF6glich! Erzwungene "
               "Setzungen zur\xFC" "cknehmen oder die Mittagspause der Klasse \xE4ndern.";
    case 22:
        return unit + "  Bedingung zw. Einheiten nicht erf\xFCllbar. Die Bedingung der Einheit \xE4ndern oder aufheben.";
    default:
        return {};
    }
}

template <std::size_t N>
void Tpool::AddPoolProblemEntry(TPoolProblemListe<N>& list, int kind, std::size_t unit, std::size_t klasse,
                                std::size_t place, int value1, int value2)
{
    // Every list the records keep holds 30 entries; the engine's stored list 50.
    if (list.Anzahl < N) {
        ++list.Anzahl;
        list.Eintraege[list.Anzahl] =
            TPoolProblem{static_cast<std::uint16_t>(kind),   static_cast<std::uint16_t>(unit),
                         static_cast<std::uint16_t>(klasse), static_cast<std::uint16_t>(place),
                         static_cast<std::uint16_t>(value1), static_cast<std::uint16_t>(value2)};
    }
    if (m_ueStatistik && (kind == 1 || kind == 2)) {
        const TEinheit* e = m_plan->unit(unit);
        if (e && (e->Poolstatus & 1))
            if (TUeRec* r = UnitRecord(leadUnit(unit)))
                r->Konflikte += Settings.Konfl_ue;
    }
    if (m_klStatistik && (kind == 12 || kind == 13) && klasse != 0 && place != 0)
        if (TKlRec* k = ClassRecord(klasse)) {
            if (kind == 13 && place <= kMaxSlots)
                k->Konflikte[place] += Settings.Konfl_std;
            if (kind == 12)
                for (std::size_t p = 1; p <= m_plan->StundenProTag; ++p)
                    if (const std::size_t s = m_plan->slotAt(place, p))
                        k->Konflikte[s] += Settings.Konfl_tag;
        }
}

template void Tpool::AddPoolProblemEntry<kPoolProblemeAktuell>(TPoolProblemListe<kPoolProblemeAktuell>&, int,
                                                                std::size_t, std::size_t, std::size_t, int, int);
template void Tpool::AddPoolProblemEntry<kPoolProblemeGespeichert>(TPoolProblemListe<kPoolProblemeGespeichert>&,
                                                                    int, std::size_t, std::size_t, std::size_t, int,
                                                                    int);

// --- service routines ---

bool ConfirmDiscardPool()
{
    if (!PoolAktiv || !Pool)
        return true;
    if (Pool->Automatikzustand != 0) {
        ShowPlainMessage("Zuerst die Automatik beenden");
        return false;
    }
    platform::Message question;
    question.text = "Es existiert bereits ein Pool aus Einheiten!\r\rSoll dieser gel\xF6scht werden?";
    question.icon = platform::MessageIcon::Warning;
    question.buttons = {platform::Button::Yes, platform::Button::Cancel};
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return false;
    if (!Pool->ClosePool())
        return false;
    PoolAktiv = false;
    return true;
}

void ResetTimingCounters()
{
    for (auto& table : gTimingCounters)
        table.fill(0);
}

bool CanPlaceUnitForPool(const tdaten2& plan, std::uint32_t tests, std::size_t unit, std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    if (PoolAktiv && Pool && e && (e->Poolstatus & 6) != 0)
        if (const TUeRec* r = Pool->UnitRecord(FindCouplingLeadUnit(plan, unit)))
            return r->IsSlotPossible(slot);
    return CanPlaceUnitAtSlot(plan, tests & ~SetzTest::Bedingungen, static_cast<std::int32_t>(unit),
                              static_cast<std::uint8_t>(slot));
}

void ListPossibleUnitsAtSlot(const tdaten2& plan, int kind, std::size_t entity, std::size_t limit,
                             std::vector<std::uint16_t>& list, std::size_t& extra, bool strict, std::size_t slot)
{
    list.assign(std::max<std::size_t>(limit, 25) + 1, 0);
    extra = 0;
    if (slot == 0 || slot > plan.SlotZahl || !Pool)
        return;
    const std::uint32_t tests = PoolAktiv ? PoolSetzTests : (SetzTests | SetzTest::Klassen | SetzTest::Lehrer);
    if (kind == 1 && PoolAktiv)
        if (const TKlRec* k = Pool->ClassRecord(entity)) {
            list[0] = k->Anzahl[slot];
            extra = k->Blockanzahl[slot];
            for (std::size_t i = 1; i <= k->Anzahl[slot]; ++i)
                list[i] = k->Liste[slot][i];
            return;
        }
    std::size_t count = 0;
    for (std::size_t f = 1; f <= plan.LeiteinheitenZahl; ++f) {
        const bool matches = (kind == 1 && DoesRingContainClass(plan, entity, f)) ||
                             (kind == 2 && DoesRingContainTeacher(plan, entity, f)) ||
                             (kind == 4 && PoolAktiv && IsSetMember(f, Pool->ChosenUnits()));
        if (!matches)
            continue;
        bool take = PoolAktiv && Pool->IsSlotPossibleForUnit(static_cast<int>(f), static_cast<int>(slot));
        if (!take && !strict)
            take = CanPlaceUnitAtSlot(plan, tests, static_cast<std::int32_t>(f), static_cast<std::uint8_t>(slot));
        if (!take || limit == 0)
            continue;
        if (count < limit)
            ++count;
        list[count] = static_cast<std::uint16_t>(f);
    }
    list[0] = static_cast<std::uint16_t>(count);
}

bool HasCollidingUnitInSet(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& set)
{
    for (std::size_t w = 1; w <= plan.LeiteinheitenZahl; ++w)
        if (IsSetMember(w, set) && !sameCoupling(plan, w, unit) && DoUnitsCollide(plan, w, unit, 7))
            return true;
    return false;
}

void BuildEdgeSlotSet(const tdaten2& plan)
{
    ClearSet(gEdgeSlots);
    for (std::size_t d = 1; d <= plan.TageZahl; ++d)
        for (std::size_t p = std::max<std::size_t>(1, Kernstundengrenze); p <= plan.Tage[d].Vormittagsende; ++p)
            if (const std::size_t s = plan.slotAt(d, p))
                IncludeSetMember(s, gEdgeSlots);
}

const TSlotSet& EdgeSlots() { return gEdgeSlots; }

void RecountClassAfternoons(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return;
    gClassAfternoons[klasse] = 0;
    gClassAfternoonDays[klasse].fill(0);
    for (std::size_t s = plan.MorgenSlotZahl + 1; s <= plan.SlotZahl; ++s)
        if (k->Plan[s] > 0 && gClassAfternoonDays[klasse][plan.SlotTag[s]] == 0) {
            ++gClassAfternoons[klasse];
            gClassAfternoonDays[klasse][plan.SlotTag[s]] = 1;
        }
}

void RecountTeacherAfternoons(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return;
    gTeacherAfternoons[teacher] = 0;
    gTeacherAfternoonDays[teacher].fill(0);
    for (std::size_t s = plan.MorgenSlotZahl + 1; s <= plan.SlotZahl; ++s)
        if (t->Plan[s] > 0 && gTeacherAfternoonDays[teacher][plan.SlotTag[s]] == 0) {
            ++gTeacherAfternoons[teacher];
            gTeacherAfternoonDays[teacher][plan.SlotTag[s]] = 1;
        }
}

void RecountAllTeacherAfternoons(const tdaten2& plan)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        RecountTeacherAfternoons(plan, t);
}

bool ClassMayUseAfternoon(const tdaten2& plan, std::size_t klasse, std::size_t day)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k || day > kMaxTage)
        return false;
    return gClassAfternoons[klasse] < k->MaxNachmittage || gClassAfternoonDays[klasse][day] != 0;
}

bool TeacherMayUseAfternoon(const tdaten2& plan, std::size_t teacher, std::size_t day)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t || day > kMaxTage)
        return false;
    return gTeacherAfternoons[teacher] < t->MaxNachmittage || gTeacherAfternoonDays[teacher][day] != 0;
}

bool RingMayUseAfternoon(const tdaten2& plan, std::size_t unit, std::size_t day)
{
    bool ok = true;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TEinheit& e = *plan.unit(r);
        ok = ClassMayUseAfternoon(plan, e.Klasse, day) && TeacherMayUseAfternoon(plan, e.Lehrer, day);
        return ok;
    });
    return ok;
}

void PreparePoolTeacherData(tdaten2& plan)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        plan.Lehrer[t]->Planbewertung = Settings.mitlbew ? EvaluateTeacherPlan(plan, t) : 0;
    RecountAllTeacherAfternoons(plan);
}

void InstallPoolEngine(Tpool* engine)
{
    Pool = engine;
    if (engine) {
        placementServices().poolNotePlanChange = [](tdaten2&, std::size_t unit, std::size_t slot) {
            if (!Pool)
                return;
            bool problems = false;
            Pool->NotePlanChange(0, unit, 1, problems, false, slot, 0);
        };
        placementServices().reportPoolProblem = [](tdaten2&, int kind, std::size_t teacher) {
            if (Pool)
                Pool->NoteProblem(kind, 0, 0, teacher);
        };
    } else {
        placementServices().poolNotePlanChange = nullptr;
        placementServices().reportPoolProblem = nullptr;
    }
}

void Tpool::NoteProblem(int kind, std::size_t unit, std::size_t klasse, std::size_t place)
{
    AddPoolProblemEntry(m_probleme, kind, unit, klasse, place, 0, 0);
}

// --- the engine ---

Tpool::Tpool() = default;
Tpool::~Tpool() = default;

TUeRec* Tpool::UnitRecord(std::size_t unit) const
{
    return unit < m_einheiten.size() ? m_einheiten[unit].get() : nullptr;
}

TKlRec* Tpool::ClassRecord(std::size_t klasse) const
{
    return klasse < m_klassen.size() ? m_klassen[klasse].get() : nullptr;
}

std::size_t Tpool::leadUnit(std::size_t unit) const
{
    if (!m_plan || !m_plan->unit(unit))
        return 0;
    if (unit <= m_plan->LeiteinheitenZahl)
        return unit;
    std::size_t lead = 0;
    ForEachRingUnit(*m_plan, unit, [&](std::size_t r) {
        if (r <= m_plan->LeiteinheitenZahl) {
            lead = r;
            return false;
        }
        return true;
    });
    return lead;
}

bool Tpool::isChosenUnit(std::size_t unit) const
{
    const TEinheit* e = m_plan ? m_plan->unit(unit) : nullptr;
    return e && (e->Poolstatus & 2) != 0 && UnitRecord(leadUnit(unit));
}

bool Tpool::IsClassInPool(std::size_t klasse, int bits) const
{
    const TKlRec* k = klasse != 0 ? ClassRecord(klasse) : nullptr;
    if (!k)
        return false;
    return bits == 0 || (k->Marke & bits) != 0;
}

bool Tpool::IsUnitInPool(int unit, int bits) const
{
    if (!m_plan || unit <= 0 || unit > m_plan->LeiteinheitenZahl || !UnitRecord(static_cast<std::size_t>(unit)))
        return false;
    return (m_plan->Einheiten[static_cast<std::size_t>(unit)]->Poolstatus & bits) != 0;
}

bool Tpool::IsUnitInPoolViaCoupling(int unit, int bits) const
{
    if (!m_plan || unit <= 0)
        return false;
    const std::size_t lead = leadUnit(static_cast<std::size_t>(unit));
    return lead != 0 && IsUnitInPool(static_cast<int>(lead), bits);
}

bool Tpool::IsTeacherInPool(std::size_t teacher) const
{
    if (!m_plan)
        return false;
    for (std::size_t u = 1; u <= m_plan->LeiteinheitenZahl; ++u)
        if (DoesRingContainTeacher(*m_plan, teacher, u) && IsUnitInPoolViaCoupling(static_cast<int>(u), 2))
            return true;
    return false;
}

std::string Tpool::FormatSlotPossibilityCount(const tdaten2&, int klasse, int slot) const
{
    const TKlRec* k = klasse > 0 ? ClassRecord(static_cast<std::size_t>(klasse)) : nullptr;
    if (!k || slot <= 0 || slot > static_cast<int>(kMaxSlots))
        return {};
    std::string text = "   " + std::to_string(k->Anzahl[static_cast<std::size_t>(slot)]);
    if (k->Blockanzahl[static_cast<std::size_t>(slot)] != 0)
        text += " +" + std::to_string(k->Blockanzahl[static_cast<std::size_t>(slot)]);
    return text;
}

std::string Tpool::ListPossibleSubjectsAtSlot(const tdaten2& plan, int klasse, int teacher, int slot) const
{
    const TKlRec* k = klasse > 0 ? ClassRecord(static_cast<std::size_t>(klasse)) : nullptr;
    if (!k)
        return {};
    std::string text;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TUeRec* r = UnitRecord(u);
        if (!r || !IsSetMember(u, k->Einheiten) || !DoesRingContainTeacher(plan, static_cast<std::size_t>(teacher), u) ||
            !r->IsSlotPossible(static_cast<std::size_t>(slot)))
            continue;
        text += " " + GetEntityShortName(plan, EntityKind::Subjects, plan.Einheiten[u]->Fach);
    }
    return text;
}

std::size_t Tpool::CollectTeacherUnitsForSlot(const tdaten2& plan, std::size_t klasse, std::size_t limit,
                                              std::vector<std::uint16_t>& units, std::size_t slot,
                                              std::size_t teacher) const
{
    units.assign(limit + 1, 0);
    std::size_t count = 0;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl && count < limit; ++u) {
        const TUeRec* r = UnitRecord(u);
        if (r && DoesRingContainTeacher(plan, teacher, u) && DoesRingContainClass(plan, klasse, u) &&
            r->IsSlotPossible(slot))
            units[++count] = static_cast<std::uint16_t>(u);
    }
    return count;
}

bool Tpool::IsCliquePlacedAtSlot(std::size_t group, std::size_t slot) const
{
    if (!m_plan || group >= m_parallelgruppen.size())
        return false;
    const TParallelgruppe& g = m_parallelgruppen[group];
    for (std::size_t u = 1; u <= m_plan->LeiteinheitenZahl; ++u) {
        if (!IsSetMember(u, g.Einheiten))
            continue;
        const std::int16_t entry = slots::teacherEntryValue(*m_plan, m_plan->Einheiten[u]->Lehrer, slot);
        if (entry > 0 && sameCoupling(*m_plan, static_cast<std::size_t>(entry), u))
            return true;
    }
    return false;
}

bool Tpool::IsSlotAllowedByPartitions(std::size_t unit, std::size_t slot) const
{
    if (m_art != 0 || m_gewaehlteKlassenZahl <= 1 || m_partitionen.empty() || slot > kMaxSlots)
        return true;
    const TEinheit* e = m_plan->unit(unit);
    if (!e || (e->Poolstatus & 2) == 0)
        return true;
    return IsSetMember(unit, m_slotEinheiten[slot]);
}

bool Tpool::IsCombinatorialProblem(int unit, int slot) const
{
    if (m_art != 0 || m_partitionen.size() <= 1 || !m_plan || unit <= 0 || slot <= 0 ||
        static_cast<std::size_t>(slot) > kMaxSlots)
        return false;
    const TEinheit* e = m_plan->unit(static_cast<std::size_t>(unit));
    return e && (e->Poolstatus & 2) != 0 && !IsSetMember(static_cast<std::size_t>(unit), m_slotEinheiten[static_cast<std::size_t>(slot)]);
}

void Tpool::RegradeTouchedUnits()
{
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && IsSetMember(u, m_beruehrt) && Settings.mitvbew)
            r->Verteilungsnote = GetUnitDistributionGrade(*m_plan, u);
    ClearSet(m_beruehrt);
}

void Tpool::ComputeClassDayLoads()
{
    for (std::size_t k = 1; k <= m_plan->KlassenZahl && k <= kMaxKlassen; ++k)
        for (std::size_t d = 1; d <= m_plan->TageZahl; ++d)
            m_klassentage[k][d] = IsGradeClass(*m_plan, k) ? RateClassDayLoad(*m_plan, k, d) : 0;
}

std::int32_t Tpool::RateClassDay(std::size_t klasse, std::size_t day, std::size_t unit) const
{
    const tkla2* k = m_plan->schoolClass(klasse);
    if (!k || day > kMaxTage)
        return 0;
    const TEinheit* e = m_plan->unit(unit);
    const TFach* f = e ? m_plan->subject(e->Fach) : nullptr;
    std::int32_t v = m_klassentage[klasse][day] + 100 * (f ? (f->Fachflags & 3) : 0);
    if (k->Wochenstunden > 0)
        v -= 100 * std::int32_t{k->Konzentrationslast} / k->Wochenstunden;
    return std::abs(v) * Settings.Tagefw_faktor;
}

void Tpool::AddProtocolLine(const std::string& text)
{
    if (Automatikzustand == 1 && Protokoll)
        m_ablaufprotokoll.push_back(text);
}

std::size_t Tpool::CountOpenPoolUnits(std::int32_t& openHours) const
{
    openHours = 0;
    std::size_t count = 0;
    if (!m_plan)
        return 0;
    for (std::size_t u = 1; u <= m_plan->LeiteinheitenZahl; ++u) {
        if (!IsSetMember(u, m_gewaehlteEinheiten) || !UnitRecord(u))
            continue;
        const TEinheit& e = *m_plan->Einheiten[u];
        if (e.Verplant < e.Wochenstunden) {
            ++count;
            openHours += e.Wochenstunden - e.Verplant;
        }
    }
    return count;
}

// --- building and closing ---

bool Tpool::BuildPool(tdaten2& plan, const TAuswahlMenge& unitsIn, bool& problems, std::uint16_t options,
                      std::uint8_t kind, const TAuswahlMenge& classes)
{
    m_plan = &plan;
    Automatikzustand = 0;
    m_ueStatistik = false;
    m_klStatistik = false;
    problems = false;
    TAuswahlMenge units = unitsIn;
    if (kind == 4)
        PoolSetzTests &= ~SetzTest::DoppelVormittagsende;
    else
        PoolSetzTests |= SetzTest::PseudoBelegt;

    SetNoonBounds(plan);
    ComputeClassDayLoads();
    ReviewTeacherFreeDays();
    PreparePoolTeacherData(plan);
    ClearUndoRing();

    m_art = kind;
    m_aktualisierungsprotokoll.clear();
    m_problemprotokoll.clear();
    m_ablaufprotokoll.clear();
    BuildEdgeSlotSet(plan);
    m_klZahl = 0;
    m_ueZahl = 0;
    m_probleme.Anzahl = 0;

    bool unitProblems = false;
    const bool ok = CreateUnitRecords(units, classes, unitProblems, options);

    // Pupils and teachers of the chosen units: which of them may run at the same time.
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && r->Poolmarke == 2) {
            CollectCouplingPupils(plan, u, r->Schueler);
            r->Schuelerzahl = static_cast<std::uint16_t>(CountSetMembers(r->Schueler, 0, 2047));
            ClearSet(r->Kompatible);
        }
    if (kind == 4) {
        for (std::size_t a = 1; a < m_einheiten.size(); ++a) {
            TUeRec* ra = m_einheiten[a].get();
            if (!ra || ra->Poolmarke != 2)
                continue;
            for (std::size_t b = a + 1; b < m_einheiten.size(); ++b) {
                TUeRec* rb = m_einheiten[b].get();
                if (!rb || rb->Poolmarke != 2 || !AreSetsDisjoint(ra->Schueler, rb->Schueler))
                    continue;
                bool sharedTeacher = false;
                ForEachRingUnit(plan, a, [&](std::size_t r) {
                    sharedTeacher = DoesRingContainTeacher(plan, plan.Einheiten[r]->Lehrer, b);
                    return !sharedTeacher;
                });
                if (!sharedTeacher) {
                    IncludeSetMember(b, ra->Kompatible);
                    IncludeSetMember(a, rb->Kompatible);
                }
            }
        }
        BuildParallelGroups();
    }

    FindRelatedUnits();
    BuildConditionLists();
    ComputeUnitSlotWishes();
    FillSet(m_beruehrt);
    RegradeTouchedUnits();

    bool classProblems = false;
    if (ok) {
        SumClassPoolHours();
        CreateClassRecords(units, classes, classProblems, options);
    }
    problems = unitProblems || classProblems;

    m_gruppen.clear();
    m_partitionen.clear();
    for (auto& s : m_slotPartitionen)
        ClearSet(s);
    for (auto& s : m_slotEinheiten)
        ClearSet(s);
    m_slotKlassenBelegt.fill(0);
    if (kind == 0) {
        BuildClassPartitions(m_gewaehlteKlassen);
        ComputeSlotPartitions();
    }

    bool refreshProblems = false;
    do {
        RefreshUnitRecords(refreshProblems);
        RefreshClassRecords(refreshProblems);
    } while (kind == 0 && m_gewaehlteKlassenZahl > 1 && !m_partitionen.empty() && NarrowSlotPartitions());
    problems = problems || refreshProblems;

    BuildUrgentList();
    ClearStepMarks();
    ClearStepStack();
    PoolAktiv = ok;
    m_probleme.Anzahl = 0;
    m_gespeicherteProbleme.Anzahl = 0;

    if (problems)
        ShowPlacementProblems();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    if (ok)
        BroadcastFormMessage(MsgPoolZustand, 1, 1);

    std::uint16_t start = PoolShownClass ? PoolShownClass() : 0;
    if (!IsSetMember(start, m_gewaehlteKlassen)) {
        start = 0;
        for (std::size_t k = 1; k <= plan.KlassenZahl && start == 0; ++k)
            if (IsSetMember(k, m_gewaehlteKlassen))
                start = static_cast<std::uint16_t>(k);
    }
    ProposeNextPlacement(start);
    m_undoStart = m_undoAutomatik = m_undoRest = UndoPosition;
    return ok;
}

bool Tpool::CreateUnitRecords(TAuswahlMenge& units, const TAuswahlMenge&, bool& problems, std::uint16_t options)
{
    tdaten2& plan = *m_plan;
    ClearSet(m_gewaehlteEinheiten);
    ClearSet(m_gepoolteEinheiten);
    if (m_einheitenListe) {
        m_gewaehlteEinheiten = units;
        return true;
    }
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        plan.Einheiten[u]->Poolstatus = 0;
    m_einheiten.clear();
    m_einheiten.resize(plan.LeiteinheitenZahl + 1u);
    m_einheitenListe = true;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit& e = *plan.Einheiten[u];
        if ((e.Flags & (0x20 | 0x80)) != 0 || e.PoolIgnorieren == 1) {
            ExcludeSetMember(u, units);
            continue;
        }
        const bool chosen = IsSetMember(u, units);
        const bool dependent = !chosen && (options & kPoolOptionDependentUnits) != 0 && e.Verplant < e.Wochenstunden &&
                               HasCollidingUnitInSet(plan, u, units);
        if (!chosen && !dependent)
            continue;
        auto r = std::make_unique<TUeRec>(*this, plan, static_cast<std::uint16_t>(u));
        const int block = r->BlockSize();
        const int h = e.Wochenstunden;
        r->Verteilen = h > 0 && !HasNoConcentrationDemand(plan, u) &&
                       (h == 2 || h == 3 || h / block == 2 || (h == 5 && e.MinDoppelstunden >= 2));
        const std::uint16_t mark = chosen ? 2 : 4;
        ForEachRingUnit(plan, u, [&](std::size_t ring) { plan.Einheiten[ring]->Poolstatus |= 1; });
        r->Initialize();
        r->Klassengruppe = 0;
        r->Parallelgruppe = 0;
        r->Poolmarke = mark;
        ForEachRingUnit(plan, u, [&](std::size_t ring) { plan.Einheiten[ring]->Poolstatus |= mark; });
        ClearSet(r->Verboten);
        m_einheiten[u] = std::move(r);
        ++m_ueZahl;
        IncludeSetMember(u, m_gepoolteEinheiten);
    }
    m_gewaehlteEinheiten = units;
    m_ueStatistik = true;
    return true;
}

void Tpool::SumClassPoolHours()
{
    tdaten2& plan = *m_plan;
    m_stundenNachPool.fill(0);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        m_stundenNachPool[k] = plan.Klassen[k]->VerplanteStunden;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        if (!m_einheiten[u])
            continue;
        TAuswahlMenge counted;
        ForEachRingUnit(plan, u, [&](std::size_t r) {
            const TEinheit& e = *plan.Einheiten[r];
            if (e.Klasse == 0 || IsSetMember(e.Klasse, counted))
                return;
            IncludeSetMember(e.Klasse, counted);
            m_stundenNachPool[e.Klasse] =
                static_cast<std::uint16_t>(m_stundenNachPool[e.Klasse] + std::max(0, e.Wochenstunden - e.Verplant));
        });
    }
}

bool Tpool::CreateClassRecords(const TAuswahlMenge& units, TAuswahlMenge chosen, bool& problems,
                               std::uint16_t options)
{
    tdaten2& plan = *m_plan;
    bool created = false;
    if (!m_klassenListe) {
        TAuswahlMenge extended = chosen;
        if (options & kPoolOptionDependentClasses)
            for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
                if (IsSetMember(u, units))
                    ForEachRingUnit(plan, u, [&](std::size_t r) {
                        const std::size_t k = plan.Einheiten[r]->Klasse;
                        if (plan.schoolClass(k) && m_stundenNachPool[k] >= plan.Klassen[k]->Wochenstunden)
                            IncludeSetMember(k, extended);
                    });
        m_klassen.clear();
        m_klassen.resize(plan.KlassenZahl + 1u);
        m_klassenListe = true;
        created = true;
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
            const tkla2& klasse = *plan.Klassen[k];
            if (klasse.Klassenflags & 0x80) {
                ExcludeSetMember(k, chosen);
                ExcludeSetMember(k, extended);
                continue;
            }
            if (!IsSetMember(k, extended))
                continue;
            auto r = std::make_unique<TKlRec>(*this, plan, static_cast<std::uint16_t>(k));
            r->Marke = 0;
            if (m_stundenNachPool[k] >= klasse.Wochenstunden)
                r->Marke = 24;
            if (IsSetMember(k, chosen))
                r->Marke |= 2;
            r->Initialize();
            r->RandProTag = 2;
            if (klasse.Wochenstunden < plan.MorgenSlotZahl && plan.MorgenSlotZahl - klasse.Wochenstunden < 2)
                r->RandProTag = static_cast<std::uint8_t>(plan.MorgenSlotZahl - klasse.Wochenstunden);
            ClearSet(r->Mittagspausen);
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                if (klasse.Plan[s] == -13)
                    IncludeSetMember(s, r->Mittagspausen);
            m_klassen[k] = std::move(r);
            ++m_klZahl;
        }
        // The records' first computation, once every record exists. The unit records have
        // not computed their slots yet, so what it finds missing is no problem of the plan:
        // the refresh that follows the build recomputes every record and collects the real ones.
        bool beforeUnitRefresh = false;
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (m_klassen[k])
                m_klassen[k]->ComputePossibilities(true, beforeUnitRefresh);
    }
    ClearSet(m_gewaehlteKlassen);
    m_gewaehlteKlassenZahl = 0;
    if (m_art == 0)
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (m_klassen[k] && (m_klassen[k]->Marke & 2)) {
                IncludeSetMember(k, m_gewaehlteKlassen);
                ++m_gewaehlteKlassenZahl;
            }
    m_klStatistik = true;
    return created;
}

void Tpool::FindRelatedUnits()
{
    tdaten2& plan = *m_plan;
    const std::size_t n = plan.LeiteinheitenZahl;
    // The teachers and classes of every ring once, so that each pair costs a few word tests.
    std::vector<WordSet<13>> teachers(n + 1);
    std::vector<WordSet<13>> classesOf(n + 1);
    for (std::size_t u = 1; u <= n; ++u)
        ForEachRingUnit(plan, u, [&](std::size_t r) {
            IncludeSetMember(plan.Einheiten[r]->Lehrer, teachers[u]);
            IncludeSetMember(plan.Einheiten[r]->Klasse, classesOf[u]);
        });
    for (std::size_t u = 1; u <= n; ++u) {
        ExcludeSetMember(0, teachers[u]);
        ExcludeSetMember(0, classesOf[u]);
    }
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u])
            ClearSet(m_einheiten[u]->Verwandte);
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        TUeRec* r = m_einheiten[u].get();
        if (!r || r->Poolmarke != 2)
            continue;
        const std::uint16_t condition = plan.Einheiten[u]->Bedingung;
        for (std::size_t v = 1; v <= n; ++v) {
            if (v == u)
                continue;
            const bool collide = !AreSetsDisjoint(teachers[u], teachers[v]) ||
                                 !AreSetsDisjoint(classesOf[u], classesOf[v]) ||
                                 (condition != 0 && condition == plan.Einheiten[v]->Bedingung);
            if (!collide)
                continue;
            IncludeSetMember(v, r->Verwandte);
            if (TUeRec* other = UnitRecord(v); other && other->Poolmarke == 2)
                IncludeSetMember(u, other->Verwandte);
        }
    }
}

void Tpool::BuildConditionLists()
{
    const tdaten2& plan = *m_plan;
    m_bedingungen.assign(plan.BedingungenZahl + 1u, TPoolVbed{});
    for (std::size_t c = 1; c <= plan.BedingungenZahl; ++c)
        if (const TBedingung* b = plan.condition(c))
            m_bedingungen[c].Art = b->Art;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit& e = *plan.Einheiten[u];
        if (e.Bedingung != 0 && e.Bedingung <= plan.BedingungenZahl && (e.Poolstatus & 6) != 0)
            m_bedingungen[e.Bedingung].Einheiten.push_back(static_cast<std::uint16_t>(u));
    }
}

void Tpool::ComputeUnitSlotWishes()
{
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        TUeRec* r = m_einheiten[u].get();
        if (!r)
            continue;
        for (std::size_t s = 1; s <= m_plan->SlotZahl; ++s) {
            CouplingTimeWishes parts;
            r->Wunsch[s][0] = SumCouplingTimeWishes(*m_plan, u, s, parts);
            r->Wunsch[s][1] = parts.classes;
            r->Wunsch[s][2] = parts.teachers;
            r->Wunsch[s][3] = parts.subjects;
            r->Wunsch[s][4] = 0; // no fourth part: see SumCouplingTimeWishes
        }
    }
}

void Tpool::BuildParallelGroups()
{
    const tdaten2& plan = *m_plan;
    std::vector<std::size_t> nodes(1, 0);
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u] && m_einheiten[u]->Poolmarke == 2 && nodes.size() < TKnotenMenge::kMembers - 1)
            nodes.push_back(u);
    TMyGraph graph;
    graph.SetSize(nodes.size() - 1, 2);
    const auto yearOf = [&](std::size_t u) {
        const tkla2* k = plan.schoolClass(plan.Einheiten[u]->Klasse);
        return k ? k->Jahrgangsstufe : 0;
    };
    for (std::size_t l = 1; l < nodes.size(); ++l)
        for (std::size_t m = 1; m < nodes.size(); ++m)
            if (l != m && IsSetMember(nodes[m], m_einheiten[nodes[l]]->Kompatible) &&
                plan.Einheiten[nodes[l]]->Wochenstunden == plan.Einheiten[nodes[m]]->Wochenstunden &&
                yearOf(nodes[l]) == yearOf(nodes[m]))
                AssignNodeSetMember(m, graph.Node(l).Nachbarn, true);
    graph.PartitionIntoCliques(2047);
    m_parallelgruppen.assign(static_cast<std::size_t>(graph.GroupCount()) + 2, TParallelgruppe{});
    for (TParallelgruppe& g : m_parallelgruppen)
        FillSet(g.Slots2);
    for (std::size_t l = 1; l < nodes.size(); ++l) {
        const std::size_t group = static_cast<std::size_t>(graph.Node(l).Gruppe);
        m_einheiten[nodes[l]]->Parallelgruppe = static_cast<std::uint16_t>(group);
        IncludeSetMember(nodes[l], m_parallelgruppen[group].Einheiten);
    }
}

// --- class groups and partitions of a class pool ---

void Tpool::BuildClassPartitions(const TAuswahlMenge& classes)
{
    const tdaten2& plan = *m_plan;
    m_gruppen.clear();
    m_partitionen.clear();
    m_partitionenAbgebrochen = false;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        TUeRec* r = UnitRecord(u);
        if (!r || r->Poolmarke != 2)
            continue;
        TAuswahlMenge reached;
        std::uint16_t count = 0;
        ForEachRingUnit(plan, u, [&](std::size_t ring) {
            const std::size_t k = plan.Einheiten[ring]->Klasse;
            if (IsSetMember(k, classes) && !IsSetMember(k, reached)) {
                IncludeSetMember(k, reached);
                ++count;
            }
        });
        if (count == 0)
            continue;
        const std::uint16_t hours = plan.Einheiten[u]->Wochenstunden;
        auto it = std::find_if(m_gruppen.begin(), m_gruppen.end(),
                               [&](const TKlassengruppe& g) { return g.Klassen == reached; });
        if (it != m_gruppen.end()) {
            IncludeSetMember(u, it->Einheiten);
            it->Stunden = static_cast<std::uint16_t>(it->Stunden + hours);
        } else if (m_gruppen.size() < kMaxKlassengruppen) {
            TKlassengruppe g;
            g.Klassen = reached;
            g.Klassenzahl = count;
            IncludeSetMember(u, g.Einheiten);
            g.Stunden = hours;
            m_gruppen.push_back(g);
        }
    }
    for (std::size_t i = 0; i < m_gruppen.size(); ++i)
        for (std::size_t j = i + 1; j < m_gruppen.size(); ++j)
            if (m_gruppen[j].Klassenzahl > m_gruppen[i].Klassenzahl)
                std::swap(m_gruppen[i], m_gruppen[j]);
    for (std::size_t g = 0; g < m_gruppen.size(); ++g)
        m_gruppen[g].Partitionszahl = 0;

    if (m_art != 0 || m_gewaehlteKlassenZahl < 2)
        return;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u] && m_einheiten[u]->Poolmarke == 2)
            ClearSet(m_einheiten[u]->Partitionen);

    // Depth first over the groups in their order. A branch whose classes the remaining
    // groups cannot complete is cut; it could record nothing. The search stops at 500
    // partitions and after a fixed number of steps, so that many small couplings cannot make
    // the build hang.
    const std::size_t n = m_gruppen.size();
    std::vector<TAuswahlMenge> rest(n + 1);
    for (std::size_t i = n; i-- > 0;)
        UniteSets(rest[i + 1], m_gruppen[i].Klassen, rest[i]);
    std::vector<std::size_t> stack;
    TAuswahlMenge covered;
    std::size_t steps = 0;
    const auto record = [&]() {
        TPartition p;
        std::uint16_t least = 0;
        for (std::size_t g : stack) {
            IncludeSetMember(g + 1, p.Gruppen);
            UniteSets(p.Einheiten, m_gruppen[g].Einheiten, p.Einheiten);
            least = least == 0 ? m_gruppen[g].Stunden : std::min(least, m_gruppen[g].Stunden);
        }
        p.MinStunden = least;
        m_partitionen.push_back(p);
        const std::size_t number = m_partitionen.size();
        for (std::size_t g : stack) {
            IncludeSetMember(number, m_gruppen[g].Partitionen);
            ++m_gruppen[g].Partitionszahl;
        }
        for (std::size_t u = 1; u < m_einheiten.size(); ++u)
            if (m_einheiten[u] && m_einheiten[u]->Poolmarke == 2 && IsSetMember(u, p.Einheiten))
                IncludeSetMember(number, m_einheiten[u]->Partitionen);
    };
    const auto search = [&](auto&& self, std::size_t from) -> void {
        for (std::size_t g = from; g < n; ++g) {
            if (m_partitionen.size() >= kMaxPartitionen || ++steps > kMaxPartitionSearchSteps) {
                m_partitionenAbgebrochen = true;
                return;
            }
            TAuswahlMenge reachable;
            UniteSets(covered, rest[g], reachable);
            if (!isSubset(classes, reachable))
                return; // the later groups cannot cover the classes either
            if (!AreSetsDisjoint(covered, m_gruppen[g].Klassen))
                continue;
            const TAuswahlMenge before = covered;
            UniteSets(covered, m_gruppen[g].Klassen, covered);
            stack.push_back(g);
            if (isSubset(classes, covered))
                record();
            else
                self(self, g + 1);
            stack.pop_back();
            covered = before;
        }
    };
    search(search, 0);
    // Partitions missing from the list would forbid slots that are free for their units: a
    // cut-off enumeration is dropped and the pool places without the partition narrowing.
    if (m_partitionenAbgebrochen) {
        m_partitionen.clear();
        for (TKlassengruppe& g : m_gruppen) {
            ClearSet(g.Partitionen);
            g.Partitionszahl = 0;
        }
        for (std::size_t u = 1; u < m_einheiten.size(); ++u)
            if (m_einheiten[u])
                ClearSet(m_einheiten[u]->Partitionen);
    }
}

void Tpool::ComputeSlotPartitions()
{
    const tdaten2& plan = *m_plan;
    if (m_art != 0 || m_gewaehlteKlassenZahl < 2)
        return;
    TPartitionsMenge all;
    for (std::size_t p = 1; p <= m_partitionen.size(); ++p)
        IncludeSetMember(p, all);
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        std::uint16_t lessons = 0;
        TPartitionsMenge possible = all;
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
            if (!IsSetMember(k, m_gewaehlteKlassen))
                continue;
            const std::int16_t entry = plan.Klassen[k]->Plan[s];
            if (entry <= 0)
                continue;
            ++lessons;
            const std::size_t lead = leadUnit(static_cast<std::size_t>(entry));
            const TUeRec* r = UnitRecord(lead);
            if (r && r->Poolmarke == 2)
                IntersectSets(possible, r->Partitionen, possible);
        }
        m_slotKlassenBelegt[s] = lessons;
        m_slotPartitionen[s] = possible;
        ClearSet(m_slotEinheiten[s]);
        for (std::size_t p = 1; p <= m_partitionen.size(); ++p)
            if (IsSetMember(p, possible))
                UniteSets(m_slotEinheiten[s], m_partitionen[p - 1].Einheiten, m_slotEinheiten[s]);
    }
}

bool Tpool::NarrowSlotPartitions()
{
    const tdaten2& plan = *m_plan;
    bool changed = false;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        bool slotChanged = false;
        for (std::size_t p = 1; p <= m_partitionen.size(); ++p) {
            if (!IsSetMember(p, m_slotPartitionen[s]))
                continue;
            const TAuswahlMenge& units = m_partitionen[p - 1].Einheiten;
            for (std::size_t k = 1; k < m_klassen.size(); ++k) {
                const TKlRec* r = m_klassen[k].get();
                if (!r || !IsSetMember(k, m_gewaehlteKlassen) || plan.Klassen[k]->Plan[s] != 0 ||
                    IsSetMember(s, r->Rand))
                    continue;
                bool served = false;
                for (std::size_t i = 1; i <= r->Anzahl[s] && !served; ++i)
                    served = IsSetMember(r->Liste[s][i], units);
                for (std::size_t i = 1; i <= r->Blockanzahl[s] && !served; ++i)
                    served = IsSetMember(r->Blockliste[s][i], units);
                if (!served) {
                    ExcludeSetMember(p, m_slotPartitionen[s]);
                    slotChanged = changed = true;
                    break;
                }
            }
        }
        if (slotChanged) {
            ClearSet(m_slotEinheiten[s]);
            for (std::size_t p = 1; p <= m_partitionen.size(); ++p)
                if (IsSetMember(p, m_slotPartitionen[s]))
                    UniteSets(m_slotEinheiten[s], m_partitionen[p - 1].Einheiten, m_slotEinheiten[s]);
        }
    }
    return changed;
}

void Tpool::ApplyDayConditions()
{
    const tdaten2& plan = *m_plan;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u])
            m_einheiten[u]->Tagesreservierung.fill(0);
    for (std::size_t c = 1; c < m_bedingungen.size(); ++c) {
        const TPoolVbed& b = m_bedingungen[c];
        if (b.Art != 4 || b.Einheiten.empty())
            continue;
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            bool anyOnDay = false;
            for (std::uint16_t u : b.Einheiten) {
                const TUeRec* r = UnitRecord(u);
                anyOnDay = anyOnDay || (r && (r->VerplantAmTag[d] > 0 || r->Tagesreservierung[d] > 0)) ||
                           (!r && IsUnitPlacedOnDay(plan, u, d));
            }
            if (!anyOnDay)
                continue;
            for (std::uint16_t u : b.Einheiten) {
                TUeRec* r = UnitRecord(u);
                if (!r || r->OffeneStunden <= 0 || r->VerplantAmTag[d] > 0 || r->Tagesreservierung[d] > 0)
                    continue;
                if (r->MoeglichVorm[d] + r->MoeglichNachm[d] >= r->BlockSize()) {
                    // The reserved day must take a block now, so that the class records that
                    // follow count it among the day's compulsory hours.
                    r->Tagesreservierung[d] = 1;
                    r->Pflicht[d] = static_cast<std::uint8_t>(std::max<int>(r->Pflicht[d], r->BlockSize()));
                }
            }
        }
    }
}

void Tpool::RefreshUnitRecords(bool& problems)
{
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && (r->Poolmarke & 6) != 0)
            r->Update(true, problems);
}

void Tpool::RefreshClassRecords(bool& problems)
{
    for (std::size_t k = 1; k < m_klassen.size(); ++k)
        if (TKlRec* r = m_klassen[k].get(); r && (r->Marke & 2))
            r->ComputePossibilities(false, problems);
}

void Tpool::FreeUnitRecords()
{
    m_einheiten.clear();
    m_einheitenListe = false;
    m_ueZahl = 0;
}

void Tpool::FreeClassRecords()
{
    if (m_plan)
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (m_klassen[k])
                for (std::size_t s = 1; s <= m_plan->SlotZahl; ++s)
                    if (m_plan->Klassen[k]->Plan[s] == -2)
                        m_plan->Klassen[k]->Plan[s] = 0;
    m_klassen.clear();
    m_klassenListe = false;
    m_klZahl = 0;
}

void Tpool::ReviewTeacherFreeDays()
{
    tdaten2& plan = *m_plan;
    std::string lost;
    std::string fixed;
    std::vector<std::size_t> fixedTeachers;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TAuswahlMenge days;
        const std::uint8_t state = CheckTeacherFreeDays(plan, t, days);
        if (state == 2)
            lost += "\r" + GetTeacherFullName(plan, t);
        else if (state == 1) {
            fixed += "\r" + GetTeacherFullName(plan, t);
            fixedTeachers.push_back(t);
        }
    }
    if (!lost.empty())
        ShowPlainMessage("Die freien Tage k\xF6nnen bei folgenden Lehrkr\xE4" "ften\rnicht mehr eingehalten werden:\r" +
                         lost + "\rDie Zahl ihrer freien Tage in den Lehrerdaten verringern oder ihre Sperrzeiten lockern.");
    if (fixed.empty() ||
        !ConfirmYesNo("Bei den folgenden Lehrkr\xE4" "ften sind die\rfreien Tage nun festgelegt:\r" + fixed +
                      "\rSollen die freien Tage jetzt gesperrt werden?"))
        return;
    for (std::size_t t : fixedTeachers) {
        TAuswahlMenge days;
        if (CheckTeacherFreeDays(plan, t, days) != 1)
            continue;
        for (std::size_t d = 1; d <= plan.TageZahl; ++d)
            if (IsSetMember(d, days))
                MarkTeacherFreeDay(plan, t, d, true, true);
    }
}

bool Tpool::ClosePool()
{
    if (Automatikzustand != 0) {
        ShowPlainMessage("Zuerst die Automatik beenden");
        return false;
    }
    FreeUnitRecords();
    FreeClassRecords();
    m_aktualisierungsprotokoll.clear();
    m_problemprotokoll.clear();
    m_ablaufprotokoll.clear();
    ClearSet(m_gewaehlteEinheiten);
    ClearSet(m_gepoolteEinheiten);
    ClearStepMarks();
    m_parallelgruppen.clear();
    PoolAktiv = false;
    if (m_plan)
        for (std::size_t u = 1; u <= m_plan->LeiteinheitenZahl; ++u)
            m_plan->Einheiten[u]->Poolstatus = 0;
    BroadcastFormMessage(MsgPoolZustand, 1, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    return true;
}

// --- keeping the pool current ---

void Tpool::NotePlanChange(std::size_t placedUnit, std::size_t removedUnit, int problemMask, bool& problems,
                           bool broadcast, std::size_t removedSlot, std::size_t placedSlot)
{
    problems = false;
    if (!PoolAktiv || !m_plan)
        return;
    const tdaten2& plan = *m_plan;
    TAuswahlMenge placed;
    TAuswahlMenge removed;
    TSlotSet placedSlots;
    TSlotSet removedSlots;
    if (placedUnit > 0 && placedUnit <= plan.EinheitenZahl && placedSlot != 0) {
        IncludeSetMember(leadUnit(placedUnit), placed);
        addBlockSlots(plan, placedUnit, placedSlot, placedSlots);
    }
    if (removedUnit > 0 && removedUnit <= plan.EinheitenZahl && removedSlot != 0) {
        IncludeSetMember(leadUnit(removedUnit), removed);
        addBlockSlots(plan, removedUnit, removedSlot, removedSlots);
    }
    UpdateAfterPlanChange(placed, removed, problemMask, problems, broadcast, TAuswahlMenge{}, removedSlots,
                          placedSlots);
    // A placed partner of a condition may force the other units; they wait for the next pass
    // of forced placements.
    if (placedUnit > 0 && placedUnit <= plan.EinheitenZahl && placedSlot != 0)
        CollectConditionForcings(placedUnit, placedSlot);
    // During a run the loop chooses its own steps; a proposal would go nowhere.
    const std::uint16_t shown = PoolShownClass && Automatikzustand == 0 ? PoolShownClass() : 0;
    if (shown != 0)
        ProposeNextPlacement(shown);
}

void Tpool::UpdateAfterPlanChange(const TAuswahlMenge& placed, const TAuswahlMenge& removed, int problemMask,
                                  bool& problems, bool broadcast, const TAuswahlMenge& extraClasses,
                                  const TSlotSet& removedSlots, const TSlotSet& placedSlots)
{
    problems = false;
    tdaten2& plan = *m_plan;
    PreparePoolTeacherData(plan);
    ComputeClassDayLoads();
    UniteSets(m_beruehrt, placed, m_beruehrt);
    UniteSets(m_beruehrt, removed, m_beruehrt);
    RegradeTouchedUnits();
    ComputeSlotPartitions();
    if (!PoolAktiv || !m_einheitenListe)
        return;
    m_aktualisierungsprotokoll.clear();
    TAuswahlMenge changed;
    UniteSets(placed, removed, changed);
    std::vector<std::size_t> placedUnits;
    std::vector<std::size_t> removedUnits;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        if (IsSetMember(u, placed))
            placedUnits.push_back(u);
        if (IsSetMember(u, removed))
            removedUnits.push_back(u);
    }
    bool again = false;
    do {
        TAuswahlMenge classes;
        for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
            TUeRec* r = m_einheiten[u].get();
            if (!r)
                continue;
            const TEinheit& e = *plan.Einheiten[u];
            bool update = IsSetMember(u, changed);
            if (!update && e.Bedingung != 0)
                for (std::size_t c = 1; c <= plan.LeiteinheitenZahl && !update; ++c)
                    update = c != u && IsSetMember(c, changed) && plan.Einheiten[c]->Bedingung == e.Bedingung;
            // A unit placed in full keeps its possible slots too: a lesson that now stands in
            // one of them takes it away, whether the unit still has hours open or not.
            if (!update) {
                const int reach = r->BlockSize() - 1;
                bool nearPlaced = false;
                bool nearRemoved = false;
                for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                    if (!nearPlaced && r->IsSlotPossible(s) && isNearSet(plan, s, reach, placedSlots))
                        nearPlaced = true;
                    if (!nearRemoved && !r->IsPlacedAt(s) && isNearSet(plan, s, reach, removedSlots))
                        nearRemoved = true;
                }
                const auto dependsOn = [&](const std::vector<std::size_t>& list) {
                    return std::any_of(list.begin(), list.end(), [&](std::size_t c) {
                        return !sameCoupling(plan, c, u) && DoUnitsCollide(plan, c, u, 7);
                    });
                };
                update = (nearPlaced && dependsOn(placedUnits)) || (nearRemoved && dependsOn(removedUnits));
            }
            if (update)
                UpdateUnitRecord(u, 127, problems, classes);
        }
        ApplyDayConditions();
        UniteSets(classes, extraClasses, classes);
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (IsSetMember(k, classes))
                UpdateClassRecord(k, 127, problems);
        again = m_art == 0 && m_gewaehlteKlassenZahl > 1 && !m_partitionen.empty() && NarrowSlotPartitions();
    } while (again);
    if (broadcast)
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    if (problems && problemMask != 0)
        ShowPlacementProblems();
    BuildUrgentList();
}

void Tpool::UndoStepAndRefresh(tdaten2& plan, std::uint16_t klasse)
{
    UndoResult undone;
    UndoLastStepCollect(plan, -1, undone);
    if (!PoolAktiv || m_plan != &plan)
        return;
    // The records are kept by lead unit: a unit of a coupling stands for its lead.
    TAuswahlMenge placed;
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
    UpdateAfterPlanChange(placed, removed, 1, problems, false, TAuswahlMenge{}, undone.slotsTakenOut,
                          undone.slotsPutBack);
    if (Automatikzustand == 0)
        ProposeNextPlacement(klasse);
}

void Tpool::UpdateUnitRecord(std::size_t unit, int mode, bool& problems, TAuswahlMenge& classes)
{
    if (m_art == 4)
        for (TParallelgruppe& g : m_parallelgruppen)
            FillSet(g.Slots2);
    TUeRec* r = UnitRecord(unit);
    if (!r)
        return;
    ForEachRingUnit(*m_plan, unit, [&](std::size_t ring) { IncludeSetMember(m_plan->Einheiten[ring]->Klasse, classes); });
    m_aktualisierungsprotokoll.push_back(FormatUnitText(*m_plan, static_cast<int>(unit)) + " Modus:" +
                                         std::to_string(mode));
    if (mode & 1)
        r->Initialize();
    if (mode & 2)
        r->Update((mode & 4) != 0, problems);
}

void Tpool::UpdateClassRecord(std::size_t klasse, int mode, bool& problems)
{
    TKlRec* r = ClassRecord(klasse);
    if (!r)
        return;
    const std::string line = ("Klasse:" + std::string(m_plan->Klassen[klasse]->Kuerzel)).substr(0, 12) + "  ";
    m_aktualisierungsprotokoll.push_back(line.substr(0, 14) + std::to_string(mode));
    r->ComputePossibilities(false, problems);
}

void Tpool::RecalculatePossibilities()
{
    if (!PoolAktiv || !m_plan)
        return;
    tdaten2& plan = *m_plan;
    // The update protocol tells what the last update touched; it must not grow all session.
    m_aktualisierungsprotokoll.clear();
    if (m_art == 0)
        ComputeSlotPartitions();
    PreparePoolTeacherData(plan);
    ComputeClassDayLoads();
    FillSet(m_beruehrt);
    RegradeTouchedUnits();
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
    for (std::size_t k = 1; k < m_klassen.size(); ++k)
        if (m_klassen[k] && (m_klassen[k]->Marke & (2 | 8)))
            UpdateClassRecord(k, 127, problems);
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

int Tpool::FindSlotIndex(int unit, int slot) const
{
    const TUeRec* r = unit > 0 ? UnitRecord(leadUnit(static_cast<std::size_t>(unit))) : nullptr;
    return r && slot > 0 ? static_cast<int>(r->FindSlotIndex(static_cast<std::size_t>(slot))) : 0;
}

int Tpool::SlotPossibilityCount(int unit, int slot) const
{
    const TUeRec* r = unit > 0 ? UnitRecord(leadUnit(static_cast<std::size_t>(unit))) : nullptr;
    if (!r || slot <= 0 || slot > static_cast<int>(kMaxSlots))
        return 0;
    return r->PossibilitiesOnDay(m_plan->SlotTag[static_cast<std::size_t>(slot)]);
}

void Tpool::BuildUrgentList()
{
    m_dringend.fill(0);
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
            if (valueAt(i) < r->Dringlichkeit) {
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
    unit = 0;
    slot = 0;
    if (!m_plan || n == 0)
        return false;
    if (m_art == 0) {
        if (ReplaySwitch)
            return TakeProposalFromList(slot, unit) && slot != 0 && unit > 0;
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
        if (m_gewaehlteKlassenZahl == 1) {
            std::int32_t v = 0;
            r->FindBestFreeSlot(slot, v);
        }
        if (slot != 0 && r->Anzahl[slot] >= n) {
            unit = r->GetPossibleUnitAt(slot, n);
            return unit > 0;
        }
        return false;
    }
    unit = m_dringend[1];
    const TUeRec* r = UnitRecord(unit);
    if (unit > 0 && r && r->Kandidatenzahl >= n) {
        slot = static_cast<std::uint8_t>(r->Kandidaten[n].Slot);
        return slot != 0;
    }
    return false;
}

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

void Tpool::ProposeNextPlacement(std::uint16_t klasse)
{
    m_vorschlagEinheit = 0;
    m_vorschlagSlot = 0;
    if (!m_plan || (m_art == 0 && (klasse == 0 || klasse > m_plan->KlassenZahl)))
        return;
    for (std::size_t n = 1;; ++n) {
        std::uint16_t k = klasse;
        std::uint16_t u = 0;
        std::uint8_t s = 0;
        if (!SelectNextPlacement(k, u, n, s))
            break;
        m_vorschlagEinheit = u;
        m_vorschlagSlot = s;
        const tkla2* own = m_plan->schoolClass(m_plan->Einheiten[u]->Klasse);
        if (!own || own->Plan[s] == 0)
            break;
    }
    if (Automatikzustand == 0)
        BroadcastFormMessage(MsgPoolVorschlag, 0, 0);
}

void Tpool::NotePlanChange(int removedUnit, int placedUnit, int newSlot, int oldSlot)
{
    bool problems = false;
    NotePlanChange(static_cast<std::size_t>(std::max(0, placedUnit)), static_cast<std::size_t>(std::max(0, removedUnit)),
                   1, problems, false, static_cast<std::size_t>(std::max(0, oldSlot)),
                   static_cast<std::size_t>(std::max(0, newSlot)));
}

} // namespace korva
