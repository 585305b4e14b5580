#include "platform/qt_date_field.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace platform {

namespace {

const QRegularExpression& wholeDate()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})\\s*$"));
    return pattern;
}

// Digits and dots on the way to a date, as they are typed.
bool onTheWay(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?\\s*$"));
    return pattern.match(text).hasMatch();
}

} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) {}

DateField::DateField(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {}

void DateField::hideWeekNumbers()
{
    // The pop-up is made when it first opens; week numbers mean nothing to the planner.
    if (QCalendarWidget* calendar = calendarPopup() ? calendarWidget() : nullptr)
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}

void DateField::mousePressEvent(QMouseEvent* event)
{
    hideWeekNumbers();
    QDateEdit::mousePressEvent(event);
}

QDate DateField::parseDayMonthYear(const QString& text)
{
    const QRegularExpressionMatch m = wholeDate().match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += 2000;
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

QValidator::State DateField::validate(QString& text, int& pos) const
{
    const QDate date = parseDayMonthYear(text);
    if (date.isValid())
        return date >= minimumDate() && date <= maximumDate() ? QValidator::Acceptable : QValidator::Intermediate;
    // Digits and dots on the way stay as typed: the date edit's own check would rewrite "1.2"
    // into the last whole date.
    if (onTheWay(text))
        return QValidator::Intermediate;
    return QDateEdit::validate(text, pos);
}

void DateField::fixup(QString& text) const
{
    const QDate date = parseDayMonthYear(text);
    if (date.isValid())
        text = date.toString(displayFormat());
    else
        QDateEdit::fixup(text);
}

QDateTime DateField::dateTimeFromText(const QString& text) const
{
    const QDate date = parseDayMonthYear(text);
    if (!date.isValid())
        return QDateEdit::dateTimeFromText(text);
    // The field's own value keeps the field's zone: a date-time made in the local zone would be
    // converted into it and slip a day wherever the zone is not UTC.
    QDateTime value = dateTime();
    value.setDate(date);
    return value;
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    // The sections of a date edit take typed digits one section at a time, so "14.12.26" typed
    // over the whole text became 17.12.4122: here the keys go into the text as typed.
    QLineEdit* edit = lineEdit();
    if (event->matches(QKeySequence::SelectAll)) {
        edit->selectAll();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!plain || typed.size() != 1 || !(typed[0].isDigit() || typed[0] == QLatin1Char('.'))) {
        hideWeekNumbers(); // F4 and Alt+Down open the pop-up
        QDateEdit::keyPressEvent(event);
        return;
    }
    QString text = edit->text();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
    text.replace(start, length, typed);
    int pos = start + 1;
    if (validate(text, pos) != QValidator::Invalid) {
        edit->setText(text);
        edit->setCursorPosition(pos);
    }
    event->accept();
}

} // namespace platform
