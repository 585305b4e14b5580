// The editing side of the collective plan: dragging lessons between cells and into the
// open-units list, the cell commands of the tool strip and the keys, the context menu and the
// marks. What a drop or command means and what it changes is decided by collective_plan_logic;
// the window only tracks the mouse and keys, asks it and refreshes.

#include "plannerui/qt_sammelplan.h"

#include "placement/move_chain_driver.h"
#include "placement/undo_dialog_logic.h"

#include "planviews/qt_colour_grid.h"

#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/qt_text.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace korva {

using namespace collective;

namespace {

QString q(const std::string& text) { return platform::toQString(text); }

constexpr Color kDragSourceColour = 0x0060A4F4;

// Kinds, entities and slots count from 1, so a caption cell with slot 0 fails. The entry is not
// looked at: an empty lesson cell passes, and StartDrag tests for that itself.
bool isPlanCell(const TCellRef& r)
{
    return r.kind >= 1 && r.entity >= 1 && r.slot >= 1;
}

} // namespace

// Adds the editing buttons to the tool strip and creates the empty context menu. The closing calls
// set the buttons' first state and use their pointers, so they have to stay after the creation of
// the buttons.
void TSammelplan::buildEditButtons()
{
    Symbolleiste->addSeparator();
    auto button = [&](const char* caption, const char* hint) {
        auto* b = new QToolButton(Symbolleiste);
        b->setText(q(caption));
        b->setToolTip(q(hint));
        Symbolleiste->addWidget(b);
        return b;
    };
    DeleteButton = button("L\xF6schen", "Stunde l\xF6schen");
    connect(DeleteButton, &QToolButton::clicked, this, [this] { DeleteCurrent(); });
    LockButton = button("Sperren", "Sperren (= EINFG-Taste)");
    connect(LockButton, &QToolButton::clicked, this, [this] { LockCurrent(); });
    FixButton = button("Fix", "Fixieren");
    connect(FixButton, &QToolButton::clicked, this, [this] { ToggleFixCurrent(); });
    UndoButton = button("-", "Undo");
    connect(UndoButton, &QToolButton::clicked, this, [this] { UndoStep(); });
    SwapPossibilitiesButton = button("Tauschmgl.", "Stundentauschm\xF6gl-. anzeigen ");
    // Showing the swap possibilities of a lesson is not part of this window yet.
    SwapPossibilitiesButton->setEnabled(false);
    MarkButton = button("M+", "Stunde markieren");
    connect(MarkButton, &QToolButton::clicked, this, [this] { ToggleMarkOfCurrentCell(); });
    ClearMarksButton = button("M--", "ALLE Markierungen l\xF6schen");
    connect(ClearMarksButton, &QToolButton::clicked, this, [this] {
        ClearMarks();
        Refresh();
    });
    MarkActionButton = button("Stundentausch", "Markierte Stunden tauschen");
    MarkActionButton->setObjectName("MarkActionButton");
    connect(MarkActionButton, &QToolButton::clicked, this, [this] { CarryOutMarks(); });
    SubstituteButton = button("ErsatzLk", "Ersatzlehrkraft suchen");
    // The search for free substitute teachers is not part of this window yet.
    SubstituteButton->setEnabled(false);
    EditorButton = button("+", "Manuelle Eingabe aktivieren");
    // The planner panel for typing entries is not part of this program yet.
    EditorButton->setEnabled(false);
    CellPopup = new QMenu(this);
    CellPopup->setObjectName("CellPopup");
    // While a pool is active the window starts with editing switched off.
    SetEditingEnabled(!PoolAktiv);
    updateMarkButtons();
    UpdateUndoButton();
}

// Needs the buttons of buildEditButtons. The button for carrying out marks depends on this flag as
// well, so it is updated too; setting marks and undo stay available.
void TSammelplan::SetEditingEnabled(bool on)
{
    m_editingEnabled = on;
    for (QToolButton* b : {DeleteButton, LockButton, FixButton})
        b->setEnabled(on);
    updateMarkButtons();
}

// Asks for the keys held at this moment, because they decide what a drop means. F5 is no modifier,
// so its state comes from the key events followed in editingEvent.
DropKeys TSammelplan::CurrentDropKeys() const
{
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    DropKeys keys;
    keys.ctrl = m.testFlag(Qt::ControlModifier);
    keys.alt = m.testFlag(Qt::AltModifier);
    // AltGr arrives as its own modifier on some systems; it means Ctrl and Alt together.
    if (m.testFlag(Qt::GroupSwitchModifier))
        keys.ctrl = keys.alt = true;
    keys.shift = m.testFlag(Qt::ShiftModifier);
    keys.f5 = m_f5Down;
    return keys;
}

// Clears the state of the drag but not its colours in the grid; afterChange takes care of those.
// The source cell is kept as well.
void TSammelplan::resetDrag()
{
    m_dragActive = false;
    m_dragged = {};
    m_pressed = false;
    Tabelle->unsetCursor();
}

// Looks the cell up by kind, entity and slot, since its column and row may differ after a rebuild.
// A cell no longer in the grid leaves the selection unchanged. The guard is up just while the
// current cell is set, marking the change as the window's own.
void TSammelplan::selectCell(const TCellRef& ref)
{
    int col = 0, row = 0;
    if (!m_model->FindCell(ref.kind, ref.entity, ref.slot, col, row))
        return;
    m_selectGuard = true;
    Tabelle->SetCurrentCell(col, row);
    m_selectGuard = false;
    m_clicked = m_model->GetCellRef(col, row);
}

// Ends an earlier drag, then refuses when editing is off or the cell is a caption or empty.
// Otherwise it colours the source cell and keeps it for DropOnCell, DropOnUnitList or CancelDrag
// to finish.
bool TSammelplan::StartDrag(int col, int row)
{
    resetDrag();
    const TCellRef source = m_model->GetCellRef(col, row);
    if (!m_editingEnabled || !isPlanCell(source) || source.entry == 0)
        return false;
    m_dragSource = source;
    m_dragged = source;
    m_dragActive = true;
    // Negative entries and cells of kind 3 can be dragged too, but no possibilities are shown for
    // them.
    if (source.entry > 0 && source.kind != 3) {
        m_model->ShowPlacementPossibilities(source.entry, 3);
    }
    // Read after the possibilities are shown, so that the frame and text colour of that moment are
    // kept and just the background changes.
    const TZellFarben look = Tabelle->GetCellColors(source.col, source.row);
    Tabelle->SetCellColors(source.col, source.row, look.frameWidth, look.frameColor, kDragSourceColour,
                           look.textColor);
    Tabelle->setCursor(Qt::DragMoveCursor);
    Tabelle->Repaint();
    return true;
}

// Common end of a drag. After a change the refresh message has the plans redrawn; without one the
// grid is rebuilt here to remove the drag colour and the possibilities. The marks are painted
// after the rebuild, as they are colours laid over the finished cells. The drag state is reset
// last, since the source is still needed for the selection.
void TSammelplan::afterChange(bool changed, const TCellRef& select)
{
    m_model->ClearPossibilities();
    if (changed) {
        selectCell(select);
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    } else {
        selectCell(m_dragSource);
        m_model->BuildGrid();
        m_model->AdjustSizes();
        showMarks();
        Tabelle->Repaint();
    }
    resetDrag();
    UpdateUndoButton();
}

// Carries out what DecideGridDrop makes of the keys and the two cells. A refused drop still passes
// through afterChange, which takes the drag colours away. The result tells whether the plan
// changed.
bool TSammelplan::DropOnCell(int col, int row, const DropKeys& keys)
{
    if (!m_dragActive)
        return false;
    const TCellRef target = m_model->GetCellRef(col, row);
    bool changed = false;
    switch (DecideGridDrop(*m_plan, keys, m_dragged, target)) {
    case DropAction::Refused:
    case DropAction::SameCell:
        break;
    case DropAction::Move:
        changed = MoveCellEntry(*m_plan, m_dragged, target);
        break;
    case DropAction::DirectSwap:
        changed = SwapCellEntries(*m_plan, m_dragged, target);
        // Marks remember the entry they were set on, which a swap can move elsewhere, so they are
        // dropped whatever the result.
        ClearMarks();
        break;
    case DropAction::MoveSearch:
        // The search gets just the target's slot; the row the lesson was dropped on is not passed
        // on.
        changed = RunMoveChainSearch(*m_plan, static_cast<std::size_t>(m_dragged.entry),
                                     static_cast<std::size_t>(m_dragged.slot), static_cast<std::size_t>(target.slot));
        break;
    case DropAction::Couple:
    case DropAction::ReplaceTeacher:
        // Coupling and replacing teachers by a drop need the teaching distribution's
        // commands, which this window does not reach yet; the drop is refused openly.
        ShowPlainMessage("Koppeln und Ersetzen von Lehrkr\xE4" "ften sind im Sammelplan noch nicht m\xF6glich.");
        break;
    }
    afterChange(changed, target);
    return changed;
}

// A drop on the list takes the lesson out of the plan. With Alt alone it stands for uncoupling,
// which is answered by a message and leaves the plan unchanged.
bool TSammelplan::DropOnUnitList(const DropKeys& keys)
{
    if (!m_dragActive)
        return false;
    bool changed = false;
    if (keys.altOnly()) {
        if (m_dragged.kind == 3)
            ShowPlainMessage("Das Abkoppeln ist nur aus einem Lehrerplan heraus m\xF6glich.");
        else
            ShowPlainMessage("Das Abkoppeln ist im Sammelplan noch nicht m\xF6glich.");
    } else {
        changed = RemoveDraggedEntry(*m_plan, m_dragged);
    }
    const TCellRef source = m_dragSource;
    afterChange(changed, source);
    if (changed)
        RefreshUnitList();
    return changed;
}

// Ends the drag as a drop without a change, which restores the grid and selects the source cell
// again.
void TSammelplan::CancelDrag()
{
    if (!m_dragActive)
        return;
    afterChange(false, m_dragSource);
}

// Works on the current cell of the grid, not on a dragged one. The tool strip, the Delete key and
// the context menu all come here, so the test for editing and for a lesson cell sits here.
void TSammelplan::DeleteCurrent()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (!m_editingEnabled || !isPlanCell(c))
        return;
    if (DeleteCellEntry(*m_plan, c.kind, c.entity, c.slot, true))
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    UpdateUndoButton();
}

void TSammelplan::LockCurrent()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (!m_editingEnabled || !isPlanCell(c))
        return;
    LockCell(*m_plan, c.kind, c.entity, c.slot, true);
    // The plans are redrawn also after a No, as the other plan windows may show the question's cell.
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    UpdateUndoButton();
}

void TSammelplan::ToggleFixCurrent()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (!m_editingEnabled || !isPlanCell(c))
        return;
    if (ToggleFixCell(*m_plan, c.kind, c.entity, c.slot))
        BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
}

// A missing undo ring or a No to the question ends the command before anything changes.
void TSammelplan::UndoStep()
{
    if (!UndoRing || !ConfirmUndoLastStep(*m_plan))
        return;
    UndoLastStep(*m_plan, -1);
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    UpdateUndoButton();
}

// A "+" is shown when there is a ring and its position differs from the ring size, otherwise a
// "-". Without the button the call does nothing.
void TSammelplan::UpdateUndoButton()
{
    if (UndoButton)
        UndoButton->setText(UndoRing && UndoPosition != kUndoRingSize ? QStringLiteral("+") : QStringLiteral("-"));
}

// Paints the marks over the finished grid and so has to run again after a rebuild. Column and row
// are looked up anew; a mark whose cell is not in the grid is passed over but stays in the list.
void TSammelplan::showMarks()
{
    Tabelle->StopBlinking(1);
    std::vector<std::pair<int, int>> cells;
    for (TMarkEntry& m : m_marks) {
        int col = 0, row = 0;
        if (!m_model->FindCell(m.kind, m.entity, m.slot, col, row))
            continue;
        m.col = col;
        m.row = row;
        const TZellFarben look = Tabelle->GetCellColors(col, row);
        Tabelle->SetCellColors(col, row, look.frameWidth, look.frameColor, m.colour, look.textColor);
        cells.emplace_back(col, row);
    }
    // A single mark is coloured without blinking. The count is that of the marks, not of the
    // visible cells: with two marks and one of them out of view, the other still blinks.
    if (m_marks.size() >= 2 && !cells.empty())
        Tabelle->StartBlinking(1, 1, cells, 500);
}

// Fits the mark buttons to the current cell and to what the marks together allow. It also gives
// the marks their colour, so it has to run before showMarks paints them.
void TSammelplan::updateMarkButtons()
{
    if (!MarkButton)
        return;
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    bool marked = false;
    for (const TMarkEntry& m : m_marks)
        marked = marked || (m.kind == c.kind && m.entity == c.entity && m.slot == c.slot);
    MarkButton->setText(marked ? QStringLiteral("M-") : QStringLiteral("M+"));
    MarkButton->setToolTip(q(marked ? "Aktuelle Stundenmarkierung l\xF6schen" : "Aktuelle Stunde markieren"));
    ClearMarksButton->setEnabled(!m_marks.empty());
    const int mode = MarkMode(m_marks);
    const MarkButtonLook look = MarkButtonFor(mode);
    MarkActionButton->setVisible(look.visible);
    if (look.visible) {
        MarkActionButton->setText(q(look.caption));
        MarkActionButton->setToolTip(q(look.hint));
        for (TMarkEntry& m : m_marks)
            m.colour = look.colour;
    }
    // Coupling by marks needs the teaching distribution's commands, which are not reached here.
    MarkActionButton->setEnabled(m_editingEnabled && (mode == MarkRoomSwap || mode == MarkLessonSwap));
}

// Removes the mark if the current cell has one, otherwise adds it when MarkRefusal has no
// objection.
void TSammelplan::ToggleMarkOfCurrentCell()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    const auto found = std::find_if(m_marks.begin(), m_marks.end(), [&](const TMarkEntry& m) {
        return m.kind == c.kind && m.entity == c.entity && m.slot == c.slot;
    });
    if (found != m_marks.end()) {
        m_marks.erase(found);
        Tabelle->StopBlinking(1);
        // Painting the marks adds colours but takes none away, so the grid is rebuilt to clear the
        // colour of the removed one.
        m_model->BuildGrid();
        m_model->AdjustSizes();
    } else {
        const std::string refusal = MarkRefusal(m_marks, c);
        if (!refusal.empty()) {
            // A refusal of "-" stops the command without a message.
            if (refusal != "-")
                ShowPlainMessage(refusal);
            return;
        }
        // A cell of kind 3 is marked with entry 0 rather than its own entry. The colour follows in
        // updateMarkButtons.
        m_marks.push_back({c.kind, c.entity, c.slot, c.col, c.row, c.kind == 3 ? 0 : c.entry});
    }
    updateMarkButtons();
    showMarks();
    Tabelle->Repaint();
}

// Empties the list and stops the blinking, but leaves the colours in the cells. The caller has to
// redraw the grid, as CarryOutMarks and the button for clearing marks do.
void TSammelplan::ClearMarks()
{
    m_marks.clear();
    Tabelle->StopBlinking(1);
    updateMarkButtons();
}

// The marks decide whether lessons or rooms are swapped; with another combination they stay as
// they are. After an attempt they are cleared even if nothing changed, and then refreshing this
// window is enough to remove their colours.
void TSammelplan::CarryOutMarks()
{
    const int mode = MarkMode(m_marks);
    bool changed = false;
    if (mode == MarkLessonSwap)
        changed = SwapMarkedLessons(*m_plan, m_marks);
    else if (mode == MarkRoomSwap)
        changed = SwapMarkedRooms(*m_plan, m_marks);
    else
        return;
    ClearMarks();
    if (changed)
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    else
        Refresh();
    UpdateUndoButton();
}

// Fills the list of items and the menu together. The action at a position stands for the item with
// the same index, which is how PopupItemClick finds it, so the two must not be changed separately.
QMenu* TSammelplan::BuildCellPopup(int kind, int entity, int slot)
{
    bool marked = false;
    for (const TMarkEntry& m : m_marks)
        marked = marked || (m.kind == kind && m.entity == entity && m.slot == slot);
    m_popupItems = BuildCellPopupItems(*m_plan, kind, entity, slot, marked, m_model->testFlags);
    // Clearing the menu also deletes its old actions, and with them their connections to earlier
    // indexes.
    CellPopup->clear();
    for (std::size_t i = 0; i < m_popupItems.size(); ++i) {
        const TPopupItemInfo& it = m_popupItems[i];
        QAction* a = CellPopup->addAction(q(it.text));
        // An item without a record kind or an action is mere text and appears greyed out. Commands
        // are greyed out too while editing is off.
        const bool command = it.recordKind != 0 && it.action != PopupNone;
        a->setEnabled(command && m_editingEnabled);
        if (it.recordKind == 1 && it.placeable != 1)
            a->setIcon(QIcon());
        const int index = static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, index] { PopupItemClick(index); });
    }
    return CellPopup;
}

// Delete, lock, fix and mark act on the grid's current cell, so the right click has to select its
// cell before the menu opens. The other two take their slot and entry from the item itself.
void TSammelplan::PopupItemClick(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_popupItems.size())
        return;
    // A copy, so that the values stay valid even if the list is filled anew during the command.
    const TPopupItemInfo it = m_popupItems[static_cast<std::size_t>(index)];
    bool changed = false;
    switch (it.action) {
    case PopupDelete:
        DeleteCurrent();
        return;
    case PopupLock:
        LockCurrent();
        return;
    case PopupFix:
        ToggleFixCurrent();
        return;
    case PopupMark:
        ToggleMarkOfCurrentCell();
        return;
    case PopupPlaceUnit:
        changed = PlaceUnitAtSlot(*m_plan, it.entry, it.slot);
        break;
    case PopupRemoveRoomOccupant:
        changed = RemoveRoomOccupantAt(*m_plan, it.entity, it.entry, it.slot);
        break;
    default:
        return;
    }
    if (changed)
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    UpdateUndoButton();
}

// Handles keys sent to the grid and mouse events sent to its viewport. The result true keeps the
// event from the grid; false lets the grid handle it as usual.
bool TSammelplan::editingEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == Tabelle && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Followed on press and release, because a drop asks whether F5 is held down at that
        // moment.
        if (key->key() == Qt::Key_F5 && !key->isAutoRepeat())
            m_f5Down = type == QEvent::KeyPress;
        // The commands run when the key is let go, and repeats are ignored: holding Delete down
        // for a while deletes one cell, not several.
        if (type != QEvent::KeyRelease || key->isAutoRepeat())
            return false;
        const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
        if (!isPlanCell(c))
            return false;
        switch (key->key()) {
        case Qt::Key_Insert:
            LockCurrent();
            return true;
        case Qt::Key_Delete:
            DeleteCurrent();
            return true;
        case Qt::Key_F7:
            ToggleMarkOfCurrentCell();
            return true;
        default:
            return false;
        }
    }
    if (watched != Tabelle->viewport())
        return false;
    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int col = 0, row = 0;
        if (!Tabelle->MouseToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y(), col, row))
            return false;
        const TCellRef cell = m_model->GetCellRef(col, row);
        // Selecting the cell comes first, as the menu's commands go by the current cell. A cell
        // without a slot is selected but gets no menu.
        if (mouse->button() == Qt::RightButton && cell.kind > 0) {
            ClickCell(col, row);
            if (cell.slot >= 1)
                BuildCellPopup(cell.kind, cell.entity, cell.slot)->popup(mouse->globalPosition().toPoint() + QPoint(3, 3));
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            // A press just remembers where a drag could begin, and the grid still receives the
            // click. The drag starts with the first move into another cell.
            m_dragSource = cell;
            m_pressed = cell.slot >= 1;
        }
        return false;
    }
    if (type == QEvent::MouseMove && m_pressed && !m_dragActive) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int col = 0, row = 0;
        // Moving within the pressed cell starts nothing, so a slightly shaky click remains a
        // click.
        if ((mouse->buttons() & Qt::LeftButton) &&
            Tabelle->MouseToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y(), col, row) &&
            (col != m_dragSource.col || row != m_dragSource.row)) {
            StartDrag(m_dragSource.col, m_dragSource.row);
            // If StartDrag refuses, further moves do not try again until the next press.
            m_pressed = false;
        }
        return false;
    }
    if (type == QEvent::MouseButtonRelease && m_dragActive) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // Qt sends the release to the widget where the button was pressed, even when the pointer
        // is over a unit list by then. The global position is therefore checked against the
        // visible lists before the grid.
        for (TFarbGrid_dyn* list : {UnitListTop, UnitListLeft})
            if (list->isVisible() && list->viewport()->rect().contains(list->viewport()->mapFromGlobal(global))) {
                DropOnUnitList(CurrentDropKeys());
                return true;
            }
        int col = 0, row = 0;
        // A release outside the lists and the grid cells cancels the drag, so that its colours and
        // cursor do not remain.
        if (Tabelle->MouseToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y(), col, row))
            DropOnCell(col, row, CurrentDropKeys());
        else
            CancelDrag();
        return true;
    }
    // A click without a drag ends here; otherwise a later move could still start one from the old
    // cell.
    if (type == QEvent::MouseButtonRelease)
        m_pressed = false;
    return false;
}

} // namespace korva
