#include "substdata/extra_work.h"

#include "plandata/kn_io.h"
#include "substdata/day_records.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <climits>

namespace korva {

const char* const kExtraWorkListFullMessage =
    "Maximalzahl f\xFCr Mehrarbeitseintr\xE4ge des Tages erreicht!\r\nDie Mehrarbeit wurde nicht gebucht.";

namespace {

constexpr std::uint16_t kCommentInsteadOfClass = 5; // "anstelle Klasse "

bool acts(const SubstContext& ctx, const TTagesplan& day)
{
    return ctx.isSubstitutionPlanner() && !IsPermanentPlan(ctx, day);
}

std::uint32_t kindOf(std::uint32_t flags) { return flags & ExtraWorkFlag::KindMask; }

void bump(std::int16_t& v, bool add)
{
    const int n = v + (add ? 1 : -1);
    v = static_cast<std::int16_t>(std::clamp(n, -32768, 32767));
}

void countRecord(SubstContext& ctx, const TTagesplan& day, const TMehrarbeitseintrag& r, bool add)
{
    if (r.Flags & ExtraWorkFlag::Plus)
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, MonthCounter::Plus, add);
    if (r.Flags & ExtraWorkFlag::Minus)
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, MonthCounter::Minus, add);
}

void removeRecord(TTagesplan& day, std::size_t index)
{
    for (std::size_t i = index; i < day.MehrarbeitZahl; ++i)
        day.Mehrarbeit[i] = day.Mehrarbeit[i + 1];
    day.Mehrarbeit[day.MehrarbeitZahl--] = TMehrarbeitseintrag{};
    day.Geaendert = 1;
}

} // namespace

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
    if (const std::size_t i = FindExtraWorkRecord(ctx, day, record)) {
        TMehrarbeitseintrag& r = day.Mehrarbeit[i];
        if (kindOf(r.Flags) != kindOf(record.Flags))
            day.Geaendert = 1;
        constexpr std::uint32_t kTaken = ExtraWorkFlag::KindMask | ExtraWorkFlag::Confirmed;
        r.Flags = (r.Flags & ~kTaken) | (record.Flags & kTaken);
        if (record.Klasse != 0)
            r.Klasse = record.Klasse;
        return i;
    }
    if (!AppendExtraWorkRecord(ctx, day)) {
        ShowWarning(kExtraWorkListFullMessage);
        return 0;
    }
    day.Geaendert = 1;
    day.Mehrarbeit[day.MehrarbeitZahl] = record;
    if (count)
        countRecord(ctx, day, record, true);
    return day.MehrarbeitZahl;
}

void RemoveExtraWorkRecordCounted(SubstContext& ctx, TTagesplan& day, std::size_t index, bool count)
{
    if (!acts(ctx, day) || index < 1 || index > day.MehrarbeitZahl)
        return;
    if (count)
        countRecord(ctx, day, day.Mehrarbeit[index], false);
    removeRecord(day, index);
}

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
    if (!acts(ctx, day) || !stat || !t || !t->StatistikVerknuepft || (day.Zustand & DayState::Frozen))
        return;
    if (teacher >= t->Lehrerzeilen.size())
        return;
    const std::size_t column = GetStatisticsMonthColumn(*stat, day.Datum, true);
    const std::size_t row = t->Lehrerzeilen[teacher];
    if (column == 0 || row == 0 || row > stat->LehrerZahl)
        return;
    TStatistikLehrer& r = stat->Lehrer[row];
    auto& values = kind == MonthCounter::Plus ? r.Plus : kind == MonthCounter::Minus ? r.Minus : r.Aufsichten;
    bump(values[column], add);
    bump(values[0], add);
}

void BookEntryExtraWork(SubstContext& ctx, TTagesplan& day, std::size_t index, bool add, bool count)
{
    if (!acts(ctx, day) || index < 1 || index > day.EintragZahl)
        return;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.Vertreter == 0 || e.has(EntryFlag::Absence) || e.has(EntryFlag::WholeSchool))
        return;
    if (e.has(EntryFlag::ExtraWork) || e.kind() == kCommentInsteadOfClass) {
        TMehrarbeitseintrag r;
        r.Lehrer = e.Vertreter;
        r.Slot = static_cast<std::uint8_t>(e.Slot);
        r.Klasse = e.Klasse;
        r.Flags = ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute;
        if (add) {
            if (e.kind() == kCommentInsteadOfClass) {
                // A lesson in place of another class counts only when cancelled lessons are
                // offset, unless the entry was booked as paid extra work anyway.
                if (!ctx.Optionen.MitMeMinus && !e.has(EntryFlag::ExtraWork))
                    return;
                r.Flags |= ExtraWorkFlag::InsteadOfClass;
            }
            AddExtraWorkRecord(ctx, day, r, count);
        } else {
            RemoveExtraWorkRecordCounted(ctx, day, FindExtraWorkRecord(ctx, day, r), count);
        }
        return;
    }
    if (e.has(EntryFlag::Exam)) {
        // Exam supervisions are counted in the exam counters, which the exam planning recounts.
        return;
    }
    if (e.has(EntryFlag::Supervision))
        AdjustTeacherMonthCounter(ctx, day, e.Vertreter, MonthCounter::Supervision, add);
}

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

void ExtraWorkHooks::BookEntryExtraWork(SubstContext& ctx, TTagesplan& day, std::size_t index, bool remove)
{
    korva::BookEntryExtraWork(ctx, day, index, !remove, true);
}

void ExtraWorkHooks::UnbookExtraWorkRecord(SubstContext& ctx, TTagesplan& day, std::size_t record)
{
    if (acts(ctx, day) && record >= 1 && record <= day.MehrarbeitZahl)
        countRecord(ctx, day, day.Mehrarbeit[record], false);
}

void ExtraWorkHooks::RemoveCancelledLessonRecord(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    korva::RemoveCancelledLessonRecord(ctx, day, index);
}

} // namespace korva
