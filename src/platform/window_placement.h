#pragma once
// What plain code needs to save and restore a window's placement without knowing the toolkit.

namespace platform {

// Position of the window frame's top left corner and the window's size, in pixels. For a
// maximized or minimized window the bounds are those it returns to.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool minimized = false;
};

// The desktop the window is placed on: the width of the whole (virtual) desktop, the height
// of the work area without panels and task bars, and the height of the screen.
struct DesktopArea {
    int desktopWidth = 0;
    int workAreaHeight = 0;
    int screenHeight = 0;
};

class PlaceableWindow {
public:
    virtual ~PlaceableWindow() = default;
    virtual WindowPlacement currentPlacement() const = 0;
    virtual void applyPlacement(const WindowPlacement& placement) = 0;
    // The window's minimum width constraint (0 when it has none).
    virtual int placementMinimumWidth() const = 0;
    virtual DesktopArea placementDesktop() const = 0;
};

} // namespace platform
