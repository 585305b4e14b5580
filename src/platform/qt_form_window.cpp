#include "platform/qt_form_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>

#include <algorithm>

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
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return area;
    area.desktopWidth = screen->virtualGeometry().width();
    area.workAreaHeight = screen->availableGeometry().height();
    area.screenHeight = screen->geometry().height();
    const QRect available = screen->availableGeometry();
    area.availableLeft = available.x();
    area.availableTop = available.y();
    area.availableWidth = available.width();
    area.availableHeight = available.height();
    area.stripBottom = mainStripBottom();
    return area;
}

FrameMargins frameOf(const QWidget& window)
{
    static FrameMargins lastKnown;
    if (window.isVisible() && window.isWindow()) {
        const QRect client = window.geometry();
        const QRect frame = window.frameGeometry();
        const FrameMargins margins{client.left() - frame.left(), client.top() - frame.top(),
                                   frame.right() - client.right(), frame.bottom() - client.bottom()};
        if (margins.left || margins.top || margins.right || margins.bottom)
            lastKnown = margins;
        return margins;
    }
    return lastKnown;
}

WindowPlacement defaultPlacementOf(const QWidget& window)
{
    const QSize size = window.size().expandedTo(window.sizeHint()).expandedTo(window.minimumSizeHint());
    int cascade = 0;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && other->metaObject() == window.metaObject())
            ++cascade;
    return DefaultPlacement(size.width(), size.height(), cascade, desktopAreaOf(window), frameOf(window),
                            std::max(window.minimumHeight(), window.minimumSizeHint().height()));
}

void centreBelowStrip(QWidget& window)
{
    const DesktopArea desktop = desktopAreaOf(window);
    if (desktop.availableWidth <= 0)
        return;
    const FrameMargins frame = frameOf(window);
    const QSize size = window.size().expandedTo(window.sizeHint());
    const int top = std::max(desktop.availableTop, desktop.stripBottom);
    const int bottom = desktop.availableTop + desktop.availableHeight;
    const int frameWidth = size.width() + frame.left + frame.right;
    const int frameHeight = size.height() + frame.top + frame.bottom;
    WindowPlacement p;
    p.left = desktop.availableLeft + (desktop.availableWidth - frameWidth) / 2;
    p.top = top + std::max(0, (bottom - top - frameHeight) / 3);
    p.width = size.width();
    p.height = size.height();
    p = KeepOnAvailableArea(p, desktop, frame, std::max(window.minimumHeight(), window.minimumSizeHint().height()));
    window.resize(p.width, p.height);
    window.move(p.left, p.top);
}

void keepOnScreenOnceShown(QWidget& window)
{
    QTimer::singleShot(0, &window, [w = &window] {
        if (!w->isVisible() || w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            return;
        const WindowPlacement now = placementOf(*w);
        const int minimumHeight = std::max(w->minimumHeight(), w->minimumSizeHint().height());
        const WindowPlacement kept = KeepOnAvailableArea(now, desktopAreaOf(*w), frameOf(*w), minimumHeight);
        if (kept.left != now.left || kept.top != now.top)
            w->move(kept.left, kept.top);
        if (kept.width != now.width || kept.height != now.height)
            w->resize(kept.width, kept.height);
    });
}

void installQtFormMessagePosting()
{
    setPostWakeup([] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { deliverPostedFormMessages(); }, Qt::QueuedConnection);
    });
}

} // namespace platform
