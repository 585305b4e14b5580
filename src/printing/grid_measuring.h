#pragma once
// Measuring the lists and tables of a layout before they are output: whether a grid prints
// anything at all, how many lines each row and how many records side by side each column
// needs, and how many heads, columns and rows fit on the rest of a sheet.

#include "printing/print_run.h"

#include <vector>

namespace korva {

struct tdruckformat2;

// The first Liste or Tabelle below the element, looking through pages, sortings and filters
// depth first in index order; -1 when there is none.
int FindFirstListOrTable(const tdruckformat2& layout, int index);

// True when a Liste or Tabelle would print no record at all; false for every other kind.
bool IsLayoutElementEmpty(PrintRun& run, const tdruckformat2& layout, int index);

// Fill `run.grid` for a Liste (lines per row, one cell per column head) or a Tabelle (cell
// rows per row, records per column). When the working list cannot be had, the grid stays
// unprepared (`preparedElement` 0) and is not output.
void MeasureListRows(PrintRun& run, const tdruckformat2& layout, int index);
void MeasureTableCells(PrintRun& run, const tdruckformat2& layout, int index);

// What fits from a start coordinate up to a limit: the end coordinate of the last part that
// fitted and the first and last positions taken (last = first - 1 when nothing fitted).
struct FittingSpan {
    int end = 0;
    int first = 0;
    int last = 0;
};

// The column heads of a Liste (element indices in order) not yet output that fit.
FittingSpan CountFittingColumnHeaders(const tdruckformat2& layout, const std::vector<int>& heads, int limit,
                                      int start, double scale);
// The columns of a Tabelle after those already output (the head's `Zustand`); leading columns
// that print nothing are skipped and counted as output.
FittingSpan CountFittingTableColumns(const GridMeasure& grid, tdruckformat2& layout, int columnCount, int head,
                                     int limit, int start, double scale, int cell);
FittingSpan CountFittingTableRows(const GridMeasure& grid, tdruckformat2& layout, int rowCount, int head, int limit,
                                  int start, double scale, int cell);

// Side-by-side copies of a narrow grid ("Mehrspaltig, falls möglich"): how many copies of
// `copyWidth` fit into `availableWidth` (with the grid's XNach between them, 1..20), and the
// height the rows spread evenly over them take. `rowHeights` are the heights of the rows still
// to print (their bands included), in order; the head row of `headHeight` starts every copy
// when `repeatHead`, else only the first when `startsAtTop`. `height` is the new available
// height (YPos + the balanced height), or -1 when the rows need the full height.
struct ListColumnBalance {
    int copies = 1;
    int height = -1;
};
ListColumnBalance BalanceListColumns(int availableWidth, int copyWidth, int xNach, int availableHeight, int yPos,
                                     const std::vector<int>& rowHeights, int headHeight, bool repeatHead,
                                     bool startsAtTop);

} // namespace korva
