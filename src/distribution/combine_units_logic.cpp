/*
 * Merges several lesson units of one teacher and one class into a single unit of a chosen subject.
 * All work happens on a trial copy of the plan: refill lists the units that qualify, the caller
 * ticks them by position, and combine builds the merged unit in a second copy that replaces the
 * first only on success. Several combinations can follow one another before accept carries the
 * result into the real plan.
 */
#include "distribution/combine_units_logic.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "basedata/unit_settings.h"

#include "placement/place_unit.h"

#include "planfile/condition_groups.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva {

CombineUnitsLogic::CombineUnitsLogic(tdaten2& plan, std::size_t klasse, std::size_t teacher)
    : m_plan(plan), m_teacher(teacher), m_class(klasse)
{
    // Runs on the real plan before copying, so this cleanup remains even if accept is never
    // called.
    DeleteTrailingIncompleteUnits(plan);
    m_copy = MakeTrialCopy(plan);
    // A number unknown to the copy becomes 0, for which refill leaves the list empty.
    if (m_copy && !m_copy->teacher(m_teacher))
        m_teacher = 0;
    if (m_copy && !m_copy->schoolClass(m_class))
        m_class = 0;
    refill();
}

CombineUnitsLogic::~CombineUnitsLogic() = default;

// An unknown teacher is ignored and the earlier one stays. A change refills the list, so ticks
// made for the old list no longer fit.
void CombineUnitsLogic::setTeacher(std::size_t teacher)
{
    if (m_copy && m_copy->teacher(teacher)) {
        m_teacher = teacher;
        refill();
    }
}

void CombineUnitsLogic::setClass(std::size_t klasse)
{
    if (m_copy && m_copy->schoolClass(klasse)) {
        m_class = klasse;
        refill();
    }
}

// No refill here, because the list depends on teacher and class but not on the subject.
void CombineUnitsLogic::setSubject(std::size_t subject)
{
    if (m_copy && m_copy->subject(subject))
        m_subject = subject;
}

void CombineUnitsLogic::refill()
{
    m_units.clear();
    if (!m_copy || m_teacher == 0 || m_class == 0)
        return;
    const tdaten2& p = *m_copy;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && u <= p.EinheitenZahl; ++u) {
        const TEinheit& e = *p.unit(u);
        // Only units that stand alone qualify: no coupling, and a ring in which the unit is its
        // own successor.
        if (e.Lehrer != m_teacher || e.Klasse != m_class || CouplingOfUnit(p, u) != 0 || e.Ringnachfolger != u)
            continue;
        if (e.Fachraumgruppe != 0 || e.Raum != 0 || e.Zeitvorgabe != 0 || e.ZeitvorgabeWert != 0)
            continue;
        m_units.push_back(u);
    }
}

std::vector<std::string> CombineUnitsLogic::unitTexts() const
{
    std::vector<std::string> texts;
    for (std::size_t u : m_units)
        texts.push_back(FormatUnitText(*m_copy, static_cast<int>(u)) + " (" + std::to_string(m_copy->unit(u)->Wochenstunden) + ")");
    return texts;
}

// Ticks match m_units by position; positions missing from a shorter vector count as not ticked.
int CombineUnitsLogic::sumOfHours(const std::vector<bool>& ticked) const
{
    int sum = 0;
    for (std::size_t i = 0; i < m_units.size() && i < ticked.size(); ++i)
        if (ticked[i])
            sum += m_copy->unit(m_units[i])->Wochenstunden;
    return sum;
}

bool CombineUnitsLogic::combine(const std::vector<bool>& ticked, const CombineOptions& options)
{
    if (!m_copy)
        return false;
    if (m_subject == 0) {
        ShowPlainMessage("Legen Sie zun\xE4" "chst das Fach f\xFCr die \r\nzusammengefasste Einheit fest.");
        return false;
    }
    // Only a warning: the user may combine in spite of it.
    if (m_copy->subject(m_subject)->Fachraumgruppe != 0 &&
        !ConfirmYesNo("Das Fach f\xFCr die Ersatzeinheit sollte keine besonderen Eigen-\r"
                      "schaften (z.B. Fachraumbedarf) besitzen\rDennoch zusammenfassen?"))
        return false;
    const int sum = sumOfHours(ticked);
    // Also catches ticked units that all have 0 hours.
    if (sum == 0) {
        ShowPlainMessage("Es sind keine Einheiten ausgew\xE4hlt.");
        return false;
    }
    const std::size_t existing = FindNextLessonUnit(*m_copy, m_teacher, m_class, m_subject, 1);
    if (existing != 0 && CouplingOfUnit(*m_copy, existing) != 0) {
        ShowPlainMessage("Die Ersatzeinheit existiert schon und ist gekoppelt.\r\nDies ist nicht zul\xE4ssig.");
        return false;
    }
    if (sum > 255 || (existing != 0 && m_copy->unit(existing)->Wochenstunden + sum > 255 &&
                      std::find(m_units.begin(), m_units.end(), existing) == m_units.end())) {
        ShowPlainMessage("Die Ersatzeinheit h\xE4tte mehr als 255 Stunden.");
        return false;
    }
    // The whole combination is built aside, so that a refusal halfway leaves the units as they were.
    std::unique_ptr<tdaten2> trial = MakeTrialCopy(*m_copy);
    if (!trial)
        return false;
    tdaten2& p = *trial;
    std::vector<std::size_t> old;
    bool existingTicked = false;
    for (std::size_t i = 0; i < m_units.size() && i < ticked.size(); ++i)
        if (ticked[i]) {
            old.push_back(m_units[i]);
            existingTicked = existingTicked || m_units[i] == existing;
        }
    std::vector<std::size_t> slots;
    const TLehrer& t = *p.teacher(m_teacher);
    for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
        const int entry = t.Plan[s];
        if (entry <= 0)
            continue;
        // The slot is noted once and then left, since the replacement is to take it over once. All
        // slots are freed before the first placement, and entry is read before the removal changes
        // the plan.
        for (std::size_t u : old)
            if (AreInSameCoupling(p, static_cast<std::size_t>(entry), u)) {
                RemoveUnitFromSlot(p, u, s);
                slots.push_back(s);
                break;
            }
    }
    std::size_t r = existing;
    if (r != 0) {
        TEinheit& e = *p.unit(r);
        // If the existing unit is ticked, sum already contains its hours: 2 ticked together with 3
        // gives 5. If it isn't, its 2 hours are added to a sum of 3, again 5.
        e.Wochenstunden = static_cast<std::uint8_t>(existingTicked ? std::max<int>(e.Wochenstunden, sum) : e.Wochenstunden + sum);
    } else {
        r = p.EinheitenZahl >= kMaxEinheiten ? 0 : AppendLessonUnit(p);
        // Returning here discards the trial copy, so the units already taken out of their slots
        // are still placed in m_copy.
        if (r == 0) {
            ShowPlainMessage("Zuviele Einheiten");
            return false;
        }
        InitLessonUnit(p, r);
        TEinheit& e = *p.unit(r);
        e.Klasse = static_cast<std::uint16_t>(m_class);
        e.Lehrer = static_cast<std::uint16_t>(m_teacher);
        e.Fach = static_cast<std::uint16_t>(m_subject);
        e.Schuelerzahl = static_cast<std::uint8_t>(std::min<int>(p.schoolClass(m_class)->Schuelerzahl, 255));
        e.Schuelersumme = e.Schuelerzahl;
        e.Wochenstunden = static_cast<std::uint8_t>(sum);
    }
    {
        TEinheit& e = *p.unit(r);
        e.LehrerDeputat = e.KlassenDeputat = e.Wochenstunden;
        // The defaults come first so that the limits from the options overwrite them and not the
        // reverse.
        SetDefaultDoublePeriodParameters(p, r, CurrentDoublePeriodModel());
        e.MaxDoppelstunden = static_cast<std::uint8_t>(std::clamp(options.maxDays, 0, 7));
        e.MaxProTag = static_cast<std::uint8_t>(std::clamp(options.maxPerDay, 1, 24));
        e.Setzflags |= kDoubleSeparatedAllowed;
    }
    for (std::size_t s : slots)
        PlaceUnit(p, static_cast<std::int16_t>(m_class), 1, static_cast<std::int32_t>(r), static_cast<std::uint8_t>(s), false, 0, programState().Settings);
    RecountUnitPlacedHours(p, r);
    // Without this option the old units stay in the plan, but their slots have gone to the
    // replacement.
    if (options.deleteOld) {
        std::vector<std::size_t> gone;
        for (std::size_t u : old)
            if (u != r)
                gone.push_back(u);
        // From the highest number down: the unit that fills a gap comes from the end, so the
        // smaller numbers still to be deleted stay valid.
        std::sort(gone.rbegin(), gone.rend());
        // Deleting moves the last unit into the gap; the replacement follows it.
        for (std::size_t u : gone) {
            // Must be decided before the deletion lowers EinheitenZahl. With 40 units, r = 40 and
            // units 12 and 9 to delete, removing 12 moves the replacement to 12; removing 9 then
            // moves unit 39 and r stays 12.
            const bool movesReplacement = r == p.EinheitenZahl && u != r;
            DeleteLessonUnit(p, u, true);
            if (movesReplacement)
                r = u;
        }
    }
    // Reordering can change unit numbers, so the replacement is found again by teacher, class and
    // subject.
    const std::uint16_t teacher = p.unit(r)->Lehrer, klasse = p.unit(r)->Klasse, subject = p.unit(r)->Fach;
    ReorderUnitsByCoupling(p);
    ClearUndoRing();
    RemoveUnusedConditionGroups(p, 0, false);
    MovePlanData(p, *m_copy);
    m_replacement = FindNextLessonUnit(*m_copy, teacher, klasse, subject, 1);
    refill();
    return true;
}

// Carries the copy into the real plan; until then no combination has touched it. The hours are
// recounted after the reordering and before the handover.
bool CombineUnitsLogic::accept()
{
    if (!m_copy)
        return false;
    ClearUndoRing();
    ReorderUnitsByCoupling(*m_copy);
    RecountAllHours(*m_copy);
    if (!ReplacePlanWithCopy(m_plan, *m_copy)) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
        return false;
    }
    return true;
}

} // namespace korva
