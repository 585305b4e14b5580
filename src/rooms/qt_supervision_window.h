#pragma once
// `TAufform`, the window "Aufsichten u. Verfügungsstunden": supervision places and times, the
// duty list, the duty grid with its proposals and swaps, the teachers' duty lists, the rating
// weights and the standby hours. It works on the open plan in place. The decisions are supervisions,
// supervision_proposals, supervision_pickers_logic, duty_grid_model, presence_hours and
// presence_lists; the window shows them and passes the user's choices on.

#include "rooms/duty_grid_model.h"
#include "rooms/presence_lists.h"
#include "rooms/supervision_teacher_list_model.h"

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <random>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;

namespace korva {

struct tdaten2;
class teinfachplan3;

inline constexpr const char* kSupervisionWindowName = "TAufform";

class TAufform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    enum Page { PagePlaces, PageTimes, PageDuties, PageGrid, PageTeachers, PageParameters, PagePresence };

    TAufform(QWidget* owner, tdaten2& plan);
    ~TAufform() override;

    // --- duty grid ---
    void RefreshDutyGrid();
    // Makes (col, row) the current cell and shows its duty's teacher and side list.
    void SelectGridCell(int col, int row);
    // The duty of the current cell, 0 when none.
    std::size_t CurrentCellDuty() const;
    void SearchTeacher();      // "Lehrkraft suchen" and double click
    void RemoveCellTeacher();  // "Lehrkraft entfernen"
    void RemoveCellDuty();     // "Aufsicht entfernen"
    void NextProposal();       // "Nächster Vorschlag"
    void FillCurrentBreak();   // "Gesamter Zeitpunkt"
    void SwapMarkedTeachers(); // "Lehrertausch"
    void ToggleCellMark();     // "Aufsicht markieren"
    void SetWarnings(bool on); // "Unpassende Aufsichten hervorheben"
    // A short name typed into the current cell.
    void TypeShortName(const std::string& shortName);
    void SetSideListMode(DutySideList mode);
    void SideListDoubleClick(int item);
    // A click on a side-list line shows a plan and marks duties in it; nothing changes.
    void SideListClick(int item);
    // Delete on a duty grid cell: the cell's duty loses its teacher and the cell's editor opens.
    void ClearDutyCell(int col, int row);
    const DutySideListContent& sideList() const { return m_side; }
    TAuswahlMenge& dutyMarks() { return m_marks; }

    // --- duty list ---
    // Opens the drop-down list of place (col 1) or time (col 2) names below or above the cell.
    void OpenOptionList(int row, int col);
    // Takes line `index` of the open list for its cell and closes it.
    void ChooseOption(int index);
    void CloseOptionList();
    // A text committed in column 3 (day), 4 (teacher) or 5 (weight) of the duty list.
    void EditDutyCell(int row, int col, const std::string& text);
    // Double click on a day cell of the duty list or a period cell of the times page.
    void ChooseDutyDay(int row);
    void ChooseTimePeriod(int row);
    // Moves place, time or duty `source` of the page to `target` (1..count + 1), the others
    // closing up behind it; false, with a warning when the table is full.
    bool MoveListRow(Page page, std::size_t source, std::size_t target);
    QLabel* MovePanel = nullptr; // the floating panel that shows the row being moved

    // --- teacher list ---
    void RefreshTeacherList();
    void OpenDutyPicker(std::size_t teacher, std::size_t position);
    void SortTeachersByNumber(); // "nach Vorgabe"
    void SortTeachersByRating(); // "nach Bewertung"
    // The maximum typed into column "Maximalzahl" of the row.
    void EditTeacherMaximum(int row, const std::string& text);
    void ExportTeacherList();    // "Export nach Excel"
    const std::vector<SupervisionTeacherRank>& teacherRanking() const { return m_ranking; }

    // --- standby hours ---
    void RefreshPresencePage();
    // Display 0 demand, 1 weight, 2 holders, 3 first candidate, 4 urgency.
    void SetDemandDisplay(int display);
    void SelectPresenceSlot(std::size_t slot);
    void ListSlotCandidates(std::size_t slot);
    void ListReplacementCandidates(); // "Andere Lehrkraft" for the selected holder
    void TakeSlotCandidate(int item);
    void RemoveSelectedHolder();
    void ListHolderExchanges();
    void PerformSelectedExchange();
    void EditDemandCell(int col, int row, const std::string& text);
    // The presence maximum typed into column "max" of the teacher list.
    void EditPresenceMaximum(std::size_t teacher, const std::string& text);
    // The slots in demand where the teacher could take a standby hour.
    void ListTeacherSlots(std::size_t teacher);
    // The teacher list's popup for a slot cell (column 3 or later): prepared for the cell and
    // returned; nullptr for any other cell.
    QMenu* PresenceTeacherMenuFor(int row, int column);
    // The standby hour that a slot cell of the teacher list shows; 0 for an empty or other cell.
    std::size_t presenceSlotOfCell(int row, int column) const;
    std::size_t currentPresenceSlot() const { return m_presenceSlot; }
    const std::vector<PresenceExchange>& exchanges() const { return m_exchanges; }

    QTabWidget* Pages = nullptr;
    QLabel* StatusHint = nullptr;
    QLabel* StatusOpen = nullptr;
    // places, times, duties
    QTableWidget* PlaceGrid = nullptr;
    QTableWidget* TimeGrid = nullptr;
    QTableWidget* DutyList = nullptr;
    QListWidget* OptionList = nullptr; // `olistbox`
    // duty grid
    QTableWidget* DutyGrid = nullptr;
    QPushButton* SearchButton = nullptr;
    QPushButton* RemoveTeacherButton = nullptr;
    QPushButton* RemoveDutyButton = nullptr;
    QPushButton* ProposalButton = nullptr;
    QPushButton* BreakButton = nullptr;
    QLabel* SideCaption = nullptr;
    QListWidget* SideListBox = nullptr;
    teinfachplan3* DutyPlan = nullptr;
    QAction* WarningAction = nullptr;
    // The menus and items shown or hidden with the page.
    QMenu* EditMenu = nullptr;
    QMenu* MarkMenu = nullptr;
    QMenu* SortMenu = nullptr;        // orders the duties
    QMenu* TeacherSortMenu = nullptr; // orders the teacher list
    QAction* AllTeachersAction = nullptr; // "Alle Lehrkräfte löschen"
    QAction* DeleteAllAction = nullptr;   // `alloesch`
    QAction* SwapAction = nullptr;        // "Lehrertausch"
    // teacher list
    QTableWidget* TeacherGrid = nullptr;
    // parameters
    std::vector<QSpinBox*> WeightEdits;
    QSpinBox* SwapLimitEdit = nullptr;
    QCheckBox* ZeroMaximumBox = nullptr;
    QCheckBox* TogetherBox = nullptr;
    // `Tauschfiltermemo`: the times whose duties no swap proposal offers; a double click edits them.
    QPlainTextEdit* SwapFilterMemo = nullptr;
    void EditSwapExcludedTimes();
    const TAuswahlMenge& swapExcludedTimes() const { return m_swapExcludedTimes; }
    // The eight weights of a presence hour ("_abstandV" .. "_anzvf") and their defaults.
    std::vector<QSpinBox*> PresenceWeightEdits;
    QPushButton* PresenceDefaultsButton = nullptr;
    void SetPresenceWeightDefaults();
    // standby hours
    QTableWidget* DemandGrid = nullptr;
    QLabel* LegendTooFew = nullptr;  // red, as a slot held by fewer than demanded
    QLabel* LegendTooMany = nullptr; // aqua, as a slot held by more
    std::vector<QRadioButton*> DemandDisplays;
    QListWidget* HolderList = nullptr;
    QLabel* HolderCaption = nullptr;
    QListWidget* CandidateList = nullptr;
    QLabel* CandidateCaption = nullptr;
    QListWidget* ExchangeList = nullptr;
    QLabel* BalanceDemand = nullptr;
    QLabel* BalanceCapacity = nullptr;
    QPushButton* AutomaticButton = nullptr;
    std::vector<QRadioButton*> SpecialHourChoice;
    QTableWidget* PresenceTeachers = nullptr;
    QWidget* PresencePlanPanel = nullptr; // the holders, candidates and the two plans
    QSpinBox* DefaultDemandEdit = nullptr;
    QTabWidget* OtherTabs = nullptr;      // "Infos", "Vorgaben"
    teinfachplan3* PresencePlan = nullptr;  // `pplan`
    teinfachplan3* PresencePlan2 = nullptr; // `pplan2`, the exchange partner
    // The slots framed on a presence plan (0 `pplan`, 1 `pplan2`) with their colours.
    const std::vector<std::pair<std::size_t, Color>>& presencePlanFrames(int which) const { return m_presenceFrames[which]; }
    QSpinBox* DefaultMaximumEdit = nullptr;

private:
    void buildMenus(QMenu* edit, QMenu* mark, QMenu* sort);
    QWidget* buildPlacesPage();
    QWidget* buildTimesPage();
    QWidget* buildDutiesPage();
    QWidget* buildGridPage();
    QWidget* buildTeachersPage();
    QWidget* buildParametersPage();
    QWidget* buildPresencePage();
    void refreshPlaces();
    void refreshTimes();
    void refreshDuties();
    void showDutyGridDays();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void clearCellForEditing(QTableWidget* grid, int row, int col);
    void showColumnHint(QTableWidget* grid, int col);
    void periodChosen(std::size_t time, std::uint16_t period);
    void retimeDuty(std::size_t duty, const char* warningStart);
    void placeEdited(int row, int col);
    void timeEdited(int row, int col);
    void insertElement();
    void deleteElement();
    void deleteAll();
    void markAll();
    void copyMarked();
    void sortDuties(int order);
    void pageChanged(int index);
    void askTimeGridQuestion();
    void afterDutyChange();
    void updateStatus();
    void showSideList();
    // The teacher's plan with markDuty marked as `kind`, and a second duty as `secondKind`.
    void showTeacherPlan(std::size_t teacher, std::size_t markDuty, int kind = 1, std::size_t second = 0,
                         int secondKind = 0);
    void takeParameters();
    void takePresenceWeights();
    void updateBalance();
    void showExchange(int row);
    void showPresencePlan(int which, std::size_t teacher, std::vector<std::pair<std::size_t, Color>> extra);
    void refreshPresenceTeachers();
    void listExchanges(std::size_t teacher, std::size_t slot);
    QMenu* m_presenceTeacherMenu = nullptr;
    int m_menuRow = -1;
    int m_menuColumn = -1;
    void loadSettings();
    void applyColumnWidths();
    void saveSettings();
    std::size_t gridColumnPlace(int row) const { return row >= 2 ? static_cast<std::size_t>(row - 1) : 0; }

    tdaten2& m_plan;
    std::vector<DutyGridColumn> m_columns;
    DutySideList m_sideMode = DutySideList::Teachers;
    DutySideListContent m_side;
    TAuswahlMenge m_marks{};
    TAuswahlMenge m_swapExcludedTimes{};
    int m_swapLimit = -5;
    int m_col = 0, m_row = 0;
    int m_optionRow = -1, m_optionCol = 0;
    std::vector<std::int16_t> m_columnWidths[5];
    QSplitter* m_gridSplitter = nullptr;
    QSplitter* m_planSplitter = nullptr;
    QSplitter* m_presenceSplitter = nullptr;
    std::vector<SupervisionTeacherRank> m_ranking;
    std::mt19937 m_random{std::random_device{}()};
    int m_page = -1;
    int m_planMode = 2;
    bool m_refreshing = false;
    bool m_saved = false;
    int m_demandDisplay = 2;
    std::size_t m_presenceSlot = 1;
    std::vector<PresenceCandidate> m_slotCandidates;
    std::vector<PresenceCandidate> m_teacherSlots;
    std::vector<std::size_t> m_holders;
    std::vector<PresenceExchange> m_exchanges;
    std::size_t m_slotsTeacher = 0;
    // Dragging a row by its number column: the grid, the source row number and the target.
    QTableWidget* m_dragGrid = nullptr;
    std::size_t m_dragSource = 0, m_dragTarget = 0;
    bool m_dragPressed = false;
    QTimer* m_dragTimer = nullptr;
    // While a place is dragged onto the top visible row the list scrolls up row by row.
    QTimer* m_scrollTimer = nullptr;
    int m_dragY = 0;
    void dragShown();
    void dragMoved(int y);
    void dragScroll();
    std::vector<std::pair<std::size_t, Color>> m_presenceFrames[2];
};

// Opens the window modally on the plan (through the dialog service).
void ShowSupervisionWindow(QWidget* owner, tdaten2& plan);

} // namespace korva
