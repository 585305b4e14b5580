/*
 * Lays a text grid out over as many sheets as it needs and can also save such a grid as
 * semicolon-separated text. LoadGrid must come first: it takes the copy that Print measures,
 * adjusts and then pages, and it resets the column formats, so a caller sets those between the two
 * calls. Print works out the page geometry once, fits column widths and row heights to the texts,
 * then walks bands of columns and, inside each, pages of rows. Each page goes to drawBand, which
 * reads the geometry and counters that Print left in the members. Text widths depend on the font
 * selected on the canvas, so a font is set before measuring.
 */
#include "printing/string_grid_printer.h"

#include "platform/files.h"

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

// Strips blanks only; tabs and line breaks stay. A text of nothing but blanks becomes empty, which
// later lets the printer skip the cell.
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// Measures in the font currently selected on the canvas, so the caller has to set the right one
// first. An empty text counts as 0 without asking the canvas.
int textWidth(PrintCanvas& canvas, const std::string& text)
{
    return text.empty() ? 0 : canvas.TextExtent(text).Width;
}

// Never a clip: the text is written as it is; the cut has made it fit.
const CanvasRect kNoClip{-1000000, -1000000, 1000000, 1000000};

} // namespace

// The break characters are handed over for mode 3 only. For mode 2 they stay empty, and WrapText
// takes an empty set as leave to break at any character.
TColumnFormat::Selection TColumnFormat::Select(bool head) const
{
    Selection s;
    s.alignment = head ? HeadAlignment : Alignment;
    s.mode = head ? HeadMode : Mode;
    if (s.mode == 3)
        s.breakChars = head ? HeadBreakChars : BreakChars;
    return s;
}

// Estimates the count from the average character width, then corrects it by measuring. A text of
// 10 characters and 100 units in a width of 50 starts with 5 characters; narrow letters let it
// grow, wide ones make it shrink.
std::string TStringGridPrinter::CutText(PrintCanvas& canvas, const std::string& text, int width, int alignment)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int average = textWidth(canvas, text) / length;
    // Texts narrower in pixels than in characters give no average; start from one character.
    int n = average > 0 ? width / average : 1;
    // Picks count characters from the end, the middle or the beginning. The count is clamped
    // first, so substr never starts beyond the text.
    auto take = [&](int count) -> std::string {
        count = std::clamp(count, 0, length);
        if (alignment == 1) {
            const int start = std::max(0, (length - count) / 2 - 1);
            return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
        }
        if (alignment == 2)
            return text.substr(static_cast<std::size_t>(length - count));
        return text.substr(0, static_cast<std::size_t>(count));
    };
    n = std::clamp(n, 0, length);
    std::string part = take(n);
    // Growing stops at the first part that reaches the width and may overshoot it by a character;
    // the shrinking loop after it takes that back. The order of the two loops matters for this
    // reason.
    while (n < length && textWidth(canvas, part) < width)
        part = take(++n);
    while (n > 0 && textWidth(canvas, part) > width)
        part = take(--n);
    // At least one character comes back for a non-empty text, even if it is wider than the space.
    // WrapText relies on this: with an empty part its loop would never end.
    if (part.empty())
        part = text.substr(0, 1);
    return part;
}

// Takes line after line off the front of the text until nothing is left. Each remainder is
// trimmed, so no line begins with the blank it was broken at.
std::vector<std::string> TStringGridPrinter::WrapText(PrintCanvas& canvas, const std::string& text, int width,
                                                      const std::string& breakChars)
{
    std::vector<std::string> lines;
    std::string rest = trimmed(text);
    while (!rest.empty()) {
        // Alignment 0 makes the part a beginning of the rest, which the removal by length below
        // depends on.
        std::string part = CutText(canvas, rest, width, 0);
        // The last piece is not broken again when it fits whole. Otherwise the line ends after its
        // last break character: if "Mathe-K" is what fits of "Mathe-Kurs", the lines become
        // "Mathe-" and "Kurs". Without a break character in the part the hard cut stands.
        if (part.size() < rest.size() && !breakChars.empty()) {
            const auto at = part.find_last_of(breakChars);
            if (at != std::string::npos)
                part.resize(at + 1);
        }
        lines.push_back(part);
        rest = trimmed(rest.substr(part.size()));
    }
    return lines;
}

void TStringGridPrinter::LoadGrid(const platform::GridSnapshot& grid)
{
    m_grid = grid;
    const auto cols = static_cast<std::size_t>(std::max(0, grid.columns));
    const auto rows = static_cast<std::size_t>(std::max(0, grid.rows));
    // Fills gaps in the snapshot, so later code can index every column and row without checking:
    // missing widths become 64 and missing heights 24 screen pixels. Cells are stored by column,
    // then row.
    m_grid.columnWidths.resize(cols, 64);
    m_grid.rowHeights.resize(rows, 24);
    m_grid.cells.resize(cols);
    for (auto& column : m_grid.cells)
        column.resize(rows);
    // Formats set before this call are lost, since each load starts with default formats, one per
    // column.
    m_formats.assign(cols, TColumnFormat{});
    m_dataFont = CanvasFont{grid.fontName, grid.fontSize, 0, 0};
    m_headFont = m_dataFont;
    m_numberFont = m_dataFont;
    m_titleFont = m_dataFont;
    m_titleFont.Style |= 1;
    m_titleFont.Size += 2;
    m_loaded = true;
}

// Turns screen pixels into canvas units. Page fitting and drawing both round each width singly
// through here, so their sums agree and the grid lines meet the cell edges.
int TStringGridPrinter::scaleX(int v) const
{
    return static_cast<int>(std::lround(v * m_x));
}

int TStringGridPrinter::scaleY(int v) const
{
    return static_cast<int>(std::lround(v * m_y));
}

int TStringGridPrinter::Print(PrintCanvas& canvas, const PageMetricsRecord& page)
{
    if (!m_loaded)
        return 0;
    // A snapshot without a resolution counts as 96 dots per inch. The factor is canvas units per
    // screen pixel, which keeps the grid at its screen size on paper.
    const int dpi = m_grid.screenDpi > 0 ? m_grid.screenDpi : 96;
    m_x = static_cast<double>(PrintCanvas::kUnitsPerInch) / dpi;
    m_y = m_x;

    // The inset: half an "x" of the data font, in screen pixels.
    canvas.SetFont(m_dataFont);
    // Dividing by the factor brings the measured width back to pixels, the unit of the column
    // widths, so the inset can be subtracted from them before scaling. It is at least 1.
    m_inset = std::max(1, static_cast<int>(std::lround(textWidth(canvas, "x") / m_x / 2)));

    // Margins from the paper's edge; the printable area begins at the printer's offsets.
    const int offX = (page.PaperWidth - page.PrintableWidth) / 2;
    const int offY = (page.PaperHeight - page.PrintableHeight) / 2;
    int left = static_cast<int>(std::lround(PrintCanvas::kUnitsPerInch * MarginLeft)) - offX;
    int right = static_cast<int>(std::lround(PrintCanvas::kUnitsPerInch * MarginRight)) - offX;
    int top = static_cast<int>(std::lround(PrintCanvas::kUnitsPerInch * MarginTop)) - offY;
    int bottom = static_cast<int>(std::lround(PrintCanvas::kUnitsPerInch * MarginBottom)) - offY;
    m_width = page.PrintableWidth - left - right;
    const int height = page.PrintableHeight - top - bottom;
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::max(0, right);
    bottom = std::max(0, bottom);
    m_left = left;
    m_top = top;
    m_bodyTop = top;
    m_bodyHeight = height;

    // The number's place is computed once from this wide sample, so it stays put on all pages
    // however many digits the real number has.
    const std::string numberSample = PageLabel + " 9999/9999";
    const bool titleShown = !Title.empty() && TitlePosition != 0;
    if (titleShown || PageNumberPosition != 0) {
        int topBand = 0;
        int bottomBand = 0;
        int titleHeight = 0;
        int titleWidth = 0;
        if (titleShown) {
            canvas.SetFont(m_titleFont);
            const CanvasSize size = canvas.TextExtent(Title);
            titleHeight = size.Height;
            titleWidth = size.Width;
            (TitlePosition <= 3 ? topBand : bottomBand) = 2 * titleHeight;
        }
        canvas.SetFont(m_numberFont);
        const CanvasSize numberSize = canvas.TextExtent(numberSample);
        if (PageNumberPosition != 0) {
            int& band = PageNumberPosition <= 3 ? topBand : bottomBand;
            // A title and a page number on the same side share one band, as high as the taller one
            // needs, with twice the text height reserved.
            band = std::max(band, 2 * numberSize.Height);
        }
        m_bodyTop = m_top + topBand;
        m_bodyHeight = height - bottomBand - topBand;
        // Needs the body geometry set just above. Positions run left, centre, right in each group
        // of three: 5 gives (5 - 1) % 3 = 1, the centre. Bottom texts start one text height below
        // the body, which leaves a gap to the grid.
        auto place = [&](int position, int width, int textHeight, int& x, int& y) {
            y = position <= 3 ? m_top : m_bodyTop + m_bodyHeight + textHeight;
            const int column = (position - 1) % 3;
            x = column == 0 ? m_left : column == 1 ? m_left + m_width / 2 - width / 2 : m_left + m_width - width;
            x = std::max(0, x);
        };
        if (titleShown)
            place(TitlePosition, titleWidth, titleHeight, m_titleX, m_titleY);
        if (PageNumberPosition != 0)
            place(PageNumberPosition, numberSize.Width, numberSize.Height, m_numberX, m_numberY);
    }

    auto isHead = [&](int c, int r) { return c < m_grid.fixedColumns || r < m_grid.fixedRows; };

    // A column whose texts overflow by less than the inset grows instead of cutting them.
    for (int c = 0; c < m_grid.columns; ++c) {
        int overflow = 0;
        const int area = scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)] - 2 * m_inset);
        for (int r = 0; r < m_grid.rows; ++r) {
            canvas.SetFont(isHead(c, r) ? m_headFont : m_dataFont);
            overflow = std::max(overflow, textWidth(canvas, trimmed(m_grid.cell(c, r))) - area);
        }
        // Only a small overflow widens the column; if its longest text needs more, the width
        // stays. With a factor of 6 and an inset of 4, an overflow of 13 units is below 24 and
        // adds 2 + 1 = 3 pixels, or 18 units. This has to precede wrapping and paging, which both
        // use the final widths.
        if (overflow > 0 && overflow < scaleX(m_inset))
            m_grid.columnWidths[static_cast<std::size_t>(c)] += static_cast<int>(std::lround(overflow / m_x)) + 1;
    }

    // Wrapped cells make their rows as high as their lines need.
    canvas.SetFont(m_dataFont);
    // One height serves head and data cells, because LoadGrid gives both the same font.
    const int lineHeight = canvas.TextExtent("Xg").Height;
    for (int c = 0; c < m_grid.columns; ++c) {
        const int area = scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)] - 2 * m_inset);
        for (int r = 0; r < m_grid.rows; ++r) {
            const std::string text = trimmed(m_grid.cell(c, r));
            const TColumnFormat::Selection sel = m_formats[static_cast<std::size_t>(c)].Select(isHead(c, r));
            if (text.empty() || sel.mode < 2)
                continue;
            canvas.SetFont(isHead(c, r) ? m_headFont : m_dataFont);
            if (textWidth(canvas, text) <= area)
                continue;
            const auto lines = WrapText(canvas, text, area, sel.breakChars);
            if (lines.size() > 1) {
                // Converts the lines and both insets back to pixels, with one more against
                // rounding down. Three lines of 90 units with an inset of 4 and a factor of 6 need
                // (270 + 48) / 6 + 1 = 54 pixels. The maximum keeps the tallest cell of the row
                // decisive and never lowers a row.
                const int need = static_cast<int>(
                    std::lround((static_cast<double>(lines.size()) * lineHeight + scaleY(2 * m_inset)) / m_y)) + 1;
                int& h = m_grid.rowHeights[static_cast<std::size_t>(r)];
                h = std::max(h, need);
            }
        }
    }

    int pages = 0;
    m_band = 0;
    m_twoPartNumbers = false;
    int firstCol = 0;
    while (firstCol < m_grid.columns) {
        ++m_band;
        const bool repeatCols = RepeatFixedColumns && m_band > 1;
        std::vector<int> cols;
        int used = 0;
        int fixedCols = 0;
        if (repeatCols) {
            // The limit firstCol keeps columns that have not been printed yet from being repeated.
            for (int c = 0; c < std::min(m_grid.fixedColumns, firstCol); ++c) {
                used += scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)]);
                cols.push_back(c);
            }
            fixedCols = static_cast<int>(cols.size());
        }
        // Counts only the new columns, not the repeated ones, since firstCol advances by it. With
        // a width of 1000, seven columns of 300 and one repeated, the bands hold columns 0 to 2,
        // then 0, 3, 4, then 0, 5, 6.
        int n = 0;
        for (int c = firstCol; c < m_grid.columns; ++c) {
            const int w = scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)]);
            if (used + w > m_width)
                break;
            used += w;
            cols.push_back(c);
            ++n;
        }
        // Once the first band leaves columns over, page numbers need the band as a second part.
        // This is settled before the first page is drawn, so all pages are numbered alike.
        if (m_band == 1 && n < m_grid.columns)
            m_twoPartNumbers = true;
        // A column wider than the page ends the print here.
        if (n < 1)
            break;
        if (m_band == 1)
            fixedCols = std::min(m_grid.fixedColumns, n);

        m_pageInBand = 0;
        int firstRow = 0;
        while (firstRow < m_grid.rows) {
            ++m_pageInBand;
            // The first page uses the sheet the canvas already stands on. When the device refuses
            // a further one, the pages begun so far are returned.
            if (pages > 0 && !canvas.NewPage())
                return pages;
            ++pages;
            const bool repeatRows = RepeatFixedRows && m_pageInBand > 1;
            std::vector<int> rows;
            int usedHeight = 0;
            int fixedRows = 0;
            if (repeatRows) {
                for (int r = 0; r < std::min(m_grid.fixedRows, firstRow); ++r) {
                    usedHeight += scaleY(m_grid.rowHeights[static_cast<std::size_t>(r)]);
                    rows.push_back(r);
                }
                fixedRows = static_cast<int>(rows.size());
            }
            int m = 0;
            for (int r = firstRow; r < m_grid.rows; ++r) {
                const int h = scaleY(m_grid.rowHeights[static_cast<std::size_t>(r)]);
                if (usedHeight + h > m_bodyHeight)
                    break;
                usedHeight += h;
                rows.push_back(r);
                ++m;
            }
            // A row higher than the page ends its band; its page stays empty.
            if (m < 1)
                break;
            if (m_pageInBand == 1)
                fixedRows = std::min(m_grid.fixedRows, m);
            drawBand(canvas, cols, rows, repeatCols || m_band == 1 ? fixedCols : 0,
                     repeatRows || m_pageInBand == 1 ? fixedRows : 0);
            firstRow += m;
        }
        firstCol += n;
    }
    return pages;
}

// Draws one page from lists of grid indices. The head counts refer to positions in these lists,
// not to grid indices, so repeated heads at the front of a later page are recognised too.
void TStringGridPrinter::drawBand(PrintCanvas& canvas, const std::vector<int>& cols, const std::vector<int>& rows,
                                  int fixedCols, int fixedRows)
{
    if (!Title.empty() && TitlePosition != 0) {
        canvas.SetFont(m_titleFont);
        canvas.DrawText(m_titleX, m_titleY, Title, kNoClip);
    }
    if (PageNumberPosition != 0) {
        canvas.SetFont(m_numberFont);
        // The page within the band comes first, then the band: the third page of the second band
        // ends in "3/2".
        std::string number = PageLabel + " " + std::to_string(m_pageInBand);
        if (m_twoPartNumbers)
            number += "/" + std::to_string(m_band);
        canvas.DrawText(m_numberX, m_numberY, number, kNoClip);
    }
    const int lineHeight = canvas.TextExtent("Xg").Height;

    int x = m_left;
    for (std::size_t ci = 0; ci < cols.size(); ++ci) {
        const int c = cols[ci];
        const int cellWidth = scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)]);
        const int area = scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)] - 2 * m_inset);
        const int start = x + scaleX(m_inset);
        int y = m_bodyTop;
        for (std::size_t ri = 0; ri < rows.size(); ++ri) {
            const int r = rows[ri];
            const int cellHeight = scaleY(m_grid.rowHeights[static_cast<std::size_t>(r)]);
            const bool head = static_cast<int>(ci) < fixedCols || static_cast<int>(ri) < fixedRows;
            const TColumnFormat::Selection sel = m_formats[static_cast<std::size_t>(c)].Select(head);
            canvas.SetFont(head ? m_headFont : m_dataFont);
            if (head && FillHeads)
                canvas.FillRect({x, y, x + cellWidth, y + cellHeight}, HeadColour, BrushStyle::Solid);
            const std::string text = trimmed(m_grid.cell(c, r));
            const int top = y + scaleY(m_inset);
            // Gives the left edge of a line inside the cell's text area, measured in the font set
            // for this cell.
            auto placed = [&](const std::string& line) {
                const int w = textWidth(canvas, line);
                return sel.alignment == 1 ? start + (area - w) / 2 : sel.alignment == 2 ? start + area - w : start;
            };
            if (!text.empty()) {
                const int fullWidth = textWidth(canvas, text);
                // Wrapping modes also take this path when the text fits on one line.
                if (sel.mode <= 1 || fullWidth <= area) {
                    std::string line = text;
                    const bool cut = fullWidth > area;
                    if (cut)
                        line = trimmed(CutText(canvas, text, area, sel.alignment));
                    const int tx = placed(line);
                    if (cut && sel.mode == 1) {
                        const int tw = textWidth(canvas, line);
                        const int markTop = top;
                        const int markBottom = y + cellHeight - scaleY(m_inset);
                        // The mark covers what the cut text leaves free: right of it when
                        // left-aligned, left of it when right-aligned, both sides when centred. It
                        // runs to the cell's edge across the inset and is painted before the text.
                        if (sel.alignment != 2)
                            canvas.FillRect({tx + tw, markTop, x + cellWidth, markBottom}, 0xC0C0C0, BrushStyle::Solid);
                        if (sel.alignment != 0)
                            canvas.FillRect({x, markTop, tx, markBottom}, 0xC0C0C0, BrushStyle::Solid);
                    }
                    canvas.DrawText(tx, top, line, kNoClip);
                } else {
                    int ly = top;
                    for (const std::string& line : WrapText(canvas, text, area, sel.breakChars)) {
                        canvas.DrawText(placed(line), ly, line, kNoClip);
                        ly += lineHeight;
                    }
                }
            }
            y += cellHeight;
        }
        x += cellWidth;
    }

    // Drawn after all cells, so that head fills and silver marks do not cover the lines. The loops
    // draw the right and lower edge of each cell row and column; the top and left borders follow
    // separately.
    if (DrawGridLines) {
        int right = m_left;
        for (int c : cols)
            right += scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)]);
        int bottom = m_bodyTop;
        for (int r : rows)
            bottom += scaleY(m_grid.rowHeights[static_cast<std::size_t>(r)]);
        int lx = m_left;
        for (int c : cols) {
            lx += scaleX(m_grid.columnWidths[static_cast<std::size_t>(c)]);
            canvas.DrawLine(lx, m_bodyTop, lx, bottom, 0, 0, PenStyle::Solid);
        }
        int ly = m_bodyTop;
        for (int r : rows) {
            ly += scaleY(m_grid.rowHeights[static_cast<std::size_t>(r)]);
            canvas.DrawLine(m_left, ly, right, ly, 0, 0, PenStyle::Solid);
        }
        canvas.DrawLine(m_left, m_bodyTop, right, m_bodyTop, 0, 0, PenStyle::Solid);
        canvas.DrawLine(m_left, m_bodyTop, m_left, bottom, 0, 0, PenStyle::Solid);
    }
}

// Collects the whole text first and writes it in one go. It uses the grid passed in, with texts
// untrimmed. Empty cells keep their separators, so a row of three with only "B" in the middle
// gives ";B;".
bool SaveGridAsCsv(const platform::GridSnapshot& grid, const std::string& fileName)
{
    std::string data;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            if (c > 0)
                data += ';';
            data += grid.cell(c, r);
        }
        data += "\r\n";
    }
    return platform::writeFileAtomically(fileName, data).ok;
}

} // namespace korva
