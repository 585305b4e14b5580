#include "planviews/qt_plan_cursors.h"

#include <QPainter>
#include <QPolygon>

namespace korva {

namespace {

constexpr int Size = 32;

void drawArrow(QPainter& p)
{
    const QPolygon arrow({QPoint(1, 1), QPoint(1, 17), QPoint(5, 13), QPoint(8, 20), QPoint(11, 19), QPoint(8, 12),
                          QPoint(13, 12)});
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
}

void drawPlus(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(20, 20, 11, 11);
    p.setBrush(Qt::black);
    p.drawRect(25, 21, 2, 9);
    p.drawRect(21, 25, 9, 2);
}

// A lesson card below the arrow: the cell that travels with the mouse.
void drawLessonCard(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 160));
    p.drawRect(9, 15, 16, 11);
    p.drawLine(12, 19, 22, 19);
    p.drawLine(12, 22, 19, 22);
}

// Cross hairs in a circle: the slot to aim at.
void drawTarget(QPainter& p)
{
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(16, 16), 9, 9);
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
    p.setPen(QPen(Qt::red, 1));
    p.drawEllipse(QPoint(16, 16), 9, 9);
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
}

} // namespace

QPixmap PlanCursorPixmap(int number, bool copy)
{
    if (number != kCursorTargetSlot && number != kCursorMoveLesson)
        return {};
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (number == kCursorTargetSlot) {
        drawTarget(p);
    } else {
        drawLessonCard(p);
        drawArrow(p);
    }
    if (copy)
        drawPlus(p);
    return pixmap;
}

QCursor PlanCursor(int number, bool copy)
{
    const QPixmap pixmap = PlanCursorPixmap(number, copy);
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    // The target cursor aims with its centre, the drag cursor with its arrow's tip.
    return number == kCursorTargetSlot ? QCursor(pixmap, Size / 2, Size / 2) : QCursor(pixmap, 1, 1);
}

} // namespace korva
