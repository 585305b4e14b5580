#include "substdata/entry_maintenance.h"

#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/kv_vtu1.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"

namespace korva {
namespace {

bool validIndex(const TTagesplan& day, std::size_t index) { return index >= 1 && index <= day.EintragZahl; }

// Deletes entry j (journalled as removed) and keeps `index` on its entry.
void deleteOther(SubstContext& ctx, TTagesplan& day, std::size_t j, std::size_t& index, bool journal)
{
    if (!validIndex(day, j))
        return;
    if (journal && ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[j], 1);
    DeleteDayEntry(ctx, day, j);
    if (j < index)
        --index;
    else if (j == index)
        index = 0;
}

void setComment(TVertretungseintrag& e, std::uint32_t kind, const char* text)
{
    e.Flags = (e.Flags & ~EntryFlag::KindMask) | kind | EntryFlag::Nachtrag;
    e.Kommentar = text;
}

} // namespace

void RemoveSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal)
{
    if (!validIndex(day, index))
        return;
    {
        const TVertretungseintrag& e = day.Eintraege[index];
        if ((e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool)) || e.Vertreter == 0)
            return;
    }
    const TVertretungseintrag previous = day.Eintraege[index];
    ctx.Hooks->BookEntryExtraWork(ctx, day, index, true);
    TVertretungseintrag& e0 = day.Eintraege[index];
    e0.Art = 0;
    e0.Kategorie = 0;
    e0.Flags &= ~EntryFlag::SubstituteFromPermanent;
    const TVertretungseintrag current = e0;
    const std::size_t s = current.Vertreter;
    e0.Vertreter = 0;
    const bool permanent = IsPermanentPlan(ctx, day);

    if (current.Lehrer != s) {
        const bool timeGrids = day.Plan && day.Plan->ZeitrasterAktiv;
        for (std::size_t j = day.EintragZahl; j >= 1 && index != 0; --j) {
            if (j == index || j > day.EintragZahl)
                continue;
            TVertretungseintrag& x = day.Eintraege[j];
            const bool generated = x.has(EntryFlag::TeacherAbsent) || x.has(EntryFlag::RoomAbsent);
            if (!(x.Flags & (EntryFlag::Absence | EntryFlag::Supervision)) && generated && x.Slot == current.Slot &&
                x.Lehrer == s && (!permanent || (x.VonDatum == current.VonDatum && x.BisDatum == current.BisDatum))) {
                // The substitute's own lesson, given away while he substituted here.
                std::size_t k = j;
                RemoveSubstituteTeacher(ctx, day, k, journal);
                if (k == 0)
                    continue;
                if (!x.has(EntryFlag::RoomAbsent)) {
                    deleteOther(ctx, day, k, index, journal);
                } else {
                    if (journal && ctx.Journal)
                        ctx.Journal->JournalAddedOrRemovedEntry(day, x, 1);
                    x.Vertreter = x.Lehrer;
                    x.Flags &= ~EntryFlag::TeacherAbsent;
                    setComment(x, 11, "Raum\xE4nderung");
                    if (journal && ctx.Journal)
                        ctx.Journal->JournalAddedOrRemovedEntry(day, x, 2);
                }
                continue;
            }
            if (timeGrids && x.has(EntryFlag::Supervision) && x.has(EntryFlag::TeacherAbsent) && x.Lehrer == s &&
                DoEntriesOverlapInTime(day, index, j)) {
                std::size_t k = j;
                RemoveSubstituteTeacher(ctx, day, k, journal);
                deleteOther(ctx, day, k, index, journal);
            }
        }
        // The break duty he gave away to be free for this entry.
        std::size_t duty = 0;
        const bool handed =
            (current.has(EntryFlag::BreakBeforeExcluded) &&
             IsBreakSupervisionHandedOver(day, index, s, current.Slot, 0, duty)) ||
            (current.has(EntryFlag::BreakAfterExcluded) &&
             IsBreakSupervisionHandedOver(day, index, s, current.Slot, 2, duty));
        if (handed && index != 0 && validIndex(day, duty) && day.Eintraege[duty].has(EntryFlag::TeacherAbsent)) {
            std::size_t k = duty;
            RemoveSubstituteTeacher(ctx, day, k, journal);
            deleteOther(ctx, day, k, index, journal);
        }
    }
    if (!validIndex(day, index))
        return;
    TVertretungseintrag& e = day.Eintraege[index];
    e.Vertreter = 0;
    e.VerlegtVon = 0;
    if (e.has(EntryFlag::Swap))
        e.VerlegtNach = 0;
    e.Flags &= ~(EntryFlag::Swap | EntryFlag::KeptDespiteConflict);
    switch (e.kind()) {
    case 7: e.Flags |= EntryFlag::Nachtrag; break;
    case 4: case 5: case 6: case 9: case 10: case 12: case 13: case 14: case 15: setComment(e, 0, ""); break;
    default: break;
    }
    if (e.VerlegtNach != 0)
        setComment(e, EntryKind::VerlegtAuf, "verlegt auf ");
    if (journal && ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, index, false);
}

void RemoveSubstituteRoom(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal)
{
    if (!validIndex(day, index))
        return;
    TVertretungseintrag& e0 = day.Eintraege[index];
    if ((e0.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool)) || e0.Vertretungsraum == 0)
        return;
    const TVertretungseintrag previous = e0;
    const std::size_t r = e0.Vertretungsraum;
    e0.Vertretungsraum = 0;
    const bool permanent = IsPermanentPlan(ctx, day);
    if (previous.Raum != r) {
        for (std::size_t j = day.EintragZahl; j >= 1 && index != 0; --j) {
            if (j == index || j > day.EintragZahl)
                continue;
            const TVertretungseintrag& x = day.Eintraege[j];
            // The room change r's own lesson got because r was taken.
            if (x.has(EntryFlag::RoomAbsent) &&
                !(x.Flags & (EntryFlag::TeacherAbsent | EntryFlag::Absence | EntryFlag::Supervision)) &&
                x.kind() == 11 && x.Slot == previous.Slot && x.Raum == r &&
                (!permanent || (x.VonDatum == previous.VonDatum && x.BisDatum == previous.BisDatum))) {
                std::size_t k = j;
                RemoveSubstituteRoom(ctx, day, k, journal);
                deleteOther(ctx, day, k, index, journal);
            }
        }
    }
    if (!validIndex(day, index))
        return;
    TVertretungseintrag& e = day.Eintraege[index];
    e.Vertretungsraum = 0;
    e.Flags |= EntryFlag::Nachtrag;
    if (journal && ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, index, false);
}

std::string DescribeSubstitutionEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!validIndex(day, index) || !day.Plan)
        return {};
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    std::string text;
    if (!IsPermanentPlan(ctx, day)) {
        if (const auto date = DecodeDayNumber(day.Datum))
            text += std::to_string(date->day) + "." + std::to_string(date->month) + ". ";
    }
    if (!e.has(EntryFlag::Supervision))
        text += FormatSlotLabel(plan, e.Slot) + " : ";
    if (e.has(EntryFlag::Exam)) {
        text += "Pr\xFC" "fungsaufsicht ";
        if (const TRaum* r = plan.room(e.Vertretungsraum))
            text += "in " + r->Kuerzel.str() + " ";
    } else {
        text += "Vertretung ";
    }
    if (const TLehrer* t = plan.teacher(e.Lehrer))
        text += "f\xFCr " + t->Name.str() + " ";
    if (e.has(EntryFlag::Supervision)) {
        text += "Aufsicht: " + FormatSupervisionText(plan, e.Klasse);
        return text;
    }
    if (e.has(EntryFlag::SpecialHour)) {
        if (e.Klasse < plan.Sonderstunden.size())
            text += plan.Sonderstunden[e.Klasse].Name.str() + " ";
        return text;
    }
    if (e.has(EntryFlag::SplitLesson)) {
        if (const tkla2* c = plan.schoolClass(e.Klasse))
            text += "in " + c->Kuerzel.str() + " ";
        return text;
    }
    const std::size_t unit = e.Einheit != 0 ? e.Einheit : FindEntryLessonUnit(ctx, day, index);
    if (const TEinheit* u = plan.unit(unit)) {
        text += "in " + FormatLessonClassesText(ctx, day, unit, e.Slot, e.BisDatum, e.VonDatum);
        if (const TFach* f = plan.subject(u->Fach))
            text += " (" + (f->Langname.empty() ? f->Kuerzel.str() : f->Langname.str()) + ")";
        text += " ";
    } else if (const tkla2* c = plan.schoolClass(e.Klasse)) {
        text += "in " + c->Kuerzel.str() + " ";
    }
    return text;
}

} // namespace korva
