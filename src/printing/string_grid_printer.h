#pragma once
// Prints any text grid of the user interface over as many sheets as it needs: the columns are
// cut into bands that fit the page width, each band's rows into pages that fit the height;
// long texts are cut (data cells) or wrapped (head cells), and every page carries its number.
// The printer keeps its own copy of the grid, so the window's grid never changes.

#include "printing/page_metrics.h"
#include "printing/print_canvas.h"
#include "platform/grid_snapshot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

// How the cells of one column are laid out. Modes: 0 one line cut to the width; 1 as 0 with
// a silver mark on the free part of a cut cell; 2 wrapped anywhere; 3 wrapped after the last
// break character that fits.
struct TColumnFormat {
    std::uint8_t Alignment = 0; // 0 left, 1 centre, 2 right
    std::uint8_t Mode = 0;
    std::string BreakChars = " -/\\,;:";
    std::uint8_t HeadAlignment = 0;
    std::uint8_t HeadMode = 3;
    std::string HeadBreakChars = " -/\\,;:";

    // The layout of one cell; the break characters only count in mode 3.
    struct Selection {
        std::uint8_t alignment = 0;
        std::uint8_t mode = 0;
        std::string breakChars;
    };
    Selection Select(bool head) const;
};

class TStringGridPrinter {
public:
    // Title and page-number positions: 0 none; 1, 2, 3 top left, centre, right; 4, 5, 6 bottom.
    bool DrawGridLines = true;
    bool FillHeads = false;
    std::uint32_t HeadColour = 0xF0F0F0;
    bool RepeatFixedColumns = false;
    bool RepeatFixedRows = false;
    std::string Title;
    int TitlePosition = 2;
    int PageNumberPosition = 3;
    std::string PageLabel = "Seite ";
    double MarginLeft = 1.0; // inches
    double MarginRight = 1.0;
    double MarginTop = 1.0;
    double MarginBottom = 1.0;

    void LoadGrid(const platform::GridSnapshot& grid);
    bool Loaded() const { return m_loaded; }
    std::vector<TColumnFormat>& ColumnFormats() { return m_formats; }
    // The copy as it stands after printing (columns widened, rows grown for wrapped heads).
    const platform::GridSnapshot& Copy() const { return m_grid; }

    // Prints on `canvas`, whose (0, 0) is the printable area's top left corner of a sheet of
    // `page`. The first sheet is the one the canvas stands on; each further page calls
    // NewPage. Returns the number of pages drawn (0 without a grid); false-y device refusals
    // end the print.
    int Print(PrintCanvas& canvas, const PageMetricsRecord& page);

    // Text helpers, also used by the tests: cutting keeps the beginning (alignment 0), the
    // middle (1) or the end (2).
    static std::string CutText(PrintCanvas& canvas, const std::string& text, int width, int alignment);
    static std::vector<std::string> WrapText(PrintCanvas& canvas, const std::string& text, int width,
                                             const std::string& breakChars);

private:
    int scaleX(int v) const;
    int scaleY(int v) const;
    void drawBand(PrintCanvas& canvas, const std::vector<int>& cols, const std::vector<int>& rows, int fixedCols,
                  int fixedRows);

    platform::GridSnapshot m_grid;
    std::vector<TColumnFormat> m_formats;
    bool m_loaded = false;
    double m_x = 1.0;
    double m_y = 1.0;
    int m_inset = 1;
    CanvasFont m_dataFont;
    CanvasFont m_headFont;
    CanvasFont m_numberFont;
    CanvasFont m_titleFont;
    // Page geometry in canvas units.
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_bodyTop = 0;
    int m_bodyHeight = 0;
    int m_titleX = 0;
    int m_titleY = 0;
    int m_numberX = 0;
    int m_numberY = 0;
    int m_band = 0;
    int m_pageInBand = 0;
    bool m_twoPartNumbers = false;
};

// Cell texts joined by ";" per row, one line per row, without quoting, written atomically.
// True on success.
bool SaveGridAsCsv(const platform::GridSnapshot& grid, const std::string& fileName);

} // namespace korva
