/*
 * Edits the substitution entries of a day's record or a permanent plan, and mends what hangs on
 * them when a substitute, a room or a move is taken back. Entries are numbered from 1 and close up
 * when one is deleted, so the functions that may delete take the index by reference and keep it on
 * its entry, or set it to 0. A moved lesson is a pair of entries, possibly on two days:
 * VerlegtNach on the one moved away, VerlegtVon on the one held instead. Teacher removal and pair
 * synchronisation call each other, with visit marks and early clearing of the substitute ending
 * the circle. Changes are journalled by reading entries in place, so the order of journalling,
 * changing and deleting matters. The rest counts pupils, describes entries and reports their
 * problems.
 */
#include "substdata/entry_maintenance.h"

#include "plandata/coupling_rings.h"
#include "plandata/predicates.h"
#include "plandata/supervision_duties.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/absence_processing.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "plandata/entity_kinds.h"
#include "plandata/selection_sets.h"

#include <algorithm>
#include <vector>

namespace korva {
namespace {

// With EintragZahl 3, the indices 1 to 3 pass while 0 and 4 fail. Index 0 stands for an entry that
// was lost, so this test is repeated after each step that may delete entries.
bool validEntryIndex(const TTagesplan& day, std::size_t index) { return index >= 1 && index <= day.EintragZahl; }

// Deletes entry j (journalled as removed) and keeps `index` on its entry.
void deleteOther(SubstContext& ctx, TTagesplan& day, std::size_t j, std::size_t& index, bool journal)
{
    if (!validEntryIndex(day, j))
        return;
    // Journalled before the deletion, because afterwards another entry stands at j.
    if (journal && ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[j], 1);
    DeleteDayEntry(ctx, day, j);
    // With index 5, deleting entry 3 makes it 4, deleting entry 7 leaves it, and deleting entry 5
    // itself makes it 0, which validEntryIndex then rejects.
    if (j < index)
        --index;
    else if (j == index)
        index = 0;
}

// The kind bits and the text are read separately later (kind() and FindCommentKindByText), so both
// are set together. The old kind bits have to be cleared first, otherwise the two kind values
// would be mixed.
void setAddendumComment(TVertretungseintrag& e, EntryKind kind, const char* text)
{
    e.Flags = (e.Flags & ~EntryFlag::KindMask) | kindBits(kind) | EntryFlag::Nachtrag;
    e.Kommentar = text;
}

} // namespace

// Takes the substitute off the entry and takes back what his work here had caused: the move behind
// a Statt entry, the entries for his own lesson in the slot, overlapping supervisions and a break
// duty handed over. The entry itself normally stays, open again. The caller must test index
// afterwards, since it may have moved or become 0.
void RemoveSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal)
{
    if (!validEntryIndex(day, index))
        return;
    {
        const TVertretungseintrag& e = day.Eintraege[index];
        // An entry without a substitute is left alone, which also ends the recursion: a nested
        // call that comes back to an entry already cleared stops here.
        if ((e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool)) || e.Vertreter == 0)
            return;
    }
    const TVertretungseintrag previous = day.Eintraege[index];
    // The extra work is booked while the substitute, Art and Kategorie still stand in the entry,
    // since all three are reset further down.
    ctx.Hooks->BookEntryExtraWork(ctx, day, index, true);
    TVertretungseintrag& e0 = day.Eintraege[index];
    e0.Art = 0;
    e0.Kategorie = 0;
    e0.Flags &= ~EntryFlag::SubstituteFromPermanent;
    // A copy, because the deletions below move entries about while the loop keeps comparing with
    // this slot, teacher and date range.
    const TVertretungseintrag current = day.Eintraege[index];
    const std::size_t s = current.Vertreter;
    TVertretungseintrag before = previous;
    if (current.kind() == EntryKind::Statt && !current.has(EntryFlag::FromPermanentPlan)) {
        // The lesson that moved here goes back to its own slot. The undo keeps the entry as it
        // was first, since the pairs of a swap come round to this entry again.
        if (journal && ctx.Journal) {
            ctx.Journal->JournalChangedEntry(day, previous, index, false);
            before = current;
        }
        // The counterpart may lie in this same record and be deleted there, so index can come back
        // changed.
        SyncRelocationCounterpart(ctx, day, index, false, journal);
        if (!validEntryIndex(day, index))
            return;
        // Read again because the synchronisation may have cleared Fach. The final journal record
        // then covers only what changes from here on.
        before = day.Eintraege[index];
    }
    // Cleared before the loop, so that the absence causes asked for below are worked out without
    // this substitution, and nested removals that reach this entry return at once.
    day.Eintraege[index].Vertreter = 0;
    const bool permanent = IsPermanentPlan(ctx, day);

    // A teacher who stands in his own lesson, as in a mere room change, gave nothing away for it,
    // so there is nothing to take back.
    if (current.Lehrer != s) {
        const bool timeGrids = day.Plan && day.Plan->ZeitrasterAktiv;
        // Runs backwards so that deleting entry j leaves the entries still to be examined in
        // place. Nested removals may delete more than one, hence the test of j against the
        // shrunken count, and the loop ends once index is 0.
        for (std::size_t j = day.EintragZahl; j >= 1 && index != 0; --j) {
            if (j == index || j > day.EintragZahl)
                continue;
            TVertretungseintrag& x = day.Eintraege[j];
            const bool generated = x.has(EntryFlag::TeacherAbsent) || x.has(EntryFlag::RoomAbsent);
            // A permanent plan can hold the same slot for several date ranges, so there the range
            // has to agree as well. In a day's record, slot and teacher are enough.
            if (!(x.Flags & (EntryFlag::Absence | EntryFlag::Supervision)) && generated && x.Slot == current.Slot &&
                x.Lehrer == s && (!permanent || (x.VonDatum == current.VonDatum && x.BisDatum == current.BisDatum))) {
                // The substitute's own lesson, given away while he substituted here. It stays
                // while an absence of his (or another substitution of his) still calls for it:
                // he is taken off this entry because he is away.
                if ((permanent ? GetPermanentAbsenceCause(ctx, day, j) : GetDayAbsenceCause(ctx, day, j)) &
                    AbsenceCause::Teacher)
                    continue;
                // Whoever substitutes in his lesson is taken off first, which undoes that
                // colleague's own displaced entries in turn. The copy k follows the entry through
                // this.
                std::size_t k = j;
                RemoveSubstituteTeacher(ctx, day, k, journal);
                if (k == 0)
                    continue;
                // The entry may have two reasons. With only the teacher's it is deleted; if its
                // room is absent too, the lesson still needs another room, so it stays as a room
                // change held by its own teacher.
                if (!x.has(EntryFlag::RoomAbsent)) {
                    deleteOther(ctx, day, k, index, journal);
                } else {
                    if (journal && ctx.Journal)
                        ctx.Journal->JournalAddedOrRemovedEntry(day, x, 1);
                    x.Vertreter = x.Lehrer;
                    x.Flags &= ~EntryFlag::TeacherAbsent;
                    setAddendumComment(x, EntryKind::Raumaenderung, "Raum\xE4nderung");
                    if (journal && ctx.Journal)
                        ctx.Journal->JournalAddedOrRemovedEntry(day, x, 2);
                }
                continue;
            }
            // Supervisions are matched by overlapping times instead of by slot, and only when the
            // plan works with time grids. If the nested call loses the entry, k is 0 and
            // deleteOther does nothing.
            if (timeGrids && x.has(EntryFlag::Supervision) && x.has(EntryFlag::TeacherAbsent) && x.Lehrer == s &&
                DoEntriesOverlapInTime(day, index, j)) {
                std::size_t k = j;
                RemoveSubstituteTeacher(ctx, day, k, journal);
                deleteOther(ctx, day, k, index, journal);
            }
        }
        // The break duty he gave away to be free for this entry.
        std::size_t duty = 0;
        // The value 0 asks for the break before the lesson and 2 for the one after. The second
        // question is put only if the first finds nothing, so one duty at most is taken back here.
        const bool handed =
            (current.has(EntryFlag::BreakBeforeExcluded) &&
             IsBreakSupervisionHandedOver(day, index, s, current.Slot, 0, duty)) ||
            (current.has(EntryFlag::BreakAfterExcluded) &&
             IsBreakSupervisionHandedOver(day, index, s, current.Slot, 2, duty));
        // Only a duty entry that exists because its teacher is away is removed; one without that
        // flag was not made to free him.
        if (handed && index != 0 && validEntryIndex(day, duty) && day.Eintraege[duty].has(EntryFlag::TeacherAbsent)) {
            std::size_t k = duty;
            RemoveSubstituteTeacher(ctx, day, k, journal);
            deleteOther(ctx, day, k, index, journal);
        }
    }
    // The steps above may have removed this entry or shifted the array, so the index is tested and
    // the reference taken anew.
    if (!validEntryIndex(day, index))
        return;
    TVertretungseintrag& e = day.Eintraege[index];
    e.Vertreter = 0;
    e.VerlegtVon = 0;
    // A swap carries both ends of a pair in one entry, so both references go. Without the swap
    // flag VerlegtNach survives: the entry's own lesson is still moved away even though nothing is
    // held in its place.
    if (e.has(EntryFlag::Swap))
        e.VerlegtNach = 0;
    e.Flags &= ~(EntryFlag::Swap | EntryFlag::KeptDespiteConflict);
    // These kinds tell what became of the lesson and no longer hold without the substitute, so the
    // comment is emptied. A Schulaufgabe keeps its comment and is only marked as Nachtrag; other
    // kinds, such as a user's own comments, stay untouched.
    switch (e.kind()) {
    case EntryKind::Schulaufgabe: e.Flags |= EntryFlag::Nachtrag; break;
    case EntryKind::VerlegtAuf:
    case EntryKind::AnstelleKlasse:
    case EntryKind::Statt:
    case EntryKind::FindetStatt:
    case EntryKind::Entfaellt:
    case EntryKind::EntfaelltInfo:
    case EntryKind::ZusammenMit:
    case EntryKind::Bibliotheksarbeit:
    case EntryKind::Pruefung: setAddendumComment(e, EntryKind::None, ""); break;
    default: break;
    }
    // Comes after the switch, so that a lesson still moved away gets its comment back even if the
    // switch has just emptied it.
    if (e.VerlegtNach != 0)
        setAddendumComment(e, EntryKind::VerlegtAuf, "verlegt auf ");
    // For a journalled Statt entry the first part of the change was recorded above, so this record
    // starts from the later state held in before.
    if (journal && ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, before, index, false);
}

// Does for rooms what RemoveSubstituteTeacher does for teachers: clears the substitute room and
// removes the room changes of lessons that had to leave it. Index follows the entry and may become
// 0.
void RemoveSubstituteRoom(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal)
{
    if (!validEntryIndex(day, index))
        return;
    TVertretungseintrag& e0 = day.Eintraege[index];
    if ((e0.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool)) || e0.Vertretungsraum == 0)
        return;
    const TVertretungseintrag previous = e0;
    const std::size_t r = e0.Vertretungsraum;
    // Cleared before the search, so that the absence causes below no longer count this entry as
    // taking the room, and a nested call that comes back here returns at once.
    e0.Vertretungsraum = 0;
    const bool permanent = IsPermanentPlan(ctx, day);
    // A lesson that stayed in its own room displaced nobody.
    if (previous.Raum != r) {
        for (std::size_t j = day.EintragZahl; j >= 1 && index != 0; --j) {
            if (j == index || j > day.EintragZahl)
                continue;
            const TVertretungseintrag& x = day.Eintraege[j];
            // The room change r's own lesson got because r was taken.
            if (x.has(EntryFlag::RoomAbsent) &&
                !(x.Flags & (EntryFlag::TeacherAbsent | EntryFlag::Absence | EntryFlag::Supervision)) &&
                x.kind() == EntryKind::Raumaenderung && x.Slot == previous.Slot && x.Raum == r &&
                (!permanent || (x.VonDatum == previous.VonDatum && x.BisDatum == previous.BisDatum))) {
                // A room change that an absence of r (or another entry taking r) still calls for
                // stays: deleting it would send the lesson into a room it cannot have.
                const int cause = permanent ? GetPermanentAbsenceCause(ctx, day, j) : GetDayAbsenceCause(ctx, day, j);
                if (cause & AbsenceCause::Room)
                    continue;
                std::size_t k = j;
                // Chains unwind step by step. If this lesson went from room 1 to room 2, and the
                // lesson of room 2 therefore to room 3, freeing room 2 first clears room 3 and its
                // displaced lesson, then deletes the change from 2 to 3.
                RemoveSubstituteRoom(ctx, day, k, journal);
                deleteOther(ctx, day, k, index, journal);
            }
        }
    }
    if (!validEntryIndex(day, index))
        return;
    TVertretungseintrag& e = day.Eintraege[index];
    e.Vertretungsraum = 0;
    e.Flags |= EntryFlag::Nachtrag;
    if (journal && ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, index, false);
}

// Builds the text from left to right and returns as soon as the sort of entry has nothing more to
// add. The meaning of Klasse depends on the flags: the number of a supervision, of a special hour,
// or of a class. Without a valid entry or a plan the text is empty.
std::string DescribeSubstitutionEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!validEntryIndex(day, index) || !day.Plan)
        return {};
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    std::string text;
    // Only a day's record has a date of its own; day 5 of month 3 gives "5.3. ". An entry of a
    // permanent plan starts with the slot.
    if (!IsPermanentPlan(ctx, day)) {
        if (const auto date = DecodeDayNumber(day.Datum))
            text += std::to_string(date->day) + "." + std::to_string(date->month) + ". ";
    }
    if (!e.has(EntryFlag::Supervision))
        text += FormatSlotLabel(plan, e.Slot) + " : ";
    if (e.has(EntryFlag::Exam)) {
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // f of the word would otherwise become part of the character code.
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
    // An entry may carry no unit. It is then looked up, and if that fails too the text falls back
    // to the class alone.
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

namespace {

// Coupled units point to each other in a ring through Ringnachfolger. Units 4 and 7 pointing at
// each other are coupled; a successor of 0 or the unit itself means it stands alone.
bool coupled(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* u = plan.unit(unit);
    return u && u->Ringnachfolger != 0 && u->Ringnachfolger != unit;
}

// Journals entry i as removed and added again around a change.
template <class Change> void journalledChange(SubstContext& ctx, TTagesplan& day, std::size_t i, bool journal, Change change)
{
    if (journal && ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[i], 1);
    // The change may only edit the entry in place. Entry i is read again for the second record, so
    // adding or deleting entries in here could journal a different one.
    change(day.Eintraege[i]);
    if (journal && ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[i], 2);
}

int unitPupils(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* u = plan.unit(unit);
    return u ? u->Schuelerzahl : 0;
}

// The pupils of the teacher's units of the unit's coupling whose classes are present.
int couplingPupils(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot, std::int32_t from,
                   std::int32_t to)
{
    const tdaten2& plan = *day.Plan;
    const TEinheit* first = plan.unit(unit);
    if (!first)
        return 0;
    // Groups of colleagues in the same coupling do not count. If the teacher has 12 pupils of one
    // class and 10 of another while a colleague has 14, the sum is 22, or 12 when the second class
    // is absent.
    int sum = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t v) {
        const TEinheit& e = *plan.unit(v);
        // The end date comes before the start date in this call, as in IsClassAbsentInSlot, while
        // couplingPupils itself takes the start first. Both are plain integers, so the compiler
        // does not notice a mix-up.
        if (e.Lehrer == first->Lehrer && IsClassPresentInSlot(ctx, day, e.Klasse, slot, to, from))
            sum += e.Schuelerzahl;
    });
    return sum;
}

} // namespace

// Turns one entry for a coupled lesson into one per class of the same teacher, so that each can be
// handled alone; MergeSplitEntries is the way back. With three classes, one of them absent and
// none with an entry yet, the asked entry is marked and one entry is added.
void SplitEntryByCoupling(SubstContext& ctx, TTagesplan& day, std::size_t index, bool journal)
{
    if (!validEntryIndex(day, index) || !day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    // A copy, since adding entries below changes the array it comes from.
    const TVertretungseintrag e = day.Eintraege[index];
    // An entry that another lesson was moved into is not split, because its VerlegtVon belongs to
    // a pair of exactly two entries.
    if (e.Einheit == 0 || e.VerlegtVon != 0 ||
        (e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour)) ||
        !coupled(plan, e.Einheit))
        return;
    TVertretungseintrag c = e;
    c.Flags |= EntryFlag::SplitLesson;
    if (e.Vertreter != 0) {
        // The substitute takes all the classes at once, so the added entries refer to the asked
        // entry's class as held together and do not carry the extra work a second time.
        c.Flags = (c.Flags & ~(EntryFlag::KindMask | EntryFlag::ExtraWork)) | kindBits(EntryKind::ZusammenMit);
        const tkla2* k = plan.schoolClass(e.Klasse);
        // The comment is cut to 25 characters; "zusammen mit " takes 13 of them, which leaves 12
        // for the short name.
        c.Kommentar = ("zusammen mit " + (k ? k->Kuerzel.str() : std::string())).substr(0, 25);
    } else {
        c.Vertretungsraum = 0;
    }
    std::vector<std::size_t> units;
    ForEachRingUnit(plan, e.Einheit, [&](std::size_t v) {
        if (plan.unit(v)->Lehrer == e.Lehrer)
            units.push_back(v);
    });
    for (std::size_t v : units) {
        // The pattern c now describes the entry this class would have, and is what existing
        // entries are compared with.
        c.Klasse = plan.unit(v)->Klasse;
        // The asked entry itself is the match of its own class.
        const std::size_t match = FindMatchingEntry(day, c);
        if (match != 0) {
            // Setting the class's own unit matters for CountEntryPupils, which counts a split
            // entry by its unit alone: a coupling of 12 and 10 pupils gives 12 and 10 after the
            // split, not 22 twice.
            journalledChange(ctx, day, match, journal, [&](TVertretungseintrag& x) {
                x.Flags |= EntryFlag::SplitLesson;
                x.Einheit = static_cast<std::uint16_t>(v);
            });
            continue;
        }
        // Tested after the search for a match, so an entry that already exists is marked as split
        // even if its class is absent; only a new entry is withheld.
        if (IsClassAbsentInSlot(ctx, day, c.Klasse, c.Slot, c.BisDatum, c.VonDatum))
            continue;
        TVertretungseintrag added = c;
        added.Einheit = static_cast<std::uint16_t>(v);
        added.Flags &= ~EntryFlag::ExtraWork;
        if (!AddSubstitutionEntry(ctx, day, added))
            continue;
        // Relies on a new entry being the last one of the record.
        if (journal && ctx.Journal)
            ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[day.EintragZahl], 2);
    }
    day.Geaendert = 1;
    if (journal && ctx.Journal)
        ctx.Journal->CloseUndoGroup();
}

// Keeps the entry at index, which then stands for the whole coupling again, and deletes the split
// entries of the same teacher's other classes in the slot. Entries belonging to a move are
// refused, as their counterpart refers to them.
void MergeSplitEntries(SubstContext& ctx, TTagesplan& day, std::size_t index, bool journal)
{
    if (!validEntryIndex(day, index) || !day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag former = day.Eintraege[index];
    if (former.Einheit == 0 || !former.has(EntryFlag::SplitLesson) || former.VerlegtVon != 0 || former.VerlegtNach != 0)
        return;
    journalledChange(ctx, day, index, journal, [](TVertretungseintrag& x) { x.Flags &= ~EntryFlag::SplitLesson; });
    ForEachRingUnit(plan, former.Einheit, [&](std::size_t v) {
        const TEinheit& u = *plan.unit(v);
        if (v == former.Einheit || u.Lehrer != former.Lehrer)
            return;
        for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
            const TVertretungseintrag& x = day.Eintraege[j];
            if (j == index || !x.has(EntryFlag::SplitLesson) || x.Slot != former.Slot || x.Lehrer != former.Lehrer ||
                x.Klasse != u.Klasse || x.isAbsence())
                continue;
            std::size_t k = j;
            // The substitute is taken off before the deletion, so that the entries made for his
            // own lessons are taken back as well.
            RemoveSubstituteTeacher(ctx, day, k, journal);
            if (k != 0)
                deleteOther(ctx, day, k, index, journal);
            // One entry is removed per unit. The search must not go on in any case, because the
            // deletion has shifted the entries behind j.
            break;
        }
    });
    day.Geaendert = 1;
    if (journal && ctx.Journal)
        ctx.Journal->CloseUndoGroup();
}

// Works in two passes. The first gathers the classes and units of the marked lessons; the second
// compares them with what each class has in that slot, to tell whether whole classes or only
// groups are concerned. Marked entries that are not lessons are ignored.
void CollectMarkedEntryClasses(const SubstContext& ctx, const TTagesplan& day, TKlassenliste& list)
{
    list = TKlassenliste{};
    if (!day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    TAuswahlMenge classes, units;
    std::size_t slot = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (!e.has(EntryFlag::Marked) ||
            (e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour)))
            continue;
        // All marked lessons have to lie in one slot, as the second pass looks up the classes'
        // lessons in just that slot. A second slot therefore empties the list and ends the search.
        if (slot == 0)
            slot = e.Slot;
        else if (e.Slot != slot) {
            list = TKlassenliste{};
            return;
        }
        if (e.Klasse != 0)
            IncludeSetMember(e.Klasse, classes);
        if (e.Einheit == 0)
            continue;
        IncludeSetMember(e.Einheit, units);
        // A split entry stands for its own class alone; the other classes of the coupling have
        // entries of their own.
        if (e.has(EntryFlag::SplitLesson))
            continue;
        const std::size_t teacher = plan.unit(e.Einheit) ? plan.unit(e.Einheit)->Lehrer : 0;
        // Absent classes are left out only in a day's record whose weekday is that of the slot.
        const bool onDay = !IsPermanentPlan(ctx, day) && plan.SlotTag[slot] == day.Wochentag;
        ForEachRingUnit(plan, e.Einheit, [&](std::size_t v) {
            const TEinheit& u = *plan.unit(v);
            if (u.Lehrer != teacher)
                return;
            if (onDay && IsClassAbsentInSlot(ctx, day, u.Klasse, slot, e.BisDatum, e.VonDatum))
                return;
            IncludeSetMember(u.Klasse, classes);
            IncludeSetMember(v, units);
            if (IsPseudoUnit(plan, v))
                list.GanzeKlassen = 0;
        });
    }
    // The list is filled from element 1, so an array of n elements takes n - 1 classes; further
    // classes are dropped.
    for (std::size_t c = 1; c <= plan.KlassenZahl && std::size_t{list.Anzahl} + 1 < list.Klassen.size(); ++c) {
        if (!IsSetMember(c, classes))
            continue;
        list.Klassen[++list.Anzahl] = static_cast<std::uint16_t>(c);
        const int lesson = FindClassLessonInSlot(ctx, day, c, slot);
        if (lesson <= 0)
            continue;
        ForEachRingUnit(plan, static_cast<std::size_t>(lesson), [&](std::size_t v) {
            const TEinheit& u = *plan.unit(v);
            if (!IsSetMember(v, units)) {
                // A unit of this class that no marked entry covers means part of the class is
                // elsewhere. If two groups have separate teachers and only one entry is marked,
                // GanzeKlassen becomes 0. Units carrying bit 0x100 do not count for this.
                if (!(u.Flags & 0x100) && u.Klasse == c)
                    list.GanzeKlassen = 0;
            } else if (const TPersonenliste* pupils = plan.personList(u.Schuelerliste)) {
                UniteSets(list.Gruppenmenge, pupils->Menge, list.Gruppenmenge);
                list.Schuelergruppen = 1;
            }
        });
    }
}

// Counts in one of three ways: the full class if there is no unit (0 for a pseudo class), the
// single unit for a split entry, and otherwise the teacher's whole coupling with absent classes
// left out. Entries that are not lessons give 0.
int CountEntryPupils(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!validEntryIndex(day, index) || !day.Plan)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour))
        return 0;
    if (e.Einheit == 0) {
        const tkla2* c = plan.schoolClass(e.Klasse);
        return c && !(c->Klassenflags & ClassFlag::Pseudo) ? c->Schuelerzahl : 0;
    }
    if (e.has(EntryFlag::SplitLesson))
        return unitPupils(plan, e.Einheit);
    return couplingPupils(ctx, day, e.Einheit, e.Slot, e.VonDatum, e.BisDatum);
}

// Starts from the teacher's own lesson and corrects it by the other entries: plus where he
// substitutes, minus where his lesson is given to someone. With 25 pupils of his own given away
// and 20 taken over, 25 + 20 - 25 leaves 20. The entry passed in is left out, so the result is his
// load without it; 0 as entry leaves none out.
int CountTeacherPupilsInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher,
                             std::size_t slot)
{
    if (teacher == 0 || !day.Plan)
        return 0;
    const int u = FindTeacherLessonInSlot(ctx, day, teacher, slot);
    const TVertretungseintrag* x = validEntryIndex(day, entry) ? &day.Eintraege[entry] : nullptr;
    int count = 0;
    if (u > 0 && !(x && AreAllLessonClassesAbsent(ctx, day, static_cast<std::size_t>(u), slot, x->VonDatum, x->BisDatum)))
        count = couplingPupils(ctx, day, static_cast<std::size_t>(u), slot, x ? x->VonDatum : 0, x ? x->BisDatum : 0);
    for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
        const TVertretungseintrag& e = day.Eintraege[j];
        if (j == entry || e.Slot != slot ||
            (e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour |
                        EntryFlag::Excluded)))
            continue;
        // Both tests can hit the same entry. In a room change, where teacher and substitute are
        // the same, they cancel out and the count stays right.
        if (e.Vertreter == teacher)
            count += CountEntryPupils(ctx, day, j);
        if (e.Lehrer == teacher)
            count -= CountEntryPupils(ctx, day, j);
    }
    return count;
}

namespace {

// The pupils the timetable itself puts into the room at the slot: the lesson of its occupant.
int timetablePupilsInRoom(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t slot)
{
    const tdaten2& plan = *day.Plan;
    // The occupant is a teacher, and his timetable unit in the slot leads to the pupils. An empty
    // room or an occupant without a unit gives 0.
    const int w = GetRoomOccupant(plan, room, slot, 1);
    const int u = w > 0 ? GetTeacherUnitAt(plan, static_cast<std::size_t>(w), slot) : 0;
    return u > 0 ? couplingPupils(ctx, day, static_cast<std::size_t>(u), slot, 0, 0) : 0;
}

} // namespace

// Balances the room like CountTeacherPupilsInSlot balances the teacher. If 28 pupils are there by
// the timetable, their lesson moves out and one with 24 moves in, the result is 28 + 24 - 28 = 24.
int CountRoomPupilsInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t slot)
{
    if (room == 0 || !day.Plan)
        return 0;
    int count = timetablePupilsInRoom(ctx, day, room, slot);
    for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
        const TVertretungseintrag& e = day.Eintraege[j];
        // Entries for the whole school are not filtered here, but CountEntryPupils gives 0 for
        // them.
        if (e.Slot != slot || (e.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour)))
            continue;
        if (e.Vertretungsraum == room)
            count += CountEntryPupils(ctx, day, j);
        if (e.Raum == room)
            count -= CountEntryPupils(ctx, day, j);
    }
    return count;
}

// Breaks the link of a lesson moved away on both sides without deleting an entry: the entry at the
// target loses VerlegtVon and its comment, this one loses VerlegtNach and its comment.
void DissolveRelocation(SubstContext& ctx, TTagesplan& day, std::size_t index, bool journal)
{
    if (!validEntryIndex(day, index) || !day.Plan || day.Eintraege[index].VerlegtNach == 0)
        return;
    const TVertretungseintrag moved = day.Eintraege[index];
    std::int32_t date = day.Datum;
    ShiftDateBySchoolDays(ctx, *day.Plan, date, moved.VerlegtNach);
    // A permanent plan holds both ends of its pairs itself.
    const bool permanent = IsPermanentPlan(ctx, day);
    DayHandle held = permanent ? DayHandle() : GetDayPlan(ctx, date);
    TTagesplan* target = permanent ? &day : held.get();
    // Slots and teachers are compared by number, which only makes sense between compatible
    // timetables. If the target cannot be had or does not fit, this side is still released below.
    if (target && ArePlansCompatible(ctx, target->PlanIndex, day.PlanIndex)) {
        for (std::size_t j = 1; j <= target->EintragZahl; ++j) {
            TVertretungseintrag& t = target->Eintraege[j];
            // The counterpart names the slot the lesson came from and has the lesson's own teacher
            // as its substitute, because he holds it himself at the new time.
            if ((t.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour)) ||
                RelocationReference::slotOf(t.VerlegtVon) != moved.Slot || t.Vertreter != moved.Lehrer)
                continue;
            const TVertretungseintrag previous = t;
            setAddendumComment(t, EntryKind::None, "");
            t.VerlegtVon = 0;
            if (journal && ctx.Journal)
                ctx.Journal->JournalChangedEntry(*target, previous, j, false);
        }
        held.markChanged();
    }
    // The record may be this day itself (a move within the day): find the entry again.
    const std::size_t i = index <= day.EintragZahl && day.Eintraege[index] == moved ? index : FindMatchingEntry(day, moved);
    if (!validEntryIndex(day, i))
        return;
    const TVertretungseintrag previous = day.Eintraege[i];
    setAddendumComment(day.Eintraege[i], EntryKind::None, "");
    day.Eintraege[i].VerlegtNach = 0;
    if (journal && ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, i, false);
}

// Tells whether the lesson moved away by this entry really has an entry at its target. It follows
// VerlegtNach to the target record and looks there for an entry that names this slot in
// VerlegtVon, has the same teacher and a class of the same coupling.
bool HasRelocationCounterpart(SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!validEntryIndex(day, index) || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.Lehrer == 0)
        return false;
    int u = FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot);
    if (u <= 0)
        return false;
    std::int32_t date = day.Datum;
    ShiftDateBySchoolDays(ctx, *day.Plan, date, e.VerlegtNach);
    const bool permanent = IsPermanentPlan(ctx, day);
    // Targets more than 14 days back are taken as present without loading their record, so old
    // moves are not treated as orphaned. With a current date of 100, a target on 85 is accepted
    // and one on 86 is looked up.
    if (!permanent && date < ctx.Tagesdatum() - 14)
        return true;
    DayHandle held = permanent ? DayHandle() : GetDayPlan(ctx, date);
    const TTagesplan* target = permanent ? &day : held.get();
    if (!target || !target->Plan)
        return false;
    std::size_t teacher = e.Lehrer;
    if (!ArePlansCompatible(ctx, target->PlanIndex, day.PlanIndex)) {
        // Another timetable: the same lesson by the short names of its teacher, class and subject.
        const TEinheit& unit = *day.Plan->unit(static_cast<std::size_t>(u));
        const tdaten2& other = *target->Plan;
        const TLehrer* t = day.Plan->teacher(unit.Lehrer);
        const tkla2* c = day.Plan->schoolClass(unit.Klasse);
        const TFach* f = day.Plan->subject(unit.Fach);
        const int ot = t ? FindEntityIndexByName(other, EntityKind::Teachers, t->Kuerzel.view()) : 0;
        const int oc = c ? FindEntityIndexByName(other, EntityKind::Classes, c->Kuerzel.view()) : 0;
        const int of = f ? FindEntityIndexByName(other, EntityKind::Subjects, f->Kuerzel.view()) : 0;
        // The numbers of the day's own timetable mean nothing in the other one, so the unit is
        // searched again there. If one of the three names is not found, u becomes 0 and the
        // counterpart counts as missing.
        u = ot > 0 && oc > 0 && of > 0
                ? FindNextLessonUnit(other, static_cast<std::size_t>(ot), static_cast<std::size_t>(oc),
                                     static_cast<std::size_t>(of), 1)
                : 0;
        teacher = ot > 0 ? static_cast<std::size_t>(ot) : 0;
    }
    if (u <= 0)
        return false;
    for (std::size_t j = 1; j <= target->EintragZahl; ++j) {
        const TVertretungseintrag& x = target->Eintraege[j];
        if ((x.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour)) ||
            RelocationReference::slotOf(x.VerlegtVon) != e.Slot || x.Vertreter != teacher)
            continue;
        // Tested against the whole ring, since the entry at the target may name another class of
        // the coupling than this one.
        if (DoesRingContainClass(*target->Plan, x.Klasse, static_cast<std::size_t>(u)))
            return true;
    }
    return false;
}

} // namespace korva

namespace korva {
namespace {

constexpr std::uint32_t kNotALesson =
    EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour;

// Turns the direction round for the other end of the pair. If an entry in slot 12 refers to slot 7
// with day offset -2, its counterpart gets offset 2 and slot 12.
std::uint16_t backReference(std::uint16_t verlegtVon, std::size_t insteadSlot)
{
    return RelocationReference::make(-RelocationReference::dayOffsetOf(verlegtVon), insteadSlot);
}

// The counterpart of instead entry x of day d on the source day s at slot `from`.
std::size_t findCounterpart(const SubstContext& ctx, const TTagesplan& d, std::size_t x, const TTagesplan& s,
                            std::size_t from)
{
    const TVertretungseintrag& instead = d.Eintraege[x];
    for (std::size_t j = 1; j <= s.EintragZahl; ++j) {
        const TVertretungseintrag& k = s.Eintraege[j];
        if ((k.Flags & kNotALesson) || k.Slot != from || k.Lehrer == 0 || k.Lehrer != instead.Vertreter)
            continue;
        // A slot includes its weekday, so the lesson can be looked up through d although it
        // belongs to the source day.
        const int u = FindTeacherLessonInSlot(ctx, d, k.Lehrer, from);
        if (u > 0 && DoesRingContainClass(*d.Plan, instead.Klasse, static_cast<std::size_t>(u)))
            return j;
    }
    return 0;
}

// In these kinds nobody takes the lesson over. GetEntryProblemFlags therefore accepts a missing
// substitute or room for them and objects to a substitute instead.
bool isDroppedKind(EntryKind kind)
{
    return kind == EntryKind::Selbstbeschaeftigung || kind == EntryKind::VerlegtAuf || kind == EntryKind::Hitzefrei ||
           kind == EntryKind::Entfaellt || kind == EntryKind::EntfaelltInfo || kind == EntryKind::Bibliotheksarbeit;
}

// Keeps x on its entry after entry `removed` of the same record was deleted.
void followDeletion(std::size_t removed, std::size_t& x)
{
    if (removed < x)
        --x;
    else if (removed == x)
        x = 0;
}

} // namespace

// Keeps the entry of a moved lesson in step with the instead entry at index, whose VerlegtVon
// points to it. With create set, the counterpart is made or turned into a moved one; otherwise the
// pair is dissolved, and the counterpart is deleted or becomes a plain entry. Index is followed,
// because both ends may lie in the same record.
void SyncRelocationCounterpart(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool create, bool journal)
{
    if (!validEntryIndex(day, index) || !day.Plan || day.Eintraege[index].VerlegtVon == 0)
        return;
    // This copy is what finds the entry again when deletions in the same record have shifted it.
    const TVertretungseintrag start = day.Eintraege[index];
    SetEntryVisited(day, index, true);
    // The mark keeps chains of pairs from being followed in circles; it never outlives the call.
    struct Unmark {
        // Holds references, so the mark is taken off at the place index has at the end of the
        // call, and not at all if the entry is gone.
        TTagesplan& day;
        std::size_t& index;
        ~Unmark()
        {
            if (validEntryIndex(day, index))
                SetEntryVisited(day, index, false);
        }
    } unmark{day, index};

    const std::size_t from = RelocationReference::slotOf(start.VerlegtVon);
    if (from == 0 || from > day.Plan->SlotZahl)
        return;
    // Declared outside the block below because source points into the record this handle holds.
    DayHandle held;
    TTagesplan* source = &day;
    // A permanent plan holds the lessons of every weekday: both ends of a pair live in it.
    if (RelocationReference::dayOffsetOf(start.VerlegtVon) != 0 && !IsPermanentPlan(ctx, day)) {
        std::int32_t date = day.Datum;
        ShiftDateBySchoolDays(ctx, *day.Plan, date, start.VerlegtVon);
        held = GetDayPlan(ctx, date);
        // In an incompatible timetable the same slot and teacher numbers would mean something
        // else, so nothing is touched there.
        if (!held || !held->Plan || !ArePlansCompatible(ctx, held->PlanIndex, day.PlanIndex))
            return;
        source = held.get();
    }
    TTagesplan& s = *source;
    // If both ends share a record, a deletion on the source side also shifts the entry at index.
    const bool same = source == &day;
    std::size_t k = findCounterpart(ctx, day, index, s, from);

    if (k != 0 && !create) {
        // Takes back the subject that the creating branch had copied from the moved lesson.
        if (day.Eintraege[index].Fach != 0)
            journalledChange(ctx, day, index, journal, [](TVertretungseintrag& x) { x.Fach = 0; });
        const TVertretungseintrag k0 = s.Eintraege[k];
        // In a swap, the counterpart's own counterpart is the entry the first call started from.
        // The nested call finds it marked, does not descend again and, by the visited test below,
        // keeps it as a plain entry instead of deleting it.
        if (k0.VerlegtVon != 0 && !IsEntryVisited(s, k)) {
            // The counterpart is itself an instead entry: its own pair goes first.
            const std::size_t before = day.EintragZahl;
            SyncRelocationCounterpart(ctx, s, k, false, journal);
            if (day.EintragZahl != before)
                index = FindMatchingEntry(day, start);
            // If either end was lost on the way there is nothing left to dissolve, but the source
            // record has changed and must still be marked.
            if (!validEntryIndex(s, k) || !validEntryIndex(day, index)) {
                held.markChanged();
                return;
            }
            // Nothing is moved in any more: no reference to the lesson, no swap.
            setAddendumComment(s.Eintraege[k], EntryKind::None, "");
            s.Eintraege[k].VerlegtVon = 0;
            s.Eintraege[k].Flags &= ~EntryFlag::Swap;
        }
        ctx.Hooks->BookEntryExtraWork(ctx, s, k, true);
        TVertretungseintrag& c = s.Eintraege[k];
        c.Flags &= ~EntryFlag::ExtraWork;
        if (c.has(EntryFlag::TeacherAbsent) || IsEntryVisited(s, k)) {
            // The entry exists for its own reason (an absence, a chain): it stays, as a plain entry.
            c.Vertreter = 0;
            c.VerlegtNach = 0;
            c.Flags |= EntryFlag::Nachtrag;
            const std::size_t k0count = day.EintragZahl;
            std::size_t found = 0;
            // Status 0 lets the teacher hold his lesson himself again, so he becomes his own
            // substitute. Otherwise the entry stays open and only the comment about the move goes.
            if (GetTeacherStatusByTimes(ctx, s, GetEntryTimeGrid(s, k), c.Lehrer, found, c.VonDatum, c.BisDatum,
                                        c.Slot) == 0) {
                setAddendumComment(c, EntryKind::None, "");
                c.Vertreter = c.Lehrer;
            } else if (c.kind() == EntryKind::VerlegtAuf) {
                setAddendumComment(c, EntryKind::None, "");
            }
            // With a status below 2 the lesson gets its own room back. Otherwise, if its own
            // teacher holds it, the entry remains as a room change whose new room is still to be
            // chosen.
            if (GetRoomStatusForEntry(ctx, s, s.Eintraege[k].Raum, k) < 2) {
                std::size_t kk = k;
                RemoveSubstituteRoom(ctx, s, kk, journal);
                // RemoveSubstituteRoom leaves the room at 0, so the lesson's own room is entered
                // afterwards.
                if (validEntryIndex(s, kk))
                    s.Eintraege[kk].Vertretungsraum = s.Eintraege[kk].Raum;
                k = kk;
            } else if (s.Eintraege[k].Vertreter == s.Eintraege[k].Lehrer) {
                std::size_t kk = k;
                RemoveSubstituteRoom(ctx, s, kk, journal);
                if (validEntryIndex(s, kk))
                    setAddendumComment(s.Eintraege[kk], EntryKind::Raumaenderung, "Raum\xE4nderung");
                k = kk;
            }
            if (same && day.EintragZahl != k0count)
                index = FindMatchingEntry(day, start);
            if (validEntryIndex(s, k) && ctx.Journal)
                ctx.Journal->JournalChangedEntry(s, k0, k, false);
        } else {
            // The earlier state is put back before journalling, so that the record of the removal
            // holds the entry as it was before the pair was touched, apart from the extra work
            // mark.
            s.Eintraege[k] = k0;
            s.Eintraege[k].Flags &= ~EntryFlag::ExtraWork;
            if (ctx.Journal)
                ctx.Journal->JournalAddedOrRemovedEntry(s, s.Eintraege[k], 1);
            DeleteDayEntry(ctx, s, k);
            if (same)
                followDeletion(k, index);
        }
        held.markChanged();
        return;
    }

    if (k == 0 && create) {
        // The substitute of an instead entry is the moved lesson's own teacher, so his lesson in
        // the old slot is the one that moves.
        const int u = FindTeacherLessonInSlot(ctx, day, start.Vertreter, from);
        if (u <= 0 || !AppendDayEntry(ctx, s))
            return;
        // The new entry is appended at the end, so index stays valid even if both ends share the
        // record.
        const std::size_t n = s.EintragZahl;
        TVertretungseintrag& c = s.Eintraege[n];
        const TEinheit& unit = *day.Plan->unit(static_cast<std::size_t>(u));
        c.Lehrer = start.Vertreter;
        c.Klasse = unit.Klasse;
        const int room = GetTeacherRoom(*day.Plan, start.Vertreter, from, 1);
        c.Raum = static_cast<std::uint16_t>(room > 0 ? room : 0);
        c.Slot = static_cast<std::uint16_t>(from);
        c.Vertreter = 0;
        c.Vertretungsraum = 0;
        c.Flags = EntryFlag::Nachtrag | kindBits(EntryKind::VerlegtAuf);
        c.VonDatum = start.VonDatum;
        c.BisDatum = start.BisDatum;
        c.VerlegtNach = backReference(start.VerlegtVon, start.Slot);
        c.Kommentar = "verlegt auf ";
        // The unit is derived from the entry itself, so teacher, class, slot and dates have to be
        // filled in before this, and the cancellation test after it.
        s.Eintraege[n].Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, s, n));
        if (CanLessonBeCancelled(ctx, s, n))
            s.Eintraege[n].Flags |= EntryFlag::NoClassAbsence;
        else
            s.Eintraege[n].Flags &= ~EntryFlag::NoClassAbsence;
        SetEntrySubstitutionType(s, n, 'v', false);
        if (journal && ctx.Journal)
            ctx.Journal->JournalAddedOrRemovedEntry(s, s.Eintraege[n], 2);
        // The instead entry shows the subject of the lesson moved into it; dissolving the pair
        // clears this again.
        day.Eintraege[index].Fach = unit.Fach;
        held.markChanged();
        return;
    }

    if (k != 0 && create) {
        const TVertretungseintrag k0 = s.Eintraege[k];
        const EntryKind kind = k0.kind();
        // A counterpart that is a substitution of its own, or already moved, stays as it is.
        if (kind == EntryKind::VerlegtAuf ||
            (k0.Vertreter != 0 &&
             (kind == EntryKind::Lehrfahrt || kind == EntryKind::Fortbildung || kind == EntryKind::Schulaufgabe ||
              kind == EntryKind::FindetStatt || kind == EntryKind::Pruefung || kind >= EntryKind::FirstUserComment)))
            return;
        s.Eintraege[k].Flags |= EntryFlag::Nachtrag;
        // A counterpart that is itself an instead entry keeps its substitute and comment: its own
        // lesson moves away while another is held in its place. Any other counterpart loses its
        // substitute first and is then marked as moved.
        if (kind != EntryKind::Statt) {
            ctx.Hooks->RemoveCancelledLessonRecord(ctx, s, k);
            const std::size_t before = s.EintragZahl;
            RemoveSubstituteTeacher(ctx, s, k, journal);
            // Taking the substitute off can delete entries he had caused, also in front of this
            // one.
            if (same && s.EintragZahl != before)
                index = FindMatchingEntry(day, start);
            if (!validEntryIndex(s, k))
                return;
            setAddendumComment(s.Eintraege[k], EntryKind::VerlegtAuf, "verlegt auf ");
        }
        s.Eintraege[k].VerlegtNach = backReference(start.VerlegtVon, start.Slot);
        if (journal && ctx.Journal)
            ctx.Journal->JournalChangedEntry(s, k0, k, false);
        held.markChanged();
    }
}

// Clears away entries for moved lessons whose target entry no longer exists. Index i advances only
// past entries that stay; after a deletion the next entry has moved into the same place and is
// examined there.
void RemoveOrphanedRelocations(SubstContext& ctx, TTagesplan& day)
{
    for (std::size_t i = 1; i <= day.EintragZahl;) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if ((e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::FromPermanentPlan)) ||
            e.VerlegtNach == 0 || HasRelocationCounterpart(ctx, day, i)) {
            ++i;
            continue;
        }
        std::size_t k = i;
        // If another lesson had been moved into this entry, that pair is dissolved first; without
        // VerlegtVon the call changes nothing.
        SyncRelocationCounterpart(ctx, day, k, false, false);
        if (!validEntryIndex(day, k)) {
            // Its own synchronisation removed it; what moved into place is examined next.
            continue;
        }
        TVertretungseintrag& x = day.Eintraege[k];
        if (x.has(EntryFlag::TeacherAbsent) || x.has(EntryFlag::RoomAbsent)) {
            // It exists for an absence: only the move is forgotten.
            x.Flags = (x.Flags & ~EntryFlag::KindMask) | EntryFlag::Nachtrag;
            x.VerlegtNach = 0;
            // Continues from k rather than i, since the synchronisation may have shifted the
            // entry.
            i = k + 1;
        } else {
            // Booked before the deletion, as the hook needs the entry still in its place.
            ctx.Hooks->BookEntryExtraWork(ctx, day, k, true);
            DeleteDayEntry(ctx, day, k);
            i = k;
        }
    }
}

// Finds the number of the table text that the given text begins with, or -1. The later of several
// matches wins, because the loop runs on to the end.
int FindCommentKindByText(const OptionLists& lists, std::string_view text)
{
    int found = -1;
    const std::size_t last = std::min<std::size_t>(lists.KommentarMax, kMaxKommentare);
    for (std::size_t c = 1; c <= last; ++c) {
        std::string_view t = lists.KommentarTabelle[c].Text.view();
        if (t.empty())
            continue;
        // The last character of the table text is ignored: a table text "verlegt auf " is compared
        // as "verlegt auf" and also finds a comment that goes on after it.
        t.remove_suffix(1);
        if (text.size() >= t.size() && text.substr(0, t.size()) == t)
            found = static_cast<int>(c);
    }
    return found;
}

// Collects the problems of an entry as bits, 0 meaning none. Missing basics such as the slot or
// the lesson return alone, since the later tests build on them; the others add up. It is not a
// pure query: a missing class is filled in from the unit.
std::uint32_t GetEntryProblemFlags(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    if (!validEntryIndex(day, index) || !day.Plan)
        return 0;
    const tdaten2& plan = *day.Plan;
    TVertretungseintrag& e = day.Eintraege[index];
    std::uint32_t bits = 0;
    // An exam room's reservation is an absence of the room over its periods, without slot or
    // supervisor: nothing in it to mend. Only the supervision positions are checked.
    if (e.has(EntryFlag::Exam) && !e.has(EntryFlag::Absence)) {
        if (e.Slot == 0)
            return EntryProblem::NoSlot;
        // A supervision position needs its periods and its room; lacking either is reported under
        // the same bit as a missing class.
        if (e.Stundenmaske == 0 || e.Vertretungsraum == 0)
            return EntryProblem::NoClass;
        if (e.Vertreter == 0)
            bits |= EntryProblem::NoSubstitute;
        if (e.kind() != EntryKind::Pruefung)
            bits |= EntryProblem::WrongComment;
        return bits;
    }
    const bool supervision = e.has(EntryFlag::Supervision), special = e.has(EntryFlag::SpecialHour);
    if (supervision && !special) {
        // For a supervision Klasse holds its number, valid from 1 to AufsichtenZahl.
        if (e.Klasse == 0 || e.Klasse > plan.AufsichtenZahl)
            bits |= EntryProblem::BadSupervision;
        if (e.Vertreter == 0)
            bits |= EntryProblem::NoSubstitute;
        return bits;
    }
    if (special && !supervision) {
        if (e.Slot == 0)
            return EntryProblem::NoSlot;
        if (e.Klasse == 0 || e.Klasse > plan.SonderstundenMax)
            bits |= EntryProblem::BadSpecialHour;
        if (e.Vertreter == 0)
            bits |= EntryProblem::NoSubstitute;
        return bits;
    }
    if (e.has(EntryFlag::Absence) || (supervision && special))
        return 0;

    if (e.Slot == 0)
        return EntryProblem::NoSlot;
    // The entry's own unit comes first, and only without one is the teacher's lesson in the slot
    // looked up. An entry without a teacher may go on with no unit at all.
    int u = e.Einheit > 0 ? e.Einheit : (e.Lehrer != 0 ? FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot) : 0);
    if (e.Lehrer != 0 && u <= 0)
        return EntryProblem::NoTeacherLesson;
    const TEinheit* unit = u > 0 ? plan.unit(static_cast<std::size_t>(u)) : nullptr;
    if (u > 0 && !unit)
        return EntryProblem::NoTeacherLesson;
    if (e.Klasse == 0) {
        if (!unit)
            return EntryProblem::NoClass;
        // Written into the entry itself, so the tests below and later readers of the day find a
        // class.
        e.Klasse = unit->Klasse;
    }
    if (unit && !DoesRingContainClass(plan, e.Klasse, static_cast<std::size_t>(u)))
        return EntryProblem::ForeignClass;
    const EntryKind kind = e.kind();
    const bool dropped = isDroppedKind(kind);
    const int c = FindCommentKindByText(ctx.Listen, e.Kommentar.view());
    if (e.Vertreter == 0) {
        // Bit 32 in the comment table marks comments that need no substitute, so a missing one is
        // then no problem.
        const bool needsNone = c > 0 && (ctx.Listen.KommentarTabelle[static_cast<std::size_t>(c)].Flags & 32);
        if (!dropped && !needsNone)
            bits |= EntryProblem::NoSubstitute;
    } else if (dropped) {
        bits |= EntryProblem::SubstituteOnDropped;
    }
    if (e.Vertretungsraum == 0 && e.Raum != 0 && !dropped)
        bits |= EntryProblem::NoSubstituteRoom;
    if (kind == EntryKind::VerlegtAuf && !HasRelocationCounterpart(ctx, day, index))
        bits |= EntryProblem::InsteadMissing;
    const TVertretungseintrag& x = day.Eintraege[index];
    if (kind == EntryKind::Raumaenderung) {
        // A pure room change must leave the lesson with its own teacher, and the timetable must
        // show him with this class in the slot; otherwise the comment does not describe the entry.
        if (x.Lehrer != x.Vertreter) {
            bits |= EntryProblem::WrongComment;
        } else if (x.Lehrer != 0) {
            const int own = GetTeacherUnitAt(plan, x.Lehrer, x.Slot);
            if (own <= 0 || !DoesRingContainClass(plan, x.Klasse, static_cast<std::size_t>(own)))
                bits |= EntryProblem::WrongComment;
        }
    }
    if ((kind == EntryKind::VerlegtAuf || kind == EntryKind::Entfaellt || kind == EntryKind::EntfaelltInfo) &&
        !CanLessonBeCancelled(ctx, day, index))
        bits |= EntryProblem::MayNotDrop;
    if (x.Vertretungsraum != 0) {
        // A room holding no more pupils than the timetable puts there (a coupled lesson of two
        // classes in its own gym) is no defect of the day, whatever its seats say.
        const TRaum* r = plan.room(x.Vertretungsraum);
        const int pupils = CountRoomPupilsInSlot(ctx, day, x.Vertretungsraum, x.Slot);
        // With 30 seats and 50 pupils by the timetable, 50 pupils today raise nothing, while 55
        // do. With 20 by the timetable, 31 already do.
        if (r && r->Platzzahl < pupils && pupils > timetablePupilsInRoom(ctx, day, x.Vertretungsraum, x.Slot))
            bits |= EntryProblem::RoomTooSmall;
    }
    return bits;
}

} // namespace korva
