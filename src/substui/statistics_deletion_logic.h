#pragma once
// What the dialog "Löschen der Mehrarbeitsstatistik" decides: the day detail sections and the
// monthly sums the statistics file holds, the date range of details and the month range of
// sums chosen, deleting either, and (with "Restore" of section "Statistikfenster" above 0)
// rebuilding monthly sums from the day files. Everything changes the statistics file object
// and table in memory; the next save of all data writes them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

class SubstContext;
class tnewinifile;
struct TMehrarbeitsstatistik;

class StatisticsDeletionLogic {
public:
    // `restore` is "Restore" of section "Statistikfenster": 1 rebuilds, 2 also re-books extra work.
    StatisticsDeletionLogic(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file, std::size_t timetable,
                            int restore);

    // Reads the sections again and sets the ranges and texts from them.
    void Scan();

    bool hasDetails() const { return m_detailMax > 0 && m_detailMin != kNone; }
    bool hasMonths() const { return m_monthMax > 0 && m_monthMin != kNone; }
    const std::string& detailLabel() const { return m_detailLabel; }
    const std::string& monthLabel() const { return m_monthLabel; }
    // "von " + first month + " bis " + last month.
    std::string monthRangeText() const;
    bool restoreVisible() const { return m_restore > 0; }

    std::int32_t detailFrom() const { return m_detailFrom; }
    std::int32_t detailTo() const { return m_detailTo; }
    std::int32_t monthFrom() const { return m_monthFrom; }
    std::int32_t monthTo() const { return m_monthTo; }
    // The texts of the date fields (short date form).
    std::string detailFromText() const;
    std::string detailToText() const;

    // The to field changed: a date not before the from date is taken at once.
    void typeDetailTo(const std::string& text);
    // The from field was left: a date not after the to date is taken; other texts leave it.
    void leaveDetailFrom(const std::string& text);

    // The month range buttons; false when the month stays.
    bool stepMonthFrom(bool up);
    bool stepMonthTo(bool up);

    std::string deleteDetailsQuestion() const;
    std::string deleteMonthsQuestion() const;
    // After "Ja": erases the detail sections of the range, then scans again.
    void DeleteDetails();
    // After "Ja": erases the monthly sums of the month range (never the working date's month),
    // then scans again.
    void DeleteMonths();
    // Rebuilds the sums of every month of the range from the day files.
    void RestoreMonths();

    static constexpr std::int32_t kNone = 2147483647;

private:
    SubstContext& m_ctx;
    TMehrarbeitsstatistik& m_stat;
    tnewinifile& m_file;
    std::size_t m_timetable;
    int m_restore;
    std::int32_t m_detailMin = kNone, m_detailMax = 0;
    std::int32_t m_detailFrom = 0, m_detailTo = 0;
    std::int32_t m_monthMin = kNone, m_monthMax = 0;
    std::int32_t m_monthFrom = 0, m_monthTo = 0;
    std::string m_detailLabel;
    std::string m_monthLabel;
};

std::int32_t NextStatisticsMonth(std::int32_t month);
std::int32_t PreviousStatisticsMonth(std::int32_t month);

} // namespace korva
