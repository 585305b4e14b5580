#include "platform/qt_column_widths.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The widest line of a text in the font, as the item views lay it out. The text is laid out in
// fractions of a pixel and its laid-out line may be a pixel wider than the font's advance: a
// width short of it makes a wrapping cell break its text onto a second line that the row cuts.
int widestLine(const QFont& font, const QString& text)
{
    qreal widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(line, font);
        layout.beginLayout();
        for (QTextLine laid = layout.createLine(); laid.isValid(); laid = layout.createLine()) {
            laid.setLineWidth(1e6);
            widest = std::max(widest, laid.naturalTextWidth());
        }
        layout.endLayout();
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
    }
    return static_cast<int>(std::ceil(widest));
}

} // namespace

int HeaderTextWidth(const QTableView& view, int column)
{
    const QHeaderView* header = view.horizontalHeader();
    const QAbstractItemModel* model = view.model();
    if (!model || !header || header->isHidden())
        return 0;
    const QString text = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.trimmed().isEmpty())
        return 0;
    QFont font = header->font();
    if (const QVariant f = model->headerData(column, Qt::Horizontal, Qt::FontRole); f.isValid())
        font = qvariant_cast<QFont>(f);
    // The header draws its text inside a margin on either side, the sort mark beside it, and a
    // line between sections; the style's own hint may ask for more.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int sortMark = header->isSortIndicatorShown() ? 2 * margin + 8 : 0;
    return std::max(header->sectionSizeHint(column), widestLine(font, text) + 2 * margin + sortMark + 2);
}

int CellTextWidth(const QTableView& view, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    QFont font = view.font();
    if (const QVariant f = index.data(Qt::FontRole); f.isValid())
        font = qvariant_cast<QFont>(f);
    const QFontMetrics metrics(font);
    const int textWidth = widestLine(font, text);
    // The delegate leaves this margin on either side of the text.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    int others = 0;
    if (index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid())
        others = std::max(0, view.sizeHintForIndex(index).width() - metrics.horizontalAdvance(text) - 2 * margin);
    // The grid line takes a pixel of the column.
    return textWidth + 2 * margin + others + (view.showGrid() ? 1 : 0);
}

void WidenColumnsToHeaders(QTableView& view)
{
    if (!view.model())
        return;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        if (const int need = HeaderTextWidth(view, c); !view.isColumnHidden(c) && need > view.columnWidth(c))
            view.setColumnWidth(c, need);
}

void WidenColumnsToContents(QTableView& view, int cellLimit)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    const QModelIndex root = view.rootIndex();
    for (int c = 0; c < model->columnCount(root); ++c) {
        if (view.isColumnHidden(c))
            continue;
        int need = HeaderTextWidth(view, c);
        for (int r = 0; r < model->rowCount(root); ++r) {
            const QModelIndex index = model->index(r, c, root);
            // A cell spanning several columns shares their widths; a widget in it draws itself.
            if (view.columnSpan(r, c) > 1 || view.indexWidget(index))
                continue;
            need = std::max(need, std::min(cellLimit, CellTextWidth(view, index)));
        }
        if (need > view.columnWidth(c))
            view.setColumnWidth(c, need);
    }
}

} // namespace platform
