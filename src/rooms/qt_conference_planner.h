#pragma once
// `TKonferenzform`, the window "Planung von Klassen-, Fach- und Jahrgangsstufenkonferenzen": the
// user chooses the conferences, the subjects whose teachers must not have two conferences at once,
// the teachers to ignore and the chairpersons; the engine `TKonferenz` distributes the conferences
// over meetings, the user corrects the result by dragging and prints or exports it. The window
// only reads the plan.

#include "rooms/conference_engine.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace platform {
class SetLabel;
}

namespace korva {

struct tdaten2;

inline constexpr const char* kConferencePlannerName = "TKonferenzform";

class TKonferenzform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TKonferenzform(QWidget* owner, tdaten2& plan);
    ~TKonferenzform() override;

    TKonferenz& engine() { return *m_engine; }

    // Selection page.
    void SetKindItem(int item);          // "Konferenzart": 0 classes, 1 subjects, 2 year levels
    void SetParallel(int value);         // "Anzahl"
    void EditClasses();
    void EditSubjects();
    void EditExcludedTeachers();
    void ChooseChairpersons();
    void TakeSchoolLeadership();
    void ChooseFixedColumn(int item);
    void EditFixedConferences();
    bool ApplySelection();               // "Datenvorgaben übernehmen"

    // Meetings page.
    void SetAlgorithm(int item);
    void UpperBoundChanged(int value);
    void StartSearch();
    void CancelSearch();
    void DistributeChairpersons();
    void ResetGroups();
    void BuildParallelOverview();
    void MeetingGridClicked(int row, int column);
    void HighlightConference(std::size_t conference);
    // A conference dragged from meeting `from` (0: from a list) dropped on a cell of the
    // meeting grid, or back onto a list.
    void DropOnMeetingGrid(std::size_t conference, std::size_t from, int row, int column);
    void DropOnList(std::size_t conference, std::size_t from);
    bool Searching() const { return m_searching; }

    // Output.
    void SaveOverviewText();
    void SaveMeetingGridText();
    void PrintOverview();
    void PrintMeetingGrid();
    void PrintConflictMatrix();
    void LoadSettings();
    void SaveSettings();
    void ConflictCellClicked(int row, int column);

    // Controls, named as the rest of the program knows them.
    QTabWidget* PageControl1 = nullptr;
    QButtonGroup* rg_typ = nullptr;
    platform::SetLabel* Label1 = nullptr;
    platform::SetLabel* Label2 = nullptr;
    platform::SetLabel* Label9 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label20 = nullptr;
    platform::SetLabel* kfest_label = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QListWidget* LehrerLB = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QPushButton* Button5 = nullptr;
    QButtonGroup* algobox = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label6 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QTabWidget* ListPages = nullptr;
    QTableWidget* mgl_grid = nullptr;
    QListWidget* KLassenLB = nullptr;
    QCheckBox* sortCB = nullptr;
    QListWidget* Memo1 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button11 = nullptr;
    QPushButton* Button3 = nullptr;
    QButtonGroup* RadioGroup1 = nullptr;
    QListWidget* LehrerLb2 = nullptr;
    QListWidget* KlassenLB2 = nullptr;
    QTableWidget* partgrid = nullptr;
    QPushButton* ExcelBtn = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button13 = nullptr;
    QTableWidget* konfgrid = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button14 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QWidget* Panel9 = nullptr;
    QWidget* SearchPanel = nullptr;
    QWidget* GroupBox4 = nullptr;
    QSplitter* MeetingSplit = nullptr;
    QSplitter* PageSplit = nullptr;
    QSplitter* ListSplit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildMenuAndTools(QVBoxLayout* outer);
    QWidget* buildSelectionPage();
    std::vector<QWidget*> buildMeetingsPage();
    std::vector<QWidget*> buildSearchPanel();
    void buildMeetingLists();
    void buildMeetingGrid();
    void buildConflictPage();
    void buildStatusRow(QVBoxLayout* outer);
    void connectGridClicks();
    QString kindText() const;
    void showSelectionLabels();
    void showChairRow();
    void fillChairCombo();
    void showFixedConferences(std::size_t column);
    void fillOpenList();
    void setupMeetingGrid();
    void setupCandidateGrid();
    void fillMeetingGrid();
    void fillCandidateGrid();
    void fillConflictMatrix();
    void fillTeacherList(QListWidget* list, bool tableOrder);
    void fillConferenceInfo();
    void showMeetingBounds();
    void showResultPages(bool shown);
    void showSettings(bool full);
    void paintChairCells();
    void setSearchControlsEnabled(bool enabled);
    std::size_t conferenceAt(QTableWidget* grid, int row, int column) const;
    bool saveLines(const std::vector<std::string>& lines);
    std::vector<std::string> gridLines(const QTableWidget* grid) const;
    void restoreLayout();
    void saveLayout();

    tdaten2& m_plan;
    std::unique_ptr<TKonferenz> m_engine;
    std::vector<std::size_t> m_listConferences;        // the conference of every line of KLassenLB
    std::vector<std::vector<std::size_t>> m_candidates; // per meeting row the conferences shown
    int m_algorithm = 0;
    bool m_searching = false;
    bool m_saved = false;
    // The drag: the conference and the meeting it comes from (0 = a list).
    std::size_t m_dragConference = 0;
    std::size_t m_dragFrom = 0;
    QWidget* m_dragSource = nullptr;
    std::vector<QWidget*> m_lockedDuringSearch;
};

// Shows the planner modally on the plan; returns when it closes.
void ShowConferencePlanner(QWidget* owner, tdaten2& plan);

} // namespace korva
