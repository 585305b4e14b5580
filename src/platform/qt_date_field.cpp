#include "platform/qt_date_field.h"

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
    const QValidator::State own = QDateEdit::validate(text, pos);
    if (own == QValidator::Invalid && onTheWay(text))
        return QValidator::Intermediate;
    return own;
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
    if (date.isValid())
        return QDateTime(date, time());
    return QDateEdit::dateTimeFromText(text);
}

} // namespace platform
