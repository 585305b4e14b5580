#pragma once
// What plain code needs to save and restore a window's placement without knowing the toolkit,
// and the arithmetic that keeps a window readable and reachable on the screen.

namespace platform {

// Position of the window frame's top left corner and the window's (client) size, in pixels.
// For a maximized or minimized window the bounds are those it returns to.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool minimized = false;
};

// The window manager's frame around a window's client area; all 0 without one.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The desktop the window is placed on: the width of the whole (virtual) desktop, the height
// of the work area without panels and task bars, and the height of the screen; then the
// available area of the screen (empty when unknown) and the bottom edge of the main window
// strip that other windows open below (0 without a strip).
struct DesktopArea {
    int desktopWidth = 0;
    int workAreaHeight = 0;
    int screenHeight = 0;
    int availableLeft = 0;
    int availableTop = 0;
    int availableWidth = 0;
    int availableHeight = 0;
    int stripBottom = 0;
};

// The bottom edge of the main window strip (its frame), for DesktopArea::stripBottom.
void setMainStripBottom(int bottom);
int mainStripBottom();

// The placement moved and, where it must be, shrunk so that the whole window with its frame
// lies on the available area below the main strip; a window that cannot be shrunk below
// `minimumHeight` to fit there (and the strip itself) may use the area up to its top.
// Unchanged when the available area is unknown.
WindowPlacement KeepOnAvailableArea(WindowPlacement placement, const DesktopArea& desktop,
                                    const FrameMargins& frame, int minimumHeight = 0);

// Where a window without a stored placement opens: at the size its contents ask for, below the
// main strip at the left of the available area, each further window of its kind (`cascade`
// 1, 2, ...) a step further right and down so that none hides another; all of it on the
// available area (see KeepOnAvailableArea for `minimumHeight`).
WindowPlacement DefaultPlacement(int contentsWidth, int contentsHeight, int cascade, const DesktopArea& desktop,
                                 const FrameMargins& frame, int minimumHeight = 0);

// Where a window that accompanies the main plan window opens (the pool overview, the automatic
// run): below the window whose frame ends at `aboveBottom`, `left` and `width` as the strip's
// frame, down to the end of the available area. Where less than `minimumHeight` is left
// below, it takes the lower part of the area over that window (and must be shown in front).
WindowPlacement PlacementBelow(int aboveBottom, int left, int width, int minimumHeight, const DesktopArea& desktop,
                               const FrameMargins& frame);

class PlaceableWindow {
public:
    virtual ~PlaceableWindow() = default;
    virtual WindowPlacement currentPlacement() const = 0;
    virtual void applyPlacement(const WindowPlacement& placement) = 0;
    // The window's minimum width constraint (0 when it has none).
    virtual int placementMinimumWidth() const = 0;
    virtual DesktopArea placementDesktop() const = 0;
    // The placement the window takes for keys its settings section lacks.
    virtual WindowPlacement defaultPlacement() const { return currentPlacement(); }
    virtual FrameMargins placementFrame() const { return {}; }
};

} // namespace platform
