/*
 * Gives lesson units to real teachers or back to placeholders, and fills up a class and subject
 * with units held by placeholders. Each of these changes first makes the checks that need no copy,
 * then opens a TeacherAssignmentAction, which saves the plan, the placeholder list and the
 * open-subject statistics together. If the function returns before commit, the action's destructor
 * puts all three back, so the error paths need no clean-up of their own. Commit moves the saved
 * state into the step list in distributionServices(), from which UndoLastTeacherAssignment takes
 * the newest entry. The placeholder list in programState() holds teacher indices of the plan, so
 * the two must always change and go back together.
 */
#include "distribution/teacher_assignment.h"

#include "distribution/distribution_services.h"
#include "basedata/replace_units.h"
#include "basedata/unit_settings.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include <deque>
#include <memory>
#include <new>

namespace korva {

namespace {

constexpr std::int16_t kEntryBlocked = -1;
constexpr std::int16_t kEntryFreeDay = -8;

} // namespace

// The state one action started from: the plan, the placeholder list and the open-subject
// statistics (both describe the plan and must go back with it).
struct TeacherAssignmentAction::Step {
    // Identifies the plan the step belongs to; undo only compares this address and restores into
    // the plan its caller passes.
    const tdaten2* plan = nullptr;
    std::unique_ptr<tdaten2> before;
    TSubstituteTeachers placeholders;
    std::unique_ptr<std::array<TOffeneFachStatistik, 501>> statistics;
};

namespace {

// Restores from copies and leaves the step itself intact. Putting back the plan alone would leave
// list entries for placeholder teachers that the restored plan does not have.
void restore(tdaten2& plan, TeacherAssignmentAction::Step& step)
{
    ReplacePlanWithCopy(plan, *step.before);
    programState().SubstituteTeachers = step.placeholders;
    distributionServices().OffeneFachStatistik = *step.statistics;
    // The undo ring needs no care: an action empties it when it is committed, and the changes
    // of an action that fails are not in it.
}

// Collects the slots where the unit's teacher has a lesson of the unit's coupling. The entry may
// name another unit of the same ring, so membership of the coupling is tested and not equality
// with the unit. The result is empty for an unknown unit, a unit without a teacher or one with
// nothing placed.
TSlotSet placedSlots(const tdaten2& plan, std::size_t unit)
{
    TSlotSet slots;
    const TEinheit* e = plan.unit(unit);
    const TLehrer* t = e ? plan.teacher(e->Lehrer) : nullptr;
    if (!t || e->Verplant == 0)
        return slots;
    // The test for a positive entry must come before the cast: a blocked hour of -1 would
    // otherwise become a huge unit number.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (const int entry = t->Plan[s]; entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit))
            IncludeSetMember(s, slots);
    return slots;
}

void recountTarget(tdaten2& plan, std::size_t teacher) { RecountTeacherPlannedHours(plan, teacher); }

std::string assignmentClassShortName(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? std::string(c->Kuerzel.view()) : std::string();
}

} // namespace

// The step is built in a local and handed to m_step only when every copy has succeeded, so a
// half-made copy can never be restored. Running out of memory is caught here and shows up as
// ready() being false, not as an exception.
TeacherAssignmentAction::TeacherAssignmentAction(tdaten2& plan) : m_plan(plan)
{
    try {
        auto step = std::make_unique<Step>();
        step->plan = &plan;
        step->before = std::make_unique<tdaten2>();
        step->statistics = std::make_unique<std::array<TOffeneFachStatistik, 501>>(distributionServices().OffeneFachStatistik);
        step->placeholders = programState().SubstituteTeachers;
        if (CopyPlanData(plan, *step->before))
            m_step = std::move(step);
    } catch (const std::bad_alloc&) {
        m_step.reset();
    }
    if (!m_step)
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
}

// This is the rollback for each early return after ready(). It does nothing when no copy was made
// or when commit or dismiss has run.
TeacherAssignmentAction::~TeacherAssignmentAction()
{
    if (m_step && !m_committed)
        restore(m_plan, *m_step);
}

bool TeacherAssignmentAction::ready() const { return m_step != nullptr; }

// Only suppresses the restore: the saved state is freed with the action, and no step is added.
// Changes already made to the plan would stay without a way back, so it is meant for an unchanged
// plan.
void TeacherAssignmentAction::dismiss() { m_committed = true; }

// A second call, or a call after dismiss, does nothing, so one action yields at most one step.
void TeacherAssignmentAction::commit()
{
    if (!m_step || m_committed)
        return;
    m_committed = true;
    ClearUndoRing();
    distributionServices().assignmentSteps.push_back(std::move(m_step));
    // With 10 steps kept, the eleventh commit drops the oldest from the front.
    while (distributionServices().assignmentSteps.size() > kTeacherAssignmentUndoSteps)
        distributionServices().assignmentSteps.pop_front();
}

// An empty set is free for every teacher that exists, so a unit with no placed lessons sets no
// time limits. An unknown teacher counts as not free.
bool IsTeacherFreeAtSlots(const tdaten2& plan, std::size_t teacher, const TSlotSet& slots)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return false;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (!IsSetMember(s, slots))
            continue;
        const int entry = t->Plan[s];
        if (entry > 0 || entry == kEntryBlocked || entry == kEntryFreeDay)
            return false;
    }
    return true;
}

bool ReleaseTeacherAssignment(tdaten2& plan, std::size_t unit, bool unplace)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->Lehrer == 0)
        return false;
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return false;
    // Unplacing comes before the slots are collected, so lessons just taken out no longer restrict
    // which placeholder fits. It also comes after the action is opened, so a later failure puts
    // them back.
    if (unplace)
        UnplaceUnitEverywhere(plan, unit);
    const TSlotSet slots = placedSlots(plan, unit);
    // Read now because the unit's teacher changes below, while the old teacher is still needed for
    // the recount.
    const std::size_t oldTeacher = plan.unit(unit)->Lehrer;
    const std::size_t klasse = plan.unit(unit)->Klasse;
    const std::size_t subject = plan.unit(unit)->Fach;
    const int hours = plan.unit(unit)->Wochenstunden;
    std::size_t chosen = 0;
    // Takes the first placeholder in list order, counting from 1, that is not the present teacher,
    // has no unit of this class and subject, is not yet in the coupling, is free at the slots and
    // stays within the hour limit. With 5 weekly hours a placeholder at 195 still fits (200), one
    // at 196 does not (201).
    for (std::size_t i = 1; i <= programState().SubstituteTeachers.Anzahl && chosen == 0; ++i) {
        const std::size_t p = programState().SubstituteTeachers.Lehrer[i];
        const TLehrer* t = plan.teacher(p);
        if (!t || p == oldTeacher || FindNextLessonUnit(plan, p, klasse, subject, 1) != 0 ||
            DoesRingContainTeacher(plan, p, unit) || !IsTeacherFreeAtSlots(plan, p, slots) ||
            t->Wochenstunden + hours > kPlaceholderTeacherHours)
            continue;
        chosen = p;
    }
    if (chosen == 0) {
        if (!AddSubstituteTeacher(plan)) {
            ShowPlainMessage("Es sind zu viele Ersatzlehrer n\xF6tig!");
            return false;
        }
        // The added placeholder is taken from the end of the list, so the count must be read after
        // AddSubstituteTeacher.
        chosen = programState().SubstituteTeachers.Lehrer[programState().SubstituteTeachers.Anzahl];
    }
    // On failure a placeholder added just above disappears too, since the plan and the list both
    // go back.
    if (!ReplaceUnitTeacherKeepingSpecialHours(plan, unit, chosen, true))
        return false;
    // The flag is true for a unit going to a placeholder; ApplyForcedAssignments passes false
    // after a unit has gone to a real teacher.
    UpdateOpenSubjectStatistics(plan, unit, true);
    recountTarget(plan, oldTeacher);
    recountTarget(plan, chosen);
    action.commit();
    return true;
}

// Changes nothing itself; the caller has to ask before moving. An unknown unit or one without a
// teacher raises no question and gives true.
bool ConfirmClassLeaderUnitMove(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (unit == 0 || !e)
        return true;
    const std::size_t teacher = e->Lehrer;
    bool go = true;
    // Only ring units held by the same teacher count, because only that teacher's part of the
    // coupling moves. Units that raise no question leave the answer as it is.
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TEinheit& u = *plan.unit(r);
        const tkla2* k = plan.schoolClass(u.Klasse);
        if (u.Lehrer != teacher || !k || teacher == 0 || k->Klassenleiter != teacher)
            return true;
        go = ConfirmYesNo("Hinweis:\rDie Lehrkraft " + GetTeacherFullName(plan, teacher) + " hat Klassenleitung " +
                          "\r" + "in der Klasse " + std::string(k->Kuerzel.view()) + "\r" +
                          "Dennoch die Einheit verschieben?");
        return go;
    });
    return go;
}

bool AssignUnitToTeacher(tdaten2& plan, std::size_t unit, std::size_t teacher)
{
    const TEinheit* e = plan.unit(unit);
    const TLehrer* a = plan.teacher(teacher);
    if (unit == 0 || teacher == 0 || !e || !a)
        return false;
    // Both refusals come before the action is opened: nothing has changed yet, so no copy of the
    // plan is needed.
    if (FindNextLessonUnit(plan, teacher, e->Klasse, e->Fach, 1) != 0) {
        const TFach* f = plan.subject(e->Fach);
        ShowPlainMessage("Die Einheit " + assignmentClassShortName(plan, e->Klasse) + " / " + std::string(a->Kuerzel.view()) +
                         " / " + (f ? std::string(f->Kuerzel.view()) : std::string()) + " gibt es bereits!");
        return false;
    }
    if (DoesRingContainTeacher(plan, teacher, unit)) {
        ShowPlainMessage(GetTeacherFullName(plan, teacher) + " ist schon in der Kopplung enthalten.");
        return false;
    }
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return false;
    const std::size_t oldTeacher = e->Lehrer;
    InstallTeacherWishChecks();
    // The wish check is switched on just for the replacement and set back to its former value
    // before the result is tested. The flag is not part of the saved step, so the destructor would
    // not reset it after a failure.
    const bool wasActive = distributionServices().WunschpruefungAktiv;
    distributionServices().WunschpruefungAktiv = true;
    const bool done = ReplaceUnitTeacherKeepingSpecialHours(plan, unit, teacher, true);
    distributionServices().WunschpruefungAktiv = wasActive;
    if (!done)
        return false;
    recountTarget(plan, teacher);
    recountTarget(plan, oldTeacher);
    action.commit();
    return true;
}

std::size_t CountClassSubjectUnits(const tdaten2& plan, std::size_t klasse, std::size_t subject, TAuswahlMenge& units)
{
    // The caller's set is emptied first, so it afterwards holds exactly the counted units.
    ClearSet(units);
    std::size_t count = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Klasse == klasse && e->Fach == subject) {
            IncludeSetMember(u, units);
            ++count;
        }
    return count;
}

// The result is true on every path, so callers must read the two counters. existing is set only
// when the plan already has enough units: with 3 present and 2 wanted it becomes 3 and created
// stays 0. A failure leaves both at 0.
bool CreateMissingUnits(tdaten2& plan, std::size_t klasse, std::size_t subject, int hours, std::size_t wanted,
                        std::size_t& created, std::size_t& existing)
{
    created = 0;
    existing = 0;
    TAuswahlMenge units;
    const std::size_t count = CountClassSubjectUnits(plan, klasse, subject, units);
    if (count >= wanted) {
        existing = count;
        return true;
    }
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return true;
    const TFach* f = plan.subject(subject);
    // Hours are stored in one byte, so 300 becomes 255 and a negative value 0.
    const auto h = static_cast<std::uint8_t>(std::clamp(hours, 0, 255));
    std::size_t q = 0;
    bool failed = false;
    // Starts at the units already there: with 1 present and 3 wanted, the loop runs twice.
    for (std::size_t k = count; k < wanted && !failed; ++k) {
        const std::uint16_t n = AppendLessonUnit(plan);
        if (n == 0) {
            ShowPlainMessage("Zuviele Einheiten");
            failed = true;
            break;
        }
        TEinheit& e = *plan.unit(n);
        e.Klasse = static_cast<std::uint16_t>(klasse);
        e.Fach = static_cast<std::uint16_t>(subject);
        e.Fachraumgruppe = f ? f->Fachraumgruppe : 0;
        e.Wochenstunden = e.LehrerDeputat = e.KlassenDeputat = h;
        const int position = PickSubstituteTeacher(plan, n, q + 1);
        if (position == 0) {
            ShowPlainMessage("Zuwenig Ersatzlehrer!");
            failed = true;
            break;
        }
        // Remembers the list position, counted from 1, so that the next unit's pick is called with
        // the position after it.
        q = static_cast<std::size_t>(position);
        TLehrer& t = *plan.teacher(programState().SubstituteTeachers.Lehrer[q]);
        plan.unit(n)->Lehrer = programState().SubstituteTeachers.Lehrer[q];
        t.Wochenstunden = static_cast<std::uint16_t>(t.Wochenstunden + h);
        SetDefaultDoublePeriodParameters(plan, n, programState().Settings.Doppelstundenmodell);
        ++created;
        // Runs last in each round because reordering can change unit numbers; n must not be used
        // after it.
        ReorderUnitsByCoupling(plan);
        RecountAllHours(plan);
    }
    if (failed) {
        // The units made so far go again with the action; none is left without a teacher.
        created = 0;
        return true;
    }
    if (created == 0)
        action.dismiss();
    else
        action.commit();
    return true;
}

std::size_t TeacherAssignmentUndoSteps() { return distributionServices().assignmentSteps.size(); }

bool UndoLastTeacherAssignment(tdaten2& plan)
{
    // Only the newest step is looked at. If it belongs to another plan nothing is undone, even
    // when an older step would match.
    if (distributionServices().assignmentSteps.empty() || distributionServices().assignmentSteps.back()->plan != &plan)
        return false;
    // The step is taken out of the list before the restore and freed afterwards, so an undone
    // action cannot be repeated from here.
    std::shared_ptr<TeacherAssignmentAction::Step> step = std::move(distributionServices().assignmentSteps.back());
    distributionServices().assignmentSteps.pop_back();
    restore(plan, *step);
    return true;
}

void ClearTeacherAssignmentUndo() { distributionServices().assignmentSteps.clear(); }

} // namespace korva
