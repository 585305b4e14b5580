/*
 * Paints list rows in colours that come from the ColouredItemList base of the box, not from the
 * widget items. itemsChanged rebuilds the widget rows from a given index on, and the delegates
 * look up the colours by row number while painting, so widget rows and model indexes must stay
 * equal. The plain box also sets the height of its rows; the check list leaves that to the style
 * and keeps its marks in the widget items.
 */
#include "planviews/qt_coloured_list_boxes.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace korva {

namespace {

constexpr Color Red = 0x0000FF;

// drawRect with a one pixel pen covers one pixel more than the rectangle in each direction, hence
// the adjustment: a 100 x 16 cell is drawn as 99 x 15 and its frame ends on the cell's last
// pixels.
void frame(QPainter& painter, const QRect& r, Color color)
{
    painter.save();
    painter.setPen(platform::toQColor(color));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
}

void drawItemText(QPainter& painter, const QRect& r, const QString& text, const TItemColors& colors,
                  const QFontMetrics& metrics)
{
    painter.fillRect(r, platform::toQColor(colors.background));
    painter.setPen(platform::toQColor(colors.text));
    // drawText takes the baseline, not the top: with top 40 and ascent 12 the text stands on y =
    // 53.
    painter.drawText(r.left() + 1, r.top() + 1 + metrics.ascent(), text);
}

// Holds references into the list box that owns it, so a height set later by AdjustItemHeight takes
// effect without a new delegate.
class ListDelegate final : public QStyledItemDelegate {
public:
    ListDelegate(const ColouredItemList& items, const int& itemHeight, QObject* parent)
        : QStyledItemDelegate(parent), m_items(items), m_itemHeight(itemHeight)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TItemColors colors = m_items.ItemColors(index.row());
        drawItemText(*painter, option.rect, index.data().toString(), colors, option.fontMetrics);
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            frame(*painter, option.rect, Red);
        // Drawn last on the same pixels, so an item's own frame covers the red one of a selected
        // or focused row.
        if (colors.frameFlag)
            frame(*painter, option.rect, colors.frame);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_itemHeight);
        return size;
    }

private:
    const ColouredItemList& m_items;
    const int& m_itemHeight;
};

class CheckListDelegate final : public QStyledItemDelegate {
public:
    CheckListDelegate(const ColouredItemList& items, QObject* parent) : QStyledItemDelegate(parent), m_items(items) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The check box as the style draws it, then the item's own colours beside it.
        QStyleOptionViewItem check = option;
        initStyleOption(&check, index);
        // Without its text the style paints just the box and the row; the text follows below in
        // the item's colours.
        check.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &check, painter, widget);
        QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &check, widget);
        // The text was cleared for the style, so the rectangle is stretched to the row's right
        // edge rather than relying on a width measured for no text.
        textRect.setRight(option.rect.right());
        const TItemColors colors = m_items.ItemColors(index.row());
        drawItemText(*painter, textRect, index.data().toString(), colors, option.fontMetrics);
        if (option.state & QStyle::State_HasFocus)
            frame(*painter, textRect, Red);
    }

private:
    const ColouredItemList& m_items;
};

// Drops the rows from `first` on and appends them anew from the model. With 5 rows, `first` 2 and
// 4 model items, rows 4, 3 and 2 go and items 2 and 3 are added. The rows before `first` must
// already match the model; a negative `first` rebuilds the whole list. takeItem gives up
// ownership, hence the delete.
void syncItems(QListWidget& list, const ColouredItemList& items, int first, bool checkable)
{
    first = std::max(0, first);
    while (list.count() > first)
        delete list.takeItem(list.count() - 1);
    for (int i = first; i < items.Count(); ++i) {
        auto* item = new QListWidgetItem(platform::toQString(items.Text(i)));
        if (checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        list.addItem(item);
    }
    // Colours are not part of the widget items, so a change of colour alone would not make Qt
    // repaint the kept rows.
    list.viewport()->update();
}

} // namespace

TFListbox::TFListbox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new ListDelegate(*this, m_itemHeight, this));
    setUniformItemSizes(true);
    AdjustItemHeight();
}

void TFListbox::AdjustItemHeight()
{
    // A font height of 7 gives 10, one of 15 stays 15. The layout afterwards makes the view ask
    // the delegate for the size again.
    m_itemHeight = std::max(QFontMetrics(font()).height(), 10);
    doItemsLayout();
}

void TFListbox::itemsChanged(int first)
{
    syncItems(*this, *this, first, false);
}

TFCheckListbox::TFCheckListbox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CheckListDelegate(*this, this));
}

bool TFCheckListbox::Checked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TFCheckListbox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem* it = item(index))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TFCheckListbox::itemsChanged(int first)
{
    // Items before `first` stay as they are, with their check marks.
    std::vector<bool> checks;
    for (int i = 0; i < count(); ++i)
        checks.push_back(Checked(i));
    syncItems(*this, *this, first, true);
    for (int i = 0; i < std::min<int>(first, static_cast<int>(checks.size())); ++i)
        SetChecked(i, checks[static_cast<std::size_t>(i)]);
}

} // namespace korva
