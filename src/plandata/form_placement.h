#pragma once
// Window placement in the settings file, column-width and integer lists, and small helpers
// shared by many windows.

#include "plandata/program_state.h"
#include "platform/text_grid.h"
#include "platform/window_placement.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class tnewinifile;

// The main window's section: absolute "Left", top always 0.
inline constexpr std::string_view MainWindowSection = "Hauptfenster";
// An extra plan window, placed 100 pixels right of the main window's edge.
inline constexpr std::string_view ExtraPlanSection = "Zusatzplan";

// Writes "Maximized", "Minimized", "Left", "Top", "Width", "Height" into the window's section.
void SaveFormPlacement(tnewinifile& ini, const platform::PlaceableWindow& form, const std::string& section);
// Reads them back and applies them, clamped so that the window stays reachable on the desktop;
// keys the section lacks take the window's default placement.
void RestoreFormPlacement(const tnewinifile& ini, platform::PlaceableWindow& form, const std::string& section);

// The keys of a section as read; a missing key is empty.
struct StoredPlacement {
    std::optional<int> left, top, width, height;
    bool maximized = false;
    bool minimized = false;
};

// The arithmetic behind RestoreFormPlacement, for the given main window edge and width: a
// missing key takes the value of `current` (the window's default placement), and the result
// lies wholly on the available area of `desktop` with the frame around it.
platform::WindowPlacement ComputeRestoredPlacement(const StoredPlacement& stored,
                                                   const platform::WindowPlacement& current,
                                                   int minimumWidth, const platform::DesktopArea& desktop,
                                                   std::string_view section, int mainLeft, int mainWidth,
                                                   const platform::FrameMargins& frame = {});

// Decimal numbers, each followed by one blank.
std::string FormatIntegerList(std::span<const std::int16_t> values);
// Every value gets the default first; then the blank-separated numbers fill them in order,
// a missing or unreadable number leaving the default. Always true.
bool ParseIntegerList(std::string_view text, std::span<std::int16_t> values, std::int16_t def);
bool ParseIntegerListDefaultTen(std::string_view text, std::span<std::int16_t> values);
bool ParseIntegerListDefaultZero(std::string_view text, std::span<std::int16_t> values);

// One configurable grid column.
struct ColumnDef {
    std::int32_t width = 10;
    bool visible = true;
};

// Each column's width followed by a blank, a hidden column as "-" and its width.
std::string FormatColumnWidths(std::span<const ColumnDef> columns);
// 0 becomes a hidden column of width 10, a negative width a hidden column, widths below 3 are 3.
void ParseColumnWidths(std::string_view text, std::span<ColumnDef> columns);
// Position (from 0) of the definition shown as visible column n; the last position when fewer
// columns are visible, -1 for no columns.
int MapVisibleColumn(std::span<const ColumnDef> columns, int n);

// The widest cell text of the column in pixels; 0 for a column outside the grid.
int MeasureGridColumnWidth(const platform::TextGrid& grid, int column);

struct GridSelectionRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// No selection.
void ClearGridRect(GridSelectionRect& rect);

// Every line followed by CR LF, on the clipboard unless that gives no text.
void CopyLinesToClipboard(const std::vector<std::string>& lines);

// first, then, only when both are non-empty, the separator (breaks 0) or breaks times CR,
// then second.
std::string JoinNonEmptyTexts(std::string_view first, std::string_view second, int breaks,
                              std::string_view separator);

// Substitution planner: column shares in 1/20000 of the grid width, -1 for a hidden column.
void NormalizeColumnShares(std::span<std::int16_t> values);
// One share per grid column, from the grid's current column widths.
void StoreGridColumnShares(std::vector<std::int16_t>& values, const platform::TextGrid& grid);
// Sets the grid's column widths from the shares so that they fill its client width.
void ApplyGridColumnShares(std::vector<std::int16_t>& values, platform::TextGrid& grid);

} // namespace korva
