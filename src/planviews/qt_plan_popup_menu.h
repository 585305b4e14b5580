#pragma once
// A popup menu filled from a list of names, laid out in columns of a fixed length, for picking
// a class, teacher, room or slot out of a long list. The caller connects each item after
// filling (an item's index is its position in the list) and pops the menu up itself.

#include <QMenu>

#include <cstdint>
#include <string>
#include <vector>

class QWidgetAction;

namespace korva {

class TKNPopupmenu : public QMenu {
    Q_OBJECT
public:
    explicit TKNPopupmenu(QWidget* parent = nullptr);
    ~TKNPopupmenu() override;

    // Deletes the items, always the last one, until none are left.
    void ClearItems();
    // Appends one item per string (Windows-1252) in list order; with a column length n above 0
    // the items at n, 2n, ... below the number of strings start a new column.
    void FillFromList(const std::vector<std::string>& strings, std::uint16_t columnLength, bool clearFirst);
    // Lengthens the columns of the last list filled until they fit the width, as long as they
    // fit the height: a long list keeps its columns but never runs off the screen unreachable.
    void FitColumnsInto(QSize available);
    // Pops the menu up at the position with its columns fitted to the screen there.
    void PopupFitted(QPoint globalPosition);

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    QAction* Item(int index) const;
    bool HasBarBreak(int index) const;
    // Column of an item: every bar break up to it starts a new one.
    int ColumnOf(int index) const;
    // Where an item is drawn inside the item area.
    QRect ItemRect(int index) const;
    QWidget* ItemArea() const;

signals:
    void itemChosen(int index);

private:
    class ItemColumns;
    friend class ItemColumns;
    void choose(int index);
    void itemsChanged();

    struct Entry {
        QAction* action;
        bool barBreak;
    };
    void setColumnBreaks(std::size_t columnLength);

    std::vector<Entry> m_items;
    std::size_t m_columnLength = 0;
    ItemColumns* m_columns = nullptr;
    QWidgetAction* m_area = nullptr;
    int m_generation = 0;
};

} // namespace korva
