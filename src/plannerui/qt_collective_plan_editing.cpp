// The editing side of the collective plan: dragging lessons between cells and into the
// open-units list, the cell commands of the tool strip and the keys, the context menu and the
// marks. What a drop or command means and what it changes is decided by collective_plan_logic;
// the window only tracks the mouse and keys, asks it and refreshes.

#include "plannerui/qt_collective_plan.h"

#include "rooms/qt_manual_room_window.h"

#include "plannerui/help_topics.h"

#include "placement/move_chain_driver.h"
#include "placement/undo_dialog_logic.h"

#include "planviews/qt_colour_grid.h"
#include "planviews/qt_manual_window.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace korva {

using namespace collective;

namespace {

// The button captions and hints below write umlauts as single bytes such as \xF6. Qt's own const
// char* constructor reads its input as UTF-8 and would garble them, so such text has to go through
// this conversion.
QString editingQ(const std::string& text) { return platform::toQString(text); }

// Background of the cell a drag started from. StartDrag paints it over the cell, and the grid
// rebuild or refresh after the drop takes it away again.
constexpr Color kDragSourceColour = 0x0060A4F4;

// True for a cell that lies in somebody's plan at a real slot; kinds, entities and slots count
// from 1. The entry is not tested, so an empty slot passes, and a caller that needs a lesson there
// must also look at entry.
bool isPlanCell(const TCellRef& r)
{
    return r.kind >= 1 && r.entity >= 1 && r.slot >= 1;
}

// Frame colour for a lesson that takes part in a swap: the current one and its possible partners,
// as opposed to the slots they could move to, which get a background colour.
constexpr Color kSwapFrame = 0x0032CD32;

// One line of the cell popup: single-line text 5 pixels from the left on the item's own
// colour, sky blue under the mouse; a release runs the item.
class PopupItemLine : public QLabel {
public:
    PopupItemLine(const QString& text, Color normal, Color selected, QAction* action, QMenu* menu)
        : QLabel(text), m_normal(normal), m_selected(selected), m_action(action), m_menu(menu)
    {
        // Without this the label would not paint the Window colour of its palette, and paintWith
        // would have no visible effect.
        setAutoFillBackground(true);
        setContentsMargins(5, 1, 8, 1);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextFormat(Qt::PlainText);
        paintWith(m_normal);
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        paintWith(m_selected);
        QLabel::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        paintWith(m_normal);
        QLabel::leaveEvent(event);
    }
    // The label covers the menu's own item, so QMenu does not see the release and cannot trigger
    // the action; the line does it here. A disabled item swallows the release and leaves the menu
    // open.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (!m_action->isEnabled())
            return;
        // The menu goes first, because the command may open a message box or another window and
        // should not do so under an open popup.
        m_menu->close();
        m_action->trigger();
    }

private:
    void paintWith(Color c)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, platform::toQColor(c));
        setPalette(p);
    }
    Color m_normal;
    Color m_selected;
    // Neither pointer is owned. The line is the default widget of this action and is deleted
    // together with it, so the action outlives the line.
    QAction* m_action;
    QMenu* m_menu;
};

} // namespace

// Handles a bare F1 here and leaves the other keys, F1 with a modifier included, to QMenu. The
// manual topic is looked up by the Qt class name, which contains the namespace, so renaming or
// moving the class changes the lookup key.
void TSammelplanPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        close();
        ShowManualTopic(HelpTopicOfWindow(metaObject()->className()));
        return;
    }
    QMenu::keyPressEvent(event);
}

void TSammelplan::AttachEditing()
{
    // DeleteButton doubles as the sign that the editing side is already attached; a second call
    // would otherwise add a second row of buttons and connect them too.
    if (DeleteButton)
        return;
    // Until these four are set, the frame's hooks do nothing and its event filter lets events
    // pass. The lambdas hold this, which is sound because they live in a member of the same
    // window.
    m_editing.redrawMarks = [this] { showMarks(); };
    m_editing.refreshUndo = [this] { UpdateUndoButton(); };
    m_editing.enable = [this](bool on) { SetEditingEnabled(on); };
    m_editing.filterEvent = [this](QObject* watched, QEvent* event) { return editingEvent(watched, event); };
    buildEditButtons();
}

// Creates the widgets first and sets their states last: SetEditingEnabled and updateMarkButtons
// dereference buttons from the whole list, so none of the three closing calls may move above the
// creation of the buttons.
void TSammelplan::buildEditButtons()
{
    Symbolleiste->addSeparator();
    auto button = [&](const char* caption, const char* hint) {
        auto* b = new QToolButton(Symbolleiste);
        b->setText(editingQ(caption));
        b->setToolTip(editingQ(hint));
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
    connect(SwapPossibilitiesButton, &QToolButton::clicked, this, [this] { ShowSwapPossibilities(); });
    MarkButton = button("M+", "Stunde markieren");
    connect(MarkButton, &QToolButton::clicked, this, [this] { ToggleMarkOfCurrentCell(); });
    ClearMarksButton = button("M--", "ALLE Markierungen l\xF6schen");
    // ClearMarks forgets the marks but leaves their background in the grid; the Refresh is what
    // removes the colour.
    connect(ClearMarksButton, &QToolButton::clicked, this, [this] {
        ClearMarks();
        Refresh();
    });
    MarkActionButton = button("Stundentausch", "Markierte Stunden tauschen");
    MarkActionButton->setObjectName("MarkActionButton");
    connect(MarkActionButton, &QToolButton::clicked, this, [this] { CarryOutMarks(); });
    SubstituteButton = button("ErsatzLk", "Ersatzlehrkraft suchen");
    connect(SubstituteButton, &QToolButton::clicked, this, [this] { ShowSubstituteTeachers(); });
    EditorButton = button("+", "Manuelle Eingabe aktivieren");
    EditorButton->setObjectName("EditorButton");
    connect(EditorButton, &QToolButton::clicked, this, [this] { TogglePlanEditor(); });
    // Both popups are created once and refilled before each use, so pointers to them stay valid
    // while their actions do not.
    CellPopup = new TSammelplanPopup(this);
    CellPopup->setObjectName("CellPopup");
    ListPopup = new QMenu(this);
    ListPopup->setObjectName("ListPopup");
    // A window opened while a pool is active starts with editing switched off.
    SetEditingEnabled(!programState().PoolAktiv);
    updateMarkButtons();
    UpdateUndoButton();
}

// Needs the buttons to exist. The swap display and the setting of marks stay available while
// editing is off, as they do not change the plan; carrying marks out is blocked through
// updateMarkButtons, which reads m_editingEnabled and therefore has to run after it is set.
void TSammelplan::SetEditingEnabled(bool on)
{
    m_editingEnabled = on;
    for (QToolButton* b : {DeleteButton, LockButton, FixButton, SubstituteButton, EditorButton})
        b->setEnabled(on);
    updateMarkButtons();
}

// Asks for the physical key state at this moment instead of the state of the last event, so a
// modifier pressed or let go during a drag counts at the drop. F5 is no modifier and cannot be
// queried this way; editingEvent tracks it in m_f5Down.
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

// Ends the drag state but leaves m_dragSource as it is. The colours in the grid are not touched,
// that is the task of afterChange.
void TSammelplan::resetDrag()
{
    m_dragActive = false;
    m_dragged = {};
    m_pressed = false;
    Tabelle->unsetCursor();
}

// Moves the grid's current cell by plan and slot instead of by position, since a rebuild may have
// put the plan elsewhere. When the plan is not shown, both the current cell and m_clicked stay as
// they were.
void TSammelplan::selectCell(const TCellRef& ref)
{
    int col = 0, row = 0;
    if (!m_model->FindCell(ref.kind, ref.entity, ref.slot, col, row))
        return;
    // The guard is up only during SetCurrentCell, so code reached from that call can tell a
    // selection made by the program from one made by the user.
    m_selectGuard = true;
    Tabelle->SetCurrentCell(col, row);
    m_selectGuard = false;
    // Read again from the model instead of copying ref, whose entry may date from before the
    // change.
    m_clicked = m_model->GetCellRef(col, row);
}

// Begins a drag from a cell and colours the grid for it. The old drag state is dropped before the
// checks, so a refused start leaves no earlier drag active.
bool TSammelplan::StartDrag(int col, int row)
{
    resetDrag();
    const TCellRef source = m_model->GetCellRef(col, row);
    if (!m_editingEnabled || !isPlanCell(source) || source.entry == 0)
        return false;
    m_dragSource = source;
    m_dragged = source;
    m_dragActive = true;
    // Placement possibilities need a unit number. A negative entry is a special hour, and in a
    // room plan (kind 3) the entry is a teacher, so these are dragged without the display.
    if (source.entry > 0 && source.kind != 3) {
        m_model->ShowPlacementPossibilities(source.entry, 3);
    }
    // The present look is read back so that only the background changes; frame and text colour are
    // handed on unchanged.
    const TZellFarben look = Tabelle->GetCellColors(source.col, source.row);
    Tabelle->SetCellColors(source.col, source.row, look.frameWidth, look.frameColor, kDragSourceColour,
                           look.textColor);
    Tabelle->setCursor(Qt::DragMoveCursor);
    Tabelle->Repaint();
    return true;
}

// Common end of a drag from the grid. After a change the cell in select becomes current and the
// broadcast brings the refresh; without one, select is ignored, the source becomes current again
// and the grid is rebuilt here, because possibilities and drag colour are still painted in it.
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
        // Has to follow BuildGrid and AdjustSizes: the rebuild resets the cell colours, and the
        // marks are painted on top with positions looked up anew.
        showMarks();
        Tabelle->Repaint();
    }
    resetDrag();
    UpdateUndoButton();
}

// Lets DecideGridDrop turn keys, dragged cell and target into one action, carries it out and
// passes the result to afterChange. Refused and SameCell leave changed at false and so take the
// same way as a cancelled drag, which restores the grid.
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
        // The marks go on this path even when SwapCellEntries returns false.
        ClearMarks();
        break;
    case DropAction::MoveSearch:
        changed = RunMoveChainSearch(*m_plan, static_cast<std::size_t>(m_dragged.entry),
                                     static_cast<std::size_t>(m_dragged.slot), static_cast<std::size_t>(target.slot));
        break;
    case DropAction::Couple:
        // The order of the units matters here: the one already in the target cell comes first, the
        // dropped one second.
        changed = CoupleDroppedUnit(*m_plan, target.entry, m_dragged.entry);
        break;
    case DropAction::ReplaceTeacher:
        // Passes the owner of the target plan, not the lesson standing in the cell.
        changed = ReplaceTeacherByDrop(*m_plan, m_dragged.entry, target.entity);
        break;
    }
    afterChange(changed, target);
    return changed;
}

// With Alt alone the drop takes the teacher out of the coupling; with other keys or none it
// removes the dragged entry from the plan. The Alt drop changes nothing for a special hour or for
// a unit without a coupling, where CouplingOfUnit gives 0.
bool TSammelplan::DropOnUnitList(const DropKeys& keys)
{
    if (!m_dragActive)
        return false;
    bool changed = false;
    if (keys.altOnly()) {
        if (m_dragged.kind == 3)
            ShowPlainMessage("Das Abkoppeln ist nur aus einem Lehrerplan heraus m\xF6glich.");
        else if (m_dragged.entry > 0 && CouplingOfUnit(*m_plan, static_cast<std::size_t>(m_dragged.entry)) != 0)
            changed = DecoupleTeacherByDrop(*m_plan, m_dragged.entry);
    } else {
        changed = RemoveDraggedEntry(*m_plan, m_dragged);
    }
    // The list offers no grid cell to select, so the source cell becomes current whether or not
    // the plan changed.
    const TCellRef source = m_dragSource;
    afterChange(changed, source);
    if (changed)
        RefreshUnitList();
    return changed;
}

// Does nothing without a running drag, so it can be called at any time. With one, it runs the
// unchanged branch of afterChange.
void TSammelplan::CancelDrag()
{
    if (!m_dragActive)
        return;
    afterChange(false, m_dragSource);
}

// Works on the grid's current cell, not on a cell handed in, so a caller must make the wanted cell
// current first, as the right click does through ClickCell.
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

// The order of the conditions counts: without an undo ring the method ends before any question is
// put, and a refused question leaves the plan alone.
void TSammelplan::UndoStep()
{
    if (!programState().UndoRing || !ConfirmUndoLastStep(*m_plan))
        return;
    UndoLastStep(*m_plan, -1);
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    UpdateUndoButton();
}

// The check for the button allows calls before AttachEditing has run. The caption is \"+\" when a
// ring exists and its position differs from kUndoRingSize; a missing ring and a position equal to
// kUndoRingSize both give \"-\".
void TSammelplan::UpdateUndoButton()
{
    if (UndoButton)
        UndoButton->setText(programState().UndoRing && programState().UndoPosition != kUndoRingSize ? QStringLiteral("+") : QStringLiteral("-"));
}

// Paints the marks over the finished grid, so it has to run after each rebuild. Blinking group 1
// is stopped first, since its cell list may hold positions from the grid before.
void TSammelplan::showMarks()
{
    Tabelle->StopBlinking(1);
    std::vector<std::pair<int, int>> cells;
    for (TMarkEntry& m : m_marks) {
        int col = 0, row = 0;
        // A marked plan that is not shown at present is passed over but keeps its mark, which is
        // painted again once the plan is back in the grid.
        if (!m_model->FindCell(m.kind, m.entity, m.slot, col, row))
            continue;
        m.col = col;
        m.row = row;
        const TZellFarben look = Tabelle->GetCellColors(col, row);
        Tabelle->SetCellColors(col, row, look.frameWidth, look.frameColor, m.colour, look.textColor);
        cells.emplace_back(col, row);
    }
    // Blinking depends on the number of marks, not of visible cells: with two marks of which one
    // is hidden, the visible cell still blinks; a single mark is only coloured.
    if (m_marks.size() >= 2 && !cells.empty())
        Tabelle->StartBlinking(1, 1, cells, 500);
}

// Brings the three mark buttons in line with the marks and the current cell. It also writes the
// colour into the marks, so it has to run before showMarks, which paints with that colour.
void TSammelplan::updateMarkButtons()
{
    if (!MarkButton)
        return;
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    bool marked = false;
    // Compares plan and slot, not column and row, because a mark's stored position is valid only
    // until the grid is rebuilt.
    for (const TMarkEntry& m : m_marks)
        marked = marked || (m.kind == c.kind && m.entity == c.entity && m.slot == c.slot);
    MarkButton->setText(marked ? QStringLiteral("M-") : QStringLiteral("M+"));
    MarkButton->setToolTip(editingQ(marked ? "Aktuelle Stundenmarkierung l\xF6schen" : "Aktuelle Stunde markieren"));
    ClearMarksButton->setEnabled(!m_marks.empty());
    const int mode = MarkMode(m_marks);
    const MarkButtonLook look = MarkButtonFor(mode);
    MarkActionButton->setVisible(look.visible);
    if (look.visible) {
        MarkActionButton->setText(editingQ(look.caption));
        MarkActionButton->setToolTip(editingQ(look.hint));
        // All marks take the colour of the action they now allow together. When no action is
        // possible they keep the colour they had.
        for (TMarkEntry& m : m_marks)
            m.colour = look.colour;
    }
    // Marks may be set while editing is off, but the button that would change the plan stays
    // disabled.
    MarkActionButton->setEnabled(m_editingEnabled && look.visible);
}

void TSammelplan::ToggleMarkOfCurrentCell()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    const auto found = std::find_if(m_marks.begin(), m_marks.end(), [&](const TMarkEntry& m) {
        return m.kind == c.kind && m.entity == c.entity && m.slot == c.slot;
    });
    // A removed mark leaves its colour in the cell, so the grid is rebuilt; showMarks below then
    // paints the remaining marks again.
    if (found != m_marks.end()) {
        m_marks.erase(found);
        Tabelle->StopBlinking(1);
        m_model->BuildGrid();
        m_model->AdjustSizes();
    } else {
        // An empty string means the cell may be marked. \"-\" is a refusal without a message,
        // while other text is shown to the user; both leave the marks as they were.
        const std::string refusal = MarkRefusal(m_marks, c);
        if (!refusal.empty()) {
            if (refusal != "-")
                ShowPlainMessage(refusal);
            return;
        }
        // The last value is the unit of the cell. A room plan's entry is a teacher and not a unit,
        // so 0 is stored there.
        m_marks.push_back({c.kind, c.entity, c.slot, c.col, c.row, c.kind == 3 ? 0 : c.entry});
    }
    updateMarkButtons();
    showMarks();
    Tabelle->Repaint();
}

// Does not repaint: the background of the former marks stays until the grid is rebuilt, so a
// caller has to follow with a refresh, a broadcast or afterChange.
void TSammelplan::ClearMarks()
{
    m_marks.clear();
    Tabelle->StopBlinking(1);
    updateMarkButtons();
}

// MarkMode derives the action from the marks themselves. When they allow none, or the room swap is
// not agreed to, the method returns with the marks intact; once an action has been tried they are
// cleared, even if it changed nothing.
void TSammelplan::CarryOutMarks()
{
    const int mode = MarkMode(m_marks);
    bool changed = false;
    if (mode == MarkLessonSwap) {
        changed = SwapMarkedLessons(*m_plan, m_marks);
    } else if (mode == MarkRoomSwap) {
        // Agreement is asked for only when both marks lie in the same slot: two rooms marked at
        // slot 12 need it, slots 12 and 13 go straight to the swap. Reading marks 0 and 1 relies
        // on MarkMode reporting a room swap for no fewer than two marks.
        if (m_marks[0].slot == m_marks[1].slot &&
            !RoomSwapAgreed(*m_plan, m_marks[0].entity, m_marks[1].entity, m_marks[0].slot))
            return;
        changed = SwapMarkedRooms(*m_plan, m_marks);
    } else if (mode == MarkCouple) {
        changed = CoupleMarkedUnits(*m_plan, m_marks);
        if (changed)
            RefreshUnitList();
    } else {
        return;
    }
    // Before the broadcast or Refresh, so that the redraw no longer finds the marks that were just
    // carried out.
    ClearMarks();
    if (changed)
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    else
        Refresh();
    UpdateUndoButton();
}

QMenu* TSammelplan::BuildCellPopup(int kind, int entity, int slot)
{
    // The menu belongs to the current cell; a mismatch is reported, the menu built all the same.
    const TCellRef current = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (current.kind != kind || current.entity != entity)
        ShowPlainMessage("Fehler beim Aufruf des Kontextmen\xFCs");
    bool marked = false;
    for (const TMarkEntry& m : m_marks)
        marked = marked || (m.kind == kind && m.entity == entity && m.slot == slot);
    // Stored in the window because the actions below know only their index; the list and the menu
    // must be replaced together or a click would run the wrong item.
    m_popupItems = BuildCellPopupItems(*m_plan, kind, entity, slot, marked, m_model->testFlags);
    // Deletes the former actions, which belong to this menu, and with them their line widgets.
    CellPopup->clear();
    for (std::size_t i = 0; i < m_popupItems.size(); ++i) {
        const TPopupItemInfo& it = m_popupItems[i];
        auto* a = new QWidgetAction(CellPopup);
        a->setText(editingQ(it.text));
        // Items without a record kind or an action are plain text lines. They are shown but stay
        // disabled, as do the commands while editing is off.
        const bool command = it.recordKind != 0 && it.action != PopupNone;
        a->setEnabled(command && m_editingEnabled);
        a->setDefaultWidget(new PopupItemLine(editingQ(it.text), PopupItemColour(it, false), PopupItemColour(it, true), a,
                                              CellPopup));
        CellPopup->addAction(a);
        // Captured by value, since the loop variable is gone by the time the item is clicked.
        const int index = static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, index] { PopupItemClick(index); });
    }
    return CellPopup;
}

// Runs the item with this index of the last built menu. Most commands go to a method that does its
// own refresh and return at once; placing a unit and removing a room's occupant change the plan
// directly and share the refresh at the end.
void TSammelplan::PopupItemClick(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_popupItems.size())
        return;
    // A copy, so that the item stays valid even if the command leads to m_popupItems being filled
    // again.
    const TPopupItemInfo it = m_popupItems[static_cast<std::size_t>(index)];
    bool changed = false;
    switch (it.action) {
    case PopupDelete:
        // This and the other calls without an argument act on the grid's current cell, which the
        // right click set before the menu was built.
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
    case PopupRoom:
        ChangeRoomCurrent();
        return;
    case PopupSwapPossibilities:
        ShowSwapPossibilities();
        return;
    case PopupSubstitutes:
        ShowSubstituteTeachers();
        return;
    case PopupDecouple:
        DecoupleUnitTeacher(it.entry);
        return;
    case PopupCouplingPlans:
        ShowCouplingPlans(it.entry);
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
    RefreshUnitList();
    UpdateUndoButton();
}

// Event filter of the editing side; true means the event ends here, false lets the widget handle
// it too. It sees keys on the grid and on both lists, and mouse events on their viewports, which
// is where a scrolling widget receives them.
bool TSammelplan::editingEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == UnitListTop || watched == UnitListLeft) && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // F5 is tracked on the lists as well, because the keyboard focus may be there when a drag
        // begins. Auto-repeat is left out so that m_f5Down follows real presses and releases.
        if (key->key() == Qt::Key_F5 && !key->isAutoRepeat())
            m_f5Down = type == QEvent::KeyPress;
        return false;
    }
    for (TFarbGrid_dyn* list : {UnitListTop, UnitListLeft})
        if (watched == list->viewport())
            return listMouseEvent(list, event);
    if (watched == Tabelle && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F5 && !key->isAutoRepeat())
            m_f5Down = type == QEvent::KeyPress;
        // Tab does not leave the grid.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return true;
        // The commands run on release, and a held key sends repeats that are ignored, so holding
        // Delete removes one lesson and not one per repeat.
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
        case Qt::Key_Y:
            if (key->modifiers().testFlag(Qt::ControlModifier) && !Planeditor)
                TogglePlanEditor();
            return true;
        default:
            // Every released key of a plan cell ends here.
            return true;
        }
    }
    // From here on only mouse events in the grid's viewport are handled.
    if (watched != Tabelle->viewport())
        return false;
    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int col = 0, row = 0;
        if (!Tabelle->MouseToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y(), col, row))
            return false;
        const TCellRef cell = m_model->GetCellRef(col, row);
        if (mouse->button() == Qt::RightButton && cell.kind > 0) {
            // Must come before the menu: BuildCellPopup compares its arguments with the current
            // cell, and the commands act on that cell. A cell with a kind but no slot is made
            // current without getting a menu.
            ClickCell(col, row);
            if (cell.slot >= 1)
                BuildCellPopup(cell.kind, cell.entity, cell.slot)->popup(mouse->globalPosition().toPoint() + QPoint(3, 3));
            return true;
        }
        // The press only notes a possible source. It is passed on, so the grid still selects the
        // cell, and the drag begins later in the move branch if DragMayStart agrees.
        if (mouse->button() == Qt::LeftButton) {
            m_dragSource = cell;
            m_pressed = cell.slot >= 1;
        }
        return false;
    }
    if (type == QEvent::MouseMove && m_pressed && !m_dragActive) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int col = 0, row = 0;
        if ((mouse->buttons() & Qt::LeftButton) &&
            Tabelle->MouseToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y(), col, row) &&
            DragMayStart(CurrentDropKeys(), m_dragSource, m_model->GetCellRef(col, row))) {
            // Starts from the cell that was pressed, not from the one now under the mouse. Whether
            // or not StartDrag accepts, m_pressed is cleared, so a refused drag is not tried again
            // until the next press.
            StartDrag(m_dragSource.col, m_dragSource.row);
            m_pressed = false;
        }
        return false;
    }
    // Qt sends the release to the widget that was pressed, so a drop over a list arrives here as
    // well. The position is therefore mapped through global coordinates, visible lists are tried
    // before the grid, and a point outside both cancels the drag.
    if (type == QEvent::MouseButtonRelease && m_dragActive) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        for (TFarbGrid_dyn* list : {UnitListTop, UnitListLeft})
            if (list->isVisible() && list->viewport()->rect().contains(list->viewport()->mapFromGlobal(global))) {
                DropOnUnitList(CurrentDropKeys());
                return true;
            }
        int col = 0, row = 0;
        if (Tabelle->MouseToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y(), col, row))
            DropOnCell(col, row, CurrentDropKeys());
        else
            CancelDrag();
        return true;
    }
    // A click without a drag ends here; otherwise the next mouse move could still start one from
    // the old source.
    if (type == QEvent::MouseButtonRelease)
        m_pressed = false;
    return false;
}

// --- drags from the open-units list ---

void TSammelplan::resetListDrag(bool showAgain)
{
    // Kept before the member is cleared, because the unit is needed again for the possibilities at
    // the end.
    const ListItem item = m_listItem;
    m_listDragActive = false;
    m_listPressed = nullptr;
    m_listItem = {};
    Tabelle->unsetCursor();
    if (!showAgain)
        return;
    // The highlights of the current cell come back, and the list's unit shows where it may go.
    m_model->ClearPossibilities();
    // Build, sizes, marks and possibilities have to stay in this order, as each later step colours
    // cells the rebuild has just reset.
    m_model->BuildGrid();
    m_model->AdjustSizes();
    showMarks();
    if (item.value > 0 && (item.kind == 1 || item.kind == 2))
        m_model->ShowPlacementPossibilities(item.value, 4);
    Tabelle->Repaint();
}

// The value in the list cell tells what is dragged: 0 is an empty item and starts nothing, a
// negative value is a special hour, a positive one in a class or teacher list is a unit. Only such
// a unit gets its possible places shown.
bool TSammelplan::StartListDrag(TFarbGrid_dyn* list, int col, int row)
{
    m_listDragActive = false;
    if (!m_editingEnabled || !list || col < 0 || row < 0 || col >= list->GetColCount() || row >= list->GetRowCount())
        return false;
    const std::int32_t value = list->GetCellValue(col, row);
    if (value == 0)
        return false;
    m_listItem = {m_listKind, value};
    m_listDragActive = true;
    if (value > 0 && (m_listKind == 1 || m_listKind == 2))
        m_model->ShowPlacementPossibilities(value, 2);
    Tabelle->setCursor(Qt::DragCopyCursor);
    Tabelle->Repaint();
    return true;
}

// Counterpart of DropOnCell for an item of the list, with DecideListDrop choosing the action. When
// nothing changed the grid is rebuilt but its current cell stays, since no grid cell was the
// source.
bool TSammelplan::DropListOnCell(int col, int row, const DropKeys& keys)
{
    if (!m_listDragActive)
        return false;
    const ListItem item = m_listItem;
    const TCellRef target = m_model->GetCellRef(col, row);
    bool changed = false;
    switch (DecideListDrop(*m_plan, keys, item, target)) {
    case ListDropAction::Refused:
        break;
    case ListDropAction::Couple:
        changed = CoupleDroppedUnit(*m_plan, target.entry, item.value);
        break;
    case ListDropAction::Place:
        changed = PlaceListEntry(*m_plan, item.value, target.slot, target.entity, target.kind);
        break;
    case ListDropAction::PlaceForAll:
        // Places the hour in the shown plans of the target's kind, not just in the plan that was
        // hit; slot and kind come from the target cell.
        changed = PlaceSpecialHourForAll(*m_plan, target.slot, target.kind, item.value, ShownEntities(target.kind));
        break;
    case ListDropAction::AssignRoom:
        changed = AssignRoomToTeacherAtSlot(*m_plan, target.slot, item.value, target.entity);
        break;
    }
    m_listDragActive = false;
    m_listPressed = nullptr;
    m_listItem = {};
    Tabelle->unsetCursor();
    m_model->ClearPossibilities();
    if (changed) {
        selectCell(target);
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    } else {
        m_model->BuildGrid();
        m_model->AdjustSizes();
        showMarks();
        Tabelle->Repaint();
    }
    UpdateUndoButton();
    return changed;
}

std::vector<std::pair<int, int>> TSammelplan::shownPlans() const
{
    std::vector<std::pair<int, int>> plans;
    const int lines = m_model->ausrichtung == 1 ? Tabelle->GetRowCount() : Tabelle->GetColCount();
    for (int line = 1; line < lines; ++line) {
        const auto header = m_model->DecodeHeader(line);
        if (header.first >= 1 && header.second >= 1)
            plans.push_back(header);
    }
    return plans;
}

// Filters shownPlans by kind and keeps its order: from (1,4), (2,7), (1,5) kind 1 gives 4, 5. A
// kind that is not shown gives an empty list.
std::vector<int> TSammelplan::ShownEntities(int kind) const
{
    std::vector<int> entities;
    for (const auto& [k, entity] : shownPlans())
        if (k == kind)
            entities.push_back(entity);
    return entities;
}

QMenu* TSammelplan::BuildListPopup(int code)
{
    const TCellRef active = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (active.slot < 1 || active.kind < 1) {
        ShowPlainMessage("Zuerst in der Tabelle eine Stunde aktivieren.");
        return nullptr;
    }
    // The kind comes from the list and the slot from the grid. Both are captured by value in the
    // action, so what it places is settled when the menu is built, even if the current cell
    // changes afterwards.
    const int kind = m_listKind;
    const int slot = active.slot;
    ListPopup->clear();
    QAction* forAll = ListPopup->addAction(editingQ(PlaceForAllCaption(*m_plan, kind, code, slot)));
    forAll->setObjectName("fuerallempClick");
    forAll->setEnabled(m_editingEnabled);
    connect(forAll, &QAction::triggered, this, [this, code, slot, kind] { PlaceSpecialHourForAllShown(code, slot, kind); });
    return ListPopup;
}

bool TSammelplan::PlaceSpecialHourForAllShown(int code, int slot, int kind)
{
    const bool placed = PlaceSpecialHourForAll(*m_plan, slot, kind, code, ShownEntities(kind));
    if (placed)
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    UpdateUndoButton();
    return placed;
}

// Mouse handling of both open-units lists: a press notes the place, a move starts the drag and the
// release drops it. Presses and moves with the left button are passed on, so the list's own
// handling still works.
bool TSammelplan::listMouseEvent(TFarbGrid_dyn* list, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        int col = 0, row = 0;
        if (!list->MouseToCell(at.x(), at.y(), col, row))
            return false;
        if (mouse->button() == Qt::RightButton) {
            const std::int32_t value = list->GetCellValue(col, row);
            // Special hours alone have a popup. The click on one counts as handled even when
            // BuildListPopup returned nullptr after its message.
            if (value < 0)
                if (QMenu* menu = BuildListPopup(value))
                    menu->popup(mouse->globalPosition().toPoint());
            return value < 0;
        }
        if (mouse->button() == Qt::LeftButton) {
            m_listPressed = list;
            m_listPressAt = at;
        }
        return false;
    }
    if (type == QEvent::MouseMove) {
        // The press must have been in this same list and the mouse must have left the spot:
        // pressed at (10,10), a move to (12,12) starts the drag. The item is looked up at the
        // point of the press, not where the mouse is now.
        if (m_listPressed == list && !m_listDragActive && (mouse->buttons() & Qt::LeftButton) &&
            std::abs(at.x() - m_listPressAt.x()) > 1 && std::abs(at.y() - m_listPressAt.y()) > 1) {
            int col = 0, row = 0;
            if (list->MouseToCell(m_listPressAt.x(), m_listPressAt.y(), col, row))
                StartListDrag(list, col, row);
        }
        return false;
    }
    // The release: over the grid it is the drop, elsewhere the drag ends.
    if (m_listDragActive) {
        // The release reaches the list that was pressed, even when the mouse is over the grid, so
        // the point is converted to the grid's viewport. The rectangle is tested first, as only a
        // point in the visible part of the grid counts as a drop.
        const QPoint inGrid = Tabelle->viewport()->mapFromGlobal(mouse->globalPosition().toPoint());
        int col = 0, row = 0;
        if (Tabelle->viewport()->rect().contains(inGrid) && Tabelle->MouseToCell(inGrid.x(), inGrid.y(), col, row)) {
            DropListOnCell(col, row, CurrentDropKeys());
            return true;
        }
        resetListDrag(true);
        return true;
    }
    m_listPressed = nullptr;
    return false;
}

// --- swap possibilities, substitutes, rooms, couplings ---

void TSammelplan::frameCell(int kind, int entity, int slot, Color colour, int width)
{
    // Changes frame colour and width and keeps the background, so it can be combined with
    // backgroundCell on the same cell in either order. A plan that is not shown is skipped.
    int col = 0, row = 0;
    if (!m_model->FindCell(kind, entity, slot, col, row))
        return;
    const TZellFarben look = Tabelle->GetCellColors(col, row);
    Tabelle->SetCellColors(col, row, static_cast<std::uint8_t>(width), colour, look.background, look.textColor);
}

void TSammelplan::backgroundCell(int kind, int entity, int slot, Color colour)
{
    // The counterpart of frameCell: only the background changes, a frame already drawn remains.
    int col = 0, row = 0;
    if (!m_model->FindCell(kind, entity, slot, col, row))
        return;
    const TZellFarben look = Tabelle->GetCellColors(col, row);
    Tabelle->SetCellColors(col, row, look.frameWidth, look.frameColor, colour, look.textColor);
}

// Takes the grid back to its plain state plus marks, the starting point for a new set of
// highlights. It does not repaint; the caller does so after adding its own colours.
void TSammelplan::resetHighlights()
{
    m_model->ClearPossibilities();
    m_model->BuildGrid();
    m_model->AdjustSizes();
    showMarks();
}

// Frames mean a lesson that would move, backgrounds the slot it could move to. With the current
// lesson at slot 3 and a possible partner at slot 7, the partner's other shown plans get a frame
// at 7 and the colour at 3.
void TSammelplan::ShowSwapPossibilities()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    // Assigned before the check, so SwapSlots() is replaced even when the current cell is no plan
    // cell.
    m_swapSlots = CollectSwapSlots(*m_plan, c.kind, c.entity, c.slot);
    if (!isPlanCell(c))
        return;
    resetHighlights();
    frameCell(c.kind, c.entity, c.slot, kSwapFrame, 2);
    const std::vector<std::pair<int, int>> plans = shownPlans();
    const Color swapColour = programState().Colors.pcTauschMoegl;
    // The lesson also stands in other plans, such as its teacher's; in the shown ones it is framed
    // too and the same target slots are coloured.
    if (c.entry > 0)
        for (const auto& [kind, entity] : plans)
            if (UnitBelongsToPlan(*m_plan, c.entry, kind, entity)) {
                frameCell(kind, entity, c.slot, kSwapFrame, 2);
                for (int j : m_swapSlots)
                    backgroundCell(kind, entity, j, swapColour);
            }
    for (int j : m_swapSlots) {
        backgroundCell(c.kind, c.entity, j, swapColour);
        const int v = GetEntityEntryAtSlot(*m_plan, static_cast<std::size_t>(j), c.kind, static_cast<std::size_t>(c.entity));
        // An empty slot or a special hour has no partner lesson that would have to move, so
        // colouring the slot is enough.
        if (v <= 0)
            continue;
        for (const auto& [kind, entity] : plans)
            if ((kind != c.kind || entity != c.entity) && UnitBelongsToPlan(*m_plan, v, kind, entity)) {
                frameCell(kind, entity, j, kSwapFrame, 2);
                backgroundCell(kind, entity, c.slot, swapColour);
            }
    }
    Tabelle->Repaint();
}

// First offers the free teachers for showing, then colours the coupling's slots. The second part
// runs after a No or without candidates too, so it also serves for the teachers already shown.
void TSammelplan::ShowSubstituteTeachers()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (!isPlanCell(c) || c.entry == 0)
        return;
    resetHighlights();
    // A room plan holds the teacher, so the unit is looked up by teacher and slot. The max keeps a
    // negative entry from turning into a huge index when it is cast to size_t.
    const int unit = c.kind == 3 ? GetTeacherUnitAt(*m_plan, static_cast<std::size_t>(std::max(0, c.entry)),
                                                   static_cast<std::size_t>(c.slot))
                                 : c.entry;
    const TAuswahlMenge candidates = FreeSubstituteTeachers(*m_plan, unit, m_model->selection(2));
    // The literals are split after \xE4 and \xFC because a hex escape takes in all hex digits that
    // follow; the f or b of the next word would become part of the character.
    if (!IsSetEmpty(candidates) &&
        ConfirmYesNo("Folgende in der Tabelle nicht angezeigte Lehrkr\xE4" "fte k\xF6nnten\r"
                     "den Unterricht kollisionsfrei \xFC" "bernehmen:\r" +
                     DescribeSelectionSet(*m_plan, EntityKind::Teachers, candidates) +
                     "\rSollen sie auch angezeigt werden?")) {
        // Saves the selection before it is widened. The Refresh afterwards rebuilds the grid with
        // the new plans, so the old column and row no longer hold and the cell is looked up again.
        m_model->SaveSelection();
        UniteSets(m_model->selection(2), candidates, m_model->selection(2));
        Refresh();
        int col = 0, row = 0;
        if (!m_model->FindCell(c.kind, c.entity, c.slot, col, row))
            return;
        selectCell(c);
    }
    // Without a unit there is no coupling to colour, but the cleared highlights still have to
    // reach the screen.
    if (unit <= 0) {
        Tabelle->Repaint();
        return;
    }
    // Lessons of the same coupling get one colour in class and teacher plans. The remaining
    // teacher cells show who is available: entry 0 gives the colour for free, a lesson outside the
    // coupling or a special hour the one for occupied. Room plans stay uncoloured, since their
    // entries are teachers and not units.
    for (int s : CouplingSlotsOfTeacher(*m_plan, unit))
        for (const auto& [kind, entity] : shownPlans()) {
            const int v = GetEntityEntryAtSlot(*m_plan, static_cast<std::size_t>(s), kind, static_cast<std::size_t>(entity));
            if (kind != 3 && v > 0 && AreInSameCoupling(*m_plan, static_cast<std::size_t>(v), static_cast<std::size_t>(unit)))
                backgroundCell(kind, entity, s, 0x00F0CAA6);
            else if (kind == 2)
                backgroundCell(kind, entity, s, v == 0 ? 0x00FFFF00 : 0x004763FF);
        }
    Tabelle->Repaint();
}

// The room window needs a unit and a teacher, and each kind of plan supplies them differently: a
// teacher plan is the teacher and holds the unit, a class plan holds the unit that names its
// teacher, and a room plan holds the teacher, through whom the unit is found.
void TSammelplan::ChangeRoomCurrent()
{
    const TCellRef c = m_model->GetCellRef(Tabelle->Col(), Tabelle->Row());
    if (!isPlanCell(c))
        return;
    int teacher = c.kind == 2 ? c.entity : 0;
    int entry = GetEntityEntryAtSlot(*m_plan, static_cast<std::size_t>(c.slot), c.kind, static_cast<std::size_t>(c.entity));
    if (c.kind == 3) {
        teacher = entry;
        entry = teacher > 0 ? GetTeacherUnitAt(*m_plan, static_cast<std::size_t>(teacher), static_cast<std::size_t>(c.slot)) : 0;
    } else if (c.kind == 1 && entry > 0) {
        teacher = m_plan->unit(static_cast<std::size_t>(entry))->Lehrer;
    }
    // Entries 0 and -1 get no room window; other negative entries go on.
    if (entry == 0 || entry == -1)
        return;
    ShowManualRoomWindow(this, *m_plan, entry, static_cast<std::size_t>(std::max(0, teacher)),
                         static_cast<std::size_t>(c.slot), TAuswahlMenge{}, true);
    // No result is taken from the window, so the grid is refreshed each time.
    Refresh();
    UpdateUndoButton();
}

// Replaces the selection by the classes and teachers found on the unit's coupling ring. The old
// selection is saved before the three sets are emptied; the room set stays empty.
void TSammelplan::ShowCouplingPlans(int unit)
{
    if (unit < 1 || !m_plan->unit(static_cast<std::size_t>(unit)))
        return;
    m_model->SaveSelection();
    for (int k = 1; k <= 3; ++k)
        m_model->selection(k) = TAuswahlMenge{};
    ForEachRingUnit(*m_plan, static_cast<std::size_t>(unit), [&](std::size_t u) {
        IncludeSetMember(m_plan->unit(u)->Klasse, m_model->selection(1));
        IncludeSetMember(m_plan->unit(u)->Lehrer, m_model->selection(2));
    });
    // Set without the refresh a user's change would cause, so the grid is built once, by the
    // Refresh below.
    SetAuswahlartQuiet(KLR, false);
    Refresh();
}

// With editing off the condition ends before DecoupleTeacherByDrop is called, so neither its
// question nor a change can come. False also means that nothing was refreshed.
bool TSammelplan::DecoupleUnitTeacher(int unit)
{
    if (!m_editingEnabled || !DecoupleTeacherByDrop(*m_plan, unit))
        return false;
    Refresh();
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    UpdateUndoButton();
    return true;
}

} // namespace korva
