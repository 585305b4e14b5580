#pragma once
// `TSchuldaten`, "Schuldaten": the modal dialog of the week layout, the names and clock times
// of days and periods, the plan headings, the schools and the time grids. It lays out what
// `TSchuldatenLogic` holds and hands every click and edit to it.

#include "basedata/school_data_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kSchoolDataFormName = "TSchuldaten";

class TimeGridChartView;

class TSchuldaten : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TSchuldaten(tdaten2& plan, QWidget* parent = nullptr);
    ~TSchuldaten() override;

    // Shows the dialog modally through the dialog service; true when the changes were taken over.
    // The open plan's views are told to refresh and the undo ring is emptied in every case.
    static bool execute(tdaten2& plan, QWidget* owner);

    TSchuldatenLogic& logic() { return *m_logic; }
    QTabWidget* PageControl1 = nullptr;
    // "Stundenraster der Pläne"
    QTableWidget* zgrid = nullptr;
    QGroupBox* EditBox = nullptr;
    QPushButton* InsBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* VBtn = nullptr;
    QPushButton* NBtn = nullptr;
    QPushButton* MBtn = nullptr;
    QPushButton* NotUsedBtn = nullptr;
    QPushButton* NewDayBtn = nullptr;
    QPushButton* NewPeriodBtn = nullptr;
    // "Daten der Tage und Stunden"
    QTableWidget* DayGrid = nullptr;
    QTableWidget* PeriodGrid = nullptr;
    // "Planbezeichungen/-beschreibung"
    QLineEdit* Title1 = nullptr;
    QLineEdit* Title2 = nullptr;
    QLineEdit* SchoolNumber = nullptr;
    QPlainTextEdit* Description = nullptr;
    // "Schulen"
    QTableWidget* SchoolGrid = nullptr;
    QPushButton* AddSchoolBtn = nullptr;
    QPushButton* DeleteSchoolBtn = nullptr;
    QListWidget* MemberList(TKLRArt kind) const;
    // "Zeitraster"
    QSpinBox* GridSpin = nullptr;
    QPushButton* AddGridBtn = nullptr;
    QPushButton* DeleteGridBtn = nullptr;
    QListWidget* DayChecks = nullptr;
    QTabBar* DayTabs = nullptr;
    QTableWidget* TimeTable = nullptr;
    QTableWidget* GridStrip = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The manual page of the page showing ("k_schuldaten.html" before the first change of page).
    std::string manualTopic() const { return m_topic; }
    // A double click on one of the member lists: the selection of the kind's entities.
    void editMembers(TKLRArt kind);
    // The time grid table's row: a double click or the popup menu item on a pause row.
    void togglePauseRow(int row);

    void accept() override;
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildLayoutPage();
    QWidget* buildDaysPage();
    QWidget* buildHeadingsPage();
    QWidget* buildSchoolsPage();
    QWidget* buildTimeGridPage();
    void refreshLayout();
    void showBoxes();
    void afterLayoutChange(LayoutResult result, bool rebuildTimeGrids);
    void fillDayAndPeriodTables();
    void fillSchools();
    void fillMembers();
    void fillDayLists();
    void refreshTimeGrid();
    void pageChanged(int page);
    void loadSettings();
    void saveSettings();

    std::unique_ptr<TSchuldatenLogic> m_logic;
    std::string m_topic = "k_schuldaten.html";
    int m_page = 0;
    bool m_filling = false;
    bool m_closed = false;
    QSplitter* m_split1 = nullptr;
    QSplitter* m_split2 = nullptr;
    QSplitter* m_split5 = nullptr;
    QSplitter* m_split6 = nullptr;
    QListWidget* m_members[3] = {};
    QLabel* m_memberLabels[3] = {};
    QLabel* m_chartDay = nullptr;
    TimeGridChartView* m_chart = nullptr;
};

} // namespace korva
