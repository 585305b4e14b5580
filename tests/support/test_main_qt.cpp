// Window tests run offscreen with a QApplication; the dialog service must be scripted.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A key press sent to a widget passes the shortcut check, which leaves its modifiers as the
// application's keyboard state: a test that sent Ctrl+S would make the next test's drag a copy.
// Every test ends with a press without modifiers, on a window of its own.
class ReleaseModifiersAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (QGuiApplication::queryKeyboardModifiers() == Qt::NoModifier)
            return;
        QWidget target;
        target.show();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QApplication::sendEvent(&target, &press);
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseModifiersAfterEachTest);
    return RUN_ALL_TESTS();
}
