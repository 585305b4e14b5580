/*
 * Lays out and paints a list of names in columns inside a QMenu and turns a click or a key into a
 * choice. The menu itself holds a single QWidgetAction whose widget, ItemColumns, draws the list;
 * the QActions in m_items are not added to the menu, they carry the text and the triggered signal.
 * ItemColumns keeps one rectangle per entry of m_items under the same index, so a change of the
 * items or their breaks must be followed by relayout, which itemsChanged runs. A mouse release or
 * Enter ends in choose, which closes the menu and then reports the item.
 */
#include "planviews/qt_plan_popup_menu.h"

#include "platform/qt_text.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <algorithm>

namespace korva {

// The items drawn as menu items, column by column.
class TKNPopupmenu::ItemColumns final : public QWidget {
public:
    explicit ItemColumns(TKNPopupmenu& menu) : m_menu(menu)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Places the items top to bottom and starts a new column at a bar break. An item's width stays
    // 0 until its column is closed, because only then is the longest name of the column known.
    void relayout()
    {
        m_rects.clear();
        const QFontMetrics fm(font());
        int rowHeight = fm.height() + 6;
        int x = 0, y = 0, columnWidth = 0, height = 0;
        std::vector<int> columnItems;
        auto closeColumn = [&] {
            for (int i : columnItems)
                m_rects[i].setWidth(columnWidth);
            x += columnWidth + (columnItems.empty() ? 0 : ColumnGap);
            columnItems.clear();
            columnWidth = 0;
            y = 0;
        };
        m_rects.resize(m_menu.m_items.size());
        for (size_t i = 0; i < m_menu.m_items.size(); ++i) {
            if (m_menu.m_items[i].barBreak && !columnItems.empty())
                closeColumn();
            const QSize need = itemSize(m_menu.m_items[i].action->text(), fm);
            columnWidth = std::max(columnWidth, need.width());
            rowHeight = std::max(rowHeight, need.height());
            m_rects[i] = QRect(x, y, 0, rowHeight);
            columnItems.push_back(static_cast<int>(i));
            y += rowHeight;
            height = std::max(height, y);
        }
        // A closed column adds its width and one gap: columns 60 and 80 wide put x at 65 and then
        // at 150, and the size takes the last gap off again, which leaves 145.
        closeColumn();
        m_size = QSize(std::max(0, x - ColumnGap), height);
        m_hovered = -1;
        updateGeometry();
        resize(m_size);
        update();
    }

    QRect itemRect(int index) const
    {
        return index >= 0 && index < static_cast<int>(m_rects.size()) ? m_rects[index] : QRect();
    }

    QSize sizeHint() const override { return m_size; }
    int rowHeight() const { return m_rects.empty() ? 0 : m_rects.front().height(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Drawn plainly, so that a column is as wide as its longest name: the style's menu
        // items reserve room for check marks and shortcuts these lists never show.
        for (size_t i = 0; i < m_rects.size(); ++i) {
            const bool hovered = static_cast<int>(i) == m_hovered;
            if (hovered)
                p.fillRect(m_rects[i], palette().brush(QPalette::Highlight));
            p.setPen(palette().color(hovered ? QPalette::HighlightedText : QPalette::Text));
            p.drawText(m_rects[i].adjusted(ItemPadding / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       m_menu.m_items[i].action->text());
            if (m_menu.m_items[i].barBreak && i > 0) {
                // Three pixels left of the column, the middle of the gap of 5.
                const int x = m_rects[i].left() - ColumnGap / 2 - 1;
                p.setPen(palette().color(QPalette::Mid));
                p.drawLine(x, 0, x, height());
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override { hover(indexAt(event->position().toPoint())); }
    void leaveEvent(QEvent*) override { hover(-1); }
    // The release chooses, whichever button it belongs to. The gaps and the space below a short
    // column belong to no item and do nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int index = indexAt(event->position().toPoint());
        if (index >= 0)
            m_menu.choose(index);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const int count = static_cast<int>(m_rects.size());
        if (count == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        int index = m_hovered;
        switch (event->key()) {
        case Qt::Key_Down: index = index < 0 ? 0 : std::min(count - 1, index + 1); break;
        case Qt::Key_Up: index = index < 0 ? 0 : std::max(0, index - 1); break;
        // Goes to the nearest item in that direction that stands in another column at the same
        // height: in columns of 10, Right leads from item 3 to item 13. Where there is no such
        // item the highlight stays.
        case Qt::Key_Right:
        case Qt::Key_Left: {
            if (index < 0) {
                index = 0;
                break;
            }
            const QRect from = m_rects[index];
            const int step = event->key() == Qt::Key_Right ? 1 : -1;
            for (int i = index + step; i >= 0 && i < count; i += step)
                if (m_rects[i].left() != from.left() && m_rects[i].top() == from.top()) {
                    index = i;
                    break;
                }
            break;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (index >= 0)
                m_menu.choose(index);
            return;
        // Keys not handled here, such as Escape, are passed on, so that the menu can close itself.
        default: QWidget::keyPressEvent(event); return;
        }
        hover(index);
    }

private:
    static constexpr int ColumnGap = 5;
    static constexpr int ItemPadding = 16;

    QSize itemSize(const QString& text, const QFontMetrics& fm) const
    {
        return QSize(fm.horizontalAdvance(text) + ItemPadding, fm.height() + 6);
    }

    int indexAt(QPoint pos) const
    {
        for (size_t i = 0; i < m_rects.size(); ++i)
            if (m_rects[i].contains(pos))
                return static_cast<int>(i);
        return -1;
    }
    void hover(int index)
    {
        if (index != m_hovered) {
            m_hovered = index;
            update();
        }
    }

    TKNPopupmenu& m_menu;
    std::vector<QRect> m_rects;
    QSize m_size;
    int m_hovered = -1;
};

TKNPopupmenu::TKNPopupmenu(QWidget* parent) : QMenu(parent)
{
    m_columns = new ItemColumns(*this);
    m_area = new QWidgetAction(this);
    m_area->setDefaultWidget(m_columns);
    addAction(m_area);
    // The keys are handled in ItemColumns, so it needs the focus when the menu opens.
    connect(this, &QMenu::aboutToShow, this, [this] { m_columns->setFocus(); });
}

TKNPopupmenu::~TKNPopupmenu() = default;

QAction* TKNPopupmenu::Item(int index) const
{
    return index >= 0 && index < ItemCount() ? m_items[index].action : nullptr;
}

bool TKNPopupmenu::HasBarBreak(int index) const
{
    return index >= 0 && index < ItemCount() && m_items[index].barBreak;
}

// Breaks at 10 and 20 give item 9 column 0, item 10 column 1 and item 25 column 2. Counting begins
// at item 1 because a break on the first item opens no column.
int TKNPopupmenu::ColumnOf(int index) const
{
    int column = 0;
    for (int i = 1; i <= index && i < ItemCount(); ++i)
        if (m_items[i].barBreak)
            ++column;
    return column;
}

QRect TKNPopupmenu::ItemRect(int index) const
{
    return m_columns->itemRect(index);
}

QWidget* TKNPopupmenu::ItemArea() const
{
    return m_columns;
}

void TKNPopupmenu::ClearItems()
{
    while (!m_items.empty()) {
        delete m_items.back().action;
        m_items.pop_back();
    }
    itemsChanged();
}

// With 25 strings and a length of 10 the items 10 and 20 get a break, which makes columns of 10,
// 10 and 5. A length of 0, or one not below the number of strings, sets no break.
void TKNPopupmenu::FillFromList(const std::vector<std::string>& strings, std::uint16_t columnLength, bool clearFirst)
{
    if (clearFirst)
        ClearItems();
    if (strings.empty())
        return;
    for (const std::string& text : strings)
        m_items.push_back(Entry{new QAction(platform::toQString(text), this), false});
    // The breaks count from the menu's first item, as far as the number of strings given.
    if (columnLength != 0)
        for (size_t k = columnLength; k < strings.size(); k += columnLength)
            m_items[k].barBreak = true;
    // Only a menu of one list has columns of one length that fitting may change.
    m_columnLength = clearFirst ? columnLength : 0;
    itemsChanged();
}

// columnLength is a divisor and must not be 0; FitColumnsInto starts above a length it has
// checked.
void TKNPopupmenu::setColumnBreaks(std::size_t columnLength)
{
    for (std::size_t k = 0; k < m_items.size(); ++k)
        m_items[k].barBreak = k > 0 && k % columnLength == 0;
}

// Tries one length after another and lays the items out anew each time, so that the next test sees
// the new width. 100 names in columns of 20 need 5 columns, 4 from a length of 25 and 3 from 34.
// It stops when the width fits, when the names stand in one column or when a further row would
// exceed the height.
void TKNPopupmenu::FitColumnsInto(QSize available)
{
    if (m_columnLength == 0 || m_items.empty())
        return;
    // The menu's own frame and margins around the item area.
    const int frame = sizeHint().width() - m_columns->sizeHint().width();
    const int width = available.width() - std::max(frame, 0);
    const int rows = std::max(1, (available.height() - std::max(sizeHint().height() - m_columns->sizeHint().height(), 0)) /
                                     std::max(1, m_columns->rowHeight()));
    std::size_t length = m_columnLength;
    while (m_columns->sizeHint().width() > width && length < m_items.size() && static_cast<int>(length) < rows) {
        ++length;
        setColumnBreaks(length);
        m_columns->relayout();
    }
    itemsChanged();
}

void TKNPopupmenu::PopupFitted(QPoint globalPosition)
{
    const QScreen* screen = QGuiApplication::screenAt(globalPosition);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        FitColumnsInto(screen->availableGeometry().size());
    popup(globalPosition);
}

void TKNPopupmenu::itemsChanged()
{
    m_columns->relayout();
    // The menu caches its item sizes; a changed action makes it measure the area again.
    m_area->setText(QString::number(++m_generation));
}

void TKNPopupmenu::choose(int index)
{
    QAction* action = Item(index);
    if (!action)
        return;
    // The menu is closed before the action runs, so that a window opened by the handler does not
    // meet an open popup. Receivers of triggered hear of the choice before those of itemChosen.
    close();
    action->trigger();
    emit itemChosen(index);
}

} // namespace korva
