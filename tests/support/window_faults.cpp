#include "support/window_faults.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidget>

namespace testing_support {

namespace {

QString nameOf(const QWidget& w)
{
    return QString::fromLatin1(w.metaObject()->className()) + QLatin1Char(' ')
           + (w.objectName().isEmpty() ? QStringLiteral("?") : w.objectName());
}

// The width a control needs for its text, 0 for controls without one.
int neededWidth(const QWidget& w)
{
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            return 0;
        return label->sizeHint().width();
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(&w))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty() || !tool->icon().isNull()
                   ? 0
                   : tool->sizeHint().width();
    if (const auto* push = qobject_cast<const QPushButton*>(&w)) {
        // The style's size hint holds a minimum width for looks; what counts is the text.
        if (push->text().isEmpty())
            return 0;
        const QString text = push->text();
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        const int frame = push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
        const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
        return push->fontMetrics().size(Qt::TextShowMnemonic, text).width() + icon + margin + 2 * frame;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    if (const auto* box = qobject_cast<const QComboBox*>(&w)) {
        if (box->currentText().isEmpty())
            return 0;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QSize text(box->fontMetrics().horizontalAdvance(box->currentText()), box->fontMetrics().height());
        return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        // A read-only field is a label that must show its words whole and from the start.
        if (!edit->isReadOnly() || edit->text().isEmpty())
            return 0;
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        return edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * frame + 4 + 2;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&w))
        return group->title().isEmpty() ? 0 : group->fontMetrics().horizontalAdvance(group->title()) + 16;
    return 0;
}

bool isTextControl(const QWidget& w)
{
    return neededWidth(w) > 0;
}

} // namespace

std::vector<std::string> TextControlFaults(QWidget& window)
{
    std::vector<std::string> faults;
    std::vector<QWidget*> controls;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || !isTextControl(*w))
            continue;
        controls.push_back(w);
        const int needed = neededWidth(*w);
        if (needed > w->width())
            faults.push_back((nameOf(*w) + QStringLiteral(" \"%1\" braucht %2, hat %3 Pixel")
                                               .arg(w->property("text").toString())
                                               .arg(needed)
                                               .arg(w->width()))
                                 .toStdString());
        if (QWidget* parent = w->parentWidget(); parent && !parent->rect().contains(w->geometry()))
            faults.push_back((nameOf(*w) + QStringLiteral(" ragt aus ") + nameOf(*parent)).toStdString());
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t k = i + 1; k < controls.size(); ++k)
            if (controls[i]->parentWidget() == controls[k]->parentWidget()
                && controls[i]->geometry().intersects(controls[k]->geometry()))
                faults.push_back((nameOf(*controls[i]) + QStringLiteral(" liegt \u00FCber ") + nameOf(*controls[k]))
                                     .toStdString());
    return faults;
}

std::string JoinedFaults(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

} // namespace testing_support
