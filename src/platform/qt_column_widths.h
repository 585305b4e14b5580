#pragma once
// Column widths of tables that show their texts whole: a column is raised to what its header
// title and its cell texts need, measured as the header and the item delegate draw them; a
// column already wider keeps its width, so stored widths the planner chose stay where wider.

#include <limits>

class QModelIndex;
class QTableView;

namespace platform {

// What the header of the column needs for its title; 0 without a title or a visible header.
int HeaderTextWidth(const QTableView& view, int column);
// What the cell needs for its text (its widest line, in the cell's font) with the margins of
// the delegate, an icon or check box and the grid line; 0 for an empty cell.
int CellTextWidth(const QTableView& view, const QModelIndex& index);
// Raises every visible column narrower than its title to the title's width.
void WidenColumnsToHeaders(QTableView& view);
// Raises every visible column to what its title needs and, up to `cellLimit` pixels, to what its
// widest cell needs.
void WidenColumnsToContents(QTableView& view, int cellLimit = std::numeric_limits<int>::max());

} // namespace platform
