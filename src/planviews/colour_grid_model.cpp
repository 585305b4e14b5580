/*
 * Holds the contents and look of a grid of cells (texts, values, colours, markers, lines, sizes,
 * selection and blinking) and computes the text layout from them, without drawing. Per-cell data
 * lies in parallel column-major tables that are resized together, and setters clamp or ignore bad
 * input and then tell the host, if there is one, that cells or geometry changed. Text is stored
 * whole and split into lines and parts when read; markers are packed by layer and decoded into
 * insets, which feed the text rectangle and the automatic sizes. Blinking works by saving cell
 * colours, swapping them on timer ticks and writing them back at the end.
 */
#include "planviews/colour_grid_model.h"

#include <algorithm>

namespace korva {

namespace {

// Each marker layer (1, 2, 4) owns one byte of the packed positions, sizes and widths words: bits
// 0-7, 8-15 and 16-23.
constexpr int layerShift(int layer)
{
    return layer == 1 ? 0 : layer == 2 ? 8 : 16;
}

// Stands in when a layer's size byte is 0, see GetMarkerLayout.
constexpr int defaultMarkerSize(int layer)
{
    return layer == 1 ? 100 : layer == 2 ? 5 : 6;
}

constexpr Color BlinkFrameColor = 0xC0C0C0;

// Cells() returns a reference, so the text for a position outside the grid must outlive the call.
const std::string EmptyText;

} // namespace

// Cells are stored column by column at c * rows + r, so a new row count shifts the cells of later
// columns and they have to be moved one by one: going from 5 to 6 rows, cell (2,3) moves from 13
// to 15. The table knows its row count but not its column count, which is why the caller passes
// oldCols.
template <class T>
void ColourGridModel::Table<T>::resize(int oldCols, int newCols, int newRows, const T& fill)
{
    std::vector<T> fresh(static_cast<size_t>(newCols) * newRows, fill);
    const int keepCols = std::min(oldCols, newCols);
    const int keepRows = std::min(rows, newRows);
    for (int c = 0; c < keepCols; ++c)
        for (int r = 0; r < keepRows; ++r)
            fresh[static_cast<size_t>(c) * newRows + r] = std::move(data[static_cast<size_t>(c) * rows + r]);
    data = std::move(fresh);
    rows = newRows;
}

// The line and auto-column lists have one entry more than there are rows or columns, as the count
// setters also keep them. ResetCellColors comes last because it walks the finished tables and
// checks the fixed area against m_cols and m_rows.
ColourGridModel::ColourGridModel()
{
    resizeTables(5, 5);
    m_rowLines.assign(6, GridLine{});
    m_colLines.assign(6, GridLine{});
    m_autoColumns.assign(6, false);
    m_colWidths.assign(5, m_defaultColWidth);
    m_rowHeights.assign(5, m_defaultRowHeight);
    m_cols = 5;
    m_rows = 5;
    ResetCellColors();
}

void ColourGridModel::notifyCells() const
{
    if (m_host)
        m_host->cellsChanged();
}

void ColourGridModel::notifyGeometry() const
{
    if (m_host)
        m_host->geometryChanged();
}

// Reads the old size from m_cols and m_rows, so callers must update these afterwards; setting them
// first would misplace the kept cells and leave new fixed cells uncoloured.
void ColourGridModel::resizeTables(int newCols, int newRows)
{
    const int oldCols = m_cols;
    const int oldRows = m_rows;
    m_texts.resize(oldCols, newCols, newRows, std::string());
    m_values.resize(oldCols, newCols, newRows, 0);
    m_looks.resize(oldCols, newCols, newRows, TZellFarben{});
    m_markers.resize(oldCols, newCols, newRows, TZellMarker{});
    // New cells of the fixed area look like the rest of it.
    for (int c = 0; c < newCols; ++c)
        for (int r = 0; r < newRows; ++r)
            if ((c >= oldCols || r >= oldRows) && (c < m_fixedCols || r < m_fixedRows))
                m_looks.at(c, r).background = m_fixedColor;
}

void ColourGridModel::SetColCount(int n)
{
    n = std::max(1, n);
    if (n == m_cols)
        return;
    // Keeps at least one column outside the fixed area, which the clamps in fixCurrentCell rely
    // on. Reducing 5 columns to 2 with 3 fixed leaves 1 fixed.
    if (n <= m_fixedCols)
        m_fixedCols = n - 1;
    resizeTables(n, m_rows);
    m_colLines.resize(n + 1, GridLine{});
    m_autoColumns.resize(n + 1, false);
    m_colWidths.resize(n, m_defaultColWidth);
    m_cols = n;
    // Has to follow the new m_cols, since it clamps against it, and precede the notification, so
    // the host sees a valid current cell.
    fixCurrentCell();
    notifyGeometry();
}

void ColourGridModel::SetRowCount(int n)
{
    n = std::max(1, n);
    if (n == m_rows)
        return;
    // Same rule as for columns: at least one row stays outside the fixed area.
    if (n <= m_fixedRows)
        m_fixedRows = n - 1;
    resizeTables(m_cols, n);
    m_rowLines.resize(n + 1, GridLine{});
    m_rowHeights.resize(n, m_defaultRowHeight);
    m_rows = n;
    fixCurrentCell();
    notifyGeometry();
}

// Moves the border of the fixed area without touching cell backgrounds; SetFixedArea also
// recolours them.
void ColourGridModel::SetFixedCols(int n)
{
    if (n < 0 || n >= m_cols)
        return;
    m_fixedCols = n;
    fixCurrentCell();
    notifyGeometry();
}

void ColourGridModel::SetFixedRows(int n)
{
    if (n < 0 || n >= m_rows)
        return;
    m_fixedRows = n;
    fixCurrentCell();
    notifyGeometry();
}

// Brings the current cell back into the non-fixed area after a size or border change. If the cell
// had to move, or the selection reaches outside, the selection and its anchor collapse to the
// current cell; otherwise a larger selection survives. Example: with 5 rows cut to 3, current cell
// (2,4) becomes (2,2). Sends no notification itself.
void ColourGridModel::fixCurrentCell()
{
    const int col = std::clamp(m_col, m_fixedCols, m_cols - 1);
    const int row = std::clamp(m_row, m_fixedRows, m_rows - 1);
    const bool selectionInside = m_selection.left >= m_fixedCols && m_selection.top >= m_fixedRows &&
                                 m_selection.right < m_cols && m_selection.bottom < m_rows;
    if (col != m_col || row != m_row || !selectionInside) {
        m_col = m_anchorCol = col;
        m_row = m_anchorRow = row;
        m_selection = Range{col, row, col, row};
    }
}

void ColourGridModel::SetCurrentCell(int col, int row, bool extendSelection)
{
    m_col = std::clamp(col, m_fixedCols, m_cols - 1);
    m_row = std::clamp(row, m_fixedRows, m_rows - 1);
    // When extending, the anchor stays and the selection spans from it to the new cell, in either
    // direction: anchor (3,3) and cell (1,4) give columns 1 to 3 and rows 3 to 4.
    if (!extendSelection) {
        m_anchorCol = m_col;
        m_anchorRow = m_row;
    }
    m_selection = Range{std::min(m_anchorCol, m_col), std::min(m_anchorRow, m_row), std::max(m_anchorCol, m_col),
                        std::max(m_anchorRow, m_row)};
    notifyCells();
}

// Accepts corners in any order and cuts them to the non-fixed area. The current cell and the
// anchor stay, so a later extending SetCurrentCell starts from the old anchor.
void ColourGridModel::SetSelection(const Range& range)
{
    Range r{std::clamp(std::min(range.left, range.right), m_fixedCols, m_cols - 1),
            std::clamp(std::min(range.top, range.bottom), m_fixedRows, m_rows - 1),
            std::clamp(std::max(range.left, range.right), m_fixedCols, m_cols - 1),
            std::clamp(std::max(range.top, range.bottom), m_fixedRows, m_rows - 1)};
    m_selection = r;
    notifyCells();
}

void ColourGridModel::SetGridColor(Color c)
{
    m_color = c;
    notifyCells();
}

// Overwrites widths set for single columns as well, not just the default for new ones.
void ColourGridModel::SetDefaultColWidth(int w)
{
    m_defaultColWidth = std::max(0, w);
    std::fill(m_colWidths.begin(), m_colWidths.end(), m_defaultColWidth);
    notifyGeometry();
}

void ColourGridModel::SetDefaultRowHeight(int h)
{
    m_defaultRowHeight = std::max(0, h);
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), m_defaultRowHeight);
    notifyGeometry();
}

int ColourGridModel::ColWidth(int col) const
{
    return col >= 0 && col < m_cols ? m_colWidths[col] : 0;
}

int ColourGridModel::RowHeight(int row) const
{
    return row >= 0 && row < m_rows ? m_rowHeights[row] : 0;
}

void ColourGridModel::SetColWidth(int col, int w)
{
    // An unchanged width is not reported, so repeated automatic sizing causes no needless geometry
    // notifications.
    if (col < 0 || col >= m_cols || m_colWidths[col] == std::max(0, w))
        return;
    m_colWidths[col] = std::max(0, w);
    notifyGeometry();
}

void ColourGridModel::SetRowHeight(int row, int h)
{
    if (row < 0 || row >= m_rows || m_rowHeights[row] == std::max(0, h))
        return;
    m_rowHeights[row] = std::max(0, h);
    notifyGeometry();
}

void ColourGridModel::SetGridLineWidth(int w)
{
    m_gridLineWidth = std::max(0, w);
    notifyGeometry();
}

const std::string& ColourGridModel::Cells(int col, int row) const
{
    return IsCell(col, row) ? m_texts.at(col, row) : EmptyText;
}

void ColourGridModel::SetCells(int col, int row, std::string text)
{
    if (!IsCell(col, row))
        return;
    m_texts.at(col, row) = std::move(text);
    notifyCells();
}

std::int32_t ColourGridModel::GetCellValue(int col, int row) const
{
    return IsCell(col, row) ? m_values.at(col, row) : 0;
}

// Unlike SetCells, this does not notify the host.
void ColourGridModel::SetCellValue(int col, int row, std::int32_t value)
{
    if (IsCell(col, row))
        m_values.at(col, row) = value;
}

// KeepColor leaves the colour concerned as it is; the frame width has no such value and is
// replaced on every call.
void ColourGridModel::SetCellColors(int col, int row, std::uint8_t frameWidth, Color frameColor, Color background,
                                    Color textColor)
{
    if (!IsCell(col, row))
        return;
    TZellFarben& look = m_looks.at(col, row);
    look.frameWidth = frameWidth;
    if (frameColor != KeepColor)
        look.frameColor = frameColor;
    if (background != KeepColor)
        look.background = background;
    if (textColor != KeepColor)
        look.textColor = textColor;
    notifyCells();
}

TZellFarben ColourGridModel::GetCellColors(int col, int row) const
{
    return IsCell(col, row) ? m_looks.at(col, row) : TZellFarben{};
}

void ColourGridModel::SetCellFont(int col, int row, int index)
{
    if ((index != 1 && index != 2) || !IsCell(col, row))
        return;
    m_looks.at(col, row).fontIndex = static_cast<std::uint8_t>(index);
    notifyCells();
}

// Returns 0 for cells without font 1 or 2 and for positions outside the grid, so the result can be
// passed straight to the host's text measuring.
int ColourGridModel::FontIndexOf(int col, int row) const
{
    if (!IsCell(col, row))
        return 0;
    const int index = m_looks.at(col, row).fontIndex;
    return index == 1 || index == 2 ? index : 0;
}

// Changes how stored texts are split on reading; the texts themselves stay as they are.
void ColourGridModel::SetTextParts(int n)
{
    if (n < 1 || n > 3)
        return;
    m_textParts = n;
    notifyCells();
}

void ColourGridModel::SetTextLines(int n)
{
    if (n < 1 || n > 3)
        return;
    m_textLines = n;
    notifyCells();
}

void ColourGridModel::SetCenterText(bool on)
{
    m_centerText = on;
    notifyCells();
}

void ColourGridModel::ResetCellColors()
{
    for (TZellFarben& look : m_looks.data) {
        look.textColor = 0;
        look.background = syscolor::Window;
        look.frameColor = syscolor::BtnFace;
        look.frameWidth = 0;
    }
    // The loop also overwrote the background of fixed cells, so their colour is put back here.
    // Cell fonts are not reset.
    SetFixedArea(m_fixedCols, m_fixedRows, m_fixedColor);
    notifyCells();
}

void ColourGridModel::ClearCellFrames()
{
    for (TZellFarben& look : m_looks.data) {
        look.frameColor = syscolor::BtnFace;
        look.frameWidth = 0;
    }
    notifyCells();
}

// Ignores the whole call if no free column or row would remain. Cells leaving the fixed area keep
// their background; a colour passed here does not replace m_fixedColor, which later resizes and
// resets use.
void ColourGridModel::SetFixedArea(int fixedCols, int fixedRows, Color color)
{
    if (fixedCols < 0 || fixedRows < 0 || fixedCols >= m_cols || fixedRows >= m_rows)
        return;
    m_fixedCols = fixedCols;
    m_fixedRows = fixedRows;
    const Color back = color == KeepColor ? m_fixedColor : color;
    for (int c = 0; c < m_cols; ++c)
        for (int r = 0; r < m_rows; ++r)
            if (c < fixedCols || r < fixedRows)
                m_looks.at(c, r).background = back;
    fixCurrentCell();
    notifyGeometry();
    notifyCells();
}

void ColourGridModel::ClearGrid(bool clearValues)
{
    for (std::string& text : m_texts.data)
        text.clear();
    if (clearValues)
        std::fill(m_values.data.begin(), m_values.data.end(), 0);
    ResetCellColors();
    ClearAllMarkers();
}

// The count setters return early when nothing changes, so clearing has to be done separately here
// and happens at an unchanged size too.
void ColourGridModel::ResizeAndClear(int cols, int rows, bool clearValues)
{
    SetRowCount(rows);
    SetColCount(cols);
    ClearRowColLines();
    ClearGrid(clearValues);
}

void ColourGridModel::SetRowLine(int index, int width, Color color)
{
    if (index < 0 || index >= m_rows)
        return;
    // The width is stored in one byte, hence the limit of 255.
    m_rowLines[index] = GridLine{color, static_cast<std::uint8_t>(std::clamp(width, 0, 255))};
    notifyCells();
}

void ColourGridModel::SetColLine(int index, int width, Color color)
{
    if (index < 0 || index >= m_cols)
        return;
    m_colLines[index] = GridLine{color, static_cast<std::uint8_t>(std::clamp(width, 0, 255))};
    notifyCells();
}

GridLine ColourGridModel::RowLine(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rowLines.size()) ? m_rowLines[index] : GridLine{};
}

GridLine ColourGridModel::ColLine(int index) const
{
    return index >= 0 && index < static_cast<int>(m_colLines.size()) ? m_colLines[index] : GridLine{};
}

// Sets widths to 0 but leaves the line colours in place.
void ColourGridModel::ClearRowColLines()
{
    for (GridLine& line : m_rowLines)
        line.width = 0;
    for (GridLine& line : m_colLines)
        line.width = 0;
    notifyCells();
}

// Adds marker layers to a cell. With keep false, existing markers are removed first; with keep
// true, the call does nothing if one of the given bits is already set, so the earlier marker wins.
// Note the order of the colours: layer 4, 2, 1.
void ColourGridModel::AddCellMarker(int col, int row, bool keep, Color color4, Color color2, Color color1,
                                    int offset, int penWidth, int size, std::uint32_t positions, std::uint32_t bits)
{
    // Offset and pen width share one byte, four bits each, and the size fills another; larger
    // values would spill into the neighbouring layer.
    offset = std::clamp(offset, 0, 15);
    penWidth = std::clamp(penWidth, 0, 15);
    size = std::clamp(size, 0, 255);
    if (!IsCell(col, row))
        return;
    if (!keep)
        ClearCellMarkers(col, row);
    TZellMarker& m = m_markers.at(col, row);
    if ((m.bits & bits) != 0)
        return;
    m.bits |= bits;
    // Position, size and widths go to the lowest layer in bits. Further layers set by the same
    // call get their bit and colour, but their geometry bytes stay as they were, and zero bytes
    // there are read as defaults.
    const int lowest = (bits & marker::Layer1) ? 1 : (bits & marker::Layer2) ? 2 : (bits & marker::Layer4) ? 4 : 0;
    if (lowest != 0) {
        const int shift = layerShift(lowest);
        // Clears this layer's byte and leaves the others: for layer 2 the mask is 0xFFFF00FF, and
        // offset 2 with pen width 3 is stored as 0x23 << 8 = 0x2300.
        const std::uint32_t mask = ~(0xFFu << shift);
        m.positions = (m.positions & mask) | ((positions & 0xFFu) << shift);
        m.sizes = (m.sizes & mask) | (static_cast<std::uint32_t>(size) << shift);
        m.widths = (m.widths & mask) | (static_cast<std::uint32_t>((offset << 4) | penWidth) << shift);
    }
    if ((bits & marker::Layer1) && color1 != KeepColor)
        m.color1 = color1;
    if ((bits & marker::Layer2) && color2 != KeepColor)
        m.color2 = color2;
    if ((bits & marker::Layer4) && color4 != KeepColor)
        m.color4 = color4;
    notifyCells();
}

TZellMarker ColourGridModel::GetCellMarkers(int col, int row) const
{
    return IsCell(col, row) ? m_markers.at(col, row) : TZellMarker{};
}

void ColourGridModel::ClearCellMarkers(int col, int row)
{
    if (!IsCell(col, row))
        return;
    m_markers.at(col, row) = TZellMarker{};
    notifyCells();
}

void ColourGridModel::ClearAllMarkers()
{
    std::fill(m_markers.data.begin(), m_markers.data.end(), TZellMarker{});
    notifyCells();
}

// Starts or replaces the blinking of one of two slots. Old cells are restored before the new ones
// are recorded, because a cell in both lists would otherwise have its blink colour saved as its
// own. An invalid slot or parts value returns before a running blink is touched.
void ColourGridModel::StartBlinking(int slot, int parts, const std::vector<std::pair<int, int>>& cells, int interval)
{
    if (slot < 1 || slot > 2 || parts <= 0)
        return;
    TTimerEintrag& entry = m_blink[slot - 1];
    // Cells of an earlier list get their own colours back, so none stays in a blink colour.
    for (const TBlinkZelle& cell : entry.cells)
        SetCellColors(cell.col, cell.row, cell.frameWidth, cell.frameColor, cell.background, cell.textColor);
    entry.parts = static_cast<std::uint32_t>(parts);
    // Stops the old timer before the entry takes its new interval.
    if (entry.hasTimer && m_host)
        m_host->setBlinkTimer(slot, entry.interval, false);
    entry.hasTimer = true;
    entry.cells.clear();
    for (const auto& [col, row] : cells) {
        // Positions outside the grid are dropped, as they have no colours to save.
        if (!IsCell(col, row))
            continue;
        const TZellFarben& look = m_looks.at(col, row);
        entry.cells.push_back(TBlinkZelle{col, row, look.textColor, look.background, look.frameColor, look.frameWidth});
    }
    notifyCells();
    entry.interval = std::max(0, interval);
    // An interval of 0 or less records the cells but leaves the timer off; the host still gets an
    // interval of at least 1.
    entry.enabled = entry.interval > 0;
    // Phase 1 shows the saved colours, so the first tick changes nothing visible and the second
    // one is the first in blink colours.
    entry.phase = 1;
    if (m_host)
        m_host->setBlinkTimer(slot, std::max(1, entry.interval), entry.enabled);
}

void ColourGridModel::StopBlinking(int slot)
{
    if (slot < 1 || slot > 2)
        return;
    TTimerEintrag& entry = m_blink[slot - 1];
    // The list must be cleared after this loop, not before, as it holds the only saved copy of the
    // cells' colours.
    for (const TBlinkZelle& cell : entry.cells)
        SetCellColors(cell.col, cell.row, cell.frameWidth, cell.frameColor, cell.background, cell.textColor);
    entry.cells.clear();
    if (entry.hasTimer && m_host)
        m_host->setBlinkTimer(slot, 0, false);
    entry.hasTimer = false;
    entry.enabled = false;
}

// Keeps the cell list, the phase and the colours of the last tick, which may be the blink colours.
// StopBlinking brings the saved ones back.
void ColourGridModel::PauseBlinking(int slot)
{
    if (slot < 1 || slot > 2)
        return;
    TTimerEintrag& entry = m_blink[slot - 1];
    if (!entry.hasTimer)
        return;
    entry.enabled = false;
    if (m_host)
        m_host->setBlinkTimer(slot, std::max(1, entry.interval), false);
}

// One timer step: in phase 2 the chosen parts take blink colours, in phase 1 the saved ones
// return. Every tick rewrites text, background and frame of each listed cell, so colours set on it
// in between are lost. Cells cut off by a smaller grid are ignored by SetCellColors.
void ColourGridModel::BlinkTick(int slot)
{
    if (slot < 1 || slot > 2)
        return;
    TTimerEintrag& entry = m_blink[slot - 1];
    const bool dark = entry.phase == 2;
    for (const TBlinkZelle& cell : entry.cells) {
        const bool text = dark && (entry.parts & blink::Text);
        const bool back = dark && (entry.parts & blink::Background);
        const bool frame = dark && (entry.parts & blink::Frame);
        SetCellColors(cell.col, cell.row,
                      frame ? static_cast<std::uint8_t>(std::clamp(m_gridLineWidth, 0, 255)) : cell.frameWidth,
                      frame ? BlinkFrameColor : cell.frameColor, back ? m_color : cell.background,
                      text ? m_fontColor : cell.textColor);
    }
    // Switches between 1 and 2.
    entry.phase = 3 - entry.phase;
}

void ColourGridModel::SetAutoColumn(int col, bool on)
{
    if (col >= 0 && col < static_cast<int>(m_autoColumns.size()))
        m_autoColumns[col] = on;
}

bool ColourGridModel::IsAutoColumn(int col) const
{
    return col >= 0 && col < static_cast<int>(m_autoColumns.size()) && m_autoColumns[col];
}

// Fits the marked columns to their widest cell. In mode 2 each gets its own width, in other
// non-zero modes all share the largest. Unmarked columns neither change nor count towards the
// shared width.
void ColourGridModel::AutoSizeColumns()
{
    if (m_autoColMode == 0)
        return;
    std::vector<int> need(m_cols, 0);
    int common = 2;
    for (int c = 0; c < m_cols; ++c) {
        if (!IsAutoColumn(c))
            continue;
        int widest = 0;
        for (int r = 0; r < m_rows; ++r) {
            const TextInsets in = GetTextInsets(c, r);
            // At least one pixel is kept on the left, plus one for each boundary between parts. A
            // 40-pixel text with one part and no insets needs 41, and the column becomes 42 wide
            // with the extra pixel below.
            widest = std::max(widest, GetCellTextWidth(c, r) + std::max(1, in.left) + in.right + m_textParts - 1);
        }
        need[c] = std::max(widest, 2);
        common = std::max(common, need[c]);
    }
    for (int c = 0; c < m_cols; ++c)
        if (IsAutoColumn(c))
            SetColWidth(c, (m_autoColMode == 2 ? need[c] : common) + 1);
}

// Gives all rows one height, that of the most demanding cell, and at least 4. With a text height
// of 13, two lines and no insets it is 26 + 1 = 27.
void ColourGridModel::AutoSizeRows()
{
    if (!m_autoRowHeight)
        return;
    int height = 4;
    for (int c = 0; c < m_cols; ++c)
        for (int r = 0; r < m_rows; ++r) {
            const TextInsets in = GetTextInsets(c, r);
            const int textHeight = m_host ? m_host->textHeight(FontIndexOf(c, r)) : 0;
            height = std::max(height, textHeight * m_textLines + in.top + std::max(1, in.bottom));
        }
    // SetDefaultRowHeight overwrites every row and notifies, so it is called when the default or a
    // single row differs.
    if (height != m_defaultRowHeight ||
        std::any_of(m_rowHeights.begin(), m_rowHeights.end(), [&](int h) { return h != height; }))
        SetDefaultRowHeight(height);
}

// Fills the parts of the first line, then those of the next. With 2 lines, 2 parts and "|"
// standing for the separator, "A|B|C" gives A and B in the first line and C in the second. Missing
// pieces stay empty, and text after the last piece that fits is dropped.
CellTextParts ColourGridModel::SplitCellText(std::string_view text, int lines, int parts)
{
    CellTextParts result;
    lines = std::clamp(lines, 1, 3);
    parts = std::clamp(parts, 1, 3);
    for (int line = 0; line < lines; ++line)
        for (int part = 0; part < parts; ++part) {
            const size_t sep = text.find(CellTextSeparator);
            if (sep == std::string_view::npos) {
                result.at(line, part) = std::string(text);
                return result;
            }
            result.at(line, part) = std::string(text.substr(0, sep));
            // Skips exactly one character, so the separator has to be a single one.
            text.remove_prefix(sep + 1);
        }
    return result;
}

CellTextParts ColourGridModel::SplitCellText(int col, int row) const
{
    return SplitCellText(Cells(col, row), m_textLines, m_textParts);
}

bool ColourGridModel::IsTextLineEmpty(const CellTextParts& parts, int line, int partCount)
{
    for (int part = 0; part < std::clamp(partCount, 1, 3); ++part)
        if (!parts.at(line, part).empty())
            return false;
    return true;
}

// Unpacks the bytes written by AddCellMarker. It does not check whether the layer is set in the
// cell's bits; GetTextInsets does so before asking.
MarkerLayout ColourGridModel::GetMarkerLayout(int col, int row, int layer) const
{
    MarkerLayout layout;
    if (!IsCell(col, row) || (layer != 1 && layer != 2 && layer != 4))
        return layout;
    const TZellMarker& m = m_markers.at(col, row);
    const int shift = layerShift(layer);
    const int widthByte = static_cast<int>((m.widths >> shift) & 0xFF);
    const int sizeByte = static_cast<int>((m.sizes >> shift) & 0xFF);
    layout.positions = (m.positions >> shift) & 0xFF;
    // Zero bytes mean defaults: the layer's own size, width 1, and the cell's frame width as
    // offset, which places the marker inside the frame. A widths byte of 0x03 on a cell with frame
    // width 4 gives width 3 and offset 4.
    layout.size = sizeByte != 0 ? sizeByte : defaultMarkerSize(layer);
    layout.width = (widthByte & 0x0F) != 0 ? (widthByte & 0x0F) : 1;
    layout.offset = (widthByte >> 4) != 0 ? (widthByte >> 4) : m_looks.at(col, row).frameWidth;
    return layout;
}

// Works out how much room the markers take from the text on each side. Layer 2 sets its inset
// directly; layers 1 and 4 come later and only raise values, so overlapping markers need the
// larger room, not the sum. Within a layer the first matching position decides.
TextInsets ColourGridModel::GetTextInsets(int col, int row) const
{
    TextInsets in;
    if (!IsCell(col, row))
        return in;
    const TZellMarker& m = m_markers.at(col, row);
    if (m.bits & marker::Layer2) {
        const MarkerLayout l = GetMarkerLayout(col, row, 2);
        if (l.positions & (marker::TopLeft | marker::BottomLeft))
            in.left = l.size + l.offset;
        else if (l.positions & (marker::TopRight | marker::BottomRight))
            in.right = l.size + l.offset;
    }
    if (m.bits & marker::Layer1) {
        const MarkerLayout l = GetMarkerLayout(col, row, 1);
        const int need = l.width + l.offset;
        if (l.positions & marker::Left)
            in.left = std::max(in.left, need);
        else if (l.positions & marker::Right)
            in.right = std::max(in.right, need);
        else if (l.positions & marker::Top)
            in.top = std::max(in.top, need);
        else if (l.positions & marker::Bottom)
            in.bottom = std::max(in.bottom, need);
    }
    if (m.bits & marker::Layer4) {
        const MarkerLayout l = GetMarkerLayout(col, row, 4);
        // A third of the extent is reserved for these corner markers, on two sides: size 6 and
        // offset 3 give 3 pixels each.
        const int x = (l.size + l.offset) / 3;
        if (l.positions & marker::TopLeft) {
            in.left = std::max(in.left, x);
            in.top = std::max(in.top, x);
        } else if (l.positions & marker::BottomLeft) {
            in.left = std::max(in.left, x);
            in.bottom = std::max(in.bottom, x);
        } else if (l.positions & marker::TopRight) {
            in.right = std::max(in.right, x);
            in.top = std::max(in.top, x);
        } else if (l.positions & marker::BottomRight) {
            in.right = std::max(in.right, x);
            in.bottom = std::max(in.bottom, x);
        }
    }
    return in;
}

GridRect ColourGridModel::GetTextRect(int col, int row, const GridRect& cellRect, TextInsets* insets) const
{
    const TextInsets in = GetTextInsets(col, row);
    if (insets)
        *insets = in;
    GridRect r{cellRect.left + in.left, cellRect.top + in.top, cellRect.right - in.right, cellRect.bottom - in.bottom};
    // LayoutCellText starts left-aligned text one pixel inside the rectangle; taking one pixel off
    // here makes it begin exactly at the inset.
    if (in.left > 0)
        r.left -= 1;
    if (in.top > 0)
        r.top -= 1;
    return r;
}

// A part may run on over the empty parts to its right. With three parts "A", "", "C", part 0 ends
// at 2 and part 2 at 3.
int ColourGridModel::partSpanEnd(const CellTextParts& parts, int line, int part) const
{
    int next = part + 1;
    while (next < m_textParts && parts.at(line, next).empty())
        ++next;
    return next;
}

// Places the text pieces of a cell within rect: lines become horizontal bands, parts become
// columns, and each piece is centred vertically in its band. Without a host, text sizes count as
// 0.
std::vector<TextSpan> ColourGridModel::LayoutCellText(int col, int row, const GridRect& rect) const
{
    std::vector<TextSpan> spans;
    const CellTextParts parts = SplitCellText(col, row);
    int lines = m_textLines;
    // Empty lines at the end give their height to the others, while empty lines before a filled
    // one keep their band. The first line remains even when empty.
    while (lines > 1 && IsTextLineEmpty(parts, lines - 1))
        --lines;
    const int font = FontIndexOf(col, row);
    const int textHeight = m_host ? m_host->textHeight(font) : 0;
    const int h = rect.height();
    const int p = m_textParts;
    // Weighted mean of both edges, so the columns fill the width without accumulating rounding:
    // from 0 to 90 with three parts they start at 0, 30 and 60.
    auto partStart = [&](int j) { return ((p - j) * rect.left + rect.right * j) / p; };
    for (int k = 0; k < lines; ++k) {
        // Multiplying before dividing spreads the remainder: height 20 with three lines gives tops
        // at 0, 6 and 13.
        const int bandTop = rect.top + h * k / lines;
        const int bandHeight = h / lines;
        const int y = (2 * bandTop + bandHeight - textHeight) / 2;
        for (int j = 0; j < p; ++j) {
            const std::string& text = parts.at(k, j);
            // Empty parts after the first are already covered by the part before them; the first
            // yields a span even when empty.
            if (j > 0 && text.empty())
                continue;
            const int next = partSpanEnd(parts, k, j);
            const int left = partStart(j);
            const int right = next >= p ? rect.right : partStart(next);
            int x = left + 1;
            if (m_centerText) {
                const int textWidth = m_host ? m_host->textWidth(font, text) : 0;
                // Text wider than its span starts one pixel from the left instead of beyond the
                // edge.
                x = left + std::max(1, (right - left - textWidth) / 2);
            }
            spans.push_back(TextSpan{GridRect{left, bandTop, right, bandTop + bandHeight}, x, y, text});
        }
    }
    return spans;
}

// Returns the width the whole cell needs so that each piece fits its share, not the width of the
// text itself. With three parts, a 30-pixel piece confined to one part asks for 90, and one
// running over two parts for 45. Without a host the result is 0.
int ColourGridModel::GetCellTextWidth(int col, int row) const
{
    if (!m_host || !IsCell(col, row))
        return 0;
    const CellTextParts parts = SplitCellText(col, row);
    const int font = FontIndexOf(col, row);
    int widest = 0;
    for (int k = 0; k < m_textLines; ++k)
        for (int j = 0; j < m_textParts; ++j) {
            const std::string& text = parts.at(k, j);
            if (text.empty())
                continue;
            const int span = partSpanEnd(parts, k, j) - j;
            widest = std::max(widest, m_host->textWidth(font, text) * m_textParts / span);
        }
    return widest;
}

} // namespace korva
