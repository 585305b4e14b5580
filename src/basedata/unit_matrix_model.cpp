/*
 * Answers questions about the class and subject grid by translating in steps: a row and column
 * give display positions, the order tables turn these into class and subject numbers, and the
 * numbers find the unit. The lookup of first units is keyed by numbers and not by positions, and
 * the first question after an invalidation fills it. A changed number of classes or subjects needs
 * the orders built again, because their tables also set the size of that lookup. Apart from the
 * grid, a free function lists the teachers of a subject by their free hours.
 */
#include "basedata/unit_matrix_model.h"

#include "basedata/base_data_operations.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// Fills two tables that are inverse to each other: `order` gives the number at a position,
// `positions` the position of a number. With four entries and 3 preferred, `order` becomes 0, 3,
// 1, 2, 4 and `positions[3]` is 1. Index 0 is a placeholder in both, so 0 can mean "none".
void buildOrder(const tdaten2& plan, std::string_view preferred, TKLRArt kind, std::size_t count,
                std::vector<std::uint16_t>& order, std::vector<std::uint16_t>& positions)
{
    TAuswahlMenge first{};
    if (!preferred.empty())
        DecodeSelectionSet(plan, preferred, kind, first);
    order.assign(1, 0);
    positions.assign(count + 1, 0);
    // The first pass takes the members of the preferred set, the second the rest, so each number
    // is entered exactly once.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t n = 1; n <= count; ++n)
            if (IsSetMember(n, first) == (pass == 0)) {
                order.push_back(static_cast<std::uint16_t>(n));
                positions[n] = static_cast<std::uint16_t>(order.size() - 1);
            }
}

} // namespace

std::vector<QualifiedTeacherLine> QualifiedTeachersOfSubject(const tdaten2& plan, std::size_t subject)
{
    std::vector<QualifiedTeacherLine> lines;
    if (!plan.subject(subject))
        return lines;
    // The difference is signed: a target of 25 with 27 planned hours gives -2, which sorts last
    // and gets the look for over target.
    std::vector<std::pair<int, std::size_t>> byCapacity;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* teacher = plan.teacher(t); teacher && IsTeacherQualifiedForSubject(plan, t, subject))
            byCapacity.emplace_back(int(teacher->SollStunden) - int(teacher->Wochenstunden), t);
    std::stable_sort(byCapacity.begin(), byCapacity.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [capacity, t] : byCapacity) {
        const TLehrer& teacher = *plan.teacher(t);
        QualifiedTeacherLine line;
        line.teacher = t;
        line.text = PadToWidth(teacher.Kuerzel.view(), -4) + "  " + PadToWidth(std::to_string(teacher.Wochenstunden), -2) +
                    "  Z:" + PadToWidth(std::to_string(teacher.SollStunden), -2);
        line.look = capacity < 0    ? QualifiedTeacherLine::Look::OverTarget
                    : capacity == 0 ? QualifiedTeacherLine::Look::AtTarget
                                    : QualifiedTeacherLine::Look::Normal;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The model keeps a reference to the plan, so the plan must outlive it. Building the orders here
// gives the tables their entry 0, which the row and column counts rely on.
UnitMatrixModel::UnitMatrixModel(const tdaten2& plan) : m_plan(plan)
{
    buildOrders({}, {});
}

void UnitMatrixModel::buildOrders(std::string_view preferredSubjects, std::string_view preferredClasses)
{
    buildOrder(m_plan, preferredSubjects, EntityKind::Subjects, std::min<std::size_t>(m_plan.FaecherZahl, kMaxFaecher),
               m_subjects, m_subjectPosition);
    buildOrder(m_plan, preferredClasses, EntityKind::Classes, std::min<std::size_t>(m_plan.KlassenZahl, kMaxKlassen),
               m_classes, m_classPosition);
    // The size and stride of the index come from the position tables, which may just have changed
    // length.
    m_indexValid = false;
}

std::size_t UnitMatrixModel::subjectAt(std::size_t position) const
{
    return position >= 1 && position < m_subjects.size() ? m_subjects[position] : 0;
}

std::size_t UnitMatrixModel::classAt(std::size_t position) const
{
    return position >= 1 && position < m_classes.size() ? m_classes[position] : 0;
}

std::size_t UnitMatrixModel::positionOfSubject(std::size_t subject) const
{
    return subject < m_subjectPosition.size() ? m_subjectPosition[subject] : 0;
}

std::size_t UnitMatrixModel::positionOfClass(std::size_t klasse) const
{
    return klasse < m_classPosition.size() ? m_classPosition[klasse] : 0;
}

int UnitMatrixModel::rowCount() const
{
    // Two rows per class and one header row: three classes give 7 rows. The placeholder at index 0
    // is subtracted first.
    return 2 * static_cast<int>(m_classes.size() - 1) + 1;
}

int UnitMatrixModel::columnCount() const
{
    return 2 * static_cast<int>(m_subjects.size() - 1) + 1;
}

void UnitMatrixModel::setMarks(const TAuswahlMenge* marks, const TAuswahlMenge* teacherMarks)
{
    // Only the pointers are kept, so the sets must live as long as they are used here. Null means
    // no marks of that kind. Cells read the sets directly, so a changed mark needs no new index.
    m_marks = marks;
    m_teacherMarks = teacherMarks;
}

void UnitMatrixModel::ensureIndex() const
{
    if (m_indexValid)
        return;
    m_stride = m_subjectPosition.size();
    m_first.assign(m_classPosition.size() * m_stride, 0);
    // From the highest unit down, so that the lowest number of each block stays.
    for (std::size_t u = m_plan.EinheitenZahl; u >= 1; --u) {
        const TEinheit* e = m_plan.unit(u);
        // Units without a class or subject have no block. Numbers beyond the order tables would
        // fall outside the index, so they are left out as well.
        if (!e || e->Klasse >= m_classPosition.size() || e->Fach >= m_stride || e->Klasse == 0 || e->Fach == 0)
            continue;
        // With a stride of 6, class 2 and subject 3 share entry 2 * 6 + 3 = 15. A later, lower
        // unit number overwrites a higher one.
        m_first[e->Klasse * m_stride + e->Fach] = static_cast<std::uint16_t>(u);
    }
    m_indexValid = true;
}

std::size_t UnitMatrixModel::unitAt(int row, int column) const
{
    // All four cells of a block lead to the same unit: rows 3 and 4 both give class position 2.
    // Headers and positions behind the end give 0 and are answered before the index is touched.
    const std::size_t klasse = classAt(classPositionOfRow(row));
    const std::size_t subject = subjectAt(subjectPositionOfColumn(column));
    if (klasse == 0 || subject == 0)
        return 0;
    ensureIndex();
    return m_first[klasse * m_stride + subject];
}

std::string UnitMatrixModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount() || (row == 0 && column == 0))
        return {};
    if (row == 0)
        return column % 2 == 1 ? EntityShortName(m_plan, EntityKind::Subjects, subjectAt(subjectPositionOfColumn(column)))
                               : std::string();
    if (column == 0) {
        const tkla2* c = m_plan.schoolClass(classAt(classPositionOfRow(row)));
        if (!c)
            return {};
        // The class header uses both rows of its block: the lower, even row shows the hours, the
        // upper one the name with the class teacher.
        if (row % 2 == 0)
            return std::to_string(c->Wochenstunden);
        std::string label = c->Kuerzel.str();
        if (c->Klassenleiter != 0)
            label += "(" + EntityShortName(m_plan, EntityKind::Teachers, c->Klassenleiter) + ")";
        return label;
    }
    const std::size_t u = unitAt(row, column);
    // The record is dereferenced right after this test, so nothing without a record may get past
    // it.
    if (!IsUnitComplete(m_plan, u))
        return {};
    const TEinheit& e = *m_plan.unit(u);
    switch (subCell(row, column)) {
    case 0: return EntityShortName(m_plan, EntityKind::Teachers, e.Lehrer);
    case 1: return std::to_string(e.Wochenstunden);
    case 2: return GetCouplingName(m_plan, CouplingOfUnit(m_plan, u));
    default:
        // A unit in both sets shows the arrow, since the user's marks are tested before the
        // teacher marks.
        if (m_marks && IsSetMember(u, *m_marks))
            return "<-";
        return m_teacherMarks && IsSetMember(u, *m_teacherMarks) ? "L" : "";
    }
}

std::vector<std::size_t> UnitMatrixModel::unitsOfBlock(int row, int column) const
{
    std::vector<std::size_t> units;
    const std::size_t klasse = classAt(classPositionOfRow(row));
    const std::size_t subject = subjectAt(subjectPositionOfColumn(column));
    if (klasse == 0 || subject == 0)
        return units;
    // The index knows just one unit per block, so the whole plan is searched here. Incomplete
    // units are included, although `cellText` leaves them blank.
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
        if (const TEinheit* e = m_plan.unit(u); e && e->Klasse == klasse && e->Fach == subject)
            units.push_back(u);
    return units;
}

std::string UnitMatrixModel::blockDescription(int row, int column) const
{
    std::string text;
    for (std::size_t u : unitsOfBlock(row, column)) {
        const TEinheit& e = *m_plan.unit(u);
        text += EntityShortName(m_plan, EntityKind::Teachers, e.Lehrer);
        text += ' ';
        if (const std::uint16_t k = CouplingOfUnit(m_plan, u))
            text += "(" + GetCouplingName(m_plan, k) + ")";
        text += "    ";
    }
    return text;
}

} // namespace korva
