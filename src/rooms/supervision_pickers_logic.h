#pragma once
// What the two supervision pickers show and decide: the teacher picker lists the teachers who
// may take one duty, the duty picker the duties one teacher may take at one position of the
// teacher's duty list. A choice is tried first; when the rule refuses it every duty keeps the
// teacher it had, so a refused pick never leaves a duty empty.

#include "plandata/tdaten2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korva {

// One line of a picker's list; line 0 is the "nobody" / "nothing" line with number 0.
struct PickerLine {
    std::size_t number = 0; // teacher (teacher picker) or duty (duty picker)
    int rating = 0;
    std::string text;
};

// --- teacher picker ---
std::string TeacherPickerCaption(const tdaten2& plan, std::size_t duty);
// "(keine Lehrkraft)", then the candidates, best first.
std::vector<PickerLine> TeacherPickerLines(const tdaten2& plan, std::size_t duty);
// Gives the duty to the teacher; teacher 0 takes the duty's teacher away. False when the rule
// refuses the teacher; then the duty and both teachers are as they were.
bool SetDutyTeacher(tdaten2& plan, std::size_t duty, std::size_t teacher);

// --- duty picker ---
std::string DutyPickerCaption(const tdaten2& plan, std::size_t teacher);
// "(keine Aufsicht)", then every duty the teacher may take (also those of other teachers),
// best first.
std::vector<PickerLine> DutyPickerLines(const tdaten2& plan, std::size_t teacher);
// The teacher's duty at position 1..10 of the duty list, 0 when the position is empty.
std::size_t TeacherDutyAtPosition(const tdaten2& plan, std::size_t teacher, std::size_t position);
// Position `position` of the teacher's list takes `duty` (taken from its teacher) instead of its
// old duty; duty 0 only frees the position. False when the rule refuses; then nothing changed.
bool SetTeacherDutyAtPosition(tdaten2& plan, std::size_t teacher, std::size_t position, std::size_t duty);

// The line whose number is `number`, else 0.
std::size_t PickerLineOf(const std::vector<PickerLine>& lines, std::size_t number);
// The plan grid's mode of the duty picker: 1 "Klasse Fach" or 2 "Fach Raum".
int PickerPlanMode(int stored);

// Restores the duties and teachers a failed change touched.
class SupervisionSnapshot {
public:
    SupervisionSnapshot(const tdaten2& plan, const std::vector<std::size_t>& duties,
                        const std::vector<std::size_t>& teachers);
    void restore(tdaten2& plan) const;

private:
    std::vector<std::pair<std::size_t, TAufsicht>> m_duties;
    struct Teacher {
        std::size_t number = 0;
        std::array<std::uint16_t, 11> duties{};
        SlotArray<std::int16_t> plan;
    };
    std::vector<Teacher> m_teachers;
};

} // namespace korva
