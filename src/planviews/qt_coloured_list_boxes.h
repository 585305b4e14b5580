#pragma once
// `TFListbox` and `TFCheckListbox`: list boxes whose items each carry their own colours and
// an integer tag (ColouredItemList). They know nothing of the plan.

#include "planviews/coloured_list_boxes_model.h"

#include <QListWidget>

namespace korva {

class TFListbox : public QListWidget, public ColouredItemList {
    Q_OBJECT
public:
    explicit TFListbox(QWidget* parent = nullptr);

    // Item height: the text height of "Xg" in the control's font, at least 10.
    void AdjustItemHeight();
    int ItemHeight() const { return m_itemHeight; }

protected:
    void itemsChanged(int first) override;

private:
    int m_itemHeight = 16;
};

class TFCheckListbox : public QListWidget, public ColouredItemList {
    Q_OBJECT
public:
    explicit TFCheckListbox(QWidget* parent = nullptr);

    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // The check list is not sorted: the marks would stay behind.
    void SortFrom(int start) = delete;

protected:
    void itemsChanged(int first) override;
};

} // namespace korva
