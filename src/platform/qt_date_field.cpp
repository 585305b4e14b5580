#include "platform/qt_date_field.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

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

// Whether keys typed from the start of a part fill that part and the ones after it as the
// typing does: a dot or a digit past a full day or month goes on to the next part.
bool runFitsFrom(const QString& keys, int part)
{
    int digits = 0;
    int value = 0;
    for (const QChar key : keys) {
        const bool dot = key == QLatin1Char('.');
        if (dot || digits >= partRoom(part)) {
            if (part >= 2)
                return false;
            ++part;
            digits = 0;
            value = 0;
            if (dot)
                continue;
        }
        ++digits;
        value = value * 10 + key.digitValue();
        if (part == 1 && value > 12)
            return false;
    }
    return true;
}

} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) { watchCursor(); }

DateField::DateField(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { watchCursor(); }

void DateField::watchCursor()
{
    m_kept = date();
    // The dates the text passes through while a date is typed are not the field's to keep.
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& changed) {
        if (!m_typing)
            m_kept = changed;
    });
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

void DateField::focusOutEvent(QFocusEvent* event)
{
    // A calendar or menu opening, or another program taken to the front, is no leaving.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        refuseText();
    QDateEdit::focusOutEvent(event);
    m_kept = date();
}

bool DateField::refuseText()
{
    const QString text = lineEdit()->text();
    const QDate typed = parseDayMonthYear(text);
    if (typed.isValid() ? typed >= minimumDate() && typed <= maximumDate() : text == textFromDateTime(dateTime()))
        return false;
    // Left alone, the date edit would go back to its last date without a word.
    setDate(m_kept);
    lineEdit()->setText(textFromDateTime(dateTime()));
    Message box;
    box.text = fromQString(QStringLiteral("„%1“ ist kein gültiges Datum; das Feld behält das Datum %2.")
                               .arg(text.trimmed(), date().toString(QStringLiteral("dd.MM.yyyy"))));
    box.icon = MessageIcon::Warning;
    box.defaultButton = Button::Ok;
    dialogs().message(box);
    return true;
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
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A refused text keeps Enter from the window's default button as well.
        if (refuseText())
            event->accept();
        else
            QDateEdit::keyPressEvent(event);
        m_kept = date();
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

void DateField::retypeFromDay(QString keys)
{
    lineEdit()->selectAll();
    for (const QChar key : keys) {
        typeKey(key);
        m_arrived = false;
    }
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
    const int cursor = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const Part part = partAt(text, cursor);
    // A part selected by the typing itself (a dot typed) goes on with the run.
    if (whole || m_arrived) {
        m_run.clear();
        m_runPart = whole ? 0 : part.index;
    }
    // A dot first only moves on to the next part; it begins no run.
    if (!(dot && m_run.isEmpty()))
        m_run += key;
    if (m_runPart > 0 && !m_run.isEmpty() && !runFitsFrom(m_run, m_runPart)) {
        retypeFromDay(m_run);
        return;
    }
    if (whole) {
        if (!dot)
            put(0, static_cast<int>(text.size()), QString(key));
        return;
    }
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
