#include "planviews/qt_plan_base_form.h"

#include <QMoveEvent>

namespace korva {

TKNForm::TKNForm(QWidget* parent) : FormWindow<QMainWindow>(parent)
{
}

int TKNForm::MinimumTop(int pixelsPerInch)
{
    return pixelsPerInch * 52 / 96 + 35;
}

void TKNForm::keepBelowMainWindow()
{
    if (!isWindow())
        return;
    const int top = MinimumTop(logicalDpiY());
    if (y() < top)
        move(x(), top);
}

void TKNForm::moveEvent(QMoveEvent* event)
{
    FormWindow<QMainWindow>::moveEvent(event);
    keepBelowMainWindow();
}

void TKNForm::showEvent(QShowEvent* event)
{
    FormWindow<QMainWindow>::showEvent(event);
    keepBelowMainWindow();
}

} // namespace korva
