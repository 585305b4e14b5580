#pragma once
// What the dialog correcting one teacher's month values shows and decides: a working copy of
// the teacher's row of the extra-work statistics, the grid of "Mehrarbeit", "Ausgefallener
// Unterricht" and "Aufsicht-Vertretungen" per month with their totals, the typed values, and
// the copy put back on OK. The balances are left to the caller, which balances the teacher
// afterwards.

#include "substdata/statistics.h"

#include <array>
#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

inline constexpr const char* kInvalidInputText = "Ung\xFCltige Eingabe";

class TeacherMonthEditorModel {
public:
    TeacherMonthEditorModel(const TMehrarbeitsstatistik& stat, std::size_t teacherRow, const tdaten2* plan);

    // The family name when the timetable knows the short name, else the short name.
    const std::string& teacherName() const { return m_name; }
    std::string caption() const;
    int columnCount() const { return static_cast<int>(m_monthCount) + 2; }
    static constexpr int kRowCount = 4;
    std::string cellText(int column, int row) const;
    // Whether a typed text in the cell is taken (month columns, value rows).
    bool isEditableCell(int column, int row) const;
    // Takes a typed text: empty counts 0, a negative or non-numeric text gives "Ungültige
    // Eingabe" (returned) and changes nothing. Other cells leave the copy alone.
    std::string ApplyCellText(int column, int row, const std::string& text);
    // The working copy over the teacher's row of the table (OK).
    void CopyBack(TMehrarbeitsstatistik& stat) const;
    const TStatistikLehrer& row() const { return m_row; }

private:
    std::size_t m_teacherRow;
    std::size_t m_monthCount;
    std::array<std::int32_t, kStatisticsMonths + 1> m_months{};
    TStatistikLehrer m_row;
    std::string m_name;
};

} // namespace korva
