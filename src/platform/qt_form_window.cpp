#include "platform/qt_form_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace platform {
namespace {

// Until a window placed while hidden is shown, how far its client lies inside the frame.
constexpr const char* kClientInset = "platformClientInset";

// Under Wayland a client cannot position its top-level windows; only the size is restored.
bool canPositionWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

FrameMargins& lastKnownFrame()
{
    static FrameMargins lastKnown;
    return lastKnown;
}

bool hasFrame(const FrameMargins& m)
{
    return m.left || m.top || m.right || m.bottom;
}

// A window without decorations of its own keeps a frame of 0 whatever the others have.
bool framedWindow(const QWidget& window)
{
    return window.isWindow() && !(window.windowFlags() & Qt::FramelessWindowHint) &&
           window.windowType() != Qt::Popup && window.windowType() != Qt::ToolTip &&
           window.windowType() != Qt::SplashScreen;
}

// The frame as Qt knows it now; 0 before the window manager has told it.
FrameMargins reportedFrameOf(const QWidget& window)
{
    const QRect client = window.geometry();
    const QRect frame = window.frameGeometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

void moveFrameTo(QWidget& window, int left, int top, int width, int height)
{
    if (window.isVisible() && hasFrame(reportedFrameOf(window))) {
        // The frame of a shown window is known: move() places the frame's corner.
        window.move(left, top);
        window.resize(width, height);
        return;
    }
    // Before the window manager has framed it, Qt hands the position on as the client's: a
    // frame top of 0 would put the title bar above the screen. The client goes inside the
    // frame that the window manager gives every window.
    const FrameMargins frame = frameOf(window);
    if (!hasFrame(frame) || !framedWindow(window)) {
        // No frame seen yet: Qt places the frame itself where the platform tells it the frame
        // at once, and keepOnScreenOnceShown() mends the rest once it is known.
        window.move(left, top);
        window.resize(width, height);
        return;
    }
    window.setGeometry(left + frame.left, top + frame.top, width, height);
    if (!window.isVisible())
        window.setProperty(kClientInset, QPoint(frame.left, frame.top));
}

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
        // Placed for its first show, the window holds the client's position so far.
        const QPoint inset = window.property(kClientInset).toPoint();
        p.left -= inset.x();
        p.top -= inset.y();
    }
    return p;
}

void applyPlacementTo(QWidget& window, const WindowPlacement& p)
{
    if (canPositionWindows())
        moveFrameTo(window, p.left, p.top, p.width, p.height);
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
    if (!framedWindow(window))
        return {};
    if (window.isVisible()) {
        const FrameMargins margins = reportedFrameOf(window);
        if (hasFrame(margins)) {
            lastKnownFrame() = margins;
            return margins;
        }
        // A window just shown has no frame yet: the window manager adds it a moment later,
        // the same as around the windows before.
    }
    return lastKnownFrame();
}

WindowPlacement defaultPlacementOf(const QWidget& window)
{
    const QSize size = window.size().expandedTo(window.sizeHint()).expandedTo(window.minimumSizeHint());
    int cascade = 0;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && other->metaObject() == window.metaObject())
            ++cascade;
    // A window opened from a main window starts below that window's menus and tool bars, which
    // it would otherwise hide (its own menu bar over the owner's looks like the owner's).
    DesktopArea desktop = desktopAreaOf(window);
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (const auto* main = qobject_cast<const QMainWindow*>(owner);
        main && main != &window && main->isVisible() && main->centralWidget())
        desktop.stripBottom = std::max(desktop.stripBottom, main->centralWidget()->mapToGlobal(QPoint(0, 0)).y());
    return DefaultPlacement(size.width(), size.height(), cascade, desktop, frameOf(window),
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
    moveFrameTo(window, p.left, p.top, p.width, p.height);
}

namespace {

void keepOnScreen(QWidget* w, int triesLeft)
{
    if (!w->isVisible() || w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    // The window manager reports the frame a little after the window appears; until then the
    // window is placed with the frame of the windows before and looked at again.
    if (triesLeft > 0 && framedWindow(*w) && !hasFrame(reportedFrameOf(*w)))
        QTimer::singleShot(50, w, [w, triesLeft] { keepOnScreen(w, triesLeft - 1); });
    const WindowPlacement now = placementOf(*w);
    const int minimumHeight = std::max(w->minimumHeight(), w->minimumSizeHint().height());
    const WindowPlacement kept = KeepOnAvailableArea(now, desktopAreaOf(*w), frameOf(*w), minimumHeight);
    if (kept.left != now.left || kept.top != now.top)
        w->move(kept.left, kept.top);
    if (kept.width != now.width || kept.height != now.height)
        w->resize(kept.width, kept.height);
}

} // namespace

void keepOnScreenOnceShown(QWidget& window)
{
    // Shown, the window's position is its frame's again.
    window.setProperty(kClientInset, QVariant());
    QTimer::singleShot(0, &window, [w = &window] { keepOnScreen(w, 20); });
}

void installQtFormMessagePosting()
{
    setPostWakeup([] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { deliverPostedFormMessages(); }, Qt::QueuedConnection);
    });
}

} // namespace platform
