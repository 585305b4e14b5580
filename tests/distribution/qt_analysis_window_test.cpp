/*
 * Drives the teaching-analysis window on the example school's plan: its pages and filters,
 * evaluation lists, grids, text, workbook and print output, and the messages and hooks by which
 * other windows reach it. There is one such window at a time, opened by ShowTeachingAnalysis and
 * found again through TeachingAnalysisWindow. Modal dialogs and questions are answered by a
 * script, which must be queued before the command that raises them. The coupling-chain results and
 * the wish list live outside the window, so the fixture resets them between tests. After a close,
 * events are processed before the window is expected to be gone.
 */
#include "distribution/qt_analysis_window.h"

#include "basedata/unit_dialog_hooks.h"
#include "checks/coupling_analysis_model.h"
#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_teaching_load_window.h"
#include "distribution/teacher_assignment.h"
#include "distribution/qt_index_card.h"
#include "distribution/teacher_wishes.h"
#include "planfile/plan_loading.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "planviews/view_services.h"
#include "printing/qt_print.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/hour_counts.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "platform/files.h"
#include "platform/open_address.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using namespace korva;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Initialised before main runs, so fixturesDir must not depend on static objects of other source
// files.
const std::filesystem::path kAnalysisExamplePlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// A cell without an item reads as empty text, so callers need no null check. The conversion gives
// the byte strings that plan texts use, which makes literals such as \xE4 comparable.
std::string text(const QTableWidget& t, int r, int c)
{
    const QTableWidgetItem* item = t.item(r, c);
    return item ? platform::fromQString(item->text()) : std::string();
}

class AnalysisWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(plan, kAnalysisExamplePlan, &messages));
        RecountAllHours(plan);
        // These results survive the closing of the window; without the reset a test would start
        // with the chains of the one before.
        CouplingChainPageState().Reset();
        ClearWishList();
        // The name comes from the address of the test object. A later object may get the same
        // address, so TearDown has to remove the directory for the checks that a file does not
        // exist.
        dir = std::filesystem::temp_directory_path() /
              ("uvana_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // A test may end with the window open. It must go now, because it works on the plan, a
        // member that is destroyed after TearDown.
        if (TUvAnalyse* w = TeachingAnalysisWindow())
            w->close();
        QApplication::processEvents();
        ClearWishList();
        std::error_code ec;
        // The form with an error code does not throw, so a file that cannot be removed does not
        // break the teardown.
        std::filesystem::remove_all(dir, ec);
    }
    // Takes the number of a main page, not an AnalysisPage value; sub-pages are chosen afterwards
    // with SelectSubPage. The reference is valid until the window closes.
    TUvAnalyse& open(int page)
    {
        ShowTeachingAnalysis(nullptr, plan, page);
        return *TeachingAnalysisWindow();
    }
    // Splits a written text file at its CR LF pairs. A file that cannot be read gives no lines,
    // which the callers notice by the line count.
    std::vector<std::string> fileLines(const std::filesystem::path& file)
    {
        const auto content = platform::readWholeFile(file, 1 << 22);
        std::vector<std::string> out;
        if (!content)
            return out;
        std::size_t at = 0;
        while (at < content->size()) {
            const std::size_t end = content->find("\r\n", at);
            // Without a further line end the length is huge and substr cuts it to the rest of the
            // text, so an unfinished last line is kept.
            out.push_back(content->substr(at, end - at));
            if (end == std::string::npos)
                break;
            // Skips both characters of the line end. After a final CR LF the position equals the
            // size and the loop stops, so "a\r\nb\r\n" gives two lines and no empty third.
            at = end + 2;
        }
        return out;
    }

    testing_support::ScriptedDialogs dialogs;
    tdaten2 plan;
    std::filesystem::path dir;
};

TEST_F(AnalysisWindowTest, OpensOnceAndASecondCallOnlySelectsThePage)
{
    TUvAnalyse& w = open(1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ShownPage(), AnalysisPage::Evaluations);
    EXPECT_TRUE(w.PlanPanel->isVisibleTo(&w));
    // Evaluations: classes, teachers and subjects editable, the rest shown greyed.
    EXPECT_EQ(w.FilterStates(), (std::array<std::uint16_t, 6>{3, 3, 3, 1, 1, 1}));
    // The addresses are compared: the filter edits the page's own set directly and not a copy.
    EXPECT_EQ(w.FilterSets()[0], &w.Sets().evalClasses);
    EXPECT_FALSE(w.FilterLabels[3]->isEnabled());

    ShowTeachingAnalysis(nullptr, plan, 3);
    // Same address, so the second call reused the window and w is still valid.
    EXPECT_EQ(TeachingAnalysisWindow(), &w);
    EXPECT_EQ(w.ShownMainPage(), 3);
    EXPECT_EQ(w.CouplingList->count(), 0) << "bringing the window forward computes nothing";
    w.close();
    QApplication::processEvents();
    // From here on w refers to a window that is gone; only the global accessor may be asked.
    EXPECT_EQ(TeachingAnalysisWindow(), nullptr);
}

TEST_F(AnalysisWindowTest, TheBaseDataEditorOpensItThroughItsHook)
{
    // The hooks and the time setting belong to the whole program. Both are kept here and put back
    // at the end, because InstallLessonUnitWindows replaces them.
    const UnitDialogHooks before = unitDialogHooks();
    const auto timeSetting = viewServices().timeSetting;
    InstallLessonUnitWindows();
    ASSERT_NE(unitDialogHooks().teachingAnalysis, nullptr);
    unitDialogHooks().teachingAnalysis(plan, 1);
    ASSERT_NE(TeachingAnalysisWindow(), nullptr);
    EXPECT_EQ(TeachingAnalysisWindow()->ShownMainPage(), 1);
    SetUnitDialogHooks(before);
    viewServices().timeSetting = timeSetting;
}

TEST_F(AnalysisWindowTest, EvaluationsFillTheListAndALineShowsItsPlans)
{
    TUvAnalyse& w = open(1);
    // The evaluations are started by command number, the same numbers that arrive by message from
    // the teaching-load window.
    w.RunEvaluationCommand(18);
    ASSERT_GT(w.EvaluationList->Count(), 1);
    EXPECT_EQ(w.EvaluationList->Text(0), "1. Klassenleitungen");
    // One line per class after the title.
    EXPECT_EQ(w.EvaluationList->Count(), plan.KlassenZahl + 1);
    w.EvaluationLineClicked(1);
    EXPECT_EQ(w.ShownPlanNumber(1), 1) << "the line of class 1 shows its plan";
    EXPECT_TRUE(w.ClassPlan->isVisibleTo(&w));

    // The teaching-load window starts an evaluation by message.
    w.HandleAnalysisMessage(1, 10);
    EXPECT_EQ(w.EvaluationList->Text(0), "LK     K1         K2");
    EXPECT_EQ(w.EvaluationList->Count(), plan.LehrerZahl + 1);
    // The loop checks just that no evaluation leaves the list empty; the number in the failure
    // text tells which one did.
    for (int command : {13, 14, 15, 16, 17, 19}) {
        w.RunEvaluationCommand(command);
        EXPECT_GT(w.EvaluationList->Count(), 0) << "an evaluation always says what it found, " << command;
    }
    // Every teacher at the target: the list says that nothing was found.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        plan.teacher(t)->SollStunden = plan.teacher(t)->Wochenstunden;
    // Target and actual hours are now equal for all teachers, so this evaluation has nobody to
    // name and writes its single line for an empty result.
    w.RunEvaluationCommand(13);
    ASSERT_EQ(w.EvaluationList->Count(), 1);
    EXPECT_EQ(w.EvaluationList->Text(0), "== nichts gefunden ==");

    // A filter edit on a page without an action only changes the set: the list stays.
    w.RunEvaluationCommand(18);
    const int lines = w.EvaluationList->Count();
    // The function runs in place of the user while the chooser is open: it sets the working set to
    // class 1, presses OK and hands back the dialog's result.
    dialogs.answerModal("TKLR_ein", [](void* window) {
        auto& chooser = *static_cast<TKLR_ein*>(window);
        TAuswahlMenge first{};
        IncludeSetMember(1, first);
        chooser.SetWorkingSet(first);
        chooser.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return chooser.result();
    });
    w.EditFilter(0);
    EXPECT_EQ(w.EvaluationList->Count(), lines);
    // The click on OK wrote the chooser's set into the page's filter: class 1 stayed and class 2
    // went.
    EXPECT_TRUE(IsSetMember(1, w.Sets().evalClasses));
    EXPECT_FALSE(IsSetMember(2, w.Sets().evalClasses));
    EXPECT_TRUE(IsSetMember(2, w.Sets().plannabilityClasses)) << "each page keeps its own sets";
    // Running a command picks up the edited filter, so the list now starts with class 1.
    w.RunEvaluationCommand(17);
    EXPECT_EQ(w.EvaluationList->Text(0), std::string(plan.schoolClass(1)->Kuerzel.view()));

    // Without a wish file the wish evaluation reports it and lists nothing.
    const std::string wishFile = programState().Settings.Wunschdatei;
    // The setting is shared by the whole program; the saved name goes back after the check.
    programState().Settings.Wunschdatei.clear();
    dialogs.answer(platform::Button::Ok, "Wunschlistendatei");
    w.RunEvaluationCommand(11);
    EXPECT_EQ(w.EvaluationList->Count(), 0);
    programState().Settings.Wunschdatei = wishFile;
}

TEST_F(AnalysisWindowTest, PossibleSubjectsGridAndUrgentUnits)
{
    TUvAnalyse& w = open(2);
    w.SelectSubPage(AnalysisPage::PossibleSubjects);
    std::size_t gradeClasses = 0;
    // Rows are made just for classes that IsGradeClass accepts, so the expected number is counted
    // here instead of taken from KlassenZahl.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        gradeClasses += IsGradeClass(plan, k) ? 1 : 0;
    ASSERT_GT(gradeClasses, 0u);
    // One row for the titles on top of the classes; in the same way the columns are the days plus
    // one for the class names.
    EXPECT_EQ(w.PossibleGrid->rowCount(), static_cast<int>(gradeClasses) + 1);
    EXPECT_EQ(w.PossibleGrid->columnCount(), plan.TageZahl + 1);
    EXPECT_EQ(text(*w.PossibleGrid, 0, 1), std::string(plan.Tage[1].Kuerzel.view()));
    // The memo holds the long form of the cell selected at the start.
    EXPECT_THAT(platform::fromQString(w.CellMemo->toPlainText()), HasSubstr("F\xE4" "cher sind m\xF6glich"));
    // The memo starts with the class name from row 1, which shows that a cell of the first class
    // row is selected at the start.
    EXPECT_THAT(platform::fromQString(w.CellMemo->toPlainText()), StartsWith(text(*w.PossibleGrid, 1, 0)));
    EXPECT_EQ(w.FilterStates(), (std::array<std::uint16_t, 6>{3, 1, 1, 1, 1, 1}));

    // With every box cleared the cells are empty; without grade classes only the title row stays.
    for (QCheckBox* c : w.CellChecks)
        c->setChecked(false);
    w.RefreshPossibleSubjects();
    EXPECT_EQ(text(*w.PossibleGrid, 1, 1), "");
    // The set is changed directly and not through EditFilter, so the page has to be refreshed by
    // hand.
    ClearSet(w.Sets().plannabilityClasses);
    w.RefreshPossibleSubjects();
    EXPECT_EQ(w.PossibleGrid->rowCount(), 1);
    EXPECT_TRUE(w.CellMemo->toPlainText().isEmpty());

    // Undoes the ClearSet above before the urgent units are listed.
    FillSet(w.Sets().plannabilityClasses);
    // A unit with an hour more than the plan holds has an hour to place.
    plan.unit(1)->Wochenstunden = static_cast<std::uint8_t>(plan.unit(1)->Verplant + 1);
    w.SelectSubPage(AnalysisPage::UrgentUnits);
    EXPECT_EQ(w.ShownPage(), AnalysisPage::UrgentUnits);
    ASSERT_GT(w.UrgentList->Count(), 0);
    EXPECT_GT(w.UrgentClasses->count(), 0);
    EXPECT_GT(w.UrgentTeachers->count(), 0);
    // Plan 1 is the class plan and plan 2 the teacher plan; a number above 0 means that one is
    // shown.
    EXPECT_GT(w.ShownPlanNumber(1), 0);
    EXPECT_GT(w.ShownPlanNumber(2), 0);
    // A click on a class of the coupling shows that class instead.
    w.UrgentClassClicked(0);
    EXPECT_EQ(w.ShownPlanNumber(1), FindEntityByShortName(plan, EntityKind::Classes,
                                                           platform::fromQString(w.UrgentClasses->item(0)->text())));
}

TEST_F(AnalysisWindowTest, ParameterTestsAndTheIndexCardOfALine)
{
    TUvAnalyse& w = open(4);
    EXPECT_FALSE(w.PlanPanel->isVisibleTo(&w));
    // The third test compares pupil numbers, so choosing it enables the limit field and swaps the
    // hint for the pupil panel.
    w.ParameterTests[2]->setChecked(true);
    EXPECT_TRUE(w.PupilLimitEdit->isEnabled());
    EXPECT_TRUE(w.PupilPanel->isVisibleTo(&w));
    EXPECT_FALSE(w.ParameterHint->isVisibleTo(&w));
    w.PupilLimitEdit->setText(QStringLiteral("1"));
    w.RunParameterTestCommand();
    ASSERT_GT(w.ParameterList->Count(), 0);
    EXPECT_THAT(w.ParameterList->Text(0), HasSubstr(" :   Sch\xFClerzahl="));
    // The tag of a line holds the number of its unit, which the double click needs to open the
    // right index card.
    const std::int32_t unit = w.ParameterList->GetItemTag(0);
    ASSERT_GE(unit, 1);
    // Returning 0 at once closes the card without a change; the name recorded afterwards proves
    // that it was opened.
    dialogs.answerModal(kIndexCardName, [](void*) { return 0; });
    w.ParameterLineDoubleClicked(0);
    EXPECT_EQ(dialogs.modals().back(), kIndexCardName);

    // A limit that nothing in the example reaches, so the closing line stands alone.
    w.PupilLimitEdit->setText(QStringLiteral("9999"));
    w.RunParameterTestCommand();
    ASSERT_EQ(w.ParameterList->Count(), 1);
    EXPECT_EQ(w.ParameterList->Text(0), "--- Ende der Auswertung ---");
    w.ParameterTests[0]->setChecked(true);
    // The limit belongs to the pupil test and is locked again when another test is chosen.
    EXPECT_FALSE(w.PupilLimitEdit->isEnabled());
    w.RunParameterTestCommand();
    w.ParameterTests[1]->setChecked(true);
    w.RunParameterTestCommand();
    EXPECT_GT(w.ParameterList->Count(), 0);
}

TEST_F(AnalysisWindowTest, CouplingChainsOfTheExampleSchool)
{
    TUvAnalyse& w = open(3);
    EXPECT_FALSE(w.PlanPanel->isVisibleTo(&w));
    w.SelectSubPage(AnalysisPage::CouplingChains);
    EXPECT_EQ(w.FilterStates(), (std::array<std::uint16_t, 6>{3, 3, 3, 1, 1, 3}));
    // The steps of this page build on each other: determine the couplings, compute the groups,
    // choose a chain, search for improvements. A step taken too early answers with a message and
    // changes nothing.
    dialogs.answer(platform::Button::Ok, "Zuerst die Kopplungen bestimmen!");
    w.ComputeGroupsCommand();
    dialogs.answer(platform::Button::Ok, "Es ist noch keine Kette ausgew\xE4hlt!");
    w.SearchImprovementsCommand();
    EXPECT_TRUE(w.OutputLines().empty()) << "nothing computed, no text file";
    // Saving reports failure and creates no file when the page has no lines.
    EXPECT_FALSE(w.SaveTextTo(dir / "leer.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "leer.txt"));

    w.DetermineCouplingsCommand();
    // Refers to the shared results and not to a copy, so the later commands are visible through
    // it.
    const CouplingChainPage& page = CouplingChainPageState();
    ASSERT_GT(page.records().count(), 1u) << "the example school has couplings";
    EXPECT_EQ(w.CouplingList->count(), static_cast<int>(page.records().count()) + 1);
    w.CouplingLineClicked(1);
    EXPECT_GT(w.CouplingMemberList->count(), 1);

    // The group count sets how many chains are computed, and the grid gets one row for each.
    w.GroupCount->setValue(3);
    w.ComputeGroupsCommand();
    ASSERT_EQ(page.chains().size(), 3u);
    EXPECT_GT(page.chains()[0].hours, 0);
    // The chains are sorted by hours, the longest first.
    EXPECT_GE(page.chains()[0].hours, page.chains()[1].hours);
    EXPECT_EQ(w.ChainGridView->GetRowCount(), 3);
    EXPECT_EQ(w.ChainGridView->Cells(0, 0), std::to_string(page.chains()[0].hours));
    // The first chain is shown without a click, one row for each of its members.
    EXPECT_EQ(w.ConflictGridView->GetRowCount(), page.chains()[0].count);
    w.ChainCellClicked(1, 1);
    // Grid rows count from 0 and chains from 1, so row 1 selects chain 2. The yellow background
    // marks the selected row.
    EXPECT_EQ(page.selectedChain(), 2u);
    EXPECT_EQ(w.ChainGridView->GetCellColors(1, 1).background, colors::Yellow);
    w.ConflictRowClicked(0);
    EXPECT_EQ(w.ConflictGridView->GetCellColors(0, 0).background, colors::Yellow);
    // Now allowed, because the click above selected a chain.
    w.SearchImprovementsCommand();
    w.TeacherGroupsCommand();
    EXPECT_EQ(w.TeacherGroupGridView->GetRowCount(), static_cast<int>(page.records().groupCount()) + 1);

    // The chain grid as a text file: one line per chain, every cell followed by ";".
    ASSERT_TRUE(w.SaveTextTo(dir / "ketten.txt"));
    const std::vector<std::string> lines = fileLines(dir / "ketten.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], StartsWith(std::to_string(page.chains()[0].hours) + ";"));

    // Results outlive the window.
    const std::uint16_t best = page.chains()[0].hours;
    w.close();
    QApplication::processEvents();
    // A new window on the old results: no coupling command is run again, yet its grid must show
    // the same hours.
    TUvAnalyse& again = open(3);
    again.SelectSubPage(AnalysisPage::CouplingChains);
    EXPECT_EQ(CouplingChainPageState().chains()[0].hours, best);
    EXPECT_EQ(again.ChainGridView->Cells(0, 0), std::to_string(best));
}

TEST_F(AnalysisWindowTest, StatisticsPagesAndAFilterEdit)
{
    TUvAnalyse& w = open(5);
    w.SelectSubPage(AnalysisPage::TeacherHours);
    EXPECT_EQ(w.ShownPage(), AnalysisPage::TeacherHours);
    EXPECT_EQ(text(*w.TeacherHoursTable, 1, 0), "SUMME");
    EXPECT_EQ(text(*w.TotalGrid, 1, 0), "Lehrerstunden");
    // Switching the mode refills the table at once; no command follows.
    w.TeacherHoursModes[2]->setChecked(true);
    EXPECT_EQ(text(*w.TeacherHoursTable, 0, 1), "Deputat");

    w.SelectSubPage(AnalysisPage::SubjectHours);
    EXPECT_EQ(w.SubjectHoursList->Count(), plan.LehrerZahl);
    // A state of 3 marks a filter that can be edited and 1 a greyed one: here teachers and
    // subjects are open.
    EXPECT_EQ(w.FilterStates(), (std::array<std::uint16_t, 6>{1, 3, 3, 1, 1, 1}));

    w.SelectSubPage(AnalysisPage::LessonsPerSlot);
    EXPECT_EQ(w.LessonsTable->rowCount(), plan.TageZahl + 2) << "title row, the days, the sum row";
    w.LessonModes[1]->setChecked(true);
    // The second mode has no sum row, hence one row less than before.
    EXPECT_EQ(w.LessonsTable->rowCount(), plan.TageZahl + 1);
    EXPECT_FALSE(w.LessonsNote->isVisibleTo(&w));

    // The rooms page edits the statistics rooms; an empty room set leaves an empty grid, and an
    // empty grid writes no text file.
    w.SelectSubPage(AnalysisPage::Rooms);
    // Position 3 is the room filter; on this page it edits the statistics set.
    EXPECT_EQ(w.FilterSets()[3], &w.Sets().statRooms);
    EXPECT_GT(w.RoomTable->rowCount(), 0);
    dialogs.answerModal("TKLR_ein", [](void* window) {
        auto& chooser = *static_cast<TKLR_ein*>(window);
        chooser.SetWorkingSet(TAuswahlMenge{});
        chooser.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return chooser.result();
    });
    // Unlike on the evaluations page, the edit takes effect at once: the grid is rebuilt for the
    // empty set without a further command.
    w.EditFilter(3);
    EXPECT_TRUE(IsSetEmpty(w.Sets().statRooms));
    EXPECT_TRUE(w.OutputLines().empty());
    EXPECT_FALSE(w.SaveTextTo(dir / "raeume.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "raeume.txt"));
    // A greyed filter does not open.
    w.EditFilter(0);
    // The one dialog counted is the room chooser; the greyed class filter must not have added a
    // second.
    EXPECT_EQ(dialogs.modals().size(), 1u);
}

// The workbook commands: "open" writes and opens the file, "save" only writes it; the text file
// of a grid has one line per row with ";" after every cell.
TEST_F(AnalysisWindowTest, WorkbookAndTextOutputOfTheRoomGrid)
{
    TUvAnalyse& w = open(5);
    w.SelectSubPage(AnalysisPage::Rooms);
    ASSERT_GT(w.RoomTable->rowCount(), 0);
    std::vector<std::string> opened;
    // Replaces the function that opens files with one that records the address and reports
    // success, so no program is started. It refers to a local vector, so the old opener must be
    // back before the test ends.
    const auto previous = platform::setAddressOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    struct Case {
        int option;
        const char* file;
        std::size_t opens;
    };
    // Option 0 writes the workbook and opens it, option 2 just writes it.
    for (const Case& c : {Case{0, "offen.xlsx", 1}, Case{2, "gespeichert.xlsx", 0}}) {
        SCOPED_TRACE(c.file);
        opened.clear();
        std::string suggested;
        const std::filesystem::path target = dir / c.file;
        dialogs.answerModal("ExcelExportDatei", [&](void* d) {
            auto* dialog = static_cast<QFileDialog*>(d);
            // The suggested name is read before the target replaces it; it must contain the grid's
            // own name.
            if (!dialog->selectedFiles().isEmpty())
                suggested = platform::fromQString(dialog->selectedFiles().first());
            dialog->selectFile(QString::fromStdString(target.string()));
            return static_cast<int>(QDialog::Accepted);
        });
        w.OptionBox->setCurrentIndex(c.option);
        w.RunOptionCommand();
        EXPECT_TRUE(std::filesystem::exists(target));
        EXPECT_EQ(opened.size(), c.opens);
        EXPECT_NE(suggested.find("korvaRaumgrid"), std::string::npos) << suggested;
    }
    platform::setAddressOpener(previous);

    ASSERT_TRUE(w.SaveTextTo(dir / "raeume.txt"));
    const std::vector<std::string> lines = fileLines(dir / "raeume.txt");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(w.RoomTable->rowCount()));
    // The expected row is put together from the title cells; the semicolon also follows the last
    // cell.
    EXPECT_EQ(lines[0], [&] {
        std::string row;
        for (int c = 0; c < w.RoomTable->columnCount(); ++c)
            row += text(*w.RoomTable, 0, c) + ";";
        return row;
    }());
    EXPECT_THAT(lines[0], StartsWith("frei;"));
}

// The teaching-load window's menu opens the window on an evaluation, and closes it again.
TEST_F(AnalysisWindowTest, TheTeachingLoadMenuRunsEvaluationsThere)
{
    // The teaching-load window needs the undo ring. The inner block destroys the window before the
    // ring is freed at the end.
    ASSERT_TRUE(CreateUndoRing());
    ClearTeacherAssignmentUndo();
    {
        TDeputatform load(nullptr, plan);
        QMenu* menu = load.findChild<QMenu*>(QStringLiteral("Auswertungen"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isEnabled());
        // Finds a menu entry by its visible caption, converted to a QString first, and gives null
        // when there is none.
        auto item = [&](const std::string& caption) -> QAction* {
            for (QAction* a : menu->actions())
                if (a->text() == platform::toQString(caption))
                    return a;
            return nullptr;
        };
        ASSERT_NE(item("1. Klassenleiter testen"), nullptr);
        // No analysis window is open at this point, so the entry has to create it and then run the
        // evaluation.
        item("1. Klassenleiter testen")->trigger();
        ASSERT_NE(TeachingAnalysisWindow(), nullptr);
        EXPECT_EQ(TeachingAnalysisWindow()->EvaluationList->Text(0), "1. Klassenleitungen");
        // This action is found by its object name; it switches the window already open to another
        // page.
        load.findChild<QAction*>(QStringLiteral("LKoppMp"))->trigger();
        EXPECT_EQ(TeachingAnalysisWindow()->ShownPage(), AnalysisPage::TeachersInCouplings);
        // The literal is split after \xDF, because the e that follows would be read as another
        // digit of the escape.
        item("Auswertungen-Dialog schlie\xDF" "en")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(TeachingAnalysisWindow(), nullptr);
    }
    ClearTeacherAssignmentUndo();
    FreeUndoRing();
}

// The teachers-in-couplings editor lives on its sub-page; the page's class and subject filters
// are the editor's own choice, and the output commands act on its grid.
TEST_F(AnalysisWindowTest, TheTeachersInCouplingsEditorSharesItsChoiceAndItsGrid)
{
    std::size_t coupledUnit = 0;
    // Takes the first lead unit that has both a coupling and a subject; the subject becomes the
    // filter below and must give the editor rows.
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl && !coupledUnit; ++u)
        if (plan.unit(u)->Kopplung != 0 && plan.unit(u)->Fach != 0)
            coupledUnit = u;
    ASSERT_NE(coupledUnit, 0u) << "the example school has couplings";

    TUvAnalyse& w = open(3);
    w.SelectSubPage(AnalysisPage::TeachersInCouplings);
    TLKoppform* editor = w.TeachersInCouplingsEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), w.TeachersInCouplingsPage);
    EXPECT_EQ(editor->mode(), 1);
    EXPECT_FALSE(w.TeachersInCouplingsNote->isVisibleTo(&w));
    // On this page the filters point to the sets shared with the editor and not to those of the
    // window, so both show the same choice.
    EXPECT_EQ(w.FilterSets()[0], &SharedCouplingClasses());
    EXPECT_EQ(w.FilterSets()[2], &SharedCouplingSubjects());
    EXPECT_TRUE(IsSetFull(SharedCouplingClasses()));
    EXPECT_TRUE(IsSetEmpty(SharedCouplingSubjects()));
    // No subject yet: only the title row, and nothing to write.
    EXPECT_EQ(editor->LKoppgrid->rowCount(), 1);
    EXPECT_TRUE(w.OutputLines().empty());
    EXPECT_FALSE(w.SaveTextTo(dir / "leer.txt"));

    // A plan change made while the page waits reaches the editor's copy when the page shows again.
    const std::uint8_t pupils = plan.unit(coupledUnit)->Schuelerzahl;
    // Changes the plan behind the editor's back by one pupil, so that a refreshed copy can be told
    // from an old one.
    plan.unit(coupledUnit)->Schuelerzahl = static_cast<std::uint8_t>(pupils + 1);
    // The subject filter edits the editor's subjects, and the page is shown again.
    TAuswahlMenge subject{};
    IncludeSetMember(plan.unit(coupledUnit)->Fach, subject);
    dialogs.answerModal("TKLR_ein", [&](void* window) {
        auto& chooser = *static_cast<TKLR_ein*>(window);
        chooser.SetWorkingSet(subject);
        chooser.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return chooser.result();
    });
    w.EditFilter(2);
    EXPECT_TRUE(IsSetMember(plan.unit(coupledUnit)->Fach, SharedCouplingSubjects()));
    // The editor works on its own copy of the plan; the higher number there shows that the copy
    // was renewed when the page came up again.
    EXPECT_EQ(editor->working().unit(coupledUnit)->Schuelerzahl, pupils + 1);
    // Restores the plan itself; the editor's copy is not touched by this.
    plan.unit(coupledUnit)->Schuelerzahl = pupils;
    const int rows = editor->LKoppgrid->rowCount();
    ASSERT_GT(rows, 1) << "the editor rebuilt its grid for the subject";

    ASSERT_TRUE(w.SaveTextTo(dir / "lkopp.txt"));
    const std::vector<std::string> lines = fileLines(dir / "lkopp.txt");
    // The file has as many lines as the grid has rows, the title row included.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows));
    std::string first;
    for (int c = 0; c < editor->LKoppgrid->columnCount(); ++c)
        first += text(*editor->LKoppgrid, 0, c) + ";";
    EXPECT_EQ(lines[0], first);

    QPrinter& printer = ProgramPrinter();
    // Prints into a PDF file in the test directory, so no real printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "lkopp.pdf").string()));
    w.PrintCommand();
    // An empty name ends printing to a file. The printer is shared by the whole program, and the
    // directory is removed after the test.
    printer.setOutputFileName({});
    EXPECT_TRUE(std::filesystem::exists(dir / "lkopp.pdf"));
    // The print command set this orientation on the shared printer, and it can still be read
    // afterwards.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // What the editor reports is only recorded.
    BroadcastFormMessage(MsgUVAnalyse, 253, 1);
    EXPECT_EQ(w.LastEditorMessage(), 1);
    EXPECT_EQ(w.ShownPage(), AnalysisPage::TeachersInCouplings);

    // Escape inside the editor closes the whole window, never only the editor off its page.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once to the grid inside the editor, as if the focus were
    // there; closing then has to reach the outer window.
    QApplication::sendEvent(editor->LKoppgrid, &escape);
    QApplication::processEvents();
    EXPECT_EQ(TeachingAnalysisWindow(), nullptr);
}

// After the workbook of a coupling page the window offers to print the table too; a cancelled
// workbook asks nothing, and the background print needs no question.
TEST_F(AnalysisWindowTest, TheCouplingPagesOfferASecondPrintAfterTheWorkbook)
{
    TUvAnalyse& w = open(3);
    w.SelectSubPage(AnalysisPage::CouplingChains);
    // The page needs computed chains first, since an empty grid would give nothing to export or
    // print.
    w.DetermineCouplingsCommand();
    w.ComputeGroupsCommand();
    ASSERT_FALSE(w.OutputLines().empty());
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    // One run of the output command: the option, whether the file dialog is accepted, the reply to
    // the print question and whether a PDF must appear.
    struct Case {
        const char* name;
        int option;
        bool saveWorkbook;
        platform::Button answer; // None: no question expected
        bool printed;
    };
    // The first two differ in the reply alone: Yes prints and No does not. In the third the
    // rejected workbook ends the command before any question. Option 1 prints without a workbook.
    const Case cases[] = {
        {"yes", 2, true, platform::Button::Yes, true},
        {"no", 2, true, platform::Button::No, false},
        {"cancelled", 2, false, platform::Button::None, false},
        {"background", 1, false, platform::Button::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file name, so a PDF left by an earlier case cannot pass for a new
        // one.
        const std::filesystem::path pdf = dir / (std::string(c.name) + ".pdf");
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        // Option 1 opens no file dialog, so no answer is queued for it.
        if (c.option != 1)
            dialogs.answerModal("ExcelExportDatei", [&](void* d) {
                auto* dialog = static_cast<QFileDialog*>(d);
                dialog->selectFile(QString::fromStdString((dir / (std::string(c.name) + ".xlsx")).string()));
                return static_cast<int>(c.saveWorkbook ? QDialog::Accepted : QDialog::Rejected);
            });
        if (c.answer != platform::Button::None)
            dialogs.answer(c.answer, "zus\xE4tzlich drucken");
        // Counted just before the command, so the difference afterwards is 1 when the question
        // came up and 0 otherwise.
        const std::size_t asked = dialogs.messages().size();
        w.OptionBox->setCurrentIndex(c.option);
        w.RunOptionCommand();
        EXPECT_EQ(dialogs.messages().size(), asked + (c.answer != platform::Button::None ? 1u : 0u));
        EXPECT_EQ(std::filesystem::exists(pdf), c.printed);
        EXPECT_EQ(std::filesystem::exists(dir / (std::string(c.name) + ".xlsx")), c.saveWorkbook);
    }
    // Ends printing to a file before the rooms page is tried.
    printer.setOutputFileName({});
    // The other grid pages ask nothing after their workbook.
    w.SelectSubPage(AnalysisPage::Rooms);
    dialogs.answerModal("ExcelExportDatei", [&](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString((dir / "raeume.xlsx").string()));
        return static_cast<int>(QDialog::Accepted);
    });
    // No answer is queued for a print question here; the unchanged count shows that none was
    // asked.
    const std::size_t asked = dialogs.messages().size();
    w.OptionBox->setCurrentIndex(2);
    w.RunOptionCommand();
    EXPECT_EQ(dialogs.messages().size(), asked);
}

// The teaching-load window reaches the window by message.
TEST_F(AnalysisWindowTest, TheAnalysisMessageRunsAnEvaluation)
{
    // Starts on main page 3, so that the change to page 1 below can come only from the message.
    TUvAnalyse& w = open(3);
    // The first value is the main page and the second the evaluation command: 19 lists the second
    // class teachers.
    BroadcastFormMessage(MsgUVAnalyse, 1, 19);
    EXPECT_EQ(w.ShownMainPage(), 1);
    ASSERT_GT(w.EvaluationList->Count(), 0);
    EXPECT_EQ(w.EvaluationList->Text(0), "2. Klassenleitungen");
    // With 0 as the first value the second one alone decides: 32 shows the coupling chains and 255
    // closes the window.
    BroadcastFormMessage(MsgUVAnalyse, 0, 32);
    EXPECT_EQ(w.ShownPage(), AnalysisPage::CouplingChains);
    BroadcastFormMessage(MsgUVAnalyse, 0, 255);
    QApplication::processEvents();
    EXPECT_EQ(TeachingAnalysisWindow(), nullptr);
}

} // namespace
