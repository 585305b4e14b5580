#pragma once
// Where the background window goes: below the main window strip, down to the task bar or the
// bottom of the screen. Plain arithmetic, so that it is tested without a desktop.

#include <optional>

namespace korva {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The background window as it is created. Without a task bar it is maximised; otherwise it
// spans the strip's width (when the strip is at least 600 pixels wide) from the top of the
// screen down to the task bar (setting `Taskbar`) or the screen's bottom.
struct BackgroundPlacement {
    bool maximise = false;
    ScreenRect rect;
};
BackgroundPlacement InitialBackgroundPlacement(int desktopWidth, int screenHeight, std::optional<int> taskbarTop,
                                               bool useTaskbar, int stripLeft, int stripWidth);

// After the strip moved or changed its size: the strip's edge and width, the bottom of the
// working area and the background's rectangle, which follows the strip.
struct StripLayout {
    int stripLeft = 0;
    int stripWidth = 0;
    int workAreaBottom = 0;
    ScreenRect background;
};
StripLayout LayoutBelowStrip(int stripLeft, int stripTop, int stripWidth, int screenHeight,
                             std::optional<int> taskbarTop, bool useTaskbar);

} // namespace korva
