#pragma once
// What the page setup dialog `Tseite` decides: the four margins of a layout's root element in
// 1/10 mm, their limits from the printer's page, the text of the paper size, the size the root
// gets on OK, and the drawing of the paper with its margin lines. The paper itself comes from
// the printer and cannot be changed here.

#include "printing/page_metrics.h"
#include "printing/print_layout.h"

#include <array>
#include <string>

namespace korva {

enum class PageMargin { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Limits and value of one margin, in 1/10 mm.
struct MarginRange {
    int minimum = 0;
    int maximum = 0;
    int value = 0;
};

// A line of the drawing in paper units (1/10 mm, y downwards).
struct PageDrawingLine {
    int x1, y1, x2, y2;
};

class PageSetupLogic {
public:
    PageSetupLogic(const tvformatelement2& element, const PageMetricsRecord& metrics);

    MarginRange range(PageMargin margin) const;
    int margin(PageMargin margin) const;
    // A value in centimetres, as the spin edits give it; rounded to 1/10 mm.
    void setMarginCm(PageMargin margin, double centimetres);
    // Typed text in the German number form; text that is no number changes nothing. True when taken.
    bool setMarginText(PageMargin margin, const std::string& text);

    // "21,00 * 29,70" for A4 portrait.
    std::string pageSizeText() const;

    // The element as OK writes it back: the position is the left and top margin, the size what
    // remains of the paper (at least 1), the minimums equal to the maximums.
    tvformatelement2 result() const;

    // The bitmap that fits a drawing area of w x h pixels with the paper's proportions.
    static void DrawingSize(int areaWidth, int areaHeight, const PageMetricsRecord& metrics, int& width, int& height);
    // The four grey margin lines across the paper: top, left, bottom, right.
    std::array<PageDrawingLine, 4> marginLines() const;

    const PageMetricsRecord& metrics() const { return m_metrics; }

private:
    tvformatelement2 m_copy;
    PageMetricsRecord m_metrics;
    int m_right = 0;
    int m_bottom = 0;
};

} // namespace korva
