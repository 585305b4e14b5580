#pragma once
// The substitute-teacher choice `Tvertleh` ("Vertretungslehrer"): the ranked candidates of an
// entry with their statistics and annotations, beside them the week plan of the highlighted
// teacher and of the entry's class with the week's changes applied. OK (or a double click)
// records the choice, "Entfällt" cancels the lesson; each is one undo step. The logic is
// substitute_teacher_logic.

#include "substdialogs/substitute_teacher_logic.h"

#include <QDialog>
#include <QList>
#include <QRect>

#include <functional>
#include <memory>

class QCheckBox;
class QHBoxLayout;
class QPoint;
class QRect;
class QLabel;
class QPushButton;
class QShowEvent;
class QSplitter;
class QTableWidget;
class QToolButton;

namespace korva {

class SubstitutionSettings;
class tnewinifile;
class teinfachplan3;
struct tdaten2;

// What a dialog asks the main window for: an extra plan window of a teacher or room.
struct ExtraPlanRequest {
    std::size_t entry = 0;
    std::size_t number = 0;
    int kind = 0; // 2 teacher, 3 room
    int x = 0;
    int y = 0;
};
using ExtraPlanRequester = std::function<void(const ExtraPlanRequest&)>;

// The top-left point of a window of the size beside a rectangle in screen coordinates, wholly
// on the screen.
QPoint PointBesideCell(const QRect& cell, int width, int height);

class Tvertleh : public QDialog {
    Q_OBJECT
public:
    Tvertleh(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry, bool several,
             SubstitutionSettings& settings, tnewinifile* ini, CandidateRandom random = {});
    ~Tvertleh() override;

    // False when there was no entry: the dialog is not to be shown.
    bool valid() const { return m_choice.valid(); }
    SubstituteTeacherChoice& choice() { return m_choice; }
    QTableWidget* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelLessonButton() const { return m_entfaellt; }
    QPushButton* planButton() const { return m_plan; }
    QPushButton* chainsButton() const { return m_chains; }
    QPushButton* secondTeacherButton() const { return m_second; }
    QCheckBox* roomSearchBox() const { return m_roomSearch; }
    QLabel* noCandidateLabel() const { return m_none; }
    QLabel* weekPanel() const { return m_week; }
    teinfachplan3* teacherPlan() const { return m_teacherPlan; }
    teinfachplan3* classPlan() const { return m_classPlan; }
    QPushButton* nextClassButton() const { return m_nextClass; }

    // Candidate row 1..count.
    void selectRow(std::size_t row);
    std::size_t selectedRow() const;
    // OK, "Zweitlehrkraft", "Entfällt", the sort buttons, the week buttons, "Nächste Klasse".
    void okbuttClick(bool secondTeacher = false);
    void entfaelltClick();
    void sortBy(int mode);
    void stepWeek(bool forward);
    void nextClass();
    void planClick();
    // "Verlegungsketten": the chain window for the entry; a chain carried out closes this dialog.
    void chainsClick();
    // The warnings of the last assignment, as one text (empty when none).
    std::string warningsText() const { return FormatSubstitutionWarnings(m_warnings); }
    // "Plan" asks the main window for an extra plan window; without a requester it stays disabled.
    void setPlanRequester(ExtraPlanRequester requester);
    std::int32_t weekStart() const { return m_weekStart; }
    // The screen rectangle of a candidate row's name and statistics cells (row 1..count), which
    // the plan and chain windows open beside.
    QRect rowCells(std::size_t row) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildList(QSplitter* split);
    void buildPlans(QSplitter* split);
    void buildButtons(QHBoxLayout* outer);
    void connectCommands();
    void showColumnMenu(const QPoint& at);
    void restoreColumnShares();
    void showChoice();
    void writeGrid();
    void showPlans();
    void storeSettings();
    // The list's columns fitted to its width, each wide enough for its texts where room allows.
    void fitListColumns();
    // A week plan fitted to its width; its day columns stay readable and the entry's day in view.
    void fitPlan(teinfachplan3& plan);
    void fitPlanOnce(teinfachplan3& plan);
    // Pixels each list column needs to show its header and cells whole; measured once per
    // filling of the list, since every resize fits the columns again.
    const std::vector<int>& listColumnNeeds();
    // Pixels each column of a week plan needs for its texts; measured once per plan shown.
    const std::vector<int>& planColumnNeeds(const teinfachplan3& plan);
    // Pixels a week plan needs to show its header column and the entry's day whole.
    int planNeed(const teinfachplan3& plan);
    // Pixels a week plan needs to show every day whole.
    int weekPlanNeed(const teinfachplan3& plan);
    // Widens the window, within the screen, and sets the list's width so that the names, the
    // reasons and the entry's day show on opening.
    void fitOpeningSize();

    SubstContext& m_ctx;
    TTagesplan& m_day;
    SubstitutionSettings& m_settings;
    tnewinifile* m_ini;
    SubstituteTeacherChoice m_choice;
    TeacherChoiceColumns m_columns;
    SubstitutionWarnings m_warnings;
    std::int32_t m_weekStart = 0;
    std::size_t m_classPos = 0;
    std::unique_ptr<tdaten2> m_weekPlan;
    ExtraPlanRequester m_planRequested;
    bool m_creating = true;
    std::vector<std::int16_t> m_shares; // of the five grid columns, as "VL_Spalten" keeps them
    bool m_fitting = false;
    std::vector<int> m_listNeeds;         // empty until measured
    std::vector<int> m_teacherPlanNeeds;  // of m_teacherPlan's columns
    std::vector<int> m_classPlanNeeds;    // of m_classPlan's columns
    bool m_shownOnce = false;
    QList<int> m_openingSplit;
    QSplitter* m_split = nullptr;
    QSplitter* m_plans = nullptr;
    QWidget* m_classBox = nullptr;
    bool m_stored = false;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abort = nullptr;
    QPushButton* m_entfaellt = nullptr;
    QPushButton* m_plan = nullptr;
    QPushButton* m_chains = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_second = nullptr;
    QToolButton* m_byScore = nullptr;
    QToolButton* m_byOrder = nullptr;
    QCheckBox* m_roomSearch = nullptr;
    QCheckBox* m_minderMark = nullptr;
    QLabel* m_none = nullptr;
    QLabel* m_week = nullptr;
    QToolButton* m_weekBack = nullptr;
    QToolButton* m_weekForward = nullptr;
    teinfachplan3* m_teacherPlan = nullptr;
    teinfachplan3* m_classPlan = nullptr;
    QLabel* m_classTitle = nullptr;
    QPushButton* m_nextClass = nullptr;
};

} // namespace korva
