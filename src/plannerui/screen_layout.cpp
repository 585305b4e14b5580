/*
 * Computes the background window's rectangle from plain numbers, with one function for its
 * creation and one for following the strip.
 */
#include "plannerui/screen_layout.h"

#include <algorithm>

namespace korva {

BackgroundPlacement InitialBackgroundPlacement(int desktopWidth, int screenHeight, std::optional<int> taskbarTop,
                                               bool useTaskbar, int stripLeft, int stripWidth)
{
    BackgroundPlacement p;
    if (!taskbarTop) {
        p.maximise = true;
        return p;
    }
    int width = desktopWidth + 1;
    // With desktopWidth 1920, stripLeft 100 and stripWidth 1900 the width is min(1900, 1820) =
    // 1820, so the right edge stays on the desktop.
    if (stripWidth >= 600)
        width = std::min(stripWidth, width - stripLeft - 1);
    p.rect = ScreenRect{stripLeft, 0, width, useTaskbar ? *taskbarTop : screenHeight};
    return p;
}

StripLayout LayoutBelowStrip(int stripLeft, int stripTop, int stripWidth, int screenHeight,
                             std::optional<int> taskbarTop, bool useTaskbar)
{
    StripLayout l;
    l.stripLeft = stripLeft;
    l.stripWidth = stripWidth;
    l.workAreaBottom = screenHeight;
    // A bar top of 0 leaves no room above it, so the screen height is kept.
    if (useTaskbar && taskbarTop && *taskbarTop > 0)
        l.workAreaBottom = *taskbarTop;
    l.background = ScreenRect{stripLeft, stripTop, stripWidth, l.workAreaBottom - stripTop};
    return l;
}

} // namespace korva
