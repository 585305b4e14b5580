// Windows as wide as their titles: a narrow window with a long title is reported by the walks'
// title check and passes it once widened; windows the title bar does not cut are never reported.

#include "platform/qt_window_title.h"

#include "support/window_faults.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kLongTitle = QStringLiteral("Letzte Verplanungen oder L\u00F6schungen r\u00FCckg\u00E4ngig machen");

std::string titleFaults(const QWidget& window)
{
    return testing_support::JoinedFaults(testing_support::TitleFaults(window));
}

TEST(WindowTitle, ANarrowWindowIsWidenedToItsTitle)
{
    struct Case {
        const char* what;
        QString title;
        int width;
        bool cut;
    };
    const Case cases[] = {
        {"long title, narrow window", kLongTitle, 200, true},
        {"short title, narrow window", QStringLiteral("Info"), 200, false},
        {"long title, wide window", kLongTitle, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        window.setWindowTitle(c.title);
        window.resize(c.width, 100);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(titleFaults(window).empty(), !c.cut) << titleFaults(window);
        platform::KeepTitleWhole(window);
        QApplication::processEvents();
        EXPECT_EQ(titleFaults(window), "");
        EXPECT_GE(window.width(), c.cut ? platform::TitleWidth(window) : c.width);
        // The widening is a floor: the window may grow, not shrink below the title again.
        window.resize(50, 100);
        EXPECT_GE(window.width(), platform::TitleWidth(window));
    }
}

TEST(WindowTitle, WindowsWithoutATitleBarAreNotReported)
{
    QWidget untitled;
    untitled.resize(40, 40);
    untitled.show();
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    frameless.setWindowTitle(kLongTitle);
    frameless.resize(40, 40);
    frameless.show();
    QWidget parent;
    QWidget* child = new QWidget(&parent);
    child->setWindowTitle(kLongTitle);
    parent.resize(40, 40);
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(platform::TitleWidth(untitled), 0);
    for (const QWidget* w : {&untitled, &frameless, child})
        EXPECT_EQ(titleFaults(*w), "");
}

} // namespace
