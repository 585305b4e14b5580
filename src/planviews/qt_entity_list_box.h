#pragma once
// `TALLListBox`: the owner-drawn list box over EntityListModel. Assigning a list kind refills
// it from the open plan; the owning window reads the entity behind the selected line.

#include "planviews/entity_list_box_model.h"

#include <QListWidget>

namespace korva {

class TALLListBox : public QListWidget, public EntityListModel {
    Q_OBJECT
public:
    explicit TALLListBox(QWidget* parent = nullptr);

    // Item height: the text height of "Xg" in the control's font, at least 10.
    void AdjustItemHeight();
    int ItemHeight() const { return m_itemHeight; }

protected:
    void linesChanged() override;

private:
    int m_itemHeight = 16;
};

} // namespace korva
