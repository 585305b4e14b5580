/*
 * Edits a detached copy of one teacher's row, so the table changes only when CopyBack is called.
 * The grid and the value arrays share one mapping: column 0 holds labels, column 1 the total kept
 * at index 0, and column c from 2 on the month at index c - 1. ApplyCellText stores a month and
 * rebuilds the total at once, so cellText shows both in step.
 */
#include "substui/teacher_month_editor_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// Gives null for the header row 0 and for rows outside the grid; callers test the pointer or ask
// isEditableCell first.
std::array<std::int16_t, kStatisticsMonths + 1>* valuesOfRow(TStatistikLehrer& row, int gridRow)
{
    switch (gridRow) {
    case 1: return &row.Plus;
    case 2: return &row.Minus;
    case 3: return &row.Aufsichten;
    default: return nullptr;
    }
}

} // namespace

TeacherMonthEditorModel::TeacherMonthEditorModel(const TMehrarbeitsstatistik& stat, std::size_t teacherRow,
                                                 const tdaten2* plan)
    : m_teacherRow(teacherRow), m_monthCount(std::min(stat.MonatsZahl, kStatisticsMonths)), m_months(stat.Monate)
{
    // An index without a row leaves the copy empty, and row 0 counts as no teacher.
    if (teacherRow >= 1 && teacherRow < stat.Lehrer.size())
        m_row = stat.Lehrer[teacherRow];
    m_name = m_row.Kuerzel.str();
    if (plan) {
        const std::uint16_t teacher = FindEntityByShortName(*plan, EntityKind::Teachers, m_name);
        if (teacher != 0 && plan->Lehrer[teacher])
            m_name = plan->Lehrer[teacher]->Name.str();
    }
}

std::string TeacherMonthEditorModel::caption() const
{
    return "Mehrarbeit und ausfallender Unterricht f\xFCr " + m_name;
}

std::string TeacherMonthEditorModel::cellText(int column, int row) const
{
    if (row == 0) {
        if (column == 0)
            return m_name;
        if (column == 1)
            return "Summe";
        const std::size_t m = static_cast<std::size_t>(column - 1);
        return m >= 1 && m <= m_monthCount ? FormatMonthYearText(m_months[m]) : std::string();
    }
    if (column == 0) {
        static const char* const labels[] = {"", "Mehrarbeit", "Ausgefallener Unterricht", "Aufsicht-Vertretungen"};
        return row >= 1 && row <= 3 ? labels[row] : "";
    }
    auto* values = valuesOfRow(const_cast<TStatistikLehrer&>(m_row), row);
    // A negative column wraps to a huge index here, and the month check below turns it into an
    // empty text.
    const std::size_t m = column == 1 ? 0 : static_cast<std::size_t>(column - 1);
    if (!values || m > m_monthCount)
        return {};
    return std::to_string((*values)[m]);
}

bool TeacherMonthEditorModel::isEditableCell(int column, int row) const
{
    return column >= 2 && static_cast<std::size_t>(column - 1) <= m_monthCount && row >= 1 && row <= 3;
}

std::string TeacherMonthEditorModel::ApplyCellText(int column, int row, const std::string& text)
{
    if (!isEditableCell(column, row))
        return {};
    std::int32_t value = 0;
    if (!text.empty()) {
        const auto n = TryParseInteger(text);
        value = n ? *n : -1;
    }
    if (value < 0)
        return kInvalidInputText;
    auto& values = *valuesOfRow(m_row, row);
    // Cells are 16 bits wide, so 40000 is stored as 32767.
    values[static_cast<std::size_t>(column - 1)] = static_cast<std::int16_t>(std::min(value, 32767));
    std::int32_t total = 0;
    for (std::size_t m = 1; m <= m_monthCount; ++m)
        total += values[m];
    // The sum runs in 32 bits and is cut only at the end: two months of 20000 give 40000, stored
    // as 32767.
    values[0] = static_cast<std::int16_t>(std::min(total, 32767));
    return {};
}

void TeacherMonthEditorModel::CopyBack(TMehrarbeitsstatistik& stat) const
{
    if (m_teacherRow >= 1 && m_teacherRow <= stat.LehrerZahl && m_teacherRow < stat.Lehrer.size())
        stat.Lehrer[m_teacherRow] = m_row;
}

} // namespace korva
