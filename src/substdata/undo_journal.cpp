/*
 * Keeps recent entry changes in a ring and plays them back newest first. Callers report a removal,
 * an insertion or a change; each record written moves Position on by one, so Position names the
 * newest record, and closing the group sets the end mark there. Undo needs that mark: it walks
 * back from Position, reverting record after record in its day, until it meets a free record or
 * the end mark of the group before. The Describe functions walk the same way without altering the
 * journal. Art 0 means a free record, whatever its Eintrag still holds.
 */
#include "substdata/undo_journal.h"

#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/timetables.h"

#include <new>

namespace korva {
namespace {

constexpr std::size_t kMaxJournalIndex = kMaxPermanentEntries + 1;

// Adding kUndoRecords - 1 keeps the unsigned value from going below zero: before(0) is 399 % 400 =
// 399, before(5) is 404 % 400 = 4.
std::size_t before(std::size_t i) { return (i + kUndoRecords - 1) % kUndoRecords; }
std::size_t pos(const TUndoJournal& j) { return static_cast<std::size_t>(j.Position) % kUndoRecords; }
TUndoRecord& current(TUndoJournal& j) { return j.Eintraege[pos(j)]; }

// Decides whether the old half of a change is recorded. When it says no, JournalChangedEntry
// leaves only the insertion, so undo deletes the entry instead of bringing back a blank one.
bool holdsData(const TVertretungseintrag& e)
{
    if (e.isAbsence())
        return e.Lehrer != 0 || e.Klasse != 0 || e.Raum != 0 || e.has(EntryFlag::WholeSchool);
    return (e.Lehrer != 0 || e.Klasse != 0 || e.Raum != 0) && e.Slot != 0;
}

// Whether an entry is worth journalling: empty entries are the spare storage of the windows.
bool isUsed(const TVertretungseintrag& e)
{
    if (e.isAbsence())
        return e.Lehrer != 0 || e.Klasse != 0 || e.Raum != 0 || e.has(EntryFlag::WholeSchool);
    // In a supervision, Klasse carries the number of the duty, not a class (see
    // FormatSupervisionText below), so 0 means nothing was entered even if a teacher is set.
    if (e.has(EntryFlag::Supervision) || e.has(EntryFlag::SpecialHour))
        return e.Klasse != 0;
    // An exam entry is placed by its room and period mask; Slot is not asked here.
    if (e.has(EntryFlag::Exam))
        return e.Vertretungsraum != 0 && e.Stundenmaske != 0;
    return e.Slot != 0 && (e.Lehrer != 0 || e.Klasse != 0 || e.Raum != 0);
}

// The searches' passing mark on an entry is no part of it: undo must not bring it back.
TVertretungseintrag unmarked(const TVertretungseintrag& e)
{
    TVertretungseintrag copy = e;
    copy.Flags &= ~EntryFlag::Visited;
    return copy;
}

void record(TUndoJournal& j, TTagesplan& day, const TVertretungseintrag& entry, std::int32_t kind)
{
    // Advancing comes first: it frees the target record together with the rest of the old group it
    // belongs to. Writing first would destroy the newest record.
    AdvanceUndoJournal(&j);
    day.Geaendert = 1;
    TUndoRecord& r = current(j);
    r.Datum = day.Datum;
    r.Art = kind;
    r.Eintrag = entry;
}

void journalEntry(TUndoJournal& j, TTagesplan& day, const TVertretungseintrag& marked, int kind)
{
    const TVertretungseintrag entry = unmarked(marked);
    if (!isUsed(entry))
        return;
    // Position names the newest record, so this is the last thing journalled, not the next free
    // place.
    TUndoRecord& r = current(j);
    // Taking an entry out and putting the same one back within one action is no change. A
    // closed group is never reopened for that: its end mark belongs to the action before.
    if (r.Datum == day.Datum && (r.Art & UndoKind::Removed) && !(r.Art & UndoKind::EndOfGroup) &&
        (kind & UndoKind::Inserted) && AreEntriesEqual(r.Eintrag, entry)) {
        // With the removal at 7, this frees 7 and makes 6 the newest again; the insertion is not
        // recorded either.
        StepBackUndoJournal(&j);
        return;
    }
    record(j, day, entry, kind);
}

// Record i is the second half of a change pair; `day` is the day of record i.
bool isPairInDay(const TUndoJournal& j, std::size_t i, const TTagesplan& day)
{
    const TUndoRecord& r = j.Eintraege[i];
    const TUndoRecord& p = j.Eintraege[before(i)];
    // The mask 3 strips the end mark, so an insertion that closes its group (0x8002) still reads
    // as 2. An end mark on the older record means that the two belong to different actions.
    if (r.Datum != p.Datum || (r.Art & 3) != UndoKind::Inserted || (p.Art & 3) != UndoKind::Removed ||
        (p.Art & UndoKind::EndOfGroup))
        return false;
    // Both versions no longer found also counts: undo then consumes the pair as one.
    return FindMatchingEntry(day, r.Eintrag) == FindMatchingEntry(day, p.Eintrag);
}

// Kind is 1 for a class, 2 for a teacher, 3 for a room, 4 for a subject. A number the plan has no
// record for gives an empty text.
std::string shortName(const tdaten2& plan, std::size_t n, int kind)
{
    switch (kind) {
    case 1:
        if (const tkla2* c = plan.schoolClass(n))
            return c->Kuerzel.str();
        break;
    case 2:
        if (const TLehrer* t = plan.teacher(n))
            return t->Kuerzel.str();
        break;
    case 3:
        if (const TRaum* r = plan.room(n))
            return r->Kuerzel.str();
        break;
    case 4:
        if (const TFach* f = plan.subject(n))
            return f->Kuerzel.str();
        break;
    default: break;
    }
    return {};
}

} // namespace

TUndoJournal::TUndoJournal(SubstContext& ctx)
    : m_ctx(&ctx)
{
    // Art stays 0 in the new records, so the journal starts with nothing to undo and the first
    // walk back stops at once.
    for (TUndoRecord& r : Eintraege) {
        r.Datum = ctx.Arbeitsdatum;
        ResetDayEntry(ctx, r.Eintrag);
    }
}

void TUndoJournal::JournalChangedEntry(TTagesplan& day, const TVertretungseintrag& previous, std::size_t index,
                                       bool group)
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    korva::JournalChangedEntry(day, previous, index, group, this);
}

void TUndoJournal::JournalAddedOrRemovedEntry(TTagesplan& day, const TVertretungseintrag& entry, int kind)
{
    // Takes the entry itself, so unlike the free function of this name it needs no index into the
    // day.
    journalEntry(*this, day, entry, kind);
}

void TUndoJournal::CloseUndoGroup() { korva::CloseUndoGroup(this); }

void CreateUndoJournal(SubstContext& ctx, std::unique_ptr<TUndoJournal>& journal)
{
    // The context must let go of the old journal before reset destroys it, or it would hold a
    // dangling pointer in between.
    if (ctx.Journal == journal.get())
        ctx.Journal = nullptr;
    journal.reset(new (std::nothrow) TUndoJournal(ctx));
    ctx.Journal = journal.get();
}

void AdvanceUndoJournal(TUndoJournal* journal)
{
    if (!journal)
        return;
    journal->Position = static_cast<std::int32_t>((pos(*journal) + 1) % kUndoRecords);
    // A free record here means the ring has not yet caught up with old groups, or that an earlier
    // advance has already freed this one.
    if (current(*journal).Art == 0)
        return;
    // The ring has come round to the oldest group: it goes whole, never half of it.
    std::size_t i = pos(*journal);
    // The records ahead of Position are the oldest, so the walk goes forward up to the end mark.
    // If the oldest group lies in 0 to 4, stepping from 399 to 0 frees all five, and the next four
    // advances find free records. The counter stops the walk after one turn when neither an end
    // mark nor a free record does.
    for (std::size_t n = 0; n < kUndoRecords; ++n, i = (i + 1) % kUndoRecords) {
        const std::int32_t kind = journal->Eintraege[i].Art;
        journal->Eintraege[i].Art = 0;
        if (kind == 0 || (kind & UndoKind::EndOfGroup))
            break;
    }
}

// Drops the newest record: only Art is cleared, which is enough to make it free, and Position goes
// back by one, from 0 to 399.
void StepBackUndoJournal(TUndoJournal* journal)
{
    if (!journal)
        return;
    current(*journal).Art = 0;
    journal->Position = static_cast<std::int32_t>(before(pos(*journal)));
}

bool AreEntriesEqual(const TVertretungseintrag& a, const TVertretungseintrag& b) { return a == b; }

// Called after the change: `previous` is the caller's copy of the old version, while entry `index`
// already holds the new one. Index 0 is refused, being the "not found" answer of
// FindMatchingEntry.
void JournalChangedEntry(TTagesplan& day, const TVertretungseintrag& previous, std::size_t index, bool closeGroup,
                         TUndoJournal* journal)
{
    if (!journal || index < 1 || index > kMaxJournalIndex || index >= day.Eintraege.size())
        return;
    const TVertretungseintrag& now = day.Eintraege[index];
    // Without a difference nothing is recorded, and closeGroup has no effect either.
    if (AreEntriesEqual(unmarked(previous), unmarked(now)))
        return;
    // The old version goes in first, directly before the new one, because isPairInDay recognises a
    // change only by that order and neighbourhood.
    if (holdsData(previous))
        record(*journal, day, unmarked(previous), UndoKind::Removed);
    // The two versions differ, so this cannot cancel the removal just recorded. If the new version
    // is empty, the removal stands alone and undo adds the old entry again.
    journalEntry(*journal, day, now, UndoKind::Inserted);
    if (closeGroup)
        CloseUndoGroup(journal);
}

void JournalAddedOrRemovedEntry(TTagesplan& day, std::size_t index, int kind, TUndoJournal* journal)
{
    if (!journal || index < 1 || index > kMaxJournalIndex || index >= day.Eintraege.size())
        return;
    journalEntry(*journal, day, day.Eintraege[index], kind);
}

void CloseUndoGroup(TUndoJournal* journal)
{
    if (!journal)
        return;
    TUndoRecord& r = current(*journal);
    // A free record gets no mark, so closing with nothing recorded, or closing twice, changes
    // nothing.
    if (r.Art & ~UndoKind::EndOfGroup)
        r.Art |= UndoKind::EndOfGroup;
}

bool CanUndo(const TUndoJournal* journal)
{
    // A group still open cannot be undone: the newest record must carry the end mark.
    return journal && (journal->Eintraege[pos(*journal)].Art & UndoKind::EndOfGroup) != 0;
}

bool IsChangePair(TUndoJournal* journal, std::size_t record)
{
    if (!journal || record >= kUndoRecords)
        return false;
    DayHandle day = GetDayPlan(journal->context(), journal->Eintraege[record].Datum);
    return day && isPairInDay(*journal, record, *day);
}

// Reverts from the newest record to the oldest, so that each step finds the day as it was right
// after the change it takes back.
void UndoLastGroup(TUndoJournal* journal)
{
    if (!CanUndo(journal))
        return;
    SubstContext& ctx = journal->context();
    for (std::size_t guard = 0; guard < kUndoRecords; ++guard) {
        const std::size_t i = pos(*journal);
        // A copy, taken with its index, because Position moves and Art is cleared before the round
        // ends.
        const TUndoRecord r = journal->Eintraege[i];
        if ((r.Art & 3) == UndoKind::Removed) {
            if (DayHandle day = GetDayPlan(ctx, r.Datum)) {
                // A substitution that was added is booked as well, under EintragZahl as its index;
                // an absence has no booking here.
                if (r.Eintrag.isAbsence())
                    AddAbsenceEntry(ctx, *day, r.Eintrag, false);
                else if (AddSubstitutionEntry(ctx, *day, r.Eintrag))
                    ctx.Hooks->BookEntryExtraWork(ctx, *day, day->EintragZahl, false);
                day->Geaendert = 1;
                day.markChanged();
            }
        } else if ((r.Art & 3) == UndoKind::Inserted) {
            if (DayHandle day = GetDayPlan(ctx, r.Datum)) {
                // The record keeps no index, as entries may have moved since; the entry is
                // searched by its content.
                const std::size_t d = FindMatchingEntry(*day, r.Eintrag);
                if (d != 0) {
                    if (isPairInDay(*journal, i, *day)) {
                        const TVertretungseintrag& old = journal->Eintraege[before(i)].Eintrag;
                        const TVertretungseintrag& now = day->Eintraege[d];
                        const bool insteadOld = old.kind() == EntryKind::AnstelleKlasse,
                                   insteadNow = now.kind() == EntryKind::AnstelleKlasse;
                        // A substitute given to an entry that had none must lose his booking
                        // too; booking an entry without substitute does nothing.
                        const bool rebook = old.Vertreter != now.Vertreter || insteadOld != insteadNow ||
                                            old.has(EntryFlag::ExtraWork) != now.has(EntryFlag::ExtraWork);
                        // The order matters: the booking is taken back while the entry still names
                        // the present substitute, then the old version goes in and is booked. From
                        // teacher 12 changed to 30, the first call concerns 30 and the second 12.
                        if (rebook)
                            ctx.Hooks->BookEntryExtraWork(ctx, *day, d, true);
                        day->Eintraege[d] = old;
                        if (rebook)
                            ctx.Hooks->BookEntryExtraWork(ctx, *day, d, false);
                        // Position now names the older half, which the common end of the loop
                        // consumes too. For a pair in 11 and 12 it goes from 12 to 11 here and to
                        // 10 below.
                        StepBackUndoJournal(journal);
                    } else {
                        DeleteDayEntry(ctx, *day, d);
                    }
                } else if (isPairInDay(*journal, i, *day)) {
                    // Neither version is in the day any more. Consuming both halves keeps the next
                    // round from adding the old version as if it had been removed on its own.
                    StepBackUndoJournal(journal);
                }
                day->Geaendert = 1;
                day.markChanged();
            } else if ((journal->Eintraege[before(i)].Art & 3) == UndoKind::Removed &&
                       !(journal->Eintraege[before(i)].Art & UndoKind::EndOfGroup) &&
                       journal->Eintraege[before(i)].Datum == r.Datum) {
                // A day that cannot be had: the pair goes as one, never half of it.
                StepBackUndoJournal(journal);
            }
        }
        // Position may have moved to the older half by now, so it is read again instead of using
        // i.
        journal->Eintraege[pos(*journal)].Art = 0;
        StepBackUndoJournal(journal);
        const std::int32_t next = current(*journal).Art;
        // The group's own end mark was on its newest record and is already gone; a mark found now
        // belongs to the group before.
        if (next == 0 || (next & UndoKind::EndOfGroup))
            break;
    }
}

std::string TeacherNameOrStar(const tdaten2& plan, int index)
{
    // An index of 0 or outside the plan gives the star, so a substitute AB given to an entry
    // without one reads "*->AB".
    return index >= 1 && index <= plan.LehrerZahl ? shortName(plan, static_cast<std::size_t>(index), 2) : "*";
}
std::string RoomNameOrStar(const tdaten2& plan, int index)
{
    return index >= 1 && index <= plan.RaeumeZahl ? shortName(plan, static_cast<std::size_t>(index), 3) : "*";
}
std::string SubjectNameOrStar(const tdaten2& plan, int index)
{
    return index >= 1 && index <= plan.FaecherZahl ? shortName(plan, static_cast<std::size_t>(index), 4) : "*";
}

std::string DescribeUndoSubstitution(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& e)
{
    if (!day.Plan)
        return {};
    const tdaten2& plan = *day.Plan;
    std::string text;
    // In a permanent plan Datum is the timetable's index, not a day number, so there is no date to
    // show.
    if (!IsPermanentPlan(ctx, day))
        if (const auto c = DecodeDayNumber(day.Datum))
            text += std::to_string(c->day) + "." + std::to_string(c->month) + ". ";
    if (!e.has(EntryFlag::Supervision))
        text += FormatSlotLabel(plan, e.Slot) + " : ";
    const bool exam = e.has(EntryFlag::Exam);
    if (exam) {
        // The literal is split because the f after \xFC would be read as another hex digit of the
        // escape.
        text += "Pr\xFC" "fungsaufsicht ";
        if (e.Vertretungsraum != 0)
            text += "in " + shortName(plan, e.Vertretungsraum, 3) + " ";
    } else {
        text += "Vertretung ";
    }
    // The sign tells the kind of lesson: above 0 it is a unit of the plan, below 0 its negative is
    // an index into Sonderstunden. Without a teacher it stays 0 and no lesson text is added.
    int lesson = 0;
    if (e.Lehrer != 0) {
        text += "f\xFCr " + shortName(plan, e.Lehrer, 2) + " ";
        lesson = FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot);
    }
    if (e.has(EntryFlag::Supervision)) {
        if (e.Klasse != 0)
            text += "Aufsicht: " + FormatSupervisionText(plan, e.Klasse) + " ";
    } else if (lesson > 0 && e.has(EntryFlag::SplitLesson)) {
        // For a split lesson only the class of the entry is named, not those of the whole unit.
        if (e.Klasse != 0)
            text += "in " + shortName(plan, e.Klasse, 1) + " ";
    } else if (lesson > 0) {
        const TEinheit* u = plan.unit(static_cast<std::size_t>(lesson));
        text += "in " +
                FormatLessonClassesText(ctx, day, static_cast<std::size_t>(lesson), e.Slot, e.BisDatum, e.VonDatum) +
                " (" + (u ? shortName(plan, u->Fach, 4) : std::string()) + ") ";
    } else if (lesson < 0 && static_cast<std::size_t>(-lesson) < plan.Sonderstunden.size()) {
        text += plan.Sonderstunden[static_cast<std::size_t>(-lesson)].Kuerzel.str() + " ";
    }
    if (e.Raum != 0 && !exam)
        text += ", " + shortName(plan, e.Raum, 3) + " ";
    return text;
}

std::string DescribeUndoRecord(TUndoJournal* journal, std::size_t i, std::size_t& count)
{
    // Stays 1 except for a change, where it becomes the number of records this one text covers;
    // DescribeUndoGroup skips that many.
    count = 1;
    if (!journal || i >= kUndoRecords)
        return {};
    SubstContext& ctx = journal->context();
    const TUndoRecord& r = journal->Eintraege[i];
    DayHandle day = GetDayPlan(ctx, r.Datum);
    const bool pair = day && isPairInDay(*journal, i, *day);
    std::string text = pair                               ? "\xC4ndern: "
                       : (r.Art & UndoKind::Inserted) != 0 ? "Einf\xFCgen: "
                       : (r.Art & UndoKind::Removed) != 0  ? "Entfernen: "
                                                           : "???";
    if (!day || !day->Plan)
        return text;
    const tdaten2& plan = *day->Plan;
    const TVertretungseintrag& e = r.Eintrag;
    if (e.isAbsence()) {
        text += "Abwesend ";
        if (e.Lehrer != 0)
            text += shortName(plan, e.Lehrer, 2) + " ";
        if (e.Klasse != 0)
            text += shortName(plan, e.Klasse, 1) + " ";
        if (e.Raum != 0)
            text += shortName(plan, e.Raum, 3) + " ";
        text += FormatPeriodMaskText(ctx, *day, e.Stundenmaske, true) + " ";
    } else {
        text += DescribeUndoSubstitution(ctx, *day, e);
    }
    text += e.Kommentar.str() + " ";
    if (!pair)
        return text;
    // The run of versions of the same entry; its earliest record holds the oldest version.
    const std::size_t index = FindMatchingEntry(*day, e);
    std::size_t oldest = i;
    // Two edits of one entry leave old v0, new v1, old v1, new v2 in records 10 to 13. From 13 the
    // walk reaches 10, count becomes 4, and v0 is compared with v2.
    for (std::size_t p = before(i), n = 1; n < kUndoRecords; p = before(p), ++n) {
        const TUndoRecord& q = journal->Eintraege[p];
        if (q.Art == 0 || (q.Art & UndoKind::EndOfGroup) || q.Datum != r.Datum ||
            FindMatchingEntry(*day, q.Eintrag) != index)
            break;
        oldest = p;
        ++count;
    }
    const TVertretungseintrag& o = journal->Eintraege[oldest].Eintrag;
    // Only the first and last versions count: a substitute changed from 5 to 7 and back to 5 is
    // not mentioned.
    if (o.Vertreter != e.Vertreter)
        text += TeacherNameOrStar(plan, o.Vertreter) + "->" + TeacherNameOrStar(plan, e.Vertreter) + " ";
    if (o.Vertretungsraum != e.Vertretungsraum)
        text += RoomNameOrStar(plan, o.Vertretungsraum) + "->" + RoomNameOrStar(plan, e.Vertretungsraum) + " ";
    if (o.Fach != e.Fach)
        text += SubjectNameOrStar(plan, o.Fach) + "->" + SubjectNameOrStar(plan, e.Fach) + " ";
    if (o.Fehlgrund != e.Fehlgrund)
        text += "Abwesenheitsgrund ";
    if (o.Kategorie != e.Kategorie)
        text += "Vertretungsart ";
    if (o.Art != e.Art)
        text += "Vertretungsart ";
    if (IsPermanentPlan(ctx, *day)) {
        if (o.VonDatum != e.VonDatum)
            text += "Von-Datum ";
        if (o.BisDatum != e.BisDatum)
            text += "Bis-Datum ";
    }
    if (o.Kommentar != e.Kommentar)
        text += "Kommentar ";
    if (o.Kommentar2 != e.Kommentar2)
        text += "Zusatzkommentar ";
    return text;
}

std::string DescribeUndoGroup(TUndoJournal* journal)
{
    if (!CanUndo(journal))
        return "Kein Undo m\xF6glich!";
    std::string text = "R\xFC" "ckg\xE4ngig machen:";
    std::size_t i = pos(*journal);
    for (std::size_t n = 0; n < kUndoRecords;) {
        std::size_t count = 1;
        text += "\r\n" + DescribeUndoRecord(journal, i, count);
        const std::size_t step = IsChangePair(journal, i) ? count : 1;
        n += step;
        // A run of four starting at 13 moves i to 9, past the versions already described.
        for (std::size_t s = 0; s < step; ++s)
            i = before(i);
        // Tested only after stepping, since the first record carries the end mark of the very
        // group being described.
        const std::int32_t kind = journal->Eintraege[i].Art;
        if (kind == 0 || (kind & UndoKind::EndOfGroup))
            break;
    }
    return text;
}

} // namespace korva
