// A date field takes the year typed with two or four digits, in either display format; what
// is no date leaves the field's date as it was.
#include "platform/qt_date_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "planviews/qt_gui_events.h"
#include "support/qt_date_typing.h"
#include "support/scripted_dialogs.h"

using platform::DateField;
using testing_support::Arrival;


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

// Ctrl+A, then the text key by key, as a planner types a date over the field's text.
void TypeOverAll(QWidget* field, const char* keys)
{
    testing_support::pressKey(field, Qt::Key_A, Qt::ControlModifier);
    for (const char* k = keys; *k; ++k) {
        const int key = *k == '.' ? Qt::Key_Period : Qt::Key_0 + (*k - '0');
        testing_support::pressKey(field, key, Qt::NoModifier, QString(QChar::fromLatin1(*k)));
    }
}

// Typed key by key over the whole text, as a planner does after Ctrl+A.
TEST(DateField, TakesADateTypedKeyByKeyOverTheSelectedText)
{
    struct Case {
        const char* keys;
        QDate expected;
    } const cases[] = {
        {"14.12.26", QDate(2026, 12, 14)},
        {"14.12.2026", QDate(2026, 12, 14)},
        {"1.2.27", QDate(2027, 2, 1)},
        {"03.05.31", QDate(2031, 5, 3)},
    };
    for (const char* format : {"dd.MM.yy", "dd.MM.yyyy"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + " " + c.keys);
            DateField field(QDate(2026, 9, 1));
            field.setDisplayFormat(QString::fromLatin1(format));
            field.show();
            field.setFocus();
            TypeOverAll(&field, c.keys);
            testing_support::pressKey(&field, Qt::Key_Return);
            EXPECT_EQ(field.date(), c.expected) << "shows " << field.text().toStdString();
        }
    }
}

namespace {

// A text line before the date field, so that Tab comes in from outside as in a window.
struct FieldInWindow {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    DateField* field = new DateField(QDate(2026, 9, 1), &window);

    explicit FieldInWindow(const char* format)
    {
        field->setDisplayFormat(QString::fromLatin1(format));
        before->setGeometry(0, 0, 120, 24);
        field->setGeometry(0, 30, 160, 24);
        window.resize(200, 100);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

// Every way a planner reaches a date field, with and without the dots and with either year:
// the date typed is the field's once it is left.
TEST(DateFieldTyping, EveryWayOfReachingTheFieldTakesTheWholeDate)
{
    const char* const typings[] = {"18.12.26", "18.12.2026", "181226", "18122026", "1.2.27"};
    const QDate expected[] = {QDate(2026, 12, 18), QDate(2026, 12, 18), QDate(2026, 12, 18),
                              QDate(2026, 12, 18), QDate(2027, 2, 1)};
    for (const char* format : {"dd.MM.yy", "dd.MM.yyyy", "d.M.yy"}) {
        for (Arrival arrival : testing_support::kEveryArrival) {
            for (std::size_t i = 0; i < std::size(typings); ++i) {
                SCOPED_TRACE(std::string(format) + " " + testing_support::arrivalName(arrival) + " " + typings[i]);
                FieldInWindow w(format);
                testing_support::arriveAndType(w.before, w.field, arrival, typings[i]);
                testing_support::pressKey(w.field, Qt::Key_Return);
                EXPECT_EQ(w.field->date(), expected[i]) << "shows " << w.field->text().toStdString();
            }
        }
    }
}

// A part typed alone after Tab or a click into it changes that part and keeps the others.
TEST(DateFieldTyping, APartTypedAloneChangesOnlyThatPart)
{
    struct Case {
        int clickedPart; // -1: reached by Tab (the day is selected)
        const char* keys;
        QDate expected;
    } const cases[] = {
        {-1, "18", QDate(2026, 9, 18)},
        {-1, "7", QDate(2026, 9, 7)},
        {0, "24", QDate(2026, 9, 24)},
        {1, "12", QDate(2026, 12, 1)},
        {1, "3", QDate(2026, 3, 1)},
        {2, "27", QDate(2027, 9, 1)},
        {2, "2028", QDate(2028, 9, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clickedPart) + " " + c.keys);
        FieldInWindow w("dd.MM.yyyy");
        QLineEdit* edit = w.field->findChild<QLineEdit*>();
        if (c.clickedPart < 0) {
            testing_support::arriveAndType(w.before, w.field, Arrival::Tab, c.keys);
        } else {
            w.field->setFocus();
            // "01.09.2026": the second character of the part clicked into.
            const int inside = c.clickedPart * 3 + 1;
            int x = 0;
            while (x < edit->width() && edit->cursorPositionAt(QPoint(x, edit->height() / 2)) < inside)
                ++x;
            testing_support::pressMouse(edit, x, edit->height() / 2);
            testing_support::typeKeys(w.field, c.keys);
        }
        testing_support::pressKey(w.field, Qt::Key_Return);
        EXPECT_EQ(w.field->date(), c.expected) << "shows " << w.field->text().toStdString();
    }
}

// A date typed whole after a click into its month or year, or behind its text, is the date
// typed: the keys that do not fit the parts after the click were meant from the day.
TEST(DateFieldTyping, AWholeDateTypedAfterAClickIntoALaterPartIsTheDateTyped)
{
    struct Case {
        Arrival arrival;
        const char* keys;
        QDate expected;
    } const cases[] = {
        {Arrival::ClickIntoYear, "16.12.26", QDate(2026, 12, 16)},
        {Arrival::ClickAtEnd, "18.12.26", QDate(2026, 12, 18)},
        {Arrival::ClickIntoMonth, "18.12.26", QDate(2026, 12, 18)},
        {Arrival::ClickIntoMonth, "1.2.27", QDate(2027, 2, 1)},
        {Arrival::ClickIntoYear, "161226", QDate(2026, 12, 16)},
        {Arrival::ClickAtEnd, "18122026", QDate(2026, 12, 18)},
        {Arrival::ClickIntoMonth, "181226", QDate(2026, 12, 18)},
        // What fits the parts from the click on stays a change of those parts.
        {Arrival::ClickIntoMonth, "3.27", QDate(2027, 3, 17)},
        {Arrival::ClickIntoMonth, "0327", QDate(2027, 3, 17)},
        {Arrival::ClickIntoYear, "2027", QDate(2027, 12, 17)},
        {Arrival::ClickAtEnd, "27", QDate(2027, 12, 17)},
    };
    for (const char* format : {"dd.MM.yy", "dd.MM.yyyy", "d.M.yy"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + " " + testing_support::arrivalName(c.arrival) + " of 17.12.26, typed " +
                         c.keys);
            FieldInWindow w(format);
            w.field->setDate(QDate(2026, 12, 17));
            testing_support::arriveAndType(w.before, w.field, c.arrival, c.keys);
            testing_support::pressKey(w.field, Qt::Key_Return);
            EXPECT_EQ(w.field->date(), c.expected) << "shows " << w.field->text().toStdString();
        }
    }
}

// A text that is no date is refused with a word when the field is left or Enter is pressed;
// the field keeps its date and shows it again.
TEST(DateFieldTyping, ATextThatIsNoDateIsRefusedWithAMessage)
{
    struct Case {
        Arrival arrival;
        const char* keys;
        bool byTab; // left by Tab, else Enter
    } const cases[] = {
        {Arrival::SelectAll, "31.02.26", false},
        {Arrival::SelectAll, "18.12.", true},
        {Arrival::ClickIntoMonth, "13", false},
        {Arrival::ClickAtEnd, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(testing_support::arrivalName(c.arrival)) + ", typed " + c.keys);
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "kein g\xFCltiges Datum");
        FieldInWindow w("dd.MM.yy");
        const QString before = w.field->text();
        testing_support::arriveAndType(w.before, w.field, c.arrival, c.keys);
        testing_support::pressKey(w.field, c.byTab ? Qt::Key_Tab : Qt::Key_Return);
        EXPECT_EQ(w.field->date(), QDate(2026, 9, 1));
        EXPECT_EQ(w.field->text(), before);
        EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    }
    // A whole date is taken without a word.
    testing_support::ScriptedDialogs dialogs;
    FieldInWindow w("dd.MM.yy");
    testing_support::arriveAndType(w.before, w.field, Arrival::ClickIntoYear, "18.12.26");
    testing_support::pressKey(w.field, Qt::Key_Tab);
    EXPECT_EQ(w.field->date(), QDate(2026, 12, 18));
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
}
