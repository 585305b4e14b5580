// The planner panel hosted by the main plan window: opened by "+", placed below the active
// plan's current cell, following every click and closed by "-" or form message 1065.

#include "plannerui/qt_main_plan_window.h"

#include "plannerui/qt_writer_panel.h"
#include "planviews/qt_interactive_plan_grid.h"

#include "plandata/plain_message.h"
#include "platform/qt_text.h"

#include <QPushButton>

namespace korva {

// Opens, places and closes the one planner panel that the main plan window owns through
// Planeditor, where a null pointer means closed. Toggling first checks that the active plan has a
// current cell with a real slot, then changes the button and opens the panel. ShowPlanEditorAt
// turns a cell into window coordinates and leaves the panel as it is when there is no slot or no
// chosen class or teacher.
void THauptplan::TogglePlanEditor()
{
    if (Planeditor) {
        ClosePlanEditor();
        return;
    }
    tstundenplan* grid = activePlan();
    if (!grid || grid->Col() <= 0 || grid->Row() <= 0 || grid->SlotOfCell(grid->Col(), grid->Row()) <= 0) {
        ShowPlainMessage("Klicken Sie zuerst eine g\xFCltige Planstunde an.");
        return;
    }
    PlaneditorBtn->setText(QStringLiteral("-"));
    PlaneditorBtn->setToolTip(platform::toQString("Manuelle Eingabe ausschalten"));
    OpenPlanEditor();
}

void THauptplan::OpenPlanEditor()
{
    if (!Planeditor)
        Planeditor = new TWriterPanel(this, *this);
    // Column and row 0 make ShowPlanEditorAt fall back to the grid's current cell.
    ShowPlanEditorAt(KlassenplanAktiv ? 1 : 2, 0, 1, 0);
}

void THauptplan::ClosePlanEditor()
{
    if (!Planeditor)
        return;
    delete Planeditor;
    Planeditor = nullptr;
    PlaneditorBtn->setText(QStringLiteral("+"));
    PlaneditorBtn->setToolTip(platform::toQString("Manuelle Eingabe aktivieren"));
}

void THauptplan::ShowPlanEditorAt(int kind, int column, int reload, int row)
{
    if (!Planeditor)
        return;
    tstundenplan* grid = kind == 1 ? kplan1 : lplan1;
    if (column <= 0 || row <= 0) {
        column = grid->Col();
        row = grid->Row();
    }
    const int slot = grid->SlotOfCell(column, row);
    if (slot <= 0 || grid->KLR() <= 0)
        return;
    const GridRect cell = grid->CellRect(column, row);
    QPoint at = grid->viewport()->mapTo(this, QPoint(cell.left, cell.bottom));
    // On the teacher plan, a panel that would pass the plan's right edge is right-aligned to the
    // cell. With the edge at 900, a cell from 800 to 860 and a panel 200 wide, x becomes 660.
    if (kind == 2) {
        const int planRight = grid->mapTo(this, QPoint(grid->width(), 0)).x();
        if (at.x() + Planeditor->width() > planRight)
            at.setX(grid->viewport()->mapTo(this, QPoint(cell.right, 0)).x() - Planeditor->width());
    }
    Planeditor->ShowAtCell(plan(), column, row, kind, static_cast<std::size_t>(grid->KLR()),
                           static_cast<std::size_t>(slot), at.x(), at.y(), reload);
}

} // namespace korva
