#pragma once
// What a user does to an interactive plan grid with the mouse, delivered to its viewport as Qt
// delivers it: pressing and clicking a slot's cell, a drag entering it, a whole drop on it.

#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_plan_drag.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>

namespace testing_support {

// The centre of a slot's cell in viewport coordinates.
inline QPoint cellCentre(const korva::tstundenplan& grid, int slot)
{
    const korva::GridCell cell = grid.CellOfSlot(slot);
    const korva::GridRect r = grid.CellRect(cell.col, cell.row);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A drag from `sender` entering the slot's cell: whether the grid took it.
inline bool dragEnters(korva::tstundenplan& grid, int slot, const QObject* sender, korva::PlanDragSourceKind kind)
{
    std::unique_ptr<QMimeData> data(korva::MakePlanDragData(sender, kind));
    QDragEnterEvent enter(cellCentre(grid, slot), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &enter);
    return enter.isAccepted();
}

// A drop from `sender` on the slot's cell, as Qt delivers it at the end of a drag.
inline void dropOn(korva::tstundenplan& grid, int slot, const QObject* sender, korva::PlanDragSourceKind kind,
                   Qt::KeyboardModifiers modifiers = {})
{
    std::unique_ptr<QMimeData> data(korva::MakePlanDragData(sender, kind));
    const QPoint at = cellCentre(grid, slot);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // Qt hands a drop only to a widget that took the drag when it entered.
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(grid.viewport(), &enter);
    QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(grid.viewport(), &move);
    QDropEvent drop(QPointF(at), actions, data.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(grid.viewport(), &drop);
}

// A left-button press on the slot's cell, as the start of dragging its lesson.
inline void pressSlot(korva::tstundenplan& grid, int slot)
{
    const QPointF at = cellCentre(grid, slot);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
}

inline void clickSlot(korva::tstundenplan& grid, int slot)
{
    pressSlot(grid, slot);
    const QPointF at = cellCentre(grid, slot);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
}

// Press, release, double click and release on the slot's cell, as a mouse sends them.
inline void doubleClickSlot(korva::tstundenplan& grid, int slot)
{
    clickSlot(grid, slot);
    const QPointF at = cellCentre(grid, slot);
    const QPointF global = grid.viewport()->mapToGlobal(at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
}

} // namespace testing_support
