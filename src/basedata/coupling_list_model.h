#pragma once
// The page "Kopplungsliste" of the base-data editor: one row per shown coupling with its name
// and, per distinct teacher of the ring, that teacher's first unit; renaming (seven characters,
// no two couplings alike), moving a coupling to another number, sorting by name or year level,
// the coupling colours, the marks and the coupling commands on a unit of the list.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct CouplingListRow {
    std::uint16_t coupling = 0;
    std::string name;
    std::uint32_t colour = 0;          // 0: none of its own
    std::vector<std::uint16_t> units;  // the first unit of each teacher of the ring
    std::vector<std::string> texts;    // their cell texts
};

enum class CouplingRename { Unchanged, Renamed, Duplicate };

class CouplingListModel {
public:
    // The marks are the teacher-exchange marks the editor's unit list shares.
    CouplingListModel(tdaten2& plan, TAuswahlMenge& marks);

    // Refills the rows; false after "Datenfehler" (a coupling without units), the rows so far kept.
    bool fill();
    const std::vector<CouplingListRow>& rows() const { return m_rows; }
    std::uint16_t couplingOfRow(std::size_t row) const;  // 0-based rows; 0 beyond the list
    std::uint16_t unitAt(std::size_t row, std::size_t cell) const; // cell 1.. = teacher columns

    TAuswahlMenge& displaySet() { return m_display; }
    bool showPupilCounts = false;

    // Takes the first seven characters as the coupling's name; a name another coupling has is
    // refused with "Die eingegebene Bezeichnung existiert bereits!" and a beep.
    CouplingRename rename(std::size_t row, const std::string& text);
    // Coupling source takes number target; the couplings in between shift by one.
    void moveCoupling(std::size_t source, std::size_t target);
    // Alphabetical (case-insensitive unless told) or by year level, then name. False after
    // "Datenfehler"; the display set shows all couplings afterwards.
    bool sortCouplings(bool byYearLevel, bool caseSensitive);
    void clearColours();
    void resetColour(std::size_t coupling);
    // Each coupling of several classes takes the colour of its lowest-numbered coloured subject,
    // a supervised-lesson coupling of one class `supervisedColour`, another coupling of one class
    // `couplingColour`.
    void determineColours(std::uint32_t windowColour, std::uint32_t supervisedColour, std::uint32_t couplingColour);
    // The display set becomes the couplings of the units whose subject is chosen.
    void showCouplingsOfSubjects(const TAuswahlMenge& subjects);

    TAuswahlMenge& marks() { return m_marks; }
    void toggleMark(std::size_t unit);
    void clearMarks() { ClearSet(m_marks); }
    std::size_t markedCount() const;
    // The couplings of the marked units.
    std::vector<std::uint16_t> markedCouplings() const;

    // Asks "Soll <teacher> aus <coupling> abgekoppelt werden?" first. Both this and the split
    // remove the couplings that are left with fewer than two units.
    void decoupleTeacher(std::size_t unit);
    void splitCoupling(std::size_t unit);
    // Exactly two marked units: their teachers are exchanged.
    bool canSwapTeachers() const { return markedCount() == 2; }
    bool swapTeachers();

private:
    struct ShownNames {
        std::vector<std::string> names;
        bool all = false;
    };
    ShownNames shownNames() const;
    void dropEmptyCouplings(const ShownNames& before);

    tdaten2& m_plan;
    std::vector<CouplingListRow> m_rows;
    TAuswahlMenge m_display;
    TAuswahlMenge& m_marks;
};

} // namespace korva
