#pragma once
// The duty grid of the supervision window: places against (day, supervision time), the duty of
// each cell, what a cell shows and how it is framed, the warning marks, the side lists and the
// status line. The grid is rebuilt from the plan record after every change.

#include "rooms/supervision_proposals.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct DutyGridColumn {
    std::size_t day = 0;
    std::size_t time = 0;
};

// Column 0 holds the place names; these are columns 1.. (index 0 of the result is column 1).
std::vector<DutyGridColumn> BuildDutyGridColumns(const tdaten2& plan);
// The slot of the column's time's period on its day, 0 when that day has no such period.
std::size_t DutyGridColumnSlot(const tdaten2& plan, const DutyGridColumn& column);
// The lowest-numbered duty at the place and in the column, 0 when none.
std::size_t FindDutyGridDuty(const tdaten2& plan, const DutyGridColumn& column, std::size_t place);
// The highest-numbered one, whose warning mark and selection frame the cell.
std::size_t FindDutyGridFrameDuty(const tdaten2& plan, const DutyGridColumn& column, std::size_t place);
// A new duty without teacher at the place and in the column; 0 when the table is full or the
// day has no such period.
std::size_t CreateDutyGridDuty(tdaten2& plan, const DutyGridColumn& column, std::size_t place);
// The short name of the teacher of the lowest-numbered duty with a teacher at the cell.
std::string DutyGridCellText(const tdaten2& plan, const DutyGridColumn& column, std::size_t place);
std::string DutyGridColumnDayName(const tdaten2& plan, const DutyGridColumn& column);

// Warning marks: with `on` each duty gets 0, 1 (doubtful) or 2 (unsuitable), else all 0.
void UpdateSupervisionWarningMarks(tdaten2& plan, bool on);
int SupervisionWarningMark(const tdaten2& plan, std::size_t duty);

// "<n> offene Aufsichten für <m> Lehrkräfte"; `open` tells whether a proposal is possible.
std::string DutyGridStatusText(const tdaten2& plan, bool& open);

// "Lehrertausch": exactly two marked duties exchange their teachers when each may take the
// other's. False (and nothing changed) otherwise.
bool SwapMarkedSupervisions(tdaten2& plan, const TAuswahlMenge& marks);

// The day name of a duty and its text: "Montag Zeit1 Hof".
std::string DutyDayAndText(const tdaten2& plan, std::size_t duty);

// The side list of the duty grid.
enum class DutySideList { Teachers = 1, Swaps = 2, PoorDuties = 3 };
struct DutySideListContent {
    std::string caption;
    std::vector<std::string> items;   // item 0 "(keine Lehrkraft)" or " --- "
    std::vector<std::size_t> numbers; // teacher (Teachers) or duty (the others), 0 for item 0
};
// `duty` is the duty of the current cell (0 none: empty for Teachers and Swaps).
DutySideListContent BuildDutySideList(tdaten2& plan, DutySideList mode, std::size_t duty, int swapLimit,
                                      const TAuswahlMenge& excludedTimes);
// Double click on item `item`: Teachers gives the duty to the listed teacher (item 0 takes
// its teacher away), Swaps exchanges the teachers of both duties. False when refused.
bool ApplyDutySideListItem(tdaten2& plan, DutySideList mode, std::size_t duty, const DutySideListContent& list,
                           std::size_t item);

} // namespace korva
