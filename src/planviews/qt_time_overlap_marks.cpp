/*
 * Turns the overlap shapes that the model computes for one cell into filled bars, lines and
 * triangles, painted in the order the model lists them. The painter's state is saved and restored
 * around the loop, so the caller's pen, brush and render hints survive.
 */
#include "planviews/qt_time_overlap_marks.h"

#include "planviews/time_overlap_marks_model.h"
#include "platform/qt_colors.h"

#include <QPainter>
#include <QPolygon>

namespace korva {

bool DrawTimeOverlapMarks(const tdaten2& plan, QPainter& painter, const GridRect& cell, int slot, int kind,
                          int index, int directions)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const OverlapShape& shape : TimeOverlapShapesAt(plan, cell, slot, kind, index, directions)) {
        const QColor color = platform::toQColor(shape.color);
        painter.setPen(QPen(color, 1));
        painter.setBrush(color);
        switch (shape.kind) {
        case OverlapShape::Bar:
            // fillRect covers exactly the given width and height; drawRect with the 1-pixel pen
            // set above would come out one pixel larger each way.
            painter.fillRect(QRect(shape.rect.left, shape.rect.top, shape.rect.width(), shape.rect.height()), color);
            break;
        case OverlapShape::Line:
            painter.drawLine(shape.points[0][0], shape.points[0][1], shape.points[1][0], shape.points[1][1]);
            break;
        case OverlapShape::Triangle:
            painter.drawPolygon(QPolygon({QPoint(shape.points[0][0], shape.points[0][1]),
                                          QPoint(shape.points[1][0], shape.points[1][1]),
                                          QPoint(shape.points[2][0], shape.points[2][1])}));
            break;
        }
    }
    painter.restore();
    return true;
}

} // namespace korva
