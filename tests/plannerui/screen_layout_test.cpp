/*
 * Runs two layout functions over tables of cases: one places the background when it is created,
 * the other derives strip, work area and background once the strip is known. The task bar's top
 * edge is an optional, empty when there is no task bar, and a flag says whether it counts.
 */
#include "plannerui/screen_layout.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(ScreenLayout, BackgroundAtCreation)
{
    struct Case {
        const char* name;
        std::optional<int> taskbarTop;
        bool useTaskbar;
        int stripLeft, stripWidth;
        BackgroundPlacement expected;
    };
    // The third number of a rectangle is its width: a strip at 400 with width 1000 would end at
    // 1400, so 1280 - 400 = 880 is left.
    const Case cases[] = {
        {"no task bar: maximised", std::nullopt, true, 0, 1280, {true, {}}},
        {"wide strip: its width", 760, true, 100, 1000, {false, {100, 0, 1000, 760}}},
        {"strip reaching past the desktop: cut at its edge", 760, true, 400, 1000, {false, {400, 0, 880, 760}}},
        {"narrow strip: not narrowed", 760, true, 0, 500, {false, {0, 0, 1281, 760}}},
        {"task bar setting off: screen bottom", 760, false, 0, 1280, {false, {0, 0, 1280, 800}}},
    };
    for (const Case& c : cases) {
        const BackgroundPlacement p = InitialBackgroundPlacement(1280, 800, c.taskbarTop, c.useTaskbar, c.stripLeft,
                                                                 c.stripWidth);
        EXPECT_EQ(p.maximise, c.expected.maximise) << c.name;
        if (!c.expected.maximise) {
            EXPECT_EQ(p.rect, c.expected.rect) << c.name;
        }
    }
}

TEST(ScreenLayout, BackgroundFollowsTheStrip)
{
    struct Case {
        const char* name;
        std::optional<int> taskbarTop;
        bool useTaskbar;
        int workAreaBottom;
        ScreenRect background;
    };
    // The bottom edge is 760 only when a task bar exists and the setting is on; either one missing
    // gives 800.
    const Case cases[] = {
        {"down to the task bar", 760, true, 760, {50, 0, 500, 760}},
        {"task bar setting off", 760, false, 800, {50, 0, 500, 800}},
        {"no task bar", std::nullopt, true, 800, {50, 0, 500, 800}},
    };
    for (const Case& c : cases) {
        const StripLayout l = LayoutBelowStrip(50, 0, 500, 800, c.taskbarTop, c.useTaskbar);
        EXPECT_EQ(l.stripLeft, 50) << c.name;
        EXPECT_EQ(l.stripWidth, 500) << c.name;
        EXPECT_EQ(l.workAreaBottom, c.workAreaBottom) << c.name;
        EXPECT_EQ(l.background, c.background) << c.name;
    }
}
