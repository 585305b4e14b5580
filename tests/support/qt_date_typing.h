#pragma once
// A date typed into a date field key by key, after the field was reached as a planner's hands
// reach it: by Tab from the widget before it, by a click into its day, month or year or behind
// its text, or with Ctrl+A.

#include "planviews/qt_gui_events.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

#include <string>

namespace testing_support {

enum class Arrival { Tab, ClickIntoDay, ClickIntoMonth, ClickIntoYear, ClickAtEnd, SelectAll };

inline constexpr Arrival kEveryArrival[] = {Arrival::Tab,           Arrival::ClickIntoDay, Arrival::ClickIntoMonth,
                                            Arrival::ClickIntoYear, Arrival::ClickAtEnd,   Arrival::SelectAll};

inline const char* arrivalName(Arrival a)
{
    switch (a) {
    case Arrival::Tab: return "Tab";
    case Arrival::ClickIntoDay: return "click into the day";
    case Arrival::ClickIntoMonth: return "click into the month";
    case Arrival::ClickIntoYear: return "click into the year";
    case Arrival::ClickAtEnd: return "click behind the text";
    case Arrival::SelectAll: return "Ctrl+A";
    }
    return "";
}

inline void typeKeys(QWidget* target, const char* keys)
{
    for (const char* k = keys; *k; ++k) {
        const int key = *k == '.' ? Qt::Key_Period : Qt::Key_0 + (*k - '0');
        pressKey(target, key, Qt::NoModifier, QString(QChar::fromLatin1(*k)));
    }
}

// A click where the pointer lands on the cursor position `pos` of the text.
inline void clickAtPosition(QLineEdit* edit, int pos)
{
    int x = 0;
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, edit->height() / 2)) < pos)
        ++x;
    pressMouse(edit, x, edit->height() / 2);
}

// Between the first two characters of the part (0 day, 1 month, 2 year) of the date's text.
inline int insidePart(const QString& text, int part)
{
    int begin = 0;
    for (int dots = 0; dots < part; ++dots)
        begin = static_cast<int>(text.indexOf(QLatin1Char('.'), begin)) + 1;
    return begin + 1;
}

// `before` is the widget whose Tab leads into `field`, or none where the focus comes in as by
// Tab; the field's window is shown and active.
inline void arriveAndType(QWidget* before, QDateEdit* field, Arrival arrival, const char* keys)
{
    QLineEdit* edit = field->findChild<QLineEdit*>();
    switch (arrival) {
    case Arrival::Tab:
        if (before) {
            before->setFocus(Qt::OtherFocusReason);
            pressKey(before, Qt::Key_Tab);
        } else {
            field->clearFocus();
            field->setFocus(Qt::TabFocusReason);
        }
        break;
    case Arrival::ClickIntoDay:
    case Arrival::ClickIntoMonth:
    case Arrival::ClickIntoYear: {
        field->setFocus(Qt::OtherFocusReason);
        const int part = arrival == Arrival::ClickIntoDay ? 0 : arrival == Arrival::ClickIntoMonth ? 1 : 2;
        clickAtPosition(edit, insidePart(edit->text(), part));
        break;
    }
    case Arrival::ClickAtEnd:
        field->setFocus(Qt::OtherFocusReason);
        clickAtPosition(edit, static_cast<int>(edit->text().size()));
        break;
    case Arrival::SelectAll:
        field->setFocus(Qt::OtherFocusReason);
        pressKey(field, Qt::Key_A, Qt::ControlModifier);
        break;
    }
    typeKeys(field, keys);
}

} // namespace testing_support
