#pragma once
// The page "Unterrichtsverteilung" of the base-data editor: the list of lesson units (the grid
// of a `UnitSheet`, edited in place, with the trailing empty unit for a new one) and the matrix
// of classes and subjects (a view over `UnitMatrixModel` that asks only for the visible cells),
// the buttons of the unit selection, the marks and the coupling of marked units.

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace korva {

struct EditorSettings;
class BaseDataGrid;
class UnitMatrixModel;
class UnitMatrixTableModel;
class UnitSheet;

class UnitSheetPage : public QWidget {
    Q_OBJECT
public:
    UnitSheetPage(UnitSheet& sheet, BaseDataGrid* grid, EditorSettings& settings, QWidget* parent = nullptr);
    ~UnitSheetPage() override;

    BaseDataGrid* grid() const { return m_grid; }
    QTableView* matrix() const { return m_matrix; }
    bool matrixShown() const { return m_matrixShown; }
    QComboBox* markedBox() const { return m_markedBox; }

    // The editor entered the page: the sheet is filled, the marks shown.
    void entered();
    void showList();
    void showMatrix();
    void newUnit();
    void toggleMarkOfCurrentUnit();
    void toggleMarkOfRow(int row);
    void clearMarks();
    bool coupleMarkedUnits();
    void showAllUnits();
    void saveSelection();
    void restoreSelection();
    void sortBy(int key);
    // The unit of the current list row or matrix block (0: none).
    std::size_t currentUnit() const;

private:
    void refillAll();
    void showMarkedUnits();

    UnitSheet& m_sheet;
    EditorSettings& m_settings;
    BaseDataGrid* m_grid = nullptr;
    QTableView* m_matrix = nullptr;
    std::unique_ptr<UnitMatrixModel> m_matrixModel;
    UnitMatrixTableModel* m_matrixTable = nullptr;
    QComboBox* m_markedBox = nullptr;
    QPushButton* m_clearMarks = nullptr;
    QPushButton* m_back = nullptr;
    QComboBox* m_sort = nullptr;
    bool m_matrixShown = false;
};

} // namespace korva
