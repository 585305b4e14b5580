// The substitution grid as logic: its rows, cell texts and grey cells, a typed period, class,
// absent teacher or room completed from the timetable (refusing duplicates), the other typed
// cells, and the code lists of reason, category, type and fine reason.
#include "substui/day_grids_model.h"
#include "substui/day_grids_model_parts.h"
#include "substui/day_grid_commands.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/absence_processing.h"
#include "substdata/day_numbers.h"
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
#include "substdata/undo_journal.h"

#include <algorithm>

namespace korva {

using namespace day_grids;

// --- substitution grid ---

std::size_t CountAbsenceRows(const TTagesplan& day)
{
    // Entries are numbered from 1, so n + 1 is the next one to test, and the count check before it
    // keeps the index inside the day. Counting stops at the first entry that is no absence: with
    // absences at 1, 2 and 4 and a substitution at 3 the result is 2.
    std::size_t n = 0;
    while (n < day.EintragZahl && day.Eintraege[n + 1].isAbsence())
        ++n;
    return n;
}

// Building the rows can change the day, because a blank entry may be appended for typing. The
// returned values are entry indices, not row numbers, and they go stale as soon as entries are
// inserted or removed.
std::vector<std::size_t> SubstitutionRows(SubstContext& ctx, TTagesplan& day)
{
    std::vector<std::size_t> rows;
    // Starting after the leading absences saves testing them again; the test inside still skips an
    // absence that stands further down.
    for (std::size_t e = CountAbsenceRows(day) + 1; e <= day.EintragZahl; ++e)
        if (!day.Eintraege[e].isAbsence())
            rows.push_back(e);
    // An unused last entry already serves as the blank row, so a second one is added only when the
    // last entry is in use or an absence, or when the day is empty. The zero test has to come
    // first, since it keeps the other two from looking at entry 0. When the insertion fails the
    // grid simply ends without a blank row.
    if ((day.EintragZahl == 0 || IsSubstitutionEntryUsed(day, day.EintragZahl) ||
         day.Eintraege[day.EintragZahl].isAbsence()) &&
        InsertDayEntry(ctx, day, day.EintragZahl + 1u))
        rows.push_back(day.EintragZahl);
    return rows;
}

// Codes are case-sensitive: capitals such as 'L' and 'R' show the absent side of the entry, 'l'
// and 'r' the substitute side. An unknown code, an invalid entry or a day without a plan gives an
// empty text.
std::string SubstitutionCellText(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    if (!valid(day, entry) || !day.Plan)
        return {};
    const TVertretungseintrag& e = day.Eintraege[entry];
    const tdaten2& plan = *day.Plan;
    // For a supervision the field Klasse holds the index of the duty, not a class. That is why the
    // class cell stays empty for it and why the index is checked against the duty list before use.
    const bool supervision = e.has(EntryFlag::Supervision);
    // A break duty is named by its break: before, in or after the period.
    const TAufsicht* duty = supervision && e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl &&
                                    e.Klasse < plan.Aufsichten.size()
                                ? &plan.Aufsichten[e.Klasse]
                                : nullptr;
    const std::string position = duty ? GetSupervisionPositionText(duty->Lage) + " " : std::string();
    switch (code) {
    case 's':
        // The period column drops everything up to the first blank of the slot label, so a label
        // "Mo 3" would show as "3"; the slot column below keeps the whole label.
        return e.Slot ? position + periodName(plan, e.Slot) : std::string();
    case 't':
        return e.Slot ? position + FormatSlotLabel(plan, e.Slot) : std::string();
    case 'K':
    case 'k': {
        if (supervision)
            return {};
        // The lesson text comes first; the plain class name stands in only when there is no such
        // text, as with a class typed without a matching lesson.
        std::string text = FormatEntryLessonText(ctx, day, entry, code == 'k');
        return text.empty() ? shortName(&plan, EntityKind::Classes, e.Klasse) : text;
    }
    case 'L':
        return shortName(&plan, EntityKind::Teachers, e.Lehrer);
    case 'R':
        return shortName(&plan, EntityKind::Rooms, e.Raum);
    case 'X': {
        // In an exam entry Stundenmaske is read as a plain number, not as a period mask: 2 puts
        // "2. " before the word, 0 leaves the number out. The literal is split because the f after
        // \xFC is a hexadecimal digit and would otherwise be read as part of the escape.
        if (e.has(EntryFlag::Exam))
            return e.Stundenmaske >= 1 ? std::to_string(e.Stundenmaske) + ". Pr\xFC" "fungsaufsicht"
                                       : std::string("Pr\xFC" "fungsaufsicht");
        if (supervision)
            return "Aufsicht";
        const EntryKind k = e.kind();
        // These are the kinds for which the words "vertreten durch" may link the absent teacher to
        // the substitute; any other kind leaves the cell empty, as does a missing slot or absent
        // teacher.
        const bool plain = k == EntryKind::None || k == EntryKind::Lehrfahrt || k == EntryKind::AnstelleKlasse ||
                           k == EntryKind::Statt || k == EntryKind::Schulaufgabe || k == EntryKind::FindetStatt ||
                           k == EntryKind::Raumaenderung || k == EntryKind::ZusammenMit;
        return e.Slot && e.Lehrer && plain ? std::string("vertreten durch") : std::string();
    }
    case 'l':
        return shortName(&plan, EntityKind::Teachers, e.Vertreter);
    case 'r':
        return shortName(&plan, EntityKind::Rooms, e.Vertretungsraum);
    case 'f':
        return shortName(&plan, EntityKind::Subjects, e.Fach);
    case 'm':
        return e.has(EntryFlag::ExtraWork) ? "M" : "";
    case 'T':
        return duty ? GetSupervisionPlaceName(plan, e.Klasse) : FormatEntryComment(ctx, day, entry);
    case 'Z':
        return std::string(e.Kommentar2.view());
    case 'n':
        return e.has(EntryFlag::Nachtrag) ? "n" : ".";
    case 'i':
        return e.has(EntryFlag::Info) ? "i" : ".";
    case 'd':
        // The flag means the opposite of the letter: "d" appears while NotPrinted is not set.
        return e.has(EntryFlag::NotPrinted) ? "." : "d";
    case 'g':
        // The stored reason is an index into a configurable list, so a value beyond the present
        // count shows nothing instead of reading past the valid reasons. Value 0 stands for no
        // reason.
        return e.Fehlgrund >= 1 && e.Fehlgrund <= ctx.Listen.FehlgrundZahl
                   ? std::string(1, ctx.Listen.Fehlgruende[e.Fehlgrund].Zeichen)
                   : std::string();
    case 'u':
        return e.Kategorie >= 1 && e.Kategorie <= 3 ? std::string(1, Vertretungskategorien[e.Kategorie].Zeichen)
                                                    : std::string();
    case 'a':
        return e.Art >= 1 && e.Art <= 7 ? std::string(1, Vertretungsarten[e.Art].Zeichen) : std::string();
    case 'F':
        return std::string(e.Feingrund.view());
    case 'v':
    case 'b': {
        // A dated day keeps its date cells empty even if the entry holds dates, which matches the
        // lock of these two columns.
        const std::int32_t date = code == 'v' ? e.VonDatum : e.BisDatum;
        return date != 0 && IsPermanentPlan(ctx, day) ? FormatDottedDate(date) : std::string();
    }
    default:
        return {};
    }
}

// The tests run from special to general and the first match decides, so their order determines
// which reason a cell reports. An exam entry answers 8 for its period cell even if it also came
// from the permanent plan. CommitSubstitutionCell relies on this result to drop text typed into a
// grey cell.
int SubstitutionCellLock(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    if (!valid(day, entry))
        return 9;
    const TVertretungseintrag& e = day.Eintraege[entry];
    auto in = [code](std::string_view codes) { return codes.find(code) != std::string_view::npos; };
    if (e.has(EntryFlag::Exam) && in("KLRXfkmrst"))
        return 8;
    // The link text in 'X' is derived and cannot be typed for any entry: an exam has returned 8
    // already, a supervision is caught further down, and the rest end here.
    if (code == 'X' && !e.has(EntryFlag::Supervision))
        return 9;
    // Rows generated from an absence get their lesson and dates from it, so those cells are
    // closed, while substitute, substitute room and comment stay open.
    if ((e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) && in("KLRXbkstv"))
        return 1;
    // Unlike the generated rows, entries from the permanent plan keep 'b' and 'v' out of this
    // list, so the dates are left to the later tests.
    if (e.has(EntryFlag::FromPermanentPlan) && in("KLRXkst"))
        return 2;
    if (e.VerlegtNach && in("KLRXkst"))
        return 3;
    // A moved lesson's dates follow its target row; only a swap keeps its own.
    if (e.VerlegtNach && !e.has(EntryFlag::Swap) && in("bv"))
        return 3;
    // Substitute, extra work, subject and substitute room need a lesson to refer to, so they open
    // only once the entry is in use.
    if (!IsSubstitutionEntryUsed(day, entry) && in("flmr"))
        return 4;
    // The code 'l' is missing from this list on purpose of use: a substitute can still be named
    // for a supervision. A special hour, tested next, also keeps its comment and substitute room
    // open.
    if (e.has(EntryFlag::Supervision) && in("KLRTXbfkmrstv"))
        return 5;
    if (e.has(EntryFlag::SpecialHour) && in("KLRXbfkmstv"))
        return 5;
    if (e.Vertreter == 0 && code == 'm')
        return 6;
    if (in("vb") && !IsPermanentPlan(ctx, day))
        return 9;
    if (code == 's' && IsPermanentPlan(ctx, day))
        return 9;
    if (code == 't' && !IsPermanentPlan(ctx, day))
        return 9;
    // The fine reason is chosen from its list; a typed text there is ignored.
    return in("KkLRstflrTZnidguamvbF") ? 0 : 9;
}

// Puts a teacher in without asking whether he is free; that question belongs to the caller. It
// takes out a different earlier substitute itself, so it can be used on an entry that is already
// covered.
void PutInSubstitute(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    if (!valid(day, entry))
        return;
    // The substitute before goes with what hangs on him: the lesson moved here for him
    // ("statt ") goes back, his own lesson given away for this entry is his again.
    if (day.Eintraege[entry].Vertreter != 0 && day.Eintraege[entry].Vertreter != teacher) {
        // The removal can also take the entry away, so its index is checked again before anything
        // is read from it.
        RemoveSubstituteTeacher(ctx, day, entry, true);
        if (!valid(day, entry))
            return;
    }
    // The copy is taken after the old substitute has gone, so the journal record written at the
    // end covers only the step of putting in the new one.
    const TVertretungseintrag previous = day.Eintraege[entry];
    // The booking is called with false before the change and with true after it. Both calls read
    // the entry, so the first must still see the old teacher and flags and the second the finished
    // ones.
    BookEntryExtraWork(ctx, day, entry, false, true);
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Vertreter = static_cast<std::uint16_t>(teacher);
    e.Flags |= EntryFlag::Nachtrag;
    e.Flags &= ~EntryFlag::SubstituteFromPermanent;
    // A teacher who takes his own lesson does no extra work, and neither absences nor exam entries
    // get the mark; all of these lose it in the else branch.
    if (teacher && teacher != e.Lehrer && !(e.Flags & (EntryFlag::Absence | EntryFlag::Exam))) {
        const EntryKind k = e.kind();
        // The kind bits serve as an index into the comment table, hence the bound check. A kind
        // whose letter is neither 'm' nor '0' brings its own substitution type, and then the type
        // and the extra-work mark stay as they are.
        const char letter = kindBits(k) <= kMaxKommentare ? ctx.Listen.KommentarTabelle[kindBits(k)].Artzeichen : '0';
        if (k == EntryKind::None || letter == 'm' || letter == '0') {
            e.Flags |= EntryFlag::ExtraWork;
            SetEntrySubstitutionType(day, entry, 'm', false);
        }
    } else {
        e.Flags &= ~EntryFlag::ExtraWork;
    }
    BookEntryExtraWork(ctx, day, entry, true, true);
    DeriveSubstituteCategory(ctx, day, entry, false);
    journal(ctx, day, previous, entry);
}

namespace {

// Kinds that describe how the lesson was handled before and give way to a new substitute.
bool givesWayToSubstitute(EntryKind kind)
{
    // The ranges depend on the order of the EntryKind values. A kind inserted between the bounds
    // would join the set without any change here.
    return (kind >= EntryKind::VerlegtAuf && kind <= EntryKind::Schulaufgabe) || kind == EntryKind::FindetStatt ||
           kind == EntryKind::Entfaellt || (kind >= EntryKind::EntfaelltInfo && kind <= EntryKind::Pruefung);
}

// The free substitute put in: a lesson becomes his extra work, a supervision or special hour
// counts as what it is, an exam supervision stays one.
void putInFreeSubstitute(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    // Expects an entry without a substitute: SetEntrySubstituteTeacher has removed the earlier
    // one, so no old booking is taken back here as PutInSubstitute does.
    const TVertretungseintrag previous = day.Eintraege[entry];
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Vertreter = static_cast<std::uint16_t>(teacher);
    e.Flags = (e.Flags & ~(EntryFlag::ExtraWork | EntryFlag::SubstituteFromPermanent)) | EntryFlag::Nachtrag;
    // The kind is read before the mask is cleared, because the written test has to be recognised
    // after its bits are gone.
    const EntryKind kind = e.kind();
    if (e.has(EntryFlag::Exam)) {
        e.Flags = (e.Flags & ~EntryFlag::KindMask) | kindBits(EntryKind::Pruefung);
        e.Kommentar = "Pr\xFC" "fung";
    } else if (givesWayToSubstitute(kind)) {
        e.Flags &= ~EntryFlag::KindMask;
        e.Kommentar = "";
        // A written test stays one, whoever supervises it.
        if (kind == EntryKind::Schulaufgabe) {
            e.Flags |= kindBits(EntryKind::Schulaufgabe);
            e.Kommentar = "Schulaufgabe";
        }
    }
    // Extra work was cleared above and returns only for an ordinary lesson of another teacher. A
    // teacher put in for his own lesson stays without it.
    if (!(e.Flags & (EntryFlag::Exam | EntryFlag::SpecialHour | EntryFlag::Supervision)) && e.Lehrer != teacher) {
        e.Flags |= EntryFlag::ExtraWork;
        SetEntrySubstitutionType(day, entry, 'm', false);
    }
    BookEntryExtraWork(ctx, day, entry, true, true);
    DeriveSubstituteCategory(ctx, day, entry, false);
    journal(ctx, day, previous, entry);
}

} // namespace

bool HasNoLessonBeforeEntry(SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    if (!valid(day, entry) || teacher == 0)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (e.Slot == 0)
        return false;
    // Only a positive result counts as a lesson of his own here; zero and negative results go on
    // to the general test.
    if (e.kind() == EntryKind::ZusammenMit && FindTeacherLessonInSlot(ctx, day, teacher, e.Slot) > 0)
        return false;
    return HasNoLessonBeforeSlot(ctx, day, teacher, e.Slot, e.VonDatum, e.BisDatum);
}

// The index is passed by reference because removing a substitute or solving a conflict can shift
// or delete entries. Callers have to use the returned value and check it for 0.
void SetEntrySubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::size_t teacher,
                               SubstituteAsk* ask)
{
    // Naming the present substitute again changes nothing, and neither does clearing an entry that
    // has none, so no undo step arises.
    if (!valid(day, entry) || day.Eintraege[entry].Vertreter == teacher)
        return;
    if (teacher != 0 && !IsFreeAsNewSubstitute(ctx, day, entry, teacher)) {
        // The solutions may add, move or remove entries: the entry is found again by its lesson.
        TVertretungseintrag pattern = day.Eintraege[entry];
        // Substitute and substitute room are blanked in the pattern because a solution may change
        // exactly these two, while the lesson itself identifies the entry.
        pattern.Vertreter = 0;
        pattern.Vertretungsraum = 0;
        if (ask)
            ResolveTeacherConflict(ctx, day, entry, teacher, *ask);
        entry = FindEntryByPattern(day, pattern);
        return;
    }
    // Half a swap is no swap: its row goes with its substitute, unless it is the lesson of an
    // absent teacher, which stays to be covered.
    const TVertretungseintrag& e = day.Eintraege[entry];
    // This is settled before the substitute is removed, since the removal may alter the entry.
    // Comparing the two masked flags with Swap alone means that Swap is set and FromPermanentPlan
    // is not.
    const bool swapRow = teacher == 0 &&
                         (e.Flags & (EntryFlag::Swap | EntryFlag::FromPermanentPlan)) == EntryFlag::Swap &&
                         !e.has(EntryFlag::TeacherAbsent);
    // The substitute before goes with what hangs on him: the lesson moved here for him
    // ("statt ") goes back, his own lesson given away for this entry is his again.
    if (e.Vertreter != 0)
        RemoveSubstituteTeacher(ctx, day, entry, true);
    if (!valid(day, entry)) {
        entry = 0;
        return;
    }
    if (teacher != 0) {
        putInFreeSubstitute(ctx, day, entry, teacher);
        return;
    }
    // Only the clearing of a substitute gets this far; a new teacher has already been put in and
    // journalled above.
    if (swapRow) {
        // The journal needs the contents of the row, so it is written before the row is removed.
        if (ctx.Journal)
            ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[entry], 1);
        RemoveDayEntry(ctx, day, entry);
        entry = 0;
    }
    // Closing the group only now keeps the removal of the substitute and that of the swap row
    // together as one undo step.
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    day.Geaendert = 1;
}

namespace {

// The teacher and room of a class's lesson in a slot (0 when the class has none there).
std::uint16_t teacherOfClassLesson(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot)
{
    // Any missing link, whether slot, class, unit or plan, ends in 0, and the callers store that
    // as an empty teacher.
    const int unit = slot && klasse ? FindClassLessonInSlot(ctx, day, klasse, slot) : 0;
    const TEinheit* u = unit > 0 && day.Plan ? day.Plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    return u ? u->Lehrer : 0;
}

// The counterpart for a teacher: the class of the unit he holds in the slot, 0 when he holds none
// there.
std::uint16_t classOfTeacherLesson(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot)
{
    const int unit = slot && teacher ? FindTeacherLessonInSlot(ctx, day, teacher, slot) : 0;
    const TEinheit* u = unit > 0 && day.Plan ? day.Plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    return u ? u->Klasse : 0;
}

// The complete new key of an entry, worked out before anything is changed so that a duplicate can
// be refused first. The setters fill it by position as slot, class, teacher, room; all four have
// the same type, so reordering the members would mix them up without a compile error.
struct KeyValues {
    std::uint16_t slot = 0;
    std::uint16_t klasse = 0;
    std::uint16_t teacher = 0;
    std::uint16_t room = 0;
};

// Tells applyKeyValues which cell was typed, because the room keeps more of the old entry than the
// others and the teacher has bookings of his own.
enum class KeySetter { Slot, Teacher, Class, Room };

// Puts new key values (slot, class, absent teacher, room) into a typed entry. The old
// substitute, substitute room and relocation belonged to the old lesson, so they go first;
// a change that would make the entry a second copy of another substitution is refused.
bool applyKeyValues(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const KeyValues& next, KeySetter setter,
                    bool nonZero)
{
    // This test must stay ahead of every removal, as a refusal promises an untouched entry.
    if (IsDuplicateSubstitution(ctx, day, entry, next.slot, true, day.Eintraege[entry].Flags, next.room, next.klasse,
                                next.teacher))
        return false;
    // Emptying the room cell leaves the lesson the same, so relocation and substitute survive it.
    // A new room, like any change of slot, class or teacher, drops both. The substitute room goes
    // in every case.
    if (setter != KeySetter::Room || nonZero)
        DissolveRelocation(ctx, day, entry, true);
    RemoveSubstituteRoom(ctx, day, entry, true);
    if (entry && (setter != KeySetter::Room || nonZero))
        RemoveSubstituteTeacher(ctx, day, entry, true);
    if (entry && setter == KeySetter::Teacher)
        RemoveCancelledLessonRecord(ctx, day, entry);
    // The removals can take the entry itself with them, which is signalled by index 0; nothing is
    // left to write to then.
    if (!entry)
        return false;
    // Copied after the removals, so this record holds only the change of the key values.
    const TVertretungseintrag previous = day.Eintraege[entry];
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Slot = next.slot;
    e.Klasse = next.klasse;
    e.Lehrer = next.teacher;
    e.Raum = next.room;
    // An entry with a typed key belongs to the day from now on. Without the permanent-plan mark
    // its key cells also stay editable.
    e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
    // A room typed for a known lesson means that the teacher keeps it and only the room changes,
    // so he becomes his own substitute. The kind and its comment are set only where no other kind
    // is present.
    if (setter == KeySetter::Room && nonZero && e.Slot && e.Lehrer) {
        e.Vertreter = e.Lehrer;
        if (e.kind() == EntryKind::None) {
            e.Flags |= kindBits(EntryKind::Raumaenderung);
            e.Kommentar = "Raum\xE4nderung";
        }
    }
    if (setter == KeySetter::Teacher)
        BookTeacherMinusHour(ctx, day, entry);
    // The original room is proposed as substitute room when its status for the entry is below 2.
    // After a typed room the cell stays empty, since there the old room is the one to be replaced.
    if (setter != KeySetter::Room && e.Raum && GetRoomStatusForEntry(ctx, day, e.Raum, entry) < 2)
        e.Vertretungsraum = e.Raum;
    // The unit is looked up from the stored slot, class and teacher, so this has to follow the
    // assignments above.
    e.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, entry));
    if (CanLessonBeCancelled(ctx, day, entry))
        e.Flags |= EntryFlag::NoClassAbsence;
    journal(ctx, day, previous, entry);
    // Set regardless of the last comparison, because the removals above may have changed the day
    // as well.
    day.Geaendert = 1;
    return true;
}

// A period typed by its name or number.
std::uint16_t periodFromText(const tdaten2& plan, std::string_view text)
{
    // Names go before numbers: if some period is called "3", typing 3 finds that one, even if it
    // is not the third.
    if (const std::uint16_t p = FindEntityByShortName(plan, EntityKind::Periods, text))
        return p;
    int number = 0;
    for (char c : text) {
        // The limit is tested before each further digit, so the number cannot overflow however
        // long the text is: after 1000 one more digit gives at most 10009, and the digit after
        // that ends the loop. "12" passes through 1 to 12; an empty text stays at 0 and is refused
        // below.
        if (c < '0' || c > '9' || number > 1000)
            return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= plan.StundenProTag && number <= static_cast<int>(kMaxStunden)
               ? static_cast<std::uint16_t>(number)
               : 0;
}

} // namespace

// The meaning of the value depends on the plan: a slot in the permanent plan, a period on a dated
// day. A slot equal to the present one counts as success without any change.
bool SetEntrySlot(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    std::uint16_t slot = value;
    if (!IsPermanentPlan(ctx, day)) {
        const std::size_t w = day.Wochentag;
        // The period becomes a slot through the weekday of the day. A weekday or period outside
        // the timetable gives slot 0, which empties the cell.
        slot = w >= 1 && w <= plan.TageZahl && w <= kMaxTage && value <= kMaxStunden ? plan.SlotNummer[w][value] : 0;
    }
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (slot == e.Slot)
        return true;
    // The old room belongs to the old lesson, so it starts at 0 and is filled again only if the
    // timetable knows one for the new slot.
    KeyValues next{slot, e.Klasse, e.Lehrer, 0};
    // A named teacher takes precedence over the class. If teacher 12 with class 5 moves to a slot
    // where he teaches class 7, the class becomes 7, and it becomes 0 if he has no lesson there.
    // The class leads only when no teacher is named.
    if (next.teacher == 0)
        next.teacher = teacherOfClassLesson(ctx, day, next.klasse, slot);
    else if (slot)
        next.klasse = classOfTeacherLesson(ctx, day, next.teacher, slot);
    if (next.teacher && slot && FindTeacherLessonInSlot(ctx, day, next.teacher, slot) != 0)
        next.room = roomOfTeacher(day, next.teacher, slot);
    return applyKeyValues(ctx, day, entry, next, KeySetter::Slot, value != 0);
}

// Naming a teacher replaces the class by the one he teaches in the slot, even by none. Clearing
// the teacher, or having no slot yet, keeps the class but still drops the room.
bool SetEntryAbsentTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (value == e.Lehrer)
        return true;
    KeyValues next{e.Slot, e.Klasse, value, 0};
    if (e.Slot && value) {
        next.klasse = classOfTeacherLesson(ctx, day, value, e.Slot);
        if (FindTeacherLessonInSlot(ctx, day, value, e.Slot) != 0)
            next.room = roomOfTeacher(day, value, e.Slot);
    }
    return applyKeyValues(ctx, day, entry, next, KeySetter::Teacher, value != 0);
}

// The chain runs from class to teacher to room. If the class has no lesson in the slot the teacher
// becomes 0, and with him the room.
bool SetEntryClass(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (value == e.Klasse)
        return true;
    KeyValues next{e.Slot, value, e.Lehrer, 0};
    if (e.Slot && value) {
        next.teacher = teacherOfClassLesson(ctx, day, value, e.Slot);
        next.room = roomOfTeacher(day, next.teacher, e.Slot);
    }
    return applyKeyValues(ctx, day, entry, next, KeySetter::Class, value != 0);
}

// Teacher and class are replaced only when the timetable names an occupant for the room in this
// slot; for an empty room both stay as they were.
bool SetEntryRoom(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (value == e.Raum)
        return true;
    KeyValues next{e.Slot, e.Klasse, e.Lehrer, value};
    if (e.Slot && value && e.Slot <= kMaxSlots) {
        const int occupant = GetRoomOccupant(*day.Plan, value, e.Slot, 1);
        if (occupant > 0) {
            next.teacher = static_cast<std::uint16_t>(occupant);
            next.klasse = classOfTeacherLesson(ctx, day, next.teacher, e.Slot);
        }
    }
    return applyKeyValues(ctx, day, entry, next, KeySetter::Room, value != 0);
}

namespace {

// A typed class, absent teacher, room or period. A text that names nothing leaves the entry as
// it was; a class cell that still shows the lesson's own text keeps its class.
void commitKeyCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, std::string_view text,
                   SubstituteAsk& ask)
{
    // CommitSubstitutionCell has already checked the plan, the entry and the lock, so the plan can
    // be used here directly.
    const tdaten2& plan = *day.Plan;
    if (day.Eintraege[entry].Flags & (EntryFlag::Supervision | EntryFlag::Absence | EntryFlag::TeacherAbsent))
        return;
    std::uint16_t found = 0;
    switch (code) {
    case 'K':
    case 'k': {
        found = text.empty() ? 0 : FindEntityByShortName(plan, EntityKind::Classes, text);
        // The lesson text may carry an addition in brackets. Typing "7a (x)" is cut at the bracket
        // and then at the trailing blank, so that "7a" is looked up.
        if (!found && code == 'k' && text.find('(') != std::string_view::npos) {
            std::string_view before = text.substr(0, text.find('('));
            while (!before.empty() && before.back() == ' ')
                before.remove_suffix(1);
            found = FindEntityByShortName(plan, EntityKind::Classes, before);
        }
        if (!found && !text.empty()) {
            // Leaving the cell without an edit hands back its own display text, which need not be
            // a class name. Without this comparison the selection window or a warning would
            // appear.
            if (text == FormatEntryLessonText(ctx, day, entry, code == 'k'))
                return;
            if (!chooseInstead(EntityKind::Classes, text, found, &ask))
                return;
        }
        if (!SetEntryClass(ctx, day, entry, found))
            ShowWarning("Klasse schon vorhanden");
        return;
    }
    case 'L':
        // An empty text is a successful lookup with result 0, so it clears the teacher. A failed
        // lookup has dealt with the planner already and must not lead to the duplicate warning.
        if (lookUp(plan, EntityKind::Teachers, text, found, &ask) && !SetEntryAbsentTeacher(ctx, day, entry, found))
            ShowWarning("Lehrkraft schon vorhanden");
        return;
    case 'R':
        if (lookUp(plan, EntityKind::Rooms, text, found, &ask) && !SetEntryRoom(ctx, day, entry, found))
            ShowWarning("Raum schon vorhanden");
        return;
    case 's':
    case 't': {
        const bool permanent = IsPermanentPlan(ctx, day);
        // Exactly one of the two columns applies to each kind of plan; the other one ignores its
        // text.
        if ((code == 't') != permanent)
            return;
        if (!text.empty()) {
            // The permanent plan looks for a slot by its name, a dated day for a period by name or
            // number. The selection window follows the same split, while a refusal speaks of
            // "Stunde" in both cases.
            found = permanent ? FindEntityByShortName(plan, EntityKind::Slots, text) : periodFromText(plan, text);
            if (!found && !chooseInstead(EntityKind::Periods, text, found, &ask,
                                         permanent ? EntityKind::SlotsChronological : EntityKind::Periods))
                return;
        }
        if (!SetEntrySlot(ctx, day, entry, found))
            ShowWarning("Stunde schon vorhanden");
        return;
    }
    default:
        return;
    }
}

} // namespace

// The cases end in two ways. Those that return leave journalling to the functions they call, and
// those that break have changed the entry in place and share the journal call at the end.
void CommitSubstitutionCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, std::string_view text,
                            SubstituteAsk& ask)
{
    if (!valid(day, entry) || !day.Plan || SubstitutionCellLock(ctx, day, entry, code) != 0)
        return;
    const tdaten2& plan = *day.Plan;
    TVertretungseintrag& e = day.Eintraege[entry];
    // A copy, not a reference, because the closing journal call compares it with the changed
    // entry.
    const TVertretungseintrag previous = e;
    std::uint16_t found = 0;
    switch (code) {
    case 'l': {
        if (!lookUp(plan, EntityKind::Teachers, text, found, &ask) || found == e.Vertreter)
            return;
        // The question comes before any change, so a refusal leaves the earlier substitute in
        // place.
        if (found != 0 && !IsTeacherAllowedForEntryClass(day, entry, found) &&
            !ConfirmYesNo("Lehrkraft " + teacherName(&plan, found) + " unterrichtet nicht an der betreffenden Schule." +
                          "\r\n" + "Dennoch einsetzen?"))
            return;
        // The local index may come back moved or as 0, which is why the entry and its substitute
        // are checked again before the hint.
        SetEntrySubstituteTeacher(ctx, day, entry, found, &ask);
        if (found == 0)
            return;
        // Whoever has nothing before, or was away the day before, may need telling.
        if (valid(day, entry) && day.Eintraege[entry].Vertreter == found && day.Eintraege[entry].Slot) {
            const bool noneBefore = HasNoLessonBeforeEntry(ctx, day, entry, found);
            const bool awayBefore = GetTeacherPreviousDayStatus(ctx, day, entry, found) > 2;
            // The last text is also picked when neither condition holds, but the test below then
            // shows nothing.
            const char* text = noneBefore && awayBefore
                                   ? "ist am Vortag abwesend und hat vor der Vertretung keinen Unterricht."
                               : noneBefore ? "hat vor der Vertretung keinen Unterricht."
                                            : "ist am Vortag abwesend.";
            if (ctx.Optionen.MitWarnungen && (noneBefore || awayBefore))
                ShowWarning(teacherName(&plan, found) + "\r\n" + text + "\r\n" + "Gegebenenfalls benachrichtigen !!");
        }
        return;
    }
    case 'r': {
        if (!lookUp(plan, EntityKind::Rooms, text, found, &ask) || found == e.Vertretungsraum)
            return;
        SetEntrySubstituteRoom(ctx, day, entry, found, ask);
        return;
    }
    case 'K':
    case 'k':
    case 'L':
    case 'R':
    case 's':
    case 't':
        commitKeyCell(ctx, day, entry, code, text, ask);
        return;
    case 'f': {
        if (e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour))
            return;
        if (!lookUp(plan, EntityKind::Subjects, text, found, &ask) || found == e.Fach)
            return;
        // The subject is written directly, so the addendum mark has to be set here as well.
        e.Fach = found;
        e.Flags |= EntryFlag::Nachtrag;
        break;
    }
    case 'v':
    case 'b': {
        if (!IsPermanentPlan(ctx, day))
            return;
        const std::int32_t date = ParseDateText(ctx, text);
        // A text that gives no positive date is refused, and the old date stays.
        if (date <= 0) {
            ShowWarning("Ung\xFCltiges Datum");
            return;
        }
        (code == 'v' ? e.VonDatum : e.BisDatum) = date;
        // A relocated permanent lesson keeps its partners on the same days.
        SyncRelocationPartnerDates(day, entry);
        break;
    }
    case 'T':
        // The cell may show a composed comment; storing it unchanged would turn the display text
        // into a typed comment and run the actions of its kind again.
        if (text != FormatEntryComment(ctx, day, entry))
            StoreComment(ctx, day, entry, text, 'T', &ask);
        return;
    case 'Z':
        StoreComment(ctx, day, entry, text, 'Z');
        return;
    case 'n':
    case 'i':
    case 'd': {
        const F bit = code == 'n' ? EntryFlag::Nachtrag : code == 'i' ? EntryFlag::Info : EntryFlag::NotPrinted;
        // A letter in either case sets the mark and any other text clears it. For 'd' the
        // comparison turns this round: typing "d" gives true on both sides and clears NotPrinted,
        // while "." sets it.
        const bool letter = text.size() == 1 && UpperCaseGermanChar(text[0]) == UpperCaseGermanChar(code);
        if (letter != (code == 'd'))
            e.Flags |= bit;
        else
            e.Flags &= ~bit;
        break;
    }
    case 'm': {
        // The old state is booked out before the flag changes and the new one booked in
        // afterwards. Without a substitute even a typed "M" leaves the mark off.
        BookEntryExtraWork(ctx, day, entry, false, true);
        if ((text == "m" || text == "M") && day.Eintraege[entry].Vertreter)
            day.Eintraege[entry].Flags |= EntryFlag::ExtraWork;
        else
            day.Eintraege[entry].Flags &= ~EntryFlag::ExtraWork;
        BookEntryExtraWork(ctx, day, entry, true, true);
        break;
    }
    case 'a':
        // Only the first character counts, and an emptied cell is passed on as '0'.
        SetEntrySubstitutionType(day, entry, text.empty() ? '0' : text.front(), true);
        break;
    case 'u':
        SetEntrySubstituteCategory(day, entry, text.empty() ? '0' : text.front(), true);
        break;
    case 'g':
        // This case closes its undo group itself and leaves before the common journal call, so the
        // change is not recorded there a second time.
        SetEntryAbsenceReason(ctx, day, entry, text.empty() ? '0' : text.front(), true, true);
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        return;
    default:
        return;
    }
    journal(ctx, day, previous, entry);
}

// In the lists for 'g', 'u' and 'a' the position of an item equals the stored value.
// ApplyReasonChoice depends on this, so no item may be left out or sorted.
ReasonChoices ReasonPickList(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    ReasonChoices choices;
    if (!valid(day, entry))
        return choices;
    const TVertretungseintrag& e = day.Eintraege[entry];
    std::size_t value = 0;
    switch (code) {
    case 'g':
        for (std::size_t i = 0; i <= ctx.Listen.FehlgrundZahl && i <= kMaxFehlgruende; ++i) {
            const std::string_view text = ctx.Listen.Fehlgruende[i].Text.view();
            choices.texts.emplace_back(i == 0 && text.empty() ? std::string_view("(keine Angabe)") : text);
        }
        value = e.Fehlgrund;
        break;
    case 'u':
        for (const TCodeEintrag& c : Vertretungskategorien)
            choices.texts.emplace_back(c.Text.view());
        value = e.Kategorie;
        break;
    case 'a':
        for (const TCodeEintrag& c : Vertretungsarten)
            choices.texts.emplace_back(c.Text.view());
        value = e.Art;
        break;
    case 'F': {
        const tfeingruende& fine = ctx.Listen.Feingruende;
        // The count comes from stored data and is limited to 0 to 32 before it serves as an index;
        // with item 0 the list has at most 33 lines.
        const std::size_t count = static_cast<std::size_t>(std::clamp(fine.Zahl, 0, 32));
        for (std::size_t i = 0; i <= count; ++i)
            choices.texts.push_back(i == 0 && fine.Eintraege[i].Text.empty() ? std::string("(keine Angabe)")
                                                                              : fine.Eintraege[i].Text);
        // The entry keeps the fine reason as text, not as a number, so its position has to be
        // searched for. An empty text selects item 0, and one that is not in the list selects
        // nothing.
        const std::size_t found = e.Feingrund.view().empty() ? 0 : FindFineReason(fine, e.Feingrund.view());
        choices.selected = e.Feingrund.view().empty() ? 0 : found >= 1 && found <= count ? static_cast<int>(found) : -1;
        return choices;
    }
    default:
        return choices;
    }
    // With eight types a stored 5 selects item 5, while a stored 9 falls back to item 0.
    choices.selected = value < choices.texts.size() ? static_cast<int>(value) : 0;
    return choices;
}

void ApplyReasonChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, int index)
{
    // A negative index is what a list without a selection reports, so it changes nothing.
    if (!valid(day, entry) || index < 0)
        return;
    const std::size_t i = static_cast<std::size_t>(index);
    const TVertretungseintrag previous = day.Eintraege[entry];
    switch (code) {
    case 'g':
        if (i > ctx.Listen.FehlgrundZahl || i > kMaxFehlgruende)
            return;
        // The setter expects the letter of the reason, not its index, and item 0 is passed as '0'.
        SetEntryAbsenceReason(ctx, day, entry, i == 0 ? '0' : ctx.Listen.Fehlgruende[i].Zeichen, true, true);
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        // The common journal call is skipped here, so the day has to be marked as changed in this
        // place, and only if the entry really differs.
        if (!(previous == day.Eintraege[entry]))
            day.Geaendert = 1;
        return;
    case 'u':
        if (i >= Vertretungskategorien.size())
            return;
        SetEntrySubstituteCategory(day, entry, Vertretungskategorien[i].Zeichen, true);
        break;
    case 'a':
        if (i >= Vertretungsarten.size())
            return;
        SetEntrySubstitutionType(day, entry, Vertretungsarten[i].Zeichen, true);
        break;
    case 'F': {
        const tfeingruende& fine = ctx.Listen.Feingruende;
        // The index must lie within both the count in use and the size of the table, because the
        // two are kept separately.
        if (static_cast<int>(i) > fine.Zahl || i >= fine.Eintraege.size())
            return;
        // The code of the reason is stored, not the text shown in the list, and at most its first
        // five characters. Item 0 gives an empty code and so clears the reason.
        const std::string_view reason = i == 0 ? std::string_view() : fine.Eintraege[i].Code.view();
        SetEntryFineReason(ctx, day, entry, reason.substr(0, 5), false, true);
        break;
    }
    default:
        return;
    }
    journal(ctx, day, previous, entry);
}

} // namespace korva
