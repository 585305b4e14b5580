#pragma once
// The dialog `TKLTeilen`: a class is split into partial classes (class_split_logic). Per unit of
// the class and per new partial class, whether the unit is copied and whether the copy is
// coupled with its source.

#include <QDialog>

#include "basedata/class_split_logic.h"

#include <cstddef>
#include <vector>

class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QPushButton;

namespace korva {

struct tdaten2;

class TKLTeilen : public QDialog {
    Q_OBJECT
public:
    TKLTeilen(QWidget* owner, tdaten2& plan, std::size_t klasse);

    QSpinBox* gruppenspin() const { return m_parts; }
    QTableWidget* uegrid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    const std::vector<ClassSplitEntry>& table() const { return m_table; }
    // "Teilklassen bilden und Unterrichtseinheiten anlegen".
    void split();
    bool wasSplit() const { return m_split; }

private:
    void FillGrid();
    void cellChanged(QTableWidgetItem* item);
    // Column of the copy box of part p (1..5); the couple box follows it.
    static int copyColumn(int part) { return 3 * part - 1; }

    tdaten2& m_plan;
    std::size_t m_class;
    std::vector<ClassSplitEntry> m_table;
    QSpinBox* m_parts;
    QTableWidget* m_grid;
    QPushButton* m_ok;
    bool m_filling = false;
    bool m_split = false;
};

// True when the class was split.
bool ShowClassSplitDialog(QWidget* owner, tdaten2& plan, std::size_t klasse);

} // namespace korva
