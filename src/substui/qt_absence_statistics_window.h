#pragma once
// The window `TFehltagestatistik` ("Fehltagestatistik"): loading, saving and deleting the
// absence-day statistics, gathering them from the day records, correcting teachers and records,
// and the counts of a survey period with their printout. What it decides is
// absence_statistics_model; the store is substdata's absence_days.

#include "substui/absence_statistics_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QListWidget;
class QTabWidget;
class QComboBox;
class QTableWidget;
class QVBoxLayout;

namespace korva {

class TFehltagestatistik : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TFehltagestatistik(QWidget* owner, SubstContext& ctx, tnewinifile& settings, std::int32_t startDate);
    ~TFehltagestatistik() override;

    AbsenceStatisticsModel& model() { return m_model; }
    QTabWidget* pages() const { return m_pages; }
    QLabel* infoLabel() const { return m_info; }
    QLabel* privacyNote() const { return m_privacy; }
    QCheckBox* scrambleBox() const { return m_scramble; }
    QDateEdit* collectFrom() const { return m_collectFrom; }
    QDateEdit* collectTo() const { return m_collectTo; }
    QListWidget* removableList() const { return m_removable; }
    QTableWidget* teacherGrid() const { return m_teachers; }
    QTableWidget* recordGrid() const { return m_records; }
    QComboBox* reasonDropDown() const { return m_reasonBox; } // over a "Grund" cell
    // The double click on a record cell: the reason list on "Grund", a step on the others.
    void recordDoubleClicked(int row, int column);
    QListWidget* reasonList() const { return m_reasons; }
    QListWidget* groupList() const { return m_groups; }
    QTableWidget* resultGrid() const { return m_results; }
    QTableWidget* calendar() const { return m_calendar; }
    // The date of a calendar cell, 0 for a cell without one.
    std::int32_t calendarDate(int row, int column) const;
    void toggleSurveyDay(int row, int column);
    // "Übernehmen" of a new survey period, after its question.
    void changeSurveyPeriod(std::int32_t from, std::int32_t to);
    // "Erfassungszeitraum ändern" shows the panel of the new period (preset with the present one)
    // in the calendar's place; "Übernehmen" and "Abbrechen" hide it again.
    void showSurveyPanel(bool shown);
    QWidget* surveyPanel() const { return m_surveyPanel; }

    void collect();
    void loadFile();
    void saveFile();
    void deletePeriod();
    void removeMarkedTeachers();
    void showTeacher(int row);
    void keyOnRecords(int column, char key);
    void recount();
    // "anderer Stundenplan": the file dialog, then the staff of that timetable.
    void chooseOtherPlan();
    QRadioButton* otherPlanButton() const { return m_otherPlan; }
    void print();
    // Whether the window may close (asks to save a changed store).
    bool mayClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void done(int result) override;

private:
    void buildFilesPage(std::int32_t startDate);
    void buildEditPage(const SubstContext& ctx);
    void buildEvaluationPage();
    void buildBottomRow(QVBoxLayout* layout);
    void refreshInfo();
    void fillTeachers();
    void fillRecords();
    void enterEvaluation();
    void fillCalendar();
    // Rows and columns of the calendar sized to its height, so that all 31 days show.
    void fitCalendarCells();
    std::vector<char> tickedReasons() const;
    std::vector<std::string> tickedGroups() const;

    AbsenceStatisticsModel m_model;
    std::size_t m_teacher = 0;
    std::vector<tfehltag> m_shown;
    bool m_busy = false;
    bool m_finished = false;

    QTabWidget* m_pages = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_privacy = nullptr;
    QCheckBox* m_scramble = nullptr;
    QDateEdit* m_collectFrom = nullptr;
    QDateEdit* m_collectTo = nullptr;
    QDateEdit* m_deleteFrom = nullptr;
    QDateEdit* m_deleteTo = nullptr;
    QListWidget* m_removable = nullptr;
    QTableWidget* m_teachers = nullptr;
    QListWidget* m_filter = nullptr;
    QLabel* m_recordTitle = nullptr;
    QTableWidget* m_records = nullptr;
    QComboBox* m_reasonBox = nullptr;
    int m_reasonRow = -1;
    QLabel* m_surveyLabel = nullptr;
    QDateEdit* m_surveyFrom = nullptr;
    QPushButton* m_changeSurvey = nullptr;
    QWidget* m_surveyPanel = nullptr;
    QDateEdit* m_surveyTo = nullptr;
    QListWidget* m_reasons = nullptr;
    QListWidget* m_groups = nullptr;
    QTableWidget* m_results = nullptr;
    QTableWidget* m_calendar = nullptr;
    QRadioButton* m_currentPlan = nullptr;
    QRadioButton* m_otherPlan = nullptr;
    QLineEdit* m_otherPlanField = nullptr;
};

} // namespace korva
