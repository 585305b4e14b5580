/*
 * Derives from the section names of the statistics file which days and months it holds, and keeps
 * a chosen range for each within which sums or details are deleted or rebuilt. Scan is the centre:
 * the constructor and both deletions end with it, and it resets limits, labels and ranges and
 * adjusts the period of the statistics table. Months are handled as the day number of their first
 * day, so they compare and step like dates.
 */
#include "substui/statistics_deletion_logic.h"

#include "plandata/format_settings.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <vector>

namespace korva {

namespace {

// A number that does not decode to a date gives an empty text.
std::string deletionDateText(std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    return civil ? FormatShortDateText(civil->year, civil->month, civil->day) : std::string();
}

} // namespace

// Expects the first day of a month: 31 days later is always in the next month, as from 1 February
// to 3 or 4 March, and is then cut back to its first day. From 31 January the step would land in
// March and skip February.
std::int32_t NextStatisticsMonth(std::int32_t month) { return GetFirstOfMonth(month + 31); }
std::int32_t PreviousStatisticsMonth(std::int32_t month) { return GetFirstOfMonth(month - 1); }

StatisticsDeletionLogic::StatisticsDeletionLogic(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file,
                                                 std::size_t timetable, int restore)
    : m_ctx(ctx), m_stat(stat), m_file(file), m_timetable(timetable), m_restore(restore)
{
    // Start values for a file without details, where Scan leaves the range alone. BisDatum is the
    // day after the period, hence the minus 1.
    m_detailFrom = stat.VonDatum;
    m_detailTo = stat.BisDatum - 1;
    Scan();
}

void StatisticsDeletionLogic::Scan()
{
    // An empty range is kNone as minimum and 0 as maximum, so the first section found replaces
    // both; hasDetails and hasMonths test for this state.
    m_detailMin = kNone;
    m_detailMax = 0;
    m_monthMin = kNone;
    m_monthMax = 0;
    std::vector<std::string> sections;
    m_file.ReadSections(sections);
    for (const std::string& name : sections) {
        if (name.empty())
            continue;
        // Up to six characters after "Mon" are read as the day number of the month, so "Mon45292"
        // gives 45292. A name without a number gets -1 and is ignored.
        if (name[0] != 'v' && name.compare(0, 3, "Mon") == 0) {
            const auto n = TryParseInteger(name.size() > 3 ? std::string_view(name).substr(3, 6) : "");
            const std::int32_t month = n ? *n : -1;
            if (month > 0) {
                m_monthMin = std::min(m_monthMin, month);
                m_monthMax = std::max(m_monthMax, month);
            }
        } else if (name[0] == 'v' && name.size() >= 8) {
            // The date text is the six characters from the third on: "vx010224" passes "010224" to
            // ParseDateText. The length check ensures that all six are there.
            const std::int32_t date = ParseDateText(m_ctx, name.substr(2, 6));
            if (date > 0) {
                m_detailMin = std::min(m_detailMin, date);
                m_detailMax = std::max(m_detailMax, date);
            }
        }
    }
    if (!hasDetails()) {
        m_detailLabel = "Es sind keine Detailinformationen vorhanden";
    } else {
        m_detailLabel = "Es sind Detailinformationen vom " + deletionDateText(m_detailMin) + " bis " +
                        deletionDateText(m_detailMax) + " vorhanden.";
        m_detailFrom = m_detailMin;
        m_detailTo = m_detailMax;
    }
    if (!hasMonths()) {
        m_monthLabel = "Es sind keine Monatssummenstatistiken vorhanden.";
        // Without sums both ends stand on the month of the working date, which gives the step
        // buttons and RestoreMonths a valid start.
        m_monthFrom = m_monthTo = GetFirstOfMonth(m_ctx.Arbeitsdatum);
    } else {
        m_monthLabel = "Es sind Monatssummen f\xFCr den Zeitraum von " + FormatMonthYearText(m_monthMin) + " bis " +
                       FormatMonthYearText(m_monthMax) + " vorhanden.";
        m_monthFrom = m_monthMin;
        m_monthTo = m_monthMax;
    }
    // The period covers at least what the file holds.
    m_stat.VonDatum = std::min({m_monthFrom, m_detailFrom, m_ctx.Arbeitsdatum});
    // The last detail day is counted in by adding 1, matching the minus 1 in the constructor.
    m_stat.BisDatum = std::max({m_detailTo + 1, m_monthTo, m_ctx.Arbeitsdatum});
}

std::string StatisticsDeletionLogic::monthRangeText() const
{
    return "von " + FormatMonthYearText(m_monthFrom) + " bis " + FormatMonthYearText(m_monthTo);
}

std::string StatisticsDeletionLogic::detailFromText() const { return deletionDateText(m_detailFrom); }
std::string StatisticsDeletionLogic::detailToText() const { return deletionDateText(m_detailTo); }

void StatisticsDeletionLogic::typeDetailTo(const std::string& text)
{
    // Text that is no date, as while typing, or a date before the from date keeps the old value,
    // so the range never turns round.
    const std::int32_t date = ParseDateText(m_ctx, text);
    if (date > 0 && date >= m_detailFrom)
        m_detailTo = date;
}

void StatisticsDeletionLogic::leaveDetailFrom(const std::string& text)
{
    // A from date after the to date would make the deletion empty without telling; it stays.
    const std::int32_t date = ParseDateText(m_ctx, text);
    if (date > 0 && date <= m_detailTo)
        m_detailFrom = date;
}

bool StatisticsDeletionLogic::stepMonthFrom(bool up)
{
    if (up) {
        if (m_monthFrom >= m_monthTo)
            return false;
        m_monthFrom = NextStatisticsMonth(m_monthFrom);
        return true;
    }
    // Below the first stored month there is nothing to delete, but there may be months to rebuild,
    // so the limit is lifted when restoring is available. Without sums m_monthMin is kNone, and
    // the step down is refused unless restoring is available.
    if (m_monthFrom <= m_monthMin && !restoreVisible())
        return false;
    m_monthFrom = PreviousStatisticsMonth(m_monthFrom);
    return true;
}

bool StatisticsDeletionLogic::stepMonthTo(bool up)
{
    if (up) {
        if (m_monthTo >= m_monthMax && !restoreVisible())
            return false;
        m_monthTo = NextStatisticsMonth(m_monthTo);
        return true;
    }
    if (m_monthTo <= m_monthFrom)
        return false;
    m_monthTo = PreviousStatisticsMonth(m_monthTo);
    return true;
}

std::string StatisticsDeletionLogic::deleteDetailsQuestion() const
{
    return "Die Detailinformation zur Mehrarbeit wird unwiederbringlich gel\xF6scht.\r\n Wirklich fortsetzen?";
}

std::string StatisticsDeletionLogic::deleteMonthsQuestion() const
{
    return "Die Summenstatistik zur Mehrarbeit\r\nf\xFCr die Monate " + FormatMonthYearText(m_monthFrom) + " bis " +
           FormatMonthYearText(m_monthTo) + "\r\nwird unwiederbringlich gel\xF6scht.\r\n Wirklich fortsetzen?";
}

void StatisticsDeletionLogic::DeleteDetails()
{
    // Without details the range may be left over from the table period or an earlier scan, so
    // nothing is deleted by it.
    if (hasDetails())
        DeleteStatisticsDetails(m_ctx, m_file, m_detailFrom, m_detailTo);
    Scan();
}

void StatisticsDeletionLogic::DeleteMonths()
{
    // m_monthTo is only the first day of the last month; the day before the following month closes
    // the range, so March ends on 31 March.
    DeleteStatisticsMonths(m_ctx, m_stat, m_file, m_monthFrom, NextStatisticsMonth(m_monthTo) - 1);
    Scan();
}

void StatisticsDeletionLogic::RestoreMonths()
{
    if (!restoreVisible())
        return;
    // Each month is recounted from the day files separately, both ends included. No Scan follows,
    // so labels and limits stay as they are until the next one.
    for (std::int32_t month = m_monthFrom; month <= m_monthTo; month = NextStatisticsMonth(month))
        RecountMonthStatistics(m_ctx, m_file, m_timetable, month, false, m_restore == 2);
}

} // namespace korva
