#pragma once
// Browsing a list as the planner does: the highlighted row moved by the Down and Up keys and by
// clicks, a row double clicked.

#include "../planviews/qt_gui_events.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTableView>

#include <functional>
#include <string>

namespace testing_support {

// The centre of a row's first visible cell, in viewport pixels, scrolled into view.
inline QPoint RowPoint(QAbstractItemView& view, int row)
{
    int column = 0;
    if (auto* table = qobject_cast<QTableView*>(&view))
        while (column < view.model()->columnCount() && table->isColumnHidden(column))
            ++column;
    const QModelIndex index = view.model()->index(row, column);
    view.scrollTo(index);
    QApplication::processEvents();
    return view.visualRect(index).center();
}

inline void ClickRow(QAbstractItemView& view, int row)
{
    const QPoint at = RowPoint(view, row);
    pressMouse(view.viewport(), at.x(), at.y());
    QApplication::processEvents();
}

inline void DoubleClickRow(QAbstractItemView& view, int row)
{
    const QPoint at = RowPoint(view, row);
    pressMouse(view.viewport(), at.x(), at.y());
    sendMouse(view.viewport(), QEvent::MouseButtonDblClick, at.x(), at.y(), Qt::LeftButton, Qt::LeftButton);
    sendMouse(view.viewport(), QEvent::MouseButtonRelease, at.x(), at.y(), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

// Moves the highlighted row through every row of the view: down with the Down key from the
// first, back up with the Up key, then with a click on each; `shows` checks the window for a row.
inline void BrowseEveryRow(QAbstractItemView& view, int rows, const std::function<void(int row)>& shows)
{
    view.setFocus();
    ClickRow(view, 0);
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE("Down to row " + std::to_string(r));
        if (r > 0)
            pressKey(&view, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_EQ(view.currentIndex().row(), r);
        shows(r);
    }
    for (int r = rows - 2; r >= 0; --r) {
        SCOPED_TRACE("Up to row " + std::to_string(r));
        pressKey(&view, Qt::Key_Up);
        QApplication::processEvents();
        ASSERT_EQ(view.currentIndex().row(), r);
        shows(r);
    }
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE("click on row " + std::to_string(r));
        ClickRow(view, r);
        ASSERT_EQ(view.currentIndex().row(), r);
        shows(r);
    }
}

} // namespace testing_support
