/*
 * Carries an exam plan into the day records and takes exam days and extra rooms out again. Plan
 * and day records are tied by room numbers: an exam and its entries name the same room, so both
 * sides have to be renumbered together. Day records worked on here come from GetDayPlan, are
 * changed in place and are then marked as changed on their handle. Removing a room checks all exam
 * days first and starts changing things only when none of them objects.
 */
#include "substdata/exam_period.h"

#include "basedata/renumbering.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "substdata/absence_processing.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/exam_days.h"
#include "substdata/exam_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>

namespace korva {

void ApplyExamPlanToDays(SubstContext& ctx, const tpruefung& plan, std::vector<std::string>* messages)
{
    if (plan.Von == 0 || plan.Bis == 0 || plan.Bis < plan.Von || !plan.Plan)
        return;
    for (std::int32_t date = plan.Von; date <= plan.Bis; ++date) {
        if (FindExamDay(plan, date) != 0) {
            ApplyExamDayToDayPlan(ctx, plan, date, messages);
            continue;
        }
        DayHandle held = GetDayPlan(ctx, date);
        // The weekday is measured against the plan's timetable, so in a plan with five days a date
        // on weekday 6 is left as it is.
        if (!held || !held->Plan || held->Wochentag < 1 || held->Wochentag > plan.Plan->TageZahl)
            continue;
        std::string ignored;
        RefreshDayFromAbsences(ctx, *held, ignored, false);
        held.markChanged();
    }
}

void DeleteExamDay(SubstContext& ctx, tpruefung& plan, std::int32_t date)
{
    if (const std::size_t found = FindExamDay(plan, date); found != 0)
        plan.Tage.erase(plan.Tage.begin() + static_cast<std::ptrdiff_t>(found - 1));
    DayHandle held = GetDayPlan(ctx, date);
    if (!held)
        return;
    TTagesplan& day = *held;
    bool removed = false;
    // Walking from the last entry to the first keeps the numbers of the entries still to be
    // visited unaffected by a deletion.
    for (std::size_t i = day.EintragZahl; i >= 1; --i) {
        if (i > day.EintragZahl || !day.Eintraege[i].has(EntryFlag::Exam))
            continue;
        std::size_t k = i;
        if (day.Eintraege[k].Vertreter != 0 && !day.Eintraege[k].isAbsence())
            RemoveSubstituteTeacher(ctx, day, k, true);
        // Tested afresh because taking the substitute out may already have changed the entries;
        // only an exam entry that is still there is deleted.
        if (k != 0 && k <= day.EintragZahl && day.Eintraege[k].has(EntryFlag::Exam))
            DeleteDayEntry(ctx, day, k);
        removed = true;
        // Keeps the next step inside the shortened list. If 5 entries shrink to 3 at i = 5, i
        // becomes 4 and the loop goes on with entry 3.
        i = std::min<std::size_t>(i, day.EintragZahl + 1);
    }
    // A day that never held exam entries stays as it was, so no empty day file is written.
    if (!removed)
        return;
    std::string ignored;
    RefreshDayFromAbsences(ctx, day, ignored, false);
    held.markChanged();
}

namespace {

// Whether the extra room at index `room` of the exam day's timetable can go.
bool CanRemoveExtraRoom(const tdaten2& timetable, const TPruefungstag& day, std::size_t room, std::size_t extraRooms)
{
    // With 40 rooms and 3 extra rooms, 38 to 40 pass and 37 is refused.
    if (room + extraRooms <= timetable.RaeumeZahl)
        return false; // no longer one of the rooms the extra rooms were appended as
    const TRaum* r = timetable.room(room);
    if (!r)
        return false;
    for (std::size_t s = 1; s < r->Belegung.size(); ++s)
        if (r->Belegung[s].Lehrer != 0 || r->Belegung[s].Anzahl != 0)
            return false;
    // From here on a reference to a higher room refuses as well, not just one to the room itself.
    for (std::size_t g = 1; g <= timetable.FachraumgruppenZahl; ++g)
        if (const TFachraumgruppe* group = timetable.Fachraumgruppen[g])
            for (std::size_t i = 1; i <= group->Anzahl && i < group->Raeume.size(); ++i)
                if (group->Raeume[i] >= room)
                    return false;
    for (std::size_t k = 1; k <= timetable.KlassenZahl; ++k)
        if (const tkla2* c = timetable.schoolClass(k); c && c->Klassenraum >= room)
            return false;
    for (std::size_t u = 1; u <= timetable.EinheitenZahl; ++u)
        if (const TEinheit* e = timetable.unit(u); e && e->Raum >= room)
            return false;
    // Equality is enough here, because DeleteExtraRoom moves the higher exam rooms down itself.
    for (const auto& exam : day.Pruefungen)
        if (exam && exam->Raum == static_cast<std::int32_t>(room))
            return false;
    return true;
}

// A room number of the day record after room `room` left the table: later rooms move down by
// one, and a reference to the room itself goes (it would name the room that moved in).
void FollowRemovedRoom(std::uint16_t& number, std::size_t room)
{
    // When room 38 goes, 38 becomes 0, 40 becomes 39 and 12 stays.
    if (number == room)
        number = 0;
    else if (number > room)
        --number;
}

} // namespace

bool DeleteExtraRoom(SubstContext& ctx, tpruefung& plan, std::size_t n)
{
    if (n < 1 || n > plan.Zusatzraeume.size())
        return false;
    const std::string shortName = plan.Zusatzraeume[n - 1].Kuerzel.str();
    const std::size_t extraRooms = plan.Zusatzraeume.size();
    struct Affected {
        TPruefungstag* day;
        tdaten2* timetable;
        std::size_t room;
    };
    // Filled completely before anything is changed, so that a refusal by a later day leaves the
    // earlier ones untouched.
    std::vector<Affected> affected;
    for (const auto& day : plan.Tage) {
        if (!day || day->PlanIndex < 0)
            continue;
        tdaten2* timetable = ctx.planOf(static_cast<std::size_t>(day->PlanIndex));
        if (!timetable)
            continue;
        const std::size_t room = FindEntityByShortName(*timetable, EntityKind::Rooms, shortName);
        if (room == 0)
            continue;
        if (!CanRemoveExtraRoom(*timetable, *day, room, extraRooms))
            return false;
        affected.push_back({day.get(), timetable, room});
    }
    // Several exam days may share one timetable: its room goes once, every day follows.
    std::vector<const tdaten2*> removedFrom;
    for (const Affected& a : affected) {
        if (std::find(removedFrom.begin(), removedFrom.end(), a.timetable) == removedFrom.end()) {
            DeleteRoom(*a.timetable, a.room);
            removedFrom.push_back(a.timetable);
        }
        // No exam of this day uses the room itself, as CanRemoveExtraRoom has checked, so only
        // higher numbers need to move.
        for (auto& exam : a.day->Pruefungen)
            if (exam && exam->Raum > static_cast<std::int32_t>(a.room))
                --exam->Raum;
        DayHandle held = GetDayPlan(ctx, a.day->Datum);
        if (!held)
            continue;
        // Exam entries are found by the exam's room in Vertretungsraum, so they must take the same
        // step down as the exams above.
        for (std::size_t i = 1; i <= held->EintragZahl; ++i) {
            TVertretungseintrag& e = held->entry(i);
            FollowRemovedRoom(e.Raum, a.room);
            FollowRemovedRoom(e.Vertretungsraum, a.room);
        }
        held.markChanged();
    }
    plan.Zusatzraeume.erase(plan.Zusatzraeume.begin() + static_cast<std::ptrdiff_t>(n - 1));
    return true;
}

} // namespace korva
