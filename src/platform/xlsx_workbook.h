#pragma once
// Writes a text grid as a workbook of one sheet (.xlsx): every cell of the grid, fixed ones
// included, with thin borders, the columns as wide as their longest text and, for coloured
// grids, the text and background colours. Every cell is a text in the text number format, exactly
// as typed ("007", "3,5", "1.2.", dates).

#include "platform/files.h"
#include "platform/grid_snapshot.h"

#include <filesystem>
#include <string>

namespace platform {

// The A1 name of a cell: column letters, then the row (both 1-based): (1, 1) "A1",
// (5, 28) "AB5", (1, 53) "BA1".
std::string ExcelCellName(int row, int column);

// The file goes whole to its place or not at all; `error` is the German cause on failure.
FileResult WriteGridWorkbook(const GridSnapshot& grid, const std::string& sheetName,
                             const std::filesystem::path& file);

} // namespace platform
