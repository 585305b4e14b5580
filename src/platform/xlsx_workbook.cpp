/*
 * Writes a grid of text cells with borders, colours and merged ranges to an xlsx file through
 * libxlsxwriter. WriteGridWorkbook fills the sheet column by column, applies the merges and closes
 * the book, which is when the library produces the file in a temporary folder. The finished bytes
 * are then read back and written to the target, so an earlier failure leaves the target untouched.
 * TempFolder removes the folder on every return.
 */
#include "platform/xlsx_workbook.h"

#include "platform/cp1252.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>
#include <unistd.h>

namespace platform {

// Both numbers count from 1. The letters are base 26 without a zero, hence the c - 1: column 28
// gives 'B', then 27 / 26 = 1 gives 'A', so row 3 there is "AB3". A column below 1 is treated as
// 1.
std::string ExcelCellName(int row, int column)
{
    std::string letters;
    for (int c = std::max(1, column); c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

namespace {

// Sheet names are at most 31 characters and exclude a few signs.
std::string sheetNameOf(const std::string& name)
{
    std::string s;
    for (char ch : name) {
        if (std::string_view("[]:*?/\\").find(ch) != std::string_view::npos || static_cast<unsigned char>(ch) < 32)
            s += '_';
        else
            s += ch;
    }
    while (!s.empty() && s.front() == '\'')
        s.erase(s.begin());
    // Cut while the text is still Windows-1252, where one byte is one character; after the
    // conversion the cut could split a UTF-8 sequence.
    if (s.size() > 31)
        s.resize(31);
    if (s.empty())
        s = "Tabelle1";
    return cp1252::toUtf8(s);
}

// Swaps the red and blue bytes, since the grid keeps red in the lowest byte: 0x102030 becomes
// 0x302010.
std::uint32_t rgbOf(std::uint32_t bgr)
{
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korva-mappe-XXXXXX").string();
        // mkdtemp replaces the X's in `pattern` itself; if it fails, `path` stays empty, which is
        // what the caller tests.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw, as a destructor must not.
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};

} // namespace

FileResult WriteGridWorkbook(const GridSnapshot& grid, const std::string& sheetName,
                             const std::filesystem::path& file)
{
    // The library writes to a named file only; it is built in a private folder and then put in
    // place whole, so a failure never leaves half a workbook behind.
    TempFolder folder;
    if (folder.path.empty())
        return FileResult::failure("Der tempor\xE4re Ordner kann nicht angelegt werden: " + describeErrno(errno));
    const std::filesystem::path temporary = folder.path / "mappe.xlsx";

    lxw_workbook* book = workbook_new(temporary.c_str());
    if (!book)
        return FileResult::failure("Die Arbeitsmappe kann nicht angelegt werden.");
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetNameOf(sheetName).c_str());
    // If the library turns the name down, the sheet gets the library's default name instead.
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);

    // Every cell is text in the text number format, so that "007" or "3,5" stay as typed.
    std::map<std::pair<std::uint32_t, std::uint32_t>, lxw_format*> formats;
    auto formatFor = [&](std::uint32_t text, std::uint32_t back) -> lxw_format* {
        // A new key inserts a null pointer, and `f` refers to that map entry, so each colour pair
        // gets one format that later cells share. The workbook owns the formats.
        lxw_format*& f = formats[{text, back}];
        if (!f) {
            f = workbook_add_format(book);
            format_set_border(f, LXW_BORDER_THIN);
            format_set_num_format(f, "@");
            if (text != 0)
                format_set_font_color(f, static_cast<lxw_color_t>(rgbOf(text)));
            // White and 0 both count as no fill, so a black background is not drawn.
            if (back != 0 && back != 0xFFFFFF) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, static_cast<lxw_color_t>(rgbOf(back)));
            }
        }
        return f;
    };

    const int rows = std::min(grid.rows, static_cast<int>(LXW_ROW_MAX));
    const int cols = std::min(grid.columns, static_cast<int>(LXW_COL_MAX));
    // A grid beyond the sheet's limits skips both loops but still reaches workbook_close.
    bool ok = grid.rows <= static_cast<int>(LXW_ROW_MAX) && grid.columns <= static_cast<int>(LXW_COL_MAX);
    for (int c = 0; c < cols && ok; ++c) {
        std::size_t widest = 0;
        for (int r = 0; r < rows && ok; ++r) {
            const std::string& text = grid.cell(c, r);
            // Bytes equal characters in Windows-1252. The width set below is this plus 2, held
            // between 4 and 80: 1 gives 4, 20 gives 22, 100 gives 80.
            widest = std::max(widest, text.size());
            std::uint32_t fore = 0;
            std::uint32_t back = 0xFFFFFF;
            if (grid.coloured()) {
                fore = grid.textColours[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                back = grid.backgrounds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            }
            lxw_format* f = formatFor(fore, back);
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            // An empty cell is written as a blank with its format, so it keeps its border and
            // colour.
            const lxw_error e = text.empty() ? worksheet_write_blank(sheet, row, col, f)
                                             : worksheet_write_string(sheet, row, col, cp1252::toUtf8(text).c_str(), f);
            ok = e == LXW_NO_ERROR;
        }
        // The library cannot measure text; a column as wide as its longest text in characters.
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(std::clamp<std::size_t>(widest + 2, 4, 80)), nullptr);
    }
    // Runs after the cells because merging writes the whole range again, with the text and colours
    // of its first column.
    for (const GridSnapshot::Merge& m : grid.merges) {
        if (!ok)
            break;
        // A single cell is no range for the sheet; it keeps its own frame.
        if (m.row < 0 || m.row >= rows || m.firstColumn < 0 || m.lastColumn >= cols || m.lastColumn <= m.firstColumn)
            continue;
        std::uint32_t fore = 0;
        std::uint32_t back = 0xFFFFFF;
        if (grid.coloured()) {
            fore = grid.textColours[static_cast<std::size_t>(m.firstColumn)][static_cast<std::size_t>(m.row)];
            back = grid.backgrounds[static_cast<std::size_t>(m.firstColumn)][static_cast<std::size_t>(m.row)];
        }
        const std::string& text = grid.cell(m.firstColumn, m.row);
        ok = worksheet_merge_range(sheet, static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.firstColumn),
                                   static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.lastColumn),
                                   cp1252::toUtf8(text).c_str(), formatFor(fore, back)) == LXW_NO_ERROR;
    }
    // Called even when `ok` is false, because closing is also what frees the book with its sheets
    // and formats.
    const lxw_error closed = workbook_close(book);
    if (!ok)
        return FileResult::failure("Die Tabelle ist zu gro\xDF f\xFCr eine Arbeitsmappe.");
    if (closed != LXW_NO_ERROR)
        return FileResult::failure("Die Arbeitsmappe kann nicht geschrieben werden: " +
                                   cp1252::fromUtf8(lxw_strerror(closed)));
    std::string error;
    const auto data = readWholeFile(temporary, 512u * 1024u * 1024u, &error);
    if (!data)
        return FileResult::failure(error);
    return writeFileAtomically(file, *data);
}

} // namespace platform
