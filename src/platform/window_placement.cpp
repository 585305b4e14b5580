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

WindowPlacement KeepOnAvailableArea(WindowPlacement p, const DesktopArea& desktop, const FrameMargins& frame)
{
    if (desktop.availableWidth <= 0 || desktop.availableHeight <= 0)
        return p;
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    p.width = std::max(1, std::min(p.width, desktop.availableWidth - frameWidth));
    p.height = std::max(1, std::min(p.height, desktop.availableHeight - frameHeight));
    const int right = desktop.availableLeft + desktop.availableWidth;
    const int bottom = desktop.availableTop + desktop.availableHeight;
    p.left = std::clamp(p.left, desktop.availableLeft, std::max(desktop.availableLeft, right - p.width - frameWidth));
    p.top = std::clamp(p.top, desktop.availableTop, std::max(desktop.availableTop, bottom - p.height - frameHeight));
    return p;
}

WindowPlacement DefaultPlacement(int contentsWidth, int contentsHeight, int cascade, const DesktopArea& desktop,
                                 const FrameMargins& frame)
{
    const int step = kCascadeStep * (std::max(cascade, 0) % kCascadeSteps);
    const int top = std::max(desktop.availableTop, desktop.stripBottom);
    WindowPlacement p;
    p.left = desktop.availableLeft + step;
    p.top = top + step;
    p.width = contentsWidth;
    p.height = contentsHeight;
    // A window taller than the room below the strip moves up over the strip rather than
    // losing its lower part.
    return KeepOnAvailableArea(p, desktop, frame);
}

} // namespace platform
