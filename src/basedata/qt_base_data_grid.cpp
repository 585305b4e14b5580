/*
 * Shows a BaseDataSheet as a table and carries typing, cursor moves and row drags back to it.
 * Typed text goes to the sheet as a pending cell; selectCell then commits it or refuses, and after
 * a refusal the cursor returns to that cell with its editor open. Sheet rows include the captions
 * as row 0, so grid row r is sheet row r + 1, while columns are the same in both. m_filling keeps
 * the grid's own writes from being taken for typing, and m_moving keeps the jump back to a refused
 * cell from being handled as a new move.
 */
#include "basedata/qt_base_data_grid.h"

#include "basedata/base_data_sheet_model.h"
#include "basedata/qt_move_panel.h"

#include "plandata/message_boxes.h"

#include "platform/qt_colors.h"
#include "platform/qt_column_widths.h"
#include "platform/qt_text.h"

#include <QAbstractItemDelegate>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace korva {

namespace {

// The inline editor of a sheet cell: "|" never reaches a short name.
class SheetCellDelegate final : public QStyledItemDelegate {
public:
    // The grid is also the parent, so Qt deletes the delegate with it and the stored reference
    // does not outlive the grid.
    SheetCellDelegate(BaseDataGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const CellDecoration d = m_grid.sheet().cellDecoration(index.row() + 1, index.column());
        // With a 1-pixel pen drawRect covers one pixel more than the rectangle's width and height.
        // A cell of 50 by 20 is therefore framed with 49 by 19, which keeps the right and lower
        // edge inside it.
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::black, 1));
        if (d.lineRight)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (d.lineBelow)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        // A protected cell shows its own colour even if it is marked as well. The exchange frame
        // is drawn afterwards, two lines thick, and covers either.
        if (d.protectedFrame || d.markedFrame) {
            painter->setPen(QPen(d.protectedFrame ? QColor(0x00, 0x80, 0x80) : QColor(Qt::magenta), 1));
            painter->drawRect(r);
        }
        if (d.exchangeFrame) {
            painter->setPen(QPen(Qt::red, 1));
            painter->drawRect(r);
            painter->drawRect(r.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Noted before the base class sees the key, because that is what closes the editor;
            // editorClosed needs the flag to tell Enter from other ways of closing.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                m_grid.markEnter();
            for (QChar c : key->text()) {
                // An empty message means the character is allowed. Returning true after a warning
                // drops the whole key press, so the editor never receives it.
                const std::string refused =
                    m_grid.sheet().refusedCharacterMessage(m_grid.currentColumn(), platform::fromQString(QString(c))[0]);
                if (!refused.empty()) {
                    ShowWarning(refused);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    BaseDataGrid& m_grid;
};

} // namespace

BaseDataGrid::BaseDataGrid(BaseDataSheet& sheet, ColumnSettings& columns, QWidget* parent)
    : QTableWidget(parent), m_sheet(sheet), m_columns(columns)
{
    horizontalHeader()->setHighlightSections(false);
    // The stored widths go down to 3 pixels; the header must not widen them on its own.
    horizontalHeader()->setMinimumSectionSize(3);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setItemDelegate(new SheetCellDelegate(*this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    // itemChanged also fires when the program writes a cell. Without the flag each fill would come
    // back to the sheet as typed text.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        m_sheet.setEditText(item->row() + 1, item->column(), platform::fromQString(item->text()));
    });
    connect(this, &QTableWidget::currentCellChanged, this, &BaseDataGrid::currentMoved);
    // A press on a row number becomes a drag once it has lasted half a second, so that a plain
    // click never moves an entry.
    m_movePanel = new MovePanel(*this);
    connect(m_movePanel, &MovePanel::dragStarted, this, [this] { emit dragStateChanged(true); });
    connect(m_movePanel, &MovePanel::dragEnded, this, [this] { emit dragStateChanged(false); });
    // Bound to the delegate set above, so this must come after setItemDelegate; another delegate
    // set later would need its own connection.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) { editorClosed(editor, hint); });
}

// Row 0 of the sheet (the captions) is the grid's header; grid row r shows sheet row r + 1.
void BaseDataGrid::fill()
{
    // The blocker silences the grid's signals for outside listeners too, while the flag stops its
    // own handlers. The flag must be cleared again at the end, or typing and cursor moves would be
    // ignored from then on.
    m_filling = true;
    const QSignalBlocker block(this);
    const int columns = m_sheet.columnCount();
    setColumnCount(columns);
    // The sheet counts its caption row: 11 sheet rows give 10 grid rows.
    setRowCount(m_sheet.rowCount() - 1);
    QStringList headers;
    for (int c = 0; c < columns; ++c) {
        headers << platform::toQString(m_sheet.cellText(0, c));
    }
    setHorizontalHeaderLabels(headers);
    const auto block2 = m_columns.block(m_sheet.sheet());
    for (int c = 0; c < columns; ++c) {
        if (QTableWidgetItem* header = horizontalHeaderItem(c))
            header->setToolTip(platform::toQString(m_sheet.hintOfColumn(c)));
        // Widths are stored by column definition, not by the position shown, so the index has to
        // be translated. A stored width below 3 is shown as 3.
        const int d = m_columns.definitionOfColumn(m_sheet.sheet(), c);
        setColumnWidth(c, std::max(3, block2[static_cast<std::size_t>(d)].width));
    }
    for (int r = 1; r < m_sheet.rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            setCellText(r, c);
    // A column widened only for its header and texts keeps its stored width in the settings.
    m_settingWidths.assign(static_cast<std::size_t>(columns), 0);
    m_shownWidths.assign(static_cast<std::size_t>(columns), 0);
    // Must be read before the columns are widened. With a stored width of 40 and texts needing 65,
    // the setting stays 40 and the shown width becomes 65; storeWidths then finds 65 unchanged and
    // writes 40. If the planner drags the column to 80, it writes 80.
    for (int c = 0; c < columns; ++c)
        m_settingWidths[static_cast<std::size_t>(c)] = m_shownWidths[static_cast<std::size_t>(c)] = columnWidth(c);
    widenToTexts();
    m_filling = false;
}

// Takes a sheet row. Callers must have set m_filling or blocked the signals, because setting text
// or flags reports an item change.
void BaseDataGrid::setCellText(int row, int column)
{
    QTableWidgetItem* item = this->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem();
        setItem(row - 1, column, item);
    }
    item->setText(platform::toQString(m_sheet.cellText(row, column)));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_sheet.canEdit(row, column))
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // The real row header is hidden, so column 0 is coloured like a button to stand in for it.
    if (column == 0)
        item->setBackground(palette().button());
    else if (m_sheet.keyOfColumn(column) == 'c') {
        // 0 stands for no colour; the empty brush then removes a colour shown before.
        const std::uint32_t colour = m_sheet.rowColour(row);
        item->setBackground(colour ? QBrush(platform::toQColor(colour)) : QBrush());
    }
}

// Rows outside the sheet or the grid are ignored. Callers can thus pass currentRow() + 1 without a
// test: with no current cell that is 0.
void BaseDataGrid::refillRow(int row)
{
    if (row < 1 || row >= m_sheet.rowCount() || row - 1 >= rowCount())
        return;
    m_filling = true;
    {
        const QSignalBlocker block(this);
        for (int c = 0; c < columnCount(); ++c)
            setCellText(row, c);
    }
    widenToTexts();
    m_filling = false;
}

void BaseDataGrid::widenToTexts()
{
    // The widths before widening show which columns the planner has changed. Such a column no
    // longer equals its m_shownWidths entry and is left out of the update, so storeWidths still
    // sees the difference.
    std::vector<int> before(static_cast<std::size_t>(columnCount()));
    for (int c = 0; c < columnCount(); ++c)
        before[static_cast<std::size_t>(c)] = columnWidth(c);
    platform::WidenColumnsToContents(*this);
    // A width the planner has not changed follows the texts and is not stored.
    for (std::size_t k = 0; k < before.size() && k < m_shownWidths.size(); ++k)
        if (before[k] == m_shownWidths[k])
            m_shownWidths[k] = columnWidth(static_cast<int>(k));
}

void BaseDataGrid::refresh()
{
    const int row = currentRow(), column = currentColumn();
    // takeFullRefill() stands first so that it is called on every refresh, even when the sizes
    // differ too.
    if (m_sheet.takeFullRefill() || rowCount() != m_sheet.rowCount() - 1 || columnCount() != m_sheet.columnCount()) {
        fill();
        const QSignalBlocker block(this);
        // The cursor is kept inside a table that has shrunk: grid row 9 becomes 7 when 8 rows are
        // left. Signals are blocked so that this does not count as a move and commit something.
        setCurrentCell(std::min(row, rowCount() - 1), std::max(column, 0));
    } else {
        // After a move the committed cell is usually in the row just left, so that row and the
        // current one are both rewritten.
        refillRow(m_sheet.lastCommittedRow());
        refillRow(row + 1);
    }
}

void BaseDataGrid::storeWidths()
{
    auto block = m_columns.block(m_sheet.sheet());
    for (int c = 0; c < columnCount(); ++c) {
        const int d = m_columns.definitionOfColumn(m_sheet.sheet(), c);
        const auto k = static_cast<std::size_t>(c);
        const bool unchanged = k < m_shownWidths.size() && columnWidth(c) == m_shownWidths[k];
        // The index test covers a grid that has not been filled yet; its column widths are stored
        // as they are.
        block[static_cast<std::size_t>(d)].width = std::max(3, unchanged ? m_settingWidths[k] : columnWidth(c));
    }
}

// False means that the cell was refused and is open for correction, so a caller must give up its
// command.
bool BaseDataGrid::commitPending()
{
    // The open editor is emptied into the item first, which passes the text to the sheet through
    // itemChanged. Only then can selectCell below judge what was typed.
    if (state() == QAbstractItemView::EditingState)
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    // Selecting the caption corner leaves every data cell, which makes the sheet commit the
    // pending one without moving the grid's cursor.
    const bool allowed = m_sheet.selectCell(0, 0);
    if (!allowed) {
        // The refused cell keeps the cursor, with its editor open for the correction.
        const QSignalBlocker block(this);
        setCurrentCell(m_sheet.pendingRow() - 1, m_sheet.pendingColumn());
        if (QTableWidgetItem* item = currentItem(); item && (item->flags() & Qt::ItemIsEditable))
            editItem(item);
        return false;
    }
    refresh();
    return true;
}

void BaseDataGrid::afterCommit()
{
    refresh();
    emit committed();
}

void BaseDataGrid::currentMoved(int row, int column, int previousRow, int previousColumn)
{
    if (m_moving || m_filling)
        return;
    const bool allowed = m_sheet.selectCell(column, row + 1);
    if (!allowed) {
        // The refused cell keeps the cursor, with the typed text open for correction.
        m_moving = true;
        const int pendingRow = m_sheet.pendingRow() - 1, pendingColumn = m_sheet.pendingColumn();
        // Without a pending cell pendingRow() - 1 is negative, and the cursor goes back to where
        // it came from.
        setCurrentCell(pendingRow >= 0 ? pendingRow : previousRow, pendingRow >= 0 ? pendingColumn : previousColumn);
        m_moving = false;
        if (QTableWidgetItem* item = currentItem(); item && (item->flags() & Qt::ItemIsEditable))
            editItem(item);
        return;
    }
    afterCommit();
    if (currentColumn() >= 0)
        emit hintChanged(platform::toQString(m_sheet.hintOfColumn(currentColumn())));
}

void BaseDataGrid::editorClosed(QWidget*, int hint)
{
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Escape: the typed text goes and the row shows the record again.
        m_sheet.discardPendingCell();
        refillRow(currentRow() + 1);
        return;
    }
    // Only Enter commits here; a move of the cursor commits through currentMoved.
    if (hint != QAbstractItemDelegate::SubmitModelCache || !m_enter)
        return;
    m_enter = false;
    // Enter commits at once and goes on to the next row's first column.
    const int row = currentRow();
    // Selecting the same cell again makes the sheet commit it. On refusal the cursor has not
    // moved, so only the editor needs reopening.
    if (!m_sheet.selectCell(currentColumn(), row + 1)) {
        if (QTableWidgetItem* item = currentItem())
            editItem(item);
        return;
    }
    afterCommit();
    // Column 1 is the first after the row numbers. In the last row the cursor stays where it is.
    if (row + 1 < rowCount())
        setCurrentCell(row + 1, 1);
}

void BaseDataGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        const int row = currentRow() + 1, column = currentColumn();
        // Delete is used up even when the cell cannot be cleared, so the base class does not see
        // it.
        if (m_sheet.canClear(row, column)) {
            if (QTableWidgetItem* item = currentItem()) {
                // The flag keeps itemChanged from passing the empty text on, and the call below
                // does so once. The cleared cell is only pending: it is committed when the cursor
                // leaves it or on Enter.
                m_filling = true;
                item->setText(QString());
                m_filling = false;
                m_sheet.setEditText(row, column, {});
                if (item->flags() & Qt::ItemIsEditable)
                    editItem(item);
            }
        }
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void BaseDataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A cell that cannot be edited only reports the double click. For the others the base class
    // handles it first and the signal follows. The item pointer relies on fill() having created an
    // item for each cell.
    if (index.isValid() && !(itemFromIndex(index)->flags() & Qt::ItemIsEditable)) {
        emit cellDoubleClickedOnSheet(index.row() + 1, index.column());
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit cellDoubleClickedOnSheet(index.row() + 1, index.column());
}

void BaseDataGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_dragRow = 0;
    m_movePanel->cancel();
    // Only a left press on the number of a row with a short name can start a drag or a row click.
    // In other cases m_dragRow stays 0.
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 0 && m_sheet.rowHasShortName(index.row() + 1)) {
        m_dragRow = index.row() + 1;
        const int key = m_sheet.columnOfKey('k');
        m_movePanel->press(platform::toQString(m_sheet.cellText(m_dragRow, key > 0 ? key : 0)), {});
        // Placed once the panel has the name's width.
        m_movePanel->moveTo(panelCentre(m_dragRow));
    }
    QTableWidget::mousePressEvent(event);
}

// The moved entry goes in front of the row under the point half a row below the mouse; 0 for
// the header.
int BaseDataGrid::dropRow(QPoint at) const
{
    // With rows 20 pixels high and no scrolling, a mouse at y = 25 is taken as 35 and gives sheet
    // row 2, while y = 32 becomes 52 - 10 = 42 and gives row 3. Below the last row the last one is
    // the target.
    const int y = at.y() + verticalHeader()->defaultSectionSize() / 2;
    if (y < 0)
        return 0;
    const int row = rowAt(y);
    return row >= 0 ? row + 1 : rowCount();
}

// The panel stands on the upper edge of the target row, where the entry would be put.
QPoint BaseDataGrid::panelCentre(int row) const
{
    // Half the panel's width plus 2 puts its left edge 2 pixels inside the grid.
    return {m_movePanel->panel()->width() / 2 + 2, rowViewportPosition(row - 1)};
}

void BaseDataGrid::mouseMoveEvent(QMouseEvent* event)
{
    // While a row number is pressed the cursor stays where it is: no cell is committed on the
    // way to the target.
    if (!m_movePanel->isPressed()) {
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    if (!m_movePanel->isDragging())
        return;
    const int target = dropRow(event->position().toPoint());
    if (target < 1)
        return;
    m_movePanel->moveTo(panelCentre(target));
    // Near the edges the grid scrolls on by a row, so that every row can be reached.
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int top = m_movePanel->panel()->y();
    QScrollBar* bar = verticalScrollBar();
    // With a row height of 20 and a viewport of 200, scrolling starts above 20 and below 160. It
    // happens on mouse moves only, one step for each.
    if (top < rowHeight && bar->value() > 0)
        bar->setValue(bar->value() - 1);
    else if (top > viewport()->height() - 2 * rowHeight && target < rowCount())
        bar->setValue(bar->value() + 1);
}

void BaseDataGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int source = m_dragRow;
    m_dragRow = 0;
    // Read before release(), which ends the press; the value is needed below to tell a plain click
    // from a drag that came to nothing.
    const bool dragging = m_movePanel->isDragging();
    const bool dropped = m_movePanel->release();
    QTableWidget::mouseReleaseEvent(event);
    if (!dropped) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A click counts only if the button is let go on the number cell where it was pressed.
        if (!dragging && source > 0 && index.isValid() && index.column() == 0 && index.row() + 1 == source)
            emit rowNumberClicked(source);
        return;
    }
    const int target = dropRow(event->position().toPoint());
    // The pending cell is tied to a row, so it has to be committed before rows change places. If
    // it is refused the entry is not moved.
    if (target > 0 && commitPending() && m_sheet.moveRow(source, target)) {
        refresh();
        setCurrentCell(target - 1, 1);
    }
}

void BaseDataGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        emit contextMenuOnSheet(index.row() + 1, index.column(), event->globalPos());
}

} // namespace korva
