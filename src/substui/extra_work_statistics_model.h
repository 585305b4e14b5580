#pragma once
// What the statistics window "Statistik" shows and decides on its pages "Mehrarbeit" and
// "Ausfallstatistik": the billing grid of every teacher's months in the three displays ("Plus -
// Minus", "Saldo", "Saldo mit Ausgleich") with the unpaid thresholds, the details of a cell,
// the month range shown, the rebuild of month sums, a teacher's last extra lessons from the
// detail sections, and the class losses of a month or of all months. The table changes in
// memory; the next save of all data writes it.

#include "substdata/statistics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;

// Header values of the billing grid's columns.
inline constexpr int kBillingTeacherColumn = -2;
inline constexpr int kBillingThresholdColumn = -1;
inline constexpr int kBillingSumColumn = 0;

class ExtraWorkStatisticsModel {
public:
    ExtraWorkStatisticsModel(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& statisticsFile,
                             std::size_t timetable, std::int32_t dayDate);

    // --- page "Mehrarbeit" ---
    // 0 "Plus - Minus", 1 "Saldo", 2 "Saldo mit Ausgleich".
    int billingMode() const { return m_mode; }
    void setBillingMode(int mode);
    bool withSupervisions() const { return m_supervisions; }
    void setWithSupervisions(bool on) { m_supervisions = on; }
    // Balances every teacher and lays the grid out anew (the page became active).
    void Refresh();
    // Lays the grid out for the mode and month range.
    void FillBillingGrid();
    int billingColumnCount() const { return static_cast<int>(m_columns.size()); }
    int billingRowCount() const { return static_cast<int>(m_stat.LehrerZahl) + 1; }
    int headerValue(int column) const;
    std::string billingText(int column, int row) const;
    // Background as stored (blue-green-red); 0xFFFFFFFF for the grid's own. The sum column
    // is written white on dark grey.
    std::uint32_t billingColour(int column, int row) const;
    bool billingTextWhite(int column, int row) const;
    bool isThresholdCell(int column, int row) const;
    // A threshold from 0 to 200 is taken and the teacher balanced again; anything else is left.
    bool ApplyThresholdText(int column, int row, const std::string& text);
    // The memo text of a cell; empty outside teacher rows and month or sum columns.
    std::string billingInfo(int column, int row) const;

    std::string monthRangeText() const;
    // UpDown1 moves the first month, UpDown2 the last; false when it stays.
    bool stepFirstMonth(bool up);
    bool stepLastMonth(bool up);

    // The rebuild item over a header column; empty when none is offered there (not on a month
    // or the sum, or while old statistics are deleted automatically).
    std::string rebuildCaption(int column) const;
    bool offersSlowRebuild(int column) const { return headerValue(column) > 0 && !rebuildCaption(column).empty(); }
    void Rebuild(int column, bool fromDetails);

    // "Letzte Mehrarb.": the teacher's extra-work items of the detail sections, newest first.
    std::string lastExtraWorkText(int row) const;

    // --- page "Ausfallstatistik" ---
    // 0 all months, else the month column shown.
    std::size_t shownClassMonth() const { return m_classShown; }
    void showClassLosses(std::size_t month);
    void previousClassMonth();
    void nextClassMonth();
    void toggleClassSum();
    std::string classLossLabel() const;
    std::string sumButtonText() const;
    std::string previousButtonText() const;
    std::string nextButtonText() const;
    bool previousEnabled() const { return m_classShown >= 2; }
    bool nextEnabled() const { return m_classShown >= 1 && m_classShown < m_stat.MonatsZahl; }
    int classRowCount() const { return static_cast<int>(m_stat.KlassenZahl) + 1; }
    static constexpr int kClassColumns = 6;
    std::string classText(int column, int row) const;

    std::size_t teacherOfRow(int row) const;

private:
    SubstContext& m_ctx;
    TMehrarbeitsstatistik& m_stat;
    tnewinifile& m_file;
    std::size_t m_timetable;
    int m_mode = 0;
    bool m_supervisions = false;
    std::vector<int> m_columns; // header value of each column
    std::int32_t m_firstMonth = 0;
    std::int32_t m_lastMonth = 0;
    std::size_t m_classMonth = 0;
    std::size_t m_classShown = 0;
};

} // namespace korva
