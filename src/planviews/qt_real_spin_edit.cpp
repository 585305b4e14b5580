/*
 * Connects the text of a number field with RealSpinValue, which reads, formats and steps the
 * value. The text of the line edit is the only store of the number: Value reads it anew and
 * SetValue writes it through SetText. Steps from the arrow keys and from stepBy end in UpClick or
 * DownClick.
 */
#include "planviews/qt_real_spin_edit.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace korva {

TSpinrEdit::TSpinrEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_modified = true; });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit changed(); });
}

void TSpinrEdit::SetMaxLength(int length)
{
    m_value.MaxLength = length;
    // 32767 is the usual limit of a QLineEdit, so a length of 0 lifts the restriction.
    lineEdit()->setMaxLength(length > 0 ? length : 32767);
}

double TSpinrEdit::Value() const
{
    return m_value.Read(Text());
}

void TSpinrEdit::SetValue(double value)
{
    SetText(m_value.Format(value));
}

std::string TSpinrEdit::Text() const
{
    return platform::fromQString(lineEdit()->text());
}

void TSpinrEdit::SetText(const std::string& text)
{
    // Cleared before the text is set, so that a receiver of changed already reads Modified as
    // false.
    m_modified = false;
    lineEdit()->setText(platform::toQString(text));
}

void TSpinrEdit::UpClick()
{
    if (isReadOnly()) {
        beep();
        return;
    }
    SetValue(m_value.Step(Value(), true));
}

void TSpinrEdit::DownClick()
{
    if (isReadOnly()) {
        beep();
        return;
    }
    SetValue(m_value.Step(Value(), false));
}

void TSpinrEdit::stepBy(int steps)
{
    for (; steps > 0; --steps)
        UpClick();
    for (; steps < 0; ++steps)
        DownClick();
}

QAbstractSpinBox::StepEnabled TSpinrEdit::stepEnabled() const
{
    // Both directions stay on whatever the value, so a step of a read-only field can still reach
    // UpClick or DownClick and beep.
    return StepUpEnabled | StepDownEnabled;
}

void TSpinrEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        UpClick();
        return;
    case Qt::Key_Down:
        DownClick();
        return;
    }
    const std::string text = platform::fromQString(event->text());
    if (text.size() == 1 && !IsValidChar(text[0])) {
        beep();
        return;
    }
    // Marked before the text changes, so that the change already counts as typed.
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 32 && !isReadOnly())
        m_modified = true;
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinrEdit::beep()
{
    QApplication::beep();
    emit beeped();
}

} // namespace korva
