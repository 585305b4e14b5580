#pragma once
// What the window "Lehrkräfte in Kopplungen ändern" shows: for up to six chosen subjects and a
// set of chosen classes a table of couplings (rows) by teachers (columns) where each cell names
// the lesson a teacher gives in that coupling, the possible slots of each row, and the week
// table of one coupling with its placed and possible slots. The changes themselves (moving a
// lesson to another teacher, swapping two teachers) are basedata/replace_units on a working
// copy; here are only what the table holds and which drops it accepts. Reads the plan.

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korva {

inline constexpr std::size_t kMaxCouplingTableSubjects = 6;

struct TeacherCouplingOptions {
    bool uncoupled = false;   // "Auch ungekoppelte Unterrichte"
    bool morningOnly = false; // "nur Vormittagsstunden": only morning slots count
};

struct TeacherCouplingRow {
    std::size_t unit = 0;        // the row's representative unit
    bool coupling = true;        // a coupling of several teachers, or a lesson of one teacher
    std::string label;
    std::vector<std::size_t> cellUnits; // per teacher column (0-based), 0 for none
    std::vector<std::string> cellTexts;
    TSlotSet possible;
    std::string countText; // "ges:" + slots + " Tg: " + days
    std::string slotsText;
};

struct TeacherCouplingTable {
    std::vector<std::size_t> teachers; // the teacher of each column
    std::vector<TeacherCouplingRow> rows;
    // The column of the teacher, or -1.
    int columnOf(std::size_t teacher) const;
};

// "Es dürfen maximal 6 Fächer ausgewählt werden." when more than six subjects are chosen.
std::optional<std::string> SubjectChoiceError(const TAuswahlMenge& subjects);

TeacherCouplingTable BuildTeacherCouplingTable(const tdaten2& plan, const TAuswahlMenge& subjects,
                                               const TAuswahlMenge& classes, const TeacherCouplingOptions& options);

// The slots where the unit or its coupling is placed.
TSlotSet PlacedSlotsOfCoupling(const tdaten2& plan, std::size_t unit);
// The slots where the slot test admits the unit; with morningOnly only the morning slots.
TSlotSet PossibleSlotsOfUnit(const tdaten2& plan, std::size_t unit, bool morningOnly);

// The pupils of the teacher's units in the unit's coupling.
unsigned TeacherPupilsInCoupling(const tdaten2& plan, std::size_t unit, std::size_t teacher);
// The hint of a teacher cell: unit text + " (" + those pupils + ")".
std::string TeacherCellHint(const tdaten2& plan, std::size_t unit, std::size_t teacher);

enum class CellDrop { Refused, AskForSwap, Move };
// A drop from one teacher column onto another: only within the same row, onto another teacher
// column; an occupied target cell asks for the swap function.
CellDrop DecideCellDrop(const TeacherCouplingTable& table, int fromRow, int fromColumn, int toRow, int toColumn);
inline constexpr const char* kUseSwapText = "Bitte hierf\xFCr die Tauschfunktion verwenden";

// The week table of a coupling: rows of its classes then of its teachers, columns of the slots
// of periods 1..p of every day (p the last morning period with morningOnly).
struct CouplingWeekTable {
    std::vector<std::string> rowLabels;   // short names
    std::vector<std::size_t> slotColumns; // the slot of each column
    std::vector<std::size_t> dayStarts;   // the first column (0-based) of each day
    std::vector<std::vector<std::string>> cells; // [row][column]
    std::vector<bool> placedColumns;
    std::vector<bool> possibleColumns;
};
CouplingWeekTable BuildCouplingWeekTable(const tdaten2& plan, std::size_t unit, bool morningOnly, bool symbols);

} // namespace korva
