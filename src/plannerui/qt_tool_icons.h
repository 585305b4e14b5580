#pragma once
// The images of the main window's tool buttons and the program's icon, drawn at run time so
// that the program needs no image files.

#include <QIcon>
#include <QString>

namespace korva {

// A button face: a short label on a coloured tile.
QIcon LabelIcon(const QString& label, const QColor& tile);
// A small timetable grid.
QIcon KorvaApplicationIcon();

} // namespace korva
