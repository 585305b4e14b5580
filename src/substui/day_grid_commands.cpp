/*
 * Carries out what the user does in a day's absence and substitution grids: double clicks, list
 * and date choices, break marks, column moves, room assignment, a renewed check of assigned
 * substitutes and a summary of warnings. Most changes follow one pattern: copy the entry, change
 * it in place, then give the old state to the journal, whose open group becomes one undo step.
 * Questions to the user go through SubstituteAsk. Entries are addressed by number from 1, and
 * since some calls remove or move entries, numbers are checked again after them.
 */
#include "substui/day_grid_commands.h"
#include "substui/day_grids_model_parts.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/exam_days.h"
#include "substdata/extra_work.h"
#include "substdata/grid_columns.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/substitute_assignment.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <vector>

namespace korva {

namespace {

using F = std::uint32_t;

// Entry numbers start at 1, so 0 can stand for "no entry" and is refused here like a number past
// the end.
bool validEntry(const TTagesplan& day, std::size_t entry) { return entry >= 1 && entry <= day.EintragZahl; }

// One change of an entry; `close` ends the undo group with it.
void journalEdit(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& previous, std::size_t entry, bool close)
{
    // An entry equal to its old state neither marks the day as changed nor closes the group, so a
    // command without effect leaves no undo step.
    if (!validEntry(day, entry) || previous == day.Eintraege[entry])
        return;
    day.Geaendert = 1;
    if (ctx.Journal) {
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
        // Without close the group stays open and later changes join it, until the caller closes
        // it.
        if (close)
            ctx.Journal->CloseUndoGroup();
    }
}

// Number 0 means an empty field; it and a missing timetable give an empty text, so callers can
// build messages without testing first.
std::string shortNameOf(const tdaten2* plan, TKLRArt kind, std::size_t index)
{
    return plan && index ? GetEntityShortName(*plan, kind, index) : std::string();
}

std::string teacherNameOf(const tdaten2* plan, std::size_t teacher)
{
    return plan && teacher ? GetEntityShortName(*plan, EntityKind::Teachers, teacher, true) : std::string();
}

std::string specialHourLabel(const tdaten2& plan, std::size_t n)
{
    if (n >= plan.Sonderstunden.size())
        return {};
    const TSonderstunde& h = plan.Sonderstunden[n];
    // Falls back to the short code when the special hour has no name.
    return h.Name.view().empty() ? std::string(h.Kuerzel.view()) : std::string(h.Name.view());
}

std::size_t entityCount(const tdaten2& plan, TKLRArt kind)
{
    return kind == EntityKind::Classes ? plan.KlassenZahl : kind == EntityKind::Teachers ? plan.LehrerZahl : plan.RaeumeZahl;
}

// Gives access to the field itself, so assigning to the result changes the entry. Like
// entityCount, it treats every kind other than classes and teachers as rooms.
std::uint16_t& keyField(TVertretungseintrag& e, TKLRArt kind)
{
    return kind == EntityKind::Classes ? e.Klasse : kind == EntityKind::Teachers ? e.Lehrer : e.Raum;
}

// The overlap warnings of a typed absence; an exam-room reservation keeps its periods.
void warnAbsenceOverlap(const SubstContext& ctx, TTagesplan& day, std::size_t entry, TKLRArt kind)
{
    const tdaten2* plan = day.Plan;
    const std::string lead = "Abwesenheit \xFC" "berschneidet sich mit anderem Eintrag:\r\n";
    TVertretungseintrag& e = day.Eintraege[entry];
    // Only the field of the given kind is looked at, and only when it is filled; a caller that
    // changes the periods therefore asks once for each kind.
    if (kind == EntityKind::Teachers && e.Lehrer) {
        if (const std::size_t o = FindOverlappingTeacherAbsence(ctx, day, entry))
            ShowWarning(lead + teacherNameOf(plan, day.Eintraege[o].Lehrer) + "  " +
                        FormatPeriodMaskText(ctx, day, day.Eintraege[o].Stundenmaske, true));
    } else if (kind == EntityKind::Classes && e.Klasse) {
        if (const std::size_t o = FindOverlappingClassAbsence(ctx, day, entry))
            ShowWarning(lead + shortNameOf(plan, EntityKind::Classes, day.Eintraege[o].Klasse) + "  " +
                        FormatPeriodMaskText(ctx, day, day.Eintraege[o].Stundenmaske, true));
    } else if (kind == EntityKind::Rooms && e.Raum) {
        if (const std::size_t o = FindOverlappingRoomAbsence(ctx, day, entry)) {
            ShowWarning("Nichtverf\xFC" "gbarkeit \xFC" "berschneidet sich mit anderem Eintrag:\r\n" +
                        shortNameOf(plan, EntityKind::Rooms, day.Eintraege[o].Raum) + "  " +
                        FormatPeriodMaskText(ctx, day, day.Eintraege[o].Stundenmaske, true));
            // Periods held by an exam are taken out of the entry: periods 2, 3 and 4 against an
            // exam in period 3 leave 2 and 4. So this function can change the entry as well as
            // warn.
            if (day.Eintraege[o].has(EntryFlag::Exam))
                e.Stundenmaske &= ~day.Eintraege[o].Stundenmaske;
        }
    }
}

// Whether the day already has an absence of this class, teacher or room with the same periods
// (and, in a permanent plan, the same days).
bool hasSameAbsence(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& like, TKLRArt kind,
                    std::size_t member)
{
    // In a permanent plan two absences with equal periods may apply to different date ranges, so
    // there the dates have to agree too.
    const bool permanent = IsPermanentPlan(ctx, day);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& x = day.Eintraege[i];
        const std::uint16_t value = kind == EntityKind::Classes ? x.Klasse : kind == EntityKind::Teachers ? x.Lehrer : x.Raum;
        // An entry for the whole school stands for no single member and is passed over.
        if (x.isAbsence() && !x.has(EntryFlag::WholeSchool) && value == member && x.Stundenmaske == like.Stundenmaske &&
            (!permanent || (x.VonDatum == like.VonDatum && x.BisDatum == like.BisDatum)))
            return true;
    }
    return false;
}

// The choice of classes, teachers or rooms for an absence row.
bool chooseAbsenceMembers(SubstContext& ctx, TTagesplan& day, std::size_t entry, TKLRArt kind, bool multiple,
                          SubstituteAsk& ask)
{
    // The single choice replaces the entry's own member. The multiple choice keeps or clears it
    // and gives each further member an entry of its own. Either way the result is one undo step,
    // and the return value tells whether anything changed.
    const tdaten2& plan = *day.Plan;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    if (!multiple) {
        std::uint16_t chosen = keyField(e, kind);
        if (!ask.chooseOne(kind, chosen) || chosen == keyField(e, kind))
            return false;
        // Tested before the field is overwritten: a class entered for the first time gets 0x100,
        // the value ApplyAbsenceDropDown stores for list position 1.
        if (kind == EntityKind::Classes && e.Klasse == 0)
            e.Vertreter |= 0x100;
        keyField(e, kind) = chosen;
        // A change by hand cuts the tie to the permanent plan and marks the entry as Nachtrag.
        e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
        // The absence reason belongs to the teacher and goes when the teacher is taken out.
        if (kind == EntityKind::Teachers && !e.Lehrer)
            e.Fehlgrund = 0;
        warnAbsenceOverlap(ctx, day, entry, kind);
        journalEdit(ctx, day, previous, entry, true);
        return true;
    }
    // The present member is ticked beforehand, so that confirming the dialog unchanged keeps it.
    TAuswahlMenge set{};
    if (keyField(e, kind))
        AssignSetMember(keyField(e, kind), set, true);
    if (!ask.chooseSet(kind, set))
        return false;
    bool changed = false;
    // Unticking the present member empties the field but keeps the entry; the loop below then
    // fills it with the first chosen member.
    if (keyField(e, kind) && !IsSetMember(keyField(e, kind), set)) {
        keyField(e, kind) = 0;
        e.Flags |= EntryFlag::Nachtrag;
        if (kind == EntityKind::Teachers)
            e.Fehlgrund = 0;
        journalEdit(ctx, day, previous, entry, false);
        changed = true;
    }
    const std::size_t count = entityCount(plan, kind);
    // Remembers where the last entry was added, so the new ones follow in the order of the choice.
    // An entry holding 3 with 2, 5 and 7 chosen ends up with 2 itself, and 5 and 7 go into the two
    // entries after it.
    std::size_t after = entry;
    for (std::size_t c = 1; c <= count; ++c) {
        // The entry is read by its number at each turn, so no reference has to outlast
        // InsertDayEntry.
        if (!IsSetMember(c, set) || c == keyField(day.Eintraege[entry], kind))
            continue;
        if (keyField(day.Eintraege[entry], kind)) {
            if (hasSameAbsence(ctx, day, day.Eintraege[entry], kind, c))
                continue;
            // Each further member gets an absence of its own with the same periods, in the
            // order of the choice right after the entry.
            if (!InsertDayEntry(ctx, day, after + 1))
                break;
            ++after;
            TVertretungseintrag& added = day.Eintraege[after];
            added = day.Eintraege[entry];
            // The copy brings periods, dates and comment along; clearing all three fields first
            // leaves the new entry with exactly one member.
            added.Klasse = added.Lehrer = added.Raum = 0;
            if (kind == EntityKind::Teachers)
                added.Vertreter = 0;
            keyField(added, kind) = static_cast<std::uint16_t>(c);
            added.Flags = (added.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
            day.Geaendert = 1;
            if (ctx.Journal)
                ctx.Journal->JournalAddedOrRemovedEntry(day, added, 2);
            warnAbsenceOverlap(ctx, day, after, kind);
        } else {
            // Copied anew, because the clearing above may already have been journalled; this step
            // records only the new member.
            const TVertretungseintrag before = day.Eintraege[entry];
            TVertretungseintrag& own = day.Eintraege[entry];
            keyField(own, kind) = static_cast<std::uint16_t>(c);
            own.Flags = (own.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
            if (kind == EntityKind::Classes)
                own.Vertreter |= 0x100;
            journalEdit(ctx, day, before, entry, false);
            warnAbsenceOverlap(ctx, day, entry, kind);
        }
        changed = true;
    }
    // Closes the group that clearing, filling and inserting left open, so that they are undone
    // together.
    if (changed && ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    return changed;
}

const char kCommandModeLetters[4] = {'0', 'g', 'D', 'd'};

} // namespace

// --- double clicks ---

DoubleClickResult DoubleClickAbsenceCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code,
                                         bool multiple, SubstituteAsk& ask)
{
    DoubleClickResult r;
    // A locked cell returns an empty result, which means neither a change nor a list to open.
    if (!validEntry(day, entry) || !day.Plan || AbsenceCellLock(ctx, day, entry, code) != 0)
        return r;
    TVertretungseintrag& e = day.Eintraege[entry];
    switch (code) {
    case 'A':
        r.changed = chooseAbsenceMembers(ctx, day, entry, EntityKind::Classes, multiple, ask);
        break;
    case 'E':
        r.changed = chooseAbsenceMembers(ctx, day, entry, EntityKind::Teachers, multiple, ask);
        break;
    case 'U':
        r.changed = chooseAbsenceMembers(ctx, day, entry, EntityKind::Rooms, multiple, ask);
        break;
    case 'S': {
        const TVertretungseintrag previous = e;
        std::uint32_t mask = e.Stundenmaske;
        // Cancelling and confirming the same periods are treated alike: nothing is written.
        if (!ChooseEntryPeriods(ask, mask) || mask == e.Stundenmaske)
            break;
        e.Stundenmaske = mask;
        e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
        // New periods can collide for whichever fields are filled, so all three kinds are tested.
        // This comes before the journal call because an exam may cut the periods down, and the cut
        // then belongs to the same undo step.
        warnAbsenceOverlap(ctx, day, entry, EntityKind::Teachers);
        warnAbsenceOverlap(ctx, day, entry, EntityKind::Classes);
        warnAbsenceOverlap(ctx, day, entry, EntityKind::Rooms);
        journalEdit(ctx, day, previous, entry, true);
        r.changed = true;
        break;
    }
    case 'v':
    case 'b':
        // Only a permanent plan has entries with a date range to choose; the date itself arrives
        // later through ApplyCalendarDate.
        if (IsPermanentPlan(ctx, day))
            r.popup = CellPopup::Calendar;
        break;
    case 'G':
    case 'M':
    case 'g':
    case 'F':
        // The list is built here just to see whether this row has one; the choice made from it
        // goes to ApplyAbsenceDropDown.
        if (!AbsenceDropDownFor(ctx, day, entry, code).texts.empty())
            r.popup = CellPopup::DropDown;
        break;
    case 'T':
    case 'Z':
        if (IsAbsenceEntryUsed(day, entry))
            r.popup = CellPopup::Comments;
        break;
    case 'd': {
        const TVertretungseintrag previous = e;
        e.Flags ^= EntryFlag::NotPrinted;
        journalEdit(ctx, day, previous, entry, true);
        r.changed = true;
        break;
    }
    case 'n':
        // Switching this mark makes no undo step; only the day is marked as changed.
        e.Flags ^= EntryFlag::Nachtrag;
        day.Geaendert = 1;
        r.changed = true;
        break;
    default:
        break;
    }
    return r;
}

DoubleClickResult DoubleClickSubstitutionCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code,
                                              SubstituteAsk& ask)
{
    DoubleClickResult r;
    if (!validEntry(day, entry) || !day.Plan)
        return r;
    const int lock = SubstitutionCellLock(ctx, day, entry, code);
    if (lock != 0 && lock != 5)
        return r;
    const tdaten2& plan = *day.Plan;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    // Entries with one of these flags keep their class, teacher, room and period; the cases for
    // those columns return early.
    const bool keyLocked = (e.Flags & (EntryFlag::Supervision | EntryFlag::Absence | EntryFlag::TeacherAbsent)) != 0;
    std::size_t index = entry;
    switch (code) {
    case 'K':
    case 'k':
    case 'L':
    case 'R': {
        if (keyLocked || lock != 0)
            return r;
        const TKLRArt kind = code == 'L' ? EntityKind::Teachers : code == 'R' ? EntityKind::Rooms : EntityKind::Classes;
        // The dialog starts with the present value, so the user sees what is being replaced.
        std::uint16_t chosen = kind == EntityKind::Teachers ? e.Lehrer : kind == EntityKind::Rooms ? e.Raum : e.Klasse;
        if (!ask.chooseOne(kind, chosen))
            return r;
        // The setters refuse a value that would repeat an existing entry; the refusal becomes a
        // warning and counts as no change.
        const bool ok = kind == EntityKind::Teachers ? SetEntryAbsentTeacher(ctx, day, index, chosen)
                        : kind == EntityKind::Rooms  ? SetEntryRoom(ctx, day, index, chosen)
                                                     : SetEntryClass(ctx, day, index, chosen);
        if (!ok)
            ShowWarning(kind == EntityKind::Teachers ? "Lehrkraft schon vorhanden"
                        : kind == EntityKind::Rooms  ? "Schon vorhanden"
                                                     : "Klasse schon vorhanden");
        r.changed = ok;
        return r;
    }
    case 's':
    case 't': {
        const bool permanent = IsPermanentPlan(ctx, day);
        // Column 's' serves the day plan and 't' the permanent plan, so a click in the wrong one
        // does nothing. Accordingly the dialog offers the periods of a day or the slots of the
        // whole week.
        if ((code == 't') != permanent || lock != 0 || keyLocked ||
            (code == 't' && (e.Flags & EntryFlag::SpecialHour)))
            return r;
        std::uint16_t chosen = 0;
        if (!ask.chooseOne(permanent ? EntityKind::SlotsChronological : EntityKind::Periods, chosen))
            return r;
        if (!SetEntrySlot(ctx, day, index, chosen))
            ShowWarning("Stunde schon vorhanden");
        else
            r.changed = true;
        (void)plan;
        return r;
    }
    case 'f': {
        // Supervisions and special hours get no subject from this column.
        if (lock != 0 || (e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)))
            return r;
        std::uint16_t chosen = e.Fach;
        if (!ask.chooseOne(EntityKind::Subjects, chosen) || chosen == e.Fach)
            return r;
        e.Fach = chosen;
        e.Flags |= EntryFlag::Nachtrag;
        journalEdit(ctx, day, previous, entry, true);
        r.changed = true;
        return r;
    }
    case 'v':
    case 'b':
        if (lock == 0 && IsPermanentPlan(ctx, day))
            r.popup = CellPopup::Calendar;
        return r;
    case 'd':
    case 'i':
        if (lock != 0)
            return r;
        // Both marks are plain switches, and each click is an undo step of its own.
        e.Flags ^= code == 'd' ? EntryFlag::NotPrinted : EntryFlag::Info;
        journalEdit(ctx, day, previous, entry, true);
        r.changed = true;
        return r;
    case 'n':
        if (lock != 0)
            return r;
        e.Flags ^= EntryFlag::Nachtrag;
        day.Geaendert = 1;
        r.changed = true;
        return r;
    default:
        return r;
    }
}

// --- absence drop-down ---

AbsenceDropDown AbsenceDropDownFor(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    // The tag tells ApplyAbsenceDropDown which field the choice is for: 1 the class absence mode,
    // 2 the reason, 4 the fine reason. The position in the list is the value. A list without texts
    // means that the cell has none, which DoubleClickAbsenceCell tests.
    AbsenceDropDown d;
    if (!validEntry(day, entry))
        return d;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const bool whole = e.has(EntryFlag::WholeSchool);
    auto modes = [&] {
        d.tag = 1;
        for (const TCodeEintrag& m : Klassenabwesenheitsarten)
            d.texts.emplace_back(m.Text.view());
        // Four modes stored in steps of 256 reach at most 1023, so a larger number holds no mode
        // and preselects the first text.
        const std::size_t mode = e.Vertreter > 1023 ? 0 : e.classAbsenceMode();
        d.selected = mode < d.texts.size() ? static_cast<int>(mode) : 0;
    };
    auto reasons = [&] {
        d.tag = 2;
        // Unnamed reasons are listed as well, because the position has to stay equal to the reason
        // number.
        for (std::size_t i = 0; i <= ctx.Listen.FehlgrundZahl && i <= kMaxFehlgruende; ++i) {
            const std::string_view text = ctx.Listen.Fehlgruende[i].Text.view();
            d.texts.emplace_back(i == 0 && text.empty() ? std::string_view("(keine Angabe)") : text);
        }
        d.selected = e.Fehlgrund < d.texts.size() ? static_cast<int>(e.Fehlgrund) : 0;
    };
    switch (code) {
    case 'G':
        // One column serves two meanings: a teacher's entry offers reasons, a class or the whole
        // school offers modes. With teacher and class both set, the teacher decides.
        if (whole)
            modes();
        else if (e.Lehrer)
            reasons();
        else if (e.Klasse)
            modes();
        break;
    case 'M':
        if (whole || e.Klasse)
            modes();
        break;
    case 'g':
        if (e.Lehrer)
            reasons();
        break;
    case 'F': {
        if (!whole && !e.Lehrer)
            break;
        d.tag = 4;
        const tfeingruende& fine = ctx.Listen.Feingruende;
        // A count below 0 or above 32 is brought into range before it is used as a bound; the loop
        // also stops at the end of the array.
        const std::size_t count = static_cast<std::size_t>(std::clamp(fine.Zahl, 0, 32));
        for (std::size_t i = 0; i <= count && i < fine.Eintraege.size(); ++i)
            d.texts.push_back(i == 0 && fine.Eintraege[i].Text.empty() ? std::string("(-)") : fine.Eintraege[i].Text);
        const std::size_t found = e.Feingrund.view().empty() ? 0 : FindFineReason(fine, e.Feingrund.view());
        // A code found behind the listed range falls back to the first entry, as does an empty
        // one.
        d.selected = found <= count ? static_cast<int>(found) : 0;
        break;
    }
    default:
        break;
    }
    return d;
}

// Takes the tag and position of the list from AbsenceDropDownFor. A position outside the list
// clears the field, just as choosing the first entry does.
void ApplyAbsenceDropDown(SubstContext& ctx, TTagesplan& day, std::size_t entry, int tag, int index)
{
    if (!validEntry(day, entry))
        return;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    switch (tag) {
    case 2: {
        std::size_t reason = index < 0 ? 0 : static_cast<std::size_t>(index);
        // Without a teacher there is nobody to give a reason for, so the choice is reduced to
        // none.
        if (!e.Lehrer || reason > ctx.Listen.FehlgrundZahl || reason > kMaxFehlgruende)
            reason = 0;
        if (reason != e.Fehlgrund) {
            // The setter takes the reason's letter, with '0' for none, while the entry itself
            // holds the number.
            SetEntryAbsenceReason(ctx, day, entry, reason == 0 ? '0' : ctx.Listen.Fehlgruende[reason].Zeichen, true,
                                  true);
            if (ctx.Journal)
                ctx.Journal->CloseUndoGroup();
            if (!(previous == day.Eintraege[entry]))
                day.Geaendert = 1;
        }
        return;
    }
    case 1: {
        std::uint16_t field = 0;
        // The mode is kept above the low eight bits: position 2 is stored as 512. An entry with
        // neither a class nor the whole school gets 0.
        if ((e.Klasse || e.has(EntryFlag::WholeSchool)) && index >= 0 && index < 4)
            field = static_cast<std::uint16_t>(index << 8);
        if (field != e.Vertreter)
            e.Flags |= EntryFlag::Nachtrag;
        e.Vertreter = field;
        journalEdit(ctx, day, previous, entry, true);
        return;
    }
    case 4: {
        const tfeingruende& fine = ctx.Listen.Feingruende;
        // Position 0 is the "(-)" line; it and an invalid position give an empty code, which takes
        // the fine reason away.
        const std::string_view code = index >= 1 && index <= fine.Zahl && static_cast<std::size_t>(index) < fine.Eintraege.size()
                                          ? fine.Eintraege[static_cast<std::size_t>(index)].Code.view()
                                          : std::string_view();
        SetEntryFineReason(ctx, day, entry, code.substr(0, 5), true, true);
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        if (!(previous == day.Eintraege[entry]))
            day.Geaendert = 1;
        return;
    }
    default:
        return;
    }
}

// --- calendar ---

std::uint32_t CalendarTag(int row, int kind)
{
    // The row fills the lower 16 bits and the kind the upper ones: row 3 with kind 5 gives
    // 0x50003. ApplyCalendarDate takes the number apart again.
    return (static_cast<std::uint32_t>(kind) << 16) | (static_cast<std::uint32_t>(row) & 0xFFFFu);
}

bool ApplyCalendarDate(SubstContext& ctx, TTagesplan& day, std::uint32_t tag, std::int32_t date)
{
    const std::size_t row = tag & 0xFFFFu;
    const std::uint32_t kind = tag >> 16;
    // Bit 4 of the kind marks a row counted behind the absence rows: with 6 absence rows, row 3 is
    // entry 9. The two low bits choose the date, 1 for the first day and 2 for the last.
    const std::size_t entry = row + ((kind & 4u) ? CountAbsenceRows(day) : 0);
    if (row < 1 || !validEntry(day, entry) || date <= 0 || !(kind == 1 || kind == 2 || kind == 5 || kind == 6))
        return false;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    if (kind == 1 || kind == 5) {
        e.VonDatum = date;
        // The range must not run backwards, so the other end is drawn along: in 10-12 a new first
        // day 15 gives 15-15. The branch for the last day does the same in the other direction.
        if (e.BisDatum < e.VonDatum)
            e.BisDatum = e.VonDatum;
    } else {
        e.BisDatum = date;
        if (e.VonDatum > e.BisDatum)
            e.VonDatum = e.BisDatum;
    }
    // Choosing the date that is already there ends here, before the entry is marked or an undo
    // step is made.
    if (previous.VonDatum == e.VonDatum && previous.BisDatum == e.BisDatum)
        return false;
    e.Flags |= EntryFlag::Nachtrag;
    // A relocated lesson has counterpart entries that must apply on the same dates.
    if (kind & 4u)
        SyncRelocationPartnerDates(day, entry);
    journalEdit(ctx, day, previous, entry, true);
    return true;
}

void SyncRelocationPartnerDates(TTagesplan& day, std::size_t entry)
{
    if (!validEntry(day, entry))
        return;
    const TVertretungseintrag& e = day.Eintraege[entry];
    // One place more than there are entries, since numbers start at 1. Entries already visited are
    // skipped, so relocations that form a circle cannot keep the loop running.
    std::vector<bool> seen(static_cast<std::size_t>(day.EintragZahl) + 1, false);
    seen[entry] = true;
    std::uint16_t reference = e.VerlegtVon;
    std::uint16_t teacher = e.Vertreter;
    // Backwards along the chain: the lesson that moved here came from the slot of the reference,
    // where its teacher's entry points the other way.
    while (reference && teacher) {
        // The reference packs the slot and the distance in days into one number; both are needed
        // to recognise the entry that moved away from there.
        const std::size_t slot = RelocationReference::slotOf(reference);
        const int offset = RelocationReference::dayOffsetOf(reference);
        std::size_t next = 0;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            TVertretungseintrag& x = day.Eintraege[i];
            if (seen[i] || !x.movedAwayFrom(slot, teacher, offset))
                continue;
            seen[i] = true;
            // Every matching entry gets the dates of the starting entry, not those of its
            // neighbour in the chain.
            x.VonDatum = e.VonDatum;
            x.BisDatum = e.BisDatum;
            // Several entries may have left the same slot. All take the dates, but the walk goes
            // on from the first that was itself moved in from elsewhere.
            if (!next && x.VerlegtVon && x.Vertreter)
                next = i;
        }
        if (!next)
            break;
        reference = day.Eintraege[next].VerlegtVon;
        teacher = day.Eintraege[next].Vertreter;
    }
}

// --- break marks ---

bool IncludesBreak(const TTagesplan& day, std::size_t entry, bool before)
{
    // The flags record exclusion, so an entry without either one includes both breaks.
    return validEntry(day, entry) &&
           !day.Eintraege[entry].has(before ? EntryFlag::BreakBeforeExcluded : EntryFlag::BreakAfterExcluded);
}

void ToggleBreakMark(TTagesplan& day, std::size_t entry, bool before)
{
    if (!validEntry(day, entry))
        return;
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Flags ^= before ? EntryFlag::BreakBeforeExcluded : EntryFlag::BreakAfterExcluded;
    // A row that is still empty gets the break flag without the Nachtrag mark.
    if (IsAbsenceEntryUsed(day, entry))
        e.Flags |= EntryFlag::Nachtrag;
    day.Geaendert = 1;
}

// --- column moving ---

void MoveLayoutColumn(std::string& codes, std::vector<std::int16_t>& widths, int from, int to)
{
    const int n = static_cast<int>(codes.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return;
    const char code = codes[static_cast<std::size_t>(from)];
    // The target counts in the string after the removal: moving position 0 of "ABCD" to 2 gives
    // "BCAD".
    codes.erase(static_cast<std::size_t>(from), 1);
    codes.insert(static_cast<std::size_t>(to), 1, code);
    // A width list shorter than the codes is filled up with zeros first, so that the positions
    // used below exist.
    if (widths.size() < codes.size())
        widths.resize(codes.size(), 0);
    const std::int16_t width = widths[static_cast<std::size_t>(from)];
    widths.erase(widths.begin() + from);
    widths.insert(widths.begin() + to, width);
}

// --- room conflicts ---

RoomConflict BuildRoomConflict(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t room)
{
    // Describes why the room cannot simply be taken and which two ways out there are. The causes
    // are tried in order: not available, locked, a special hour of the room, too small, then
    // whoever uses it. ApplyRoomConflictChoice later reads occupant, otherEntry and status, so
    // they have to match the text shown.
    RoomConflict c;
    c.entry = entry;
    c.room = room;
    if (!validEntry(day, entry) || !day.Plan)
        return c;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const std::string name = shortNameOf(&plan, EntityKind::Rooms, room);
    c.caption = name;
    c.status = GetRoomStatusForEntry(ctx, day, room, entry);
    c.items = {"wird nicht verwendet", "wird dennoch verwendet"};
    std::string reason;
    const bool available = IsRoomAvailableInSlot(ctx, day, room, e.Slot, e.VonDatum, e.BisDatum);
    if (!available) {
        reason = name + " ist nicht verf\xFC" "gbar.";
    } else {
        // A positive occupant is a teacher number, -1 a locked room, and anything lower the
        // negated number of a special hour, so -3 names special hour 3.
        c.occupant = e.Slot && e.Slot <= kMaxSlots ? GetRoomOccupant(plan, room, e.Slot, 1) : 0;
        c.otherEntry = FindEntryUsingRoomInSlot(ctx, day, room, e.Slot, e.VonDatum, e.BisDatum);
        // The entry being worked on may turn up as the user of the room, which is no conflict with
        // somebody else.
        if (c.otherEntry == entry)
            c.otherEntry = 0;
        if (!c.otherEntry && c.occupant == -1) {
            reason = name + " ist gesperrt.";
        } else if (!c.otherEntry && c.occupant < -1) {
            reason = name + " hat " + specialHourLabel(plan, static_cast<std::size_t>(-c.occupant)) + " .";
        } else if (c.status == RoomStatus::TooSmall) {
            reason = name + " ist zu klein.";
        } else {
            // The general second solution makes way for one that says what happens to the present
            // user. If no user can be named, one solution is left, and ApplyRoomConflictChoice
            // then does nothing.
            c.items.resize(1);
            if (c.otherEntry) {
                const TVertretungseintrag& o = day.Eintraege[c.otherEntry];
                const std::string by = o.Vertreter ? shortNameOf(&plan, EntityKind::Teachers, o.Vertreter) : std::string();
                if (o.has(EntryFlag::SpecialHour)) {
                    // In an entry for a special hour the class field holds the number of that
                    // hour.
                    const std::string hour = specialHourLabel(plan, o.Klasse);
                    reason = "In " + name + " wird " + hour + (by.empty() ? "" : " durch Lehrkraft " + by) + " vertreten.";
                    c.items.push_back(hour + " wird aus dem Raum entfernt.");
                } else {
                    std::string classes = FormatEntryLessonText(ctx, day, c.otherEntry, false);
                    if (classes.empty())
                        classes = shortNameOf(&plan, EntityKind::Classes, o.Klasse);
                    reason = "In " + name + " hat Klasse " + classes + (by.empty() ? "" : " (Lehrkraft " + by + ")") +
                             " Vertretung.";
                    c.items.push_back("Klasse " + classes + " wird entfernt");
                }
            } else if (c.occupant > 0) {
                // A positive result is the number of a lesson, a negative one the negated number
                // of a special hour, and 0 means that nothing was found.
                const int unit = FindTeacherLessonInSlot(ctx, day, static_cast<std::size_t>(c.occupant), e.Slot);
                const std::string who = teacherNameOf(&plan, static_cast<std::size_t>(c.occupant));
                if (unit > 0) {
                    const std::string classes =
                        FormatLessonClassesText(ctx, day, static_cast<std::size_t>(unit), e.Slot, e.BisDatum, e.VonDatum);
                    reason = "In " + name + " unterrichtet " + who + " in der Klasse " + classes + " .";
                    c.items.push_back("Klasse " + classes + " erh\xE4lt anderen Raum");
                } else if (unit < 0) {
                    const std::string hour = specialHourLabel(plan, static_cast<std::size_t>(-unit));
                    reason = "In " + name + " hat " + who + " " + hour + " .";
                    c.items.push_back(hour + " erh\xE4lt einen anderen Raum");
                }
            }
        }
    }
    c.text = DescribeSubstitutionEntry(ctx, day, entry) + "\r\n" + reason + "\r" +
             "W\xE4hlen Sie eine der folgenden L\xF6sungen:";
    return c;
}

bool ApplyRoomConflictChoice(SubstContext& ctx, TTagesplan& day, const RoomConflict& conflict, int item)
{
    // Only the second item changes anything. The first one, a cancelled dialog and a conflict with
    // a single item all leave the day as it is.
    if (item != 1 || conflict.items.size() < 2 || !validEntry(day, conflict.entry) || !day.Plan)
        return false;
    std::size_t entry = conflict.entry;
    // The old substitute room is given up first. This can change the entry's number or remove the
    // entry, hence the new check before it is used again.
    if (day.Eintraege[entry].Vertretungsraum)
        RemoveSubstituteRoom(ctx, day, entry, true);
    if (!validEntry(day, entry))
        return false;
    // Copied after the old room was removed, so the journal records the new assignment as a change
    // of its own.
    const TVertretungseintrag previous = day.Eintraege[entry];
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Vertretungsraum = static_cast<std::uint16_t>(conflict.room);
    e.Flags = (e.Flags & ~EntryFlag::RoomFromPermanent) | EntryFlag::Nachtrag;
    journalEdit(ctx, day, previous, entry, false);
    // A copy, because the steps below remove rooms from entries or append one, and they still need
    // the slot and dates of this entry.
    const TVertretungseintrag worked = day.Eintraege[entry];
    // Either other entries give the room up or the regular lesson is moved out. With a room that
    // is too small, the lesson is not touched.
    if (conflict.otherEntry) {
        // Only the entries of the same period give the room up; it stays theirs at other times.
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            if (i == entry || day.Eintraege[i].Vertretungsraum != conflict.room || day.Eintraege[i].Slot != worked.Slot ||
                day.Eintraege[i].isAbsence())
                continue;
            const TVertretungseintrag before = day.Eintraege[i];
            // RemoveSubstituteRoom may set the number to 0 when the entry disappears, so it gets a
            // copy and the loop counter stays intact.
            std::size_t k = i;
            RemoveSubstituteRoom(ctx, day, k, false);
            if (k)
                journalEdit(ctx, day, before, k, false);
        }
    } else if (conflict.occupant > 0 && conflict.status != RoomStatus::TooSmall && AppendDayEntry(ctx, day)) {
        // The lesson held there moves out: a room change of its own.
        const std::size_t added = day.EintragZahl;
        TVertretungseintrag& r = day.Eintraege[added];
        r.Flags = EntryFlag::RoomAbsent | EntryFlag::Nachtrag | 11u; // a room change
        r.Kommentar = "Raum\xE4nderung";
        r.Slot = worked.Slot;
        r.VonDatum = worked.VonDatum;
        r.BisDatum = worked.BisDatum;
        r.Raum = static_cast<std::uint16_t>(conflict.room);
        // Teacher and substitute are the same person: the lesson keeps its teacher and loses only
        // the room. SubstituteWarningsSummary recognises such entries by this and leaves them out.
        r.Lehrer = r.Vertreter = static_cast<std::uint16_t>(conflict.occupant);
        const int unit = FindTeacherLessonInSlot(ctx, day, r.Lehrer, r.Slot);
        if (unit > 0) {
            const TEinheit* u = day.Plan->unit(static_cast<std::size_t>(unit));
            r.Klasse = u ? u->Klasse : 0;
        } else if (unit < 0) {
            // For a special hour the class field takes its number, and the flag tells readers not
            // to look up a class.
            r.Klasse = static_cast<std::uint16_t>(-unit);
            r.Flags |= EntryFlag::SpecialHour;
        }
        // Looked up last, because the search works from the entry, whose slot, teacher and class
        // must be filled in by then.
        r.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, added));
        if (ctx.Journal)
            ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[added], 2);
    }
    // Ends the group that the calls above left open, so the assignment and the others' changes are
    // undone together.
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    day.Geaendert = 1;
    return true;
}

// Assigns a free room directly and lets the user decide about any other. Room 0 takes the
// substitute room away without a status test, and the room already set does nothing.
void SetEntrySubstituteRoom(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t room,
                            SubstituteAsk& ask)
{
    if (!validEntry(day, entry) || day.Eintraege[entry].Vertretungsraum == room)
        return;
    if (room && GetRoomStatusForEntry(ctx, day, room, entry) != RoomStatus::Free) {
        // An unused last row is removed first, because the chosen solution may append an entry,
        // which would otherwise stand behind an empty row. The entry being edited is spared even
        // if it is the last.
        if (!IsSubstitutionEntryUsed(day, day.EintragZahl) && day.EintragZahl > entry)
            RemoveLastDayEntry(ctx, day);
        const RoomConflict conflict = BuildRoomConflict(ctx, day, entry, room);
        ApplyRoomConflictChoice(ctx, day, conflict, ask.chooseRoomConflictSolution(conflict));
        return;
    }
    std::size_t index = entry;
    if (day.Eintraege[index].Vertretungsraum)
        RemoveSubstituteRoom(ctx, day, index, true);
    // Removing the old room may have changed the number or removed the entry, in which case there
    // is nothing left to assign to.
    if (!validEntry(day, index))
        return;
    const TVertretungseintrag previous = day.Eintraege[index];
    TVertretungseintrag& e = day.Eintraege[index];
    e.Vertretungsraum = static_cast<std::uint16_t>(room);
    e.Flags = (e.Flags & ~EntryFlag::RoomFromPermanent) | EntryFlag::Nachtrag;
    journalEdit(ctx, day, previous, index, true);
}

// --- substitutes checked again ---

namespace {

bool isPlainLesson(const TVertretungseintrag& x)
{
    return !x.isAbsence() && !x.has(EntryFlag::WholeSchool) && !x.has(EntryFlag::Supervision);
}

// A "zusammen mit " substitution is accepted while its comment still names a lesson the
// substitute holds in the slot anyway.
bool joinedLessonStillThere(SubstContext& ctx, const TTagesplan& day, std::size_t i, int status)
{
    const TVertretungseintrag& e = day.Eintraege[i];
    const std::string_view comment = e.Kommentar.view();
    // Gathers the texts under which the comment could name a lesson of the substitute: the regular
    // lesson, when the status says that there is one, and the other entries of the same teacher in
    // the slot.
    std::vector<std::string> texts;
    if (status == TeacherStatus::Teaches || status == TeacherStatus::TeachesVertFach) {
        const int unit = FindTeacherLessonInSlot(ctx, day, e.Vertreter, e.Slot);
        if (unit > 0) {
            texts.push_back(FormatLessonClassesText(ctx, day, static_cast<std::size_t>(unit), e.Slot, e.BisDatum, e.VonDatum));
            if (const TEinheit* u = day.Plan->unit(static_cast<std::size_t>(unit)))
                texts.push_back(shortNameOf(day.Plan, EntityKind::Classes, u->Klasse));
        }
    }
    for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
        const TVertretungseintrag& x = day.Eintraege[j];
        if (j == i || x.Slot != e.Slot || x.Vertreter != e.Vertreter || !isPlainLesson(x))
            continue;
        texts.push_back(FormatEntryLessonText(ctx, day, j, false));
        // A special hour keeps its own number in the class field, so no class name may be looked
        // up from it.
        if (x.Klasse && !x.has(EntryFlag::SpecialHour))
            texts.push_back(shortNameOf(day.Plan, EntityKind::Classes, x.Klasse));
    }
    // Empty texts have to be left out, since an empty text is found in every comment and would
    // accept any entry.
    for (const std::string& t : texts)
        if (!t.empty() && comment.find(t) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

// Tests each assigned substitute and substitute room as if it were to be assigned now. What no
// longer fits is taken out and the user is asked again at once. An entry being tested has its own
// field emptied for the moment, or it would be in conflict with itself.
void CheckSubstituteConflicts(SubstContext& ctx, TTagesplan& day, SubstituteAsk& ask)
{
    if (!day.Plan)
        return;
    // An unused last row is removed so that it is neither tested nor left between the entries and
    // one added by a solution.
    if (day.EintragZahl > 0 && !day.Eintraege[day.EintragZahl].isAbsence() && !IsSubstitutionEntryUsed(day, day.EintragZahl))
        RemoveLastDayEntry(ctx, day);
    const tdaten2& plan = *day.Plan;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        {
            TVertretungseintrag& e = day.Eintraege[i];
            const std::uint16_t t = e.Vertreter;
            const bool supervision = e.has(EntryFlag::Supervision);
            // A supervision keeps the number of its duty in the class field; the number is checked
            // against the list before the duty's Lage decides whether a test makes sense.
            const bool checked = t && !e.isAbsence() &&
                                 (!supervision || (e.Klasse >= 1 && e.Klasse < plan.Aufsichten.size() &&
                                                   plan.Aufsichten[e.Klasse].Lage < 3));
            if (checked) {
                std::size_t other = 0;
                // The teacher is taken out just for the status query and put back directly after
                // it, before any branch can see the entry without a teacher.
                e.Vertreter = 0;
                int status = GetTeacherStatusForEntry(ctx, day, GetEntryTimeGrid(day, i), i, other, t);
                e.Vertreter = t;
                // A conflict the user has knowingly kept is not raised again, but the flag covers
                // only absence and own duty.
                if ((status == TeacherStatus::Absent || status == TeacherStatus::OwnDuty) &&
                    e.has(EntryFlag::KeptDespiteConflict))
                    status = 0;
                bool accepted = false;
                if (e.kind() == EntryKind::ZusammenMit)
                    accepted = joinedLessonStillThere(ctx, day, i, status);
                if (status == TeacherStatus::Substitutes) {
                    accepted = true;
                    for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
                        const TVertretungseintrag& x = day.Eintraege[j];
                        if (j != i && x.Slot == e.Slot && x.Vertreter == t && isPlainLesson(x) &&
                            x.kind() != EntryKind::ZusammenMit)
                            accepted = false;
                    }
                }
                const bool ok = status == 0 || status == 1 || status == 2 || status == 6 || status == 13 || status == 14;
                // Such a substitution stands in place of a lesson the teacher was freed from. If
                // no freed lesson is found any more, the entry becomes extra work; the teacher
                // stays.
                if (ok && e.kind() == EntryKind::AnstelleKlasse) {
                    int balance = 0;
                    if (FindFreedLessonOfTeacher(ctx, day, i, t, balance, false) == 0) {
                        ShowWarning(day_grids::periodName(plan, e.Slot) + ". Std.: Lehrkraft " +
                                    shortNameOf(&plan, EntityKind::Teachers, t) + " sollte " +
                                    std::string(e.Kommentar.view()) + " vertreten." + "\r\n" +
                                    "Wird in Mehrarbeitsstunde umgewandelt.");
                        const TVertretungseintrag previous = e;
                        // The two booking calls enclose the change: the first works on the entry
                        // with its old kind, the second on the entry already marked as extra work.
                        // Moving either past the change would book under the wrong kind.
                        BookEntryExtraWork(ctx, day, i, false, true);
                        TVertretungseintrag& x = day.Eintraege[i];
                        x.Flags = (x.Flags & ~EntryFlag::KindMask) | EntryFlag::Nachtrag | EntryFlag::ExtraWork;
                        x.Kommentar = "";
                        SetEntrySubstitutionType(day, i, '0', false);
                        BookEntryExtraWork(ctx, day, i, true, true);
                        journalEdit(ctx, day, previous, i, true);
                    }
                } else if (!ok && !accepted && e.kind() != EntryKind::Schulaufgabe &&
                           e.kind() != EntryKind::Raumaenderung) {
                    const TVertretungseintrag previous = e;
                    std::size_t k = i;
                    // The number comes back as 0 when the entry disappears along with the
                    // substitute; then there is nobody left to replace.
                    RemoveSubstituteTeacher(ctx, day, k, true);
                    if (k) {
                        TVertretungseintrag& x = day.Eintraege[k];
                        // Kind and comment described the substitution by the removed teacher, so
                        // both are cleared before a new solution is sought.
                        x.Flags = ((x.Flags & ~EntryFlag::KindMask) | EntryFlag::Nachtrag) &
                                  ~EntryFlag::SubstituteFromPermanent;
                        x.Kommentar = "";
                        journalEdit(ctx, day, previous, k, false);
                        // A copy of the entry as it goes into the dialog, by which it is found
                        // again afterwards.
                        const TVertretungseintrag pattern = day.Eintraege[k];
                        ResolveTeacherConflict(ctx, day, k, t, ask);
                        if (ctx.Journal)
                            ctx.Journal->CloseUndoGroup();
                        // The dialog may have moved the entry; the walk goes on from where it is now.
                        std::size_t found = FindEntryByPattern(day, pattern);
                        if (!found) {
                            // If the plain copy is not found, the dialog may have put the same
                            // teacher back, so the search is repeated with that teacher filled in.
                            TVertretungseintrag withTeacher = pattern;
                            withTeacher.Vertreter = t;
                            found = FindMatchingEntry(day, withTeacher);
                        }
                        if (found)
                            i = found;
                    }
                }
            }
        }
        // The steps above can shorten the day, so the number is checked before the room of the
        // entry is looked at.
        if (!validEntry(day, i))
            break;
        TVertretungseintrag& e = day.Eintraege[i];
        const std::uint16_t r = e.Vertretungsraum;
        if (r && !e.isAbsence() && !e.has(EntryFlag::Supervision)) {
            // The same short emptying as for the teacher, so that the room does not appear to be
            // taken by this very entry.
            e.Vertretungsraum = 0;
            const int status = GetRoomStatusForEntry(ctx, day, r, i);
            e.Vertretungsraum = r;
            // A room reserved for an exam is no obstacle for an entry that belongs to the exam.
            const bool ok = status < 3 || (status == RoomStatus::ExamAbsence && e.has(EntryFlag::Exam));
            if (!ok && e.kind() != EntryKind::Schulaufgabe && e.kind() != EntryKind::ZusammenMit) {
                const TVertretungseintrag previous = e;
                std::size_t k = i;
                RemoveSubstituteRoom(ctx, day, k, true);
                if (k) {
                    journalEdit(ctx, day, previous, k, true);
                    // Built after the room was removed. Only the second solution assigns it again,
                    // so any other answer leaves the entry without a substitute room.
                    const RoomConflict conflict = BuildRoomConflict(ctx, day, k, r);
                    ApplyRoomConflictChoice(ctx, day, conflict, ask.chooseRoomConflictSolution(conflict));
                }
            }
        }
    }
}

// --- warning summary ---

std::string SubstituteWarningsSummary(SubstContext& ctx, const TTagesplan& day)
{
    // Sorts the substitutes into three lists: no lesson before the substitution, absent on the day
    // before, and substituting during their consultation hour. Teachers are listed once for each
    // entry concerned, so the same name can appear twice and the numbers count entries. The day
    // itself is only read.
    if (!day.Plan)
        return {};
    const tdaten2& plan = *day.Plan;
    std::string a, b, c;
    int na = 0, nb = 0, nc = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        const std::uint16_t t = e.Vertreter;
        // A room change that keeps the teacher leaves him his own lesson: he substitutes nobody.
        if (e.isAbsence() || e.has(EntryFlag::WholeSchool) || !t || t == e.Lehrer)
            continue;
        const std::string name = teacherNameOf(&plan, t);
        if (HasNoLessonBeforeEntry(ctx, day, i, t)) {
            a += name + "\r\n";
            ++na;
        }
        // Lessons always qualify for the consultation hour test; a supervision does so only when
        // its duty has Lage 1.
        const bool position1 = !e.has(EntryFlag::Supervision) ||
                               (e.Klasse >= 1 && e.Klasse < plan.Aufsichten.size() && plan.Aufsichten[e.Klasse].Lage == 1);
        // Negative results are negated special hour numbers, so -4 is special hour 4, which the
        // text below calls the Sprechstunde.
        if (e.Slot && position1 && FindTeacherLessonInSlot(ctx, day, t, e.Slot) == -4) {
            c += name + "  (" + FormatSlotLabel(plan, e.Slot) + ")\r\n";
            ++nc;
        }
        if (GetTeacherPreviousDayStatus(ctx, day, i, t) > 0) {
            b += name + "\r\n";
            ++nb;
        }
    }
    // An empty list is replaced by a sentence saying that all is well, so each of the three parts
    // appears in every case. One hit takes the singular verb, more take the plural.
    const std::string partA = na ? a + (na == 1 ? "hat" : "haben") + " vor der Vertretung keinen Unterricht.\r\n" +
                                       "Gegebenenfalls benachrichtigen !!"
                                 : std::string("Alle Lehrkr\xE4" "fte haben vor der Vertretung bereits Unterricht.");
    const std::string partB = nb ? b + (nb == 1 ? "ist" : "sind") + " am Tag vor der Vertretung abwesend.\r\n" +
                                       "Gegebenenfalls benachrichtigen !!"
                                 : std::string("Alle Vertretungslehrkr\xE4" "fte sind am Vortag anwesend.");
    const std::string partC = nc ? c + (nc == 1 ? "hat" : "haben") + " Vertretung in der Sprechstunde."
                                 : std::string("Keine Vertretung in der Sprechstunde.");
    return partA + "\r\n\r\n" + partB + "\r\n\r\n" + partC;
}

} // namespace korva
