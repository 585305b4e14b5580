// The pool engine: the open pool and its hooks, the problem texts, the service routines of the
// records and the questions of the plan grids. Building and closing a pool lie in
// pool_engine_build, keeping it current and choosing the next placement in pool_engine_update.

#include "automatic/pool_engine.h"

#include "placement/placement_services.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/settings_helpers.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/week_distribution.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

using slots::sameCoupling;

namespace {

// One set shared by the whole program: BuildEdgeSlotSet refills it and EdgeSlots hands it out, so
// it describes the plan and first free period of the latest build.
TSlotSet gEdgeSlots;
// Number of different afternoon days on which a class has lessons, by class number. It belongs
// together with gClassAfternoonDays, whose flags say which days were counted; both are rewritten
// together by RecountClassAfternoons and go stale when the class plan changes without a recount.
std::array<std::uint8_t, kMaxKlassen + 1> gClassAfternoons{};
std::array<std::array<std::uint8_t, kMaxTage + 1>, kMaxKlassen + 1> gClassAfternoonDays{};
// The same pair for teachers, by teacher number, rewritten by RecountTeacherAfternoons.
std::array<std::uint8_t, kMaxLehrer + 1> gTeacherAfternoons{};
std::array<std::array<std::uint8_t, kMaxTage + 1>, kMaxLehrer + 1> gTeacherAfternoonDays{};
std::array<std::array<std::uint64_t, 101>, 2> gTimingCounters{};

} // namespace

// --- problem texts ---

std::string FullStackText()
{
    // The literals are split behind some hex escapes because a following b, e or c is itself a hex
    // digit and would be read as part of the character code. A carriage return separates the lines
    // of the message.
    return "Es sind bereits " + std::to_string(kMaxStufen) + " Stufen gesetzt.\rWeitere Schritte sind nicht m\xF6glich.\r"
           "Mit \"Setzungen \xFC" "bernehmen und Pool schlie\xDF" "en\" die Stufen \xFC" "bernehmen und die offenen Einheiten "
           "in einem neuen Pool setzen.";
}

// The meaning of Ort depends on the kind: a required number for 1 and 14, a slot for 13 and 15, a
// day for 12, 19, 20 and 21, a teacher for 18. Whoever adds an entry must fill the fields to match
// the case that prints it, since nothing here can detect a mix-up.
std::string FormatPoolProblem(const tdaten2& plan, const TPoolProblem& e)
{
    // An entry without a valid class still gets its text, with the class name left empty.
    const tkla2* k = plan.schoolClass(e.Klasse);
    const std::string klasse = k ? std::string(k->Kuerzel) : std::string();
    const std::string unit = FormatUnitText(plan, e.Einheit);
    // A day outside 1..kMaxTage gives an empty name instead of an index beyond the table.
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
        // Wert1 is what was found and Ort what is needed: Wert1 3 and Ort 5 print "nur 3 statt 5".
        return "Zu wenig Setzm\xF6gl. f\xFCr " + unit + " : nur " + v1 + " statt " + ort +
               ". Sperrzeiten von Klasse, Lehrer oder Raum lockern oder die Stundenzahl der Einheit verringern.";
    case 12:
        // Here Ort is the day, so the needed number sits in Wert2 instead.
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
        // The slot comes from Wert2 in this kind; Ort is not printed.
        return klasse + " Randstundenproblem nach erzwungenen Setzungen: " + FormatSlotLabel(plan, e.Wert2) +
               ". Erzwungene Setzungen zur\xFC" "cknehmen oder das Zieldeputat der Klasse \xE4ndern.";
    case 17:
        return unit + " nach erzwungenen Setzungen nicht verplanbar. Erzwungene Setzungen zur\xFC" "cknehmen oder "
               "Sperrzeiten lockern.";
    case 18:
        // Ort is a teacher number, as the reportPoolProblem hook passes it through NoteProblem.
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

// Stores the entry if there is room and, independently of that, raises the conflict counters. A
// full list therefore drops the text but the conflict still weighs in the records. Equal entries
// are not merged.
template <std::size_t N>
void Tpool::AddPoolProblemEntry(TPoolProblemListe<N>& list, int kind, std::size_t unit, std::size_t klasse,
                                std::size_t place, int value1, int value2)
{
    // Every list the records keep holds 30 entries; the engine's stored list 50.
    if (list.Anzahl < N) {
        // Counted up first because entries are numbered from 1; the array has N + 1 elements, so
        // the N-th entry still fits.
        ++list.Anzahl;
        // The values are narrowed to 16 bits, so callers have to pass numbers from 0 to 65535 for
        // the text to show them unchanged.
        list.Eintraege[list.Anzahl] =
            TPoolProblem{static_cast<std::uint16_t>(kind),   static_cast<std::uint16_t>(unit),
                         static_cast<std::uint16_t>(klasse), static_cast<std::uint16_t>(place),
                         static_cast<std::uint16_t>(value1), static_cast<std::uint16_t>(value2)};
    }
    // Unit conflicts count only once the unit records are built, and only for a unit with bit 1 in
    // Poolstatus. The record belongs to the lead unit, so a conflict of a coupled unit is booked
    // there.
    if (m_ueStatistik && (kind == 1 || kind == 2)) {
        const TEinheit* e = m_plan->unit(unit);
        if (e && (e->Poolstatus & 1))
            if (TUeRec* r = UnitRecord(leadUnit(unit)))
                r->Konflikte += m_rules.Konfl_ue;
    }
    // Class or place 0 means that none was given, so there is no slot to charge.
    if (m_klStatistik && (kind == 12 || kind == 13) && klasse != 0 && place != 0)
        if (TKlRec* k = ClassRecord(klasse)) {
            // For kind 13 the place is a slot and indexes the counters directly, hence the bound.
            if (kind == 13 && place <= kMaxSlots)
                k->Konflikte[place] += m_rules.Konfl_std;
            // For kind 12 the place is a day, so each existing slot of that day is charged. With
            // place 3 and 8 periods per day, up to 8 slots of day 3 rise by Konfl_tag; a period
            // for which slotAt gives 0 is left out.
            if (kind == 12)
                for (std::size_t p = 1; p <= m_plan->StundenProTag; ++p)
                    if (const std::size_t s = m_plan->slotAt(place, p))
                        k->Konflikte[s] += m_rules.Konfl_tag;
        }
}

// The template body lies in this source file, so other files can link only to the sizes
// instantiated here. A list of a third size needs its own line.
template void Tpool::AddPoolProblemEntry<kCurrentPoolProblems>(TPoolProblemListe<kCurrentPoolProblems>&, int,
                                                                std::size_t, std::size_t, std::size_t, int, int);
template void Tpool::AddPoolProblemEntry<kStoredPoolProblems>(TPoolProblemListe<kStoredPoolProblems>&,
                                                                    int, std::size_t, std::size_t, std::size_t, int,
                                                                    int);

// --- service routines ---

bool ConfirmDiscardPool()
{
    // Nothing is open, so the caller may build at once without a question.
    if (!automaticServices().Pool || !automaticServices().Pool->IsOpen())
        return true;
    // A pool in use by a run must not be dropped; the planner gets a message instead of the
    // question.
    if (automaticServices().Pool->Automatikzustand != 0) {
        ShowPlainMessage("Zuerst die Automatik beenden");
        return false;
    }
    platform::Message question;
    question.text = "Es existiert bereits ein Pool aus Einheiten!\r\rSoll dieser gel\xF6scht werden?";
    question.icon = platform::MessageIcon::Warning;
    question.buttons = {platform::Button::Yes, platform::Button::Cancel};
    // Every answer other than Yes keeps the pool.
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return false;
    // The result of closing is passed on, so a refusal there also stops the caller from building a
    // new pool.
    return automaticServices().Pool->ClosePool();
}

void ResetTimingCounters()
{
    for (auto& table : gTimingCounters)
        table.fill(0);
}

// Gives the record's answer for pool units and falls back to the general slot test for the rest,
// including a marked unit whose lead has no record.
bool Tpool::CanPlaceUnitForPool(const tdaten2& plan, std::uint32_t tests, std::size_t unit, std::size_t slot) const
{
    const TEinheit* e = plan.unit(unit);
    // Mask 6 joins the marks 2 (chosen) and 4 (dependent).
    if (m_open && e && (e->Poolstatus & 6) != 0)
        if (const TUeRec* r = UnitRecord(FindCouplingLeadUnit(plan, unit)))
            return r->IsSlotPossible(slot);
    // The Bedingungen bit is taken out of the caller's tests, so this fallback gives the same
    // answer whether or not it was set.
    return CanPlaceUnitAtSlot(plan, tests & ~SetzTest::Bedingungen, static_cast<std::int32_t>(unit),
                              static_cast<std::uint8_t>(slot), m_rules);
}

// Works in two ways. For a class with a record in the open pool it copies the list the record
// already holds; otherwise it walks the lead units and tests each one. Units are stored from
// position 1, and extra is nonzero only in the first way.
void ListPossibleUnitsAtSlot(const tdaten2& plan, int kind, std::size_t entity, std::size_t limit,
                             std::vector<std::uint16_t>& list, std::size_t& extra, bool strict, std::size_t slot)
{
    // At least 26 elements, because the class branch below copies up to 25 units whatever the
    // limit is. With limit 5 and 12 units in the record, list[0] becomes 12 and all 12 fit.
    list.assign(std::max<std::size_t>(limit, 25) + 1, 0);
    extra = 0;
    const Tpool* pool = automaticServices().Pool;
    // The list then stays all zero, which callers read as a count of 0.
    if (slot == 0 || slot > plan.SlotZahl || !pool)
        return;
    const bool open = pool->IsOpen();
    // Without an open pool the question is one of placing by hand, with its tests.
    const std::uint32_t tests = open ? pool->Rules().PoolSetzTests : (programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer);
    // With an open pool its own rules apply, so the answers agree with the records even if the
    // program settings have changed since.
    const ProgramSettings& settings = open ? static_cast<const ProgramSettings&>(pool->Rules()) : programState().Settings;
    if (kind == 1 && open)
        if (const TKlRec* k = pool->ClassRecord(entity)) {
            // Limit and strict play no part here: the record's list is taken whole and in its
            // order.
            list[0] = k->Anzahl[slot];
            extra = k->Blockanzahl[slot];
            for (std::size_t i = 1; i <= k->Anzahl[slot]; ++i)
                list[i] = k->Liste[slot][i];
            return;
        }
    std::size_t count = 0;
    for (std::size_t f = 1; f <= plan.LeiteinheitenZahl; ++f) {
        // Lead units stand for their couplings, so the ring tests also find a class or teacher
        // that only a coupled unit carries. Kind 4 finds nothing without an open pool.
        const bool matches = (kind == 1 && DoesRingContainClass(plan, entity, f)) ||
                             (kind == 2 && DoesRingContainTeacher(plan, entity, f)) ||
                             (kind == 4 && open && IsSetMember(f, pool->ChosenUnits()));
        if (!matches)
            continue;
        // With strict, only the pool's answer counts, so without an open pool the list stays
        // empty. Without strict, a unit the pool does not allow still gets the slot test.
        bool take = open && pool->IsSlotPossibleForUnit(static_cast<int>(f), static_cast<int>(slot));
        if (!take && !strict)
            take = CanPlaceUnitAtSlot(plan, tests, static_cast<std::int32_t>(f), static_cast<std::uint8_t>(slot), settings);
        if (!take || limit == 0)
            continue;
        if (count < limit)
            ++count;
        list[count] = static_cast<std::uint16_t>(f);
    }
    list[0] = static_cast<std::uint16_t>(count);
}

// Compares the unit with the lead units in the set; members numbered above LeiteinheitenZahl are
// not looked at.
bool HasCollidingUnitInSet(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& set)
{
    // Units of the same coupling are meant to run together, so they are left out before the
    // collision test.
    for (std::size_t w = 1; w <= plan.LeiteinheitenZahl; ++w)
        if (IsSetMember(w, set) && !sameCoupling(plan, w, unit) && DoUnitsCollide(plan, w, unit, 7))
            return true;
    return false;
}

void BuildEdgeSlotSet(const tdaten2& plan, std::size_t firstFreePeriod)
{
    // The set outlives the call, so slots of an earlier build must go first.
    ClearSet(gEdgeSlots);
    // Periods start at 1, so a first free period of 0 takes the whole morning. With 5 and a
    // morning ending at period 6, each day gives its periods 5 and 6; a day whose morning ends
    // before period 5 gives none.
    for (std::size_t d = 1; d <= plan.TageZahl; ++d)
        for (std::size_t p = std::max<std::size_t>(1, firstFreePeriod); p <= plan.Tage[d].Vormittagsende; ++p)
            if (const std::size_t s = plan.slotAt(d, p))
                IncludeSetMember(s, gEdgeSlots);
}

// The caller gets a reference to the shared set and sees its contents change with the next
// BuildEdgeSlotSet.
const TSlotSet& EdgeSlots() { return gEdgeSlots; }

// Counts days, not hours: two afternoon lessons on Tuesday and one on Thursday give 2. Has to run
// after each change of the class plan that ClassMayUseAfternoon should know about.
void RecountClassAfternoons(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return;
    gClassAfternoons[klasse] = 0;
    gClassAfternoonDays[klasse].fill(0);
    // Relies on the slot numbering putting all morning slots first, up to MorgenSlotZahl. Only
    // positive plan entries count as lessons.
    for (std::size_t s = plan.MorgenSlotZahl + 1; s <= plan.SlotZahl; ++s)
        if (k->Plan[s] > 0 && gClassAfternoonDays[klasse][plan.SlotTag[s]] == 0) {
            ++gClassAfternoons[klasse];
            // The flag keeps further lessons of the same day from being counted again.
            gClassAfternoonDays[klasse][plan.SlotTag[s]] = 1;
        }
}

// Same counting as for classes, over the teacher's own plan; TeacherMayUseAfternoon answers from
// these tables and not from the plan.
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

// A day already in use stays allowed when the maximum is reached, since another lesson there adds
// no afternoon. With a maximum of 2 and lessons on Tuesday and Thursday afternoon, Thursday gives
// true and Wednesday false.
bool ClassMayUseAfternoon(const tdaten2& plan, std::size_t klasse, std::size_t day)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k || day > kMaxTage)
        return false;
    return gClassAfternoons[klasse] < k->MaxNachmittage || gClassAfternoonDays[klasse][day] != 0;
}

// Same rule as for classes. An unknown teacher gives false, which in RingMayUseAfternoon refuses
// the whole ring.
bool TeacherMayUseAfternoon(const tdaten2& plan, std::size_t teacher, std::size_t day)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t || day > kMaxTage)
        return false;
    return gTeacherAfternoons[teacher] < t->MaxNachmittage || gTeacherAfternoonDays[teacher][day] != 0;
}

// The ring is placed as a whole, so every unit's class and teacher must allow the afternoon.
bool RingMayUseAfternoon(const tdaten2& plan, std::size_t unit, std::size_t day)
{
    bool ok = true;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TEinheit& e = *plan.unit(r);
        ok = ClassMayUseAfternoon(plan, e.Klasse, day) && TeacherMayUseAfternoon(plan, e.Lehrer, day);
        // Returning false ends the walk. This matters because ok is overwritten for each unit, and
        // a later unit that passes would hide the refusal.
        return ok;
    });
    return ok;
}

void PreparePoolTeacherData(tdaten2& plan, bool rateTeachers, const ProgramSettings& settings)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        plan.Lehrer[t]->Planbewertung = rateTeachers ? EvaluateTeacherPlan(plan, t, settings) : 0;
    // The afternoon tables must match the plan before the pool asks TeacherMayUseAfternoon.
    RecountAllTeacherAfternoons(plan);
}

void InstallPoolEngine(Tpool* engine)
{
    automaticServices().Pool = engine;
    if (engine) {
        // The hooks look up the installed engine at each call instead of holding the pointer, so
        // they follow a change of automaticServices().Pool and do nothing when it is null.
        placementServices().poolNotePlanChange = [](tdaten2&, std::size_t unit, std::size_t slot) {
            if (!automaticServices().Pool)
                return;
            bool problems = false;
            // This overload takes the placed unit first and the removed one second; the
            // four-argument one for the plan grids has them the other way round. Here nothing is
            // placed, so unit and slot of the placement are 0, and the problem result is dropped.
            automaticServices().Pool->NotePlanChange(0, unit, 1, problems, false, slot, 0);
        };
        placementServices().reportPoolProblem = [](tdaten2&, int kind, std::size_t teacher) {
            // The teacher number travels in the place field, where FormatPoolProblem expects it
            // for kind 18.
            if (automaticServices().Pool)
                automaticServices().Pool->NoteProblem(kind, 0, 0, teacher);
        };
    } else {
        // Without an engine both hooks are empty again.
        placementServices().poolNotePlanChange = nullptr;
        placementServices().reportPoolProblem = nullptr;
    }
}

// Goes into the pool's current list, not the stored one, with both values 0; a full list drops the
// entry.
void Tpool::NoteProblem(int kind, std::size_t unit, std::size_t klasse, std::size_t place)
{
    AddPoolProblemEntry(m_probleme, kind, unit, klasse, place, 0, 0);
}

// --- the engine ---

Tpool::Tpool() = default;
Tpool::~Tpool() = default;

// Null for a number beyond the table as well as for a unit without a record, so callers have to
// check. The pool keeps ownership; the pointer is good only as long as the record exists.
TUeRec* Tpool::UnitRecord(std::size_t unit) const
{
    return unit < m_einheiten.size() ? m_einheiten[unit].get() : nullptr;
}

TKlRec* Tpool::ClassRecord(std::size_t klasse) const
{
    return klasse < m_klassen.size() ? m_klassen[klasse].get() : nullptr;
}

bool Tpool::HasClassRecord(int klasse) const
{
    return klasse > 0 && ClassRecord(static_cast<std::size_t>(klasse)) != nullptr;
}

// Answers 0 for everything it cannot look up, so the plan grids may ask for any class and slot.
int Tpool::PossibleUnitCount(int klasse, int slot) const
{
    const TKlRec* r = klasse > 0 ? ClassRecord(static_cast<std::size_t>(klasse)) : nullptr;
    if (!r || slot < 1 || static_cast<std::size_t>(slot) >= r->Anzahl.size())
        return 0;
    return r->Anzahl[static_cast<std::size_t>(slot)];
}

int Tpool::PossibleUnitAt(int klasse, int slot, int i) const
{
    const TKlRec* r = klasse > 0 ? ClassRecord(static_cast<std::size_t>(klasse)) : nullptr;
    if (!r || slot < 1 || i < 1)
        return 0;
    return r->GetPossibleUnitAt(static_cast<std::size_t>(slot), static_cast<std::size_t>(i));
}

// Numbers up to LeiteinheitenZahl are their own lead; higher ones find it by walking their ring.
// With 300 lead units, 120 gives 120, and 415 coupled to 87 gives 87. The result 0 means an
// unknown unit or a ring without a lead.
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

// The mark is read from the unit itself, the record from its lead, so coupled units may be passed
// too.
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
    // With bits 0 the question is only whether the class has a record.
    return bits == 0 || (k->Marke & bits) != 0;
}

// Accepts lead units only and gives false for other coupled units; those go through
// IsUnitInPoolViaCoupling. Unlike IsClassInPool, bits 0 always gives false here.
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

// Counts chosen units only; a teacher who has just dependent units in the pool gives false.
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
    // With 4 possible units and 1 block the text is "   4 +1", without blocks just "   4".
    std::string text = "   " + std::to_string(k->Anzahl[static_cast<std::size_t>(slot)]);
    if (k->Blockanzahl[static_cast<std::size_t>(slot)] != 0)
        text += " +" + std::to_string(k->Blockanzahl[static_cast<std::size_t>(slot)]);
    return text;
}

// Lists one short name per matching unit, so a subject with two possible units appears twice.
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

// Units stand from position 1 and the count is the return value; units[0] stays 0, unlike the list
// of ListPossibleUnitsAtSlot. The search ends as soon as the limit is reached.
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

// Looks at the slot in the plan of each member's teacher; a lesson of the same coupling there
// counts as placed. One member is enough, and groups are numbered from 0.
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

// Restricts only chosen units of a pool of kind 0 with several classes and at least one partition.
// In all other cases it gives true, meaning that the partitions have nothing against the slot.
bool Tpool::IsSlotAllowedByPartitions(std::size_t unit, std::size_t slot) const
{
    if (m_art != 0 || m_gewaehlteKlassenZahl <= 1 || m_partitionen.empty() || slot > kMaxSlots)
        return true;
    const TEinheit* e = m_plan->unit(unit);
    if (!e || (e->Poolstatus & 2) == 0)
        return true;
    return IsSetMember(unit, m_slotEinheiten[slot]);
}

// The plan grids use this to mark a slot lost through the partitions alone. It needs at least two
// partitions, while IsSlotAllowedByPartitions already refuses with one.
bool Tpool::IsCombinatorialProblem(int unit, int slot) const
{
    if (m_art != 0 || m_partitionen.size() <= 1 || !m_plan || unit <= 0 || slot <= 0 ||
        static_cast<std::size_t>(slot) > kMaxSlots)
        return false;
    const TEinheit* e = m_plan->unit(static_cast<std::size_t>(unit));
    return e && (e->Poolstatus & 2) != 0 && !IsSetMember(static_cast<std::size_t>(unit), m_slotEinheiten[static_cast<std::size_t>(slot)]);
}

// Distribution grades are renewed only for units marked in m_beruehrt, which saves grading the
// whole pool after each change.
void Tpool::RegradeTouchedUnits()
{
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && IsSetMember(u, m_beruehrt) && m_rules.mitvbew)
            r->Verteilungsnote = GetUnitDistributionGrade(*m_plan, u, m_rules);
    // The marks go even when mitvbew is off and nothing was graded.
    ClearSet(m_beruehrt);
}

// Fills the table RateClassDay reads, so it has to run again when lessons of a class have moved.
// Classes that are not grade classes get 0.
void Tpool::ComputeClassDayLoads()
{
    for (std::size_t k = 1; k <= m_plan->KlassenZahl && k <= kMaxKlassen; ++k)
        for (std::size_t d = 1; d <= m_plan->TageZahl; ++d)
            m_klassentage[k][d] = IsGradeClass(*m_plan, k) ? RateClassDayLoad(*m_plan, k, d) : 0;
}

// Rates how far the day's load, with the unit added, lies from the class average. Day load 300 and
// subject level 2 give 500; a concentration load of 60 over 30 weekly hours takes off 200, leaving
// 300 times Tagefw_faktor.
std::int32_t Tpool::RateClassDay(std::size_t klasse, std::size_t day, std::size_t unit) const
{
    const tkla2* k = m_plan->schoolClass(klasse);
    if (!k || day > kMaxTage)
        return 0;
    const TEinheit* e = m_plan->unit(unit);
    const TFach* f = e ? m_plan->subject(e->Fach) : nullptr;
    std::int32_t v = m_klassentage[klasse][day] + 100 * (f ? (f->Fachflags & 3) : 0);
    // Skips the average for a class without weekly hours, which would divide by zero. Multiplying
    // by 100 first keeps the fraction: 45 over 30 gives 150.
    if (k->Wochenstunden > 0)
        v -= 100 * std::int32_t{k->Konzentrationslast} / k->Wochenstunden;
    // The absolute value makes a day that is too light count as much as one that is too heavy.
    return std::abs(v) * m_rules.Tagefw_faktor;
}

void Tpool::AddProtocolLine(const std::string& text)
{
    // Lines are kept only while the run state is 1 and the protocol is switched on; otherwise the
    // text is dropped.
    if (Automatikzustand == 1 && Protokoll)
        m_ablaufprotokoll.push_back(text);
}

std::size_t Tpool::CountOpenPoolUnits(std::int32_t& openHours) const
{
    // Set before the plan check, so the caller gets 0 hours even without a pool.
    openHours = 0;
    std::size_t count = 0;
    if (!m_plan)
        return 0;
    for (std::size_t u = 1; u <= m_plan->LeiteinheitenZahl; ++u) {
        if (!IsSetMember(u, m_gewaehlteEinheiten) || !UnitRecord(u))
            continue;
        const TEinheit& e = *m_plan->Einheiten[u];
        // A unit with 4 weekly hours and 3 placed adds one unit and one hour. A unit at or above
        // its hours is skipped, so the sum cannot be lowered by it.
        if (e.Verplant < e.Wochenstunden) {
            ++count;
            openHours += e.Wochenstunden - e.Verplant;
        }
    }
    return count;
}

} // namespace korva
