#pragma once
// The layout check of the window walks: a label, button or box that cuts its text, sticks out
// of its parent or lies over another text control of the same parent; a window whose frame
// leaves the screen; a window too narrow for its title.

#include <span>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// Every such fault among the visible controls of the window, in German words for the report.
std::vector<std::string> TextControlFaults(QWidget& window);
// Column headers and visible cells of the window's tables, trees and lists whose text is cut,
// where a wider column would show it or a tooltip with the full text is missing; and columns
// that run past the view's edge with no scroll bar to reach them.
std::vector<std::string> ItemViewFaults(QWidget& window);
// A view whose cut texts a walk knows of and only reports: its window lives in code that is
// mended on its own.
struct KnownCutView {
    const char* window; // class of the window, "korva::TGrundform"
    const char* view;   // object name of the view, "?" for one without
    const char* reason;
};
// The faults without those of the window's known views, which are printed instead.
std::vector<std::string> WithoutKnownCuts(const QWidget& window, std::vector<std::string> faults,
                                          std::span<const KnownCutView> known);
// A window whose frame, title bar and borders included, does not lie wholly on the available
// area of its screen: larger than that area, or placed so that an edge is off it. Where the
// program places its windows below a main strip, `stripBottom` (the first row below the
// strip's frame) is the top of the area; 0 leaves the whole available area.
std::vector<std::string> ScreenFaults(const QWidget& window, int stripBottom = 0);
// A window known to leave the screen of the given size, reported only: its placement lives in
// code that is mended on its own.
struct KnownOffScreenWindow {
    const char* window; // class of the window, "korva::THauptplan", or its object name
    int screenWidth;    // the screen it leaves, 1280 x 800
    int screenHeight;
    const char* reason; // what is wrong: size and position
};
// The faults without those of a known window on this screen size, which are printed instead.
std::vector<std::string> WithoutKnownOffScreen(const QWidget& window, std::vector<std::string> faults,
                                               std::span<const KnownOffScreenWindow> known);
// A window whose frame is narrower than its title needs in the title bar, beside the window's
// icon and its buttons: the window manager cuts the title in the middle.
std::vector<std::string> TitleFaults(const QWidget& window);
// The faults one per line, for a single assertion.
std::string JoinedFaults(const std::vector<std::string>& lines);

} // namespace testing_support
