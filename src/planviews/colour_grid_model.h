#pragma once
// The cells of the coloured grid: texts, values, looks, markers, lines, sizes and blinking,
// kept apart from the widget so that every computation can be checked without a display.
// Texts are Windows-1252; colours are 0x00BBGGRR or system colours 0xFF0000nn.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva {

// 0x00BBGGRR, or a system colour 0xFF0000nn.
using Color = std::uint32_t;
// Given for a colour, keeps the one the cell has.
constexpr Color KeepColor = 0xFFFFFFFFu;

namespace syscolor {
constexpr Color Background = 0xFF000001u; // the desktop
constexpr Color ActiveCaption = 0xFF000002u;
constexpr Color Window = 0xFF000005u;
constexpr Color WindowText = 0xFF000008u;
constexpr Color Highlight = 0xFF00000Du;
constexpr Color HighlightText = 0xFF00000Eu;
constexpr Color BtnFace = 0xFF00000Fu;
} // namespace syscolor

constexpr char CellTextSeparator = '\xFE';

struct TZellFarben {
    Color textColor = 0;
    Color background = syscolor::Window;
    Color frameColor = syscolor::BtnFace;
    std::uint8_t frameWidth = 0;
    std::uint8_t fontIndex = 0; // 1 or 2: extra font; anything else the grid font
    bool operator==(const TZellFarben&) const = default;
};

// Layer bits: 1, 2, 4 = layer present; 0x10 corner shapes as outlines; 0x20 / 0x40 layer-1 pen
// dotted / dashed. Positions, sizes and widths hold one byte per layer: bits 0-7 layer 1,
// 8-15 layer 2, 16-23 layer 4.
struct TZellMarker {
    Color color1 = syscolor::Window;
    Color color2 = syscolor::Window;
    Color color4 = syscolor::Window;
    std::uint32_t bits = 0;
    std::uint32_t positions = 0;
    std::uint32_t sizes = 0;
    std::uint32_t widths = 0;
    bool operator==(const TZellMarker&) const = default;
};

namespace marker {
constexpr std::uint32_t Layer1 = 1, Layer2 = 2, Layer4 = 4;
constexpr std::uint32_t Outline = 0x10, Dotted = 0x20, Dashed = 0x40;
// Layer 1 edges
constexpr std::uint32_t Top = 1, Left = 2, Bottom = 4, Right = 8;
// Layer 2 and 4 corners
constexpr std::uint32_t TopLeft = 0x10, BottomLeft = 0x20, TopRight = 0x40, BottomRight = 0x80;
} // namespace marker

struct GridLine {
    Color color = 0;
    std::uint8_t width = 0;
};

struct TBlinkZelle {
    int col = 0;
    int row = 0;
    Color textColor = 0;
    Color background = 0;
    Color frameColor = 0;
    std::uint8_t frameWidth = 0;
};

// Blink parts
namespace blink {
constexpr std::uint32_t Text = 1, Background = 2, Frame = 4;
}

struct TTimerEintrag {
    bool hasTimer = false; // false while the slot is idle
    bool enabled = false;
    int interval = 0;
    std::uint32_t parts = 0;
    int phase = 1;
    std::vector<TBlinkZelle> cells;
};

// Pixel rectangle with exclusive right and bottom edges.
struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const GridRect&) const = default;
};

struct TextInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TextInsets&) const = default;
};

struct MarkerLayout {
    int offset = 0;
    int width = 1;
    int size = 0;
    std::uint32_t positions = 0; // the layer's byte, unshifted
};

// A cell text split into three lines of three parts.
struct CellTextParts {
    std::array<std::string, 9> parts;
    const std::string& at(int line, int part) const { return parts[line * 3 + part]; }
    std::string& at(int line, int part) { return parts[line * 3 + part]; }
};

// One text part placed in its cell: the span it fills and where its text starts.
struct TextSpan {
    GridRect span;
    int textX = 0;
    int textY = 0;
    std::string text;
};

// What the model needs from the widget that shows it: text metrics, repaints and timers.
class ColourGridHost {
public:
    virtual ~ColourGridHost() = default;
    // fontIndex 1 and 2 are the extra fonts, anything else the grid font.
    virtual int textWidth(int fontIndex, std::string_view text) const = 0;
    virtual int textHeight(int fontIndex) const = 0;
    virtual void cellsChanged() = 0;
    virtual void geometryChanged() = 0;
    // interval 0 frees the slot's timer; otherwise the timer runs when enabled.
    virtual void setBlinkTimer(int slot, int interval, bool enabled) = 0;
    // The area the cells are shown in, and a resize of the control to a client height.
    virtual int clientWidth() const { return 0; }
    virtual int clientHeight() const { return 0; }
    virtual void setClientHeight(int) {}
    // Sizes the automatic columns and rows and shows the cells anew.
    virtual void repaintCells() {}
};

class ColourGridModel {
public:
    ColourGridModel();
    virtual ~ColourGridModel() = default;
    ColourGridModel(const ColourGridModel&) = delete;
    ColourGridModel& operator=(const ColourGridModel&) = delete;

    void setHost(ColourGridHost* host) { m_host = host; }
    ColourGridHost* host() const { return m_host; }

    // Counts and fixed area
    int GetColCount() const { return m_cols; }
    int GetRowCount() const { return m_rows; }
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int n);
    void SetFixedRows(int n);
    bool IsFixedCell(int col, int row) const { return col < m_fixedCols || row < m_fixedRows; }
    bool IsCell(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }

    // Grid colours: the window background, the default text colour, the fixed cells.
    Color GridColor() const { return m_color; }
    void SetGridColor(Color c);
    Color FontColor() const { return m_fontColor; }
    void SetFontColor(Color c) { m_fontColor = c; }
    Color FixedColor() const { return m_fixedColor; }
    void SetFixedColor(Color c) { m_fixedColor = c; }

    // Sizes in pixels
    int DefaultColWidth() const { return m_defaultColWidth; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultColWidth(int w); // resets every column
    void SetDefaultRowHeight(int h); // resets every row
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int w);
    void SetRowHeight(int row, int h);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int w);

    // Texts
    const std::string& Cells(int col, int row) const;
    void SetCells(int col, int row, std::string text);

    // Current cell and selected range (inclusive)
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    struct Range {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool contains(int c, int r) const { return c >= left && c <= right && r >= top && r <= bottom; }
        bool operator==(const Range&) const = default;
    };
    const Range& Selection() const { return m_selection; }
    // The current cell always lies in the body; extending spans the selection from the cell
    // where the last plain move ended.
    void SetCurrentCell(int col, int row, bool extendSelection = false);
    void SetSelection(const Range& range);

    // Cell values, looks, fonts
    std::int32_t GetCellValue(int col, int row) const;
    void SetCellValue(int col, int row, std::int32_t value);
    void SetCellColors(int col, int row, std::uint8_t frameWidth, Color frameColor, Color background,
                       Color textColor);
    TZellFarben GetCellColors(int col, int row) const;
    void SetCellFont(int col, int row, int index);
    void SetTextParts(int n);
    void SetTextLines(int n);
    void SetCenterText(bool on);
    int TextParts() const { return m_textParts; }
    int TextLines() const { return m_textLines; }
    bool CenterText() const { return m_centerText; }
    void ResetCellColors();
    void ClearCellFrames();
    void SetFixedArea(int fixedCols, int fixedRows, Color color);
    void ClearGrid(bool clearValues);
    void ResizeAndClear(int cols, int rows, bool clearValues);

    // Lines and markers
    void SetRowLine(int index, int width, Color color);
    void SetColLine(int index, int width, Color color);
    GridLine RowLine(int index) const;
    GridLine ColLine(int index) const;
    void ClearRowColLines();
    void AddCellMarker(int col, int row, bool keep, Color color4, Color color2, Color color1, int offset,
                       int penWidth, int size, std::uint32_t positions, std::uint32_t bits);
    TZellMarker GetCellMarkers(int col, int row) const;
    void ClearCellMarkers(int col, int row);
    void ClearAllMarkers();

    // Blinking; the widget calls BlinkTick from the slot's timer.
    void StartBlinking(int slot, int parts, const std::vector<std::pair<int, int>>& cells, int interval);
    void StopBlinking(int slot);
    void PauseBlinking(int slot);
    void BlinkTick(int slot);
    const TTimerEintrag& BlinkSlot(int slot) const { return m_blink[slot == 2 ? 1 : 0]; }

    // Automatic sizes, run on Repaint
    void SetAutoColWidthMode(int mode) { m_autoColMode = mode; } // 0 off, 1 common, 2 each its own
    int AutoColWidthMode() const { return m_autoColMode; }
    void SetAutoColumn(int col, bool on);
    bool IsAutoColumn(int col) const;
    void SetAutoRowHeight(bool on) { m_autoRowHeight = on; }
    bool AutoRowHeight() const { return m_autoRowHeight; }
    void AutoSizeColumns();
    void AutoSizeRows();

    // Text layout
    static CellTextParts SplitCellText(std::string_view text, int lines, int parts);
    CellTextParts SplitCellText(int col, int row) const;
    static bool IsTextLineEmpty(const CellTextParts& parts, int line, int partCount);
    bool IsTextLineEmpty(const CellTextParts& parts, int line) const
    {
        return IsTextLineEmpty(parts, line, m_textParts);
    }
    MarkerLayout GetMarkerLayout(int col, int row, int layer) const;
    TextInsets GetTextInsets(int col, int row) const;
    // The text rectangle inside a cell rectangle (insets taken off, widened by one pixel on the
    // left and top when those insets are set).
    GridRect GetTextRect(int col, int row, const GridRect& cellRect, TextInsets* insets = nullptr) const;
    // Where the parts of the cell text go in the text rectangle, in drawing order.
    std::vector<TextSpan> LayoutCellText(int col, int row, const GridRect& textRect) const;
    int GetCellTextWidth(int col, int row) const;
    int FontIndexOf(int col, int row) const;

protected:
    void notifyCells() const;
    void notifyGeometry() const;

private:
    template <class T> struct Table {
        std::vector<T> data;
        int rows = 0;
        T& at(int c, int r) { return data[static_cast<size_t>(c) * rows + r]; }
        const T& at(int c, int r) const { return data[static_cast<size_t>(c) * rows + r]; }
        void resize(int oldCols, int newCols, int newRows, const T& fill);
    };
    void resizeTables(int newCols, int newRows);
    void fixCurrentCell();
    TextInsets insetsOf(const TZellMarker& m, int frameWidth) const;
    int partSpanEnd(const CellTextParts& parts, int line, int part) const;

    ColourGridHost* m_host = nullptr;
    int m_cols = 0;
    int m_rows = 0;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    Color m_color = syscolor::Window;
    Color m_fontColor = syscolor::WindowText;
    Color m_fixedColor = syscolor::BtnFace;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    int m_col = 1;
    int m_row = 1;
    Range m_selection{1, 1, 1, 1};
    int m_anchorCol = 1;
    int m_anchorRow = 1;

    Table<std::string> m_texts;
    Table<std::int32_t> m_values;
    Table<TZellFarben> m_looks;
    Table<TZellMarker> m_markers;
    std::vector<GridLine> m_rowLines;
    std::vector<GridLine> m_colLines;
    std::vector<bool> m_autoColumns;

    int m_textParts = 1;
    int m_textLines = 1;
    bool m_centerText = false;
    int m_autoColMode = 0;
    bool m_autoRowHeight = false;
    std::array<TTimerEintrag, 2> m_blink;
};

} // namespace korva
