#pragma once
// The table behind the placement overview: one row per lesson unit (of a class, of the open
// pool, or chosen through the filter) with its placed hours, its slots, and the marks of what
// its placement breaks: the time setting, a room, a lesson after a long afternoon, the
// double-or-single mark of a class, the number of double periods, hours on consecutive days.

#include "planviews/colour_grid_model.h"

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
class WeekPlanModel;
class PlanGridPool;

// Row flags: bits 0-2 the week-distribution grade.
namespace overviewrow {
constexpr std::uint8_t GradeMask = 0x07;
constexpr std::uint8_t TooOften = 0x08;
constexpr std::uint8_t TooFew = 0x10;
constexpr std::uint8_t ConsecutiveDays = 0x20;
constexpr std::uint8_t WrongDoubles = 0x40;
} // namespace overviewrow

// Cell flags of the slot columns.
namespace overviewcell {
constexpr std::uint8_t TimeSetting = 0x01;
constexpr std::uint8_t RoomProblem = 0x02;
constexpr std::uint8_t AfterAfternoon = 0x04;
constexpr std::uint8_t LessonForm = 0x80;
} // namespace overviewcell

inline constexpr int kOverviewMaxUnits = 95;
inline constexpr int kOverviewShownUnits = 92;
inline constexpr int kOverviewMaxColumns = 48;

class PlacementOverviewModel {
public:
    explicit PlacementOverviewModel(tdaten2& plan) : m_plan(&plan) {}

    tdaten2& plan() const { return *m_plan; }
    // 1 the units of the shown class, 2 the pool's units, 3 the units of the filter set.
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    int ShownClass() const { return m_shownClass; }
    void SetShownClass(int klasse) { m_shownClass = klasse; }
    TAuswahlMenge& FilterSet() { return m_filter; }

    // The units listed for the mode, sorted by subject; more than 92 are cut with a message.
    void BuildUnitList(const PlanGridPool* pool);
    const std::vector<int>& Units() const { return m_units; }
    // Per day 1..6: some class concerned has a lesson after its morning that day; the shown
    // class for unit 0, else the classes of the unit's coupling.
    std::array<bool, 7> AfternoonDays(int unit) const;
    // The unit's coupling needs a room and one of its teachers has none or a wrong one there.
    bool HasRoomProblemAt(int unit, int slot) const;

    // Fills the grid: column 0 the unit, column 1 placed/weekly hours, then one column per
    // placed slot, the double-period column and, with the setting, the average period.
    void FillGrid(ColourGridModel& grid);
    int DoublePeriodColumn() const { return m_doubleCol; }
    int AverageColumn() const { return m_averageCol; }
    std::uint8_t RowFlags(int row) const;
    std::uint8_t CellFlags(int col, int row) const;
    int UnitOfRow(int row) const;

    // The status line for a press on a cell.
    std::string StatusText(const ColourGridModel& grid, int col, int row) const;
    // The table as text lines for a protocol printout.
    std::vector<std::string> PrintLines(const ColourGridModel& grid) const;
    // Backgrounds of a class plan by the subjects' feature (mode 1) or concentration rating (2).
    void ApplyExtraColors(WeekPlanModel& plan, int colourMode) const;

private:
    void fillRow(ColourGridModel& grid, int row, int unit);
    std::string unitLabel(int unit) const;

    tdaten2* m_plan;
    int m_mode = 1;
    int m_shownClass = 1;
    TAuswahlMenge m_filter;
    std::vector<int> m_units;
    std::array<bool, 7> m_afternoonDays{};
    int m_mostHours = 0;
    int m_doubleCol = 0;
    int m_averageCol = 0;
    std::vector<std::uint8_t> m_rowFlags;
    // One flag byte per grid column of every row, so that rows of any width keep their marks.
    std::vector<std::vector<std::uint8_t>> m_cellFlags;
};

} // namespace korva
