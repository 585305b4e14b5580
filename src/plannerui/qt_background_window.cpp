#include "plannerui/qt_background_window.h"

#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"
#include "plannerui/screen_layout.h"

#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/program_settings.h"

#include "platform/qt_colors.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QPalette>
#include <QScreen>

namespace korva {

Thintergrund::Thintergrund(QWidget* mainWindow)
{
    setObjectName(QStringLiteral("hintergrund"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnBottomHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::toQColor(colors::Silver));
    setPalette(p);
    setEnabled(false);
    // A new user sees an empty surface: one line says where to begin and where help is.
    auto* hint = m_hint = new QLabel(QString::fromLatin1(kBackgroundHint), this);
    hint->setObjectName(QStringLiteral("hinweis"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    // The background is disabled so that it never takes a click; its hint must still read as
    // black on silver, not greyed like a disabled control.
    QPalette readable = hint->palette();
    readable.setColor(QPalette::Disabled, QPalette::WindowText, readable.color(QPalette::Active, QPalette::WindowText));
    readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
    hint->setPalette(readable);
    auto* box = new QVBoxLayout(this);
    box->addStretch(3);
    box->addWidget(hint);
    box->addStretch(2);

    const QScreen* screen = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    const QRect desktop = screen ? screen->virtualGeometry() : full;
    const BackgroundPlacement placement = InitialBackgroundPlacement(
        desktop.width(), full.height(), TaskbarTop(screen), programState().Settings.Taskbar, programState().MainWindowLeft, programState().MainWindowWidth);
    if (placement.maximise) {
        // Set the working area directly, so that it also holds where no window manager maximises.
        setGeometry(screen ? screen->availableGeometry() : full);
    } else {
        const ScreenRect& r = placement.rect;
        setGeometry(r.left, r.top, r.width, r.height);
        plannerServices().ArbeitsflaecheUnten = r.top + r.height;
    }
    if (programState().Settings.Hintergrund)
        show();
    if (mainWindow) {
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}

void Thintergrund::ShowHintFor(bool planUsable)
{
    m_hint->setText(QString::fromLatin1(planUsable ? kBackgroundPlanHint : kBackgroundHint));
}

std::optional<int> Thintergrund::TaskbarTop(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    const QRect full = screen->geometry();
    const QRect available = screen->availableGeometry();
    if (available.bottom() < full.bottom())
        return available.bottom() + 1 - full.top();
    return std::nullopt;
}

} // namespace korva
