// The day grids as logic: stepping between school days, tidying the day, sorting the
// substitutions, the "Neu" marks and the hints of the addendum print switches, the day's two
// free texts and deleting a row. The grids' cells are in day_grids_absence_model,
// day_grids_substitution_model and day_grids_comment_model; the conflicts of a chosen teacher in
// day_grids_teacher_conflict.
#include "substui/day_grids_model.h"
#include "substui/day_grids_model_parts.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "substdata/absence_processing.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"

#include <optional>

namespace korva {

using namespace day_grids;

// --- navigation ---

DayTarget FindTargetDay(const SubstContext& ctx, const tdaten2& plan, DayStep step, std::int32_t current,
                        std::int32_t startDate, std::int32_t given)
{
    DayTarget target{current, {}};
    std::int32_t d = current;
    switch (step) {
    case DayStep::Next:
        do
            NextTimetableWeekday(ctx, plan, d);
        while (d <= ctx.Schuljahr.bis && !IsSchoolDay(ctx, d));
        if (d > ctx.Schuljahr.bis)
            target.message = "Ende des Schuljahrs erreicht";
        else
            target.date = d;
        break;
    case DayStep::Previous:
        do
            PreviousTimetableWeekday(ctx, plan, d);
        while (d >= ctx.Schuljahr.von && !IsSchoolDay(ctx, d));
        if (d < ctx.Schuljahr.von)
            target.message = "Beginn des Schuljahrs erreicht";
        else
            target.date = d;
        break;
    case DayStep::Given:
        d = given;
        // A day that is no timetable weekday moves on to the next one.
        PreviousTimetableWeekday(ctx, plan, d);
        NextTimetableWeekday(ctx, plan, d);
        if (given < ctx.Schuljahr.von || given > ctx.Schuljahr.bis) {
            // Outside the school year the calendar knows no holidays, and the day could not be
            // opened: the planner is told which days he can open, and the day shown stays.
            target.message = "Dies ist kein Schultag im laufenden Schuljahr.\r\nDer " + FormatLongDate(given) +
                             " liegt au\xDF" "erhalb des Schuljahrs vom " + FormatLongDate(ctx.Schuljahr.von) +
                             " bis zum " + FormatLongDate(ctx.Schuljahr.bis) + "; es bleibt beim " +
                             FormatLongDate(current) + ".";
        } else if (!IsSchoolDay(ctx, d))
            target.message = "Dies ist kein Schultag im laufenden Schuljahr.";
        else
            target.date = d;
        break;
    case DayStep::Today:
        d = startDate;
        PreviousTimetableWeekday(ctx, plan, d);
        NextSchoolDay(ctx, plan, d);
        target.date = d;
        break;
    }
    return target;
}

void TidyDay(SubstContext& ctx, TTagesplan& day)
{
    // A blank entry is never written, so taking it away leaves the day's file as it is: a day
    // only looked at (its grids' spare rows) stays unchanged.
    for (std::size_t i = 1; i <= day.EintragZahl;) {
        const bool used = day.Eintraege[i].isAbsence() ? IsAbsenceEntryUsed(day, i) : IsSubstitutionEntryUsed(day, i);
        if (used)
            ++i;
        else
            DeleteDayEntry(ctx, day, i);
    }
    // A lesson given to two substitutes is two marked entries; one deleted or left without its
    // substitute leaves a plain entry. The second pass clears the mark a removed copy's partner
    // was passed with.
    TidyMultiSubstituteEntries(ctx, day);
    TidyMultiSubstituteEntries(ctx, day);
    for (std::size_t k = day.MehrarbeitZahl; k >= 1; --k)
        if (day.Mehrarbeit[k].Flags < 16 || !IsValidExtraWorkRecord(day, k))
            RemoveExtraWorkRecord(ctx, day, k);
}

// --- sorting and addenda ---

std::size_t SortSubstitutions(SubstContext& ctx, TTagesplan& day, int order, std::size_t current)
{
    if (day.EintragZahl > 0 && !day.Eintraege[day.EintragZahl].isAbsence() &&
        !IsSubstitutionEntryUsed(day, day.EintragZahl)) {
        if (current == day.EintragZahl)
            current = 0;
        RemoveLastDayEntry(ctx, day);
    }
    const bool known = valid(day, current);
    const TVertretungseintrag remembered = known ? day.Eintraege[current] : TVertretungseintrag{};
    SortDayEntries(day, order >= 1 && order <= 6 ? order : 1);
    return known ? FindMatchingEntry(day, remembered) : 0;
}

void ResetAddendumMarks(TTagesplan& day)
{
    bool changed = false;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        changed = changed || day.Eintraege[i].has(EntryFlag::Nachtrag);
        day.Eintraege[i].Flags &= ~EntryFlag::Nachtrag;
    }
    // The cleared marks must reach the day file even when nothing else changed.
    if (changed)
        day.Geaendert = 1;
}

std::string OnlyAddendaHint(bool on)
{
    return on ? "Nur die Nachtr\xE4ge werden gedruckt" : "Alles wird gedruckt";
}

std::string HighlightAddendaHint(bool on)
{
    return on ? "Nachtr\xE4ge werden beim Druck hervorgehoben" : "Nachtr\xE4ge werden beim Druck nicht hervorgehoben";
}

// --- free texts ---

const std::vector<std::string>& FreeTextLines(TTagesplan& day, int which)
{
    std::optional<std::vector<std::string>>& text = which == 2 ? day.Freitext2 : day.Freitext;
    if (!text)
        text.emplace();
    return *text;
}

bool StoreFreeText(TTagesplan& day, int which, const std::vector<std::string>& lines)
{
    std::optional<std::vector<std::string>>& text = which == 2 ? day.Freitext2 : day.Freitext;
    // An empty text on a day that had none is no change worth saving.
    if ((text && *text == lines) || (!text && lines.empty()))
        return false;
    text = lines;
    day.Geaendert = 1;
    return true;
}

// --- deleting rows ---

RowDeletion PrepareRowDeletion(SubstContext& ctx, const TTagesplan& day, std::size_t entry)
{
    RowDeletion d;
    if (!valid(day, entry) || !day.Plan)
        return d;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const tdaten2& plan = *day.Plan;
    const char* const permanent = "Kann nicht gel\xF6scht werden.\r\nSiehe Dauervertretungen!";
    auto named = [&plan](TKLRArt kind, std::size_t index) {
        return index ? GetEntityShortName(plan, kind, index) + " " : std::string();
    };
    if (e.isAbsence()) {
        if (e.has(EntryFlag::FromPermanentPlan)) {
            d.refusal = permanent;
            return d;
        }
        const std::string what = e.has(EntryFlag::WholeSchool)
                                     ? std::string("Ganze Schule ")
                                     : named(EntityKind::Teachers, e.Lehrer) + named(EntityKind::Classes, e.Klasse) +
                                           named(EntityKind::Rooms, e.Raum);
        if (!what.empty())
            d.question = what + "l\xF6schen?";
        return d;
    }
    if (e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) {
        d.refusal = "Kann nicht gel\xF6scht werden.\r\nSiehe Fehlende!";
        return d;
    }
    if (e.has(EntryFlag::FromPermanentPlan)) {
        d.refusal = permanent;
        return d;
    }
    if (e.VerlegtNach && HasRelocationCounterpart(ctx, day, entry)) {
        d.refusal = "Stunde kann nicht gel\xF6scht werden,\r\nweil sie auf " + FormatSlotReference(ctx, day, e.VerlegtNach) +
                    " verlegt wurde.\r\n\xC4ndern Sie stattdessen den Kommentar in der Quellstunde.";
        return d;
    }
    std::string what = named(EntityKind::Teachers, e.Lehrer);
    if (e.has(EntryFlag::Supervision)) {
        what += FormatSupervisionText(plan, e.Klasse);
    } else {
        const int unit = e.Lehrer && e.Slot ? FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot) : 0;
        what += unit > 0 ? FormatUnitClasses(plan, unit) + " " : named(EntityKind::Classes, e.Klasse);
        what += named(EntityKind::Rooms, e.Raum);
    }
    if (e.Slot && !what.empty())
        d.question = what + "\r\nwirklich l\xF6schen?";
    return d;
}

namespace {

// The lesson generated for the absence that is gone and for no other: what the next refresh of
// the day would take out.
bool isLeftWithoutCause(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& absence,
                        std::size_t index)
{
    const TVertretungseintrag& e = day.Eintraege[index];
    return !e.isAbsence() && (e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) &&
           e.kind() != EntryKind::VerlegtAuf && !e.has(EntryFlag::Exam) &&
           IsEntryCoveredByAbsence(ctx, day, absence, e) && GetDayAbsenceCause(ctx, day, index) == 0;
}

// An absence goes in one undo step together with the lessons that existed only for it, their
// substitutes included. Left to the next refresh, they would go past the journal, and undo
// would bring the absence back with its lessons generated afresh: the substitutes lost.
void deleteAbsenceWithItsLessons(SubstContext& ctx, TTagesplan& day, std::size_t entry)
{
    const TVertretungseintrag absence = day.Eintraege[entry];
    if (ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, absence, UndoKind::Removed);
    RemoveDayEntry(ctx, day, entry);
    // Taking a substitute out may remove further entries, so the scan starts afresh each time.
    for (std::size_t guard = 0; guard <= kMaxPermanentEntries; ++guard) {
        std::size_t found = 0;
        for (std::size_t i = day.EintragZahl; i >= 1 && !found; --i)
            if (isLeftWithoutCause(ctx, day, absence, i))
                found = i;
        if (!found)
            break;
        std::size_t k = found;
        RemoveSubstituteTeacher(ctx, day, k, true);
        RemoveSubstituteRoom(ctx, day, k, true);
        if (k == 0)
            continue;
        if (ctx.Journal)
            ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[k], UndoKind::Removed);
        RemoveDayEntry(ctx, day, k);
    }
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    day.Geaendert = 1;
}

} // namespace

void DeleteDayRow(SubstContext& ctx, TTagesplan& day, std::size_t entry)
{
    if (!valid(day, entry))
        return;
    // An absence of the permanent plan comes back into the day with the next refresh, and its
    // lessons stay; the permanent plan itself is refreshed from all of its dates.
    const TVertretungseintrag& row = day.Eintraege[entry];
    if (row.isAbsence() && !row.has(EntryFlag::FromPermanentPlan) && !IsPermanentPlan(ctx, day)) {
        deleteAbsenceWithItsLessons(ctx, day, entry);
        return;
    }
    if (!day.Eintraege[entry].isAbsence() && day.Eintraege[entry].kind() == EntryKind::Statt) {
        std::size_t index = entry;
        SyncRelocationCounterpart(ctx, day, index, false, true);
        entry = index;
        if (!valid(day, entry))
            return;
    }
    if (ctx.Journal) {
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[entry], 1);
        ctx.Journal->CloseUndoGroup();
    }
    RemoveDayEntry(ctx, day, entry);
    day.Geaendert = 1;
}

} // namespace korva
