// The planner panel hosted by the collective plan: "+" (or Ctrl+Y) opens it below the current
// cell, it follows every click on a plan cell and is closed by "-", form message 1065 or a
// room cell, where typing entries has no meaning.

#include "plannerui/qt_collective_plan.h"

#include "plannerui/collective_plan_model.h"
#include "plannerui/qt_writer_panel.h"
#include "planviews/qt_colour_grid.h"

#include "plandata/plain_message.h"
#include "platform/qt_text.h"

#include <QToolButton>

namespace korva {

using collective::TCellRef;

void TSammelplan::TogglePlanEditor()
{
    if (Planeditor) {
        ClosePlanEditor();
        return;
    }
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (c.kind < 1 || c.entity < 1 || c.slot < 1) {
        ShowPlainMessage("Klicken Sie zuerst eine g\xFCltige Planstunde an.");
        return;
    }
    EditorButton->setText(QStringLiteral("-"));
    EditorButton->setToolTip(platform::toQString("Manuelle Eingabe ausschalten"));
    OpenPlanEditor();
}

void TSammelplan::OpenPlanEditor()
{
    if (!Planeditor)
        Planeditor = new TWriterPanel(this, *this);
    PositionPlanEditor(Tabelle->Col(), Tabelle->Row(), 1);
}

void TSammelplan::ClosePlanEditor()
{
    if (!Planeditor)
        return;
    delete Planeditor;
    Planeditor = nullptr;
    EditorButton->setText(QStringLiteral("+"));
    EditorButton->setToolTip(platform::toQString("Manuelle Eingabe aktivieren"));
}

void TSammelplan::PositionPlanEditor(int column, int row, int mode)
{
    if (!Planeditor)
        return;
    const TCellRef c = m_model->GetCellRef(column, row);
    if (c.kind == 3) {
        ShowPlainMessage("Der Planeditor kann im Raumplan nicht verwendet werden.");
        ClosePlanEditor();
        return;
    }
    if (c.slot < 1 || c.entity < 1 || (c.kind != 1 && c.kind != 2))
        return;
    const GridRect cell = Tabelle->CellRect(column, row);
    const QPoint at = Tabelle->viewport()->mapTo(this, QPoint(cell.left, cell.bottom));
    Planeditor->ShowAtCell(*m_plan, column, row, c.kind, static_cast<std::size_t>(c.entity),
                           static_cast<std::size_t>(c.slot), at.x(), at.y(), mode);
}

} // namespace korva
