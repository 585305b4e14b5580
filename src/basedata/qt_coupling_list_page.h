#pragma once
// The page "Kopplungsliste" of the base-data editor: the couplings one per row with their
// teachers' units, renaming in the name column, reordering by dragging a name onto another row,
// sorting, colours, the display choice and the coupling commands of the popup menu. The logic
// is coupling_list_model.

#include "basedata/coupling_list_model.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTableWidget;

namespace korva {

class CouplingListPage : public QWidget {
    Q_OBJECT
public:
    CouplingListPage(tdaten2& plan, TAuswahlMenge& marks, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QMenu* popup() const { return m_popup; }
    CouplingListModel& model() { return m_model; }

    // Fills the list; the editor calls it when the page becomes active.
    void FillCouplingList();
    // The drop of a dragged name: the coupling of the source row takes the number of the
    // coupling of the target row (table rows, 1 = first coupling).
    void dropCoupling(int sourceRow, int targetRow);
    // Prepares the popup menu for a table cell, as a right click does.
    void preparePopup(int row, int column);
    void sortList();
    void chooseCouplings();
    void chooseSubjects();
    void setCouplingColour();

    // "Alle Markierungen löschen" of the list's popup and of the editor's menu.
    void clearMarks();
    // "Markieren": the mark of the unit in the current cell (and of its coupling's units).
    void toggleMark();

signals:
    // A coupling name is dragged (the panel shows) or the drag ended.
    void dragStateChanged(bool dragging);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::size_t clickedUnit() const;
    std::uint16_t clickedCoupling() const;
    void refill(bool keepTop);
    void cellEdited(int row, int column);

    tdaten2& m_plan;
    CouplingListModel m_model;
    QTableWidget* m_table = nullptr;
    QMenu* m_popup = nullptr;
    QRadioButton* m_byYear = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QCheckBox* m_pupilCounts = nullptr;
    QLabel* m_couplingChoice = nullptr;
    QLabel* m_subjectChoice = nullptr;
    QLabel* m_dragPanel = nullptr;
    int m_clickedRow = 0;
    int m_clickedColumn = 0;
    int m_dragRow = 0;
    bool m_filling = false;
};

} // namespace korva
