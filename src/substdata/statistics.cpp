/*
 * Keeps the month-by-month table of extra work, with rows for teachers and classes and a column
 * per month; Monate tells which month a column stands for, since columns keep the order in which
 * they were added. Counts are booked under the row and column numbers handed out here. The
 * balancing step then offsets surpluses against later deficits, and the payable hours and their
 * texts read what it left. Numbering starts at 1 and 0 means "none", though teacher row 0 also
 * serves as a discard row. Deleting a month renumbers the columns behind it, so a column number
 * must not be kept across such a call.
 */
#include "substdata/statistics.h"

#include "plandata/entity_texts.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "plandata/basic_helpers.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <climits>

namespace korva {
namespace {

// Row 0 is refused, so the balance and sum functions leave the discard row alone.
bool validRow(const TMehrarbeitsstatistik& s, std::size_t row) { return row >= 1 && row <= s.LehrerZahl && row < s.Lehrer.size(); }
bool validColumn(const TMehrarbeitsstatistik& s, std::size_t c) { return c >= 1 && c <= s.MonatsZahl && c <= kStatisticsMonths; }

// Linear search, as the columns are not sorted by month. The date is first brought to the first of
// its month, so any day of the month finds the column; 0 when the month has none.
std::size_t columnOf(const TMehrarbeitsstatistik& s, std::int32_t date)
{
    const std::int32_t first = GetFirstOfMonth(date);
    for (std::size_t c = 1; c <= s.MonatsZahl && c <= kStatisticsMonths; ++c)
        if (s.Monate[c] == first)
            return c;
    return 0;
}

// The month limits are half open: with a school year from August and a working date in March, the
// columns August to February count and March does not. Each column is tested by its month, so the
// column order plays no part.
std::int32_t sumToDate(const SubstContext& ctx, const TMehrarbeitsstatistik& s, std::size_t row, bool plus)
{
    if (!validRow(s, row))
        return 0;
    const TStatistikLehrer& t = s.Lehrer[row];
    const std::int32_t from = GetFirstOfMonth(ctx.Schuljahr.von), to = GetFirstOfMonth(ctx.Arbeitsdatum);
    std::int32_t sum = plus ? t.PlusUebertrag : t.MinusUebertrag;
    for (std::size_t c = 1; c <= s.MonatsZahl && c <= kStatisticsMonths; ++c)
        if (s.Monate[c] >= from && s.Monate[c] < to)
            sum += plus ? t.Plus[c] : t.Minus[c];
    return sum;
}

} // namespace

// A number that does not decode comes back unchanged. A walk that adds 31 days therefore still
// moves forward on such a value, and the long walks carry a guard counter to end it.
std::int32_t GetFirstOfMonth(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    return c ? EncodeDayNumber(c->year, c->month, 1).value_or(date) : date;
}

// The year is cut to two digits with a leading zero: March 2005 gives "3/05". A date that does not
// decode gives an empty text.
std::string FormatMonthYearText(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    if (!c)
        return {};
    const int yy = c->year % 100;
    return std::to_string(c->month) + "/" + (yy < 10 ? "0" : "") + std::to_string(yy);
}

// The short name identifies the row, so teachers of several timetables with the same short name
// share one. New rows go to the end, so row numbers given out earlier stay valid.
std::size_t FindOrAddStatisticsTeacher(TMehrarbeitsstatistik& s, std::string_view shortName)
{
    for (std::size_t r = 1; r <= s.LehrerZahl; ++r)
        if (s.Lehrer[r].Kuerzel.view() == shortName)
            return r;
    if (s.LehrerZahl >= kStatisticsTeachers)
        return 0;
    TStatistikLehrer& t = s.Lehrer[++s.LehrerZahl];
    // Resetting the table sets only the row count back, so this slot may still hold an earlier
    // teacher's counts.
    t = TStatistikLehrer{};
    t.Kuerzel = shortName;
    return s.LehrerZahl;
}

std::size_t FindStatisticsClass(const TMehrarbeitsstatistik& s, std::string_view name)
{
    for (std::size_t r = 1; r <= s.KlassenZahl && r < s.Klassen.size(); ++r)
        if (s.Klassen[r].Name.view() == name)
            return r;
    return 0;
}

std::size_t FindOrAddStatisticsClass(TMehrarbeitsstatistik& s, std::string_view name)
{
    if (const std::size_t r = FindStatisticsClass(s, name))
        return r;
    if (s.KlassenZahl >= kStatisticsClassRows)
        return 0;
    TStatistikKlasse& k = s.Klassen[++s.KlassenZahl];
    k = TStatistikKlasse{};
    k.Name = name;
    return s.KlassenZahl;
}

std::size_t GetStatisticsMonthColumn(TMehrarbeitsstatistik& s, std::int32_t date, bool create)
{
    // A permanent plan's "date" is its timetable number, not a day: it counts in the first column.
    if (date < 32)
        return 1;
    if (const std::size_t c = columnOf(s, date))
        return c;
    // Even with create the answer is 0 for a full table or a date that does not decode; callers
    // must be ready for it.
    if (!create || s.MonatsZahl >= kStatisticsMonths || !DecodeDayNumber(date))
        return 0;
    s.Monate[++s.MonatsZahl] = GetFirstOfMonth(date);
    // A column freed by a deletion may still hold the counts of the month it had before.
    ClearStatisticsMonthColumn(s, s.MonatsZahl);
    return s.MonatsZahl;
}

std::size_t GetStatisticsMonthColumn(const SubstContext& ctx, TMehrarbeitsstatistik& s, std::int32_t date,
                                     bool create)
{
    // The timetable planner keeps no months of its own: its layouts read the first column.
    if (!ctx.isSubstitutionPlanner() || date < 32)
        return 1;
    if (const std::size_t c = columnOf(s, date))
        return c;
    // Reached only for a month without a column. The purge can renumber the columns; if every
    // month is in use it frees nothing and the call below answers 0.
    if (create && s.MonatsZahl >= kStatisticsMonths)
        PurgeUnusedStatisticsMonths(ctx, s);
    return GetStatisticsMonthColumn(s, date, create);
}

bool IsStatisticsMonthUsed(const TMehrarbeitsstatistik& s, std::size_t c)
{
    if (!validColumn(s, c))
        return true;
    for (std::size_t r = 1; r <= s.LehrerZahl && r < s.Lehrer.size(); ++r) {
        const TStatistikLehrer& t = s.Lehrer[r];
        if (t.Plus[c] != 0 || t.Minus[c] != 0 || t.Aufsichten[c] != 0)
            return true;
    }
    for (std::size_t r = 1; r <= s.KlassenZahl && r < s.Klassen.size(); ++r)
        for (const std::int16_t v : s.Klassen[r].Werte[c])
            if (v != 0)
                return true;
    return false;
}

void ClearStatisticsMonthColumn(TMehrarbeitsstatistik& s, std::size_t c)
{
    // Column 0 is accepted and clears the teachers' totals; the classes are left out for it. Both
    // loops start at row 0 so that the discard row is emptied too.
    if (c > kStatisticsMonths)
        return;
    for (std::size_t r = 0; r <= s.LehrerZahl && r < s.Lehrer.size(); ++r) {
        TStatistikLehrer& t = s.Lehrer[r];
        t.Plus[c] = t.Minus[c] = t.Aufsichten[c] = 0;
    }
    if (c >= 1)
        for (std::size_t r = 0; r <= s.KlassenZahl && r < s.Klassen.size(); ++r)
            s.Klassen[r].Werte[c] = {};
}

void DeleteStatisticsMonthColumn(const SubstContext& ctx, TMehrarbeitsstatistik& s, std::size_t c)
{
    if (!validColumn(s, c) || s.Monate[c] == GetFirstOfMonth(ctx.Arbeitsdatum))
        return;
    const std::size_t last = std::min(s.MonatsZahl, kStatisticsMonths);
    // Months and counts move down together, so each column still belongs to its month: deleting
    // column 2 of 4 copies 3 to 2 and 4 to 3, then empties 4. Saldo and Verrechnung are not moved
    // and fit again once BalanceTeacherMonths has rebuilt them.
    for (std::size_t k = c; k < last; ++k) {
        s.Monate[k] = s.Monate[k + 1];
        for (std::size_t r = 0; r <= s.LehrerZahl && r < s.Lehrer.size(); ++r) {
            TStatistikLehrer& t = s.Lehrer[r];
            t.Plus[k] = t.Plus[k + 1];
            t.Minus[k] = t.Minus[k + 1];
            t.Aufsichten[k] = t.Aufsichten[k + 1];
        }
        for (std::size_t r = 0; r <= s.KlassenZahl && r < s.Klassen.size(); ++r)
            s.Klassen[r].Werte[k] = s.Klassen[r].Werte[k + 1];
    }
    s.Monate[last] = 0;
    ClearStatisticsMonthColumn(s, last);
    --s.MonatsZahl;
}

void PurgeUnusedStatisticsMonths(const SubstContext& ctx, TMehrarbeitsstatistik& s)
{
    // Runs from the last column down: a deletion shifts only columns already looked at, so none is
    // skipped.
    for (std::size_t c = std::min(s.MonatsZahl, kStatisticsMonths); c >= 1; --c)
        if (!IsStatisticsMonthUsed(s, c))
            DeleteStatisticsMonthColumn(ctx, s, c);
}

// Steps by calendar month, not by column number, so a month missing from the table gives 0 even
// when later months have columns.
std::size_t ShiftStatisticsMonth(const TMehrarbeitsstatistik& s, std::size_t column, int n)
{
    if (!validColumn(s, column))
        return 0;
    std::int32_t m = s.Monate[column];
    // From a first of the month, 31 days on is always in the next month, 28 days back always in
    // the one before.
    for (int i = 0; i < n; ++i)
        m = GetFirstOfMonth(m + 31);
    for (int i = 0; i > n; --i)
        m = GetFirstOfMonth(m - 28);
    return columnOf(s, m);
}

std::size_t FindFirstStatisticsMonth(const TMehrarbeitsstatistik& s)
{
    std::size_t best = 0;
    for (std::size_t c = 1; c <= s.MonatsZahl && c <= kStatisticsMonths; ++c)
        if (best == 0 || s.Monate[c] < s.Monate[best])
            best = c;
    return best;
}

std::size_t FindLastStatisticsMonth(const TMehrarbeitsstatistik& s)
{
    std::size_t best = 0;
    for (std::size_t c = 1; c <= s.MonatsZahl && c <= kStatisticsMonths; ++c)
        if (best == 0 || s.Monate[c] > s.Monate[best])
            best = c;
    return best;
}

// Rebuilds Saldo and Verrechnung from Plus and Minus each time, so it can be repeated after any
// change of counts. Example: Plus 5, Minus 1 and Schwelle 3 make a surplus of 4, above the
// threshold. If the next month stands at -3, three hours move: the balances become 1 and 0, and
// Verrechnung at distance 1 holds 3 in the giving month and -3 in the receiving one.
void BalanceTeacherMonths(TMehrarbeitsstatistik& s, std::size_t row)
{
    if (!validRow(s, row))
        return;
    TStatistikLehrer& t = s.Lehrer[row];
    for (std::size_t c = 1; c <= kStatisticsMonths; ++c) {
        t.Saldo[c] = static_cast<std::int16_t>(t.Plus[c] - t.Minus[c]);
        t.Verrechnung[c] = {};
    }
    // Month by month over the period; a bounded walk even for a damaged period.
    std::int32_t m = GetFirstOfMonth(s.VonDatum);
    for (int guard = 0; m <= s.BisDatum && guard < 1200; ++guard) {
        // The threshold is tested on the month's own plus and minus hours; once it is passed, the
        // whole surplus may be given away, not just the part above it. Going from the earliest
        // month on lets older surpluses reach a deficit first.
        if (const std::size_t b = columnOf(s, m); b != 0 && t.Plus[b] - t.Minus[b] > t.Schwelle) {
            for (int i = 1; i <= 3; ++i) {
                // From the first of a month, 31, 62 and 93 days on lie in the next three months:
                // from 1 January of a common year that is 1 February, 4 March and 4 April.
                const std::size_t c = columnOf(s, m + 31 * i);
                if (c == 0)
                    continue;
                while (t.Saldo[b] > 0 && t.Saldo[c] < 0) {
                    ++t.Saldo[c];
                    --t.Verrechnung[c][static_cast<std::size_t>(i)];
                    ++t.Verrechnung[b][static_cast<std::size_t>(i)];
                    --t.Saldo[b];
                }
            }
        }
        const std::int32_t next = GetFirstOfMonth(m + 31);
        if (next <= m)
            break;
        m = next;
    }
    // Position 0 takes the total of the used columns, summed in 32 bits and held to the 16-bit
    // range instead of wrapping.
    auto total = [&](std::array<std::int16_t, kStatisticsMonths + 1>& a) {
        std::int32_t sum = 0;
        for (std::size_t c = 1; c <= s.MonatsZahl && c <= kStatisticsMonths; ++c)
            sum += a[c];
        a[0] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
    };
    total(t.Plus);
    total(t.Minus);
    total(t.Saldo);
    total(t.Aufsichten);
}

void BalanceAllTeacherMonths(TMehrarbeitsstatistik& s)
{
    for (std::size_t r = 1; r <= s.LehrerZahl; ++r)
        BalanceTeacherMonths(s, r);
}

// Needs BalanceTeacherMonths to have run. Both tests matter: offsets may have used up the balance,
// and a surplus not above the threshold pays nothing, so Plus 3, Minus 0 and Schwelle 3 give 0.
std::int32_t GetPayableMonthBalance(const TMehrarbeitsstatistik& s, std::size_t row, std::size_t column)
{
    if (!validRow(s, row) || !validColumn(s, column))
        return 0;
    const TStatistikLehrer& t = s.Lehrer[row];
    return t.Saldo[column] > 0 && t.Plus[column] - t.Minus[column] > t.Schwelle ? t.Saldo[column] : 0;
}

std::string FormatBalanceText(const TMehrarbeitsstatistik& s, std::size_t row, std::size_t column)
{
    if (!validRow(s, row) || !validColumn(s, column))
        return {};
    const TStatistikLehrer& t = s.Lehrer[row];
    std::string text;
    for (int i = 1; i <= 3; ++i) {
        const std::int16_t offset = t.Verrechnung[column][static_cast<std::size_t>(i)];
        if (offset == 0)
            continue;
        // A giving month had more plus than minus hours and finds its partner ahead; a receiving
        // one finds it behind.
        const bool gave = t.Plus[column] > t.Minus[column];
        const std::size_t partner = ShiftStatisticsMonth(s, column, gave ? i : -i);
        if (partner == 0)
            continue;
        if (!text.empty())
            text += "; ";
        // The sign is turned round: three hours given appear as -3 beside the receiving month, and
        // there as 3 beside the giving one.
        text += FormatMonthYearText(s.Monate[partner]) + ": " + std::to_string(-offset);
    }
    return text;
}

std::int32_t SumPlusHoursToDate(const SubstContext& ctx, const TMehrarbeitsstatistik& s, std::size_t row)
{
    return sumToDate(ctx, s, row, true);
}

std::int32_t SumMinusHoursToDate(const SubstContext& ctx, const TMehrarbeitsstatistik& s, std::size_t row)
{
    return sumToDate(ctx, s, row, false);
}

std::string FormatStatisticsTeacherName(const SubstContext& ctx, const TMehrarbeitsstatistik* stat,
                                        std::size_t timetable, std::size_t row)
{
    const tdaten2* plan = ctx.planOf(timetable);
    if (!stat)
        return plan && plan->teacher(row) ? GetTeacherFullName(*plan, row) : std::string();
    if (!validRow(*stat, row))
        return {};
    const std::string shortName = stat->Lehrer[row].Kuerzel.str();
    // Matched by short name, because table rows and the timetable's teacher numbers run
    // independently.
    if (plan)
        for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
            if (plan->teacher(t) && plan->teacher(t)->Kuerzel.view() == shortName)
                return GetTeacherFullName(*plan, t);
    return shortName;
}

bool HasPlannedExtraWork(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher)
{
    const TLehrer* t = day.Plan ? day.Plan->teacher(teacher) : nullptr;
    if (!t)
        return false;
    const TSchuljahr& year = ctx.Schuljahr;
    // The list is read from position 1, and both the stored count and the real size bound it. The
    // dates of an entry are inclusive at both ends.
    for (std::int32_t i = 1; i <= year.PlanMehrarbeitZahl && i < static_cast<std::int32_t>(year.PlanMehrarbeitListe.size()); ++i) {
        const TPlanMehrarbeit& p = year.PlanMehrarbeitListe[static_cast<std::size_t>(i)];
        if (p.Richtung == 1 && p.Lehrer.view() == t->Kuerzel.view() && p.VonDatum <= day.Datum && day.Datum <= p.BisDatum)
            return true;
    }
    return false;
}

// Works from the section names alone; a name whose number or date cannot be read widens neither
// range.
StatisticsSectionRange FindStatisticsSectionRange(const SubstContext& ctx, const tnewinifile& statistics)
{
    StatisticsSectionRange r;
    std::vector<std::string> sections;
    statistics.ReadSections(sections);
    for (const std::string& s : sections) {
        if (s.size() > 3 && s.compare(0, 3, "Mon") == 0) {
            const auto n = TryParseInteger(std::string_view(s).substr(3));
            if (n && *n > 0 && DecodeDayNumber(*n)) {
                r.ErsterMonat = std::min(r.ErsterMonat, *n);
                r.LetzterMonat = std::max(r.LetzterMonat, *n);
            }
        } else if (s.size() >= 8 && s[0] == 'v') {
            const std::int32_t d = ParseDateText(ctx, std::string_view(s).substr(2, 6));
            if (d > 0) {
                r.ErsterTag = std::min(r.ErsterTag, d);
                r.LetzterTag = std::max(r.LetzterTag, d);
            }
        }
    }
    return r;
}

// Recounts the overlap of the two ranges in ascending order, including a month in between that has
// no sections of its own. The hook does the counting; the result lists the months it was called
// for.
std::vector<std::int32_t> RecountAllStatisticsMonths(SubstContext& ctx, const tnewinifile& statistics,
                                                     std::size_t timetable)
{
    std::vector<std::int32_t> done;
    const StatisticsSectionRange r = FindStatisticsSectionRange(ctx, statistics);
    // A last value of 0 means there is no section of that kind, and the matching first value is
    // then still the largest integer, unfit as a starting date.
    if (r.LetzterTag == 0 || r.LetzterMonat == 0)
        return done;
    // Only months inside the day range are recounted, so the walk starts and ends there: a file
    // with far-flung month sections costs no more than its days.
    const std::int32_t dayFrom = GetFirstOfMonth(r.ErsterTag), dayTo = GetFirstOfMonth(r.LetzterTag);
    std::int32_t m = GetFirstOfMonth(std::max(r.ErsterMonat, dayFrom));
    const std::int32_t end = std::min(GetFirstOfMonth(r.LetzterMonat), dayTo);
    for (int guard = 0; m <= end && guard < 2400; ++guard) {
        if (m >= dayFrom && m <= dayTo) {
            ctx.Hooks->RecountMonthStatistics(ctx, timetable, m);
            done.push_back(m);
        }
        m = GetFirstOfMonth(m + 31);
    }
    return done;
}

} // namespace korva
