#pragma once
// Merging up to ten classes into the first of them (the lowest number): it takes over the
// lesson units of the others with their lessons, units of one teacher and subject that are one
// coupling become one unit with the summed pupil count, units that would give a teacher the
// same subject twice in the merged class get a replacement subject, and the emptied classes
// go with their pupils moved to the merged class. The dialog runs it on a trial copy.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "plandata/auswahlmenge.h"

namespace korva {

struct tdaten2;

inline constexpr std::size_t kMaxMergeClasses = 10;
inline constexpr std::size_t kMaxMergeRows = 200;

struct MergeRow {
    std::size_t teacher = 0;
    std::size_t oldSubject = 0;
    int newSubject = 0; // -1: a replacement still has to be chosen
    std::array<std::size_t, kMaxMergeClasses> units{}; // per class column, 0 = none
};

class tzusammenlegung {
public:
    explicit tzusammenlegung(tdaten2& plan) : m_plan(plan) {}

    // The classes of the set in ascending number (at most ten) and one row per teacher and
    // subject, holding per class the unit of that teacher and subject in one coupling.
    void BuildRows(const TAuswahlMenge& classes);
    // False when some row still needs a replacement.
    bool ProposeReplacementSubjects();
    // False when another row of the same teacher already has that new subject.
    bool SetReplacementSubject(std::size_t row, int subject);
    std::string DescribeProblems() const;
    void SetPseudo(bool on);
    bool IsFirstClassPseudo() const;
    bool AllReplacementsChosen() const;
    bool pseudo() const { return m_pseudo; }
    void Execute();

    const std::vector<std::size_t>& classes() const { return m_classes; }
    const std::vector<MergeRow>& rows() const { return m_rows; }

private:
    bool IsRowTaken(std::size_t teacher, int subject, std::size_t row) const;
    bool IsUnitInColumn(std::size_t column, std::size_t unit) const;
    // The slots where the class's plan holds the unit's coupling and the target's plan another
    // lesson.
    std::vector<std::size_t> conflictSlots(std::size_t klasse, std::size_t unit) const;

    tdaten2& m_plan;
    std::vector<std::size_t> m_classes;
    std::vector<MergeRow> m_rows;
    bool m_pseudo = false;
};

// "Neues Fach": a new subject with the first 5 characters of the text as short name, a copy of
// the template subject (a default subject when 0). Its number, or 0 when the text is empty, the
// name is taken, 500 subjects exist or memory is short.
std::size_t AddMergeReplacementSubject(tdaten2& plan, const std::string& text, std::size_t templateSubject);

} // namespace korva
