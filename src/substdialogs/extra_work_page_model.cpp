/*
 * Presents the day's extra-work records as table rows and takes edits back into them. Records
 * count from 1, and the position just after the last one serves as a spare in which a new record
 * is typed. Typed text and double clicks pass the same test of plan, record and lock, then meet in
 * the store and flag helpers, which report whether anything changed. Those helpers keep the
 * teachers' month counters in step for records of the day, while edits to the spare leave the
 * counters alone until it is adopted.
 */
#include "substdialogs/extra_work_page_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/subst_context.h"

#include <cctype>

namespace korva {

namespace X = ExtraWorkFlag;

const char* const kExtraWorkHeaders[ExtraWorkColumn::Count] = {"Std.", "Lehrkr.", "Klasse", "Mehr", "Minder",
                                                               "Kommentar"};

namespace {

// Periods are looked up by findPeriod and not as plan entities, so this value goes where an entity
// kind is expected, both in lookUp and in the window's chooser.
constexpr int kPeriodChoice = 120;

// Accepts the spare position as well: with 3 records, 1 to 4 pass and 5 fails. The array size and
// the record limit are tested too, so callers may index Mehrarbeit right after a true result.
bool hasRecord(const TTagesplan& day, std::size_t record)
{
    return record >= 1 && record <= day.MehrarbeitZahl + 1u && record < day.Mehrarbeit.size() &&
           record <= kMaxExtraWorkRecords;
}

// Compares without regard to case, byte by byte. The cast to unsigned char is needed because
// std::tolower is undefined for negative values other than EOF.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Matches a period by short name or by number, and the lowest period that fits either way wins. If
// period 1 is named "0" and period 2 is named "1", typing "1" gives period 1, because its number
// is compared before period 2 is reached. 0 means no match.
std::size_t findPeriod(const tdaten2& plan, std::string_view text)
{
    for (std::size_t p = 1; p <= plan.StundenProTag && p < plan.Stunden.size(); ++p)
        if (sameText(plan.Stunden[p].Kuerzel.view(), text) || sameText(std::to_string(p), text))
            return p;
    return 0;
}

std::size_t periodOfSlot(const tdaten2& plan, std::size_t slot)
{
    return plan.isValidSlot(slot) ? plan.SlotStunde[slot] : 0;
}

// The counters of the record's teacher follow its plus and minus hours.
void countRecord(SubstContext& ctx, const TTagesplan& day, const TMehrarbeitseintrag& r, bool add)
{
    // Without a teacher there is no counter to move. Plus and minus are tested separately below,
    // so a record carrying both moves both counters.
    if (r.Lehrer == 0)
        return;
    if (r.Flags & X::Plus)
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, MonthCounter::Plus, add);
    if (r.Flags & X::Minus)
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, MonthCounter::Minus, add);
}

// The period chosen for the record: its slot on the day's weekday unless another record has it.
bool storePeriod(TTagesplan& day, std::size_t record, std::size_t period, const ExtraWorkAsk& ask)
{
    const tdaten2& plan = *day.Plan;
    if (period == 0 || day.Wochentag < 1 || day.Wochentag > plan.TageZahl)
        return false;
    const std::uint8_t slot = plan.slotAt(day.Wochentag, period);
    TMehrarbeitseintrag& r = day.Mehrarbeit[record];
    // Slot 0 means the plan has no slot for this period on that weekday. An unchanged slot also
    // returns false, so the caller sees no edit.
    if (slot == 0 || slot == r.Slot)
        return false;
    // The test gets the wanted slot with the record's present flags and teacher before anything is
    // written, so a refused period leaves the record as it was.
    if (IsDuplicateExtraWorkRecord(day, record, slot, r.Flags, r.Lehrer)) {
        if (ask.warn)
            ask.warn("Stunde schon vorhanden");
        return false;
    }
    r.Slot = slot;
    return true;
}

// Teacher 0 empties the cell and skips the duplicate test.
bool storeTeacher(SubstContext& ctx, TTagesplan& day, std::size_t record, std::size_t teacher, const ExtraWorkAsk& ask)
{
    TMehrarbeitseintrag& r = day.Mehrarbeit[record];
    if (teacher == r.Lehrer)
        return false;
    if (teacher && IsDuplicateExtraWorkRecord(day, record, r.Slot, r.Flags, static_cast<std::uint16_t>(teacher))) {
        if (ask.warn)
            ask.warn("Lehrkraft schon vorhanden");
        return false;
    }
    // A record past MehrarbeitZahl is the spare one, whose hours are not in the counters yet.
    const bool counted = record <= day.MehrarbeitZahl;
    // Counters belong to the teacher stored in the record, so the old teacher's hours are taken
    // back before Lehrer is overwritten and the new teacher's are added after it. Moving a plus
    // record from teacher 4 to teacher 9 lowers the plus counter of 4 and raises that of 9. In
    // another order both calls would hit the same teacher.
    if (counted)
        countRecord(ctx, day, r, false);
    r.Lehrer = static_cast<std::uint16_t>(teacher);
    if (counted)
        countRecord(ctx, day, r, true);
    return true;
}

// Expects exactly one flag, X::Plus or X::Minus, since whatever is not Plus is booked on the minus
// counter. A flag already in the wanted state returns early, which keeps the counter from being
// moved twice.
bool setFlag(SubstContext& ctx, TTagesplan& day, std::size_t record, std::uint32_t flag, bool on)
{
    TMehrarbeitseintrag& r = day.Mehrarbeit[record];
    if (((r.Flags & flag) != 0) == on)
        return false;
    const bool counted = record <= day.MehrarbeitZahl && r.Lehrer;
    const MonthCounter counter = flag == X::Plus ? MonthCounter::Plus : MonthCounter::Minus;
    if (counted && (r.Flags & flag))
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, counter, false);
    r.Flags = on ? (r.Flags | flag) : (r.Flags & ~flag);
    if (counted && on)
        AdjustTeacherMonthCounter(ctx, day, r.Lehrer, counter, true);
    return true;
}

// A result of 0 has two meanings, told apart by chosen: empty text gives 0 with chosen true, so
// the cell is to be cleared, while a cancelled or absent choice gives 0 with chosen false, so the
// record must stay untouched.
std::size_t lookUp(const tdaten2& plan, int kind, std::string_view text, std::size_t preselected,
                   const ExtraWorkAsk& ask, bool& chosen)
{
    chosen = true;
    if (text.empty())
        return 0;
    const std::size_t found =
        kind == kPeriodChoice ? findPeriod(plan, text) : FindEntityByShortName(plan, static_cast<TKLRArt>(kind), text);
    if (found)
        return found;
    // A name that matches nothing is chosen from the list instead; a cancelled choice keeps the
    // record as it was, so a typing slip never empties it.
    const std::size_t picked = ask.choose ? ask.choose(kind, preselected) : 0;
    chosen = picked != 0;
    return picked;
}

} // namespace

// The spare row disappears at the limit because hasRecord would reject the position after the last
// permitted record.
std::size_t ExtraWorkRowCount(const TTagesplan& day)
{
    return day.MehrarbeitZahl + (day.MehrarbeitZahl < kMaxExtraWorkRecords ? 1u : 0u);
}

std::string ExtraWorkCellText(const TTagesplan& day, std::size_t record, int column)
{
    if (!day.Plan || !hasRecord(day, record))
        return {};
    const tdaten2& plan = *day.Plan;
    const TMehrarbeitseintrag& r = day.Mehrarbeit[record];
    switch (column) {
    case ExtraWorkColumn::Period: {
        const std::size_t p = periodOfSlot(plan, r.Slot);
        return p ? std::string(plan.Stunden[p].Kuerzel.view()) : std::string();
    }
    case ExtraWorkColumn::Teacher:
        return r.Lehrer ? GetEntityShortName(plan, EntityKind::Teachers, r.Lehrer) : std::string();
    case ExtraWorkColumn::Class:
        return r.Klasse ? GetEntityShortName(plan, EntityKind::Classes, r.Klasse) : std::string();
    case ExtraWorkColumn::Plus:
        return r.Flags & X::Plus ? "+" : "";
    case ExtraWorkColumn::Minus:
        return r.Flags & X::Minus ? "-" : "";
    case ExtraWorkColumn::Comment:
        return r.Flags & X::InsteadOfClass ? "Anstelle" : "";
    default:
        return {};
    }
}

// Takes the column before the row, the reverse of the other cell functions; both are integers, so
// swapped arguments would compile.
int ExtraWorkCellLock(const TTagesplan& day, int column, std::size_t row)
{
    if (row == 0)
        return 9;
    if (column == ExtraWorkColumn::Comment)
        return 2;
    if (!hasRecord(day, row))
        return 9;
    const std::uint32_t kind = day.Mehrarbeit[row].Flags & X::KindMask;
    // Relies on the numbering of the columns: Period, Teacher, Class and Plus are 0 to 3, so
    // Minus, which is 4, stays editable for a substitute record.
    if (kind == X::KindSubstitute && column <= ExtraWorkColumn::Plus)
        return 1;
    // Plus alone stays editable here; the comment column has already returned 2.
    if (kind == X::KindLostLesson && column != ExtraWorkColumn::Plus)
        return 1;
    return 0;
}

bool CommitExtraWorkCell(SubstContext& ctx, TTagesplan& day, std::size_t record, int column, std::string_view text,
                         const ExtraWorkAsk& ask)
{
    if (!day.Plan || !hasRecord(day, record) || ExtraWorkCellLock(day, column, record) != 0)
        return false;
    const tdaten2& plan = *day.Plan;
    TMehrarbeitseintrag& r = day.Mehrarbeit[record];
    bool chosen = false;
    switch (column) {
    case ExtraWorkColumn::Period: {
        const std::size_t p = lookUp(plan, kPeriodChoice, text, periodOfSlot(plan, r.Slot), ask, chosen);
        if (!chosen)
            return false;
        // Emptied text clears the slot here, because storePeriod treats period 0 as no change.
        if (p == 0) {
            if (r.Slot == 0)
                return false;
            r.Slot = 0;
            return true;
        }
        return storePeriod(day, record, p, ask);
    }
    case ExtraWorkColumn::Teacher: {
        const std::size_t t = lookUp(plan, EntityKind::Teachers, text, r.Lehrer, ask, chosen);
        return chosen && storeTeacher(ctx, day, record, t, ask);
    }
    case ExtraWorkColumn::Class: {
        const auto klasse = static_cast<std::uint16_t>(lookUp(plan, EntityKind::Classes, text, r.Klasse, ask, chosen));
        if (!chosen || klasse == r.Klasse)
            return false;
        r.Klasse = klasse;
        return true;
    }
    case ExtraWorkColumn::Plus:
        // Any text containing the sign sets the flag and any other text clears it: "3+" sets plus,
        // an empty cell removes it.
        return setFlag(ctx, day, record, X::Plus, text.find('+') != std::string_view::npos);
    case ExtraWorkColumn::Minus:
        return setFlag(ctx, day, record, X::Minus, text.find('-') != std::string_view::npos);
    default:
        return false;
    }
}

// Unlike typed text, a double click cannot empty a period, teacher or class: the chooser's 0 is
// taken as cancelled.
bool ToggleExtraWorkCell(SubstContext& ctx, TTagesplan& day, std::size_t record, int column, const ExtraWorkAsk& ask)
{
    if (!day.Plan || !hasRecord(day, record) || ExtraWorkCellLock(day, column, record) != 0)
        return false;
    const tdaten2& plan = *day.Plan;
    TMehrarbeitseintrag& r = day.Mehrarbeit[record];
    switch (column) {
    case ExtraWorkColumn::Period:
        // The chooser is tested first because calling an empty std::function throws. A cancelled
        // choice passes 0 on to storePeriod, which refuses it.
        return ask.choose && storePeriod(day, record, ask.choose(kPeriodChoice, periodOfSlot(plan, r.Slot)), ask);
    case ExtraWorkColumn::Teacher: {
        if (!ask.choose)
            return false;
        const std::size_t t = ask.choose(EntityKind::Teachers, r.Lehrer);
        return t != 0 && storeTeacher(ctx, day, record, t, ask);
    }
    case ExtraWorkColumn::Class: {
        if (!ask.choose)
            return false;
        const auto klasse = static_cast<std::uint16_t>(ask.choose(EntityKind::Classes, r.Klasse));
        if (klasse == 0 || klasse == r.Klasse)
            return false;
        r.Klasse = klasse;
        return true;
    }
    case ExtraWorkColumn::Plus:
        return setFlag(ctx, day, record, X::Plus, !(r.Flags & X::Plus));
    case ExtraWorkColumn::Minus:
        return setFlag(ctx, day, record, X::Minus, !(r.Flags & X::Minus));
    default:
        return false;
    }
}

bool AdoptSpareExtraWorkRecord(SubstContext& ctx, TTagesplan& day)
{
    const std::size_t spare = day.MehrarbeitZahl + 1u;
    if (!hasRecord(day, spare) || !IsValidExtraWorkRecord(day, spare))
        return false;
    // Copied by value so that what was typed survives whatever the append does to that position or
    // to the array.
    const TMehrarbeitseintrag typed = day.Mehrarbeit[spare];
    if (!AppendExtraWorkRecord(ctx, day))
        return false;
    // MehrarbeitZahl is read again after the append, so it now names the new record.
    day.Mehrarbeit[day.MehrarbeitZahl] = typed;
    // First booking of these hours, since edits to the spare record skipped the counters.
    countRecord(ctx, day, typed, true);
    return true;
}

std::string DescribeExtraWorkRecordsWithoutValue(const TTagesplan& day)
{
    std::string lines;
    for (std::size_t k = 1; k <= day.MehrarbeitZahl && hasRecord(day, k); ++k) {
        const TMehrarbeitseintrag& r = day.Mehrarbeit[k];
        // Incomplete records are passed over, as are those with at least one of the two signs.
        if (!IsValidExtraWorkRecord(day, k) || r.Flags & (X::Plus | X::Minus))
            continue;
        lines += "\r\n" + ExtraWorkCellText(day, k, ExtraWorkColumn::Teacher) + " " +
                 ExtraWorkCellText(day, k, ExtraWorkColumn::Period) + ". Stunde";
    }
    return lines;
}

} // namespace korva
