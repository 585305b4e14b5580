/*
 * Turns the extra work statistics into cell texts, colours and captions for two views: teacher
 * balances per month and class losses. FillBillingGrid keeps a list of column codes in m_columns,
 * and the billing methods translate a grid column through headerValue and a row through
 * teacherOfRow before they touch the statistics. Changes of mode or month range rebuild that list,
 * while a new threshold or a rebuild from the day data also balances the months again. The class
 * view runs on two separate numbers, the month last stepped to and the month shown, where 0 shown
 * means the sum. The statistics object is held by reference, so edits here change the caller's
 * data.
 */
#include "substui/extra_work_statistics_model.h"

#include "plandata/format_settings.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/statistics_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>

namespace korva {

namespace {

// Returned for cells without a colour of their own; it lies outside the 24-bit range of the real
// colours below.
constexpr std::uint32_t kDefault = 0xFFFFFFFFu;

// Gives an empty text when the day number can't be decoded.
std::string shortDate(std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    return civil ? FormatShortDateText(civil->year, civil->month, civil->day) : std::string();
}

// The day counters shown per column after "Klasse".
constexpr std::size_t kClassCounters[] = {2, 0, 3, 4, 5};

} // namespace

ExtraWorkStatisticsModel::ExtraWorkStatisticsModel(SubstContext& ctx, TMehrarbeitsstatistik& stat,
                                                   tnewinifile& statisticsFile, std::size_t timetable,
                                                   std::int32_t dayDate)
    : m_ctx(ctx), m_stat(stat), m_file(statisticsFile), m_timetable(timetable)
{
    // The given day picks the month only if it lies above PlanZahlGrenze; otherwise the working
    // date does.
    m_classMonth = GetStatisticsMonthColumn(ctx, stat, dayDate > ctx.PlanZahlGrenze() ? dayDate : ctx.Arbeitsdatum,
                                            true);
    // Month indices start at 1, and 0 means no column was found. Falling back to 1 keeps the later
    // Monate lookups off index 0.
    if (m_classMonth == 0)
        m_classMonth = 1;
    const std::size_t first = FindFirstStatisticsMonth(stat);
    const std::size_t last = FindLastStatisticsMonth(stat);
    // Without any statistics month the range shrinks to the month of the working date. Both ends
    // are firsts of a month, which the stepping methods rely on.
    m_firstMonth = first ? GetFirstOfMonth(stat.Monate[first]) : GetFirstOfMonth(ctx.Arbeitsdatum);
    m_lastMonth = last ? GetFirstOfMonth(stat.Monate[last]) : m_firstMonth;
    // Has to come after the range is set, because the month columns are filtered by it.
    Refresh();
}

void ExtraWorkStatisticsModel::setBillingMode(int mode)
{
    // Modes outside the range are pulled to the nearest end, so 5 becomes 2. Only the columns
    // depend on the mode, so no balancing is needed here.
    m_mode = std::clamp(mode, 0, 2);
    FillBillingGrid();
}

void ExtraWorkStatisticsModel::Refresh()
{
    // Balances come first so that the grid never shows figures older than the counts they are
    // derived from.
    BalanceAllTeacherMonths(m_stat);
    FillBillingGrid();
}

void ExtraWorkStatisticsModel::FillBillingGrid()
{
    // Each element is a special column code or an index into Monate, not a date. If months 3 to 5
    // lie in the range, modes 0 and 1 give teacher, sum, 3, 4, 5, so grid column 2 maps to month
    // 3. In mode 2 the threshold column moves everything after the teacher one place to the right.
    m_columns.clear();
    m_columns.push_back(kBillingTeacherColumn);
    if (m_mode == 2)
        m_columns.push_back(kBillingThresholdColumn);
    m_columns.push_back(kBillingSumColumn);
    for (std::size_t m = 1; m <= m_stat.MonatsZahl && m <= kStatisticsMonths; ++m)
        if (m_stat.Monate[m] >= m_firstMonth && m_stat.Monate[m] <= m_lastMonth)
            m_columns.push_back(static_cast<int>(m));
}

int ExtraWorkStatisticsModel::headerValue(int column) const
{
    // -3 lies below the codes in use, so callers can recognise a column outside the grid by a
    // value under -2.
    return column >= 0 && column < billingColumnCount() ? m_columns[static_cast<std::size_t>(column)] : -3;
}

std::size_t ExtraWorkStatisticsModel::teacherOfRow(int row) const
{
    // Teachers are stored from index 1, which leaves row 0 for the header. The result 0 stands for
    // the header as well as for rows past the last teacher.
    return row >= 1 && static_cast<std::size_t>(row) <= m_stat.LehrerZahl ? static_cast<std::size_t>(row) : 0;
}

std::string ExtraWorkStatisticsModel::billingText(int column, int row) const
{
    const int a = headerValue(column);
    if (a < -2)
        return {};
    // The header is answered before the teacher lookup, which would return 0 for this row and
    // leave it blank.
    if (row == 0) {
        if (a == kBillingTeacherColumn)
            return "Lehrkraft";
        if (a == kBillingThresholdColumn)
            return "unbez.";
        if (a == kBillingSumColumn)
            return "Summe";
        return FormatMonthYearText(m_stat.Monate[static_cast<std::size_t>(a)]);
    }
    const std::size_t t = teacherOfRow(row);
    if (t == 0)
        return {};
    if (a == kBillingTeacherColumn)
        return FormatStatisticsTeacherName(m_ctx, &m_stat, m_timetable, t);
    const TStatistikLehrer& r = m_stat.Lehrer[t];
    if (a == kBillingThresholdColumn)
        return std::to_string(r.Schwelle);
    // The sum column uses the same arrays as the months, with the totals at index 0.
    const auto m = static_cast<std::size_t>(a);
    std::string supervisions;
    if (m_supervisions && r.Aufsichten[m] != 0)
        supervisions = "/" + std::to_string(r.Aufsichten[m]);
    // With Plus 5, Minus 2 and one supervision, mode 0 gives "5-2/1" and mode 1 gives "3/1". Mode
    // 2 shows the settled balance alone, without supervisions.
    switch (m_mode) {
    case 0: return std::to_string(r.Plus[m]) + "-" + std::to_string(r.Minus[m]) + supervisions;
    case 1: return std::to_string(r.Plus[m] - r.Minus[m]) + supervisions;
    default: return std::to_string(r.Saldo[m]);
    }
}

std::uint32_t ExtraWorkStatisticsModel::billingColour(int column, int row) const
{
    const int a = headerValue(column);
    const std::size_t t = teacherOfRow(row);
    if (t == 0)
        return kDefault;
    if (a == kBillingSumColumn)
        return 0x404040;
    if (a == kBillingThresholdColumn)
        return 0xC0FFFF;
    if (a > 0 && m_mode == 2) {
        const TStatistikLehrer& r = m_stat.Lehrer[t];
        const auto m = static_cast<std::size_t>(a);
        // The month must exceed the threshold, not just reach it: with Schwelle 3 a difference of
        // 4 turns green and 3 stays white. The strong green marks months with a payable balance
        // left, the pale one those with none.
        if (r.Plus[m] - r.Minus[m] > r.Schwelle)
            return GetPayableMonthBalance(m_stat, t, m) > 0 ? 0x00FF00 : 0xE0FFE0;
        return 0xFFFFFF;
    }
    return kDefault;
}

bool ExtraWorkStatisticsModel::billingTextWhite(int column, int row) const
{
    // White text goes with the dark background that billingColour gives the sum cells; the header
    // cell has neither.
    return teacherOfRow(row) != 0 && headerValue(column) == kBillingSumColumn;
}

bool ExtraWorkStatisticsModel::isThresholdCell(int column, int row) const
{
    return teacherOfRow(row) != 0 && headerValue(column) == kBillingThresholdColumn;
}

// Returns false and leaves the statistics untouched if the cell isn't a threshold cell or the text
// isn't a number from 0 to 200.
bool ExtraWorkStatisticsModel::ApplyThresholdText(int column, int row, const std::string& text)
{
    if (!isThresholdCell(column, row))
        return false;
    const auto n = TryParseInteger(text);
    if (!n || *n < 0 || *n > 200)
        return false;
    const std::size_t t = teacherOfRow(row);
    // The limit of 200 checked above makes the narrowing to eight bits lossless. Only this teacher
    // is balanced again, as the threshold is kept per teacher.
    m_stat.Lehrer[t].Schwelle = static_cast<std::uint8_t>(*n);
    BalanceTeacherMonths(m_stat, t);
    return true;
}

std::string ExtraWorkStatisticsModel::billingInfo(int column, int row) const
{
    const std::size_t t = teacherOfRow(row);
    const int a = headerValue(column);
    // Negative codes are the teacher and threshold columns, which have no month to describe; the
    // sum passes as index 0.
    if (t == 0 || a < 0 || static_cast<std::size_t>(a) > m_stat.MonatsZahl)
        return {};
    const auto m = static_cast<std::size_t>(a);
    const TStatistikLehrer& r = m_stat.Lehrer[t];
    std::string text = FormatStatisticsTeacherName(m_ctx, &m_stat, m_timetable, t) + "\r\n";
    text += m == 0 ? std::string("Summe") : "Monat " + FormatMonthYearText(m_stat.Monate[m]);
    text += "\r\nPlus:    " + std::to_string(r.Plus[m]) + "\r\nMinus: " + std::to_string(r.Minus[m]);
    const int difference = r.Plus[m] - r.Minus[m];
    // A balance equal to Plus minus Minus means nothing was offset against other months, so the
    // list is left out.
    if (r.Saldo[m] != difference) {
        text += "\r\nAusgleich:";
        for (int j = 1; j <= 3; ++j) {
            const std::int16_t offset = r.Verrechnung[m][static_cast<std::size_t>(j)];
            if (offset == 0)
                continue;
            // The direction follows the sign of the difference: a surplus shifts by +j, a deficit
            // by -j. With Plus 5, Minus 2 and an offset of 2 at j = 2, the month at shift +2 is
            // listed with -2.
            const std::size_t other = ShiftStatisticsMonth(m_stat, m, difference > 0 ? j : -j);
            if (other == 0)
                continue;
            text += "\r\n  " + FormatMonthYearText(m_stat.Monate[other]) + ": " + std::to_string(-offset);
        }
    }
    text += "\r\nSaldo: " + std::to_string(r.Saldo[m]);
    // Payability is asked for single months only, never for the totals at index 0.
    if (m > 0 && GetPayableMonthBalance(m_stat, t, m) > 0)
        text += "\r\nabrechenbar";
    return text;
}

std::string ExtraWorkStatisticsModel::monthRangeText() const
{
    return "von " + FormatMonthYearText(m_firstMonth) + " bis " + FormatMonthYearText(m_lastMonth);
}

bool ExtraWorkStatisticsModel::stepFirstMonth(bool up)
{
    // Going up stops at the last month, so the range always keeps at least one month; going down
    // stops at the month of VonDatum.
    if (up ? m_firstMonth >= m_lastMonth : GetFirstOfMonth(m_stat.VonDatum) >= m_firstMonth)
        return false;
    // From the first of a month, 31 days on always falls into the following month, even after
    // February, and one day back falls into the previous one. GetFirstOfMonth then trims the day.
    m_firstMonth = up ? GetFirstOfMonth(m_firstMonth + 31) : GetFirstOfMonth(m_firstMonth - 1);
    FillBillingGrid();
    return true;
}

bool ExtraWorkStatisticsModel::stepLastMonth(bool up)
{
    // Mirrors stepFirstMonth: up is limited by the month of BisDatum, down by the first month.
    if (up ? m_lastMonth >= GetFirstOfMonth(m_stat.BisDatum) : m_firstMonth >= m_lastMonth)
        return false;
    m_lastMonth = up ? GetFirstOfMonth(m_lastMonth + 31) : GetFirstOfMonth(m_lastMonth - 1);
    FillBillingGrid();
    return true;
}

// An empty caption also means that no rebuild is allowed, and Rebuild relies on this. That holds
// for the teacher and threshold columns and whenever one of the two automatic deletion options is
// on.
std::string ExtraWorkStatisticsModel::rebuildCaption(int column) const
{
    const int a = headerValue(column);
    if (a < 0 || m_ctx.Optionen.Autoloesch || m_ctx.Optionen.AutoLoeschMe)
        return {};
    if (a == 0)
        return "Summenstatistik f\xFCr alle Monate rekonstruieren";
    return "Summenstatistik f\xFCr " + FormatMonthYearText(m_stat.Monate[static_cast<std::size_t>(a)]) +
           " rekonstruieren";
}

void ExtraWorkStatisticsModel::Rebuild(int column, bool fromDetails)
{
    const int a = headerValue(column);
    if (rebuildCaption(column).empty())
        return;
    // A month column recounts just that month. The sum column recounts all months only from the
    // details; without them it is merely refreshed.
    if (a > 0)
        RecountMonthStatistics(m_ctx, m_file, m_timetable, m_stat.Monate[static_cast<std::size_t>(a)], fromDetails,
                               false);
    else if (fromDetails)
        RecountAllStatisticsMonths(m_ctx, m_file, m_timetable);
    // Recounting changes the figures the balances rest on, so they are computed again before the
    // grid is filled.
    Refresh();
}

std::string ExtraWorkStatisticsModel::lastExtraWorkText(int row) const
{
    const std::size_t t = teacherOfRow(row);
    if (t == 0)
        return {};
    const std::string shortName = m_stat.Lehrer[t].Kuerzel.str();
    std::string text = FormatStatisticsTeacherName(m_ctx, &m_stat, m_timetable, t);
    // Walks backwards so the newest day comes first, starting the day before BisDatum and ending
    // at VonDatum or just above PlanZahlGrenze, whichever comes sooner.
    for (std::int32_t d = m_stat.BisDatum - 1; d >= m_stat.VonDatum && d > m_ctx.PlanZahlGrenze(); --d) {
        std::vector<std::string> lines;
        m_file.ReadSectionValues(BuildDayFileName(m_ctx, GetPlanIndexForDate(m_ctx, d), d), lines);
        for (const std::string& line : lines) {
            const std::size_t equals = line.find('=');
            // Only lines starting with a digit and holding an equals sign are entries. The empty
            // test must stay in front of the access to line[0].
            if (line.empty() || line[0] < '0' || line[0] > '9' || equals == std::string::npos)
                continue;
            tmehrinfotext info;
            if (!ParseExtraWorkInfoLine(info, std::string_view(line).substr(equals + 1)) || info.Text1 != shortName)
                continue;
            text += "\r\n" + shortDate(d) + " : " + info.Text3 + " " + info.Text2 + " ";
            // The two bits are tested independently, so an entry with both set gets "+ - ".
            if (info.Nummer & 0x10)
                text += "+ ";
            if (info.Nummer & 0x20)
                text += "- ";
        }
    }
    return text;
}

void ExtraWorkStatisticsModel::showClassLosses(std::size_t month)
{
    // Month 0 selects the sum, and larger numbers are cut to the last month. m_classMonth stays as
    // it is, so the sum can be left again for the same month.
    m_classShown = std::min(month, m_stat.MonatsZahl);
}

void ExtraWorkStatisticsModel::previousClassMonth()
{
    // Stops at month 1, since a step to 0 would switch to the sum.
    if (m_classMonth > 1)
        --m_classMonth;
    showClassLosses(m_classMonth);
}

void ExtraWorkStatisticsModel::nextClassMonth()
{
    if (m_classMonth < m_stat.MonatsZahl)
        ++m_classMonth;
    showClassLosses(m_classMonth);
}

void ExtraWorkStatisticsModel::toggleClassSum()
{
    // From month 4 this goes to the sum and, on the next call, back to 4, because m_classMonth
    // still holds it.
    showClassLosses(m_classShown == 0 ? m_classMonth : 0);
}

std::string ExtraWorkStatisticsModel::classLossLabel() const
{
    return m_classShown == 0 ? std::string("Summen \xFC" "ber alle Monate")
                             : "Ausf\xE4lle in " + FormatMonthYearText(m_stat.Monate[m_classShown]);
}

std::string ExtraWorkStatisticsModel::sumButtonText() const
{
    // Names the view that toggleClassSum would switch to, not the one on display.
    return m_classShown == 0 ? FormatMonthYearText(m_stat.Monate[m_classMonth]) : std::string("Alle Monate");
}

// A disabled month button still says what it would show, so no button stands there blank.
std::string ExtraWorkStatisticsModel::previousButtonText() const
{
    return previousEnabled() ? FormatMonthYearText(m_stat.Monate[m_classShown - 1]) : std::string("Vormonat");
}

std::string ExtraWorkStatisticsModel::nextButtonText() const
{
    return nextEnabled() ? FormatMonthYearText(m_stat.Monate[m_classShown + 1]) : std::string("Folgemonat");
}

std::string ExtraWorkStatisticsModel::classText(int column, int row) const
{
    if (row == 0) {
        static const char* const headers[] = {"Klasse", "Abwesend", "Entf\xE4llt", "Vert. Klassenlehrer",
                                              "Vert. Fachlehrer", "Vert. sonst"};
        return column >= 0 && column < kClassColumns ? headers[column] : "";
    }
    // Classes are stored from index 1 like the teachers; cells outside the grid stay empty.
    if (row < 1 || static_cast<std::size_t>(row) > m_stat.KlassenZahl || column < 0 || column >= kClassColumns)
        return {};
    const TStatistikKlasse& k = m_stat.Klassen[static_cast<std::size_t>(row)];
    if (column == 0)
        return k.Name.str();
    // The name column has no counter, hence the shift by one: column 1 reads counter 2 and column
    // 2 reads counter 0.
    const std::size_t counter = kClassCounters[column - 1];
    std::int32_t value = 0;
    // The sum over all months is added up on each call, so it needs no update after a rebuild.
    // Monthly values of 2, 0 and 3 show as 5.
    if (m_classShown > 0)
        value = k.Werte[m_classShown][counter];
    else
        for (std::size_t m = 1; m <= m_stat.MonatsZahl && m <= kStatisticsMonths; ++m)
            value += k.Werte[m][counter];
    return std::to_string(value);
}

} // namespace korva
