#include "platform/window_placement.h"

#include <algorithm>

namespace platform {

namespace {

int g_stripBottom = 0;

// The step between windows of one kind: clear of the title bar above, small enough that a
// handful of windows still fit.
constexpr int kCascadeStep = 28;
constexpr int kCascadeSteps = 8;

} // namespace

void setMainStripBottom(int bottom)
{
    g_stripBottom = bottom;
}

int mainStripBottom()
{
    return g_stripBottom;
}

WindowPlacement KeepOnAvailableArea(WindowPlacement p, const DesktopArea& desktop, const FrameMargins& frame,
                                    int minimumHeight)
{
    if (desktop.availableWidth <= 0 || desktop.availableHeight <= 0)
        return p;
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    const int right = desktop.availableLeft + desktop.availableWidth;
    const int bottom = desktop.availableTop + desktop.availableHeight;
    // Windows open below the main strip and shrink to the room there; the strip itself (a
    // window that lies within the strip's band) and a window that cannot shrink that far may
    // use the whole available height.
    int top = desktop.availableTop;
    // The strip's own bottom may be known before or after its frame is: its client alone
    // inside the band tells it, frame or not.
    const bool isStrip = p.top + p.height <= desktop.stripBottom;
    if (!isStrip && desktop.stripBottom > top && bottom - desktop.stripBottom - frameHeight >= std::max(minimumHeight, 1))
        top = desktop.stripBottom;
    p.width = std::max(1, std::min(p.width, desktop.availableWidth - frameWidth));
    p.height = std::max(1, std::min(p.height, bottom - top - frameHeight));
    p.left = std::clamp(p.left, desktop.availableLeft, std::max(desktop.availableLeft, right - p.width - frameWidth));
    p.top = std::clamp(p.top, top, std::max(top, bottom - p.height - frameHeight));
    return p;
}

WindowPlacement DefaultPlacement(int contentsWidth, int contentsHeight, int cascade, const DesktopArea& desktop,
                                 const FrameMargins& frame, int minimumHeight)
{
    const int step = kCascadeStep * (std::max(cascade, 0) % kCascadeSteps);
    const int top = std::max(desktop.availableTop, desktop.stripBottom);
    WindowPlacement p;
    p.left = desktop.availableLeft + step;
    p.top = top + step;
    p.width = contentsWidth;
    p.height = contentsHeight;
    // A window taller than the room below the strip shrinks to it; one that cannot moves up
    // over the strip rather than losing its lower part.
    return KeepOnAvailableArea(p, desktop, frame, minimumHeight);
}

WindowPlacement PlacementBelow(int aboveBottom, int left, int width, int minimumHeight, const DesktopArea& desktop,
                               const FrameMargins& frame)
{
    const int areaTop = std::max(desktop.availableTop, desktop.stripBottom);
    const int bottom = desktop.availableTop + desktop.availableHeight;
    const int frameHeight = frame.top + frame.bottom;
    WindowPlacement p;
    p.left = left;
    p.width = width - frame.left - frame.right;
    p.top = std::max(aboveBottom, areaTop);
    if (bottom - p.top - frameHeight < minimumHeight)
        p.top = std::max(areaTop, bottom - frameHeight - std::max(minimumHeight, (bottom - areaTop) / 2));
    p.height = bottom - p.top - frameHeight;
    return KeepOnAvailableArea(p, desktop, frame, minimumHeight);
}

} // namespace platform
