/*
 * Keeps a day's extra-work records in step with its substitution entries and carries the plus,
 * minus and supervision hours into the teachers' statistics. Single entries are booked or taken
 * back as they change, while the rebuild derives the whole day again from timetable, absences and
 * entries. Both go through the same add and remove functions, which identify a record by teacher,
 * slot and kind, so an hour already listed is not counted twice. Records and entries are numbered
 * from 1, and index 0 means none. Booking, lookup and removal of records do nothing unless the
 * workstation is the substitution planner and the day is no permanent plan.
 */
#include "substdata/extra_work.h"

#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_statistics.h"
#include "substdata/entry_tests.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <climits>

namespace korva {

// The umlauts are single-byte escapes. A hex escape takes in every hex digit that follows it, so a
// letter from a to f directly behind one would need a split literal.
const char* const kExtraWorkListFullMessage =
    "Maximalzahl f\xFCr Mehrarbeitseintr\xE4ge des Tages erreicht!\r\nDie Mehrarbeit wurde nicht gebucht.";

namespace {

// Gate for lookup, booking and removal: a permanent plan has no extra work of its own here, and
// other workstations must not change records or counters.
bool acts(const SubstContext& ctx, const TTagesplan& day)
{
    return ctx.isSubstitutionPlanner() && !IsPermanentPlan(ctx, day);
}

std::uint32_t kindOf(std::uint32_t flags) { return flags & ExtraWorkFlag::KindMask; }

// Stops at the 16-bit limits instead of wrapping: one more on 32767 stays 32767. A step swallowed
// at a limit is not remembered, so the opposite step then moves the value away from the limit.
void stepCounter(std::int16_t& v, bool add)
{
    const int n = v + (add ? 1 : -1);
    v = static_cast<std::int16_t>(std::clamp(n, -32768, 32767));
}

// Plus and Minus are tested separately because one record can carry both. Such a record steps both
// counters by one, so the hours balance out. Taking back uses the flags stored in the record,
// which must therefore still be those it was counted with.
void countRecord(SubstContext& ctx, const TTagesplan& day, const TMehrarbeitseintrag& r, bool add)
{
    if (r.Flags & ExtraWorkFlag::Plus)
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, MonthCounter::Plus, add);
    if (r.Flags & ExtraWorkFlag::Minus)
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, MonthCounter::Minus, add);
}

// The caller guarantees an index from 1 to MehrarbeitZahl. Later records move down one place and
// the freed last one is cleared: removing 2 of 3 puts record 3 at 2, empties 3 and leaves a count
// of 2. Indexes held from before are then stale.
void removeRecord(TTagesplan& day, std::size_t index)
{
    for (std::size_t i = index; i < day.MehrarbeitZahl; ++i)
        day.Mehrarbeit[i] = day.Mehrarbeit[i + 1];
    day.Mehrarbeit[day.MehrarbeitZahl--] = TMehrarbeitseintrag{};
    day.Geaendert = 1;
}

// Steps a single running counter without a month column. The day's teacher number is not the
// statistics row: Lehrerzeilen translates it, and row 0 means the teacher has none.
void bookExamSupervision(SubstContext& ctx, const TTagesplan& day, std::size_t teacher, bool add)
{
    TMehrarbeitsstatistik* stat = ctx.Statistik;
    const tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    if (!stat || !t || !t->StatistikVerknuepft || teacher >= t->Lehrerzeilen.size() ||
        (day.Zustand & (DayState::Unreadable | DayState::ReadForCounts)))
        return;
    const std::size_t row = t->Lehrerzeilen[teacher];
    if (row >= 1 && row <= stat->LehrerZahl)
        stepCounter(stat->Lehrer[row].Pruefung1, add);
}

} // namespace

// The class is not part of the key, so a record is found even when its class has changed since.
// The search runs from the end and returns the last match, or 0, which the counted removal accepts
// as nothing to do.
std::size_t FindExtraWorkRecord(const SubstContext& ctx, const TTagesplan& day, const TMehrarbeitseintrag& record)
{
    if (!acts(ctx, day))
        return 0;
    for (std::size_t i = std::min<std::size_t>(day.MehrarbeitZahl, day.Mehrarbeit.size() - 1); i >= 1; --i) {
        const TMehrarbeitseintrag& r = day.Mehrarbeit[i];
        if (r.Lehrer == record.Lehrer && r.Slot == record.Slot && kindOf(r.Flags) == kindOf(record.Flags))
            return i;
    }
    return 0;
}

std::size_t AddExtraWorkRecord(SubstContext& ctx, TTagesplan& day, const TMehrarbeitseintrag& record, bool count)
{
    if (!acts(ctx, day))
        return 0;
    // A record already listed is refreshed, not counted again. This lets the rebuild run
    // repeatedly over the same day without raising the counters.
    if (const std::size_t i = FindExtraWorkRecord(ctx, day, record)) {
        TMehrarbeitseintrag& r = day.Mehrarbeit[i];
        if (kindOf(r.Flags) != kindOf(record.Flags))
            day.Geaendert = 1;
        constexpr std::uint32_t kTaken = ExtraWorkFlag::KindMask | ExtraWorkFlag::Confirmed;
        // Only the kind and the Confirmed mark are taken over. Plus and Minus stay as stored,
        // since the counters were stepped according to them.
        r.Flags = (r.Flags & ~kTaken) | (record.Flags & kTaken);
        // Class 0 means the caller knows no class, so it must not erase the one already noted.
        if (record.Klasse != 0)
            r.Klasse = record.Klasse;
        return i;
    }
    if (!AppendExtraWorkRecord(ctx, day)) {
        ShowWarning(kExtraWorkListFullMessage);
        return 0;
    }
    day.Geaendert = 1;
    // The append has already raised MehrarbeitZahl, so the count itself is the index of the new
    // record.
    day.Mehrarbeit[day.MehrarbeitZahl] = record;
    if (count)
        countRecord(ctx, day, record, true);
    return day.MehrarbeitZahl;
}

void RemoveExtraWorkRecordCounted(SubstContext& ctx, TTagesplan& day, std::size_t index, bool count)
{
    if (!acts(ctx, day) || index < 1 || index > day.MehrarbeitZahl)
        return;
    // The counters go first, because the removal overwrites the record whose flags and teacher
    // they are read from.
    if (count)
        countRecord(ctx, day, day.Mehrarbeit[index], false);
    removeRecord(day, index);
}

// Index 0 passes as valid because it stands for no record. The index is checked against the
// capacity, not against MehrarbeitZahl; a cleared place fails through its zero teacher and slot.
bool IsValidExtraWorkRecord(const TTagesplan& day, std::size_t index)
{
    if (index < 1)
        return true;
    if (index > kMaxExtraWorkRecords || index >= day.Mehrarbeit.size())
        return false;
    return day.Mehrarbeit[index].Lehrer != 0 && day.Mehrarbeit[index].Slot != 0;
}

// Tests whether a record would collide with another after an edit. A zero slot, flags or teacher
// means unchanged and is filled from the record at index, which itself is left out of the
// comparison. With an index outside the list the values are compared as given.
bool IsDuplicateExtraWorkRecord(const TTagesplan& day, std::size_t index, std::uint16_t slot, std::uint32_t flags,
                                std::uint16_t teacher)
{
    if (index >= 1 && index <= day.MehrarbeitZahl) {
        const TMehrarbeitseintrag& own = day.Mehrarbeit[index];
        if (slot == 0)
            slot = own.Slot;
        if (flags == 0)
            flags = own.Flags;
        if (teacher == 0)
            teacher = own.Lehrer;
    }
    for (std::size_t i = 1; i <= day.MehrarbeitZahl; ++i) {
        const TMehrarbeitseintrag& r = day.Mehrarbeit[i];
        if (i != index && r.Slot == slot && r.Lehrer == teacher && kindOf(r.Flags) == kindOf(flags))
            return true;
    }
    return false;
}

void SortExtraWorkRecords(TTagesplan& day)
{
    if (day.MehrarbeitZahl < 2)
        return;
    // Place 0 holds no record and stays out of the sort. Records with equal slot and teacher keep
    // their order, but record indexes taken before the sort are no longer valid.
    auto first = day.Mehrarbeit.begin() + 1;
    std::stable_sort(first, first + day.MehrarbeitZahl, [](const TMehrarbeitseintrag& a, const TMehrarbeitseintrag& b) {
        return a.Slot != b.Slot ? a.Slot < b.Slot : a.Lehrer < b.Lehrer;
    });
}

void AdjustTeacherMonthCounter(SubstContext& ctx, const TTagesplan& day, std::size_t teacher, MonthCounter kind,
                               bool add)
{
    TMehrarbeitsstatistik* stat = ctx.Statistik;
    const tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    // A day whose file could not be read is never written, nor one over a timetable read short
    // that the planner did not agree to work on, and one read for another day's counts is not
    // the planner's: what they would book would be booked again at each read.
    if (!acts(ctx, day) || !stat || !t || !t->StatistikVerknuepft ||
        (day.Zustand & (DayState::Frozen | DayState::Unreadable | DayState::ReadForCounts)) ||
        (t->incomplete && !t->incompleteAccepted))
        return;
    if (teacher >= t->Lehrerzeilen.size())
        return;
    const std::size_t column = GetStatisticsMonthColumn(ctx, *stat, day.Datum, true);
    const std::size_t row = t->Lehrerzeilen[teacher];
    // Column 0 is the running sum and row 0 means no statistics row, so neither may be booked as
    // if it were a month or a teacher.
    if (column == 0 || row == 0 || row > stat->LehrerZahl)
        return;
    // Noted only after all checks have passed, so that taking back reverses just the bookings that
    // really reached the counters.
    if (day.recordingBookings)
        day.loadBookings.push_back({static_cast<std::uint16_t>(teacher), static_cast<std::uint8_t>(kind), add});
    TStatistikLehrer& r = stat->Lehrer[row];
    auto& values = kind == MonthCounter::Plus ? r.Plus : kind == MonthCounter::Minus ? r.Minus : r.Aufsichten;
    stepCounter(values[column], add);
    // Element 0 moves with every month column and so holds the sum over the months.
    stepCounter(values[0], add);
    // The current-month counters run up to the working date only.
    if (day.Datum <= ctx.Arbeitsdatum && GetFirstOfMonth(day.Datum) == GetFirstOfMonth(ctx.Arbeitsdatum))
        stepCounter(kind == MonthCounter::Plus ? r.PlusAktuell : kind == MonthCounter::Minus ? r.MinusAktuell
                                                                                            : r.AufsichtenAktuell,
                    add);
}

// Reverses, last one first, what was booked while recordingBookings was set. Each step passes the
// checks of AdjustTeacherMonthCounter again, so the day's state, its timetable and the working
// date must still be as they were at booking.
void TakeBackLoadBookings(SubstContext& ctx, const TTagesplan& day)
{
    // The list is moved out and recording switched off before the replay; otherwise the reversals
    // would be noted as new bookings in the list being worked through.
    const std::vector<DayBooking> made = std::move(day.loadBookings);
    day.loadBookings.clear();
    day.recordingBookings = false;
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        AdjustTeacherMonthCounter(ctx, day, it->teacher, static_cast<MonthCounter>(it->kind), !it->add);
}

// Sorts an entry into one of three bookings: supervision counter, plus record or exam counter. The
// order decides: an exam entry marked as extra work becomes a plus record and leaves the exam
// counter alone. `count` governs only the record's counters; the supervision and exam counters are
// stepped regardless.
void BookEntryExtraWork(SubstContext& ctx, TTagesplan& day, std::size_t index, bool add, bool count)
{
    if (!acts(ctx, day) || index < 1 || index > day.EintragZahl)
        return;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.Vertreter == 0 || e.has(EntryFlag::Absence) || e.has(EntryFlag::WholeSchool))
        return;
    // A covered supervision counts as a supervision only, whatever marks the entry carries:
    // the rebuild of the day's extra work derives no plus hour from it, so a record booked
    // here would be taken back at the day's next load.
    if (e.has(EntryFlag::Supervision) && !e.has(EntryFlag::Exam)) {
        AdjustTeacherMonthCounter(ctx, day, e.Vertreter, MonthCounter::Supervision, add);
        return;
    }
    if (e.has(EntryFlag::ExtraWork) || e.kind() == EntryKind::AnstelleKlasse) {
        TMehrarbeitseintrag r;
        r.Lehrer = e.Vertreter;
        r.Slot = static_cast<std::uint8_t>(e.Slot);
        r.Klasse = e.Klasse;
        r.Flags = ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute;
        if (add) {
            if (e.kind() == EntryKind::AnstelleKlasse) {
                // A lesson in place of another class counts only when cancelled lessons are
                // offset, unless the entry was booked as paid extra work anyway.
                if (!ctx.Optionen.MitMeMinus && !e.has(EntryFlag::ExtraWork))
                    return;
                r.Flags |= ExtraWorkFlag::InsteadOfClass;
            }
            AddExtraWorkRecord(ctx, day, r, count);
        } else {
            // Taking back does not ask for the offset option, so a record booked before the option
            // was switched off is still found and removed.
            RemoveExtraWorkRecordCounted(ctx, day, FindExtraWorkRecord(ctx, day, r), count);
        }
        return;
    }
    if (e.has(EntryFlag::Exam)) {
        // Exam supervisions have their own counter and never count as substitutions.
        bookExamSupervision(ctx, day, e.Vertreter, add);
        return;
    }
    if (e.has(EntryFlag::Supervision))
        AdjustTeacherMonthCounter(ctx, day, e.Vertreter, MonthCounter::Supervision, add);
}

// Takes back the minus hour of the entry's absent teacher. Kind, teacher and slot suffice for the
// lookup; whether a minus is given back to the counter follows from the flags of the record found.
void RemoveCancelledLessonRecord(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    if (!acts(ctx, day) || index < 1 || index > day.EintragZahl)
        return;
    const TVertretungseintrag& e = day.Eintraege[index];
    constexpr std::uint32_t kNot = EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision |
                                   EntryFlag::SpecialHour;
    if (e.Lehrer == 0 || (e.Flags & kNot))
        return;
    TMehrarbeitseintrag r;
    r.Lehrer = e.Lehrer;
    r.Slot = static_cast<std::uint8_t>(e.Slot);
    r.Flags = ExtraWorkFlag::KindLostLesson;
    RemoveExtraWorkRecordCounted(ctx, day, FindExtraWorkRecord(ctx, day, r), true);
}

// Books a lost lesson for the teacher replaced by the entry and returns the record's index, or 0.
// The teacher must be available, have a lesson in the slot and otherwise be free: who is absent or
// already substituting elsewhere gets no minus here.
std::size_t BookTeacherMinusHour(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    if (!acts(ctx, day) || !day.Plan || index < 1 || index > day.EintragZahl)
        return 0;
    const TVertretungseintrag& e = day.Eintraege[index];
    constexpr std::uint32_t kNot = EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision |
                                   EntryFlag::SpecialHour;
    if (e.Lehrer == 0 || (e.Flags & kNot) || e.Vertreter == e.Lehrer)
        return 0;
    if (!IsTeacherAvailableForEntry(ctx, day, e.Lehrer, index))
        return 0;
    const int unit = FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot);
    if (unit <= 0)
        return 0;
    std::size_t own = 0;
    if (GetTeacherStatusByTimes(ctx, day, GetEntryTimeGrid(day, index), e.Lehrer, own, e.VonDatum, e.BisDatum,
                                e.Slot) != TeacherStatus::Free)
        return 0;
    if (!ctx.Optionen.MitMeMinus)
        return 0;
    // The status call may have filled `own` with the entry it found. Only without one is the
    // matching entry searched, since the relocation must be read from the entry that concerns this
    // lesson.
    if (own == 0)
        own = FindMatchingEntry(day, e);
    // A lesson moved to another slot is still given, so it costs its teacher nothing.
    if (own != 0 && day.Eintraege[own].VerlegtNach != 0)
        return 0;
    TMehrarbeitseintrag r;
    r.Lehrer = e.Lehrer;
    r.Slot = static_cast<std::uint8_t>(e.Slot);
    r.Klasse = day.Plan->unit(static_cast<std::size_t>(unit))->Klasse;
    r.Flags = ExtraWorkFlag::Minus | ExtraWorkFlag::KindLostLesson;
    return AddExtraWorkRecord(ctx, day, r, true);
}

// Collects over all entries for the teacher's slot: 2 for a moved lesson, 1 when the teacher stays
// as own substitute, 256 when someone else or nobody takes it, and 4 in addition for supervisions
// and special hours. The rebuild tests for exactly 256, so a second entry that adds 1 makes 257
// and no longer counts as a plain loss.
std::uint32_t GetTeacherEntryFlagsInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t slot,
                                         std::size_t teacher)
{
    (void)ctx;
    if (!day.Plan || teacher == 0)
        return 0;
    const tdaten2& plan = *day.Plan;
    std::uint32_t bits = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.isAbsence() || e.Slot != slot || e.Lehrer != teacher)
            continue;
        const bool duty = e.has(EntryFlag::Supervision);
        // For a supervision entry Klasse is an index into the plan's Aufsichten, not a class,
        // hence the range check before the access.
        if (duty && !(e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl && plan.Aufsichten[e.Klasse].Lage == 1))
            continue;
        bits |= e.VerlegtNach != 0 ? 2u : e.Vertreter == teacher ? 1u : 256u;
        if (duty || e.has(EntryFlag::SpecialHour))
            bits |= 4u;
    }
    return bits;
}

// True when an absence of mode 0 or 1 covers the class in the slot. Both output flags start true
// and are only ever cleared, so they also stay true when no absence applies; read them together
// with the result. Modes 1 and 0 together give covered, with allMode1 false.
bool GetClassAbsenceCoverage(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot,
                             bool& allFromMode3, bool& allMode1)
{
    allFromMode3 = true;
    allMode1 = true;
    if (!day.Plan || slot == 0 || slot > kMaxSlots)
        return false;
    const tdaten2& plan = *day.Plan;
    const tkla2* c = plan.schoolClass(klasse);
    // Pseudo classes (teacher absences do not reach them) only count absences of the class itself.
    const bool onlyWithoutTeacher = c && (c->Klassenflags & 0x8000);
    const std::size_t period = plan.SlotStunde[slot];
    const bool permanent = IsPermanentPlan(ctx, day);
    bool covered = false;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& a = day.Eintraege[i];
        if (!a.isAbsence() || a.has(EntryFlag::NoClassAbsence) || a.has(EntryFlag::Excluded))
            continue;
        if (a.Klasse != klasse && !a.has(EntryFlag::WholeSchool))
            continue;
        if (a.Klasse == 0 && !a.has(EntryFlag::WholeSchool))
            continue;
        const unsigned mode = a.classAbsenceMode();
        if (mode == 3 || (onlyWithoutTeacher && a.Lehrer != 0))
            continue;
        // The period mask is tested only for dated days; on a permanent plan an absence counts
        // here whatever its mask.
        if (!permanent && !IsMaskedPeriodOnDay(day, period, a.Stundenmaske))
            continue;
        if (mode < 3)
            allFromMode3 = false;
        if (mode != 1)
            allMode1 = false;
        if (mode <= 1)
            covered = true;
    }
    return covered;
}

// True when every class of the unit that has a lesson in this slot is covered. Classes without one
// are skipped, and `any` keeps a unit with no such class from passing as absent. The flags are
// combined with and, so one class can clear them for the unit.
bool AreUnitClassesAbsentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot,
                                bool& allFromMode3, bool& allMode1)
{
    allFromMode3 = true;
    allMode1 = true;
    if (!day.Plan || !day.Plan->unit(unit))
        return false;
    TKlassenliste classes;
    CollectLessonClasses(ctx, day, unit, classes, false, 0, 0, 0);
    bool all = true, any = false;
    for (std::size_t k = 1; k <= classes.Anzahl; ++k) {
        const std::size_t klasse = classes.Klassen[k];
        if (FindClassLessonInSlot(ctx, day, klasse, slot) <= 0)
            continue;
        any = true;
        bool mode3 = true, mode1 = true;
        if (!GetClassAbsenceCoverage(ctx, day, klasse, slot, mode3, mode1))
            all = false;
        allFromMode3 = allFromMode3 && mode3;
        allMode1 = allMode1 && mode1;
    }
    return any && all;
}

namespace {

bool isUnitClass(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t klasse)
{
    TKlassenliste classes;
    CollectLessonClasses(ctx, day, unit, classes, false, 0, 0, 0);
    for (std::size_t k = 1; k <= classes.Anzahl; ++k)
        if (classes.Klassen[k] == klasse)
            return true;
    return false;
}

// The records one teacher's slot yields; at most a minus and a plus record.
void rebuildTeacherSlot(SubstContext& ctx, TTagesplan& day, std::size_t teacher, std::size_t slot, bool count)
{
    using namespace ExtraWorkFlag;
    const tdaten2& plan = *day.Plan;
    const int u = FindTeacherLessonInSlot(ctx, day, teacher, slot);
    const bool ownLesson = u > 0;
    const std::size_t unit = ownLesson ? static_cast<std::size_t>(u) : 0;
    const std::uint16_t unitClass = ownLesson ? plan.unit(unit)->Klasse : 0;
    bool allFromMode3 = true, allMode1 = true;
    const bool allAway = ownLesson && AreUnitClassesAbsentInSlot(ctx, day, unit, slot, allFromMode3, allMode1);
    std::size_t entry = 0;
    const int status = GetTeacherSlotStatus(ctx, day, teacher, slot, entry, 0, 0);
    // A teacher whose lesson was cancelled may have no entry from the status call; the entry for
    // the own lesson is then needed to see its kind.
    if (entry == 0 && ownLesson) {
        TVertretungseintrag own;
        own.Slot = static_cast<std::uint16_t>(slot);
        own.Lehrer = static_cast<std::uint16_t>(teacher);
        entry = FindMatchingEntry(day, own);
    }
    const TVertretungseintrag* e = entry ? &day.Eintraege[entry] : nullptr;
    const EntryKind comment = e ? e->kind() : EntryKind::None;
    const bool plannedPlus = IsPlannedExtraHour(ctx, day, teacher, slot);
    const bool plannedMinus = IsPlannedMinusHour(ctx, day, teacher, slot);
    const bool offset = ctx.Optionen.MitMeMinus;

    auto add = [&](std::uint16_t klasse, std::uint32_t flags) {
        TMehrarbeitseintrag r;
        r.Lehrer = static_cast<std::uint16_t>(teacher);
        r.Slot = static_cast<std::uint8_t>(slot);
        r.Klasse = klasse;
        // Confirmed protects the record from the sweep at the end of RebuildDayExtraWork. For a
        // record already there, adding it does little more than set this mark.
        r.Flags = flags | Confirmed;
        AddExtraWorkRecord(ctx, day, r, count);
    };

    if (offset && ownLesson) {
        const bool lost = (allAway && allMode1) || GetTeacherEntryFlagsInSlot(ctx, day, slot, teacher) == 256u;
        if (lost) {
            // A loss is plain when the teacher is not substituting, or substitutes a class outside
            // the own unit without a Schulaufgabe. It then costs a minus unless the hour was a
            // planned plus, which simply lapses. In the remaining cases only AnstelleKlasse gives
            // a minus, balanced by the plus record added below.
            const bool plainCase = (status == TeacherStatus::Substitutes && e && !isUnitClass(ctx, day, unit, e->Klasse) &&
                                    comment != EntryKind::Schulaufgabe) ||
                                   (status == TeacherStatus::Substitutes && !e) ||
                                   (status != TeacherStatus::Substitutes && status != TeacherStatus::SubstitutesDuty);
            const bool give = plainCase ? !plannedPlus : comment == EntryKind::AnstelleKlasse;
            if (give)
                add(unitClass, Minus | KindLostLesson);
        }
    }

    const bool teaches = status == TeacherStatus::Teaches || status == TeacherStatus::TeachesVertFach;
    if (ownLesson && teaches) {
        if (plannedPlus)
            add(unitClass, Plus | KindSubstitute | PlannedHourHeld);
    } else if (ownLesson && status == TeacherStatus::Substitutes && e) {
        if (e->has(EntryFlag::ExtraWork))
            add(e->Klasse, Plus | KindSubstitute);
        else if (offset && !(allAway && comment == EntryKind::Statt) && comment == EntryKind::AnstelleKlasse)
            add(e->Klasse, Plus | KindSubstitute | InsteadOfClass);
    } else if (!ownLesson && status == TeacherStatus::Substitutes && e) {
        // A planned minus hour used for a substitution goes into the same record as the plus. Both
        // counters rise by one and the teacher's balance stays the same.
        const std::uint32_t minus = plannedMinus ? (Minus | KindLostLesson) : 0u;
        if (offset && comment == EntryKind::AnstelleKlasse)
            add(e->Klasse, Plus | KindSubstitute | InsteadOfClass | minus);
        else if (e->has(EntryFlag::ExtraWork))
            add(e->Klasse, Plus | KindSubstitute | minus);
        else if (comment == EntryKind::Statt &&
                 IsPlannedExtraHour(ctx, day, teacher, RelocationReference::slotOf(e->VerlegtVon)))
            add(e->Klasse, Plus | KindSubstitute | PlannedHourHeld);
    } else if (!ownLesson && status != TeacherStatus::Substitutes && plannedMinus) {
        // Without an own lesson there is no class to name, so the record carries class 0.
        add(0, Minus | KindLostLesson);
    }
}

} // namespace

// Works by mark and sweep: each teacher's slot confirms or adds the records it yields, then
// derived records left unconfirmed are removed. On a day without school nothing is confirmed, so
// all derived records go and only those entered by hand remain.
void RebuildDayExtraWork(SubstContext& ctx, TTagesplan& day, bool count)
{
    if (!acts(ctx, day) || !day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    if (day.Wochentag == 0 || day.Wochentag > plan.TageZahl)
        return;
    if (IsSchoolDay(ctx, day.Datum)) {
        for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
            const std::size_t slot = plan.slotAt(day.Wochentag, p);
            if (slot == 0)
                continue;
            // A teacher absent in the slot yields no record, so an earlier derived one is dropped
            // by the sweep.
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
                if (IsTeacherFreeOfAbsenceInSlot(ctx, day, t, slot, 0, 0))
                    rebuildTeacherSlot(ctx, day, t, slot, count);
        }
    }
    // Whatever the entries no longer confirm goes; records entered by hand are never touched.
    for (std::size_t i = day.MehrarbeitZahl; i >= 1; --i) {
        TMehrarbeitseintrag& r = day.Mehrarbeit[i];
        const bool derived = kindOf(r.Flags) != ExtraWorkFlag::KindManual;
        if (derived && !(r.Flags & ExtraWorkFlag::Confirmed))
            RemoveExtraWorkRecordCounted(ctx, day, i, count);
        else
            r.Flags &= ~ExtraWorkFlag::Confirmed;
    }
}

void ExtraWorkHooks::BookEntryExtraWork(SubstContext& ctx, TTagesplan& day, std::size_t index, bool remove)
{
    // The hook says `remove` where the function says `add`, hence the negation. The namespace
    // prefix is needed because the method of the same name hides the free function.
    korva::BookEntryExtraWork(ctx, day, index, !remove, true);
}

// Takes back the counters only; the record itself stays in the day's list, and removing it is left
// to the caller.
void ExtraWorkHooks::UnbookExtraWorkRecord(SubstContext& ctx, TTagesplan& day, std::size_t record)
{
    if (acts(ctx, day) && record >= 1 && record <= day.MehrarbeitZahl)
        countRecord(ctx, day, day.Mehrarbeit[record], false);
}

void ExtraWorkHooks::RemoveCancelledLessonRecord(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    korva::RemoveCancelledLessonRecord(ctx, day, index);
}

void ExtraWorkHooks::FinishLoadedDay(SubstContext& ctx, TTagesplan& day, bool /*bookkeeping*/)
{
    if (StatisticsFile)
        ReadDayClassCounters(ctx, day, *StatisticsFile);
}

void ExtraWorkHooks::UpdateStatisticsFromDay(SubstContext& ctx, TTagesplan& day)
{
    if (StatisticsFile)
        UpdateDayStatistics(ctx, day, *StatisticsFile);
}

} // namespace korva
