#pragma once
// The statistics window `TStatistikform` ("Statistik"): total hours, teacher hours in four
// displays, lessons or pupils per day and period, the sports index and free rooms per slot of
// the open plan, for the teachers, classes, subjects, rooms and slots chosen in its left column.
// Modal; it reads the plan and changes nothing. The computations are checks/plan_statistics and
// checks/statistics_window_logic.

#include "checks/plan_statistics.h"
#include "checks/statistics_window_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kStatisticsWindowName = "TStatistikform";

class TStatistikform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TStatistikform(QWidget* owner, tdaten2& plan);

    const StatisticsSets& sets() const { return m_sets; }
    StatisticsPage page() const;
    void showPage(StatisticsPage page);

    // The double clicks on the labels of the left column and of the room page: kind 1 classes,
    // 2 teachers, 4 subjects, 3 rooms, 130 slots.
    void chooseSet(int kind);
    // What a chosen set does to the window, as after OK in the selection window.
    void setChosen(int kind, const TAuswahlMenge& set);

    void computeTotals();
    void computeTeacherHours();
    void computeLessonsPerSlot();
    void computeRooms();
    // A click into the lessons-per-slot grid (row and column of the grid).
    void lessonsCellClicked(int row, int column);
    void basicSportsCommand();
    void additionalSportsCommand();
    void printGridCommand();
    void exportCommand();

    QLabel* LehrerLabel = nullptr;
    QLabel* KlassenLabel = nullptr;
    QLabel* FaecherLabel = nullptr;
    QGroupBox* KriterienGroup = nullptr;
    QCheckBox* BetreutCheck = nullptr;
    QCheckBox* AusblendenCheck = nullptr;
    QGroupBox* GesamtGroup = nullptr;
    QTableWidget* GesamtGrid = nullptr;
    QTabWidget* Pages = nullptr;
    QTableWidget* LehrerGrid = nullptr;
    QButtonGroup* AnzeigeGroup = nullptr;
    QTableWidget* SlotGrid = nullptr;
    QListWidget* SlotList = nullptr;
    QButtonGroup* SlotModeGroup = nullptr;
    QGroupBox* SchuelerBox = nullptr;
    QButtonGroup* SchuelerGroup = nullptr;
    QLabel* HinweisLabel = nullptr;
    QPushButton* AktualisierenButton = nullptr;
    QPushButton* BasisButton = nullptr;
    QPushButton* ZusatzButton = nullptr;
    QLabel* BasissportLabel = nullptr;
    QLabel* DiffsportLabel = nullptr;
    QLabel* IndexLabel = nullptr;
    QTableWidget* RaumGrid = nullptr;
    QGroupBox* RaumGroup = nullptr;
    QLabel* RaumLabel = nullptr;
    QLabel* ZeitLabel = nullptr;
    QPushButton* FreieStundenButton = nullptr;
    QPushButton* AusfuehrenButton = nullptr;
    QComboBox* ExcelBox = nullptr;
    QPushButton* DruckenButton = nullptr;
    QPushButton* SchliessenButton = nullptr;

    // The grid of the page shown, as it would be printed; empty on the pages without one.
    StatGrid shownGrid() const;

protected:
    void done(int result) override;

private:
    void showLabels();
    void pageChanged();
    void saveSettings();

    tdaten2& m_plan;
    StatisticsSets m_sets;
    SportsIndex m_sports;
    StatGrid m_teacherGrid, m_slotGrid, m_roomGrid;
    int m_slotMode = 1; // 1 lessons, 2 pupils
};

// Opens the window modally on the plan and releases it when it closes.
void ShowStatistics(QWidget* owner, tdaten2& plan);

} // namespace korva
