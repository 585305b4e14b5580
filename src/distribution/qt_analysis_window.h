#pragma once
// The analysis window `TUvAnalyse` ("Auswertung, Analyse und Statistik der Unterrichtsverteilung"):
// evaluation lists of the teaching distribution, plannability tests (possible subjects per day
// and class, urgent units), parameter tests, the coupling analysis (chains of colliding couplings,
// teacher groups) and the statistics of hours, lessons per slot and rooms. Modeless, one
// instance; it reads the open plan and changes nothing itself. The computations are plain code
// in checks/teaching_analysis, checks/coupling_analysis_model and checks/plan_statistics.

#include "checks/analysis_window_logic.h"
#include "checks/teaching_analysis.h"

#include "platform/grid_snapshot.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace korva {

struct tdaten2;
struct ChainGrid;
struct ChainSearchHooks;
class TFListbox;
class TLKoppform;
class TFarbGrid_dyn;
class teinfachplan3;

inline constexpr const char* kTeachingAnalysisWindowName = "TUvAnalyse";
inline constexpr const char* kAnalysisTextSaveDialogName = "SaveDialog1";

class TUvAnalyse : public platform::FormWindow<QDialog> {
    // The help key finds the window's manual page by its class name.
    Q_OBJECT
public:
    TUvAnalyse(QWidget* owner, tdaten2& plan, int startPage);
    ~TUvAnalyse() override;

    // The button of main page 1..5 (evaluations, plannability, couplings, parameters,
    // statistics): selects the page and activates it.
    void SelectMainPage(int page);
    // Only shows main page 1..5 (an open window brought forward computes nothing).
    void ShowPageWithoutRunning(int page);
    // The buttons of the sub-pages.
    void SelectSubPage(AnalysisPage page);
    // Points the filters at the page's sets, shows the plans it wants and runs its computation.
    void ActivatePage(AnalysisPage page);
    // The innermost page shown.
    AnalysisPage ShownPage() const;
    int ShownMainPage() const;

    // Double click on the label of filter 0..5: the entity choice, then the page's computation.
    void EditFilter(int filter);
    const std::array<TAuswahlMenge*, 6>& FilterSets() const { return m_filterSets; }
    const std::array<std::uint16_t, 6>& FilterStates() const { return m_filterStates; }
    AnalysisSets& Sets() { return m_sets; }

    // Evaluations (commands 10..19) and a click on their lines.
    void RunEvaluationCommand(int command);
    void EvaluationLineClicked(int row);
    // Plannability.
    void RefreshPossibleSubjects();
    void PossibleCellClicked(int row, int col);
    void RefreshUrgentUnits();
    void UrgentUnitClicked(int row);
    void UrgentClassClicked(int row);
    void UrgentTeacherClicked(int row);
    // Parameter tests.
    void RunParameterTestCommand();
    void ParameterLineDoubleClicked(int row);
    // Coupling chains.
    void DetermineCouplingsCommand();
    void CouplingLineClicked(int row);
    void CouplingLineDoubleClicked(int row);
    void ComputeGroupsCommand();
    void ChainCellClicked(int row, int col);
    void ConflictRowClicked(int row);
    void SearchImprovementsCommand();
    void TeacherGroupsCommand();
    // Statistics.
    void RefreshTeacherHours();
    void RefreshSubjectHours();
    void RefreshLessonsPerSlot();
    void RefreshRooms();

    // Kind 1 the class plan, 2 the teacher plan; a number of 0 or less hides that plan.
    void ShowPlan(int kind, int number);
    int ShownPlanNumber(int kind) const;

    // The message from the teaching-load window and the embedded editor: page code 1..5 or 253,
    // command 10..19, 31, 32 or 255.
    void HandleAnalysisMessage(int pageCode, int command);

    // The output commands on the page shown.
    void PrintCommand();
    void SaveTextCommand();
    // False when the page has nothing to write (an empty grid writes no file) or the write failed.
    bool SaveTextTo(const std::filesystem::path& file);
    void RunOptionCommand();
    // The lines "In Textdatei speichern" writes for the page shown; empty when it writes nothing.
    std::vector<std::string> OutputLines() const;

    // Controls the tests read.
    std::array<QLabel*, 6> FilterLabels{};
    std::array<QGroupBox*, 6> FilterBoxes{};
    std::array<QPushButton*, 5> PageButtons{};
    QStackedWidget* MainPages = nullptr;
    QWidget* PlanPanel = nullptr;
    teinfachplan3* ClassPlan = nullptr;
    teinfachplan3* TeacherPlan = nullptr;
    TFListbox* EvaluationList = nullptr;
    std::vector<QPushButton*> EvaluationButtons; // commands 11..19, then 10
    QStackedWidget* PlannabilityPages = nullptr;
    QTableWidget* PossibleGrid = nullptr;
    QPlainTextEdit* CellMemo = nullptr;
    std::array<QCheckBox*, 6> CellChecks{};
    TFListbox* UrgentList = nullptr;
    QListWidget* UrgentClasses = nullptr;
    QListWidget* UrgentTeachers = nullptr;
    std::array<QRadioButton*, 3> ParameterTests{};
    QLineEdit* PupilLimitEdit = nullptr;
    QLabel* ParameterHint = nullptr;
    QWidget* PupilPanel = nullptr;
    TFListbox* ParameterList = nullptr;
    QStackedWidget* CouplingPages = nullptr;
    QWidget* TeachersInCouplingsPage = nullptr;
    // Shown only when the editor could not be made (no memory for its copy of the plan).
    QLabel* TeachersInCouplingsNote = nullptr;
    // The teachers-in-couplings editor on its sub-page; null when it could not be made.
    TLKoppform* TeachersInCouplingsEditor() const { return m_embeddedEditor; }
    // What the embedded editor last reported: 1 a change, 2 a take-over, 0 nothing yet.
    int LastEditorMessage() const { return m_lastEditorMessage; }
    QListWidget* CouplingList = nullptr;
    QListWidget* CouplingMemberList = nullptr;
    QSpinBox* GroupCount = nullptr;
    TFarbGrid_dyn* ChainGridView = nullptr;
    TFarbGrid_dyn* ConflictGridView = nullptr;
    QListWidget* ImprovementList = nullptr;
    TFarbGrid_dyn* TeacherGroupGridView = nullptr;
    QTabWidget* ChainTabs = nullptr;
    QStackedWidget* StatisticsPages = nullptr;
    QTableWidget* TotalGrid = nullptr;
    QTableWidget* TeacherHoursTable = nullptr;
    std::array<QRadioButton*, 4> TeacherHoursModes{};
    QCheckBox* HideSubjectsCheck = nullptr;
    QCheckBox* SupervisedCheck = nullptr;
    TFListbox* SubjectHoursList = nullptr;
    QTableWidget* LessonsTable = nullptr;
    std::array<QRadioButton*, 2> LessonModes{};
    std::array<QRadioButton*, 3> PupilChoices{};
    QGroupBox* PupilChoiceBox = nullptr;
    QLabel* LessonsNote = nullptr;
    QListWidget* LessonsAtCell = nullptr;
    QTableWidget* RoomTable = nullptr;
    QComboBox* OptionBox = nullptr;

    // The pages together would ask for more than a screen; the window starts at a planner's size.
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilterStrip();
    QWidget* buildEvaluationPage();
    QWidget* buildPlannabilityPage();
    QWidget* buildCouplingPage();
    QWidget* buildParameterPage();
    QWidget* buildStatisticsPage();
    QWidget* buildPlanPanel();
    void showFilters();
    void paintPageButtons();
    void runAction(const AnalysisPageRecord& record);
    void fillLines(TFListbox& list, const AnalysisLines& lines);
    void showTags(std::uint32_t tag, const std::string& text);
    void markUrgentSlots();
    // The plan of kind 1 (class) or 2 (teacher) for the row of one of the urgent unit's lists.
    void showUrgentPlan(int kind, const std::vector<std::size_t>& numbers, int row);
    CellOptions cellOptions() const;
    void sizePossibleColumns();
    void fillChainView(TFarbGrid_dyn& view, const ChainGrid& grid);
    void refreshChainViews();
    // The chain and conflict grids of the page state.
    void showChainGrids();
    // Both back to their empty start sizes.
    void clearChainGrids();
    // Puts the teachers-in-couplings editor on its sub-page unless it is there already.
    void embedTeachersInCouplings();
    // Runs a chain search with the window closed to input; window messages go on meanwhile, and
    // closing the window then ends the search early.
    void runChainSearch(const std::function<void(const ChainSearchHooks&)>& search);
    // Orientation 0 portrait, 1 landscape; a failure is told.
    void printGrid(const platform::GridSnapshot& grid, int orientation);
    int selectedTeacherHoursMode() const;
    int lessonMode() const;
    int pupilChoice() const;
    // The grid or list of the page shown, for the output commands.
    QTableWidget* shownTable() const;
    TFarbGrid_dyn* shownColourGrid() const;
    TFListbox* shownList() const;

    tdaten2& m_plan;
    AnalysisSets m_sets;
    std::array<TAuswahlMenge*, 6> m_filterSets{};
    std::array<std::uint16_t, 6> m_filterStates{};
    AnalysisPage m_activePage = AnalysisPage::Evaluations;
    std::vector<std::size_t> m_rowClasses; // class of each possible-subjects row
    std::vector<UrgentUnit> m_urgent;
    std::size_t m_urgentEntry = 0;         // 1-based, 0 none
    std::vector<std::size_t> m_urgentClassNumbers, m_urgentTeacherNumbers;
    TLKoppform* m_embeddedEditor = nullptr;
    int m_lastEditorMessage = 0;
    std::array<int, 2> m_planNumbers{};
    // The buttons that choose the sub-pages of plannability, couplings and statistics.
    std::vector<QPushButton*> m_plannabilityButtons, m_couplingButtons, m_statisticsButtons;
    bool m_searching = false;
    bool m_abortSearch = false;
    bool m_closeAfterSearch = false;
};

// Brings the open window forward on the page, or creates it on the page and runs that page.
void ShowTeachingAnalysis(QWidget* owner, tdaten2& plan, int page);
// The window while it is open, else nullptr.
TUvAnalyse* TeachingAnalysisWindow();

} // namespace korva
