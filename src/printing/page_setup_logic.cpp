/*
 * Holds the margins of one page while they are edited and turns them back into an element position
 * and size. The constructor derives the right and bottom margins from the element's extent, the
 * setters change one margin at a time, and result() recomputes the size from all four. Left and
 * top live in the copied element, right and bottom beside it, so the caller's element stays
 * untouched until it takes over result().
 */
#include "printing/page_setup_logic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korva {

namespace {

std::int16_t PageSetupClamp16(long value)
{
    return static_cast<std::int16_t>(std::clamp<long>(value, -32768, 32767));
}

std::string Centimetres(int tenths)
{
    // Hundredths of a centimetre: 2970 prints as "29.70" and becomes "29,70".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", tenths / 100.0);
    std::string s = text;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

} // namespace

PageSetupLogic::PageSetupLogic(const tvformatelement2& element, const PageMetricsRecord& metrics)
    : m_copy(element), m_metrics(metrics)
{
    m_right = metrics.PaperWidth - element.XPos - element.XSizeMax;
    m_bottom = metrics.PaperHeight - element.YPos - element.YSizeMax;
}

MarginRange PageSetupLogic::range(PageMargin margin) const
{
    const int w = m_metrics.PaperWidth, h = m_metrics.PaperHeight;
    switch (margin) {
    case PageMargin::Left: return {m_metrics.OffsetX, w, m_copy.XPos};
    case PageMargin::Top: return {m_metrics.OffsetY, h, m_copy.YPos};
    // The minimum is the strip the printer cannot reach on this side: paper 2100, offset 50 and
    // printable width 2000 leave 50.
    case PageMargin::Right: return {w - m_metrics.OffsetX - m_metrics.PrintableWidth, w, m_right};
    case PageMargin::Bottom: return {h - m_metrics.OffsetY - m_metrics.PrintableHeight, h, m_bottom};
    }
    return {};
}

int PageSetupLogic::margin(PageMargin margin) const
{
    return range(margin).value;
}

void PageSetupLogic::setMarginCm(PageMargin margin, double centimetres)
{
    if (!std::isfinite(centimetres))
        return;
    // The inner clamp keeps the product within what lround can return as a long; the outer one
    // fits it to the element's 16-bit fields. 2.54 gives 254, 400 gives 40000 and is stored as
    // 32767.
    const std::int16_t v = PageSetupClamp16(std::lround(std::clamp(centimetres, -1000.0, 1000.0) * 100.0));
    switch (margin) {
    case PageMargin::Left: m_copy.XPos = v; break;
    case PageMargin::Top: m_copy.YPos = v; break;
    case PageMargin::Right: m_right = v; break;
    case PageMargin::Bottom: m_bottom = v; break;
    }
}

bool PageSetupLogic::setMarginText(PageMargin margin, const std::string& text)
{
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', '.');
    const char* begin = s.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin)
        return false;
    while (*end == ' ')
        ++end;
    // Anything but spaces after the number rejects the whole text: "1.234,5" becomes "1.234.5",
    // and strtod stops before ".5". The finite test catches "inf", "nan" and overflow.
    if (*end != '\0' || !std::isfinite(value))
        return false;
    setMarginCm(margin, value);
    return true;
}

std::string PageSetupLogic::pageSizeText() const
{
    return Centimetres(m_metrics.PaperWidth) + " * " + Centimetres(m_metrics.PaperHeight);
}

tvformatelement2 PageSetupLogic::result() const
{
    tvformatelement2 e = m_copy;
    // Paper 2100 with margins 200 and 150 leaves 1750; margins that meet or cross leave 1.
    e.XSizeMax = PageSetupClamp16(std::max(1L, static_cast<long>(m_metrics.PaperWidth) - m_right - m_copy.XPos));
    e.YSizeMax = PageSetupClamp16(std::max(1L, static_cast<long>(m_metrics.PaperHeight) - m_bottom - m_copy.YPos));
    e.XSizeMin = e.XSizeMax;
    e.YSizeMin = e.YSizeMax;
    return e;
}

void PageSetupLogic::DrawingSize(int areaWidth, int areaHeight, const PageMetricsRecord& metrics, int& width, int& height)
{
    const double W = std::max<int>(1, metrics.PaperWidth), H = std::max<int>(1, metrics.PaperHeight);
    const int w = std::max(1, areaWidth), h = std::max(1, areaHeight);
    // The paper is relatively wider than the area, so the width is the limit; otherwise the height
    // is. A4 portrait in 300 x 300 gives 212 x 300.
    if (W / H >= static_cast<double>(w) / h) {
        width = w;
        height = static_cast<int>(std::lround(w * H / W));
    } else {
        height = h;
        width = static_cast<int>(std::lround(h * W / H));
    }
}

std::array<PageDrawingLine, 4> PageSetupLogic::marginLines() const
{
    const int W = m_metrics.PaperWidth, H = m_metrics.PaperHeight;
    return {{{0, m_copy.YPos, W, m_copy.YPos},
             {m_copy.XPos, 0, m_copy.XPos, H},
             {0, H - m_bottom, W, H - m_bottom},
             {W - m_right, 0, W - m_right, H}}};
}

} // namespace korva
