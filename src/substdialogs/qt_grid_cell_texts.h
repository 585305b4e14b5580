#pragma once
// Texts of table cells and headers that a narrow column would cut: headers get the width their
// title needs, and a cell whose text does not fit its column shows the whole text as tooltip.
// Used by the day grids, the diagnosis, the changed last rooms and the statistics.

#include <QTableWidgetItem>

class QTableWidget;

namespace korva {

// A cell whose tooltip is its own text while the column is too narrow for it; a tooltip set
// on the cell stays as it is.
class WholeTextItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    QVariant data(int role) const override;
    QTableWidgetItem* clone() const override;
};

// The width the header of a column needs for its title; 0 without a title or a visible header.
int HeaderTextWidth(const QTableWidget& grid, int column);
// The width a cell needs for its text in its font, margins included.
int CellTextWidth(const QTableWidget& grid, const QTableWidgetItem& item);
// Whether the column of the cell is narrower than its text.
bool IsCellTextCut(const QTableWidget& grid, const QTableWidgetItem& item);
// Raises every column to what its title needs and, up to `cellLimit` pixels, to what its widest
// cell needs; columns already wider stay as they are.
void WidenColumnsToTexts(QTableWidget& grid, int cellLimit);
// Raises every column that is narrower than its title to the title's width.
void WidenColumnsToHeaders(QTableWidget& grid);
// From now on a column dragged narrower than its title springs back to the title's width.
void KeepColumnsAsWideAsHeaders(QTableWidget& grid);

} // namespace korva
