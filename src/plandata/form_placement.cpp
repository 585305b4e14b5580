/*
 * Converts window positions, number lists and grid column widths between their live form and the
 * form in which they are stored. Placements go through the settings file: saving writes "Left"
 * relative to the main window, and restoring adds the main window's current edge again before
 * clamping to the desktop. Lists are blank-separated text read token by token, so a short text
 * still fills every value. Column shares are scaled to a total of 20000, which makes them
 * independent of the pixel width they are later applied to.
 */
#include "plandata/form_placement.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "platform/clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korva {

namespace {

std::optional<std::int32_t> parseInteger(std::string_view token)
{
    return token.empty() ? std::nullopt : TryParseInteger(token);
}

// Removes leading blanks, then the token up to the next blank together with that blank.
std::string_view takeToken(std::string_view& text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    // Without a further blank the token is the whole rest. From "  12 -5" this gives "12" and
    // leaves "-5".
    const std::size_t blank = text.find(' ');
    const std::string_view token = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    return token;
}

} // namespace

void SaveFormPlacement(tnewinifile& ini, const platform::PlaceableWindow& form, const std::string& section)
{
    const platform::WindowPlacement p = form.currentPlacement();
    ini.WriteBool(section, "Maximized", p.maximized);
    ini.WriteBool(section, "Minimized", p.minimized);
    // With the main window at 800, a window at 900 is stored as 100, so it follows when the main
    // window has moved before the next restore. The main window's own position is absolute.
    ini.WriteInteger(section, "Left", section == MainWindowSection ? p.left : p.left - programState().MainWindowLeft);
    ini.WriteInteger(section, "Top", p.top);
    ini.WriteInteger(section, "Width", p.width);
    ini.WriteInteger(section, "Height", p.height);
}

void RestoreFormPlacement(const tnewinifile& ini, platform::PlaceableWindow& form, const std::string& section)
{
    // A missing key reads as an empty text and gives no value, so that the default placement can
    // replace it.
    auto read = [&](const char* key) -> std::optional<int> {
        const std::string text = ini.ReadString(section, key, "");
        return text.empty() ? std::nullopt : TryParseInteger(text);
    };
    StoredPlacement stored;
    stored.left = read("Left");
    stored.top = read("Top");
    stored.width = read("Width");
    stored.height = read("Height");
    stored.maximized = ini.ReadBool(section, "Maximized", false);
    stored.minimized = ini.ReadBool(section, "Minimized", false);
    // A key the section lacks (all of them the first time) takes the window's default, which
    // suits its contents and leaves the main strip free.
    const platform::WindowPlacement defaults = form.defaultPlacement();
    form.applyPlacement(ComputeRestoredPlacement(stored, defaults, form.placementMinimumWidth(),
                                                 form.placementDesktop(), section, programState().MainWindowLeft, programState().MainWindowWidth,
                                                 form.placementFrame()));
}

platform::WindowPlacement ComputeRestoredPlacement(const StoredPlacement& stored,
                                                   const platform::WindowPlacement& current,
                                                   int minimumWidth, const platform::DesktopArea& desktop,
                                                   std::string_view section, int mainLeft, int mainWidth,
                                                   const platform::FrameMargins& frame)
{
    const bool isMain = section == MainWindowSection;
    // The strip that must stay visible at the side edges: a minimum width of 300 gives 150, one of
    // 120 gives 100.
    const int minVisible = std::max(100, minimumWidth / 2);
    platform::WindowPlacement p;
    p.maximized = stored.maximized;
    p.minimized = stored.minimized;

    // A missing key keeps the window where it is.
    const int shift = isMain ? 0 : mainLeft;
    // Only the stored value is relative to the main window; the default is already absolute and
    // gets no shift.
    p.left = stored.left ? *stored.left + shift : current.left;
    if (p.left >= desktop.desktopWidth - minVisible)
        p.left = desktop.desktopWidth - minVisible;

    p.top = isMain ? 0 : stored.top.value_or(current.top);
    if (p.top >= desktop.workAreaHeight - 80)
        p.top = desktop.workAreaHeight - 80;

    p.width = std::min(stored.width.value_or(current.width), desktop.desktopWidth);
    if (!isMain) {
        if (section == ExtraPlanSection) {
            // This overrides the stored left edge. The extra 1 in the width limit keeps the right
            // edge inside: with a desktop of 1920 and the main window at 200, the left edge is
            // 300, the width at most 1619 and the right edge 1919.
            p.left = mainLeft + 100;
            p.width = std::min({p.width, mainWidth, desktop.desktopWidth - mainLeft - 101});
        } else {
            // The room is measured from the main window's edge, not from p.left; a window further
            // right is left to the final KeepOnAvailableArea.
            p.width = std::min({p.width, mainWidth, desktop.desktopWidth - mainLeft - 1});
        }
    }
    // This needs the final width: a window at -500 that is 550 wide would show only 50 pixels, so
    // it moves to 0.
    if (p.left + p.width < minVisible)
        p.left = 0;

    p.height = std::min(stored.height.value_or(current.height), desktop.screenHeight);
    if (p.top + p.height < 80)
        p.top = 0;
    // Stored values from another screen, or a top of 0 under a panel, must not leave the title
    // bar or the lower edge out of reach.
    return platform::KeepOnAvailableArea(p, desktop, frame);
}

std::string FormatIntegerList(std::span<const std::int16_t> values)
{
    std::string text;
    for (std::int16_t v : values)
        text += std::to_string(v) + ' ';
    return text;
}

bool ParseIntegerList(std::string_view text, std::span<std::int16_t> values, std::int16_t def)
{
    std::fill(values.begin(), values.end(), def);
    // takeToken shortens the text with each call; once it is used up, the tokens are empty and the
    // remaining values get the default.
    for (std::int16_t& v : values) {
        const auto number = parseInteger(takeToken(text));
        v = number ? static_cast<std::int16_t>(*number) : def;
    }
    return true;
}

bool ParseIntegerListDefaultTen(std::string_view text, std::span<std::int16_t> values)
{
    return ParseIntegerList(text, values, 10);
}

bool ParseIntegerListDefaultZero(std::string_view text, std::span<std::int16_t> values)
{
    return ParseIntegerList(text, values, 0);
}

std::string FormatColumnWidths(std::span<const ColumnDef> columns)
{
    std::string text;
    for (const ColumnDef& c : columns) {
        if (!c.visible)
            text += '-';
        text += std::to_string(std::abs(c.width)) + ' ';
    }
    return text;
}

void ParseColumnWidths(std::string_view text, std::span<ColumnDef> columns)
{
    // All widths are read before the signs are interpreted; a missing or unreadable one becomes a
    // visible column of width 10.
    for (ColumnDef& c : columns)
        c.width = parseInteger(takeToken(text)).value_or(10);
    for (ColumnDef& c : columns) {
        c.visible = true;
        if (c.width == 0) {
            c.width = 10;
            c.visible = false;
        } else if (c.width < 0) {
            // INT32_MIN has no positive counterpart, and negating it would overflow.
            c.width = c.width == INT32_MIN ? INT32_MAX : -c.width;
            c.visible = false;
        }
        // This comes after the sign is removed, so -2 ends as a hidden column of width 3.
        if (c.width < 3)
            c.width = 3;
    }
}

int MapVisibleColumn(std::span<const ColumnDef> columns, int n)
{
    int seen = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The counter moves only on visible columns: with visible, hidden, visible, n = 1 gives
        // position 2.
        if (columns[i].visible && seen++ == n)
            return static_cast<int>(i);
    }
    return static_cast<int>(columns.size()) - 1;
}

int MeasureGridColumnWidth(const platform::TextGrid& grid, int column)
{
    if (column < 0 || column >= grid.columnCount())
        return 0;
    int widest = 0;
    for (int row = 0; row < grid.rowCount(); ++row)
        widest = std::max(widest, grid.textWidth(grid.cellText(column, row)));
    return widest;
}

void ClearGridRect(GridSelectionRect& rect)
{
    // A default-constructed rectangle holds zeros, so the empty state has to be set explicitly.
    rect = {-1, -1, -1, -1};
}

void CopyLinesToClipboard(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    // An empty list leaves the clipboard as it was, while a single empty line still puts CR LF
    // there.
    if (!text.empty())
        platform::setClipboardText(text);
}

std::string JoinNonEmptyTexts(std::string_view first, std::string_view second, int breaks,
                              std::string_view separator)
{
    std::string text(first);
    if (!first.empty() && !second.empty()) {
        // A negative number of breaks joins the texts with nothing between them.
        if (breaks == 0)
            text += separator;
        else
            text.append(static_cast<std::size_t>(std::max(breaks, 0)), '\r');
    }
    text += second;
    return text;
}

void NormalizeColumnShares(std::span<std::int16_t> values)
{
    if (values.empty())
        return;
    std::int32_t sum = 0;
    for (std::int16_t& v : values) {
        // Zero counts as hidden too. Hidden columns stay out of the sum and are never scaled.
        if (v < 1)
            v = -1;
        else
            sum += v;
    }
    // With no visible column all of them become visible with equal shares, 5000 each for four;
    // this also prevents a division by zero below.
    if (sum == 0) {
        std::fill(values.begin(), values.end(), std::int16_t{1});
        sum = static_cast<std::int32_t>(values.size());
    }
    std::int32_t total = 0;
    for (std::int16_t& v : values) {
        if (v > 0) {
            v = static_cast<std::int16_t>(std::nearbyint(static_cast<double>(v) / sum * 20000.0));
            total += v;
        }
    }
    // Rounding can miss the total: three equal shares give 6667 each, 20001 together, so the first
    // of the largest drops to 6666.
    if (total != 20000) {
        auto largest = std::max_element(values.begin(), values.end());
        *largest = static_cast<std::int16_t>(*largest + 20000 - total);
    }
}

void StoreGridColumnShares(std::vector<std::int16_t>& values, const platform::TextGrid& grid)
{
    values.assign(static_cast<std::size_t>(std::max(grid.columnCount(), 0)), -1);
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int width = grid.columnWidth(c);
        // The cap keeps the width within 16 bits; a negative grid width marks a hidden column.
        values[c] = width < 0 ? std::int16_t{-1} : static_cast<std::int16_t>(std::min(width, 32767));
    }
    NormalizeColumnShares(values);
}

void ApplyGridColumnShares(std::vector<std::int16_t>& values, platform::TextGrid& grid)
{
    NormalizeColumnShares(values);
    // The grid may have more or fewer columns than there are shares: surplus shares are ignored,
    // and surplus grid columns keep their width.
    const int columns = std::min(grid.columnCount(), static_cast<int>(values.size()));
    if (columns < 1)
        return;
    // One grid line lies on each side of every column: a client width of 604 with three columns
    // and lines of 1 leaves 600, which shares of 10000, 5000 and 5000 split into 300, 150 and 150.
    const int available = grid.clientWidth() - grid.gridLineWidth() * (grid.columnCount() + 1);
    std::vector<int> widths(static_cast<std::size_t>(columns), 0);
    int used = 0;
    int largest = 0;
    for (int c = 0; c < columns; ++c) {
        if (values[c] > 0) {
            widths[c] = std::max(static_cast<int>(std::nearbyint(values[c] / 20000.0 * available)), 5);
            used += widths[c];
        }
        // Of equal shares the leftmost wins. The columns the grid has can all be hidden when it
        // has fewer than there are shares; then no width is corrected below.
        if (values[c] > values[largest])
            largest = c;
    }
    // Rounding leaves a few pixels over or short; the widest column takes them.
    if (values[largest] > 0)
        widths[largest] += available - used;
    for (int c = 0; c < columns; ++c)
        grid.setColumnWidth(c, widths[c]);
}

} // namespace korva
