// A chosen substitute who is not free: the teacher's state for an entry, the conflict with
// its solutions, and the solution chosen applied to the day.
#include "substui/day_grids_model.h"
#include "substui/day_grids_model_parts.h"

#include "plandata/auswahlmenge.h"
#include "plandata/entity_texts.h"
#include "plandata/supervision_duties.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/substitute_assignment.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"

namespace korva {

using namespace day_grids;

// --- teacher conflicts ---

int TeacherStateForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher,
                         std::size_t& otherEntry)
{
    otherEntry = 0;
    if (!valid(day, entry) || teacher == 0)
        return 0;
    // His own substitution of this entry is no conflict.
    TTagesplan& d = const_cast<TTagesplan&>(day);
    const std::uint16_t kept = d.Eintraege[entry].Vertreter;
    d.Eintraege[entry].Vertreter = 0;
    const int status = GetTeacherStatusForEntry(ctx, day, GetEntryTimeGrid(day, entry), entry, otherEntry, teacher);
    d.Eintraege[entry].Vertreter = kept;
    return status == TeacherStatus::SupervisingUnit || status == 13 || status == 14 ? 0 : status;
}

namespace {

// A special hour that the timetable names as one to be covered (hour n is member n + 1 of the set).
bool isSpecialHourToCover(const SubstContext& ctx, const TTagesplan& day, int own)
{
    const tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    return t && own < 0 && IsSetMember(static_cast<std::size_t>(-own) + 1, t->Listen[ListSet::Sonderstunden]);
}

// The status for the entry before any mapping; his own substitution of the entry is no conflict.
int rawStatusForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher,
                      std::size_t& otherEntry)
{
    TTagesplan& d = const_cast<TTagesplan&>(day);
    const std::uint16_t kept = d.Eintraege[entry].Vertreter;
    d.Eintraege[entry].Vertreter = 0;
    const int status = GetTeacherStatusForEntry(ctx, day, GetEntryTimeGrid(day, entry), entry, otherEntry, teacher);
    d.Eintraege[entry].Vertreter = kept;
    return status;
}

} // namespace

bool IsFreeAsNewSubstitute(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    if (!valid(day, entry) || teacher == 0)
        return true;
    std::size_t other = 0;
    const int status = rawStatusForEntry(ctx, day, entry, teacher, other);
    if (status > TeacherStatus::CallableSpecialHour && status != TeacherStatus::SupervisingUnit)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (e.has(EntryFlag::Supervision) || e.Slot == 0)
        return true;
    return !isSpecialHourToCover(ctx, day, FindTeacherLessonInSlot(ctx, day, teacher, e.Slot));
}

namespace {

std::string specialHourName(const tdaten2& plan, std::size_t n)
{
    if (n >= plan.Sonderstunden.size())
        return {};
    const TSonderstunde& h = plan.Sonderstunden[n];
    return h.Name.view().empty() ? std::string(h.Kuerzel.view()) : std::string(h.Name.view());
}

// The break duty of the teacher that the entry keeps him from: by the entry's clock times
// under time grids, else at the entry's slot in the break before, in or after it.
std::size_t dutyLeftForEntry(const TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (plan.ZeitrasterAktiv != 0) {
        const std::size_t weekday = e.Slot <= kMaxSlots ? plan.SlotTag[e.Slot] : 0;
        return FindTeacherSupervisionInTimeWindow(plan, teacher, weekday, GetEntryTimeSpan(day, entry));
    }
    int position = 1;
    if (e.has(EntryFlag::Supervision))
        position = e.Klasse >= 1 && e.Klasse <= kMaxAufsichten ? plan.Aufsichten[e.Klasse].Lage : 1;
    else if (e.has(EntryFlag::BreakBeforeExcluded))
        position = 0;
    else if (e.has(EntryFlag::BreakAfterExcluded))
        position = 2;
    return FindTeacherSupervision(plan, teacher, e.Slot, position);
}

// The classes of the absent teacher's lesson that the entry covers.
TKlassenliste entryClasses(const SubstContext& ctx, const TTagesplan& day, std::size_t entry)
{
    TKlassenliste list;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const int unit = e.Lehrer && e.Slot ? FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot) : 0;
    if (unit > 0)
        CollectLessonClasses(ctx, day, static_cast<std::size_t>(unit), list, e.has(EntryFlag::SplitLesson), e.BisDatum,
                             e.VonDatum, e.Slot);
    else if (e.Klasse && list.Anzahl < list.Klassen.size() - 1)
        list.Klassen[++list.Anzahl] = e.Klasse;
    return list;
}

// The teacher's state in the entry's slot alone; his own substitution of the entry is no conflict.
int slotStateForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher,
                      std::size_t& otherEntry)
{
    TTagesplan& d = const_cast<TTagesplan&>(day);
    const std::uint16_t kept = d.Eintraege[entry].Vertreter;
    d.Eintraege[entry].Vertreter = 0;
    const int status = GetTeacherSlotStatusForEntry(ctx, day, entry, teacher, otherEntry);
    d.Eintraege[entry].Vertreter = kept;
    return status;
}

// The room an exam supervision is held in.
std::string examRoomName(const tdaten2* plan, const TVertretungseintrag& exam)
{
    return shortName(plan, EntityKind::Rooms, exam.Vertretungsraum ? exam.Vertretungsraum : exam.Raum);
}

// The duty a substitution holds, in parentheses after a blank: the special hour, the supervision
// place or the exam room.
std::string dutyInParentheses(const TTagesplan& day, std::size_t other)
{
    if (!day.Plan || !valid(day, other))
        return {};
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& o = day.Eintraege[other];
    std::string name;
    if (o.has(EntryFlag::SpecialHour))
        name = specialHourName(plan, o.Klasse);
    else if (o.has(EntryFlag::Supervision))
        name = GetSupervisionPlaceName(plan, o.Klasse);
    else if (o.has(EntryFlag::Exam))
        name = examRoomName(&plan, o);
    return name.empty() ? std::string() : (" (" + name + ")").substr(0, 20);
}

// The entry's substitute so far leaves before another takes his place, with what hangs on him
// (a lesson moved here for him goes back, his own lesson given away is his again). False when
// the entry went with him.
bool takeOffSubstituteBefore(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::size_t teacher)
{
    if (day.Eintraege[entry].Vertreter != 0 && day.Eintraege[entry].Vertreter != teacher)
        RemoveSubstituteTeacher(ctx, day, entry, true);
    return valid(day, entry);
}

// A substitute freed from his other substitution takes the entry; a plain lesson becomes his
// extra work, an old comment of a kind that no longer fits goes.
void putInFreedSubstitute(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    const TVertretungseintrag previous = day.Eintraege[entry];
    BookEntryExtraWork(ctx, day, entry, false, true);
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Vertreter = static_cast<std::uint16_t>(teacher);
    e.Flags = (e.Flags | EntryFlag::Nachtrag) & ~(EntryFlag::ExtraWork | EntryFlag::SubstituteFromPermanent);
    const bool exam = e.has(EntryFlag::Exam);
    if (!exam) {
        const EntryKind k = e.kind();
        if ((k >= EntryKind::VerlegtAuf && k <= EntryKind::Schulaufgabe) || k == EntryKind::FindetStatt ||
            k == EntryKind::Entfaellt || (k >= EntryKind::EntfaelltInfo && k <= EntryKind::Pruefung)) {
            e.Flags &= ~EntryFlag::KindMask;
            e.Kommentar = "";
        }
    }
    if (!(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam))) {
        e.Flags |= EntryFlag::ExtraWork;
        SetEntrySubstitutionType(day, entry, 'm', false);
    }
    BookEntryExtraWork(ctx, day, entry, true, true);
    DeriveSubstituteCategory(ctx, day, entry, false);
    journal(ctx, day, previous, entry);
}

} // namespace

TeacherConflict BuildTeacherConflict(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                     std::size_t teacher)
{
    TeacherConflict c;
    c.entry = entry;
    c.teacher = teacher;
    // The dialog names what keeps him, also where a solution of it may count him as free.
    c.status = valid(day, entry) ? rawStatusForEntry(ctx, day, entry, teacher, c.otherEntry) : 0;
    const std::string name = teacherName(day.Plan, teacher);
    std::string reason;
    const char* const anyway = "soll die Vertretung dennoch halten.";
    c.items = {"wird nicht herangezogen.", anyway};
    c.caption = name;
    auto dropAnyway = [&c] { c.items.resize(1); };
    const TVertretungseintrag& e = day.Eintraege[entry];
    const bool exam = e.has(EntryFlag::Exam);
    const int own = day.Plan && e.Slot ? FindTeacherLessonInSlot(ctx, day, teacher, e.Slot) : 0;
    c.ownLesson = own;
    // A special hour of his that is itself to be covered can be handed over, whatever kind of
    // special hour it is, as long as the entry's slot is where he holds it.
    if (c.status != 0 && c.status != TeacherStatus::ExamSupervision && isSpecialHourToCover(ctx, day, own)) {
        std::size_t slotOther = 0;
        if (slotStateForEntry(ctx, day, entry, teacher, slotOther) == c.status)
            c.status = TeacherStatus::SpecialHourToSubstitute;
    }
    switch (c.status) {
    case TeacherStatus::SpecialHour:
    case TeacherStatus::SpecialHour2:
    case TeacherStatus::SpecialHourToSubstitute: {
        const std::string hour = own < 0 && day.Plan ? specialHourName(*day.Plan, static_cast<std::size_t>(-own))
                                                     : std::string("eine Sonderstunde");
        reason = " hat " + hour + " .";
        // A special hour that is itself substituted can be handed over to someone else.
        if (c.status == TeacherStatus::SpecialHourToSubstitute && own < 0) {
            c.items[1] = "wird in " + hour + " vertreten.";
            c.otherText = hour;
        }
        break;
    }
    case TeacherStatus::Teaches:
    case TeacherStatus::TeachesVertFach: {
        if (own <= 0) {
            reason = " hat Unterricht in zeitlich \xFC" "berlappender Stunde.";
            dropAnyway();
            break;
        }
        const std::size_t unit = static_cast<std::size_t>(own);
        std::string text = FormatLessonClassesText(ctx, day, unit, e.Slot, e.BisDatum, e.VonDatum).substr(0, 20);
        reason = " unterrichtet in der Klasse " + text + " .";
        dropAnyway();
        if (!exam) {
            TKlassenliste mine;
            CollectLessonClasses(ctx, day, unit, mine, false, e.BisDatum, e.VonDatum, e.Slot);
            if (IsClassListSubset(mine, entryClasses(ctx, day, entry))) {
                text = (text + "(" + GetUnitSubjectPrintName(*day.Plan, unit) + ")").substr(0, 20);
                c.items.push_back("unterrichtet zusammen mit Klasse " + text + " .");
            } else {
                c.items.push_back("h\xE4lt Vertretung zusammen mit Klasse " + text + " .");
            }
            c.items.push_back("wird in Klasse " + text + " vertreten.");
        }
        c.otherText = text;
        break;
    }
    case TeacherStatus::Absent:
        reason = " ist abwesend.";
        break;
    case TeacherStatus::SubstitutesDuty:
    case TeacherStatus::SubstitutesBreakDuty: {
        // A duty he substitutes can be given up, or, in the slot itself, held together with this one.
        const std::string other = dutyInParentheses(day, c.otherEntry);
        c.otherText = other;
        reason = c.status == TeacherStatus::SubstitutesDuty ? " hat bereits Vertretung." + other
                                                            : " hat bereits Vertretung (Aufsicht)." + other;
        dropAnyway();
        if (!valid(day, c.otherEntry))
            break;
        std::size_t slotOther = 0;
        if (c.status == TeacherStatus::SubstitutesDuty && !exam &&
            slotStateForEntry(ctx, day, entry, teacher, slotOther) == TeacherStatus::SubstitutesDuty)
            c.items.push_back("h\xE4lt Vertretung zusammen mit" + other + ".");
        c.items.push_back("wird aus Vertretung von" + other + " entfernt.");
        break;
    }
    case TeacherStatus::Substitutes:
        if (valid(day, c.otherEntry)) {
            const std::string other = SubstitutionCellText(ctx, day, c.otherEntry, 'K').substr(0, 20);
            c.otherText = other;
            reason = " hat schon Vertretung in Klasse " + other + " .";
            dropAnyway();
            if (!exam) {
                TKlassenliste mine;
                const TVertretungseintrag& o = day.Eintraege[c.otherEntry];
                const int unit = o.Lehrer && o.Slot ? FindTeacherLessonInSlot(ctx, day, o.Lehrer, o.Slot) : 0;
                const bool part = unit > 0 && own > 0 &&
                                  (CollectLessonClasses(ctx, day, static_cast<std::size_t>(own), mine, false, e.BisDatum,
                                                        e.VonDatum, e.Slot),
                                   IsClassListSubset(mine, entryClasses(ctx, day, c.otherEntry)));
                c.items.push_back(part ? "h\xE4lt Vertretung zusammen mit anderer Teilklasse " + other + " ."
                                       : "h\xE4lt Vertretung zusammen mit Klasse " + other + " .");
            }
            c.items.push_back("wird aus der Vertretung in Klasse " + other + " entfernt.");
        } else {
            reason = " hat Vertretung in zeitlich \xFC" "berlappender Stunde.";
            dropAnyway();
        }
        break;
    case TeacherStatus::OwnDuty: {
        reason = " hat Pausenaufsicht.";
        // His duty can go to someone else when the entry takes in a break or only the entry's
        // times (not its slot) meet the duty.
        std::size_t slotOther = 0;
        const int slotStatus = GetTeacherSlotStatusForEntry(ctx, day, entry, teacher, slotOther);
        if (e.has(EntryFlag::BreakBeforeExcluded) || e.has(EntryFlag::BreakAfterExcluded) ||
            slotStatus != TeacherStatus::OwnDuty)
            c.items[1] = "wird in der Pausenaufsicht vertreten.";
        break;
    }
    case TeacherStatus::ExamSupervision: {
        const TVertretungseintrag* o = valid(day, c.otherEntry) ? &day.Eintraege[c.otherEntry] : nullptr;
        const std::string room = o ? examRoomName(day.Plan, *o) : std::string();
        c.otherText = room.empty() ? std::string() : " in " + room;
        reason = " hat Pr\xFC" "fungsaufsicht" + c.otherText + ".";
        dropAnyway();
        if (o)
            c.items.push_back("wird aus der Pr\xFC" "fungsaufsicht" + c.otherText + " entfernt.");
        break;
    }
    default:
        break;
    }
    c.text = DescribeSubstitutionEntry(ctx, day, entry) + "\r\n" + name + reason + "\r\n" +
             "W\xE4hlen Sie eine der folgenden L\xF6sungen:";
    return c;
}

bool ApplyTeacherConflictChoice(SubstContext& ctx, TTagesplan& day, const TeacherConflict& conflict, int item)
{
    if (item <= 0 || static_cast<std::size_t>(item) >= conflict.items.size() || !valid(day, conflict.entry))
        return false;
    const std::string& choice = conflict.items[static_cast<std::size_t>(item)];
    std::size_t entry = conflict.entry;
    if (choice.find("entfernt") != std::string::npos && valid(day, conflict.otherEntry)) {
        // First without touching the other substitution: a choice that would not free him leaves
        // both entries as they are.
        {
            TVertretungseintrag& o = day.Eintraege[conflict.otherEntry];
            const std::uint16_t kept = o.Vertreter;
            o.Vertreter = 0;
            std::size_t still = 0;
            const int status = TeacherStateForEntry(ctx, day, entry, conflict.teacher, still);
            o.Vertreter = kept;
            if (status != 0) {
                ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
                return false;
            }
        }
        const TVertretungseintrag wanted = day.Eintraege[entry];
        std::size_t other = conflict.otherEntry;
        RemoveSubstituteTeacher(ctx, day, other, true);
        entry = FindMatchingEntry(day, wanted);
        if (!valid(day, entry))
            return false;
        std::size_t still = 0;
        if (TeacherStateForEntry(ctx, day, entry, conflict.teacher, still) != 0) {
            ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
            return false;
        }
        if (!takeOffSubstituteBefore(ctx, day, entry, conflict.teacher))
            return false;
        putInFreedSubstitute(ctx, day, entry, conflict.teacher);
        return true;
    }
    if (choice.find("zusammen") != std::string::npos) {
        std::size_t index = entry;
        if (day.Eintraege[index].Vertreter)
            RemoveSubstituteTeacher(ctx, day, index, true);
        if (!valid(day, index))
            return false;
        entry = index;
        const TVertretungseintrag previous = day.Eintraege[entry];
        BookEntryExtraWork(ctx, day, entry, false, true);
        TVertretungseintrag& e = day.Eintraege[entry];
        e.Vertreter = static_cast<std::uint16_t>(conflict.teacher);
        e.Flags = ((e.Flags & ~EntryFlag::KindMask) | kindBits(EntryKind::ZusammenMit) | EntryFlag::Nachtrag) &
                  ~EntryFlag::ExtraWork;
        // A duty's text begins with its own blank; the comment's prefix already ends with one.
        const std::string_view other = std::string_view(conflict.otherText).substr(conflict.otherText.starts_with(' '));
        e.Kommentar = ("zusammen mit " + std::string(other.substr(0, 40))).substr(0, 60);
        SetEntrySubstitutionType(day, entry, 'z', false);
        DeriveSubstituteCategory(ctx, day, entry, false);
        // A duty held together with his own still counts as a supervision of his, as taking
        // him off it again (or deleting the row) counts one back.
        BookEntryExtraWork(ctx, day, entry, true, true);
        if (ctx.Journal)
            ctx.Journal->JournalChangedEntry(day, previous, entry, false);
        // He keeps his own room: the joined class comes to him.
        if (!(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)) && conflict.ownLesson > 0)
            AssignRoomToEntry(ctx, day, entry, static_cast<std::size_t>(conflict.ownLesson), true);
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        day.Geaendert = 1;
        return true;
    }
    if (choice.find("vertreten") != std::string::npos) {
        std::size_t index = entry;
        if (day.Eintraege[index].Vertreter)
            RemoveSubstituteTeacher(ctx, day, index, true);
        if (!valid(day, index))
            return false;
        entry = index;
        const TVertretungseintrag previous = day.Eintraege[entry];
        const std::size_t before = day.EintragZahl;
        const bool breakDuty = conflict.status == TeacherStatus::OwnDuty;
        const std::size_t duty = breakDuty ? dutyLeftForEntry(day, entry, conflict.teacher) : 0;
        if (breakDuty && duty == 0) {
            ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
            return false;
        }
        // His own lesson, special hour or break duty becomes an entry of its own, to be covered
        // in turn.
        if (!AppendDayEntry(ctx, day))
            return false;
        const std::size_t added = day.EintragZahl;
        {
            const TVertretungseintrag& w = day.Eintraege[entry];
            TVertretungseintrag& d = day.Eintraege[added];
            d.Slot = w.Slot;
            d.VonDatum = w.VonDatum;
            d.BisDatum = w.BisDatum;
            d.Lehrer = static_cast<std::uint16_t>(conflict.teacher);
            d.Flags = EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
            if (breakDuty) {
                d.Flags |= EntryFlag::Supervision;
                d.Klasse = static_cast<std::uint16_t>(duty);
            } else if (conflict.ownLesson > 0) {
                const TEinheit* u = day.Plan->unit(static_cast<std::size_t>(conflict.ownLesson));
                d.Einheit = static_cast<std::uint16_t>(conflict.ownLesson);
                d.Klasse = u ? u->Klasse : 0;
                d.Fach = u ? u->Fach : 0;
                d.Raum = d.Vertretungsraum = roomOfTeacher(day, conflict.teacher, w.Slot);
            } else if (conflict.ownLesson < 0) {
                d.Klasse = static_cast<std::uint16_t>(-conflict.ownLesson);
                d.Flags |= EntryFlag::SpecialHour;
            }
        }
        BookEntryExtraWork(ctx, day, entry, false, true);
        TVertretungseintrag& e = day.Eintraege[entry];
        e.Vertreter = static_cast<std::uint16_t>(conflict.teacher);
        if (!e.has(EntryFlag::Exam) && !breakDuty) {
            e.Flags |= EntryFlag::Nachtrag;
            if (conflict.ownLesson > 0) {
                e.Flags =
                    ((e.Flags & ~EntryFlag::KindMask) | kindBits(EntryKind::AnstelleKlasse)) & ~EntryFlag::ExtraWork;
                e.Kommentar = ("anstelle Klasse " + conflict.otherText).substr(0, 60);
                SetEntrySubstitutionType(day, entry, 'a', false);
            } else if (!(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour))) {
                const EntryKind k = e.kind();
                if ((k >= EntryKind::VerlegtAuf && k <= EntryKind::Schulaufgabe) || k == EntryKind::FindetStatt ||
                    k == EntryKind::Entfaellt || (k >= EntryKind::EntfaelltInfo && k <= EntryKind::Pruefung)) {
                    e.Flags &= ~EntryFlag::KindMask;
                    e.Kommentar = "";
                }
                e.Flags |= EntryFlag::ExtraWork;
                SetEntrySubstitutionType(day, entry, 'm', false);
            }
        }
        // The choice must leave him free for the entry; otherwise nothing of it stays.
        std::size_t still = 0;
        const int status = TeacherStateForEntry(ctx, day, entry, conflict.teacher, still);
        if (status != 0 && status != TeacherStatus::SpecialHourToSubstitute) {
            day.Eintraege[entry] = previous;
            while (day.EintragZahl > before)
                RemoveLastDayEntry(ctx, day);
            ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
            return false;
        }
        BookEntryExtraWork(ctx, day, entry, true, true);
        DeriveSubstituteCategory(ctx, day, entry, false);
        if (!breakDuty)
            day.Eintraege[added].Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, added));
        if (ctx.Journal) {
            ctx.Journal->JournalChangedEntry(day, previous, entry, false);
            ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[added], 2);
            ctx.Journal->CloseUndoGroup();
        }
        day.Geaendert = 1;
        return true;
    }
    if (choice.find("dennoch") != std::string::npos) {
        if (!takeOffSubstituteBefore(ctx, day, entry, conflict.teacher))
            return false;
        const TVertretungseintrag previous = day.Eintraege[entry];
        BookEntryExtraWork(ctx, day, entry, false, true);
        TVertretungseintrag& e = day.Eintraege[entry];
        e.Vertreter = static_cast<std::uint16_t>(conflict.teacher);
        e.Flags = (e.Flags | EntryFlag::Nachtrag) & ~EntryFlag::ExtraWork;
        const EntryKind k = e.kind();
        if ((k >= EntryKind::VerlegtAuf && k <= EntryKind::Schulaufgabe) || k == EntryKind::FindetStatt ||
            k == EntryKind::Entfaellt || (k >= EntryKind::EntfaelltInfo && k <= EntryKind::Pruefung)) {
            e.Flags &= ~EntryFlag::KindMask;
            e.Kommentar = "";
        }
        if (conflict.status == TeacherStatus::Absent)
            e.Flags |= EntryFlag::KeptDespiteConflict;
        BookEntryExtraWork(ctx, day, entry, true, true);
        DeriveSubstituteCategory(ctx, day, entry, false);
        journal(ctx, day, previous, entry);
        return true;
    }
    ShowWarning("Das sollte nicht sein");
    return false;
}

bool ResolveTeacherConflict(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher,
                            SubstituteAsk& ask)
{
    for (int round = 0; round < 5; ++round) {
        if (!valid(day, entry))
            return false;
        const TeacherConflict conflict = BuildTeacherConflict(ctx, day, entry, teacher);
        const int item = ask.chooseConflictSolution(conflict);
        if (item <= 0)
            return false;
        if (ApplyTeacherConflictChoice(ctx, day, conflict, item))
            return true;
    }
    return false;
}

} // namespace korva
