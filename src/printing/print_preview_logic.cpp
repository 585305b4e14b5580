/*
 * Keeps what is needed to draw any page of a preview run again, and computes the sizes and tick
 * lines of the view. Start begins a run; StoreStart then saves Zustand and Zaehler of the elements
 * under the page on view, and RestoreStart puts them back after a step to an earlier page. Both
 * work on the row that m_page selects, so the page has to be changed before either is called.
 * RenderPreviewPage draws from the words the elements hold at that moment.
 */
#include "printing/print_preview_logic.h"

#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/printing_services.h"

#include <cmath>

namespace korva {

PrintPreviewLogic::PrintPreviewLogic() : m_starts(static_cast<std::size_t>(kPreviewPages) * kPreviewSlots) {}

void PrintPreviewLogic::Start(tdruckformat2& layout)
{
    m_page = 1;
    std::fill(m_starts.begin(), m_starts.end(), std::pair<std::int32_t, std::int32_t>{0, 0});
    PrepareLayoutForOutput(layout, true);
}

void PrintPreviewLogic::StoreStart(const tdruckformat2& layout)
{
    // The slot limit keeps a page inside its own row of the flat table: slot 401 of page 1 would
    // be slot 0 of page 2.
    for (int i = 0; i <= layout.Count && i < kPreviewSlots; ++i)
        if (const tvformatelement2* e = layout.element(i))
            m_starts[Index(m_page, i)] = {e->Zustand, e->Zaehler};
}

void PrintPreviewLogic::RestoreStart(tdruckformat2& layout) const
{
    for (int i = 0; i <= layout.Count && i < kPreviewSlots; ++i)
        if (tvformatelement2* e = layout.element(i)) {
            e->Zustand = static_cast<std::int16_t>(m_starts[Index(m_page, i)].first);
            e->Zaehler = static_cast<std::int16_t>(m_starts[Index(m_page, i)].second);
        }
}

bool PrintPreviewLogic::PreviousPage()
{
    // Page 1 does not wrap back to 200, although NextPage wraps forward.
    if (m_page <= 1)
        return false;
    --m_page;
    return true;
}

void PrintPreviewLogic::ReadZoomSetting(int mass)
{
    m_zoom = static_cast<float>(mass) / 10000.0f;
    m_wholePage = false;
    // Zero and negative settings both mean whole page. The zoom still gets a usable 1.0, from
    // which Larger and Smaller go on: the first Larger gives 1.2.
    if (!(m_zoom > 0.0f)) {
        m_wholePage = true;
        m_zoom = 1.0f;
    }
}

int PrintPreviewLogic::ZoomSetting() const
{
    // Rounding absorbs the float error: 0.7 is held as slightly less and would be cut to 6999, but
    // is saved as 7000.
    return m_wholePage ? 0 : static_cast<int>(std::lround(static_cast<double>(m_zoom) * 10000.0));
}

PreviewImageBox PrintPreviewLogic::ImageBox(int paperWidth, int paperHeight, int clientWidth, int clientHeight,
                                            double pixelsPerInch) const
{
    PreviewImageBox box;
    const double w = std::max(1, paperWidth);
    const double h = std::max(1, paperHeight);
    if (m_wholePage) {
        const double r = w / h;
        // The page is fitted by width if it would be too wide at full client height, otherwise by
        // height. A page of 2100 × 2970 in a client of 800 × 600 has r = 0.707 and needs a width
        // of 424, so the height decides: 598 high, 423 wide, left 189, top 1.
        if (clientHeight * r > clientWidth) {
            box.width = std::max(1, clientWidth - 2);
            box.height = std::max(1, static_cast<int>(std::lround(box.width / r)));
            box.left = 1;
            box.top = (clientHeight - box.height) / 2 + 1;
        } else {
            box.height = std::max(1, clientHeight - 2);
            box.width = std::max(1, static_cast<int>(std::lround(r * box.height)));
            box.top = 1;
            box.left = (clientWidth - box.width) / 2 + 1;
        }
        return box;
    }
    // An inch has 254 tenths of a millimetre. At 96 pixels per inch and zoom 1, a width of 2100
    // becomes 794 pixels.
    const double perTenth = pixelsPerInch * static_cast<double>(m_zoom) / 254.0;
    box.width = std::max(1, static_cast<int>(std::lround(w * perTenth)));
    box.height = std::max(1, static_cast<int>(std::lround(h * perTenth)));
    // An image that fills the client or exceeds it starts at 1, where centring could give a
    // negative position.
    box.left = box.width < clientWidth ? (clientWidth - box.width) / 2 : 1;
    box.top = box.height < clientHeight ? (clientHeight - box.height) / 2 : 1;
    return box;
}

bool PreviewHasAnotherPage(const tdruckformat2& layout)
{
    // Zustand -1 is the mark of a finished element; empty slots are passed over.
    for (int i = 1; i <= layout.Count; ++i)
        if (const tvformatelement2* e = layout.element(i); e && e->Mutter == 0 && e->Zustand != -1)
            return true;
    return false;
}

std::string PreviewCaption(const tdruckformat2* layout)
{
    if (!layout || layout->Name.empty())
        return "Druckvorschau";
    return "Druckvorschau   " + layout->Name;
}

std::vector<PreviewTick> PreviewTicks(int paperWidth, int paperHeight)
{
    std::vector<PreviewTick> ticks;
    const int w = paperWidth;
    const int h = paperHeight;
    for (int k = 1; k <= h / 100; ++k) {
        // A height of 2970 gives 29 ticks on each side, with those at 5, 10, 15, 20 and 25 being 4
        // mm long instead of 2 mm.
        const int len = k % 5 == 0 ? 40 : 20;
        ticks.push_back({0, -100 * k, len, -100 * k});
        ticks.push_back({w, -100 * k, w - len, -100 * k});
    }
    for (int k = 1; k <= w / 100; ++k) {
        const int len = k % 5 == 0 ? 40 : 20;
        ticks.push_back({100 * k, 0, 100 * k, -len});
        ticks.push_back({100 * k, -h, 100 * k, -h + len});
    }
    return ticks;
}

void RenderPreviewPage(PrintRun& run, PrintCanvas& canvas, tdruckformat2& layout, bool& oversized)
{
    // The measure of a grid belongs to the page it was made on; after a jump it is made again.
    run.grid.preparedElement = 0;
    PageRenderer renderer(run, canvas, layout);
    renderer.pageOffsetX = printingServices().PageMetrics.OffsetX;
    renderer.pageOffsetY = printingServices().PageMetrics.OffsetY;
    // The flag is not handed on; PreviewHasAnotherPage answers that question from the element
    // states.
    bool finished = false;
    renderer.RenderFormatPage(finished);
    oversized = renderer.oversizedGrid != 0;
}

bool IsLayoutFileName(const std::string& name)
{
    // The size test demands at least one character before the extension, so ".ft" alone is
    // refused.
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".ft") == 0;
}

} // namespace korva
