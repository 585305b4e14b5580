/*
 * Keeps a callback in a label and runs it when Qt reports a double click; the factory adds name,
 * frame and size.
 */
#include "planviews/qt_choice_label.h"

namespace korva {

DoubleClickLabel::DoubleClickLabel(QWidget* parent, std::function<void()> onDouble)
    : QLabel(parent), m_onDouble(std::move(onDouble))
{
}

void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    // Calling an empty std::function would throw, so a label without an action ignores the click.
    if (m_onDouble)
        m_onDouble();
}

DoubleClickLabel* NewChoiceLabel(QWidget* parent, const char* name, std::function<void()> onDouble)
{
    auto* label = new DoubleClickLabel(parent, std::move(onDouble));
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setStyleSheet(QStringLiteral("background: #FFFBF0;"));
    // Two text lines plus 6 pixels: a line height of 15 gives 36.
    label->setMinimumHeight(label->fontMetrics().height() * 2 + 6);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace korva
