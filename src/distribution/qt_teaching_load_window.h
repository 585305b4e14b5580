#pragma once
// The teaching-load window `TDeputatform`, "Deputatsverteilung": which teacher teaches which
// lesson unit and how each teacher's load compares with his obligation. It works on the open
// plan at once and writes nothing back on closing. The pages' decisions are
// distribution/load_distribution_page_model (the matrix and unit list) and
// distribution/teacher_data_page_model (the obligation table).

#include "distribution/load_aux_files.h"
#include "distribution/load_distribution_page_model.h"
#include "distribution/teacher_data_page_model.h"
#include "distribution/teaching_load_layout.h"
#include "distribution/unit_list_commands.h"
#include "plandata/entity_kinds.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <functional>
#include <set>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QListWidget;
class QMenu;
class QPoint;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace korva {

class TDepuGrid;
class TUVListbox;
class TEinzelplan;
class teinfachplan3;
class ClassLeadersPage;
class LessonCreationPage;
class TeacherWishesPage;

inline constexpr const char* kTeachingLoadWindowName = "TDeputatform";
// The file dialogs of the auxiliary files and of the workbook export.
inline constexpr const char* kTeachingLoadAuxFileDialogName = "TDeputatform.Hilfsdatei";
inline constexpr const char* kTeachingLoadExcelDialogName = "TDeputatform.Excel";
inline constexpr const char* kTeachingLoadWishFileDialogName = "TDeputatform.Wunschdatei";

// The obligation import from the school administration software; the planner installs it,
// without it the button stays disabled.
std::function<void(tdaten2&, QWidget*)>& TeachingLoadAsvImport();

class TDeputatform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TDeputatform(QWidget* owner, tdaten2& plan);

    LoadDistributionPageModel& page() { return m_page; }
    TeacherDataPageModel& dataPage() { return m_data; }

    // Distribution page: what the list, the matrix and their drops do.
    void RefreshDistribution();
    void RefillUnitList();
    // The coupling assistant on the window's plan (mode 0 new coupling, 2 edit, unit 0 lets it
    // ask); afterwards the hours are recounted and the rows and the unit list rebuilt.
    void OpenCouplingAssistant(int mode, std::size_t unit);
    // The popup of the unit list for the line at the point (viewport coordinates); returns the
    // menu's unit, 0 for none. `choose` picks the item as the user would (for tests).
    std::size_t UnitListPopup(const QPoint& at, const std::function<QAction*(QMenu&)>& choose = {});
    bool DropOnMatrix(std::size_t unit, int row, bool fromMatrix);
    bool DropOnUnitList(std::size_t unit);
    void SelectMatrixRow(int row);
    void EditObligationOfRow(int row);
    void ReleaseCurrentUnit();
    void ToggleCurrentUnitFixed();
    // "Parameter des Unterrichts ändern" on the matrix block of the current cell: its index card.
    void EditCurrentUnitParameters();
    // Fixing, unfixing and releasing many units at once (modes of `fixmode`): the chosen modes
    // ask for the units first, every mode asks before it changes anything.
    void RunFixMode(int mode);
    // "Wunschkonflikte", "Klassenwünsche erfüllen", "Zwangszuordnungen".
    void ShowClassWishConflicts();
    void MeetClassWishes();
    void RunForcedAssignments();
    // "Stundenplanfenster anzeigen": the current teacher's plan, or the chosen teachers'.
    void ShowSinglePlanWindow();
    // The single-plan window kept hidden with the window for that command.
    TEinzelplan* Einzelplan = nullptr;
    // The tool buttons of the distribution page, enabled only while it is shown.
    QAction* FixAction = nullptr;
    QAction* WishConflictsAction = nullptr;
    QAction* ClassWishesAction = nullptr;
    QAction* ForcedAction = nullptr;
    QAction* SinglePlanAction = nullptr;
    // Teacher data page.
    void RebuildTeacherData();
    // Takes a typed text into the teacher's record as leaving the cell does; false when refused.
    bool CommitTeacherData(std::size_t teacher, int col, const QString& text);
    void EditObligationOfDataRow(int row);
    void ShowPage(int index);
    // Refills the info box for the current teacher or class; keeps it without them.
    void RefreshInfoBox();

    QTabWidget* Pages = nullptr;
    // Distribution page
    QLabel* SubjectFilterLabel = nullptr;
    QLabel* ClassFilterLabel = nullptr;
    QCheckBox* AlsoAssignedBox = nullptr;
    QButtonGroup* ListModeGroup = nullptr;
    TUVListbox* UnitList = nullptr;
    QHeaderView* UnitListHeader = nullptr;
    QLabel* ListTotalLabel = nullptr;
    QLabel* UnitStatusLabel = nullptr;
    QLabel* RemarkLabel = nullptr;
    QGroupBox* TeacherGroup = nullptr;
    QButtonGroup* SortGroup = nullptr;
    QButtonGroup* WidthBasisGroup = nullptr;
    QComboBox* SearchClass = nullptr;
    QComboBox* SearchSubject = nullptr;
    QLabel* SearchResult = nullptr;
    TDepuGrid* Matrix = nullptr;
    QButtonGroup* InfoModeGroup = nullptr;
    QListWidget* InfoBox = nullptr;
    // The free-teacher label under the matrix ("Mgl:" and the teachers free for the chosen unit).
    QLabel* FreeTeachersLabel = nullptr;
    // Unit list | matrix | right-hand panel; in the right-hand panel the info box above the
    // panel of the two plan views (the current class above the current teacher).
    QSplitter* PageSplitter = nullptr;
    QWidget* UnitPanel = nullptr;
    QWidget* RightPanel = nullptr;
    QSplitter* RightSplitter = nullptr;
    QWidget* PlanViewsPanel = nullptr;
    QSplitter* PlanSplitter = nullptr;
    teinfachplan3* ClassPlan = nullptr;
    teinfachplan3* TeacherPlan = nullptr;
    // "Stundenplaninformationen anzeigen": the plan views and the free-teacher marking.
    bool PlanInfoAnzeigen = false;
    void SetPlanInfo(bool on);
    // The upper view shows the unit's class, the lower one the teacher, the unit highlighted
    // in both; a view is left as it is when there is no class or teacher.
    void ShowInPlanViews(std::size_t unit, std::size_t klasse, std::size_t teacher);
    void MarkFreeTeachers(std::size_t unit);
    // The panel sizes the user may change, read at creation and written on closing.
    TeachingLoadLayout Layout;
    // Teacher data page
    QTableWidget* TeacherData = nullptr;
    QLabel* ReducibleLabel = nullptr;
    QLabel* UpperLevelLabel = nullptr;
    QLabel* AccountLabel = nullptr;
    QSpinBox* YearSpin = nullptr;
    QWidget* DefaultsPanel = nullptr;
    QLabel* ChosenLabel = nullptr;
    QSpinBox* ObligationSpin = nullptr;
    QPushButton* AsvButton = nullptr;
    QStatusBar* Status = nullptr;
    QAction* ExcelAction = nullptr;
    TeacherWishesPage* WishesPage = nullptr;
    ClassLeadersPage* LeadersPage = nullptr;
    LessonCreationPage* CreationPage = nullptr;
    // The teachers who must, should or must not teach each class, as the class file gave them.
    ClassRoleSets ClassRoles;
    void LoadAuxFile(int kind); // 0 qualifications, 1 subject colours, 2 class information
    void ExportToExcel();
    // "Unterrichte aus HAT übernehmen" and "Fächerstatistik" (into the info box).
    void TakePlacedHours();
    void ShowSubjectStatistics();
    // The caption with the plan's file and the hours of all couplings.
    void UpdateWindowCaption();

    // Settings page
    void ShowSettings();
    void ChooseWishFile();
    void ApplyColumnWidth();
    QCheckBox* PlanInfoBox = nullptr;
    QCheckBox* RemoveFromPlanBox = nullptr;
    QLabel* WishFolderLabel = nullptr;
    QLineEdit* WishFileEdit = nullptr;
    QPushButton* WishFileButton = nullptr;
    QSpinBox* ColumnWidthSpin = nullptr;
    QPushButton* ApplyWidthButton = nullptr;

    // The unit list's popup: the line pressed last (-1 none) and its unit (0 none).
    void PressUnitList(int row);
    // The unit pressed or made current in the list: its status text, the teachers free for it
    // and its class in the upper plan view; "---" without one.
    void ShowListUnit(std::size_t unit);
    void FillUnitPopup(QMenu& menu);
    void DeleteUnitCompletely();
    void EditUnitWithAssistant();
    void EditUnitParameters();
    int PopupIndex = -1;
    std::size_t PopupUnit = 0;
    // The evaluations menu: opens the analysis window on the page, then asks it for the evaluation.
    void RunEvaluation(const EvaluationMenuItem& item);
    QMenu* EvaluationsMenu = nullptr;
    QTabWidget* DataTabs = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildDistributionPage();
    void buildUnitPanel(QWidget* page);
    void buildMatrixPanel(QWidget* page);
    void buildTeacherChoice(QWidget* centre, QVBoxLayout* cv);
    void buildTeacherSearch(QWidget* centre, QVBoxLayout* cv);
    void buildInfoPanel(QWidget* page);
    QWidget* buildTeacherDataPage();
    QWidget* buildSettingsPage();
    // A page's stored panel sizes are given to its splitters once the page is first shown at
    // its real size, so that what is read back on closing is what was stored.
    void applyLayout(int page);
    void applyPlanViewsLayout();
    void collectLayout();
    void collectPlanViewsLayout();
    void refreshPlanViews();
    void exportTeacherData();
    void loadMatrix(const TAuswahlMenge& teachers);
    void updateCaptions();
    void writeTeacherRow(std::size_t teacher);
    void matrixPressed(int col, int row, Qt::MouseButton button, const QPoint& global);
    void matrixReleased(int col, int row);
    QString matrixHint(int col, int row) const;
    void chooseSet(TAuswahlMenge& set, TKLRArt kind, QLabel* label, const std::function<void()>& after);

    tdaten2& m_plan;
    LoadDistributionPageModel m_page;
    TeacherDataPageModel m_data;
    TAuswahlMenge m_chosenTeachers;
    bool m_creating = true;
    bool m_pressingList = false;
    // Pages whose splitters have been given their stored sizes (and so hold the user's sizes).
    std::set<int> m_laidOut;
    bool m_writingData = false;
};

void ShowTeachingLoadWindow(QWidget* owner, tdaten2& plan);

} // namespace korva
