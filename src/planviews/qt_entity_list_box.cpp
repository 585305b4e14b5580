/*
 * Shows the lines of an EntityListModel in a list widget and keeps the current row the same on
 * both sides. linesChanged copies the model's texts and selection into the widget, while a row
 * chosen in the widget goes back through SetSelected. Colours, bold and italic are not copied: the
 * delegate asks the box for them by row number at each painting.
 */
#include "planviews/qt_entity_list_box.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace korva {

namespace {

class EntityLineDelegate final : public QStyledItemDelegate {
public:
    EntityLineDelegate(const TALLListBox& box, QObject* parent) : QStyledItemDelegate(parent), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int line = index.row();
        const EntityLineRecord r = m_box.Record(line);
        QRect rect = option.rect;
        painter->save();
        painter->fillRect(rect, platform::toQColor(r.background));
        QFont font = option.font;
        font.setBold(m_box.IsBoldLine(line));
        font.setItalic(m_box.IsItalicLine(line));
        painter->setFont(font);
        painter->setPen(platform::toQColor(r.text));
        // The baseline is measured with the bold or italic font just set, as its ascent can differ
        // from that of the option's font.
        painter->drawText(rect.left() + 1, rect.top() + 1 + QFontMetrics(font).ascent(), index.data().toString());
        painter->setBrush(Qt::NoBrush);
        painter->setPen(platform::toQColor(r.frame));
        for (int k = 0; k < r.frameWidth; ++k) {
            rect.adjust(k, k, -k, -k);
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
        // Uses option.rect, since `rect` may have shrunk in the loop above; the dotted line thus
        // runs along the cell's outer edge.
        if (option.state & QStyle::State_HasFocus) {
            QPen pen(option.palette.color(QPalette::Text));
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_box.ItemHeight());
        return size;
    }

private:
    const TALLListBox& m_box;
};

} // namespace

TALLListBox::TALLListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new EntityLineDelegate(*this, this));
    // The view may measure one row for all, which holds because sizeHint gives them the same
    // height.
    setUniformItemSizes(true);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) { SetSelected(row); });
    AdjustItemHeight();
}

void TALLListBox::AdjustItemHeight()
{
    m_itemHeight = std::max(QFontMetrics(font()).height(), 10);
    doItemsLayout();
}

void TALLListBox::linesChanged()
{
    // clear() and setCurrentRow() would otherwise emit currentRowChanged, and the handler would
    // overwrite the model's selection before it is read back below.
    const QSignalBlocker block(this);
    clear();
    for (const std::string& text : Texts())
        addItem(platform::toQString(text));
    setCurrentRow(Selected());
    // The hint separates its lines with carriage returns, the tooltip needs line feeds.
    setToolTip(platform::toQString(Hint()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    viewport()->update();
}

} // namespace korva
