#pragma once
// What the window `TUebearbeitenForm` ("Unterrichseinheiten teilen") decides: chosen lesson
// units each give some of their hours to a new unit of the same teacher and class with a second
// subject, on a trial copy of the plan that goes back only when the user takes it over. The
// units of one coupling split together or not at all: a group that cannot split whole is left
// exactly as it was, and its new units of a coupling form a coupling of their own.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct SplitLine {
    std::size_t unit = 0;
    std::uint16_t klasse = 0, teacher = 0, subject = 0, coupling = 0;
    std::uint16_t secondSubject = 0;
    int secondHours = 0;
    std::size_t newUnit = 0;
    bool asked = false;   // ticked when the split started
    bool ticked = true;
    bool failed = false;  // painted red
    std::string text;
};

struct SplitRow {
    std::uint16_t subject = 0;
    std::uint16_t secondSubject = 0;
    int hours = 1;        // "WS 2"
};

class UnitSplitLogic {
public:
    // Without a copy (memory ran out, already said) nothing can be split.
    explicit UnitSplitLogic(tdaten2& plan);
    ~UnitSplitLogic();

    bool hasCopy() const { return m_copy != nullptr; }
    tdaten2* copy() { return m_copy.get(); }

    // Adds the chosen units with their coupling rings (each unit once) and rebuilds the rows.
    void listUnits(const TAuswahlMenge& chosen);
    const std::vector<SplitLine>& lines() const { return m_lines; }
    const std::vector<SplitRow>& rows() const { return m_rows; }

    // The units of a coupling are ticked together.
    void setTicked(std::size_t line, bool ticked);
    void setRowSubject(std::size_t row, std::uint16_t subject);
    // Typed text: the first subject whose name begins with it; otherwise the row keeps its
    // subject. Returns the short name the cell then shows.
    std::string takeRowSubjectText(std::size_t row, const std::string& text);
    // Taken when it lies in 0..10 (unreadable text counts as 1). Returns the value kept.
    int takeRowHoursText(std::size_t row, const std::string& text);

    // "Teilung ausführen": the report to show (or "Fächer bzw. Stunden ergänzen!" alone when a
    // row is not complete; then nothing changes).
    std::string split(bool transferCouplings);

    // "Übernehmen": the copy replaces the plan; false (plan unchanged) when memory ran out.
    bool accept();

private:
    std::size_t createUnit(const SplitLine& line);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    std::vector<SplitLine> m_lines;
    std::vector<SplitRow> m_rows;
};

} // namespace korva
