#pragma once
// The teacher remarks dialog "Lehrerbemerkungen": remark 1 (printed under the teacher's plan),
// remark 2 and four extra keys with optional whole-number values. The dialog edits the texts of
// one teacher at a time; they go into the record whenever it leaves the teacher.

#include <array>
#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

// A key value below this has none; an invalid entry is stored as kNoKeyValueWritten.
inline constexpr int kNoKeyValue = -100000;
inline constexpr int kNoKeyValueWritten = -100001;

struct TeacherRemarksTexts {
    std::string remark1{};
    std::string remark2{};
    std::array<std::string, 4> keyText{};
    std::array<std::string, 4> keyValue{}; // empty when the key has no value
};

struct TeacherRemarksStore {
    bool ok = true;
    int refusedRow = 0;  // 1..4
    std::string message; // "Ungültige Werteingabe " + the cell text
};

class TeacherRemarksModel {
public:
    TeacherRemarksModel(tdaten2& plan, std::size_t teacher);

    std::size_t Teacher() const { return m_teacher; }
    // What the controls show for the current teacher.
    TeacherRemarksTexts Show() const;
    std::string FamilyName() const;
    // Takes the controls' texts into the record; on a refused value the rows after it are not
    // taken and the value becomes none.
    TeacherRemarksStore Store(const TeacherRemarksTexts& texts);
    // Each only after a successful store, as the dialog calls it.
    void Previous();
    void Next();
    void ShowTeacher(std::size_t teacher);

private:
    tdaten2& m_plan;
    std::size_t m_teacher = 0;
};

} // namespace korva
