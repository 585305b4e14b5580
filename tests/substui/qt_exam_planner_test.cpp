/*
 * Drives the exam supervision planner on a copy of the example school, from setting the period and
 * choosing exam days to assigning supervisors, printing and the smaller dialogs around it. The
 * fixture starts one session on the copy, and the windows built on it share its context, settings
 * file and open day, so tests can compare a window with what was stored. Several tests set the
 * period and the day through the window, give periods and rooms straight to the model, and then
 * refresh the grid. Modal dialogs are answered by callbacks that must be registered before the
 * action that opens them and that pass their findings out through captured locals.
 */
#include "substui/qt_exam_planner.h"

#include "session_fixture.h"
#include "../substdialogs/qt_list_browsing.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/timetables.h"
#include "substui/dremola2_session.h"
#include "substui/qt_substitution_main_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/qt_column_widths.h"
#include "printing/page_metrics.h"
#include "printing/qt_print.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substlayouts/subst_layout_data.h"

#include "support/scripted_dialogs.h"
#include "support/window_faults.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QSplitter>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

using namespace korva;
namespace fs = std::filesystem;

namespace {

// QTableWidget gives null for a cell that was never filled; such a cell reads as empty text here,
// so callers can test blank cells without a null check.
QString PlannerCell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* it = grid->item(row, column);
    return it ? it->text() : QString();
}

// The example school with its planner started on Tuesday, 15.12.2026.
class ExamPlannerWindow : public ::testing::Test {
protected:
    ExamPlannerWindow()
    {
        // The copy has to exist before the session is built on its folder. Tests may then delete
        // and overwrite files without touching the example data.
        subst_ui_tests::CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(
            subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 15), &clock));
        session->Start();
    }
    // Builds a new window on the same session, so a test can close one, open the next and see what
    // was kept. The session must have an open day, as its pointer is dereferenced here.
    std::unique_ptr<TPrauf> open()
    {
        return std::make_unique<TPrauf>(nullptr, session->context(), session->settings(), session->settingsFile(),
                                        *session->openDay());
    }

    // Wednesday 16.12. as the exam day with periods 2 and 3 in room 1, two supervisors each.
    void planWednesday(TPrauf& window, testing_support::ScriptedDialogs& dialogs)
    {
        // The dates are set in the field and then reported through periodEdited, where true means
        // the start and false the end. Both ends are needed before the exam days can be chosen
        // from the period.
        window.fromEdit()->setDate(QDate(2026, 12, 14));
        window.periodEdited(true);
        window.toEdit()->setDate(QDate(2026, 12, 18));
        window.periodEdited(false);
        dialogs.answerModal("Namensauswahl", [](void* w) {
            // The list counts from 0 and begins on Monday the 14th, so item 2 is Wednesday the
            // 16th.
            static_cast<QDialog*>(w)->findChild<QListWidget*>(QStringLiteral("namen"))->item(2)->setSelected(true);
            return int(QDialog::Accepted);
        });
        window.chooseExamDays();
        ExamPlannerModel& model = window.model();
        std::vector<std::string> messages;
        model.SelectDay(1);
        // Bit n stands for period n: (1 << 2) | (1 << 3) is 4 + 8 = 12, periods 2 and 3. A day has
        // to be selected first, since the calls from here on work on the selected one.
        model.SetPeriods((1 << 2) | (1 << 3), 0, 0, messages);
        model.SetPositionsPerRoom(2);
        TAuswahlMenge rooms;
        IncludeSetMember(1, rooms);
        model.SetExamRooms(rooms, messages);
        window.pages()->setCurrentIndex(1);
        // Periods and rooms went to the model past the window's controls, so the grid is rebuilt
        // from the model here.
        window.refreshDayPage();
    }

    testing_support::TempDir folder;
    // Declared before the session, which reaches it by address, so that it is destroyed after the
    // session.
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

// Lets pdftotext write to standard output and returns the text with its column layout, so tests
// can search a printout for words. Without an opened pipe the result is empty.
std::string ExamPdfText(const fs::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

// Follows an exam day from the empty planner through a proposal to the file on disk, checking the
// proposal list, the supervision grid and the teacher list after the same single assignment.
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
        auto* list = static_cast<QDialog*>(w)->findChild<QListWidget*>(QStringLiteral("namen"));
        // The period runs from Monday to Friday, which makes five school days.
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
    // One row for each period still to be supervised, here 2 and 3.
    ASSERT_EQ(proposals->rowCount(), 2);
    EXPECT_TRUE(PlannerCell(proposals, 0, 1).startsWith(QStringLiteral("16.12. ")));
    EXPECT_GT(window->rankingGrid()->rowCount(), 3);
    // Taking a proposal fills both positions of its period at once and leaves the other period
    // open.
    window->applyProposal(0);
    QTableWidget* grid = window->supervisionGrid();
    ASSERT_EQ(grid->columnCount(), 3) << "period column and two supervisors";
    std::set<QString> filled;
    int filledRow = -1;
    // The rows above 3 are headings. A cell that is blank or holds a dot counts as unfilled, so
    // the loop stops at nothing but real supervisors and remembers the row they are in.
    for (int r = 3; r < grid->rowCount(); ++r)
        if (!PlannerCell(grid, r, 1).trimmed().isEmpty() && PlannerCell(grid, r, 1).trimmed() != QStringLiteral(".")) {
            filledRow = r;
            filled = {PlannerCell(grid, r, 1), PlannerCell(grid, r, 2)};
        }
    ASSERT_NE(filledRow, -1) << "the proposal filled one period";
    // A set drops repeats, so two members mean two different supervisors and not the same one
    // twice.
    EXPECT_EQ(filled.size(), 2u);
    // Applying the proposal has refilled the same list: the period just supervised now stands in
    // the second row.
    EXPECT_EQ(PlannerCell(proposals, 1, 0), QStringLiteral("-10000")) << "the filled period goes last";

    window->pages()->setCurrentIndex(2);
    QTableWidget* list = window->teacherList();
    int listed = 0;
    // Column 3 stays empty for a teacher without a supervision, so counting its filled cells
    // counts the teachers at work.
    for (int r = 0; r < list->rowCount(); ++r)
        if (!PlannerCell(list, r, 3).isEmpty())
            ++listed;
    EXPECT_EQ(listed, 2) << "both supervisors show their supervision";

    window->close();
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    // Reads the file into a new plan instead of asking the window's model, which proves that
    // closing wrote it.
    auto plan = NewExamPlan(session->context(), session->openDay()->Plan);
    ASSERT_TRUE(LoadExamFile(session->context(), *plan, session->context().Optionen.vtpfad / "pruefung.vt"));
    ASSERT_EQ(plan->Tage.size(), 1u);
    // Periods 2 and 3 in the one room are kept together as a single exam.
    EXPECT_EQ(plan->Tage[0]->Pruefungen.size(), 1u);
}

// Moving the period so that a planned exam day falls out names the day and its supervisors
// first; No keeps the period and the day as they were, Yes deletes the day with its entries.
TEST_F(ExamPlannerWindow, APeriodThatDropsAnExamDayAsksFirstNamingItsSupervisions)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    planWednesday(*window, dialogs);
    window->showProposals();
    window->applyProposal(0);
    const std::int32_t wednesday = subst_ui_tests::Date(2026, 12, 16);
    // Fetches the day again on each call, so the count follows what the planner has done since.
    // Entries are numbered from 1 to EintragZahl, and a day that cannot be had counts as 0.
    const auto examEntries = [&] {
        DayHandle day = GetDayPlanToRead(session->context(), wednesday);
        std::size_t n = 0;
        for (std::size_t i = 1; day && i <= day->EintragZahl; ++i)
            n += day->Eintraege[i].has(EntryFlag::Exam) ? 1 : 0;
        return n;
    };
    const std::size_t planned = examEntries();
    // Open positions have entries too: 2 periods with 2 supervisors make 4, although the proposal
    // filled just one period.
    ASSERT_GE(planned, 4u) << "two periods of two supervisors";
    std::vector<std::string> supervisors;
    {
        // The handle lives in this block alone and is released before the cases below change the
        // day.
        DayHandle day = GetDayPlanToRead(session->context(), wednesday);
        // Absences and entries without a substitute are skipped. Of the four positions that leaves
        // the two filled ones, in the order in which the question is expected to name them.
        for (std::size_t i = 1; i <= day->EintragZahl; ++i)
            if (const TVertretungseintrag& e = day->Eintraege[i]; e.has(EntryFlag::Exam) && !e.isAbsence() && e.Vertreter)
                supervisors.push_back(day->Plan->teacher(e.Vertreter)->Kuerzel.str());
    }
    ASSERT_EQ(supervisors.size(), 2u) << "the proposal filled one period";

    // One change of the period and its outcome. An empty answer means that no question may appear
    // at all.
    struct Case {
        const char* what;
        bool fromField;
        QDate date;
        std::optional<platform::Button> answer; // none: nothing to ask
        bool dayStays;
    };
    // The cases run in this order on one window, and each starts from the period the one before
    // left. The first moves the start to the 16th, so the second must fall back to the 16th and
    // not to the 14th. The Yes case has to come last because it deletes the day the others need.
    const Case cases[] = {
        {"the start moves up to the exam day: nothing goes", true, QDate(2026, 12, 16), std::nullopt, true},
        {"the start moves past it, No", true, QDate(2026, 12, 17), platform::Button::No, true},
        {"the end moves before it, No", false, QDate(2026, 12, 15), platform::Button::No, true},
        {"the end moves before it, Yes", false, QDate(2026, 12, 15), platform::Button::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, as the period to return to after No is the one in force just
        // before the question.
        const std::int32_t from = window->model().plan().Von;
        const std::int32_t to = window->model().plan().Bis;
        const std::size_t asked = dialogs.messages().size();
        // The expected text is in a single-byte encoding, where \xFC is "ü" and \xE4 is "ä". The
        // literal is split after \xFC because the following "f" is a hex digit and would be read
        // as part of the escape; the "n" after \xE4 is not, so no split is needed there.
        if (c.answer)
            dialogs.answer(*c.answer, "Soll der Pr\xFC" "fungszeitraum trotzdem ge\xE4ndert werden?");
        QDateEdit* field = c.fromField ? window->fromEdit() : window->toEdit();
        field->setDate(c.date);
        window->periodEdited(c.fromField);
        // Shows that the prepared answer was used up; a question that failed to appear would leave
        // it pending.
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        // Counting against the number before the change also catches a question in the case that
        // must not ask.
        ASSERT_EQ(dialogs.messages().size(), asked + (c.answer ? 1 : 0)) << dialogs.transcript();
        if (c.answer) {
            const std::string& question = dialogs.messages().back().text;
            EXPECT_NE(question.find("Mi 16.12.26: 2 Aufsichten (" + supervisors[0] + ", " + supervisors[1] + ")"),
                      std::string::npos)
                << question;
            // Two of the four positions are filled, so the other two are reported as open.
            EXPECT_NE(question.find("2 offene Aufsichten"), std::string::npos) << question;
        }
        // FindExamDay gives 0 when the date is not an exam day.
        EXPECT_EQ(FindExamDay(window->model().plan(), wednesday) != 0, c.dayStays);
        EXPECT_EQ(examEntries(), c.dayStays ? planned : 0u);
        if (c.answer == platform::Button::No) {
            EXPECT_EQ(window->model().plan().Von, from);
            EXPECT_EQ(window->model().plan().Bis, to);
            const QDate monday(2026, 12, 14);
            // Von and Bis are day numbers, so the distance to Monday's number turns them into a
            // calendar date: a start kept at the 16th is 2 days after the 14th, an end kept at the
            // 18th is 4.
            EXPECT_EQ(field->date(), monday.addDays((c.fromField ? from : to) - subst_ui_tests::Date(2026, 12, 14)))
                << "the picker shows the period kept";
        } else {
            EXPECT_EQ(c.fromField ? window->model().plan().Von : window->model().plan().Bis,
                      subst_ui_tests::Date(c.date.year(), c.date.month(), c.date.day()));
        }
    }
    EXPECT_FALSE(window->pages()->isTabVisible(1)) << "no exam day is left";
}

// Assigns one supervisor by hand and then follows him through the week views: beside the grid, in
// the dialog with his other possible places, and next to the teacher list.
TEST_F(ExamPlannerWindow, ADoubleClickedCellTakesItsTeacherFromTheSubstituteChoice)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    planWednesday(*window, dialogs);
    QTableWidget* grid = window->supervisionGrid();
    ASSERT_EQ(grid->columnCount(), 3);
    const fs::path file = session->context().Optionen.vtpfad / "pruefung.vt";
    // Removed so that its presence inside the dialog's callback can come from nothing but a save
    // made on the way to the choice.
    fs::remove(file);
    // The window itself is not shown, which would make isVisible false for any child. isVisibleTo
    // asks whether the panel would appear if the window did.
    EXPECT_FALSE(window->dayTeacherPlan()->isVisibleTo(window.get())) << "nobody supervises yet";

    QString chosen;
    dialogs.answerModal("Tvertleh", [&](void* w) {
        auto* dialog = static_cast<Tvertleh*>(w);
        EXPECT_TRUE(fs::exists(file)) << "the candidates are read from the saved exam file";
        EXPECT_GE(dialog->choice().count(), 1u) << dialog->valid();
        EXPECT_GE(dialog->grid()->rowCount(), 1);
        // EXPECT does not end the callback, and ASSERT cannot be used in a lambda that returns a
        // value, so an empty list leaves here before candidate 1 is touched.
        if (dialog->grid()->rowCount() < 1)
            return int(QDialog::Rejected);
        dialog->selectRow(1);
        // Candidates count from 1 and match selectRow, so the name noted here is the one that has
        // to turn up in the grid.
        const TLehrer* l = session->openDay()->Plan->teacher(dialog->choice().candidate(1).Lehrer);
        chosen = l ? platform::toQString(l->Kuerzel.str()) : QString();
        dialog->okbuttClick();
        return int(QDialog::Accepted);
    });
    grid->setCurrentCell(3, 1);
    // Making a cell current does not send the double-click signal, so it is sent by hand. Row 3,
    // column 1 is the first supervisor of the first exam period.
    emit grid->cellDoubleClicked(3, 1);
    // The whole sequence is compared: the day choice from planWednesday, then the teacher choice,
    // and no other dialog between or after them.
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"Namensauswahl", "Tvertleh"}));
    const QString teacher = PlannerCell(grid, 3, 1).trimmed();
    EXPECT_FALSE(teacher.isEmpty());
    EXPECT_NE(teacher, QStringLiteral("."));
    EXPECT_EQ(teacher, chosen.trimmed());
    // The assignment must not spread into the next period.
    EXPECT_TRUE(PlannerCell(grid, 4, 1).trimmed() == QStringLiteral(".") || PlannerCell(grid, 4, 1).trimmed().isEmpty());

    // The click shows the supervisor's week beside the grid; an open cell hides it.
    emit grid->cellClicked(3, 1);
    EXPECT_TRUE(window->dayTeacherPlan()->isVisibleTo(window.get()));
    emit grid->cellClicked(4, 2);
    EXPECT_FALSE(window->dayTeacherPlan()->isVisibleTo(window.get()));
    // A ranked teacher's click shows his week there too.
    window->showProposals();
    ASSERT_GT(window->rankingGrid()->rowCount(), 0);
    emit window->rankingGrid()->cellClicked(0, 1);
    EXPECT_TRUE(window->dayTeacherPlan()->isVisibleTo(window.get()));
    emit grid->cellClicked(4, 2);
    // The header row hands nothing to the choice.
    emit grid->cellDoubleClicked(0, 1);
    // Still the two dialogs from before, so the header's double click opened none.
    EXPECT_EQ(dialogs.modals().size(), 2u);

    // Where the supervisor could go instead shows his week with the dates of that week.
    {
        const auto& names = window->model().plan().Namen;
        const auto at = std::find(names.begin(), names.end(), teacher.toStdString());
        ASSERT_NE(at, names.end());
        // The model numbers names from 1 while the vector starts at 0, so a name found at index 0
        // has number 1.
        const auto name = static_cast<std::size_t>(at - names.begin()) + 1;
        const std::vector<ExamSupervision> own = window->model().SupervisionsOf(name);
        ASSERT_EQ(own.size(), 1u);
        // The dialog receives a pointer into "own", which therefore has to stay alive and
        // unchanged as long as the dialog does.
        TPrAufl places(window.get(), window->model(), name, &own[0]);
        ASSERT_FALSE(places.possibilities().empty());
        EXPECT_TRUE(places.teacherPlan()->isVisibleTo(&places));
        // The exam lies on Wednesday the 16th, and the label covers its week from Monday to
        // Friday.
        EXPECT_EQ(places.datePanel()->text(), QStringLiteral("14.12. bis 18.12."));
    }

    // The teacher list shows the week of the selected supervision with its dates.
    window->pages()->setCurrentIndex(2);
    QTableWidget* list = window->teacherList();
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (!PlannerCell(list, r, 3).isEmpty())
            row = r;
    ASSERT_NE(row, -1);
    list->setCurrentCell(row, 3);
    EXPECT_TRUE(window->listPlanPanel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->listPlanDates()->text(), QStringLiteral("14.12. bis 18.12."));
    // Without a current cell no supervision is selected, and the panel has to go.
    list->setCurrentCell(-1, -1);
    EXPECT_FALSE(window->listPlanPanel()->isVisibleTo(window.get()));
    window->close();
}

// Walks down the candidates, checking that the week shown beside the list keeps up with the
// current row, and then takes the third by a double click instead of the button.
TEST_F(ExamPlannerWindow, TheSupervisorChoiceFollowsEveryRowAndTakesTheThird)
{
    testing_support::ScriptedDialogs dialogs;
    // Answers whatever message comes up with Yes, so a question on the way does not stop the
    // choice.
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; }, {});
    auto window = open();
    planWednesday(*window, dialogs);
    QTableWidget* grid = window->supervisionGrid();
    ASSERT_EQ(grid->columnCount(), 3);
    QString third;
    bool browsed = false;
    dialogs.answerModal("Tvertleh", [&](void* w) {
        auto* dialog = static_cast<Tvertleh*>(w);
        dialog->resize(1250, 700);
        dialog->show();
        // Lets the shown dialog lay itself out before the rows are browsed.
        QApplication::processEvents();
        QTableWidget& list = *dialog->grid();
        EXPECT_GE(list.rowCount(), 3) << "several supervisors are free";
        if (list.rowCount() < 3)
            return int(QDialog::Rejected);
        testing_support::BrowseEveryRow(list, list.rowCount(), [&](int r) {
            // Table rows count from 0 and candidates from 1: row 0 must show the week of candidate
            // 1.
            EXPECT_EQ(dialog->teacherPlan()->KLR(), dialog->choice().candidate(r + 1).Lehrer);
        });
        browsed = true;
        const TLehrer* l = session->openDay()->Plan->teacher(dialog->choice().candidate(3).Lehrer);
        third = l ? platform::toQString(l->Kuerzel.str()) : QString();
        testing_support::DoubleClickRow(list, 2);
        // The double click ends the dialog itself, so its own result is handed back and not a
        // fixed one.
        return dialog->result();
    });
    grid->setCurrentCell(3, 1);
    emit grid->cellDoubleClicked(3, 1);
    // Needed before the comparison: had the callback not run or left early, "third" would be empty
    // and would match an empty cell.
    ASSERT_TRUE(browsed);
    EXPECT_EQ(PlannerCell(grid, 3, 1).trimmed(), third.trimmed());
}

TEST_F(ExamPlannerWindow, ThePeriodTakesYearsWithTwoOrFourDigits)
{
    auto window = open();
    for (QDateEdit* field : {window->fromEdit(), window->toEdit()})
        for (const char* text : {"14.12.26", "14.12.2026"}) {
            SCOPED_TRACE(text);
            // Starts from a different date each time, so a text that is not understood leaves
            // September and fails the check.
            field->setDate(QDate(2026, 9, 1));
            field->findChild<QLineEdit*>()->setText(QString::fromLatin1(text));
            // Setting the text of the inner line edit does not finish the input; interpretText
            // makes the field parse it as it would on leaving.
            field->interpretText();
            EXPECT_EQ(field->date(), QDate(2026, 12, 14));
        }
}

TEST_F(ExamPlannerWindow, PanelSizesComeBackClampedAndAreKept)
{
    tnewinifile& ini = session->settingsFile();
    // Stored before the window is built, which reads them. 5000 lies above the largest size and 10
    // below the smallest, while 333 is within the limits and must come back unchanged.
    ini.WriteInteger("Pruefung", "Splitallg", 5000);
    ini.WriteInteger("Pruefung", "Splittag", 10);
    ini.WriteInteger("Pruefung", "Splitlliste1", 333);
    {
        auto window = open();
        window->resize(1400, 900);
        window->show();
        QApplication::processEvents();
        window->close();
    }
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitallg", 0), 1000) << "clamped to its largest";
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splittag", 0), 40);
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitlliste1", 0), 333);
    // The test stores no value for these three keys; they are written on closing with the sizes
    // the window used.
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitvor", 0), 150);
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitvor2", 0), 180);
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitlliste2", 0), 200);

    // A moved splitter keeps the size it was given.
    {
        auto window = open();
        window->resize(1400, 900);
        window->show();
        QApplication::processEvents();
        QSplitter* split = window->generalSplitter();
        split->setSizes({300, 1100});
        // QSplitter does not report sizes set by the program, so the signal a user's drag would
        // send is sent by hand.
        emit split->splitterMoved(split->sizes().value(0), 1);
        // Read back from the splitter because it fits the requested 300 and 1100 to the room it
        // really has.
        const int shown = split->sizes().value(0);
        window->close();
        EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitallg", 0), std::clamp(shown, 40, 1000));
        // 1000 is what the first window left in the file; showing a different size proves that the
        // value compared above comes from the move.
        EXPECT_NE(shown, 1000);
    }
}

TEST_F(ExamPlannerWindow, PrintingGoesThroughAChosenLayoutWithTheExamPlanReadable)
{
    // The setup installs poppler-utils; without pdftotext this test cannot read its PDF.
    ASSERT_EQ(std::system("command -v pdftotext > /dev/null 2>&1"), 0) << "pdftotext is not installed (poppler-utils)";
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    planWednesday(*window, dialogs);
    const fs::path layout = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Raumplan.ft";
    const fs::path pdf = folder.path() / "aufsichten.pdf";
    // The printer is shared by the whole program. It is pointed at a PDF file here, and the file
    // name is cleared again after the print.
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    DayDataSource* before = CurrentDayDataSource();
    QString offered;
    dialogs.answerModal("Druckformatdatei", [&](void* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        offered = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromStdString(layout.string()));
        return int(QDialog::Accepted);
    });
    bool examsReadable = false;
    dialogs.answerModal(kPrintJobFormName, [&](void* w) {
        // Looks at the data source while the print dialog is open. The cast gives null for a
        // missing source or one of another type, and the address comparison makes sure it is this
        // window's plan and not a copy.
        auto* source = dynamic_cast<SubstLayoutData*>(CurrentDayDataSource());
        examsReadable = source && source->Exams == &window->model().plan();
        // Runs the real dialog, since the PDF checked below has to come from an actual print.
        return static_cast<Tprint*>(w)->exec();
    });
    window->findChild<QAction*>(QStringLiteral("Drucken1"))->trigger();
    printer.setOutputFileName({});
    EXPECT_EQ(fs::path(offered.toStdString()),
              fs::absolute(session->context().Optionen.vtpfad / "_prauf.ft").lexically_normal().parent_path())
        << "the dialog opens where the shipped exam layout lies";
    EXPECT_TRUE(examsReadable);
    EXPECT_EQ(CurrentDayDataSource(), before) << "the exam plan is readable only during the command";
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = ExamPdfText(pdf);
    // Room 1 is the one planWednesday chose for the exam, so its short name has to appear on the
    // printed plan.
    const std::string room = session->openDay()->Plan->room(1)->Kuerzel.str();
    EXPECT_NE(text.find(room), std::string::npos) << text;

    // A cancelled file choice prints nothing and leaves no reference behind.
    dialogs.answerModal("Druckformatdatei", [](void*) { return int(QDialog::Rejected); });
    window->findChild<QAction*>(QStringLiteral("vorschau1"))->trigger();
    EXPECT_EQ(CurrentDayDataSource(), before);
    window->close();
}

// The layout choice opens where the print commands find "_prauf.ft": the data folder first,
// then beside the program; taken as offered, it is the layout printed.
TEST_F(ExamPlannerWindow, TheExamPrintOffersItsLayoutWhereTheProgramFindsIt)
{
    // Paths compare by their text, so they are made absolute and freed of "." and ".." before they
    // serve as expected values.
    const fs::path shipped = fs::absolute(session->context().Optionen.vtpfad / "_prauf.ft").lexically_normal();
    const fs::path dataFolder = shipped.parent_path();
    const fs::path programFolder = fs::absolute(session->context().Programmordner / "_prauf.ft").lexically_normal().parent_path();
    ASSERT_TRUE(fs::exists(shipped)) << "the example data ship the exam layout in the data folder";
    // The rounds below delete the shipped file, so a copy under another name is kept to restore it
    // from.
    const fs::path kept = folder.path() / "prauf.kopie";
    fs::copy_file(shipped, kept);
    const struct {
        const char* where;
        bool inData, inProgram;
        fs::path offered;
    } cases[] = {
        {"data folder (as shipped)", true, false, dataFolder},
        {"beside the program", false, true, programFolder},
        {"in both", true, true, dataFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Clears both places so that nothing remains from the round before. Removing a file that
        // is not there is no error, while copy_file would fail on one that still is.
        fs::remove(shipped);
        fs::remove(programFolder / "_prauf.ft");
        if (c.inData)
            fs::copy_file(kept, shipped);
        if (c.inProgram)
            fs::copy_file(kept, programFolder / "_prauf.ft");
        testing_support::ScriptedDialogs dialogs;
        auto window = open();
        planWednesday(*window, dialogs);
        QString offeredFolder, offeredFile;
        bool openEnabled = false;
        dialogs.answerModal("Druckformatdatei", [&](void* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            offeredFolder = dialog->directory().absolutePath();
            // value(0) gives an empty name when nothing is selected, which then fails the
            // comparison below instead of reading past the list.
            offeredFile = dialog->selectedFiles().value(0);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* openButton = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            openEnabled = openButton && openButton->isEnabled();
            // Accepts without choosing a file, so the preview has to work with the layout as it
            // was offered.
            return int(QDialog::Accepted);
        });
        bool previewShown = false;
        dialogs.answerModal("Tdvor", [&](void* w) {
            previewShown = w != nullptr;
            return 0;
        });
        window->findChild<QAction*>(QStringLiteral("vorschau1"))->trigger();
        EXPECT_EQ(fs::path(offeredFolder.toStdString()), c.offered);
        EXPECT_EQ(fs::path(offeredFile.toStdString()), c.offered / "_prauf.ft");
        EXPECT_TRUE(openEnabled) << "\"\u00D6ffnen\" takes the offered layout";
        EXPECT_TRUE(previewShown) << dialogs.transcript();
        EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
        window->close();
    }
}

// Picks a file that does not exist: the one message must name the file and, after a carriage
// return, the folder searched. No exam day is planned beforehand.
TEST_F(ExamPlannerWindow, AMissingLayoutIsNamedWithItsFolder)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    const fs::path missing = folder.path() / "fehlt.ft";
    dialogs.answerModal("Druckformatdatei", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(missing.string()));
        return int(QDialog::Accepted);
    });
    dialogs.answer(platform::Button::Ok,
                   "Das Druckformat wurde nicht gefunden: fehlt.ft\rgesucht im Ordner " + folder.path().string());
    window->findChild<QAction*>(QStringLiteral("vorschau1"))->trigger();
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    window->close();
}

TEST_F(ExamPlannerWindow, TheBreakDialogStepsThroughItsStates)
{
    tdaten2& t = *session->openDay()->Plan;
    // A break before period 3 on Wednesday.
    t.Tage[3].Pausen |= 1u << 2;
    Tprpausen dialog(nullptr, t, 3, 1 << 2, 0, 0);
    // Period p stands in row 2p and the break before it in row 2p - 1: period 2 is row 4, period 3
    // is row 6, and the break between them is row 5.
    EXPECT_EQ(PlannerCell(dialog.grid(), 4, 2), QStringLiteral("Ja"));
    dialog.toggle(6, 2);
    EXPECT_EQ(dialog.periods(), (1 << 2) | (1 << 3));
    // The break row is needed by the steps below, so the test stops here if it is hidden.
    ASSERT_FALSE(dialog.grid()->isRowHidden(5));
    EXPECT_TRUE(dialog.grid()->isRowHidden(3)) << "no break before period 2";
    struct Step {
        std::int32_t before, after;
    };
    // Clicking the break steps through who supervises it: with period 3 (8, 0), with period 2 (0,
    // 4), with both (8, 4), with neither (0, 0). The dialog starts at neither, so four clicks come
    // back to the start.
    for (const Step& s : {Step{1 << 3, 0}, Step{0, 1 << 2}, Step{1 << 3, 1 << 2}, Step{0, 0}}) {
        dialog.toggle(5, 3);
        EXPECT_EQ(dialog.breakBefore(), s.before);
        EXPECT_EQ(dialog.breakAfter(), s.after);
    }
}

// The periods-and-breaks dialog on the example school's grid: its title shows whole in the
// title bar, and all four columns with their texts beside each other without scrolling.
TEST_F(ExamPlannerWindow, TheBreakDialogShowsItsTitleAndColumnsWhole)
{
    tdaten2& t = *session->openDay()->Plan;
    t.Tage[3].Pausen |= 1u << 2;
    // The break before period 3 supervised with periods 2 and 3: the widest "Zuordnung".
    Tprpausen dialog(nullptr, t, 3, 1 << 2, 1 << 3, 1 << 2);
    dialog.show();
    QApplication::processEvents();
    // The helper returns its findings as text, so an empty string means that the title fits, and a
    // failure prints what is wrong.
    EXPECT_EQ(testing_support::JoinedFaults(testing_support::TitleFaults(dialog)), "");
    QTableWidget* grid = dialog.grid();
    EXPECT_EQ(PlannerCell(grid, 0, 3), QStringLiteral("Zuordnung"));
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << "a column lies beyond the window's edge";
    for (int c = 0; c < grid->columnCount(); ++c) {
        // The right edge of each column has to lie inside the visible area; the scroll bar alone
        // would not tell which column sticks out.
        EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width()) << c;
        for (int r = 0; r < grid->rowCount(); ++r) {
            // Hidden rows, such as those of breaks that do not exist, and cells without an item
            // have no text that could be cut.
            if (!grid->isRowHidden(r) && grid->item(r, c)) {
                EXPECT_GE(grid->columnWidth(c), platform::CellTextWidth(*grid, grid->model()->index(r, c)))
                    << "\"" << grid->item(r, c)->text().toStdString() << "\" is cut";
            }
        }
    }
}

// Reads the choice straight from the check boxes without running the dialog: the two that were
// ticked are set, and the two left alone stay off.
TEST_F(ExamPlannerWindow, RemovingSupervisorsIsOnlyDoneByItsButton)
{
    Tprloesch dialog(nullptr);
    dialog.first()->setChecked(true);
    dialog.last()->setChecked(true);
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
    // The callback does not run the planner; it looks at the title of the window it is given and
    // ends it at once. "opened" stays false if the planner never came up.
    dialogs.answerModal("TPrauf", [&](void* w) {
        opened = static_cast<TPrauf*>(w)->windowTitle() == QString::fromUtf8("Prüfungsaufsichten");
        return int(QDialog::Accepted);
    });
    main.openExamPlanner();
    EXPECT_TRUE(opened);
}

} // namespace

// The teacher list's tool buttons give its two orders, and the menu "Sortieren" is there on its page only.
TEST_F(ExamPlannerWindow, TheTeacherListIsSortedByItsToolButtons)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    planWednesday(*window, dialogs);
    auto* sortMenu = window->findChild<QMenu*>(QStringLiteral("Sortieren"));
    ASSERT_NE(sortMenu, nullptr);
    // The menu's action decides whether it appears in the menu bar; the menu's own visibility
    // would only tell whether it is dropped down.
    EXPECT_FALSE(sortMenu->menuAction()->isVisible());
    window->pages()->setCurrentIndex(2);
    EXPECT_TRUE(sortMenu->menuAction()->isVisible());
    auto* list = window->findChild<QTableWidget*>(QStringLiteral("lgrid"));
    ASSERT_NE(list, nullptr);
    // Each row reads name "/" rating.
    auto shown = [list] {
        std::vector<std::pair<QString, int>> rows;
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString text = list->item(r, 0)->text();
            // Splits at the last slash, so a name may contain one itself: "A/B/12" gives "A/B" and
            // 12.
            const int slash = text.lastIndexOf(QLatin1Char('/'));
            rows.emplace_back(text.left(slash), text.mid(slash + 1).toInt());
        }
        return rows;
    };
    ExamPlannerModel& model = window->model();
    QStringList inRegistry;
    // The model's own order for "false" is the reference that the second button has to reproduce
    // in the list.
    for (const ExamTeacherRow& row : model.RankTeachers(false))
        inRegistry << platform::toQString(model.TeacherName(row.name));
    ASSERT_GE(inRegistry.size(), 2);
    window->findChild<QAction*>(QStringLiteral("sortvorrangbt"))->trigger();
    const auto byRating = shown();
    // Sorting must not lose or add a teacher.
    ASSERT_EQ(byRating.size(), std::size_t(inRegistry.size()));
    // Ratings fall from top to bottom, and equal neighbours are allowed.
    for (std::size_t r = 1; r < byRating.size(); ++r)
        EXPECT_GE(byRating[r - 1].second, byRating[r].second) << r;
    window->findChild<QAction*>(QStringLiteral("sortabcbt"))->trigger();
    QStringList names;
    for (const auto& row : shown())
        names << row.first;
    EXPECT_EQ(names, inRegistry);
    window->pages()->setCurrentIndex(0);
    EXPECT_FALSE(sortMenu->menuAction()->isVisible());
}
