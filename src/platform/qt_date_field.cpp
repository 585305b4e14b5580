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

// The digits a part holds at most: two for the day and the month, four for the year.
int partRoom(int part) { return part < 2 ? 2 : 4; }

// The part (0 day, 1 month, 2 year) of the text at the position, and where it begins and ends;
// a position on a dot belongs to the part before it.
struct Part {
    int index = 0;
    int begin = 0;
    int end = 0;
};

Part partAt(const QString& text, int pos)
{
    Part part;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('.'))
            continue;
        if (i >= pos) {
            part.end = i;
            return part;
        }
        ++part.index;
        part.begin = i + 1;
    }
    part.end = static_cast<int>(text.size());
    return part;
}

} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) { watchCursor(); }

DateField::DateField(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { watchCursor(); }

void DateField::watchCursor()
{
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, [this] {
        if (!m_typing)
            m_arrived = true;
    });
}

void DateField::focusInEvent(QFocusEvent* event)
{
    m_arrived = true;
    QDateEdit::focusInEvent(event);
}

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
    // over the whole text became 17.12.4122, and after Tab "18.12.26" became 01.12.26: here the
    // keys go into the parts of the text as typed.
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
    m_typing = true;
    typeKey(typed[0]);
    m_typing = false;
    m_arrived = false;
    event->accept();
}

void DateField::typeKey(QChar key)
{
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const bool dot = key == QLatin1Char('.');
    // Selecting before inserting keeps the date edit's idea of the current part in step, so it
    // does not rewrite the text in the middle of the typing.
    const auto put = [&](int begin, int length, const QString& keys) {
        QString changed = text;
        changed.replace(begin, length, keys);
        int pos = begin + static_cast<int>(keys.size());
        if (validate(changed, pos) == QValidator::Invalid)
            return;
        edit->setSelection(begin, length);
        edit->insert(keys);
    };
    const auto selectPart = [&](const Part& part) {
        edit->setSelection(part.begin, part.end - part.begin);
    };

    const bool whole = edit->hasSelectedText() && edit->selectedText().size() == text.size();
    if (whole) {
        if (!dot)
            put(0, static_cast<int>(text.size()), QString(key));
        return;
    }
    const int cursor = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const Part part = partAt(text, cursor);
    const bool nextPartFollows = part.end < text.size();
    if (edit->hasSelectedText() || m_arrived) {
        // The first key in a part reached by Tab or a click: a digit replaces the part.
        if (!dot) {
            const int begin = edit->hasSelectedText() ? edit->selectionStart() : part.begin;
            const int length = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size())
                                                       : part.end - part.begin;
            put(begin, length, QString(key));
        } else if (part.index < 2 && nextPartFollows) {
            selectPart(partAt(text, part.end + 1));
        }
        return;
    }
    const bool full = part.end - part.begin >= partRoom(part.index);
    if (dot || full) {
        // On to the next part: over it where the text has one, else a new one after a dot.
        if (part.index >= 2)
            return;
        if (nextPartFollows) {
            const Part next = partAt(text, part.end + 1);
            if (dot)
                selectPart(next);
            else
                put(next.begin, next.end - next.begin, QString(key));
        } else {
            put(part.end, 0, dot ? QStringLiteral(".") : QStringLiteral(".") + key);
        }
        return;
    }
    put(cursor, 0, QString(key));
}

} // namespace platform
