#include "substdialogs/qt_grid_cell_texts.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace korva {

namespace {

// The margin the item delegate leaves on either side of a cell's text.
int cellTextMargin(const QTableWidget& grid)
{
    return grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
}

} // namespace

QVariant WholeTextItem::data(int role) const
{
    if (role == Qt::ToolTipRole) {
        const QVariant own = QTableWidgetItem::data(role);
        if (own.isValid() && !own.toString().isEmpty())
            return own;
        if (const QTableWidget* grid = tableWidget(); grid && IsCellTextCut(*grid, *this))
            return text();
        return {};
    }
    return QTableWidgetItem::data(role);
}

QTableWidgetItem* WholeTextItem::clone() const
{
    return new WholeTextItem(*this);
}

int HeaderTextWidth(const QTableWidget& grid, int column)
{
    const QHeaderView* header = grid.horizontalHeader();
    const QTableWidgetItem* title = grid.horizontalHeaderItem(column);
    if (header->isHidden() || !title || title->text().trimmed().isEmpty())
        return 0;
    return std::max(0, header->sectionSizeHint(column));
}

int CellTextWidth(const QTableWidget& grid, const QTableWidgetItem& item)
{
    const QString text = item.text();
    if (text.isEmpty())
        return 0;
    const QVariant font = item.data(Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? qvariant_cast<QFont>(font) : grid.font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The grid line takes a pixel of the column.
    return widest + 2 * cellTextMargin(grid) + (grid.showGrid() ? 1 : 0);
}

bool IsCellTextCut(const QTableWidget& grid, const QTableWidgetItem& item)
{
    const int column = item.column();
    return column >= 0 && !item.text().trimmed().isEmpty() && CellTextWidth(grid, item) > grid.columnWidth(column);
}

void WidenColumnsToTexts(QTableWidget& grid, int cellLimit)
{
    for (int c = 0; c < grid.columnCount(); ++c) {
        int need = HeaderTextWidth(grid, c);
        for (int r = 0; r < grid.rowCount(); ++r)
            if (const QTableWidgetItem* item = grid.item(r, c))
                need = std::max(need, std::min(cellLimit, CellTextWidth(grid, *item)));
        if (need > grid.columnWidth(c) && !grid.isColumnHidden(c))
            grid.setColumnWidth(c, need);
    }
}

void WidenColumnsToHeaders(QTableWidget& grid)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        if (const int need = HeaderTextWidth(grid, c); need > grid.columnWidth(c) && !grid.isColumnHidden(c))
            grid.setColumnWidth(c, need);
}

void KeepColumnsAsWideAsHeaders(QTableWidget& grid)
{
    QObject::connect(grid.horizontalHeader(), &QHeaderView::sectionResized, &grid,
                     [&grid](int column, int, int size) {
                         // A hidden column has no width to keep.
                         const int need = HeaderTextWidth(grid, column);
                         if (size > 0 && size < need)
                             grid.setColumnWidth(column, need);
                     });
}

} // namespace korva
