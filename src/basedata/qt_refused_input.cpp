#include "basedata/qt_refused_input.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QStatusBar>
#include <QToolTip>
#include <QWidget>

namespace korva {

void ShowRefusedInput(const std::string& reason)
{
    const QString text = platform::toQString(reason);
    QWidget* focus = QApplication::focusWidget();
    QWidget* window = focus ? focus->window() : QApplication::activeWindow();
    if (window) {
        // The window's own status line only: asking a main window for one would make it.
        if (auto* status = window->findChild<QStatusBar*>(); status && status->isVisible())
            status->showMessage(text, 10000);
    }
    QWidget* at = focus ? focus : window;
    if (at)
        QToolTip::showText(at->mapToGlobal(QPoint(0, at->height())), text, at);
}

} // namespace korva
