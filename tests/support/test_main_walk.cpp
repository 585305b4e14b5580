// The window walks judge windows on a planner's screen: 1600 x 1000 pixels with window frames.
// Run as a whole binary without a screen of its own (plain "offscreen" gives 800 x 600 without
// frames), a walk takes that screen, so that its results do not depend on how it was started.
#include "support/test_paths.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform || std::strcmp(platform, "offscreen") == 0) {
        const std::string withScreen = "offscreen:configfile=" + testing_support::sourceDir() +
                                       "/tests/plannerui/walk/screen_1600x1000.json";
        ::setenv("QT_QPA_PLATFORM", withScreen.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
