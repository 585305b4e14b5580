#include "platform/qt_window_title.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace platform {

int TitleWidth(const QWidget& window)
{
    const QString title = window.windowTitle();
    if (title.trimmed().isEmpty())
        return 0;
    // Title bars set their text in the program's font, mostly bold; the icon and the three
    // buttons are each about as wide as the bar is high, with a bar's height of room to spare.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                             metrics.height() + 8);
    return metrics.horizontalAdvance(title) + 5 * bar;
}

void KeepTitleWhole(QWidget& window)
{
    const int need = TitleWidth(window);
    if (need <= window.minimumWidth())
        return;
    window.setMinimumWidth(std::min(need, window.maximumWidth()));
    if (window.width() < window.minimumWidth())
        window.resize(window.minimumWidth(), window.height());
}

} // namespace platform
