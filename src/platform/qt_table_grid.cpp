/*
 * Answers the grid's questions from a table view: counts and texts come from its model, widths and
 * text measures from the view itself. Without a model the grid has no columns, rows or texts. A
 * width of -1 stands for a hidden column both when read and when set, so a saved width can be put
 * back as it was.
 */
#include "platform/qt_table_grid.h"

#include "platform/qt_text.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QTableView>

namespace platform {

int QtTableGrid::columnCount() const
{
    return m_view.model() ? m_view.model()->columnCount() : 0;
}

int QtTableGrid::rowCount() const
{
    return m_view.model() ? m_view.model()->rowCount() : 0;
}

std::string QtTableGrid::cellText(int column, int row) const
{
    const QAbstractItemModel* model = m_view.model();
    if (!model)
        return {};
    // The grid names the column first, the model the row.
    return fromQString(model->index(row, column).data(Qt::DisplayRole).toString());
}

int QtTableGrid::columnWidth(int column) const
{
    return m_view.isColumnHidden(column) ? -1 : m_view.columnWidth(column);
}

void QtTableGrid::setColumnWidth(int column, int width)
{
    if (width < 0) {
        m_view.hideColumn(column);
        return;
    }
    m_view.showColumn(column);
    m_view.setColumnWidth(column, width);
}

int QtTableGrid::clientWidth() const
{
    return m_view.viewport()->width();
}

int QtTableGrid::gridLineWidth() const
{
    return m_view.showGrid() ? 1 : 0;
}

int QtTableGrid::textWidth(std::string_view text) const
{
    return m_view.fontMetrics().horizontalAdvance(toQString(text));
}

} // namespace platform
