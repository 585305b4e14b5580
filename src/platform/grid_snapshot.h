#pragma once
// A copy of a text grid of the user interface as printing and export see it: counts, fixed
// rows and columns, sizes in screen pixels, cell texts and, for coloured grids, cell colours.
// Taking a copy leaves the window's grid untouched by whatever the output does.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct GridSnapshot {
    int columns = 0;
    int rows = 0;
    int fixedColumns = 0;
    int fixedRows = 0;
    std::vector<int> columnWidths; // screen pixels, one per column
    std::vector<int> rowHeights;   // screen pixels, one per row
    // Windows-1252, indexed [column][row].
    std::vector<std::vector<std::string>> cells;
    // Colours 0x00BBGGRR, [column][row]; empty for a plain grid.
    std::vector<std::vector<std::uint32_t>> textColours;
    std::vector<std::vector<std::uint32_t>> backgrounds;
    // Cells of one row written as one merged cell, with the text of the first; 0-based.
    struct Merge {
        int row = 0;
        int firstColumn = 0;
        int lastColumn = 0;
    };
    std::vector<Merge> merges;
    std::string fontName = "Arial"; // Windows-1252
    int fontSize = 9;               // points
    int screenDpi = 96;

    void resize(int columnCount, int rowCount, int width = 64, int height = 24)
    {
        columns = columnCount;
        rows = rowCount;
        columnWidths.assign(static_cast<std::size_t>(columnCount), width);
        rowHeights.assign(static_cast<std::size_t>(rowCount), height);
        cells.assign(static_cast<std::size_t>(columnCount),
                     std::vector<std::string>(static_cast<std::size_t>(rowCount)));
    }
    const std::string& cell(int column, int row) const
    {
        return cells[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    }
    void setCell(int column, int row, std::string text)
    {
        cells[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = std::move(text);
    }
    bool coloured() const { return !backgrounds.empty(); }
};

} // namespace platform
