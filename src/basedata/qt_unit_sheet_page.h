#pragma once
// The page "Unterrichtsverteilung" of the base-data editor: the list of lesson units (the grid
// of a `UnitSheet`, edited in place, with the trailing empty unit for a new one) and the matrix
// of classes and subjects (a view over `UnitMatrixModel` that asks only for the visible cells),
// the buttons of the unit selection, the marks and the coupling of marked units.

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QPoint;
class QSplitter;
class QTableView;
class QTableWidget;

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

signals:
    // A line for the editor's status bar.
    void statusText(const QString& text);

public:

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

    // The header of a list column with key k, l, f or x: a right-click lets the user choose the
    // classes (teachers, subjects, couplings) shown, a left click undoes that or shows the units
    // of the current unit's class (teacher, subject, coupling).
    void headerRightClicked(int column);
    // The set buttons (list view): the classes (k), teachers (l), subjects (f) or couplings (x)
    // chosen in the selection window, from an empty choice, are shown; false when cancelled.
    bool chooseUnitFilter(char key);
    // The unit filter dialog on the program's filter sets; false when cancelled or not installed.
    bool chooseUnitsByFilter();
    // The button "K": the units of the current column's class, teacher, subject or coupling.
    QPushButton* currentFilterButton() const { return m_currentFilter; }
    // A double click on list row `row` (1-based): the switches flip, class, teacher, subject and
    // fixed room are chosen in the selection window.
    void listDoubleClicked(int row, int column);
    void headerLeftClicked(int column);
    // The list of subject-room groups under a unit's cell (the double click on its group); the
    // choice is taken when an item is triggered.
    void showSubjectRoomGroupList(int row, int column);
    QMenu* subjectRoomGroupList() const { return m_groupList; }

    // Text typed into the matrix cell (row, column) of a block; false when refused.
    bool commitMatrixCell(int row, int column, const std::string& text);
    // A double click on a block's teacher cell: the teacher chosen in the selection window.
    void chooseMatrixTeacher(int row, int column);

    // The popup of a matrix block: the additional teacher, coupled with the block's unit or not
    // (the teacher is chosen in the selection window). nullptr outside a block with a teacher.
    QMenu* prepareMatrixPopup(int row, int column);
    void addAdditionalTeacher(int row, int column, bool couple);

    // The panel "Lehrer mit Fakultas" beside the matrix: the teachers qualified for the subject,
    // most free capacity first.
    void showQualifiedTeachers(std::size_t subject);
    QListWidget* qualifiedTeachers() const { return m_qualified; }
    QWidget* qualifiedPanel() const { return m_qualifiedPanel; }
    QPushButton* qualifiedToggle() const { return m_qualifiedToggle; }
    // "D-Bezeichner einheitlich": the program switch of uniform print names within a coupling.
    QCheckBox* uniformNamesBox() const { return m_uniformNames; }
    void setQualifiedPanelShown(bool shown);

    // The menu "Fächer-Klassen-Reihenfolge" (matrix view only): the preferred subjects and
    // classes of the matrix come first; stored at once in the settings.
    QMenu* buildMatrixOrderMenu(QWidget* parent);
    QMenu* matrixOrderMenu() const { return m_orderMenu; }
    // The menus "&Koppeln" and "Bearbeiten" of the unit page; the commands whose windows the
    // program has not installed are shown disabled.
    QMenu* buildCouplingMenu(QWidget* parent);
    QMenu* buildUnitEditMenu(QWidget* parent);
    QMenu* couplingMenu() const { return m_couplingMenu; }
    QMenu* unitEditMenu() const { return m_unitEditMenu; }
    void choosePreferred(bool subjects);
    void resetMatrixOrders();
    const UnitMatrixModel& matrixModel() const { return *m_matrixModel; }

    // The menu "Aus&wahl" of the editor window: filters and the special criteria of the list.
    QMenu* buildSelectionMenu(QWidget* parent);
    // Runs one of its choices: 1..9 the special criteria, 128 "Alle Kopplungen".
    void showSelection(int kind);

    // The popup of list row `row` (1-based) opened in grid column `column`: nullptr when the row
    // has no complete unit. The menu lives until the next one is prepared.
    QMenu* prepareListPopup(int row, int column);
    std::size_t popupUnit() const { return m_popupUnit; }
    // "Alle angezeigten Unterrichtseinheiten löschen" (list view only).
    bool deleteAllShownUnits();

    // The coupling composition panel beside the list or matrix (`at` in page coordinates): the
    // classes of the unit's ring by its teachers, each cell the subject. It hides when its grid
    // loses the focus.
    void showCouplingComposition(std::size_t unit, const QPoint& at);
    QWidget* compositionPanel() const { return m_compositionPanel; }
    QTableWidget* compositionGrid() const { return m_compositionGrid; }
    // The coupling assistant on a unit (mode 0 new, 1 split, 2 edit); the split and edit modes
    // say so when no complete unit is chosen.
    void openCouplingAssistant(int mode, std::size_t unit);
    // "Lehrer für Austausch suchen": the teacher-exchange window for the unit (mode 0).
    void searchExchangeTeacher(std::size_t unit);
    // "&Referendarbetreuung": the teacher-exchange window for the current unit's teacher (mode 2).
    void superviseTrainee();
    QPushButton* deleteAllButton() const { return m_deleteAll; }

private:
    void refillAll();
    // The index card of the unit; true after OK.
    bool openIndexCard(std::size_t unit);
    void showMarkedUnits();
    void applyMatrixOrders();
    void showUniformNames();
    void updateMatrixControls();
    bool eventFilter(QObject* watched, QEvent* event) override;

    UnitSheet& m_sheet;
    EditorSettings& m_settings;
    BaseDataGrid* m_grid = nullptr;
    QTableView* m_matrix = nullptr;
    std::unique_ptr<UnitMatrixModel> m_matrixModel;
    UnitMatrixTableModel* m_matrixTable = nullptr;
    QComboBox* m_markedBox = nullptr;
    QPushButton* m_clearMarks = nullptr;
    QPushButton* m_currentFilter = nullptr;
    QPushButton* m_back = nullptr;
    QComboBox* m_sort = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QMenu* m_popup = nullptr;
    QWidget* m_compositionPanel = nullptr;
    QTableWidget* m_compositionGrid = nullptr;
    QWidget* m_selectionBox = nullptr;
    QMenu* m_orderMenu = nullptr;
    QMenu* m_groupList = nullptr;
    QMenu* m_couplingMenu = nullptr;
    QCheckBox* m_uniformNames = nullptr;
    QMenu* m_unitEditMenu = nullptr;
    QSplitter* m_matrixSplitter = nullptr;
    QWidget* m_qualifiedPanel = nullptr;
    QLabel* m_qualifiedCaption = nullptr;
    QListWidget* m_qualified = nullptr;
    QPushButton* m_qualifiedToggle = nullptr;
    bool m_qualifiedWanted = true;
    std::size_t m_popupUnit = 0;
    bool m_matrixShown = false;
};

} // namespace korva
