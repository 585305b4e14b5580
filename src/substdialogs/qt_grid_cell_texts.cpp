/*
 * Joins the grid cells of this program to the platform's column measuring. A cell compares the
 * width its text needs with its column when the tooltip is asked for, so the answer follows later
 * changes of the column's width, and the widening functions raise columns through the same
 * platform helpers.
 */
#include "substdialogs/qt_grid_cell_texts.h"

#include "platform/qt_column_widths.h"

#include <QHeaderView>
#include <QTableWidget>


namespace korva {

QVariant WholeTextItem::data(int role) const
{
    if (role == Qt::ToolTipRole) {
        const QVariant own = QTableWidgetItem::data(role);
        if (own.isValid() && !own.toString().isEmpty())
            return own;
        // An empty answer shows no tooltip, so a text that fits is not repeated.
        if (const QTableWidget* grid = tableWidget(); grid && IsCellTextCut(*grid, *this))
            return text();
        return {};
    }
    return QTableWidgetItem::data(role);
}

// QTableWidget copies items through clone(); the base version would return a plain item without
// this tooltip.
QTableWidgetItem* WholeTextItem::clone() const
{
    return new WholeTextItem(*this);
}

int HeaderTextWidth(const QTableWidget& grid, int column)
{
    // A column without a title item shows only its number, which needs no room of its own.
    const QTableWidgetItem* title = grid.horizontalHeaderItem(column);
    return title ? platform::HeaderTextWidth(grid, column) : 0;
}

int CellTextWidth(const QTableWidget& grid, const QTableWidgetItem& item)
{
    return platform::CellTextWidth(grid, grid.model()->index(item.row(), item.column()));
}

bool IsCellTextCut(const QTableWidget& grid, const QTableWidgetItem& item)
{
    const int column = item.column();
    // An item outside a grid reports column -1, which has no width to compare.
    return column >= 0 && !item.text().trimmed().isEmpty() && CellTextWidth(grid, item) > grid.columnWidth(column);
}

void WidenColumnsToTexts(QTableWidget& grid, int cellLimit)
{
    platform::WidenColumnsToContents(grid, cellLimit);
}

void WidenColumnsToHeaders(QTableWidget& grid)
{
    platform::WidenColumnsToHeaders(grid);
}

void KeepColumnsAsWideAsHeaders(QTableWidget& grid)
{
    QObject::connect(grid.horizontalHeader(), &QHeaderView::sectionResized, &grid,
                     [&grid](int column, int, int size) {
                         // A hidden column has no width to keep.
                         const int need = HeaderTextWidth(grid, column);
                         // Setting the width emits sectionResized again. With a need of 80, a drag
                         // to 50 sets 80, and the second call ends because 80 is not below 80.
                         if (size > 0 && size < need)
                             grid.setColumnWidth(column, need);
                     });
}

} // namespace korva
