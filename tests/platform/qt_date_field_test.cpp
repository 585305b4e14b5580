// A date field takes the year typed with two or four digits, in either display format; what
// is no date leaves the field's date as it was.
#include "platform/qt_date_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

using platform::DateField;


TEST(DateField, TakesTwoAndFourDigitYearsInEitherDisplayFormat)
{
    struct Case {
        const char* text;
        QDate expected; // invalid: the date stays
    } const cases[] = {
        {"14.12.26", QDate(2026, 12, 14)},
        {"14.12.2026", QDate(2026, 12, 14)},
        {"1.2.27", QDate(2027, 2, 1)},
        {"03.05.2031", QDate(2031, 5, 3)},
        {"abc", QDate()},
    };
    for (const char* format : {"dd.MM.yy", "d.MM.yy", "dd.MM.yyyy"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + " " + c.text);
            EXPECT_EQ(DateField::parseDayMonthYear(QString::fromLatin1(c.text)), c.expected);
            // The text as the field holds it once typed or pasted, taken on Enter or leaving.
            DateField field(QDate(2026, 9, 1));
            field.setDisplayFormat(QString::fromLatin1(format));
            field.show();
            field.findChild<QLineEdit*>()->setText(QString::fromLatin1(c.text));
            field.interpretText();
            EXPECT_EQ(field.date(), c.expected.isValid() ? c.expected : QDate(2026, 9, 1))
                << "shows " << field.text().toStdString();
        }
    }
}
