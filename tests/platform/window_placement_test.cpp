#include "platform/window_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::DefaultPlacement;
using platform::DesktopArea;
using platform::FrameMargins;
using platform::PlacementBelow;
using platform::WindowPlacement;

namespace {

std::string show(const WindowPlacement& p)
{
    return std::to_string(p.left) + "," + std::to_string(p.top) + " " + std::to_string(p.width) + "x" +
           std::to_string(p.height);
}

} // namespace

TEST(WindowPlacement, AWindowWithoutStoredPlacementOpensBelowTheStripAtItsContentsSize)
{
    // 1600 x 1000 with a panel of 40 pixels at the top and the strip's frame ending at 107.
    const DesktopArea strip{1600, 960, 1000, 0, 40, 1600, 960, 107};
    const DesktopArea noStrip{1600, 960, 1000, 0, 40, 1600, 960, 0};
    const DesktopArea small{1024, 740, 768, 0, 0, 1024, 740, 107};
    const FrameMargins frame{4, 28, 4, 4};
    struct Case {
        const char* what;
        DesktopArea desk;
        int width, height, cascade;
        std::string expected;
        int minimumHeight = 0;
    };
    const std::vector<Case> cases = {
        {"the first window", strip, 700, 500, 0, "0,107 700x500"},
        {"the third of its kind steps aside", strip, 700, 500, 2, "56,163 700x500"},
        {"the ninth starts over", strip, 700, 500, 8, "0,107 700x500"},
        {"too tall for the room below the strip shrinks to it", strip, 700, 900, 0, "0,107 700x861"},
        {"one that cannot shrink so far moves up over the strip", strip, 700, 900, 0, "0,68 700x900", 900},
        {"larger than the screen shrinks below the strip", small, 1200, 900, 0, "0,107 1016x601"},
        {"and shrinks to the screen when it cannot fit below it", small, 1200, 900, 0, "0,0 1016x708", 700},
        {"without a strip at the top of the available area", noStrip, 700, 500, 0, "0,40 700x500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(DefaultPlacement(c.width, c.height, c.cascade, c.desk, frame, c.minimumHeight)), c.expected)
            << c.what;
}

TEST(WindowPlacement, AWindowBelowTheMainPlanWindowTakesTheRestOfTheScreenOrItsLowerHalf)
{
    // 1280 x 800 without panels, the strip's frame ending at 107, frames of 5, 20, 5, 5.
    const DesktopArea desk{1280, 800, 800, 0, 0, 1280, 800, 107};
    const FrameMargins frame{5, 20, 5, 5};
    struct Case {
        const char* what;
        int aboveBottom;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"room below the main plan window", 480, "0,480 1270x295"},
        {"the main plan window reaches the end of the screen", 800, "0,429 1270x346"},
        {"the main plan window is not open", 0, "0,107 1270x668"},
        {"just too little room below", 600, "0,429 1270x346"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(PlacementBelow(c.aboveBottom, 0, 1280, 240, desk, frame)), c.expected) << c.what;
}

TEST(WindowPlacement, TheStripStaysAtTheTopWhetherItsBottomWasTakenWithItsFrameOrWithout)
{
    // The strip of 56 pixels at the top of a 1280 x 800 screen, framed 1, 20, 1, 5. Its bottom
    // is taken from its geometry, which holds the frame only once the window manager has told
    // it; a window manager that tells it late leaves 56.
    const FrameMargins frame{1, 20, 1, 5};
    const WindowPlacement strip{0, 0, 1278, 56};
    for (int stripBottom : {56, 81}) {
        const DesktopArea desk{1280, 800, 800, 0, 0, 1280, 800, stripBottom};
        EXPECT_EQ(show(platform::KeepOnAvailableArea(strip, desk, frame)), "0,0 1278x56") << stripBottom;
    }
    // Any other window still keeps below the strip.
    const DesktopArea desk{1280, 800, 800, 0, 0, 1280, 800, 81};
    EXPECT_EQ(show(platform::KeepOnAvailableArea(WindowPlacement{10, 0, 600, 400}, desk, frame)), "10,81 600x400");
}
