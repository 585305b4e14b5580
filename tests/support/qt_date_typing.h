#pragma once
// A date typed into a date field key by key, after the field was reached as a planner's hands
// reach it: by Tab from the widget before it, by a click into its day, or with Ctrl+A.

#include "planviews/qt_gui_events.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

#include <string>

namespace testing_support {

enum class Arrival { Tab, ClickIntoDay, SelectAll };

inline const char* arrivalName(Arrival a)
{
    switch (a) {
    case Arrival::Tab: return "Tab";
    case Arrival::ClickIntoDay: return "click into the day";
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
    case Arrival::ClickIntoDay: {
        field->setFocus(Qt::OtherFocusReason);
        // Between the day's digits, where the pointer lands on the first part of the text.
        int x = 0;
        while (x < edit->width() && edit->cursorPositionAt(QPoint(x, edit->height() / 2)) < 1)
            ++x;
        pressMouse(edit, x, edit->height() / 2);
        break;
    }
    case Arrival::SelectAll:
        field->setFocus(Qt::OtherFocusReason);
        pressKey(field, Qt::Key_A, Qt::ControlModifier);
        break;
    }
    typeKeys(field, keys);
}

} // namespace testing_support
