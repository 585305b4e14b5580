#pragma once
// What the print preview decides, without the window: the page on view in a ring of 200
// pages, the run-time words every element had when each page began (the renderer only ever
// draws the next page, so going back means putting those words back), the zoom and the
// size of the page image, the caption and the red centimetre ticks around the page.

#include "printing/print_layout.h"
#include "printing/print_run.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva {

class PrintCanvas;

inline constexpr int kPreviewPages = 200;
inline constexpr int kPreviewSlots = 401; // element slots 0..400 of a layout
inline constexpr const char* kPreviewSection = "Druckvorschau";
inline constexpr const char* kPreviewPlacementSection = "DruckVorschau";
inline constexpr const char* kPreviewLayoutNotOpened = "Das Druckformat wurde nicht ge\xF6""ffnet";
inline constexpr const char* kPreviewTooMuchMemory = "Zu gro\xDF""er Speicherbedarf!";

// A line of the page frame's ticks, in 1/10 mm with y upwards (0 at the top edge, -H at the bottom).
struct PreviewTick {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PreviewTick&) const = default;
};

struct PreviewImageBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PreviewImageBox&) const = default;
};

class PrintPreviewLogic {
public:
    PrintPreviewLogic();

    // Page 1 of a fresh run: the whole start table and every element's run-time words cleared,
    // maxima raised to the minima.
    void Start(tdruckformat2& layout);

    // The words the elements have now become the start of the page on view.
    void StoreStart(const tdruckformat2& layout);
    // The page on view begins again from its stored words.
    void RestoreStart(tdruckformat2& layout) const;

    // "&Nächste Seite": the page after (200 is followed by 1). The present words stay as they
    // are; the caller stores them as that page's start when it renders.
    void NextPage() { m_page = m_page % kPreviewPages + 1; }
    // "&Vorige Seite": false at page 1.
    bool PreviousPage();
    bool PreviousEnabled() const { return m_page > 1; }

    void Larger() { m_wholePage = false; m_zoom *= 1.2f; }
    void Smaller() { m_wholePage = false; m_zoom /= 1.2f; }
    void WholePage() { m_wholePage = true; }
    void TrueSize() { m_zoom = 1.0f; m_wholePage = false; }

    // "Mass": zoom × 10000, 0 meaning whole page.
    void ReadZoomSetting(int mass);
    int ZoomSetting() const;

    int page() const { return m_page; }
    float zoom() const { return m_zoom; }
    bool wholePage() const { return m_wholePage; }

    // The image inside a scroll area of the given client size, for a page of w × h (1/10 mm)
    // on a screen of `pixelsPerInch`; at a zoom the image is centred when it is smaller.
    PreviewImageBox ImageBox(int paperWidth, int paperHeight, int clientWidth, int clientHeight,
                             double pixelsPerInch) const;

    std::int32_t StartZustand(int page, int element) const { return m_starts[Index(page, element)].first; }

private:
    static std::size_t Index(int page, int element)
    {
        return static_cast<std::size_t>(page - 1) * kPreviewSlots + static_cast<std::size_t>(element);
    }

    int m_page = 1;
    float m_zoom = 1.0f;
    bool m_wholePage = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_starts; // Zustand, Zaehler per page and slot
};

// Another page follows when an element directly under the root is not finished.
bool PreviewHasAnotherPage(const tdruckformat2& layout);

// "Druckvorschau   " and the layout's name; "Druckvorschau" without one.
std::string PreviewCaption(const tdruckformat2* layout);

// The red ticks along the edges of a page of w × h: one every centimetre, longer every fifth.
std::vector<PreviewTick> PreviewTicks(int paperWidth, int paperHeight);

// Draws one page of the run onto the canvas with the offsets of the current page metrics;
// a list or table is measured afresh, since the page may come after a jump back.
// `oversized` is set when a list or table could not show its first row.
void RenderPreviewPage(PrintRun& run, PrintCanvas& canvas, tdruckformat2& layout, bool& oversized);

// Files of the layout browser: exactly the extension ".ft", case counting.
bool IsLayoutFileName(const std::string& name);

} // namespace korva
