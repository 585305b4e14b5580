// Placing by hand in the main plan window: sources from the lists, drags and drops on the
// plans and the drag panels, the special drops, removal by a drop on the unit list, and the
// commands that delete, lock and fix lessons.

#include "plannerui/qt_main_plan_window.h"

#include "rooms/qt_manual_room_window.h"

#include "automatic/automatic_rules.h"
#include "automatic/automatic_services.h"
#include "automatic/pool_engine.h"

#include "plannerui/main_plan_logic.h"
#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"

#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/qt_plan_cursors.h"

#include "placement/move_chain_driver.h"
#include "placement/plan_commands.h"
#include "placement/placement_services.h"
#include "placement/plan_removal.h"
#include "placement/qt_slot_test_settings_dialog.h"
#include "placement/slot_test.h"
#include "placement/swap_units.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace korva {

namespace {

// Places, moves and removes lessons by hand on the two main plans. A click or drag first gives the
// active input plan a source, either directly through Vsetzaendern or by a MsgSetzquelle broadcast
// in the form that handleSource reads; possible slots and the drag panel follow from that source.
// The event filter takes the events of plans, lists and remark fields and sends drops to
// HandleDrop, which tries the special drops before the grid places normally. The lesson commands
// work on the active input plan's selected slot and first check that the plan belongs to this
// window.
QString placingQ(const std::string& text)
{
    return platform::toQString(text);
}

bool oneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Only the last digit decides, so 3, 13, 23 and 33 are all room kinds.
bool isRoomKind(int kind)
{
    return kind % 10 == 3;
}

// The unit-list kinds that choose a unit or special hour with a click.
bool choosesUnit(int kind)
{
    return oneOf(kind, {6, 7, 16, 17, 18, 28, 46, 47, 56, 57, 66, 67});
}

// Lands in the second byte of the message word: handleSource splits 0x2006 into kind 6 and marker
// 0x20, the marker that list drags also pass to Vsetzaendern.
constexpr std::uint16_t ListSender = 0x2000;


} // namespace

// --- the drag panel ---

TDragPanel::TDragPanel(THauptplan& owner, QWidget* parent, const char* name) : QLabel(parent), m_owner(owner)
{
    setObjectName(QString::fromLatin1(name));
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    // A label does not fill its background by itself, so without this the Window colour set below
    // would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, platform::toQColor(programState().Colors.pcVPanelBack));
    palette.setColor(QPalette::WindowText, platform::toQColor(programState().Colors.pcVPanelText));
    setPalette(palette);
    hide();
}

// Arms a drag only for the left button and only while EingabeModus or a list's double click
// (ListenEingabe) allows input. The press position is kept for the distance test in
// mouseMoveEvent.
void TDragPanel::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position().toPoint();
    m_mayDrag = event->button() == Qt::LeftButton && (programState().EingabeModus || plannerServices().ListenEingabe);
    QLabel::mousePressEvent(event);
}

void TDragPanel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!m_mayDrag) {
        // Without a pending source the panel only follows the mouse.
        const QPoint at = mapToParent(event->position().toPoint());
        // Centred on the mouse, with the lower edge 7 pixels above it, as in moveDragPanel.
        move(at.x() - width() / 2, at.y() - 7 - height());
        return;
    }
    // Until the platform's drag distance is reached the press may still be a simple click.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec, which runs its own event loop, so that a further move cannot start a
    // second drag.
    m_mayDrag = false;
    // The possible slots have to be on the plan before the drag begins, because exec returns only
    // after it has ended.
    m_owner.dragPanelPressed();
    auto* drag = new QDrag(this);
    drag->setMimeData(MakePlanDragData(this, PlanDragSourceKind::Panel));
    drag->setDragCursor(PlanCursorPixmap(kCursorMoveLesson), Qt::MoveAction);
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

void TDragPanel::mouseReleaseEvent(QMouseEvent* event)
{
    m_mayDrag = false;
    QLabel::mouseReleaseEvent(event);
}

void TDragPanel::dragEnterEvent(QDragEnterEvent* event)
{
    const PlanDragSource source = ReadPlanDragData(event->mimeData(), event->source());
    // The panel can lie over the cell under the mouse, so it has to take drags on behalf of the
    // plan. Which plan is meant follows from the active input plan, not from the panel.
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (grid && m_owner.ownsPlan(grid) && source.kind != PlanDragSourceKind::None)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDragPanel::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    if (tstundenplan* grid = tstundenplan::ActiveInputPlan(); grid && m_owner.ownsPlan(grid) && programState().Settings.MitDragDrop) {
        // The panel is not a child of the viewport, so the position goes through global
        // coordinates to reach the grid's own.
        const QPoint inGrid = grid->viewport()->mapFromGlobal(mapToGlobal(event->position().toPoint()));
        m_owner.moveDragPanel(grid, inGrid);
    }
}

// Passes the drop on in the coordinates of the plan beneath. The last argument tells HandleDrop
// that the grid has not received this drop itself and must be made to place it.
void TDragPanel::dropEvent(QDropEvent* event)
{
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    const PlanDragSource source = ReadPlanDragData(event->mimeData(), event->source());
    if (!grid || !m_owner.ownsPlan(grid)) {
        event->ignore();
        return;
    }
    const QPoint inGrid = grid->viewport()->mapFromGlobal(mapToGlobal(event->position().toPoint()));
    m_owner.HandleDrop(grid, source, inGrid, event->modifiers(), true);
    event->acceptProposedAction();
}

// --- sources ---

void THauptplan::handleSource(std::uint32_t wparam, std::int32_t lparam)
{
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !ownsPlan(grid))
        return;
    // The low byte is the kind of source and the next byte the marker: 0x2012 is kind 18 with
    // marker 0x20.
    const int kind = static_cast<int>(wparam & 0xFF);
    const int marker = static_cast<int>((wparam >> 8) & 0xFF);
    const bool classPlan = grid == kplan1;
    // Kinds 6 and 18 go with the class plan, 7 and 28 with the teacher plan, and 8 with either.
    // Other kinds go on to the room test below.
    if ((classPlan && oneOf(kind, {6, 8, 18})) || (!classPlan && oneOf(kind, {7, 8, 28}))) {
        grid->Vsetzaendern(kind, lparam, marker);
        // The grid has already dropped its source above; what remains is to take the panel and the
        // old marks off the screen.
        if (lparam == kNoSource) {
            panelOf(grid)->hide();
            grid->UpdateView(refresh::Repaint);
            return;
        }
        // Comes before BestimmeMoegl because it switches both plans to the unit's class and
        // teacher, for which the possible slots are then worked out.
        VPanelPlatzieren(grid->art(), 0);
        // Only values from 1 to EinheitenZahl are units with a record. For other values the panel
        // is shown and nothing more happens.
        if (lparam > 0 && lparam <= plan().EinheitenZahl) {
            LetzteEinheit = lparam;
            grid->BestimmeMoegl(programState().SetzTests, lparam);
            const TEinheit& unit = *plan().unit(static_cast<std::size_t>(lparam));
            // The class plan is kind 1 and the teacher plan kind 2, so 3 minus the active kind
            // gives the other plan.
            const int followerKind = 3 - grid->art();
            const int entity = followerKind == plankind::Class ? unit.Klasse : unit.Lehrer;
            Plan2_anpassen(followerKind, lparam, true, mainplan::FindCouplingSlot(plan(), followerKind, entity, lparam));
        }
        return;
    }
    // Rooms are taken by the teacher plan only. A number outside 1 to RaeumeZahl clears the source
    // instead of leaving the previous one in force.
    if (!classPlan && isRoomKind(kind)) {
        if (lparam >= 1 && lparam <= plan().RaeumeZahl) {
            grid->Vsetzaendern(kind, lparam, marker);
            plannerServices().ListenEingabe = true;
            // Kind 3 leads to the teacher grid, since only 1 means the class plan there, and it
            // skips the part that switches both plans to a unit.
            VPanelPlatzieren(3, 0);
        } else {
            grid->Vsetzaendern(0, kNoSource, 0);
        }
    }
}

// Acts by the kind of content the list holds: class and teacher lines change the shown plan, info
// lines open a related plan, and rooms and units can become the source. A single click on a unit
// shows its possible slots; a double click also broadcasts it as the source. Line -1 means a click
// beside the lines.
void THauptplan::ListClicked(TALLListBox* list, int line, bool doubleClick)
{
    // A click on the empty part of the unit list withdraws the source.
    if (list == vbox1 && line < 0) {
        BroadcastFormMessage(MsgSetzquelle, static_cast<std::uint16_t>(vbox1->WahlArt() + ListSender), kNoSource);
        return;
    }
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !ownsPlan(grid)) {
        ShowPlainMessage("Zuerst einen der Hauptpl\xE4ne aktivieren");
        return;
    }
    if (line >= 0 && line < list->count())
        list->SetSelected(line);
    // Read after the selection has moved, so that kind and value belong to the clicked line.
    const int kind = list->WahlArt();
    const std::int32_t value = list->AktListWert();

    // handleSource accepts rooms on the teacher plan only, so the planner is told before anything
    // is sent.
    if (list == vbox1 && doubleClick && isRoomKind(kind)) {
        if (grid != lplan1) {
            ShowPlainMessage("Zuerst den Lehrerplan aktivieren");
            return;
        }
        plannerServices().ListenEingabe = true;
        BroadcastFormMessage(MsgSetzquelle, static_cast<std::uint16_t>(kind + ListSender), value);
        return;
    }
    if (oneOf(kind, {1, 11, 21, 31, 2, 12, 22, 32})) {
        // The last digit tells classes (1) from teachers (2): 21 is a class list and 32 a teacher
        // list.
        const bool classes = kind % 10 == 1;
        tstundenplan* target = classes ? kplan1 : lplan1;
        tstundenplan* other = classes ? lplan1 : kplan1;
        if (value >= 1 && value <= CountEntitiesOfKind(plan(), static_cast<TKLRArt>(classes ? 1 : 2))) {
            target->SetKLR(value);
            // The old slot and entry belonged to the class or teacher shown before, so both are
            // cleared along with the change.
            target->tsakt = 0;
            target->Setvakt(0);
            rememberShown();
            // The slot selected in the other plan is framed here too, so that the same hour can be
            // compared in both.
            if (other->tsakt != 0)
                target->SetSlotFrame(other->tsakt, 0x008000, 1);
            target->UpdateView(refresh::AllButFonts);
            BuildClassTabs();
            RefreshRemarks(3);
        }
        return;
    }
    // These lists mix lines of different types, so the type is read from the line itself: 1 is a
    // class and 6 a unit.
    if (kind == 100 || kind == 110) {
        std::uint8_t lineKind = 0;
        const std::int32_t entity = list->GetItemEntry(list->Selected(), lineKind);
        if (lineKind == 1 && entity >= 1 && entity <= plan().KlassenZahl) {
            kplan1->SetKLR(entity);
            rememberShown();
            BuildClassTabs();
            if (grid == kplan1 && kplan1->tsakt != 0) {
                // The selected slot stays, but the lesson in it is another one now that the class
                // has changed.
                kplan1->Setvakt(GetEntityEntryAtSlot(plan(), kplan1->tsakt, 1, static_cast<std::size_t>(entity)));
                if (kind == 100)
                    refillUnitList();
            }
            kplan1->UpdateView(refresh::AllButFonts);
        } else if (lineKind == 6 && entity >= 1 && entity <= plan().EinheitenZahl) {
            const TEinheit& unit = *plan().unit(static_cast<std::size_t>(entity));
            // A unit line leads to its teacher's plan, while the class plan is adapted to the unit
            // below if an hour is selected.
            lplan1->SetKLR(unit.Lehrer);
            rememberShown();
            RefreshRemarks(3);
            if (grid == lplan1 && lplan1->tsakt != 0) {
                lplan1->Setvakt(GetEntityEntryAtSlot(plan(), lplan1->tsakt, 2, unit.Lehrer));
                Plan2_anpassen(1, entity, true, lplan1->tsakt);
            }
            lplan1->UpdateView(refresh::AllButFonts);
        }
        return;
    }
    if (isRoomKind(kind)) {
        // A single click also switches off list input that an earlier double click had switched
        // on.
        plannerServices().ListenEingabe = doubleClick;
        if (doubleClick)
            BroadcastFormMessage(MsgSetzquelle, static_cast<std::uint16_t>(kind + ListSender), value);
        return;
    }
    if (!choosesUnit(kind))
        return;

    // Values outside the unit range have no record, so the steps that look up the unit are left
    // out. kNoSource means that the line holds nothing to place.
    if (value < 1 || value > plan().EinheitenZahl) {
        if (value == kNoSource)
            return;
        grid->BestimmeMoegl(programState().SetzTests, value);
        plannerServices().ListenEingabe = doubleClick;
        if (doubleClick)
            BroadcastFormMessage(MsgSetzquelle, static_cast<std::uint16_t>(kind + ListSender), value);
        grid->Repaint();
        return;
    }
    LetzteEinheit = value;
    // Holds when the list belongs to the active plan: kind 46 ends in 6, which is 1 + 5 for the
    // class plan, and kind 57 ends in 7 for the teacher plan. Kinds 18 and 28 skip the selection
    // steps.
    if (kind % 10 == grid->art() + 5 || kind == 110) {
        const int selected = grid->Getvakt();
        const TEinheit& unit = *plan().unit(static_cast<std::size_t>(value));
        // If the selected lesson is this unit or coupled with it, the planner's slot stays
        // selected. Otherwise the plan jumps to the first slot where the unit is placed, provided
        // it is placed at all.
        const bool sameCoupling = selected > 0 && (selected == value ||
                                                   AreInSameCoupling(plan(), static_cast<std::size_t>(selected),
                                                                     static_cast<std::size_t>(value)));
        if (!sameCoupling && unit.Verplant > 0) {
            if (const int first = FindFirstSlotOfUnit(plan(), static_cast<std::size_t>(value)); first > 0) {
                grid->tsakt = static_cast<std::uint8_t>(first);
                // A column of 0 means that the slot has no cell in this grid, and the current cell
                // then stays.
                if (const GridCell cell = grid->CellOfSlot(first); cell.col)
                    grid->SetCurrentCell(cell.col, cell.row);
            }
            grid->Setvakt(value);
        }
        grid->UpdateView(refresh::AllButFonts);
        grid->BestimmeMoegl(programState().SetzTests, value);
        refreshInfoList();
        Plan2_anpassen(3 - grid->art(), value, true, grid->tsakt);
    }
    plannerServices().ListenEingabe = doubleClick;
    if (doubleClick)
        BroadcastFormMessage(MsgSetzquelle, static_cast<std::uint16_t>(ListSender + grid->art() + 5), value);
    grid->Repaint();
}

// Shows the source as a panel on the class plan for kind 1 and on the teacher plan otherwise. With
// slot 0, or a slot that has no cell, it stands at the plan's top row. A unit as source also
// switches both plans to its class and teacher and clears their selected slots, so callers must
// set a slot afterwards.
void THauptplan::VPanelPlatzieren(int kind, int slot)
{
    tstundenplan* grid = kind == 1 ? kplan1 : lplan1;
    (kind == 1 ? vpanel_l : vPanel_k)->hide();
    VPanel = panelOf(grid);
    const std::int32_t source = grid->Source();
    // Rooms are numbered from 1 as units are, so the kind has to be checked before the number may
    // be used as a unit.
    const TEinheit* unit = (kind == 1 || kind == 2) && source > 0 && !sourcekind::isRoom(grid->SourceKind())
                               ? plan().unit(static_cast<std::size_t>(source))
                               : nullptr;
    if (unit) {
        kplan1->SetKLR(unit->Klasse);
        lplan1->SetKLR(unit->Lehrer);
        rememberShown();
        for (tstundenplan* g : {kplan1, lplan1}) {
            g->Setvakt(g->Source() > 0 ? g->Source() : source);
            g->tsakt = 0;
        }
    }
    SetClassPlanActive(kind == 1);
    // The slot is stored in one byte, so it is held to 0 to 255 before the conversion.
    VPanelStunde = static_cast<std::uint8_t>(std::clamp(slot, 0, 255));

    GridRect cell;
    QPoint at;
    if (slot != 0 && grid->CellOfSlot(slot).col) {
        const GridCell c = grid->CellOfSlot(slot);
        cell = grid->CellRect(c.col, c.row);
        at = QPoint(cell.left + 15, cell.top + 8);
    } else if (grid == kplan1) {
        // Uses column 5, or the last column of a narrower plan: with four columns that is index 3.
        cell = grid->CellRect(std::min(5, grid->GetColCount() - 1), 0);
        at = QPoint(cell.left - 10, cell.top);
    } else {
        cell = grid->CellRect(1, 0);
        at = QPoint(cell.left + 10, cell.top);
    }
    int height = std::max(8, grid->DefaultRowHeight() - 2);
    // A unit that is taught in blocks gets a panel as tall as its hours: rows of 20 give 18, and a
    // block of two 36.
    if (unit)
        height *= std::max(1, GetUnitBlockSize(plan(), static_cast<std::size_t>(source)));
    VPanel->setText(placingQ(unit ? FormatUnitText(plan(), source) : grid->SourceText()));
    QPalette palette = VPanel->palette();
    palette.setColor(QPalette::Window, Qt::red);
    palette.setColor(QPalette::WindowText, platform::toQColor(programState().Colors.pcVPanelText));
    VPanel->setPalette(palette);
    VPanel->resize(std::max(8, grid->ColWidth(1) - 2), height);
    // The position was worked out in the viewport, but move expects coordinates of the panel's own
    // parent.
    VPanel->move(grid->viewport()->mapTo(VPanel->parentWidget(), at));
    VPanel->show();
    VPanel->raise();
    show();
}

// Moves the panel along with a drag; the point is in the grid's viewport coordinates. Colour, text
// and size are set anew each time, because the drag mode can change on the way: green means
// copying, the normal panel colour moving. Without a source the panel is left alone.
void THauptplan::moveDragPanel(tstundenplan* grid, QPoint at)
{
    const std::int32_t source = grid->Source();
    if (source == 0 || source == kNoSource)
        return;
    TDragPanel* panel = panelOf(grid);
    QPalette palette = panel->palette();
    const bool copying = grid->DragMode() == 1;
    palette.setColor(QPalette::Window, copying ? QColor(0, 0x80, 0) : platform::toQColor(programState().Colors.pcVPanelBack));
    palette.setColor(QPalette::WindowText, platform::toQColor(programState().Colors.pcVPanelText));
    panel->setPalette(palette);
    panel->setText(placingQ(grid->SourceText()));
    int height = std::max(8, grid->DefaultRowHeight() - 2);
    if (!sourcekind::isRoom(grid->SourceKind()) && source > 0 && source <= plan().EinheitenZahl)
        height *= std::max(1, GetUnitBlockSize(plan(), static_cast<std::size_t>(source)));
    panel->resize(std::max(8, grid->ColWidth(1) - 2), height);
    const QPoint p = grid->viewport()->mapTo(panel->parentWidget(), at);
    panel->move(p.x() - panel->width() / 2, p.y() - 7 - panel->height());
    panel->show();
    panel->raise();
}

// Lets a panel that is still visible after a drop come to rest near the middle of the cell. Hidden
// panels and points outside the cells are ignored.
void THauptplan::placePanelAtCell(tstundenplan* grid, QPoint at)
{
    TDragPanel* panel = panelOf(grid);
    int col = 0, row = 0;
    if (!panel->isVisible() || !grid->MouseToCell(at.x(), at.y(), col, row))
        return;
    const GridRect r = grid->CellRect(col, row);
    const QPoint p = grid->viewport()->mapTo(panel->parentWidget(),
                                             QPoint(r.left + (r.width() - 6) / 2, r.top + r.height() / 2 + 2));
    panel->move(p);
}

// Prepares the plan just before a panel drag starts. Rooms are left out because the possible slots
// are determined for a unit or special hour.
void THauptplan::dragPanelPressed()
{
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !ownsPlan(grid))
        return;
    if (!sourcekind::isRoom(grid->SourceKind()))
        grid->BestimmeMoegl(programState().SetzTests, grid->Source());
    grid->UpdateView(refresh::Repaint);
}

// --- drags and drops ---

bool THauptplan::AcceptsDrag(const tstundenplan* grid, const PlanDragSource& source) const
{
    // The source is kept by the active input plan, so the other plan refuses drags until it
    // becomes active itself.
    if (!grid || !grid->IsActive() || tstundenplan::ActiveInputPlan() != grid)
        return false;
    const bool classPlan = grid == kplan1;
    if (source.kind == PlanDragSourceKind::SelectionGrid || source.isFrom(grid) || source.isFrom(vPanel_k) ||
        source.isFrom(vpanel_l) || source.name == QStringLiteral("StapelListBox"))
        return true;
    if (source.isFrom(vbox1)) {
        const int kind = vbox1->WahlArt();
        // Room lists, kinds 3, 13, 23 and 33, can be dragged to the teacher plan only, in line
        // with handleSource.
        return classPlan ? oneOf(kind, {6, 16, 18, 46, 56}) : oneOf(kind, {3, 7, 13, 17, 23, 28, 33, 47, 57});
    }
    if (source.isFrom(DringendLB))
        return classPlan && Listenmodus == 1;
    return false;
}

// Tries the special drops first and returns true once the drop is dealt with. False means an
// ordinary drop that the grid's own handler still has to place, so the caller must let the event
// through. For a drop on the drag panel there is no such handler, and the placing is started here.
bool THauptplan::HandleDrop(tstundenplan* grid, const PlanDragSource& source, QPoint at, Qt::KeyboardModifiers keys,
                            bool onPanel)
{
    int col = 0, row = 0;
    // Target 0 stands for a drop outside the hours, such as on the top row or first column.
    const int target = grid->MouseToCell(at.x(), at.y(), col, row) && col >= 1 && row >= 1 ? grid->SlotOfCell(col, row) : 0;
    if (programState().MoveSearchActive) {
        // During a move search the drop changes nothing in the plan and only reports start and
        // target. Dragging from slot 5 to slot 12 in the plan of class 7 sends 12 * 256 + 5 = 3077
        // and 65536 + 7 = 65543.
        BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(target * 256 + grid->PressedSlot()),
                             grid->art() * 65536 + grid->KLR());
        return true;
    }
    panelOf(grid)->hide();
    grid->UpdateView(refresh::Repaint);
    const mainplan::DropKeys held =
        mainplan::MapDropKeys(keys & Qt::ShiftModifier, keys & Qt::ControlModifier, keys & Qt::AltModifier,
                              keys & Qt::GroupSwitchModifier);
    const std::int32_t sourceUnit = grid->Source();
    const bool unitSource = sourceUnit > 0 && sourceUnit <= plan().EinheitenZahl && !sourcekind::isRoom(grid->SourceKind());
    const int from = grid->PressedSlot();

    // Between two different hours of the same plan the held keys can ask for more than a move. A
    // drop on the starting slot falls through to the normal path.
    if (source.isFrom(grid) && unitSource && from != 0 && target != 0 && from != target) {
        if (held.shift) {
            BroadcastFormMessage(MsgZiehenEnde, 0, 0);
            grid->SetSlotFrame(from, programState().Colors.vcStart, 3);
            grid->SetSlotFrame(target, programState().Colors.vcZiel, 3);
            grid->UpdateView(refresh::Repaint);
            // A drop with Shift asks for a chain of moves that frees the target slot.
            RunMoveChainSearch(plan(), static_cast<std::size_t>(sourceUnit), static_cast<std::size_t>(from),
                               static_cast<std::size_t>(target));
            return true;
        }
        // The swap works on the lessons of the shown class, so it is offered on the class plan
        // only.
        if (held.ctrl && held.alt && grid == kplan1) {
            BroadcastFormMessage(MsgZiehenEnde, 0, 0);
            if (!SwapTwoLessons(plan(), plankind::Class, kplan1->KLR(), static_cast<std::size_t>(from),
                                static_cast<std::size_t>(target)))
                ShowPlainMessage("Stundentausch nicht m\xF6glich!");
            // art() + 5 is the plan's own unit kind, 6 or 7; together with kNoSource it leaves the
            // plan without a source after the swap.
            grid->Vsetzaendern(grid->art() + 5, kNoSource, 0);
            BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
            return true;
        }
    }
    if (source.isFrom(vbox1) && held.shift && unitSource && target != 0) {
        const TEinheit& unit = *plan().unit(static_cast<std::size_t>(sourceUnit));
        // Adding 3 applies the class and teacher tests even if the planner has switched them off:
        // tests of 4 become 7. The search starts only if the unit cannot go there directly and
        // still has hours to place.
        if (!CanPlaceUnitAtSlot(plan(), programState().SetzTests | 3u, sourceUnit, static_cast<std::uint8_t>(target), programState().Settings) &&
            unit.Verplant < unit.Wochenstunden) {
            BroadcastFormMessage(MsgZiehenEnde, 0, 0);
            grid->SetSlotFrame(target, programState().Colors.vcZiel, 3);
            grid->UpdateView(refresh::Repaint);
            // Start slot 0 says that the unit comes from the list and frees no slot by moving.
            RunMoveChainSearch(plan(), static_cast<std::size_t>(sourceUnit), 0, static_cast<std::size_t>(target));
            return true;
        }
    }
    if (!onPanel)
        return false; // the plan's own drop places; planDropFinished follows
    grid->DropOnPlan(source, at.x(), at.y());
    planDropFinished();
    placePanelAtCell(grid, at);
    return true;
}

void THauptplan::planDropFinished()
{
    QToolTip::hideText();
    BroadcastFormMessage(MsgPlaneditorSetzen, 0, 0);
}

void THauptplan::planDragFinished()
{
    hideDragPanels();
    // The stack follows each drag only when it is active and Stapelsofort asks for immediate
    // updates.
    if (placementServices().StapelAktiv && programState().Settings.Stapelsofort)
        BroadcastFormMessage(MsgStapelRefresh, 1, 0);
    QToolTip::hideText();
    BroadcastFormMessage(MsgPlaneditorSetzen, 0, 0);
}

// A lesson dragged from the active plan onto the unit list is taken out of its slot. Dropping a
// drag panel there merely hides the panels and leaves the plan unchanged.
void THauptplan::RemoveByDropOnUnitList(const PlanDragSource& source)
{
    if (source.isFrom(vPanel_k) || source.isFrom(vpanel_l)) {
        hideDragPanels();
        return;
    }
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !ownsPlan(grid) || !source.isFrom(grid) || grid->PressedSlot() == 0 || grid->Source() == kNoSource)
        return;
    // The stack is refreshed only if the removal changed something. The steps below run either
    // way, so that selection and source never point at the dragged lesson afterwards.
    if (RemoveEntryAt(plan(), grid->art(), grid->KLR(), grid->PressedSlot()).changed)
        BroadcastFormMessage(MsgStapelRefresh, 6, 0);
    if (Listenmodus == 5)
        DringendLB->ClearItems();
    grid->Setvakt(0);
    grid->Vsetzaendern(grid->art() + 5, kNoSource, 0);
    QToolTip::hideText();
    vbox1->Refresh();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    // Returns the keyboard to the plan, whose key commands work only while it has the focus.
    grid->setFocus();
}

void THauptplan::startListDrag(TALLListBox* list)
{
    // Disarmed before exec starts its nested event loop, so that mouse moves arriving there cannot
    // begin another drag.
    m_armedList = nullptr;
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    BroadcastFormMessage(MsgPlaneditorSetzen, 0, 0);
    // The source follows the dragged line, so that the drop places what the planner dragged.
    if (grid && ownsPlan(grid) && list->Selected() >= 0) {
        const int kind = list->WahlArt();
        const std::int32_t value = list->AktListWert();
        // The mime data do not exist yet, so a source record that names this list is built by hand
        // for AcceptsDrag to judge.
        if (value != 0 && AcceptsDrag(grid, PlanDragSource{PlanDragSourceKind::UnitList, list->objectName(),
                                                           reinterpret_cast<std::uintptr_t>(static_cast<QObject*>(list))}))
            grid->Vsetzaendern(kind, value, 0x20);
    }
    auto* drag = new QDrag(list);
    drag->setMimeData(MakePlanDragData(list, PlanDragSourceKind::UnitList));
    drag->setDragCursor(PlanCursorPixmap(kCursorMoveLesson), Qt::MoveAction);
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    drag->deleteLater();
    // Reached after a drop as well as after a cancelled drag, since exec returns in both cases.
    BroadcastFormMessage(MsgZiehenEnde, 0, 0);
}

// Adds two things to the grid's own handling: in a move search, releasing in the pressed slot
// chooses that slot, and otherwise a right click selects the hour and opens the menu. The event
// filter passes the event on to the grid afterwards.
void THauptplan::planReleased(tstundenplan* grid, QMouseEvent* event)
{
    int col = 0, row = 0;
    const QPoint at = event->position().toPoint();
    const int slot = grid->MouseToCell(at.x(), at.y(), col, row) && col >= 1 && row >= 1 ? grid->SlotOfCell(col, row) : 0;
    if (programState().MoveSearchActive) {
        // A click without a drag reports the start alone. Compared with the message in HandleDrop,
        // the target part stays 0.
        if (slot != 0 && slot == grid->PressedSlot())
            BroadcastFormMessage(MsgStartZiel, grid->tsakt, grid->art() * 65536 + grid->KLR());
        return;
    }
    if (event->button() != Qt::RightButton || slot == 0)
        return;
    const bool classPlan = grid == kplan1;
    // Slot, cell and entry are set before the plan is made active, so that PlanClicked already
    // works with the hour under the mouse.
    grid->tsakt = static_cast<std::uint8_t>(slot);
    grid->SetCurrentCell(col, row);
    grid->Setvakt(GetEntityEntryAtSlot(plan(), static_cast<std::size_t>(slot), grid->art(), grid->KLR()));
    if (!grid->IsActive())
        grid->SetActive(true);
    PlanClicked(classPlan);
    viewServices().inputPlan = grid;
    grid->SetMainPlanMark(true);
    // Removes earlier frames first, leaving the clicked slot as the one that is framed.
    grid->GridCells().ClearCellFrames();
    grid->SetSlotFrame(slot, programState().Colors.pcMarkRahmen, 2);
    grid->Repaint();
    if (grid->KLR() != 0)
        openPlanPopup(grid, event->globalPosition().toPoint() + QPoint(15, 8));
    grid->UpdateView(refresh::Repaint);
}

void THauptplan::openPlanPopup(tstundenplan* grid, QPoint globalPosition)
{
    // Captions and states are set anew at each opening because they depend on the lesson selected
    // at that moment.
    const int unit = grid->Getvakt();
    const bool fixed = unit > 0 && grid->tsakt != 0 &&
                       IsRingFixedAtSlot(plan(), static_cast<std::size_t>(unit), grid->tsakt);
    // The same item fixes and releases, so its caption has to name what the next choice will do.
    FixPopupItem->setText(placingQ(fixed ? "Fixierung aufheben" : "Aktive Stunde fixieren"));
    VerschPopupItem->setEnabled(unit > 0 && grid->tsakt != 0);
    VerbesserungPopupItem->setVisible(!programState().PoolAktiv && !programState().MoveSearchActive && shownTeacher() > 0);
    HPPopupMenu->popup(globalPosition);
}

// --- commands ---

void THauptplan::DeleteActiveLesson()
{
    NotifyPlanDataChanged(1);
    // With the cursor in a remark field the planner is editing text, and the plan must stay
    // untouched.
    if (LBemerk_edit->hasFocus() || kbemerk_edit->hasFocus())
        return;
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !ownsPlan(grid) || grid->tsakt == 0)
        return;
    // The other plan may show the same lesson and is therefore redrawn as well.
    grid->DeleteSelectedLesson(false);
    (grid == kplan1 ? lplan1 : kplan1)->UpdateView(refresh::AllButFonts);
}

void THauptplan::ChangeRoomOfActiveLesson()
{
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !ownsPlan(grid) || grid->tsakt == 0)
        return;
    const std::int32_t entry = grid->Getvakt();
    // A special hour is the teacher's own; its room window needs the teacher.
    const std::size_t teacher = entry < 0 && grid->art() == 2 ? grid->KLR() : 0;
    // Entry 0 is an empty slot. A negative entry is a special hour and can be handled only from
    // the teacher plan, where KLR gives its teacher.
    if (entry == 0 || (entry < 0 && teacher == 0))
        return;
    ShowManualRoomWindow(this, plan(), entry, teacher, grid->tsakt, TAuswahlMenge{}, true);
    kplan1->UpdateView(refresh::AllButFonts);
    lplan1->UpdateView(refresh::AllButFonts);
}

void THauptplan::LockActiveSlot()
{
    NotifyPlanDataChanged(1);
    if (LBemerk_edit->hasFocus() || kbemerk_edit->hasFocus())
        return;
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (grid && ownsPlan(grid))
        grid->BlockSelectedSlot(false);
}

void THauptplan::FixActiveLesson()
{
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (grid && ownsPlan(grid))
        grid->FixLessons(1);
}

void THauptplan::CopyLocksToClasses()
{
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    // A missing input plan ends here too, because a null pointer differs from kplan1.
    if (grid != kplan1 || kplan1->KLR() == 0) {
        ShowPlainMessage("Zuerst den Klassenplan aktivieren");
        return;
    }
    TAuswahlMenge chosen;
    if (!SelectEntitySet(plan(), 1, chosen))
        return;
    CopyClassLocks(plan(), kplan1->KLR(), chosen);
}

void THauptplan::EditTests()
{
    Tpool* pool = automaticServices().Pool;
    // The dialog stands first in the condition, so it opens whether or not there is a pool; the
    // pool matters only for what follows.
    if (EditTestsOrPoolOptions(this) && pool && pool->IsOpen()) {
        // The open pool tests by the copy it took when it was built: it takes the new tests.
        pool->ChangeRules(AutomaticRulesOf(programState()));
        // Comes after ChangeRules, because possibilities worked out earlier still rest on the old
        // tests.
        pool->RecalculatePossibilities();
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    }
    // The dialog may have changed SetzTests, so the tick is set from it again, without running the
    // handler of a click.
    const QSignalBlocker block(kltestcb);
    kltestcb->setChecked((programState().SetzTests & (KlassenplanAktiv ? 1u : 2u)) != 0);
}

void THauptplan::TestCheckToggled(bool on)
{
    // Keeps a toggle that is raised while this method runs from entering it again.
    if (KltestSperre)
        return;
    KltestSperre = true;
    const std::uint32_t bit = KlassenplanAktiv ? 1u : 2u;
    // Changes the active plan's bit and leaves the other tests alone: switching off turns 7 into 6
    // on the class plan and into 5 on the teacher plan.
    programState().SetzTests = on ? (programState().SetzTests | bit) : (programState().SetzTests & ~bit);
    const int unit = vbox1->AktListWert();
    // The marks on the class plan are worked out anew at once only if the unit chosen in the list
    // is taught in the shown class; otherwise they do not concern this plan.
    if (vbox1->WahlArt() == 6 && unit > 0 && unit <= plan().EinheitenZahl && KlassenplanAktiv &&
        DoesRingContainClass(plan(), kplan1->KLR(), static_cast<std::size_t>(unit))) {
        kplan1->BestimmeMoegl(programState().SetzTests, unit);
        kplan1->Repaint();
    }
    KltestSperre = false;
}

// --- events of the plans, lists and remark fields ---

bool THauptplan::planKeyPressed(tstundenplan* grid, QKeyEvent* event)
{
    // Compares the typed character instead of the key code, so a sign works from whichever key
    // produces it.
    const QString text = event->text();
    if (text == QStringLiteral("+")) {
        NextPlan();
        return true;
    }
    if (text == QStringLiteral("-")) {
        PreviousPlan();
        return true;
    }
    if ((text == QStringLiteral("l") && grid == kplan1 && KlassenplanAktiv) ||
        (text == QStringLiteral("k") && grid == lplan1 && !KlassenplanAktiv)) {
        StepOtherPlanToRelated();
        return true;
    }
    if (text == QStringLiteral("<")) {
        tstundenplan* other = grid == kplan1 ? lplan1 : kplan1;
        // Clicks the same cell in the other plan by sending its viewport a press and a release at
        // the cell's centre. All that a real click sets off, including this window's event filter,
        // runs in the same way.
        const GridRect r = other->CellRect(grid->Col(), grid->Row());
        const QPointF centre((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
        const QPointF global = other->viewport()->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(other->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(other->viewport(), &release);
        return true;
    }
    if (text == QStringLiteral(".")) {
        grid->SetModus(NextCellDisplayMode(grid->Modus()));
        grid->UpdateView(refresh::AllButFonts);
        // The mode box has to be refilled so that its entry and tooltip match the new mode.
        FillModeBox(grid->art());
        return true;
    }
    if (text == QStringLiteral("q") && shownClass() != 0) {
        ShowPlacementOverview(this, plan(), shownClass(), 1);
        return true;
    }
    // False leaves the key to the grid's own handling.
    return false;
}

void THauptplan::planMouseMoved(tstundenplan* grid, QMouseEvent* event)
{
    // In analysis mode the cell under the mouse is analysed, which takes the place of the hints.
    if (viewServices().AnalyseModus) {
        if (grid->IsActive())
            AnalyseCellAt(grid, event->position().toPoint());
        return;
    }
    // No hints while a button is held, as they would cover the plan during a drag.
    if (!grid->IsActive() || event->buttons() != Qt::NoButton)
        return;
    const std::string hint = PlanCellHint(grid, event->position().toPoint());
    // The texts separate their lines with carriage returns, which are turned into newlines for the
    // tooltip.
    if (hint.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint() + QPoint(5, 5), placingQ(hint).replace('\r', '\n'), grid);
}

// Receives events before the watched widgets do: true ends the handling here, false passes the
// event on to the widget. Mouse and drag events of a scrolling widget arrive at its viewport and
// key events at the widget itself, which is why both are compared.
bool THauptplan::eventFilter(QObject* watched, QEvent* event)
{
    // Events can arrive while the window is still being built, before these widgets exist.
    if (!kplan1 || !lplan1 || !vbox1)
        return TKNForm::eventFilter(watched, event);
    for (tstundenplan* grid : {kplan1, lplan1}) {
        if (watched == grid->viewport()) {
            switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
                auto* drag = static_cast<QDragMoveEvent*>(event);
                const PlanDragSource source = ReadPlanDragData(drag->mimeData(), drag->source());
                // Refusing has to consume the event, or the grid could still accept the drag by
                // itself. During a move search the source does not matter, since HandleDrop only
                // reports the slots.
                if (!programState().MoveSearchActive && !AcceptsDrag(grid, source)) {
                    drag->ignore();
                    return true;
                }
                // Makes the selected list line the source if it is not the source already, so that
                // the drop places this line and not an earlier choice.
                if (source.isFrom(vbox1) && event->type() == QEvent::DragEnter && vbox1->Selected() >= 0 &&
                    grid->Source() != vbox1->AktListWert())
                    grid->Vsetzaendern(vbox1->WahlArt(), vbox1->AktListWert(), 0x20);
                return false;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const PlanDragSource source = ReadPlanDragData(drop->mimeData(), drop->source());
                // An ordinary drop returns false and goes on to the grid, which does the placing.
                if (HandleDrop(grid, source, drop->position().toPoint(), drop->modifiers(), false)) {
                    drop->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::MouseButtonRelease:
                planReleased(grid, static_cast<QMouseEvent*>(event));
                return false;
            case QEvent::MouseMove:
                planMouseMoved(grid, static_cast<QMouseEvent*>(event));
                return false;
            case QEvent::Resize:
                // The viewport's own resize, not the grid's: while the grid's resize is filtered
                // the viewport still has the old size, and rows fitted to it overflow a shrunk grid.
                if (grid->GetPlanData()) {
                    // Columns and rows are fitted only once the grid has a plan.
                    grid->FitColumnsToWidth();
                    grid->FitRowsToHeight();
                }
                return false;
            default:
                return false;
            }
        }
        if (watched == grid) {
            if (event->type() == QEvent::KeyPress && planKeyPressed(grid, static_cast<QKeyEvent*>(event)))
                return true;
            return false;
        }
    }
    if (watched == vbox1->viewport() || watched == vinfolistbox->viewport()) {
        auto* list = watched == vbox1->viewport() ? vbox1 : vinfolistbox;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            if (list == vbox1 && press->button() == Qt::LeftButton) {
                const QModelIndex index = vbox1->indexAt(press->position().toPoint());
                if (!index.isValid()) {
                    ListClicked(vbox1, -1, false);
                    return true;
                }
                // The press only arms the drag and is still passed on, so that the list can select
                // the line as usual.
                m_armedList = vbox1;
                m_listPressAt = press->position().toPoint();
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            const QPoint d = move->position().toPoint() - m_listPressAt;
            // The mouse must have moved at least 2 pixels in both directions: a move of 2 and 2
            // starts the drag, one of 5 and 1 does not.
            if (m_armedList == list && (move->buttons() & Qt::LeftButton) && std::abs(d.x()) >= 2 &&
                std::abs(d.y()) >= 2) {
                startListDrag(list);
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            m_armedList = nullptr;
            return false;
        case QEvent::ToolTip:
            // "Hinweisanzeige aktivieren/deaktivieren" switches the lists' hints on and off.
            return !programState().Settings.Showhint;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const PlanDragSource source = ReadPlanDragData(drag->mimeData(), drag->source());
            tstundenplan* grid = tstundenplan::ActiveInputPlan();
            // A pressed slot of 0 means that the drag did not begin on an hour, so there is
            // nothing to remove.
            const bool fromPlan = grid && ownsPlan(grid) && source.isFrom(grid) && grid->PressedSlot() != 0;
            const bool fromPanel = source.isFrom(vPanel_k) || source.isFrom(vpanel_l);
            // The unit list takes lessons from the plan and the drag panels for removal; the info
            // list refuses every drag.
            if (list == vbox1 && (fromPlan || fromPanel))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (list == vbox1)
                RemoveByDropOnUnitList(ReadPlanDragData(drop->mimeData(), drop->source()));
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == kbemerk_edit || watched == LBemerk_edit) {
        const bool teacher = watched == LBemerk_edit;
        // Consumed, because the field would otherwise select the word under the mouse.
        if (event->type() == QEvent::MouseButtonDblClick && teacher) {
            EditTeacherRemarksCommand();
            return true;
        }
        // The shortcuts are given up while the field has the focus and come back when it loses it.
        if (event->type() == QEvent::FocusIn)
            remarkFocusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            remarkFocusChanged(false);
        else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and the Enter key of the number pad are different key codes, and both store
            // the remark.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                StoreRemark(teacher);
        } else if (event->type() == QEvent::ToolTip) {
            const std::string hint = RemarkHint(teacher);
            auto* edit = static_cast<QWidget*>(watched);
            if (hint.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(edit->mapToGlobal(QPoint(5, edit->height() + 3)), placingQ(hint).replace('\r', '\n'), edit);
            // Consumed in either case, so that Qt does not show the field's plain tooltip, which
            // RemarkHint has already worked into its text.
            return true;
        }
        return false;
    }
    // The number labels act as switches between the two remark texts: Label1 for the teacher,
    // Label2 for the class.
    if ((watched == Label1 || watched == Label2) && event->type() == QEvent::MouseButtonRelease) {
        ToggleRemark(watched == Label1);
        return true;
    }
    if (watched == centralWidget() && event->type() == QEvent::MouseButtonPress) {
        // A click on the bare window area is noted here and then still handled normally.
        FormClicked();
        return false;
    }
    return TKNForm::eventFilter(watched, event);
}

} // namespace korva
