#include "platform/qt_form_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

namespace platform {
namespace {

// Under Wayland a client cannot position its top-level windows; only the size is restored.
bool canPositionWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

WindowPlacement placementOf(const QWidget& window)
{
    WindowPlacement p;
    const Qt::WindowStates state = window.windowState();
    p.maximized = state.testFlag(Qt::WindowMaximized);
    p.minimized = state.testFlag(Qt::WindowMinimized);
    if (p.maximized || p.minimized || state.testFlag(Qt::WindowFullScreen)) {
        // The frame lies as far left and up of the client area as in the current state.
        const QRect normal = window.normalGeometry();
        const QPoint frameOffset = window.geometry().topLeft() - window.pos();
        p.left = normal.x() - frameOffset.x();
        p.top = normal.y() - frameOffset.y();
        p.width = normal.width();
        p.height = normal.height();
    } else {
        p.left = window.x();
        p.top = window.y();
        p.width = window.width();
        p.height = window.height();
    }
    return p;
}

void applyPlacementTo(QWidget& window, const WindowPlacement& p)
{
    // move() places the frame's corner, as X11 window managers honour it for top-level windows.
    if (canPositionWindows())
        window.move(p.left, p.top);
    window.resize(p.width, p.height);
    Qt::WindowStates state = window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (p.maximized)
        state |= Qt::WindowMaximized;
    if (p.minimized)
        state |= Qt::WindowMinimized;
    window.setWindowState(state);
}

DesktopArea desktopAreaOf(const QWidget& window)
{
    DesktopArea area;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return area;
    area.desktopWidth = screen->virtualGeometry().width();
    area.workAreaHeight = screen->availableGeometry().height();
    area.screenHeight = screen->geometry().height();
    return area;
}

void installQtFormMessagePosting()
{
    setPostWakeup([] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { deliverPostedFormMessages(); }, Qt::QueuedConnection);
    });
}

} // namespace platform
