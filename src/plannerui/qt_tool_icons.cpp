/*
 * Draws the label tiles and the application icon with QPainter on transparent pixmaps; the two
 * functions share no state.
 */
#include "plannerui/qt_tool_icons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace korva {

QIcon LabelIcon(const QString& label, const QColor& tile)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(tile.darker(150));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Labels of three or more characters drop from 11 to 8 pixels so that they still fit the
    // 24-pixel tile.
    font.setPixelSize(label.size() > 2 ? 8 : 11);
    font.setBold(true);
    painter.setFont(font);
    // Light tiles get black text and darker ones white, which keeps the label readable on either.
    painter.setPen(tile.lightness() > 140 ? Qt::black : Qt::white);
    painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, label);
    painter.end();
    return QIcon(pixmap);
}

QIcon KorvaApplicationIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 60, 110));
    painter.setBrush(QColor(245, 245, 235));
    painter.drawRect(3, 3, 41, 41);
    const QColor lessons[] = {QColor(230, 120, 90), QColor(110, 170, 220), QColor(140, 200, 120), QColor(240, 200, 90)};
    // One cell in each row stays empty: (row * 3 + col) % 4 is 3 at column 3 in row 0, column 0 in
    // row 1 and column 1 in row 2.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row * 3 + col) % 4 != 3)
                painter.fillRect(6 + col * 10, 6 + row * 8, 8, 6, lessons[(row + col) % 4]);
    painter.end();
    return QIcon(pixmap);
}

} // namespace korva
