#pragma once
// What the plan table shows: the week plans of chosen classes, teachers and rooms, one row
// each, one column per slot of the week, day by day. The table keeps only the numbers of its
// rows' classes, teachers and rooms and reads every cell from the open plan when it is filled,
// so a plan that is reloaded or changed elsewhere never leaves it holding records that are
// gone; rows whose numbers no longer exist are found by `RowsValid` and the window closes.

#include "planviews/colour_grid_model.h"

#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
class tnewinifile;

inline constexpr int kPlanTableMaxRows = 499;
inline constexpr const char* kPlanTableSection = "Plantabelle";

// Row kinds: 1 class, 2 teacher, 3 room.
struct PlanTableRow {
    std::uint16_t entity = 0;
    std::uint8_t kind = 0;
    bool operator==(const PlanTableRow&) const = default;
};

// A marked cell.
struct PlanTableMark {
    std::int16_t entity = 0;
    std::uint8_t slot = 0;
    std::uint8_t kind = 0;
};

// Cell attribute bits.
namespace pltabattr {
constexpr std::int16_t SharedLesson = 1; // a lesson the entity of the first row takes part in
constexpr std::int16_t FirstRow = 2;     // a cell of the first row of a class-and-its-teachers table
constexpr std::int16_t LowBits = 3;
constexpr std::int16_t Fixed = 4;
} // namespace pltabattr

class PlanTableModel {
public:
    explicit PlanTableModel(tdaten2& plan) : m_plan(&plan) {}

    tdaten2& plan() const { return *m_plan; }

    // Builds the table of the kind (1..6) for the three sets. `fresh` is a table just opened:
    // the undo start is the ring position now, the periods per day start at 6 and an invalid
    // display mode becomes 1.
    void Build(int kind, const TAuswahlMenge& classes, const TAuswahlMenge& teachers, const TAuswahlMenge& rooms,
               bool fresh);
    // Appends a row for every member of the set, in number order, while there is room.
    void AddRows(std::uint8_t kind, const TAuswahlMenge& set);
    // The slot columns: for each day and each of its first `PeriodsPerDay` periods that is a
    // slot.
    void BuildColumns();

    int Kind() const { return m_kind; }
    // New selection is offered only for tables of one kind of row.
    bool MayChooseAnew() const { return m_kind >= 1 && m_kind <= 3; }
    const std::vector<PlanTableRow>& Rows() const { return m_rows; }
    const std::vector<std::uint8_t>& Columns() const { return m_columns; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    const TAuswahlMenge& Classes() const { return m_classes; }
    const TAuswahlMenge& Teachers() const { return m_teachers; }
    const TAuswahlMenge& Rooms() const { return m_rooms; }
    std::int32_t UndoStart() const { return m_undoStart; }

    int PeriodsPerDay() const { return m_periodsPerDay; }
    // "Stunden +" and "Stunden -": false when the bound (the plan's periods, 1) is reached.
    bool MorePeriods();
    bool FewerPeriods();
    int SymbolMode() const { return m_symbolMode; }
    // Modes 1..4; false when the mode stays.
    bool SetSymbolMode(int mode);
    bool Below() const { return m_below; }
    bool SetBelow(bool below);
    bool Adjusting() const { return m_adjusting; }
    void SetAdjusting(bool on) { m_adjusting = on; }
    std::string AdjustingStatusText() const { return m_adjusting ? "Plan anpassen" : "Keine Plananpassung"; }
    std::string AdjustingMenuText() const
    {
        return m_adjusting ? "Autom. Anpassung ausschalten" : "Autom. Anpassung aktivieren";
    }

    // Grid geometry: grid row 0 the days, 1 the periods, table row r is grid row r + 1; grid
    // column 0 the names, column c the slot of column c.
    int SlotOfColumn(int col) const;
    int ColumnOfSlot(int slot) const;
    const PlanTableRow* RowOfGridRow(int gridRow) const;
    int GridRowOf(int entity, int kind) const;
    // Slot, kind and entity of a data cell; false when one of them is missing.
    bool EvaluateCell(int col, int gridRow, int& slot, int& kind, int& entity) const;
    // The grid columns before which a day line is drawn: after every `PeriodsPerDay` columns.
    std::vector<int> DayLineColumns() const;

    // Every row names an entity that exists in the plan; false once a row's number is 0 or
    // beyond its count, which closes the table.
    bool RowsValid() const;

    // Fills the grid: sizes, headers, cell texts, values, attributes and colours. With
    // `refresh` a room cell shows its first occupant; without, the teacher its value names.
    void FillGrid(ColourGridModel& grid, bool refresh);
    std::int16_t Attribute(int col, int gridRow) const;
    // The current cell's crosshair (its row and column) and the cell itself.
    void ShowCrosshair(ColourGridModel& grid, int col, int gridRow) const;

    // The marked row (table row index from 1, 0 none).
    int MarkedRow() const { return m_markedRow; }
    // Toggles the row mark; the grid shows it.
    void MarkRow(ColourGridModel& grid, int gridRow);
    void ClearRowMark() { m_markedRow = 0; }
    // Takes the marked row out of the table; false (and the message) without a marked row.
    bool RemoveMarkedRow();

    // Cell marks: marking a marked cell again removes it; with two marks only the second.
    void ToggleMark(int entity, int slot, int kind);
    void ClearMarks() { m_marks.clear(); }
    const std::vector<PlanTableMark>& Marks() const { return m_marks; }
    // Two marks in room rows of the same slot.
    bool MaySwapRooms() const;
    void DrawMarks(ColourGridModel& grid) const;

    // Width sample of a slot column for the mode ("Wm", "WWW", ...).
    const char* ColumnSample(int mode) const;
    // Text lines per cell for the mode when the parts stand one below the other.
    int LinesOfMode(int mode) const;

    // The setting menu of a cell: the lead units of the class or teacher's rings, or the
    // teachers with a lesson at the slot for a room. Values and texts.
    struct MenuItem {
        std::int32_t value = 0;
        std::string text;
    };
    std::vector<MenuItem> SetMenu(int kind, int entity, int slot) const;
    // The special hours that may be set in a teacher's plan.
    std::vector<MenuItem> SpecialHourMenu() const;

    // The next teacher after `shown` (in number order, round) who uses the room at the slot;
    // `shown` itself when there is no other.
    int NextRoomUser(int room, int slot, int shown) const;

    // The status line of the current cell: its name and slot, then what is there.
    std::string CellPlaceText(int kind, int entity, int slot) const;
    std::string CellContentText(int kind, int entity, int slot) const;

    // Settings of section "Plantabelle": "Symbole" holds the mode and 128 for one below the other.
    void LoadSettings(const tnewinifile& ini);
    void SaveSettings(tnewinifile& ini) const;

private:
    std::string lessonText(const PlanTableRow& row, int slot, int entry, char separator) const;
    std::string roomText(int room, int slot, int occupant, char separator) const;
    void setColours(ColourGridModel& grid) const;

    tdaten2* m_plan;
    int m_kind = 1;
    std::vector<PlanTableRow> m_rows;
    std::vector<std::uint8_t> m_columns;
    std::vector<std::int16_t> m_attributes; // (column, grid row), column-major
    TAuswahlMenge m_classes{};
    TAuswahlMenge m_teachers{};
    TAuswahlMenge m_rooms{};
    std::int32_t m_undoStart = 0;
    int m_periodsPerDay = 6;
    int m_symbolMode = 2;
    bool m_below = false;
    bool m_adjusting = true;
    int m_markedRow = 0;
    std::vector<PlanTableMark> m_marks;
};

} // namespace korva
