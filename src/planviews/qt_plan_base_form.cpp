#include "planviews/qt_plan_base_form.h"

#include <QMoveEvent>

#include <algorithm>

namespace korva {

TKNForm::TKNForm(QWidget* parent) : FormWindow<QMainWindow>(parent)
{
}

int TKNForm::MinimumTop(int pixelsPerInch)
{
    return pixelsPerInch * 52 / 96 + 35;
}

void TKNForm::keepBelowMainWindow()
{
    // A maximized window is the window manager's to place.
    if (!isWindow() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Below the strip where its edge is known; the fixed bound guesses it otherwise.
    const int strip = platform::mainStripBottom();
    const int top = strip > 0 ? strip : MinimumTop(logicalDpiY());
    if (y() >= top)
        return;
    // Moved down, the window gives up height rather than its lower edge.
    platform::WindowPlacement p = platform::placementOf(*this);
    const platform::DesktopArea desktop = platform::desktopAreaOf(*this);
    const platform::FrameMargins frame = platform::frameOf(*this);
    const int bottom = desktop.availableTop + desktop.availableHeight;
    p.top = top;
    if (desktop.availableHeight > 0 && p.top + p.height + frame.top + frame.bottom > bottom)
        p.height = std::max(minimumHeight(), bottom - p.top - frame.top - frame.bottom);
    move(p.left, p.top);
    if (p.height != height())
        resize(width(), p.height);
}

void TKNForm::moveEvent(QMoveEvent* event)
{
    FormWindow<QMainWindow>::moveEvent(event);
    keepBelowMainWindow();
}

void TKNForm::showEvent(QShowEvent* event)
{
    FormWindow<QMainWindow>::showEvent(event);
    keepBelowMainWindow();
}

} // namespace korva
