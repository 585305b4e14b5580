#pragma once
// "Verwaltung des Schuljahres und der Stundenpläne" (`TStpOrg`): the school year with its
// holidays and teaching phases, and the list of timetables. The dialog works on copies; OK hands
// them to plan_organisation_logic. Modes: organisation, organisation at start, new school year.

#include "substui/plan_organisation_logic.h"

#include "platform/qt_form_window.h"

#include <QDate>
#include <QDialog>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace korva {

class Dremola2Session;

class TStpOrg : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TStpOrg(QWidget* owner, Dremola2Session& session, int mode);
    ~TStpOrg() override;

    int mode() const { return m_mode; }
    QTabWidget* pages() const { return m_pages; }
    QTableWidget* planGrid() const { return m_plans; }
    QTableWidget* holidayGrid() const { return m_holidays; }
    QDateEdit* firstDay() const { return m_first; }
    QDateEdit* lastDay() const { return m_last; }
    QLineEdit* newPlanEdit() const { return m_newPlan; }
    QCheckBox* deleteAllBox() const { return m_deleteAll; }
    QCheckBox* deleteOldBox() const { return m_deleteOld; }
    QCheckBox* cleanBox() const { return m_clean; }
    std::vector<PlanListRow>& rows() { return m_rows; }
    TSchuljahr& year() { return m_year; }

    // "Neues Schuljahr".
    void switchToNewYear();
    // "Entfernen": the marked timetable, or all.
    void removeMarked();
    void removeAll();
    // "OK": false when the dialog stays open.
    bool confirm();
    // "Stundenplanverwaltung übernehmen": the steps of OK, the dialog staying open; a later
    // close counts as cancel.
    void applyAndStay();
    QAction* cancelAction() const { return m_cancelAction; }
    QAction* applyAction() const { return m_applyAction; }
    void rebuild();
    // "Tage bearbeiten für": the chosen phase's days in the selection window's multiple choice.
    void editPhaseDays();
    const std::string& phaseText(std::size_t phase) const { return m_phaseTexts[phase]; }
    QComboBox* phaseBox() const { return m_phase; }
    // The month calendar a double click on a date cell shows over it; its double click
    // (`activated`) puts the date into the cell.
    QCalendarWidget* calendar() const { return m_calendar; }
    QStatusBar* statusLine() const { return m_status; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu(QVBoxLayout* layout);
    void buildYearPage();
    void buildPhaseRow(QWidget* yearPage, QVBoxLayout* yearLayout);
    void showPhaseButtons();
    void buildStartPlanRow(QWidget* yearPage, QVBoxLayout* yearLayout);
    void buildPlansPage();
    void buildButtonBar(QVBoxLayout* layout);
    void commitPlanCell(int row, int column);
    void commitHolidayCell(int row, int column);
    void takeDates();
    // The school year's pickers: written from the year, and each one taken when it is left.
    void writeDates();
    void takeFirstDay();
    void takeLastDay();
    void copyPhase(bool invert);
    // What the mode shows: the new-year panel and the editable plan file, or the timetable page.
    void setUpForMode();
    void showCalendar(QTableWidget* grid, int row, int column);
    void takeCalendarDate(QDate date);
    // The column widths follow the stored shares; the shares follow the widths the user left.
    void applyColumnShares();
    void storeColumnShares();

    Dremola2Session& m_session;
    int m_mode;
    bool m_filling = false;
    std::vector<PlanListRow> m_rows;
    TSchuljahr m_year;
    std::uint32_t m_removed = 0;
    std::array<std::string, 16> m_phaseTexts;
    int m_copySource = -1;
    QTabWidget* m_pages = nullptr;
    QTableWidget* m_plans = nullptr;
    QTableWidget* m_holidays = nullptr;
    QDateEdit* m_first = nullptr;
    QDateEdit* m_last = nullptr;
    QComboBox* m_phase = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_pasteInverted = nullptr;
    QLineEdit* m_newPlan = nullptr;
    QCheckBox* m_deleteAll = nullptr;
    QCheckBox* m_deleteOld = nullptr;
    QCheckBox* m_clean = nullptr;
    QWidget* m_newYearPanel = nullptr;
    QPushButton* m_choosePlan = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QStatusBar* m_status = nullptr;
    QTableWidget* m_calendarGrid = nullptr;
    int m_calendarRow = -1;
    int m_calendarColumn = -1;
    QPushButton* m_newYearButton = nullptr;
    QAction* m_cancelAction = nullptr;
    QAction* m_applyAction = nullptr;
};

// The menu commands "Schuljahr/Stundenplanorganisation" (mode 0) and "Neues Schuljahr" (2).
void ShowPlanOrganisation(QWidget* owner, Dremola2Session& session, int mode);

} // namespace korva
