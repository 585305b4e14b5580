/*
 * Answers questions about an exam plan and carries one exam day into the day record of its date.
 * ApplyExamDayToDayPlan works in a fixed order: class absences, room absences, clashes with other
 * room absences, supervision entries, removal of leftover positions, and last a refresh of the
 * whole day. The steps find what an earlier run wrote through FindEntryByPattern, so a repeated
 * run updates entries instead of doubling them. Day, exam, class, room and entry numbers count
 * from 1, and 0 means none.
 */
#include "substdata/exam_days.h"

#include "plandata/auswahlmenge.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "substdata/absence_processing.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/exam_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <limits>

namespace korva {
namespace {

// Highest supervisor position that gets an entry. RefreshExamSupervisors reads back positions 1 to
// 9, so the two limits have to change together.
constexpr std::size_t kMaxEntryPositions = 9;
// The literal is split because a hex escape swallows all hex digits after it, and the f that
// follows is one.
const char* const kExamText = "Pr\xFC" "fung";

// Turns 1-based numbers into a borrowed pointer; a number outside the plan or an empty day gives
// null, which the callers report as false.
const TPruefungseintrag* examEntryAt(const tpruefung& plan, std::size_t day, std::size_t exam)
{
    if (day < 1 || day > plan.Tage.size() || !plan.Tage[day - 1])
        return nullptr;
    const TPruefungstag& d = *plan.Tage[day - 1];
    if (exam < 1 || exam > d.Pruefungen.size())
        return nullptr;
    return d.Pruefungen[exam - 1].get();
}

// The range is cut to 1..kExamPeriods, so an empty range, such as the one after the last period,
// counts as having no positions.
bool noPositions(const TPruefungseintrag& exam, std::size_t first, std::size_t last)
{
    for (std::size_t p = std::max<std::size_t>(first, 1); p <= std::min(last, kExamPeriods); ++p)
        for (std::size_t k = 1; k <= kExamPositions; ++k)
            if (exam.Aufsichten[p][k] != 0)
                return false;
    return true;
}

bool readSetting(const SubstContext& ctx, const char* key)
{
    // Without an ini file the setting counts as off.
    return ctx.VertretIni && ctx.VertretIni->ReadBool("Pruefung", key, false);
}

void setExamComment(TVertretungseintrag& e, const char* text)
{
    // The old kind has to be cleared first, or its bits would mix with the new ones; the other
    // flags stay as they are.
    e.Flags = (e.Flags & ~EntryFlag::KindMask) | kindBits(EntryKind::Pruefung);
    e.Kommentar = text;
}

} // namespace

bool AreExamDaysOnSamePlan(const SubstContext& ctx, const tpruefung& plan)
{
    if (plan.Tage.size() < 2)
        return true;
    // Differences outside these four bits do not count against the plan.
    constexpr int kRelevant =
        PlanDifference::RoomCount | PlanDifference::RoomName | PlanDifference::SlotCount | PlanDifference::SlotPlace;
    // A day without timetable gets an index no timetable has.
    auto timetableOf = [](const TPruefungstag* d) {
        return d && d->PlanIndex >= 0 ? static_cast<std::size_t>(d->PlanIndex) : std::numeric_limits<std::size_t>::max();
    };
    // Comparing each later day with the first is enough, since days that agree with the first also
    // agree with each other here.
    const std::size_t first = timetableOf(plan.Tage[0].get());
    for (std::size_t i = 1; i < plan.Tage.size(); ++i)
        // A missing timetable cannot be shown to agree.
        if (CompareTimetableStructure(ctx, first, timetableOf(plan.Tage[i].get())) & kRelevant)
            return false;
    return true;
}

bool HasNoSupervisorsBeforePeriod(const tpruefung& plan, std::size_t day, std::size_t exam, std::size_t period)
{
    const TPruefungseintrag* e = examEntryAt(plan, day, exam);
    // The test for period <= 1 also keeps period - 1 from wrapping at 0, which would turn the
    // range into all periods.
    return e && (period <= 1 || noPositions(*e, 1, period - 1));
}

bool HasNoSupervisorsAfterPeriod(const tpruefung& plan, std::size_t day, std::size_t exam, std::size_t period)
{
    const TPruefungseintrag* e = examEntryAt(plan, day, exam);
    return e && noPositions(*e, period + 1, kExamPeriods);
}

bool HasExamDaysOutsideRange(const tpruefung& plan, std::int32_t from, std::int32_t to)
{
    // Both bounds belong to the range, and a day with no supervisors per room is ignored whatever
    // its date.
    return std::any_of(plan.Tage.begin(), plan.Tage.end(), [&](const std::unique_ptr<TPruefungstag>& d) {
        return d && d->AufsichtenProRaum > 0 && (d->Datum < from || d->Datum > to);
    });
}

std::size_t FindEntryByPattern(const TTagesplan& day, const TVertretungseintrag& pattern)
{
    // Zero in the pattern means "any value", so a duty searched without a substitute is still
    // found after one was assigned.
    auto agrees = [](std::uint32_t have, std::uint32_t want) { return want == 0 || have == want; };
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        // The record type bits have no such wildcard: they must be equal, even when the pattern
        // has none of them set.
        if (!agrees(e.Slot, pattern.Slot) || !agrees(e.Lehrer, pattern.Lehrer) ||
            !agrees(e.Vertreter, pattern.Vertreter) || !agrees(e.Klasse, pattern.Klasse) ||
            !agrees(e.Raum, pattern.Raum) ||
            (e.Flags & EntryFlag::RecordTypeMask) != (pattern.Flags & EntryFlag::RecordTypeMask))
            continue;
        // Absences are matched without their period mask, so an exam absence is found again after
        // the exam periods changed. In other entries Stundenmaske can hold the supervisor position
        // and helps to tell them apart.
        if (!pattern.isAbsence() &&
            (!agrees(e.Stundenmaske, pattern.Stundenmaske) || !agrees(e.Vertretungsraum, pattern.Vertretungsraum)))
            continue;
        return i;
    }
    return 0;
}

void ApplyExamDayToDayPlan(SubstContext& ctx, const tpruefung& plan, std::int32_t date,
                           std::vector<std::string>* messages)
{
    DayHandle held = GetDayPlan(ctx, date);
    if (!held || !held->Plan)
        return;
    TTagesplan& day = *held;
    const tdaten2& timetable = *day.Plan;
    // The weekday is used below to look up slots, so a day outside the timetable's week is left
    // alone.
    if (day.Wochentag < 1 || day.Wochentag > timetable.TageZahl)
        return;
    const std::size_t found = FindExamDay(plan, date);
    // With no exam day on the date the entries are not rewritten, but the refresh and the change
    // mark at the end still happen.
    if (found != 0 && plan.Tage[found - 1]) {
        const TPruefungstag& exams = *plan.Tage[found - 1];
        // Bit p stands for period p: exams in periods 2 and 3 give 4 + 8 = 12.
        const auto examMask = static_cast<std::uint32_t>(exams.Pruefungsstunden);

        // Free classes are away for the exam periods, other exam absences of classes go.
        TVertretungseintrag absence;
        ResetDayEntry(ctx, absence);
        absence.Flags = EntryFlag::ExamAbsence | kindBits(EntryKind::Pruefung);
        absence.Kommentar = kExamText;
        // The setting widens the absence from the exam periods to all 32 bits of the mask.
        absence.Stundenmaske = readSetting(ctx, "AlleStunden") ? 0xFFFFFFFFu : examMask;
        for (std::size_t c = 1; c <= timetable.KlassenZahl; ++c) {
            TVertretungseintrag pattern = absence;
            pattern.Klasse = static_cast<std::uint16_t>(c);
            // The search is repeated for each class because adding or deleting an entry can move
            // the others, so no index may be kept across rounds.
            const std::size_t i = FindEntryByPattern(day, pattern);
            if (IsSetMember(c, exams.FreieKlassen)) {
                if (i != 0) {
                    setExamComment(day.Eintraege[i], kExamText);
                    day.Eintraege[i].Stundenmaske = pattern.Stundenmaske;
                } else {
                    AddAbsenceEntry(ctx, day, pattern, false);
                }
            } else if (i != 0) {
                DeleteDayEntry(ctx, day, i);
            }
        }

        // Exam rooms are taken for the exam periods.
        TVertretungseintrag roomAbsence = absence;
        roomAbsence.Stundenmaske = readSetting(ctx, "AlleStundenR") ? 0xFFFFFFFFu : examMask;
        for (std::size_t r = 1; r <= timetable.RaeumeZahl; ++r) {
            TVertretungseintrag pattern = roomAbsence;
            pattern.Raum = static_cast<std::uint16_t>(r);
            const std::size_t i = FindEntryByPattern(day, pattern);
            // If several exams share a room, FindExamInDay returns the last of them, and its text
            // is the one used.
            const std::size_t exam = FindExamInDay(exams, static_cast<std::int32_t>(r));
            if (exam == 0) {
                if (i != 0)
                    DeleteDayEntry(ctx, day, i);
                continue;
            }
            const std::string& text = exams.Pruefungen[exam - 1]->Text;
            if (i == 0) {
                pattern.Kommentar2 = text;
                AddAbsenceEntry(ctx, day, pattern, false);
            } else {
                TVertretungseintrag& e = day.Eintraege[i];
                setExamComment(e, kExamText);
                e.Stundenmaske = pattern.Stundenmaske;
                // A second comment that is already there is kept; the exam text fills it only when
                // it is empty.
                if (e.Kommentar2.empty())
                    e.Kommentar2 = text;
            }
        }
        // Other absences of an exam room may not claim its exam periods.
        for (const auto& exam : exams.Pruefungen) {
            // The room's own exam absence, written just above, serves as the reference for the
            // overlap search.
            TVertretungseintrag pattern = roomAbsence;
            pattern.Raum = static_cast<std::uint16_t>(exam->Raum);
            const std::size_t own = FindEntryByPattern(day, pattern);
            if (own == 0)
                continue;
            // Each round corrects one overlap; the guard ends the loop if an overlap persists
            // after its correction. Entries are changed but not removed here, so `own` keeps its
            // meaning.
            for (std::size_t guard = 0; guard <= day.EintragZahl; ++guard) {
                const std::size_t j = FindOverlappingRoomAbsence(ctx, day, own);
                if (j == 0)
                    break;
                TVertretungseintrag& other = day.Eintraege[j];
                // An absence that also names a class or teacher must go on for them, so it loses
                // just the room. A pure room absence loses the exam periods: mask 14 (periods 1 to
                // 3) against 12 leaves 2, period 1.
                if (other.Klasse != 0 || other.Lehrer != 0)
                    other.Raum = 0;
                else
                    other.Stundenmaske &= ~pattern.Stundenmaske;
                if (messages) {
                    const TRaum* room = timetable.room(static_cast<std::size_t>(exam->Raum));
                    messages->push_back("Wegen \xDC" "berschneidung musste die Nichtverf\xFC" "gbarkeit des Raums " +
                                        (room ? room->Kuerzel.str() : std::string()) + " korrigiert werden.");
                }
            }
        }

        // One exam-supervision entry for each supervisor position.
        TVertretungseintrag duty;
        ResetDayEntry(ctx, duty);
        duty.Flags = EntryFlag::Exam | EntryFlag::NotPrinted | EntryFlag::Nachtrag | kindBits(EntryKind::Pruefung);
        for (const auto& exam : exams.Pruefungen) {
            const char* text = exam->Text.empty() ? kExamText : exam->Text.c_str();
            // A negative number of supervisors becomes 0 before the cast, which would otherwise
            // make it huge.
            const std::size_t positions = std::min<std::size_t>(
                static_cast<std::size_t>(std::max(exam->Aufsichtszahl, 0)), kMaxEntryPositions);
            for (std::size_t p = 1; p <= std::min<std::size_t>(timetable.StundenProTag, kExamPeriods); ++p) {
                if (!(examMask >> p & 1u))
                    continue;
                const std::size_t slot = timetable.slotAt(day.Wochentag, p);
                if (slot == 0)
                    continue;
                const bool before = static_cast<std::uint32_t>(exams.PauseVor) >> p & 1u;
                const bool after = static_cast<std::uint32_t>(exams.PauseNach) >> p & 1u;
                for (std::size_t k = 1; k <= positions; ++k) {
                    if (!(exam->Aufsichten[p][k] & ExamPosition::Exists))
                        continue;
                    TVertretungseintrag pattern = duty;
                    pattern.Slot = static_cast<std::uint16_t>(slot);
                    pattern.Vertretungsraum = static_cast<std::uint16_t>(exam->Raum);
                    // For a supervision entry this field carries the position number, not a mask
                    // of periods; together with slot and room it identifies the entry.
                    pattern.Stundenmaske = static_cast<std::uint32_t>(k);
                    auto breaks = [&](TVertretungseintrag& e) {
                        // Both flags are cleared before they are set, so a break withdrawn in the
                        // exam plan also disappears from an existing entry.
                        e.Flags &= ~(EntryFlag::BreakBeforeExcluded | EntryFlag::BreakAfterExcluded);
                        if (before)
                            e.Flags |= EntryFlag::BreakBeforeExcluded;
                        if (after)
                            e.Flags |= EntryFlag::BreakAfterExcluded;
                    };
                    if (const std::size_t i = FindEntryByPattern(day, pattern); i != 0) {
                        breaks(day.Eintraege[i]);
                        // An entry whose kind has since been changed keeps its own comment.
                        if (day.Eintraege[i].kind() == EntryKind::Pruefung)
                            day.Eintraege[i].Kommentar = text;
                    } else {
                        breaks(pattern);
                        pattern.Kommentar = text;
                        AddSubstitutionEntry(ctx, day, pattern);
                    }
                }
            }
        }

        // Positions whose exam room or number is gone.
        for (std::size_t i = day.EintragZahl; i >= 1; --i) {
            if (i > day.EintragZahl)
                continue;
            const TVertretungseintrag& e = day.Eintraege[i];
            if (!e.has(EntryFlag::Exam) || e.isAbsence())
                continue;
            const std::size_t exam = FindExamInDay(exams, e.Vertretungsraum);
            // With two supervisors planned, positions 1 and 2 stay and an entry for position 3 is
            // removed.
            if (exam != 0 && e.Stundenmaske <= static_cast<std::uint32_t>(std::max(exams.Pruefungen[exam - 1]->Aufsichtszahl, 0)))
                continue;
            std::size_t k = i;
            // A relocated entry has a counterpart that must be brought in line before the
            // deletion. The call can change k, and 0 means there is nothing left to delete.
            if (e.kind() == EntryKind::Statt) {
                SyncRelocationCounterpart(ctx, day, k, false, false);
                if (k == 0)
                    continue;
            }
            DeleteDayEntry(ctx, day, k);
            // Continues below the entry just deleted, with the index held within the shortened
            // list.
            i = std::min<std::size_t>(k, day.EintragZahl + 1);
        }
    }
    std::string ignored;
    RefreshDayFromAbsences(ctx, day, ignored, false);
    held.markChanged();
}

} // namespace korva
