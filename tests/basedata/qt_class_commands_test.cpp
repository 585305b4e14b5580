// The dialogs of the class commands and the anonymisation, driven offscreen through their
// controls; the dialog service plays the user.

#include "coupled_plan_fixture.h"

#include "basedata/class_merge_logic.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_anonymisation_dialog.h"
#include "basedata/qt_developer_anonymisation_window.h"
#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_unused_base_data_dialog.h"
#include "basedata/qt_class_split_dialog.h"
#include "basedata/qt_class_merge_dialog.h"
#include "basedata/qt_groups_window.h"
#include "basedata/editor_commands_logic.h"
#include "basedata/groups_dialog_logic.h"
#include "basedata/qualifications.h"
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/unit_settings.h"
#include "basedata/unit_sheet_model.h"

#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "printing/qt_print.h"

#include "platform/open_address.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace korva;
using platform::Button;

namespace {

// Gives each test a fresh small plan: teacher A, the classes 5a, 5b and 5c, the subject M and one
// unit that ties A, 5a and M together. The tests queue the user's answers in a ScriptedDialogs
// object, start a command or click the controls of a window, and then compare the plan, the window
// or a written file with what is expected. The program's main ini file is pointed at a file in a
// temporary directory for the length of one test, so settings written by a dialog stay inside that
// test.
class ClassCommandsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program state keeps a plain pointer to this object while the fixture owns it, so the
        // object has to live until TearDown has cleared the pointer.
        ini = tnewinifile::CreateEmpty(dir.path() / "korva0.ini");
        programState().MainIniFile = ini.get();
        t = f.teacher("A");
        k5a = f.klasse("5a");
        k5b = f.klasse("5b");
        k5c = f.klasse("5c");
        sM = f.subject("M");
        // The single unit makes 5a, A and M used entries and leaves 5b and 5c without lessons. The
        // tests for unused data count on exactly this split.
        f.unit(t, k5a, sM);
    }
    // TearDown runs before the fixture's members are destroyed, so the program state never points
    // at a deleted ini file between two tests.
    void TearDown() override { programState().MainIniFile = nullptr; }
    tdaten2& plan() { return f.plan(); }

    // Members are destroyed in reverse order. Declared before ini, the directory still exists
    // while the ini file object is being destroyed.
    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    testing_support::CoupledPlan f;
    // Indexes into the plan count from 1, in order of creation: 5a is 1, 5b is 2, 5c is 3. The
    // starting value 0 therefore names no entry.
    std::size_t t = 0, k5a = 0, k5b = 0, k5c = 0, sM = 0;
};

TEST_F(ClassCommandsWindowTest, UnusedClassesAreTickedAndDeleted)
{
    testing_support::ScriptedDialogs dialogs;
    // The handler is registered before the command, because the command does not return until its
    // modal dialog has ended. The window arrives as void*, so the cast is unchecked and must name
    // the same class as the string.
    dialogs.answerModal("TGdLoesch", [](void* window) {
        auto& dialog = *static_cast<TGdLoesch*>(window);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Klassen ohne Unterricht"));
        QListWidget& list = *dialog.lb_loesch();
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.item(1)->text(), QStringLiteral("5c"));
        dialog.tickAll(true);
        // The list holds 5b and 5c. With row 0 unticked after everything was ticked, 5c alone is
        // left for deletion.
        list.item(0)->setCheckState(Qt::Unchecked);
        dialog.okButton()->click();
        return dialog.result();
    });
    // The kind 1 asks for classes, and the return value is the number of deleted entries. Three
    // classes less one leaves two, with 5b still at index 2.
    EXPECT_EQ(ShowUnusedBaseDataDialog(nullptr, plan(), 1), 1u);
    ASSERT_EQ(plan().KlassenZahl, 2);
    EXPECT_EQ(plan().schoolClass(2)->Kuerzel, "5b");
    // The section shows that the dialog wrote to the main ini file, which is why the fixture has
    // to provide one.
    EXPECT_TRUE(ini->SectionExists("GdLoesch"));
}

TEST_F(ClassCommandsWindowTest, AnEmptyListDeletesNothing)
{
    testing_support::ScriptedDialogs dialogs;
    // M is taught in the fixture's unit, so the list for kind 4, the subjects, is empty.
    // Confirming it must return 0 and keep M.
    dialogs.answerModal("TGdLoesch", [](void* window) {
        auto& dialog = *static_cast<TGdLoesch*>(window);
        EXPECT_EQ(dialog.lb_loesch()->count(), 0);
        dialog.okButton()->click();
        return dialog.result();
    });
    EXPECT_EQ(ShowUnusedBaseDataDialog(nullptr, plan(), 4), 0u);
    EXPECT_EQ(plan().FaecherZahl, 1);
}

TEST_F(ClassCommandsWindowTest, TheAnonymisationDialogDoesWhatIsTicked)
{
    plan().teacher(t)->Vorname = "Anna";
    plan().teacher(t)->Bemerkung = "krank";
    // The plan stores the class leader as a 16-bit index, hence the narrowing of the size_t.
    plan().schoolClass(k5a)->Klassenleiter = static_cast<std::uint16_t>(t);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TAno_form", [](void* window) {
        auto& dialog = *static_cast<TAno_form*>(window);
        QListWidget& items = *dialog.CheckListBox1();
        EXPECT_EQ(items.count(), 6);
        // All six entries must start ticked and be changeable. The expectations after the dialog
        // depend on this, since the handler unticks two of them and leaves the other four as they
        // came.
        for (int i = 0; i < items.count(); ++i) {
            EXPECT_EQ(items.item(i)->checkState(), Qt::Checked) << i;
            EXPECT_TRUE(items.item(i)->flags() & Qt::ItemIsUserCheckable) << i;
            EXPECT_TRUE(items.item(i)->flags() & Qt::ItemIsEnabled) << i;
        }
        items.item(3)->setCheckState(Qt::Unchecked); // keep the remarks
        items.item(4)->setCheckState(Qt::Unchecked); // keep the class leaders
        dialog.BitBtn1()->click();
        return dialog.result();
    });
    EXPECT_TRUE(ShowAnonymisationDialog(nullptr, plan()));
    // Teacher 1 becomes L1 and loses the first name, because those entries stayed ticked. The
    // remark and the class leader below survive because theirs were unticked.
    EXPECT_EQ(plan().teacher(t)->Kuerzel, "L1");
    EXPECT_TRUE(plan().teacher(t)->Vorname.empty());
    EXPECT_EQ(plan().teacher(t)->Bemerkung, "krank");
    EXPECT_EQ(plan().schoolClass(k5a)->Klassenleiter, t);
}

TEST_F(ClassCommandsWindowTest, TheSplitDialogFollowsItsPartsAndMarks)
{
    // 28 does not divide evenly by three: 9 each leaves one pupil over. The check after the split
    // expects 10 for the first part, so the remainder must not get lost there.
    plan().schoolClass(k5a)->Schuelerzahl = 28;
    testing_support::ScriptedDialogs dialogs;
    // This answers the note about renaming the original class. It is queued up front because the
    // command shows it by itself while ShowClassSplitDialog is still running.
    dialogs.answer(Button::Ok, "Sie sollten die Originalklasse umbenennen");
    dialogs.answerModal("TKLTeilen", [](void* window) {
        auto& dialog = *static_cast<TKLTeilen*>(window);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Klasse 5a in Teilklassen zerlegen"));
        QTableWidget& grid = *dialog.uegrid();
        // The grid has two fixed columns and three for each further part: four parts give 2 + 3 *
        // 3 = 11, three parts give 2 + 3 * 2 = 8. Going up and then down checks that surplus
        // columns disappear again.
        dialog.gruppenspin()->setValue(4);
        EXPECT_EQ(grid.columnCount(), 11);
        dialog.gruppenspin()->setValue(3);
        EXPECT_EQ(grid.columnCount(), 8);
        // The second part takes columns 2 to 4 and the third 5 to 7, so column 6 is the middle one
        // of the third part and bears its name.
        EXPECT_EQ(grid.horizontalHeaderItem(6)->text(), QStringLiteral("5a_3"));
        // Ticking the copy box again leaves the copy uncoupled until the couple box is ticked.
        grid.item(0, 2)->setCheckState(Qt::Unchecked);
        // Column 2 is the copy box of the second part and column 3 its couple box. Without a copy
        // there is nothing to couple, so the second box is locked.
        EXPECT_FALSE(grid.item(0, 3)->flags() & Qt::ItemIsEnabled);
        grid.item(0, 2)->setCheckState(Qt::Checked);
        EXPECT_TRUE(grid.item(0, 3)->flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(grid.item(0, 3)->checkState(), Qt::Unchecked);
        // The table behind the grid has to agree with the boxes. Index 1 is the second part, just
        // uncoupled; index 2 is the third part, which was not touched and keeps its coupling.
        EXPECT_FALSE(dialog.table()[0].couple[1]);
        EXPECT_TRUE(dialog.table()[0].couple[2]);
        dialog.okButton()->click();
        return dialog.result();
    });
    EXPECT_TRUE(ShowClassSplitDialog(nullptr, plan(), k5a));
    // Three classes plus two new parts make five. The parts stand directly behind 5a, so 5b and 5c
    // move up, and indexes taken before the split, such as k5b, no longer name the same class.
    ASSERT_EQ(plan().KlassenZahl, 5);
    EXPECT_EQ(plan().schoolClass(2)->Kuerzel, "5a_2");
    EXPECT_EQ(plan().schoolClass(3)->Kuerzel, "5a_3");
    EXPECT_EQ(plan().schoolClass(1)->Schuelerzahl, 10);
    // The one unit of 5a was copied into both new parts: 1 + 2 = 3. Losing the coupling of the
    // second part does not take away its copy.
    EXPECT_EQ(plan().EinheitenZahl, 3);
}

TEST_F(ClassCommandsWindowTest, TheMergeDialogAdoptsOnlyOnMerge)
{
    // A second M unit, this time in 5b, makes the two classes overlap in teacher and subject,
    // which is the case the merge has to resolve.
    f.unit(t, k5b, sM);
    const std::size_t sM0 = f.subject("M0");
    TAuswahlMenge classes;
    IncludeSetMember(k5a, classes);
    IncludeSetMember(k5b, classes);
    {
        // The inner block destroys this dialog before the second one is built, so the two runs
        // share nothing but the plan, which reject() must leave unchanged.
        Tkzusammen dialog(nullptr, k5a, plan());
        dialog.chooseClasses(classes);
        ASSERT_EQ(dialog.gd_ue()->rowCount(), 2);
        // Row 1 is the unit from 5b. It would stand beside the M unit of 5a in the merged class,
        // so the grid proposes M0 for it.
        EXPECT_EQ(dialog.gd_ue()->item(1, 2)->text(), QStringLiteral("M->M0"));
        EXPECT_TRUE(dialog.mergeButton()->isEnabled());
        dialog.reject();
    }
    EXPECT_EQ(plan().KlassenZahl, 3) << "cancel leaves the plan alone";

    Tkzusammen dialog(nullptr, k5a, plan());
    dialog.chooseClasses(classes);
    dialog.edNeuesFach()->setText(QStringLiteral("Mneu"));
    // The new subject is held by the dialog until the merge. The final count of 3 is M, M0 and
    // Mneu.
    dialog.addNewSubject();
    dialog.mergeButton()->click();
    ASSERT_EQ(plan().KlassenZahl, 2);
    // The unit of 5b keeps its place as unit 2 but now belongs to 5a and carries M0, as the grid
    // had announced.
    EXPECT_EQ(plan().unit(2)->Fach, sM0);
    EXPECT_EQ(plan().unit(2)->Klasse, k5a);
    EXPECT_EQ(plan().FaecherZahl, 3) << "the new subject came with the merge";
}

TEST_F(ClassCommandsWindowTest, TheGroupsWindowShowsRenamesAndReordersGroups)
{
    TAuswahlMenge members;
    IncludeSetMember(k5a, members);
    IncludeSetMember(k5c, members);
    // The kind 1 makes this a group of classes, so the plan has one class group and no teacher
    // group. The window is tested against both states.
    AddGroupWithMembers(plan(), 1, members);
    Tlgruppenform window(nullptr, plan());
    window.setKind(2);
    // The window is never shown, so isVisible() would be false for every control. isVisibleTo()
    // asks whether the control would appear if the window were shown.
    EXPECT_FALSE(window.LGruppen_LB()->isVisibleTo(&window)) << "no teacher group";
    EXPECT_TRUE(window.subjectButton()->isVisibleTo(&window));
    // Groups are numbered from 1, and 0 means that none is selected. The same value is expected
    // again once the last group has been deleted.
    EXPECT_EQ(window.currentGroup(), 0u);
    window.setKind(1);
    EXPECT_FALSE(window.subjectButton()->isVisibleTo(&window));
    ASSERT_EQ(window.currentGroup(), 1u);
    EXPECT_EQ(window.Memo_Elemente()->toPlainText().trimmed(), QStringLiteral("5a  5c"));
    ASSERT_EQ(window.ListBox1()->count(), 2);
    // The arguments are zero-based rows, from and to: 5c goes from row 1 to row 0, in front of 5a.
    window.moveMember(1, 0);
    EXPECT_EQ(window.ListBox1()->item(0)->text(), QStringLiteral("5c"));
    window.nameEdit()->setText(QStringLiteral("Unterstufe"));
    // Setting the text alone does not rename anything here; renameGroup() takes the name from the
    // edit field and has to update both the plan and the list.
    window.renameGroup();
    EXPECT_EQ(plan().classGroup(1)->Name, "Unterstufe");
    EXPECT_EQ(window.LGruppen_LB()->item(0)->text(), QStringLiteral("Unterstufe"));
    window.deleteGroup();
    EXPECT_EQ(plan().KlassengruppenZahl, 0);
    EXPECT_EQ(window.currentGroup(), 0u);
}

TEST_F(ClassCommandsWindowTest, TheDeveloperToolChangesOnlyItsCopyUntilAdopted)
{
    f.teacher("B");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    ASSERT_EQ(window.LehrerCLB()->count(), 2);
    // Row 1 is teacher 2, since rows count from 0 and teachers from 1. Unticking it leaves A as
    // the one teacher to receive a pseudonym.
    window.LehrerCLB()->item(1)->setCheckState(Qt::Unchecked);
    window.assignPseudonyms();
    ASSERT_EQ(window.pseudonyms().size(), 1u);
    // The name is copied as a string, because the next run of assignPseudonyms() may replace the
    // list it comes from.
    const std::string pseudonym = window.pseudonyms()[0].newShortName;
    EXPECT_EQ(window.workingCopy()->teacher(1)->Kuerzel, pseudonym);
    EXPECT_EQ(window.workingCopy()->teacher(2)->Kuerzel, "B");
    EXPECT_EQ(plan().teacher(1)->Kuerzel, "A") << "the open plan waits for the adoption";

    // A second run keeps the first old name, so that an export converts in one step.
    window.tickAll(true);
    window.LehrerCLB()->item(1)->setCheckState(Qt::Unchecked);
    window.assignPseudonyms();
    ASSERT_EQ(window.pseudonyms().size(), 1u);
    // Without tracing back, the second run would record the first pseudonym as the old name, and a
    // file that still says A could not be converted.
    EXPECT_EQ(window.pseudonyms()[0].oldShortName, "A");

    const auto from = dir / "STDPLAN.txt", to = dir / "neu.txt";
    {
        // Binary mode keeps the line ends as written on every platform. The result is compared
        // byte by byte, so a translated line end would fail the test.
        std::ofstream out(from, std::ios::binary);
        // A stands in the second field of both lines as well as in the teacher field of the first.
        // If the conversion replaced every A it met, the second field would show it.
        out << "\"Nr\",\"L\"\r\n\"1\",\"A\",\"0815\",,,,,\"A\"\r\n\"2\",\"A\",\"0815\",,,,,\"B\"\r\n";
    }
    // The teacher field alone changes: to the pseudonym, and for the teacher without one to
    // the next number.
    dialogs.answer(Button::Ok, "2 K\xFCrzel wurden ersetzt.");
    // Both data lines count as replaced: A takes its pseudonym, and B, which has none, becomes L3,
    // the number after the plan's two teachers. The third field comes out as GY, and the header
    // line is kept.
    ASSERT_TRUE(window.convertFile(from, to));
    std::ifstream in(to, std::ios::binary);
    const std::string converted(std::istreambuf_iterator<char>(in), {});
    const std::string now = window.pseudonyms()[0].newShortName;
    EXPECT_EQ(converted, "\"Nr\",\"L\"\r\n\"1\",\"A\",\"GY\",,,,,\"" + now +
                             "\"\r\n\"2\",\"A\",\"GY\",,,,,\"L3\"\r\n");

    // Up to here each change was made in the window's working copy. adopt() is the step that
    // carries the names into the open plan.
    window.adopt();
    EXPECT_EQ(plan().teacher(1)->Kuerzel, now);
    EXPECT_TRUE(plan().teacher(1)->Vorname.empty());
}

TEST_F(ClassCommandsWindowTest, TheDeveloperToolShowsItsConversionTableAndSortsByTheNewNames)
{
    f.teacher("B");
    f.teacher("C");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    // Joins the three columns of a row, number, old name and new name, into one string, so that a
    // failing comparison prints the whole table at once.
    auto rows = [&window] {
        std::vector<std::string> out;
        QTableWidget* grid = window.LKGrid();
        for (int r = 0; r < grid->rowCount(); ++r)
            out.push_back(platform::fromQString(grid->item(r, 0)->text() + ";" + grid->item(r, 1)->text() + ";" +
                                                grid->item(r, 2)->text()));
        return out;
    };
    // Before any operation each teacher is paired with its own name, so the table is complete from
    // the start and a name nobody changed converts to itself.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1;A;A", "2;B;B", "3;C;C"}));
    window.LehrerCLB()->item(1)->setCheckState(Qt::Unchecked);
    window.run(TAnonym_form::Operation::NumberTeachers);
    // The number comes from the teacher's position and not from a running count: C is third and
    // becomes L3 although B was skipped. The renamed teachers lead the table, B follows, and the
    // first column is counted anew.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1;A;L1", "2;C;L3", "3;B;B"}));

    // "Nach neuem Kürzel sortieren": B before L1 and L3.
    auto* sort = window.findChild<QPushButton*>(
        QStringLiteral("Operation%1").arg(static_cast<int>(TAnonym_form::Operation::SortByShortName)));
    // The operation buttons are found by an object name made of "Operation" and the enum's number,
    // so renumbering the enum also changes these names.
    ASSERT_NE(sort, nullptr);
    sort->click();
    std::vector<std::string> order;
    for (std::size_t t = 1; t <= window.workingCopy()->LehrerZahl; ++t)
        order.push_back(window.workingCopy()->teacher(t)->Kuerzel.str());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "L1", "L3"}));

    // A lesson export loses its school number as well, and its teacher field (field 8) alone
    // changes; a teacher who left the plan gets the next number and joins the table.
    const auto from = dir / "STDPlAN.txt", to = dir / "neu.txt";
    {
        std::ofstream out(from, std::ios::binary);
        out << "\"Nr\",\"F\",\"Schule\",,,,,\"L\"\r\n\"1\",\"A\",\"0815\",,,,,\"A\"\r\n"
               "\"2\",\"D\",\"0815\",,,,,\"WEG\"\r\n";
    }
    dialogs.answer(Button::Ok, "2 K\xFCrzel wurden ersetzt.");
    // WEG is in neither the plan nor the table. With three teachers present the next free number
    // is 4, so it becomes L4.
    ASSERT_TRUE(window.convertFile(from, to));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "\"Nr\",\"F\",\"Schule\",,,,,\"L\"\r\n\"1\",\"A\",\"GY\",,,,,\"L1\"\r\n"
              "\"2\",\"D\",\"GY\",,,,,\"L4\"\r\n");
    const std::vector<std::string> table = rows();
    // Only the end of the row is compared, so the test does not depend on where the table puts the
    // new pair.
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const std::string& r) { return r.ends_with(";WEG;L4"); }))
        << ::testing::PrintToString(table);
}

TEST_F(ClassCommandsWindowTest, TheDeveloperToolNumbersAndConvertsTheWishFileToTheNewNames)
{
    f.teacher("B");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    window.LehrerCLB()->item(1)->setCheckState(Qt::Unchecked);
    // Operation 0 is the numbering of the teachers. Clicking the button, instead of calling run(),
    // also checks that it is connected.
    auto* number = window.findChild<QPushButton*>(QStringLiteral("Operation%1").arg(0));
    ASSERT_NE(number, nullptr);
    number->click();
    EXPECT_EQ(window.workingCopy()->teacher(1)->Kuerzel, "L1");
    // The list shows the short name and the long name together, so it must be refreshed after the
    // numbering and not just the working copy.
    EXPECT_EQ(window.LehrerCLB()->item(0)->text(), QStringLiteral("L1    Lehrer_1"));
    // The names of a later shuffle are still traced back to the first old name.
    window.tickAll(true);
    window.run(TAnonym_form::Operation::ShuffleTeachers);

    const auto from = dir / "wunsch.txt", to = dir / "wunsch_neu.txt";
    {
        std::ofstream out(from, std::ios::binary);
        // The lines cover three cases: A has a new name, B is known but kept its name, and X is no
        // teacher of the plan.
        out << "A,1,2\r\nB,3\r\nX,4\r\n";
    }
    dialogs.answer(Button::Ok, "1 Zeilen nennen ein unbekanntes K\xFCrzel");
    // An unknown name does not make the conversion fail. Its line is kept with "?" in place of the
    // name, and the message counts such lines, here one.
    ASSERT_TRUE(window.convertWishFile(from, to));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "L1,1,2\r\nB,3\r\n?,4\r\n");
    EXPECT_EQ(plan().teacher(1)->Kuerzel, "A");
    dialogs.answer(Button::Ok, "nicht gelesen");
    EXPECT_FALSE(window.convertWishFile(dir / "fehlt.txt", to)) << "a missing file is reported";

    // New names from a list: the table follows them back to the first old names.
    const auto list = dir / "namen.txt";
    {
        std::ofstream out(list, std::ios::binary);
        out << "N1;Neue Eins\r\nN2;Neue Zwei\r\n";
    }
    // The list has two names for two teachers. Both are ticked since tickAll(true), so each of
    // them gets a new one.
    ASSERT_TRUE(window.transferNames(list));
    const auto table = window.conversionTable();
    for (const char* old : {"A", "B"}) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const auto& r) { return r.oldName == old; });
        ASSERT_NE(row, table.end()) << old;
        // The shuffle may have changed which teacher stands first, so the test asks for either of
        // N1 and N2 and leaves open who got which.
        EXPECT_EQ(row->newName.substr(0, 1), "N") << old;
    }
}

TEST_F(ClassCommandsWindowTest, TheEditorShowsTheClassCommandsOnTheClassesPage)
{
    TGrundform editor(plan(), kGrundStartPage, 0);
    editor.show();
    editor.showPage(EditorPage::Classes);
    // Lets pending events run before the actions are examined, so that work the page change has
    // queued is done. The same call follows the other page changes for this reason.
    QApplication::processEvents();
    QAction* split = editor.findChild<QAction*>(QStringLiteral("KlasseTeilenButton"));
    QAction* unused = editor.findChild<QAction*>(QStringLiteral("loeschen2"));
    ASSERT_TRUE(split && unused);
    EXPECT_TRUE(split->isVisible());
    EXPECT_TRUE(unused->isEnabled());

    // Duplicating the first class puts 5a_1 right after it.
    editor.duplicateClass(1);
    // The ASSERT stops the test here if the copy is missing, since the next lines read entries by
    // index. The insertion moves 5b from 2 to 3.
    ASSERT_GE(plan().KlassenZahl, 4);
    EXPECT_EQ(plan().schoolClass(2)->Kuerzel, "5a_1");
    EXPECT_EQ(plan().schoolClass(3)->Kuerzel, "5b");
    editor.showPage(EditorPage::Teachers);
    QApplication::processEvents();
    EXPECT_FALSE(split->isVisible());
}

TEST_F(ClassCommandsWindowTest, TheEditorsListAndRecordCommandsWorkOnThePlan)
{
    const std::size_t b = f.teacher("B");
    const std::size_t sD = f.subject("D");
    AddTeacherQualification(plan(), t, sM);
    AddTeacherQualification(plan(), t, sD);
    plan().schoolClass(k5a)->Farbe = 0x123456;
    plan().unit(1)->Wochenstunden = 4;
    // The unit starts with 4 weekly hours of which 1 counts for the teacher, so the
    // "AlleVollZaehlen" command has a visible difference to make: both counts must end at 4.
    plan().unit(1)->LehrerDeputat = 1;
    TGrundform editor(plan(), kGrundStartPage, 0);
    editor.show();

    // One copied colour serves classes and teachers.
    editor.colourCommand(1, 1, static_cast<int>(ColourCommand::Copy));
    // The first argument is the kind, 1 for classes and 2 for teachers, and the second the entry's
    // index. The copy came from class 1 and is pasted to teacher B.
    editor.colourCommand(2, static_cast<int>(b), static_cast<int>(ColourCommand::Paste));
    EXPECT_EQ(plan().teacher(b)->Farbe, 0x123456u);
    editor.colourCommand(1, 1, static_cast<int>(ColourCommand::Clear));
    EXPECT_EQ(plan().schoolClass(k5a)->Farbe, 0u);

    editor.copyTeacherSubjects(static_cast<int>(t));
    editor.pasteTeacherSubjects(static_cast<int>(b));
    // The set is filled from the plan and not from the editor, so the test sees what pasting
    // really stored for B.
    TAuswahlMenge subjects{};
    CollectTeacherQualifiedSubjects(plan(), b, subjects);
    EXPECT_TRUE(IsSetMember(sM, subjects) && IsSetMember(sD, subjects));

    QAction* full = editor.action(QStringLiteral("AlleVollZaehlen"));
    ASSERT_TRUE(full && full->isEnabled());
    full->trigger();
    EXPECT_EQ(plan().unit(1)->LehrerDeputat, 4);
    EXPECT_EQ(plan().unit(1)->KlassenDeputat, 4);

    // Shift+F7 marks the unit of the unit list's current row for the teacher exchange, and unmarks it.
    editor.showPage(EditorPage::Units);
    QApplication::processEvents();
    editor.unitPage()->grid()->setCurrentCell(1, 1);
    const std::size_t marked = editor.unitPage()->currentUnit();
    // The mark applies to the unit of the current row. If that row had no unit, the checks below
    // would say nothing, so the test ends here in that case.
    ASSERT_NE(plan().unit(marked), nullptr);
    QAction* teacherMark = editor.action(QStringLiteral("LehrerMarkierung"));
    ASSERT_TRUE(teacherMark);
    teacherMark->trigger();
    // The grid hands out its sheet by the general type. The cast holds because this grid belongs
    // to the unit page, and the marks exist only on that sheet.
    auto& units = static_cast<UnitSheet&>(editor.unitPage()->grid()->sheet());
    EXPECT_TRUE(IsSetMember(marked, units.teacherMarks()));
    teacherMark->trigger();
    EXPECT_FALSE(IsSetMember(marked, units.teacherMarks()));

    // The switch for uniform print names within a coupling follows its box.
    auto* uniform = editor.findChild<QCheckBox*>(QStringLiteral("DBezeichnerBox"));
    ASSERT_TRUE(uniform);
    const bool before = basedataServices().UniformPrintNames;
    uniform->setChecked(!before);
    EXPECT_EQ(basedataServices().UniformPrintNames, !before);
    // The setting belongs to services shared by the whole program. It is put back to its earlier
    // value so that later tests find it unchanged, and the way back is checked too.
    uniform->setChecked(before);
    EXPECT_EQ(basedataServices().UniformPrintNames, before);

    // Commands whose windows the program lacks cannot be chosen.
    for (const char* name : {"ZeitwuenscheButton", "SammelaenderungenButton", "TestsZurUV", "MehrereSplitten"})
        EXPECT_FALSE(editor.action(QString::fromLatin1(name))->isEnabled()) << name;

    testing_support::ScriptedDialogs dialogs;
    const auto workbook = dir / "klassen.xlsx";
    std::vector<std::string> opened;
    // Replaces the function that opens files in another program, so the export starts nothing
    // during the test and the addresses can be counted. The earlier function is returned and kept
    // for restoring.
    const auto previous = platform::setAddressOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    std::string suggested;
    // A file dialog has no button clicked here: the handler selects the path and returns Accepted
    // itself, as if the user had confirmed.
    dialogs.answerModal("ExcelExportDatei", [&](void* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        // The proposed name has to be read before selectFile() replaces the selection. An empty
        // selection leaves the string empty, and the later check then fails with a clear message.
        if (!dialog->selectedFiles().isEmpty())
            suggested = platform::fromQString(dialog->selectedFiles().first());
        dialog->selectFile(QString::fromStdString(workbook.string()));
        return static_cast<int>(QDialog::Accepted);
    });
    editor.showPage(EditorPage::Classes);
    EXPECT_TRUE(editor.exportCurrentList());
    // The opener refers to local variables of this test, so it must be taken out again before they
    // go out of scope.
    platform::setAddressOpener(previous);
    EXPECT_NE(suggested.find("Klassenliste.xlsx"), std::string::npos) << suggested;
    EXPECT_TRUE(std::filesystem::exists(workbook));
    EXPECT_EQ(opened.size(), 1u);

    // Direct printing goes to the program's printer, here a PDF file; pages without a list print nothing.
    const auto pdf = dir / "klassen.pdf";
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(QString::fromStdString(pdf.string()));
    EXPECT_TRUE(editor.printCurrentList());
    // The printer is shared by the program, so the file name is cleared to keep later print jobs
    // from writing into this test's directory.
    ProgramPrinter().setOutputFileName(QString());
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

// A press and release on the number of a class row, as the user clicks it.
void clickRowNumber(BaseDataGrid& grid, int row)
{
    // The row is given as the plan counts it, from 1, while the model counts from 0. Column 0
    // holds the row number, and the centre of its cell is a sure hit.
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, 0));
    const QPointF at = cell.center();
    const QPointF global = grid.viewport()->mapToGlobal(at);
    // The constructor takes the button that caused the event and then the buttons held down. After
    // a press the left one is held; after the release below none is, hence NoButton there.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Item views receive the mouse through their viewport, and the coordinates are relative to it,
    // so the events go there and not to the grid itself.
    QApplication::sendEvent(grid.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
}

TEST_F(ClassCommandsWindowTest, TheTimeWishButtonOpensTheEditorOnTheCurrentRowsEntity)
{
    std::vector<std::pair<int, int>> opened;
    viewServices().timeWishes = [&](QWidget*, tdaten2&, int kind, int index) { opened.emplace_back(kind, index); };
    TGrundform editor(plan(), kGrundStartPage, 0);
    editor.show();
    QAction* wishes = editor.action(QStringLiteral("ZeitwuenscheButton"));
    ASSERT_TRUE(wishes && wishes->isEnabled());
    editor.showPage(EditorPage::Classes);
    QApplication::processEvents();
    // The grid's rows count from 0, so class 2, 5b, is row 1. The service must nevertheless
    // receive the plan's index 2.
    editor.findChild<BaseDataGrid*>(QStringLiteral("keditgrid"))->setCurrentCell(int(k5b) - 1, 1);
    wishes->trigger();
    editor.showPage(EditorPage::Teachers);
    QApplication::processEvents();
    editor.grid(SheetKind::Teachers)->setCurrentCell(int(t) - 1, 1);
    wishes->trigger();
    // The function holds a reference to the local list, so the shared services must let go of it
    // before the test ends.
    viewServices().timeWishes = {};
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{1, int(k5b)}, {2, int(t)}}));
}

TEST_F(ClassCommandsWindowTest, TheMarkedClassGivesItsUnitsToTheCurrentClass)
{
    testing_support::ScriptedDialogs dialogs;
    TGrundform editor(plan(), kGrundStartPage, 0);
    editor.show();
    editor.showPage(EditorPage::Classes);
    QApplication::processEvents();
    auto* grid = editor.findChild<BaseDataGrid*>(QStringLiteral("keditgrid"));
    QAction* copy = editor.findChild<QAction*>(QStringLiteral("Unterrichtseinheitenkopieren1"));
    ASSERT_TRUE(grid && copy);
    EXPECT_TRUE(copy->isVisible());
    // Counts the units of a class that teach M by adding up the truth values. Asking for the
    // subject as well shows that the copy took over the content and not just a blank unit.
    auto unitsOf = [&](std::size_t klasse) {
        int n = 0;
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            n += plan().unit(u)->Klasse == klasse && plan().unit(u)->Fach == sM;
        return n;
    };

    // Without a mark there is nothing to copy.
    grid->setCurrentCell(int(k5b) - 1, 1);
    // No answer has been queued, so the command is expected to end without asking. The unit counts
    // further down would reveal a copy made here.
    copy->trigger();
    clickRowNumber(*grid, int(k5a));
    // The mark is kept in the sheet as a plan index, with 0 for none. The status line and the cell
    // frame below are two views of that one value and must follow it.
    EXPECT_EQ(grid->sheet().markedEntry(), k5a);
    EXPECT_EQ(editor.statusPanel(1)->text(), QStringLiteral("Markiert: 5a"));
    EXPECT_TRUE(grid->sheet().cellDecoration(int(k5a), 1).markedFrame);
    EXPECT_FALSE(grid->sheet().cellDecoration(int(k5b), 1).markedFrame);

    // The marked class's own row is no target.
    grid->setCurrentCell(int(k5a) - 1, 1);
    copy->trigger();
    // No keeps 5b as it is; Yes copies, with the placeholder teacher made on the way.
    grid->setCurrentCell(int(k5b) - 1, 1);
    // The expected text includes the line break and both names in order, so a swapped source and
    // target would not match.
    dialogs.answer(Button::No, "Sollen die Unterrichtseinheiten von 5a\r\nnach 5b kopiert werden?");
    copy->trigger();
    EXPECT_EQ(unitsOf(k5b), 0);
    // Two windows follow each other on Yes: first the question, then the note about the
    // replacement teacher. They are queued together because both appear during one trigger().
    dialogs.answer(Button::Yes, "nach 5b kopiert").answer(Button::Ok, "Lehrer ??? als Ersatzwert");
    copy->trigger();
    EXPECT_EQ(unitsOf(k5b), 1);
    // The source still has its unit, so the command copies and does not move.
    EXPECT_EQ(unitsOf(k5a), 1);
    // No queued answer may be left over, which proves that the question and the note were really
    // shown.
    EXPECT_EQ(dialogs.pending(), 0u);

    // A second click unmarks.
    clickRowNumber(*grid, int(k5a));
    EXPECT_EQ(grid->sheet().markedEntry(), 0u);
    EXPECT_TRUE(editor.statusPanel(1)->text().isEmpty());

    // "Alle Markierungen löschen" of the menu clears the marked class too.
    clickRowNumber(*grid, int(k5a));
    // Makes sure that a mark is set before the menu command runs, since clearing nothing would
    // pass the checks below as well.
    ASSERT_EQ(grid->sheet().markedEntry(), k5a);
    QAction* clearAll = editor.findChild<QAction*>(QStringLiteral("AlleMarkierungenMenue"));
    ASSERT_NE(clearAll, nullptr);
    clearAll->trigger();
    EXPECT_EQ(grid->sheet().markedEntry(), 0u);
    EXPECT_TRUE(editor.statusPanel(1)->text().isEmpty());

    editor.showPage(EditorPage::Teachers);
    QApplication::processEvents();
    EXPECT_FALSE(copy->isVisible());
}

} // namespace

// "Anonymisierung durchführen" exchanges the letters of the ticked pairs in the ticked teachers'
// short names, records the new names for the exchange files and sorts when asked to.
TEST_F(ClassCommandsWindowTest, TheDeveloperToolExchangesTheLettersOfTheTickedPairs)
{
    // The names are chosen so that their first and second letters occur in the pairs: B in the
    // first list, a and r in the second.
    f.teacher("Bau");
    f.teacher("Hra");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    ASSERT_EQ(window.Tabs()->count(), 7);
    EXPECT_EQ(window.Tabs()->tabText(1), QStringLiteral("Lehrer anonymisieren"));
    EXPECT_EQ(window.Tabs()->tabText(3), QStringLiteral("Buchstabenzuordnung"));
    ASSERT_EQ(window.FirstLetters()->count(), 10);
    ASSERT_EQ(window.SecondLetters()->count(), 3);
    for (QListWidget* list : {window.FirstLetters(), window.SecondLetters()})
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
    EXPECT_EQ(window.FirstLetters()->item(0)->text(), QStringLiteral("B <-> D"));
    EXPECT_TRUE(window.SwapFirstBox()->isChecked());
    EXPECT_TRUE(window.SortChoice()[0]->isChecked());
    EXPECT_TRUE(window.OldNamesChoice()[0]->isChecked());

    // "A" stays out; "H <-> K" is unticked, so "Hra" only loses its second letter.
    window.LehrerCLB()->item(0)->setCheckState(Qt::Unchecked);
    // Row 2 is the pair H <-> K. Without it the H of "Hra" must stay.
    window.FirstLetters()->item(2)->setCheckState(Qt::Unchecked);
    window.SortChoice()[2]->setChecked(true);
    auto* run = window.findChild<QPushButton*>(QStringLiteral("AnonymiseButton"));
    ASSERT_NE(run, nullptr);
    run->click();
    // The reference is used again after the second run, so the test relies on the tool changing
    // its working copy in place.
    const tdaten2& copy = *window.workingCopy();
    std::vector<std::string> names;
    for (std::size_t t = 1; t <= copy.LehrerZahl; ++t)
        names.push_back(copy.teacher(t)->Kuerzel.str());
    // Bau becomes Deu: B turns into D, a into e, and the third letter is left alone. Hra becomes
    // Hla: H stays because its pair is unticked, r turns into l, and the a in third place is
    // untouched.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Deu", "Hla"}));
    EXPECT_EQ(copy.teacher(1)->Name.str(), "A"); // "... für alle löschen"
    // Two entries for three teachers: A was unticked and gets none, so an export will not treat it
    // as renamed.
    ASSERT_EQ(window.pseudonyms().size(), 2u);
    EXPECT_EQ(window.pseudonyms()[0].oldShortName, "Bau");
    EXPECT_EQ(window.pseudonyms()[0].newShortName, "Deu");
    EXPECT_EQ(plan().teacher(2)->Kuerzel.str(), "Bau") << "the open plan waits for the adoption";

    // New long names from the list, the short names kept.
    const auto file = dir / "namen.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "Deu;Neuer Name\r\nHla;Zweite\r\n";
    }
    ASSERT_TRUE(window.loadNewNames(file));
    ASSERT_EQ(window.NeueNamen()->count(), 2);
    // Row 1 is the line for Hla. Unticked, it is passed over, and teacher 3 ends with the short
    // name as long name instead of "Zweite".
    window.NeueNamen()->item(1)->setCheckState(Qt::Unchecked);
    // With both exchanges switched off the short names stay as they are. Otherwise a second run
    // would turn Deu back into Bau, since each pair works in both directions.
    window.SwapFirstBox()->setChecked(false);
    window.SwapSecondBox()->setChecked(false);
    window.OldNamesChoice()[2]->setChecked(true);
    window.NewLongNamesBox()->setChecked(true);
    run->click();
    EXPECT_EQ(copy.teacher(2)->Kuerzel.str(), "Deu");
    EXPECT_EQ(copy.teacher(2)->Name.str(), "Neuer Name");
    EXPECT_EQ(copy.teacher(3)->Name.str(), "Hla");
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The tool's buttons keep their established captions, and the ticked teachers are exported as
// "short name;family name".
TEST_F(ClassCommandsWindowTest, TheDeveloperToolsButtonsAndTheExportOfTickedTeachers)
{
    f.teacher("B");
    f.teacher("C");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    // The captions are Latin-1 bytes, the form in which the texts are compared below. A
    // hexadecimal escape takes in every hex digit after it, so no letter from a to f may directly
    // follow such an umlaut in the same literal.
    const struct {
        const char* object;
        const char* caption;
    } buttons[] = {
        {"ConvertButton", "Lehrer anonymisieren (mit gespeicherten K\xFCrzeln)"},
        {"ExportTeachersButton", "Ausgew\xE4hlte Lehrer exportieren"},
        {"PupilListButton", "Anonyme Sch\xFClerliste als csv erzeugen"},
        {"RenumberButton", "Datei neu nummerieren"},
    };
    for (const auto& b : buttons) {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(b.object));
        ASSERT_NE(button, nullptr) << b.object;
        EXPECT_EQ(platform::fromQString(button->text()), b.caption) << b.object;
    }

    // Leaving out the middle teacher shows that the export goes by the ticks and does not stop at
    // the first gap: the lines of teachers 1 and 3 must follow each other.
    window.LehrerCLB()->item(1)->setCheckState(Qt::Unchecked);
    const auto file = dir / "lehrer.txt";
    ASSERT_TRUE(window.exportTickedTeachers(file));
    std::ifstream in(file, std::ios::binary);
    const tdaten2& copy = *window.workingCopy();
    // The family names are read from the working copy, so the test does not depend on the names
    // the fixture invents for its teachers.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              copy.teacher(1)->Kuerzel.str() + ";" + copy.teacher(1)->Name.str() + "\r\n" + "C;" +
                  copy.teacher(3)->Name.str() + "\r\n");
}

// "Filter" hands the ticked teachers to the teacher selection and ticks exactly those chosen.
TEST_F(ClassCommandsWindowTest, TheDeveloperToolsFilterTicksTheTeachersChosen)
{
    f.teacher("B");
    f.teacher("C");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    // Two of three are ticked before the filter runs. The third is the one left out, so the preset
    // in the selection window can be told from "all" and from "none".
    window.LehrerCLB()->item(2)->setCheckState(Qt::Unchecked);
    TAuswahlMenge chosen{};
    dialogs.answerModal("TKLR_ein", [&chosen](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        EXPECT_TRUE(IsSetMember(1, selection.FirstGrid()->ChosenSet())) << "the ticked teachers come preset";
        EXPECT_TRUE(IsSetMember(2, selection.FirstGrid()->ChosenSet()));
        EXPECT_FALSE(IsSetMember(3, selection.FirstGrid()->ChosenSet()));
        // The preset has to be cleared first; otherwise the dragged position would be added to
        // teachers 1 and 2.
        selection.findChild<QPushButton*>(QStringLiteral("KeineBtn"))->click();
        selection.DragPositions(3, 3);
        // The choice is read back from the grid while the window still exists. The test compares
        // with this set and so makes no assumption about which teacher stands at position 3.
        chosen = selection.FirstGrid()->ChosenSet();
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    auto* filter = window.findChild<QPushButton*>(QStringLiteral("FilterButton"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->text(), QStringLiteral("Filter"));
    // The click opens the selection window and returns when the handler has finished, so the list
    // can be checked right after it.
    filter->click();
    EXPECT_EQ(dialogs.pending(), 0u);
    ASSERT_EQ(window.LehrerCLB()->count(), 3);
    int ticked = 0;
    for (int i = 0; i < 3; ++i) {
        const bool member = IsSetMember(static_cast<std::size_t>(i) + 1, chosen);
        EXPECT_EQ(window.LehrerCLB()->item(i)->checkState() == Qt::Checked, member) << "teacher " << i + 1;
        // Adds 1 for each member of the set. The total guards against an empty choice, with which
        // the comparison in the loop would succeed for unticked rows alone.
        ticked += member;
    }
    EXPECT_EQ(ticked, 1) << "one teacher chosen in place of the two ticked before";
}

// The tabs of the tool: each names its work, and the ASV file is loaded, changed and saved in
// steps, its lines shown after each.
TEST_F(ClassCommandsWindowTest, TheDeveloperToolConvertsAnAsvFileStepByStepWithItsLinesShown)
{
    f.teacher("B");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    QStringList tabs;
    for (int i = 0; i < window.Tabs()->count(); ++i)
        tabs << window.Tabs()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Diverse Anonymisierungen"), QStringLiteral("Lehrer anonymisieren"),
                                 QStringLiteral("Lehrernamen exportieren"), QStringLiteral("Buchstabenzuordnung"),
                                 QString::fromUtf8("Sch\u00FCler"), QStringLiteral("ASV-Export"),
                                 QStringLiteral("Wunschdatei anpassen")}));
    // The dashes stand for no stored short names. After the numbering the label reports that there
    // are some.
    EXPECT_EQ(window.AsvLabel()->text(), QStringLiteral("------"));
    window.AsvPupilChoice()->setChecked(true);
    EXPECT_EQ(window.AsvPages()->currentIndex(), 1) << "the pupils' files show on the page \"Oberstufe\"";
    window.AsvPlanChoice()->setChecked(true);
    EXPECT_EQ(window.AsvPages()->currentIndex(), 0);

    const auto from = dir / "STDPlAN.txt", to = dir / "STDPlAN_neu.txt";
    {
        std::ofstream out(from, std::ios::binary);
        // The numbers 7 and 9 have a gap and do not start at 1, so the renumbering later in the
        // test cannot pass without having done something.
        out << "\"Nr\",\"L\"\r\n\"7\",\"D\",\"0815\",,,,,\"A\"\r\n\"9\",\"D\",\"0815\",,,,,\"B\"\r\n";
    }
    ASSERT_TRUE(window.loadAsvFile(TAnonym_form::AsvFile::Plan, from));
    // The same list is read after loading, converting and renumbering, so each step has to refresh
    // its lines.
    QListWidget* lines = window.AsvList(TAnonym_form::AsvFile::Plan);
    ASSERT_EQ(lines->count(), 3);
    EXPECT_EQ(lines->item(1)->text(), QStringLiteral("\"7\",\"D\",\"0815\",,,,,\"A\""));
    // Both teachers are ticked and become L1 and L2. This has to come before the conversion, which
    // uses the stored pairs.
    window.run(TAnonym_form::Operation::NumberTeachers);
    EXPECT_EQ(window.AsvLabel()->text(), QString::fromUtf8(" Es liegen zwischengespeicherte Lehrerk\u00FCrzel vor"));
    dialogs.answer(platform::Button::Ok, "2 K\xFCrzel wurden ersetzt.");
    window.findChild<QPushButton*>(QStringLiteral("ConvertButton"))->click();
    // Converting changes the third field and the teacher field. The 7 in front is still there,
    // because numbering the lines is a step of its own.
    EXPECT_EQ(lines->item(1)->text(), QStringLiteral("\"7\",\"D\",\"GY\",,,,,\"L1\""));
    window.findChild<QPushButton*>(QStringLiteral("RenumberButton"))->click();
    EXPECT_EQ(lines->item(0)->text(), QStringLiteral("\"Nr\",\"L\"")) << "the header stays";
    // The count starts at 1 below the header, so 7 becomes 1 and 9 becomes 2.
    EXPECT_EQ(lines->item(1)->text(), QStringLiteral("\"1\",\"D\",\"GY\",,,,,\"L1\""));
    EXPECT_EQ(lines->item(2)->text(), QStringLiteral("\"2\",\"D\",\"GY\",,,,,\"L2\""));
    // Converting and renumbering worked on the loaded lines; saving writes their current state to
    // a separate file, with a line end after each line including the last.
    ASSERT_TRUE(window.saveAsvFile(TAnonym_form::AsvFile::Plan, to));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "\"Nr\",\"L\"\r\n\"1\",\"D\",\"GY\",,,,,\"L1\"\r\n\"2\",\"D\",\"GY\",,,,,\"L2\"\r\n");
    EXPECT_EQ(dialogs.pending(), 0u);
}

// "Wunschdatei anpassen": the old lines, the converted ones with unknown teachers in red, the file.
TEST_F(ClassCommandsWindowTest, TheDeveloperToolShowsTheConvertedWishLinesWithUnknownTeachersInRed)
{
    f.teacher("B");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    window.LehrerCLB()->item(1)->setCheckState(Qt::Unchecked);
    // A becomes L1 while B, unticked, keeps its name. The pair from A to L1 is what the first wish
    // line needs, and X remains unknown.
    window.run(TAnonym_form::Operation::NumberTeachers);
    const auto from = dir / "wunsch.txt", to = dir / "wunsch_neu.txt";
    {
        std::ofstream out(from, std::ios::binary);
        out << "A,1,2\r\nX,4\r\n";
    }
    ASSERT_TRUE(window.loadWishFile(from));
    ASSERT_EQ(window.altLB()->count(), 2);
    EXPECT_EQ(window.altLB()->item(0)->text(), QStringLiteral("A,1,2"));
    // Loading fills the list of old lines only. The new list stays empty until the button is
    // clicked, so the two cannot be confused.
    EXPECT_EQ(window.neuLB()->count(), 0) << "nothing converted yet";
    dialogs.answer(platform::Button::Ok, "1 Zeilen nennen ein unbekanntes K\xFCrzel");
    window.findChild<QPushButton*>(QStringLiteral("WishConvertButton"))->click();
    ASSERT_EQ(window.neuLB()->count(), 2);
    EXPECT_EQ(window.neuLB()->item(0)->text(), QStringLiteral("L1,1,2"));
    EXPECT_EQ(window.neuLB()->item(1)->text(), QStringLiteral("?,4"));
    // The known teacher's line must not be red. Without this check, colouring every line would
    // also pass.
    EXPECT_NE(window.neuLB()->item(0)->background().color(), QColor(Qt::red));
    EXPECT_EQ(window.neuLB()->item(1)->background().color(), QColor(Qt::red));
    // The red background is a matter of the list alone: the file gets the plain text of the
    // converted lines, "?" included.
    ASSERT_TRUE(window.saveWishFile(to));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "L1,1,2\r\n?,4\r\n");
}

// "Alt aktualisieren" starts the table again from the current names; "NEU aktualisieren" pairs
// row n with the name teacher n has now.
TEST_F(ClassCommandsWindowTest, TheConversionTableIsRefreshedByItsTwoButtons)
{
    f.teacher("B");
    f.teacher("C");
    testing_support::ScriptedDialogs dialogs;
    TAnonym_form window(nullptr, plan());
    ASSERT_TRUE(window.hasWorkingCopy());
    auto rows = [&window] {
        std::vector<std::string> out;
        QTableWidget* grid = window.LKGrid();
        for (int r = 0; r < grid->rowCount(); ++r)
            out.push_back(platform::fromQString(grid->item(r, 0)->text() + ";" + grid->item(r, 1)->text() + ";" +
                                                grid->item(r, 2)->text()));
        return out;
    };
    window.LehrerCLB()->item(1)->setCheckState(Qt::Unchecked);
    window.run(TAnonym_form::Operation::NumberTeachers);
    // The teachers still stand in the order A, B, C, while the table now lists A, C, B. The two
    // buttons below behave differently because of this difference.
    ASSERT_EQ(rows(), (std::vector<std::string>{"1;A;L1", "2;C;L3", "3;B;B"}));
    window.findChild<QPushButton*>(QStringLiteral("NeuAktualisierenButton"))->click();
    // Pairing goes by position and ignores the old names: teacher 2 is now B and teacher 3 is L3,
    // so the row of C receives B and the row of B receives L3.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1;A;L1", "2;C;B", "3;B;L3"}));
    window.findChild<QPushButton*>(QStringLiteral("AltAktualisierenButton"))->click();
    // The old names are replaced by the current ones, in the order of the teachers. Each row maps
    // a name to itself again, and A, B and C as first old names are no longer traced.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1;L1;L1", "2;B;B", "3;L3;L3"}));
}
