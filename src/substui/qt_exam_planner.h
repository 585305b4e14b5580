#pragma once
// The exam supervision planner `TPrauf` ("Prüfungsaufsichten") with its pages "Allgemeine
// Daten", "Prüfungstage" (supervision grid and proposals) and "Lehrerliste", and its dialogs:
// `TPrAufl` (where one teacher could supervise), `Tprloesch` (which supervisors to remove) and
// `Tprpausen` (the periods and breaks an exam day needs). What they decide is exam_planner_model.

#include "substui/exam_planner_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTabBar;
class QTableWidget;
class QTabWidget;
class QSplitter;
class QWidget;

namespace korva {

class SubstitutionSettings;
class tnewinifile;
struct TTagesplan;
struct tdaten2;
class teinfachplan3;

class TPrauf : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TPrauf(QWidget* owner, SubstContext& ctx, SubstitutionSettings& settings, tnewinifile& ini, TTagesplan& day);
    ~TPrauf() override;

    ExamPlannerModel& model() { return *m_model; }
    QTabWidget* pages() const { return m_pages; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPlainTextEdit* examDaysMemo() const { return m_daysMemo; }
    QTableWidget* extraRoomGrid() const { return m_extraGrid; }
    QTabBar* dayTabs() const { return m_dayTabs; }
    QTabBar* roomTabs() const { return m_roomTabs; }
    QTableWidget* supervisionGrid() const { return m_grid; }
    QTableWidget* proposalGrid() const { return m_proposalGrid; }
    QTableWidget* rankingGrid() const { return m_rankingGrid; }
    QTableWidget* teacherList() const { return m_teacherList; }
    QWidget* proposalPanel() const { return m_proposalPanel; }
    teinfachplan3* dayTeacherPlan() const { return m_lplan; } // lplan beside the grid
    teinfachplan3* listTeacherPlan() const { return m_planl; } // planl under the teacher list
    QLabel* listPlanDates() const { return m_planlDates; }
    QWidget* listPlanPanel() const { return m_planlPanel; }
    QSplitter* generalSplitter() const { return m_generalSplit; }
    QSplitter* daySplitter() const { return m_daySplit; }
    QSplitter* proposalSplitter() const { return m_proposalSplit; }
    QSplitter* teacherSplitter() const { return m_teacherSplit; }
    QSplitter* teacherPlanSplitter() const { return m_teacherPlanSplit; }

    // The commands, also for the tests.
    void periodEdited(bool fromField);
    void chooseExamDays(); // the name list of the school days
    void chooseExamRooms();
    void editPeriods(); // Tprpausen
    void showProposals();
    void applyProposal(int row);
    void removeSupervisors(); // Tprloesch
    void subjectTeachersInPeriod();
    void courseLeadersInPeriod();
    void deleteAllExamData();
    void openTeacherSupervisions(std::size_t name, const ExamSupervision* current); // TPrAufl
    void removeListedSupervision(int row, int column);
    void sortTeachers(bool byRating);
    void refreshDayPage();
    void refreshTeacherList();
    // The double click on a needed grid cell: the substitute-teacher choice for its entry.
    void chooseCellTeacher(int row, int column);
    // The click on a grid cell: lplan shows the week of the teacher supervising there.
    void showCellTeacherPlan(int row, int column);
    // The click on a ranked teacher: lplan shows his week at his first supervision.
    void showRankedTeacherPlan(int row);
    // The selection in the teacher list: planl shows the week of that supervision.
    void showListedTeacherPlan(int row, int column);
    // "Drucken ..." and "Druckvorschau ...": a layout chosen in the file dialog, with the exam
    // plan readable by the layout engine while the command runs.
    void print(bool preview);
    // Where the grid cell (row, column) points; column 0 and header rows give none.
    bool cellTarget(int row, int column, ExamGridColumn& target, std::size_t& period) const;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneralPage();
    void buildDayPage();
    void buildTeacherPage();
    void buildMenus(QWidget* bar);
    void showPeriod();
    void fillExtraRooms();
    void fillGrid();
    // The current cell's position is not needed for its period (or needed again).
    void markCurrentCell(bool notNeeded);
    void fillProposals();
    void showMessages(const std::vector<std::string>& messages);
    void pageChanged(int index);
    void writeSetting(const char* key, int value);
    void restoreSplitters();
    void saveSplitters();
    // Shows the week of `week` in `grid` over a week copy of the timetable kept in `copy`.
    void showWeekPlan(teinfachplan3* grid, std::unique_ptr<tdaten2>& copy, ExamWeekPlan& week);
    // Saves the exam plan and the placement once, however the window ends.
    void finish();

    SubstContext& m_ctx;
    SubstitutionSettings& m_settings;
    tnewinifile& m_ini;
    TTagesplan& m_day;
    std::unique_ptr<ExamPlannerModel> m_model;
    // The week copies the two plan grids point into; the grids go first.
    std::unique_ptr<tdaten2> m_lplanWeek;
    std::unique_ptr<tdaten2> m_planlWeek;
    int m_splitValues[6] = {};
    std::vector<ExamTeacherRow> m_teachers;
    std::vector<ExamProposal> m_proposals;
    std::vector<ExamGridColumn> m_columns;
    std::vector<std::size_t> m_periods;
    std::vector<std::vector<ExamSupervision>> m_listed; // per teacher row of the list
    bool m_busy = false;
    bool m_closed = false;

    QTabWidget* m_pages = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPlainTextEdit* m_daysMemo = nullptr;
    QTableWidget* m_extraGrid = nullptr;
    QPlainTextEdit* m_classesMemo = nullptr;
    QPlainTextEdit* m_noSupervisionMemo = nullptr;
    QTabBar* m_dayTabs = nullptr;
    QWidget* m_dayPanel = nullptr;
    QPlainTextEdit* m_roomsMemo = nullptr;
    QLineEdit* m_periodsEdit = nullptr;
    QSpinBox* m_perRoom = nullptr;
    QPlainTextEdit* m_dayClassesMemo = nullptr;
    QTabBar* m_roomTabs = nullptr;
    QWidget* m_roomPanel = nullptr;
    QSpinBox* m_roomCount = nullptr;
    QLineEdit* m_courses = nullptr;
    QLineEdit* m_comment = nullptr;
    QTableWidget* m_grid = nullptr;
    QWidget* m_proposalPanel = nullptr;
    QTableWidget* m_proposalGrid = nullptr;
    QTableWidget* m_rankingGrid = nullptr;
    QTableWidget* m_teacherList = nullptr;
    QAction* m_block = nullptr;
    QMenu* m_sortMenu = nullptr;
    QAction* m_unblock = nullptr;
    QLabel* m_privacyNote = nullptr;
    teinfachplan3* m_lplan = nullptr;
    teinfachplan3* m_planl = nullptr;
    QLabel* m_planlDates = nullptr;
    QWidget* m_planlPanel = nullptr;
    QSplitter* m_generalSplit = nullptr;
    QSplitter* m_daySplit = nullptr;
    QSplitter* m_proposalSplit = nullptr;
    QSplitter* m_teacherSplit = nullptr;
    QSplitter* m_teacherPlanSplit = nullptr;
};

// Where one teacher could supervise; "&Auswählen" moves him there.
class TPrAufl : public QDialog {
    Q_OBJECT
public:
    TPrAufl(QWidget* owner, ExamPlannerModel& model, std::size_t name, const ExamSupervision* current);
    QTableWidget* grid() const { return m_grid; }
    QLabel* emptyLabel() const { return m_empty; }
    teinfachplan3* teacherPlan() const { return m_plan; }
    QLabel* datePanel() const { return m_dates; }
    const std::vector<TPruefungsvorschlag>& possibilities() const { return m_list; }
    ~TPrAufl() override;
    void choose(int row);
    void remove();

private:
    ExamPlannerModel& m_model;
    std::size_t m_name;
    std::optional<ExamSupervision> m_current;
    std::vector<TPruefungsvorschlag> m_list;
    std::unique_ptr<tdaten2> m_week;
    bool m_filling = true;
    QTableWidget* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_dates = nullptr;
    teinfachplan3* m_plan = nullptr;
};

// Which supervisors stay; the result is 16 plus the kept kinds, "Abbrechen" 32.
class Tprloesch : public QDialog {
    Q_OBJECT
public:
    explicit Tprloesch(QWidget* owner);
    ExamRemovalChoice choice() const;
    QCheckBox* courseLeaders() const { return m_leaders; }
    QCheckBox* subjectTeachers() const { return m_subject; }
    QCheckBox* first() const { return m_first; }
    QCheckBox* last() const { return m_last; }

private:
    QCheckBox* m_leaders = nullptr;
    QCheckBox* m_subject = nullptr;
    QCheckBox* m_first = nullptr;
    QCheckBox* m_last = nullptr;
};

// The periods and breaks one exam day needs; a double click toggles a period or steps a break.
class Tprpausen : public QDialog {
    Q_OBJECT
public:
    Tprpausen(QWidget* owner, const tdaten2& timetable, int weekday, std::int32_t periods, std::int32_t before,
              std::int32_t after);
    QTableWidget* grid() const { return m_grid; }
    void toggle(int row, int column);
    std::int32_t periods() const { return m_periods; }
    std::int32_t breakBefore() const { return m_before; }
    std::int32_t breakAfter() const { return m_after; }

private:
    void fill();
    const tdaten2& m_timetable;
    int m_weekday;
    std::int32_t m_periods, m_before, m_after;
    QTableWidget* m_grid = nullptr;
};

// A multiple choice from a list of names ("Namensauswahl"); true when confirmed.
bool SelectFromNames(QWidget* owner, const QString& caption, const std::vector<std::string>& names,
                     std::vector<bool>& chosen);

} // namespace korva
