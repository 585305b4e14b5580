#pragma once
// The matrix view of the teaching distribution: one block of 2 x 2 cells per class (rows) and
// subject (columns) holding the first unit of that class and subject: teacher and hours on
// top, coupling name and mark below. A school can have 400 classes and 500 subjects (801 x 1001
// cells), so nothing is laid out in advance: a cell's text is computed when the view asks for
// it, from an index of the first unit of every class and subject that is built once per change.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

// One line of the panel "Lehrer mit Fakultas": a teacher who may teach the subject, with the
// planned and the target weekly hours.
struct QualifiedTeacherLine {
    enum class Look { Normal, OverTarget, AtTarget };
    std::size_t teacher = 0;
    std::string text; // short name (4), two blanks, planned (2), "  Z:", target (2)
    Look look = Look::Normal;
};
// The teachers qualified for the subject, most free capacity (target minus planned hours)
// first; equal capacities in number order. Empty for no subject.
std::vector<QualifiedTeacherLine> QualifiedTeachersOfSubject(const tdaten2& plan, std::size_t subject);

class UnitMatrixModel {
public:
    explicit UnitMatrixModel(const tdaten2& plan);

    // The display orders: the preferred subjects and classes (encoded sets, "UV_Matrix_F" and
    // "UV_Matrix_K") first, the others behind them, each in number order. Empty text: none.
    void buildOrders(std::string_view preferredSubjects, std::string_view preferredClasses);
    std::size_t subjectAt(std::size_t position) const;
    std::size_t classAt(std::size_t position) const;
    std::size_t positionOfSubject(std::size_t subject) const;
    std::size_t positionOfClass(std::size_t klasse) const;

    int rowCount() const;
    int columnCount() const;
    // The class position of a grid row, the subject position of a grid column (0 for headers).
    static std::size_t classPositionOfRow(int row) { return row <= 0 ? 0 : static_cast<std::size_t>(row + 1) / 2; }
    static std::size_t subjectPositionOfColumn(int column)
    {
        return column <= 0 ? 0 : static_cast<std::size_t>(column + 1) / 2;
    }
    // 0 teacher, 1 hours, 2 coupling name, 3 mark.
    static int subCell(int row, int column) { return (row % 2 == 0 ? 2 : 0) + (column % 2 == 0 ? 1 : 0); }

    // The plan or the marks changed: the index is rebuilt on the next question.
    void invalidate() { m_indexValid = false; }
    void setMarks(const TAuswahlMenge* marks, const TAuswahlMenge* teacherMarks);

    // The first unit of the class and subject at a block, 0 when none.
    std::size_t unitAt(int row, int column) const;
    std::string cellText(int row, int column) const;
    // Every unit of the block's class and subject, in number order.
    std::vector<std::size_t> unitsOfBlock(int row, int column) const;
    // Status line: teacher, "(" coupling ")" when coupled, four blanks after each.
    std::string blockDescription(int row, int column) const;

private:
    void ensureIndex() const;

    const tdaten2& m_plan;
    std::vector<std::uint16_t> m_subjects; // by position (1-based, [0] unused)
    std::vector<std::uint16_t> m_classes;
    std::vector<std::uint16_t> m_subjectPosition; // by subject number
    std::vector<std::uint16_t> m_classPosition;
    const TAuswahlMenge* m_marks = nullptr;
    const TAuswahlMenge* m_teacherMarks = nullptr;
    mutable std::vector<std::uint16_t> m_first; // [class * (subjects + 1) + subject]
    mutable std::size_t m_stride = 0;
    mutable bool m_indexValid = false;
};

} // namespace korva
