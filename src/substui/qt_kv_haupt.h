#pragma once
// The main window `TDremola2Haupt` of the substitution planner: the start panel while the
// program starts or no timetable is loaded, then tool bar, pages and status bar of the open
// day; the read-only panel of the multi-user lock; the 30-second lock timer. What it shows
// and decides comes from Dremola2Session. Commands whose windows are not built yet stay
// disabled.

#include "platform/qt_form_window.h"
#include "substui/dremola2_session.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QDateEdit;
class QMenu;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QToolBar;

namespace korva {

class DayGrid;

class TDremola2Haupt : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDremola2Haupt)
public:
    // `programFolder` holds vertret0.ini. The start step runs 10 ms after the window exists.
    explicit TDremola2Haupt(const std::filesystem::path& programFolder, SessionEnvironment environment = {});
    ~TDremola2Haupt() override;

    Dremola2Session& session() { return *m_session; }
    // Runs the start step now (tests call it instead of waiting for the timer).
    void RunStartStep();
    // The lock timer's tick.
    void LockTimerTick();
    bool started() const { return m_started; }

    QAction* saveAllAction() const { return m_saveAll; }
    QPlainTextEdit* readOnlyPanel() const { return m_readOnlyPanel; }
    QTabWidget* pages() const { return m_pages; }
    QMenuBar* fullMenu() const { return m_fullMenu; }
    QMenuBar* startMenu() const { return m_startMenu; }
    DayGrid* absenceGrid() const { return m_absenceGrid; }
    DayGrid* substitutionGrid() const { return m_substitutionGrid; }
    QDateEdit* datePicker() const { return m_datePicker; }
    QAction* nextDayAction() const { return m_nextDay; }
    QAction* previousDayAction() const { return m_previousDay; }
    QAction* todayAction() const { return m_today; }
    QAction* copyAbsencesAction() const { return m_copyAbsences; }
    QAction* deleteRowAction() const { return m_deleteRow; }
    QAction* permanentAction() const { return m_permanent; }
    QAction* wholeSchoolAction() const { return m_wholeSchool; }
    QAction* insertRowAction() const { return m_insertRow; }
    QAction* dailyAction() const { return m_daily; }
    // Switches between the days and the permanent plan of the timetable.
    void switchView(bool permanent);
    QAction* undoAction() const { return m_undo; }

    // Moves to another school day, committing the page first ("Nächster Tag", "Vortag",
    // "Heute", a date of the picker).
    void goToDay(DayStep step, std::int32_t given = 0);
    // "&Löschen": the current row of the active grid, after the refusal or question it needs.
    void deleteCurrentRow();
    void undo();
    // "Abwesende vom Vortag kopieren ".
    void copyAbsencesFromPreviousDay();
    // "&Statistik": the statistics window over the open day.
    void openStatistics();
    // "Export Lehrerstatistik": saves everything, then the export dialog for the current date.
    void exportTeacherStatistics();
    // "&Prüfungsaufsichten": the exam supervision planner on the open day.
    void openExamPlanner();
    QAction* examPlannerAction() const { return m_examPlanner; }
    // "Fehltagestatistik": the absence-day statistics window.
    void openAbsenceStatistics();
    QAction* absenceStatisticsAction() const { return m_absenceStatistics; }
    QAction* statisticsAction() const { return m_statistics; }
    QAction* teacherStatisticsAction() const { return m_teacherStatistics; }
    // Takes over what the page being left holds (the absences become the day's entries).
    void commitPage(int page);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void showLockState(int state);
    void showDay();
    void saveAll();
    void showGrids();
    void pageChanged(int page);
    void updateUndo();
    QAction* disabledAction(QMenu* menu, const QString& text);

    std::unique_ptr<Dremola2Session> m_session;
    QLabel* m_startPanel = nullptr;
    QPlainTextEdit* m_readOnlyPanel = nullptr;
    QTabWidget* m_pages = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenuBar* m_fullMenu = nullptr;
    QMenuBar* m_startMenu = nullptr;
    QAction* m_saveAll = nullptr;
    QAction* m_saveAllButton = nullptr;
    QAction* m_nextDay = nullptr;
    QAction* m_previousDay = nullptr;
    QAction* m_today = nullptr;
    QAction* m_changeDate = nullptr;
    QAction* m_copyAbsences = nullptr;
    QAction* m_deleteRow = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_permanent = nullptr;
    QAction* m_wholeSchool = nullptr;
    QAction* m_insertRow = nullptr;
    QAction* m_daily = nullptr;
    QAction* m_statistics = nullptr;
    QAction* m_teacherStatistics = nullptr;
    QAction* m_examPlanner = nullptr;
    QAction* m_absenceStatistics = nullptr;
    QMenu* m_dateMenu = nullptr;
    QAction* m_datePickerAction = nullptr;
    QDateEdit* m_datePicker = nullptr;
    DayGrid* m_absenceGrid = nullptr;
    DayGrid* m_substitutionGrid = nullptr;
    int m_shownPage = 0;
    QTimer* m_lockTimer = nullptr;
    QTimer* m_takeoverRetry = nullptr;
    bool m_started = false;
    bool m_closed = false;
};

} // namespace korva
