/*
 * Shows a wrapped plain text in a scroll area of fixed height and turns a click or a key into one
 * callback. The mouse events go to the inner label or the viewport, not to this widget's own
 * handlers, so an event filter on both catches them. Filter and key handler meet in click(), which
 * runs the callback only if one is set and the widget is enabled.
 */
#include "platform/qt_set_label.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace platform {

SetLabel::SetLabel(QWidget* parent, int visibleLines) : QScrollArea(parent), m_label(new QLabel)
{
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setAutoFillBackground(false);
    m_label->setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_label);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Bearbeiten durch Klick"));
    const int lines = std::max(1, visibleLines);
    // With a line spacing of 16 and no margin or frame, three lines give 48 pixels; a count of
    // zero or less is treated as one line.
    setFixedHeight(lines * fontMetrics().lineSpacing() + 2 * m_label->margin() + 2 * frameWidth());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label->installEventFilter(this);
    viewport()->installEventFilter(this);
}

void SetLabel::setText(const QString& text)
{
    m_label->setText(text);
    setToolTip(QStringLiteral("Bearbeiten durch Klick"));
}

QString SetLabel::text() const
{
    return m_label->text();
}

void SetLabel::click()
{
    if (onClicked && isEnabled())
        onClicked();
}

// Never wider than a short line of text: the layout gives the label its width, not its set.
QSize SetLabel::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 40, height()};
}

QSize SetLabel::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 12, height()};
}

bool SetLabel::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button and consumes it; other events go on to the scroll
    // area, which needs them to lay out and scroll.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        click();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void SetLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

} // namespace platform
