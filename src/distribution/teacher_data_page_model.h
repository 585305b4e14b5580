#pragma once
// The page "UPZ-Daten" of the teaching-load window: each teacher's obligation values and load
// figures in one table, edited in place, and the commands that set obligations for groups of
// teachers. Every change goes straight into the teacher records of the plan.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr int kTeacherDataColumns = 16;
inline constexpr Color kCreamColour = 0xF0FBFF;
inline constexpr Color kSkyBlueColour = 0xF0CAA6;

struct TeacherDataCell {
    std::string text; // Windows-1252
    Color colour = colors::WindowBackground;
};

// What taking a typed cell into the record gave: refused keeps the cursor in the cell.
struct TeacherDataEdit {
    bool accepted = true;
    std::string message; // German, for a refused value; empty otherwise
};

class TeacherDataPageModel {
public:
    explicit TeacherDataPageModel(tdaten2& plan) : m_plan(plan) {}

    // Rows 0 (headers) to LehrerZahl; stores every teacher's computed target on the way.
    std::vector<std::vector<TeacherDataCell>> BuildGrid();
    std::vector<TeacherDataCell> TeacherRow(std::size_t teacher);
    static const char* Header(int col);

    // Takes the text typed into a cell into the teacher's record.
    TeacherDataEdit CommitCell(int col, std::size_t teacher, const std::string& text);

    // "Reduzierte UPZ auf 28 setzen", "Alle UPZ's auf 24 setzen", "ECHT-> L.Deputat", and
    // "UPZ für ausgewählte Lehrkräfte übernehmen".
    void SetReducibleObligations(int value);
    void SetAllObligations(int value);
    void CopyComputedTargets();
    void SetObligationFor(const TAuswahlMenge& teachers, int value);

    // The reducible teachers and the upper-level subjects as sets, and taking a chosen set.
    TAuswahlMenge ReducibleTeachers() const;
    void SetReducibleTeachers(const TAuswahlMenge& teachers);
    TAuswahlMenge UpperLevelSubjects() const;
    void SetUpperLevelSubjects(const TAuswahlMenge& subjects);
    TAuswahlMenge AccountTeachers() const;

    // The values a typed cell may take; the obligation dialog offers the same ranges.
    struct Range {
        int low;
        int high;
    };
    static Range RangeOf(int col);

private:
    tdaten2& m_plan;
};

} // namespace korva
