#pragma once
// The page "Unterrichte anlegen" of the teaching-load window: a matrix of classes by subjects
// that the curriculum tables of the classes' school types fill with weekly hours, corrected by
// hand, saved to and loaded from a text file, and turned into one lesson unit per filled cell
// whose class has no unit of the subject yet, each held by a placeholder teacher.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr std::size_t kMaxMatrixSubjects = 500;
inline constexpr std::size_t kMaxMatrixClasses = 400;

struct LessonCreationResult {
    std::size_t created = 0;
    std::size_t existing = 0;
    std::string message; // the German text to show afterwards
};

class LessonCreationPageModel {
public:
    explicit LessonCreationPageModel(tdaten2& plan);

    TAuswahlMenge SubjectFilter;
    TAuswahlMenge ClassFilter;
    // The columns and rows from the filters; every cell is emptied.
    void RebuildLists();
    const std::vector<std::size_t>& Subjects() const { return m_subjects; }
    const std::vector<std::size_t>& Classes() const { return m_classes; }
    // Data cells from 0: row = class position, col = subject position.
    std::string& Cell(std::size_t row, std::size_t col) { return m_cells[row * m_subjects.size() + col]; }
    const std::string& Cell(std::size_t row, std::size_t col) const { return m_cells[row * m_subjects.size() + col]; }
    Color CellColour(std::size_t row, std::size_t col) const { return m_colours[row * m_subjects.size() + col]; }

    // A cell may be left when its text, blanks removed, is empty or a whole number of at least 0.
    static bool IsAcceptableCellText(std::string_view text);
    // The most weekly hours one unit can have: the slots of the week, at most 255.
    int MaximumHours() const;

    // The names of the plan's school types with their curriculum tables, or "Keine".
    std::vector<std::string> SchoolTypeList() const;
    // "Stundenzahlen eintragen": returns the report of missing tables, empty when none.
    std::string FillFromCurriculum();
    // "Unterrichte erzeugen". A cell above the maximum hours refuses the whole run before
    // anything is made; the first creation that fails (no placeholder teacher, the unit table
    // full) ends it, since the cells after it would fail the same way.
    LessonCreationResult CreateUnits();

    // The matrix file: per row "class|subject=value|...".
    std::string MatrixFileText() const;
    void ReadMatrixText(std::string_view text);
    // The German message of a failure, empty on success.
    std::string SaveMatrix(const std::filesystem::path& file) const;
    std::string LoadMatrix(const std::filesystem::path& file);
    // Aqua where the class already has a unit of the subject.
    void ColourCells();

private:
    tdaten2& m_plan;
    std::vector<std::size_t> m_subjects;
    std::vector<std::size_t> m_classes;
    std::vector<std::string> m_cells;
    std::vector<Color> m_colours;
};

} // namespace korva
