#pragma once
// The base-data editor `TGrundform`, "Grunddaten": one page per table of the school's base data
// (classes, teachers, subjects, rooms, subject-room groups, special hours), each a sheet whose
// cells are committed to the open plan when the cursor leaves them. The editor works on the plan
// itself: there is no working copy and no Cancel. Its plain parts are base_data_sheet_model,
// subject_room_groups_model, base_data_columns, base_data_operations and qualifications.

#include "basedata/base_data_columns.h"
#include "basedata/base_data_sheet_model.h"
#include "basedata/subject_room_groups_model.h"

#include "plandata/auswahlmenge.h"

#include "platform/qt_form_window.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMouseEvent;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QWidget;

namespace korva {

struct tdaten2;
class BaseDataGrid;
class MovePanel;
class TEinzelplan;
class SchoolTypesPage;
class SchoolTypePanel;
class CouplingListPage;
class UnitSheetPage;

inline constexpr const char* kGrundformName = "TGrundform";

// Start modes of the editor.
inline constexpr int kGrundStartPage = 0;    // the page of the setting "Seite"
inline constexpr int kGrundStartTeacher = 2; // the teachers page on the given teacher
inline constexpr int kGrundStartUnit = 1;    // the lesson units as a list, filtered to the unit's class, teacher and subject
inline constexpr int kGrundStartUnitAllSubjects = 11; // the same with every subject

class TGrundform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TGrundform(tdaten2& plan, int mode, int index, QWidget* parent = nullptr);
    ~TGrundform() override;

    QTabWidget* Grund() const { return m_tabs; }
    EditorPage currentPage() const { return m_page; }
    // The panel "Schultyp bearbeiten" of the classes page (hidden until its menu opens it).
    SchoolTypePanel* schoolTypePanel() const { return m_schoolTypePanel; }
    // The pick list of the class sheet's school-type column (nullptr before its first use).
    QListWidget* schoolTypeList() const { return m_schoolTypeList; }
    void showPage(EditorPage page);
    // The grid of a sheet page; nullptr for other pages.
    BaseDataGrid* grid(SheetKind sheet) const;
    QTableWidget* subjectGroupGrid() const { return m_groupSubjects; }
    UnitSheetPage* unitPage() const { return m_unitPage; }
    SchoolTypesPage* schoolTypesPage() const { return m_schoolTypesPage; }
    CouplingListPage* couplingPage() const { return m_couplingPage; }
    QTableWidget* roomGroupGrid() const { return m_groupRooms; }
    // The panel that carries a room dragged between subject-room groups.
    MovePanel& roomMovePanel() const { return *m_roomMover; }
    QLabel* statusPanel(int n) const { return m_status[static_cast<std::size_t>(n)]; }
    QLabel* missingForUnitsPanel() const { return m_missingForUnits; }
    QAction* action(const QString& objectName) const;
    const EditorSettings& settings() const { return m_settings; }

    // Leaving the current page commits its pending cell; false when that refuses (the page
    // stays). Entering refills it.
    bool GrundChanging();
    void GrundChange();
    // After the modal run: a page that was not left through closing is left now, so that no
    // empty entry stays in the plan (a pending cell that would be refused is given up).
    void finishEditing();

    // The commands of the menus and the tool bar.
    void Einfgen1Click();
    void loeschen1Click();
    void Plan1Click();
    // "Unterrichtseinheiten der aktuellen Klasse / Lehrkraft / des aktuellen Fachs": the list
    // of lesson units of the current row's entry alone.
    void showUnitsOfCurrentEntry();
    void Speichern2Click(bool save);
    void lsortClick();
    // "Liste drucken": the page's list through its print layout of the program folder.
    void Listedrucken1Click();
    void toggleColumn(int definition);
    void showGoTo();
    void goTo(const QString& prefix);
    void copySubjectColour(int row);
    void pasteSubjectColour(int row);
    void clearSubjectColour(int row);
    void passColourToSubjectGroup(int row);
    void copyTeacherList(int row);
    void pasteTeacherList(int row);
    void setAllTeachers(int row, bool all);
    void saveColourFile();
    void loadColourFile();
    void saveQualificationFile();
    void loadQualificationFile();
    void clearQualificationsOfSubjects();
    void deriveQualifications();
    void showHelp(bool currentPage);
    // The manual page of the page shown (the unit page's matrix has its own).
    std::string manualTopic() const;
    // The commands on whole classes and on unused base data (qt_base_data_editor_class_commands).
    void deleteUnusedBaseData();
    void splitCurrentClass();
    void mergeClasses();
    void duplicateClass(int row);
    void editGroups();
    // The list commands and the commands on several records (qt_base_data_editor_list_commands).
    // "Aktuelle Liste direkt drucken": false with the cause when the printer refused.
    bool printCurrentList();
    // "Tabelle nach Excel exportieren".
    bool exportCurrentList();
    // "Alle Unterrichte in Statistik voll zählen".
    void countAllUnitsFully();
    // The colour popups of classes (kind 1) and teachers (kind 2) for the entry of a grid row.
    void colourCommand(int kind, int row, int command);
    // "Fächerliste kopieren" / "Kopierte Fächer einsetzen" for the teacher of a grid row.
    void copyTeacherSubjects(int row);
    void pasteTeacherSubjects(int row);
    // "Lehrer-Markierung setzen/löschen" for the unit of the unit list's current row.
    void toggleTeacherMark();
    // "Einheiten-Markierung setzen/löschen" (F7): the current unit on the unit page, the class of
    // the current row on the classes page, the current cell's unit on the coupling list.
    void toggleMarkOfPage();
    // "Unterrichtseinheiten kopieren": the units of the marked class go to the current row's class.
    void copyUnitsOfMarkedClass();
    // The condition box: item 1..7 makes a condition group of the marked units; the box goes
    // back to its first item and the marks are cleared in every case.
    void conditionBoxChosen(int item);
    // "Kopplungen auswählen und zerlegen ...": the incomplete units at the end go, then the
    // chosen couplings are split into single units; false when nothing was split.
    bool splitChosenCouplings();
    // The windows on many units (1 split into two subjects, 2 bulk changes, 3 combine a
    // teacher's units), on the editor's plan; the unit list is rebuilt after changes.
    bool runUnitsWindow(int which);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildMenus();
    BaseDataGrid* makeSheetPage(SheetKind sheet, EditorPage page);
    QWidget* makeGroupPage();
    void pageChanged(int index);
    void updateTabs();
    void rebuildColumnMenu();
    void fillGroups();
    void commitGroupCell(QTableWidget* grid, int row, int column);
    void sheetDoubleClicked(SheetKind sheet, int row, int column);
    void sheetContextMenu(SheetKind sheet, int row, int column, const QPoint& where);
    void groupDoubleClicked(QTableWidget* grid, int row, int column);
    void roomPressed(const QMouseEvent& event);
    void roomDragMoved(QPoint at);
    void roomReleased();
    QPoint roomPanelCentre(int group, int place) const;
    BaseDataGrid* currentGrid() const;
    BaseDataSheet* currentSheet() const;
    void typeIntoCell(BaseDataGrid& grid, int row, char key, const std::string& text);
    bool chooseColour(std::uint32_t& colour);
    QString chooseFile(bool save, const char* caption);
    void showRoomGroupChoice(int row, int column, bool teacherGroups);
    // The school-type pick list under the cell; choosing an item gives the row's class that
    // type (0 none), leaving the list without a choice changes nothing.
    void showSchoolTypeList(int row, int column);
    void closeSchoolTypeList(bool choose);
    void addClassCommands(QToolBar& tools);
    void updateClassCommands(EditorPage page);
    void classShortNameMenu(int row, const QPoint& where);
    void addListCommands(QToolBar& tools, QMenu& edit);
    // "Lehrerwünsche prüfen" with its popup: the wish list of the teaching distribution.
    void addTeacherWishBox(QCheckBox& box);
    // The colour and subject-list popups of the class and teacher sheets; false when the
    // column has none.
    bool entryColumnMenu(SheetKind sheet, int row, int column, const QPoint& where);
    // The class of the class sheet's current row, 0 when it holds none.
    std::size_t currentClassOfSheet() const;
    void refillClassSheet();
    // The marked class of the class sheet: a click on a row's number (or F7) marks the row's
    // class or unmarks it; it is the class whose units "Unterrichtseinheiten kopieren" copies.
    void toggleClassMark(int row);
    void showClassMark();
    // "Alle Markierungen löschen": the marks of the page shown (units, the marked class, couplings).
    void clearAllMarks();

    tdaten2& m_plan;
    EditorSettings m_settings;
    SheetServices m_services;
    std::array<std::unique_ptr<BaseDataSheet>, 6> m_sheets;
    std::array<BaseDataGrid*, 6> m_grids{};
    std::unique_ptr<SubjectRoomGroupsModel> m_groups;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_groupSubjects = nullptr;
    QTableWidget* m_groupRooms = nullptr;
    MovePanel* m_roomMover = nullptr;
    UnitSheetPage* m_unitPage = nullptr;
    SchoolTypesPage* m_schoolTypesPage = nullptr;
    SchoolTypePanel* m_schoolTypePanel = nullptr;
    QListWidget* m_schoolTypeList = nullptr;
    int m_schoolTypeRow = 0;
    CouplingListPage* m_couplingPage = nullptr;
    // The place a room is dragged from and the place it would be dropped on (0: none).
    int m_dragGroup = 0, m_dragPlace = 0, m_targetGroup = 0, m_targetPlace = 0;
    QWidget* m_goToPanel = nullptr;
    QLineEdit* m_goToEdit = nullptr;
    std::array<QLabel*, 2> m_status{};
    // Says which lists still lack an entry while the page of the lesson units is not shown.
    QLabel* m_missingForUnits = nullptr;
    QMenu* m_columnMenu = nullptr;
    QPointer<TEinzelplan> m_singlePlan;
    EditorPage m_page = EditorPage::Classes;
    bool m_switching = false;
    bool m_fillingGroups = false;
    bool m_finished = false;
    std::uint32_t m_copiedColour = 0;
    std::uint16_t m_copiedTeacherList = 0;
    TAuswahlMenge m_copiedSubjects{};
};

// Opens the editor modally on the plan (mode 0: the stored page; 2: teacher `index`; 1 and 11:
// lesson unit `index`), through
// the dialog service as "TGrundform". The undo ring is emptied first, since the editor changes
// numbers that recorded steps refer to.
int RunBaseDataEditor(tdaten2& plan, int mode, int index, QWidget* owner);

} // namespace korva
