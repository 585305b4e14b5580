/*
 * Copies a coloured grid into a snapshot that no longer depends on the grid. GridSnapshotOf sizes
 * the snapshot first, then fills widths, heights and texts, and asks ExportBackground for each
 * background when colours are wanted.
 */
#include "planviews/grid_snapshot_of.h"

namespace korva {

std::uint32_t ExportBackground(Color background)
{
    // This comes first because a button face would otherwise fall to the system colour test below
    // and turn white.
    if (background == syscolor::BtnFace)
        return 0xC0C0C0;
    // Zero counts as no colour here, so a plain black background also comes out white.
    if (background == 0 || background == syscolor::Window || background == syscolor::Highlight ||
        background == syscolor::ActiveCaption || background == syscolor::Background)
        return 0xFFFFFF;
    // Any other system colour has no fixed value outside the screen.
    if ((background & 0xFF000000u) != 0)
        return 0xFFFFFF;
    return background;
}

platform::GridSnapshot GridSnapshotOf(const ColourGridModel& grid, bool withColours)
{
    platform::GridSnapshot s;
    const int cols = grid.GetColCount();
    const int rows = grid.GetRowCount();
    s.resize(cols, rows);
    s.fixedColumns = grid.FixedCols();
    s.fixedRows = grid.FixedRows();
    for (int c = 0; c < cols; ++c)
        s.columnWidths[static_cast<std::size_t>(c)] = grid.ColWidth(c);
    for (int r = 0; r < rows; ++r)
        s.rowHeights[static_cast<std::size_t>(r)] = grid.RowHeight(r);
    // Without colours both tables keep the state that resize left them in.
    if (withColours) {
        s.textColours.assign(static_cast<std::size_t>(cols), std::vector<std::uint32_t>(static_cast<std::size_t>(rows)));
        // Copying the zeroed table gives the backgrounds the same column-by-row shape, so both can
        // be indexed [c][r] below.
        s.backgrounds = s.textColours;
    }
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            std::string text = grid.Cells(c, r);
            // Cells of several parts keep them apart by a separator no reader outside knows.
            for (char& ch : text)
                if (ch == CellTextSeparator)
                    ch = ' ';
            s.setCell(c, r, std::move(text));
            if (withColours) {
                const TZellFarben colours = grid.GetCellColors(c, r);
                const Color text = colours.textColor;
                // A text colour with a nonzero top byte is a system colour and becomes 0; others
                // pass unchanged.
                s.textColours[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                    (text & 0xFF000000u) != 0 ? 0 : text;
                s.backgrounds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                    ExportBackground(colours.background);
            }
        }
    }
    return s;
}

} // namespace korva
