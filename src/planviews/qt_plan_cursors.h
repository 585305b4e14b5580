#pragma once
// The program's own mouse cursors of the plan grids, drawn in code: cursor 5 picks the target
// slot of a move search, cursor 8 drags a lesson (with a plus sign while it copies).

#include <QCursor>
#include <QPixmap>

namespace korva {

inline constexpr int kCursorDefault = 0;
inline constexpr int kCursorTargetSlot = 5;
inline constexpr int kCursorMoveLesson = 8;

// The picture of a cursor; copy adds the plus sign of a copying drag. Unknown numbers give an
// empty picture.
QPixmap PlanCursorPixmap(int number, bool copy = false);
// The cursor; unknown numbers (and 0) give the arrow.
QCursor PlanCursor(int number, bool copy = false);

} // namespace korva
