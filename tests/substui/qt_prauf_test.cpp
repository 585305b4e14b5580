/*
 * Drives the exam planner window, its break and removal dialogs and its opening from the main
 * window against a temporary copy of the example school. The fixture starts a fresh session for
 * each test, and open() builds the window on that session's context, settings and open day, so the
 * session has to outlive the window. The longest test goes from the period through exam days,
 * rooms and proposals to closing, then reads the saved file back. Answers to modal dialogs are
 * queued before the call that opens the dialog.
 */
#include "substui/qt_prauf.h"

#include "session_fixture.h"

#include "plandata/inidatei.h"
#include "plandata/tdaten2.h"
#include "platform/qt_text.h"
#include "substdata/exam_file.h"
#include "substui/dremola2_session.h"
#include "substui/qt_kv_haupt.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDateEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <set>

using namespace korva;
namespace fs = std::filesystem;

namespace {

// A cell that was never given an item reads as empty text, so callers need not tell the two apart.
QString Cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* it = grid->item(row, column);
    return it ? it->text() : QString();
}

// The example school with its planner started on Tuesday, 15.12.2026.
class ExamPlannerWindow : public ::testing::Test {
protected:
    ExamPlannerWindow()
    {
        subst_ui_tests::CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(
            subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 15), &clock));
        session->Start();
    }
    std::unique_ptr<TPrauf> open()
    {
        return std::make_unique<TPrauf>(nullptr, session->context(), session->settings(), session->settingsFile(),
                                        *session->openDay());
    }

    // Members are destroyed in reverse order: the session goes before the clock it was given and
    // the folder it works in.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

TEST_F(ExamPlannerWindow, AnExamDayIsPlannedThroughTheWindowAndSavedOnClosing)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Prüfungsaufsichten"));
    EXPECT_FALSE(window->pages()->isTabVisible(1)) << "no exam days yet";

    window->fromEdit()->setDate(QDate(2026, 12, 14));
    window->periodEdited(true);
    window->toEdit()->setDate(QDate(2026, 12, 18));
    window->periodEdited(false);
    // The school days are offered by name; Wednesday is chosen.
    dialogs.answerModal("Namensauswahl", [](void* w) {
        // The period runs from Monday the 14th to Friday the 18th, hence five entries; item 2 is
        // the 16th, which the memo then shows.
        auto* list = static_cast<QDialog*>(w)->findChild<QListWidget*>(QStringLiteral("namen"));
        EXPECT_EQ(list->count(), 5);
        list->item(2)->setSelected(true);
        return int(QDialog::Accepted);
    });
    window->chooseExamDays();
    EXPECT_EQ(window->examDaysMemo()->toPlainText(), QStringLiteral("16.12.26"));
    ASSERT_TRUE(window->pages()->isTabVisible(1));

    ExamPlannerModel& model = window->model();
    std::vector<std::string> messages;
    model.SelectDay(1);
    // The mask has one bit for each period: bits 2 and 3 give 4 + 8 = 12. These two periods later
    // make the two rows of proposals.
    model.SetPeriods((1 << 2) | (1 << 3), 0, 0, messages);
    model.SetPositionsPerRoom(2);
    TAuswahlMenge rooms;
    IncludeSetMember(1, rooms);
    model.SetExamRooms(rooms, messages);
    window->pages()->setCurrentIndex(1);
    EXPECT_EQ(window->dayTabs()->count(), 2);
    EXPECT_EQ(window->roomTabs()->tabText(0), QString::fromUtf8("Alle Räume"));

    window->showProposals();
    QTableWidget* proposals = window->proposalGrid();
    ASSERT_EQ(proposals->rowCount(), 2);
    EXPECT_TRUE(Cell(proposals, 0, 1).startsWith(QStringLiteral("16.12. ")));
    EXPECT_GT(window->rankingGrid()->rowCount(), 3);
    window->applyProposal(0);
    QTableWidget* grid = window->supervisionGrid();
    ASSERT_EQ(grid->columnCount(), 3) << "period column and two supervisors";
    std::set<QString> filled;
    int filledRow = -1;
    // A cell holding only a dot counts as empty. The set drops duplicates, so its size of 2 below
    // proves two different supervisors and not one entered twice.
    for (int r = 3; r < grid->rowCount(); ++r)
        if (!Cell(grid, r, 1).trimmed().isEmpty() && Cell(grid, r, 1).trimmed() != QStringLiteral(".")) {
            filledRow = r;
            filled = {Cell(grid, r, 1), Cell(grid, r, 2)};
        }
    ASSERT_NE(filledRow, -1) << "the proposal filled one period";
    EXPECT_EQ(filled.size(), 2u);
    // Applying the proposal sorts the grid anew, so the period still open has moved up to row 0.
    EXPECT_EQ(Cell(proposals, 1, 0), QStringLiteral("-10000")) << "the filled period goes last";

    window->pages()->setCurrentIndex(2);
    QTableWidget* list = window->teacherList();
    int listed = 0;
    for (int r = 0; r < list->rowCount(); ++r)
        if (!Cell(list, r, 3).isEmpty())
            ++listed;
    EXPECT_EQ(listed, 2) << "both supervisors show their supervision";

    window->close();
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    // The result is read from disk into a new plan, so the checks below depend on what closing the
    // window saved and not on the window's model.
    auto plan = NewExamPlan(session->context(), session->openDay()->Plan);
    ASSERT_TRUE(LoadExamFile(session->context(), *plan, session->context().Optionen.vtpfad / "pruefung.vt"));
    ASSERT_EQ(plan->Tage.size(), 1u);
    EXPECT_EQ(plan->Tage[0]->Pruefungen.size(), 1u);
}

TEST_F(ExamPlannerWindow, TheBreakDialogStepsThroughItsStates)
{
    tdaten2& t = *session->openDay()->Plan;
    // A break before period 3 on Wednesday.
    t.Tage[3].Pausen |= 1u << 2;
    Tprpausen dialog(nullptr, t, 3, 1 << 2, 0, 0);
    EXPECT_EQ(Cell(dialog.grid(), 4, 2), QStringLiteral("Ja"));
    // Row 4 stands for bit 2 and row 6 for bit 3; row 5 between them is the break, shown now that
    // the periods on both sides are chosen.
    dialog.toggle(6, 2);
    EXPECT_EQ(dialog.periods(), (1 << 2) | (1 << 3));
    ASSERT_FALSE(dialog.grid()->isRowHidden(5));
    EXPECT_TRUE(dialog.grid()->isRowHidden(3)) << "no break before period 2";
    struct Step {
        std::int32_t before, after;
    };
    // Each toggle moves the same break one state on, so the order of the steps matters: before the
    // later period (8), after the earlier one (4), both, and back to neither.
    for (const Step& s : {Step{1 << 3, 0}, Step{0, 1 << 2}, Step{1 << 3, 1 << 2}, Step{0, 0}}) {
        dialog.toggle(5, 3);
        EXPECT_EQ(dialog.breakBefore(), s.before);
        EXPECT_EQ(dialog.breakAfter(), s.after);
    }
}

TEST_F(ExamPlannerWindow, RemovingSupervisorsIsOnlyDoneByItsButton)
{
    Tprloesch dialog(nullptr);
    dialog.first()->setChecked(true);
    dialog.last()->setChecked(true);
    // The choice is read from the check boxes without running the dialog; the two boxes left alone
    // must come out as false.
    const ExamRemovalChoice c = dialog.choice();
    EXPECT_TRUE(c.keepFirst && c.keepLast);
    EXPECT_FALSE(c.keepCourseLeaders || c.keepSubjectTeachers);
}

TEST_F(ExamPlannerWindow, TheMainWindowOpensThePlanner)
{
    session.reset(); // the main window is the one workstation
    TDremola2Haupt main(folder.path(), subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 15), &clock, 4712));
    main.RunStartStep();
    ASSERT_NE(main.examPlannerAction(), nullptr);
    EXPECT_TRUE(main.examPlannerAction()->isEnabled());
    testing_support::ScriptedDialogs dialogs;
    bool opened = false;
    // The flag stays false both when the dialog never appears and when its title differs, so the
    // check after the call covers both.
    dialogs.answerModal("TPrauf", [&](void* w) {
        opened = static_cast<TPrauf*>(w)->windowTitle() == QString::fromUtf8("Prüfungsaufsichten");
        return int(QDialog::Accepted);
    });
    main.openExamPlanner();
    EXPECT_TRUE(opened);
}

} // namespace
