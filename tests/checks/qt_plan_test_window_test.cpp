/*
 * Tests the plan test window: the check that runs on opening, the single tests, the protocol, the
 * comparison with a plan file and the printing of changed plans. The window is reached through
 * PlanTestWindow(), so a test can close it and open it again, and the fixture deletes it at the
 * end. Commands that ask for a selection or show a message need their answer queued beforehand.
 * The comparison tests write the plan to a file first and change the plan in memory afterwards, so
 * the file holds the old state.
 */
#include "checks_fixture.h"
#include "checks/qt_plan_test_window.h"

#include "planfile/plan_text_writer.h"
#include "plandata/ini_file.h"
#include "plandata/plan_changes.h"
#include "plandata/unit_counts.h"
#include "printing/html_output.h"
#include "printing/printing_services.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "platform/files.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "plandata/hour_counts.h"
#include "plandata/program_settings.h"
#include "platform/qt_text.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPrinter>
#include <QRadioButton>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gmock/gmock.h>

namespace checks_testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Besides the plan, the tests touch global state: the main ini file, the highlight for changes and
// the program folder. TearDown() puts these back so that one test does not influence the next.
class PlanTestWindowTest : public ChecksTest {
protected:
    void SetUp() override
    {
        ChecksTest::SetUp();
        // The hour totals are derived from the units, so they are brought up to date before a
        // window reads them.
        RecountAllHours(plan());
    }
    void TearDown() override
    {
        // The window goes first, while the ini file from useSettings() is still the main one. A
        // test that opened no window is fine too, as deleting a null pointer does nothing.
        delete PlanTestWindow();
        // The fixture's own ini object is destroyed after TearDown(), so the global pointer must
        // stop referring to it here.
        programState().MainIniFile = previousIni;
        printingServices().ChangeHighlight = kHighlightDefault;
        platform::setProgramFolderForTests({});
    }
    void useSettings()
    {
        // Starts from an empty ini file, so a value found in it later was written during the test.
        // Call this before the window is closed, because closing stores the highlight.
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
    }
    // The comparison plan is the plan as it is; then A's maths moves into 7a's Monday.
    TTestform& openWithChangedClassPlan()
    {
        // The file must be written before the block is placed. Written afterwards, both plans
        // would be equal and no class plan would count as changed.
        const std::string file = (dir / "alt.BAL").string();
        EXPECT_TRUE(WritePlanTextFile(plan(), file));
        EXPECT_TRUE(PlaceCouplingBlockWithUndo(plan(), 1, f.slot(1, 1), 1));
        // Placing a block changes the placed hours, so they are counted again before the window
        // opens.
        RecountPlacedHours(plan());
        TTestform& w = open();
        EXPECT_TRUE(w.openComparisonPlan(file));
        // Queued before the command, because changedPlansCommand() opens the selection window
        // while it runs.
        acceptSelection();
        w.changedPlansCommand(kChangedClassPlans);
        return w;
    }
    TTestform& open()
    {
        ShowPlanTestWindow(nullptr, plan());
        return *PlanTestWindow();
    }
    // The selection window takes every entity offered.
    void acceptSelection()
    {
        dialogs.answerModal("TKLR_ein", [](void* w) {
            static_cast<TKLR_ein*>(w)->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return 1;
        });
    }

    // Declared before ini and so destroyed after it, since members go in reverse order. The folder
    // thus outlives the ini object created for a path inside it.
    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    // Initialised when the fixture is constructed, before useSettings() can replace the global
    // pointer.
    tnewinifile* previousIni = programState().MainIniFile;
};

// Returns the text of a PDF by running pdftotext, whose final "-" sends the result to standard
// output. The quotes keep a path with spaces in one piece. If the pipe cannot be opened the result
// is empty, and a search for an expected name then fails.
std::string PdfText(const std::filesystem::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        // fread returns 0 at the end of the output, which ends the loop. An output of 10000 bytes
        // arrives as 4096, 4096 and 1808, and the last block is appended with its real length.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

TEST_F(PlanTestWindowTest, ASoundPlanShowsNothingWhenTheWindowOpens)
{
    TTestform& w = open();
    EXPECT_TRUE(w.testlistbox->isHidden());
    EXPECT_TRUE(w.buttonpanel->isHidden());
    EXPECT_TRUE(w.Label1->text().isEmpty());
    EXPECT_FALSE(w.TimeGridMenu->isEnabled()); // the plan uses no time grids
}

TEST_F(PlanTestWindowTest, ADamagedPlanIsRepairedAndReportedWhenTheWindowOpens)
{
    // Class number 0 makes the unit invalid. No test command follows, so the report below comes
    // from opening the window alone.
    unit(2).Klasse = 0;
    // Taken before opening, because the repair removes the damaged unit and lowers the count by
    // one.
    const std::size_t units = plan().EinheitenZahl;
    TTestform& w = open();
    EXPECT_FALSE(w.testlistbox->isHidden());
    // The label holds Unicode text, while the expected string uses one byte per character (\xE4
    // for ä), hence the conversion.
    EXPECT_EQ(platform::fromQString(w.Label1->text()), "Konsistenztest, hier sollten eigentlich keine M\xE4ngel auftreten!");
    EXPECT_THAT(w.listLines(), Contains(HasSubstr("Ung\xFCltige Einheit Nr. 2  Klasse=0")));
    EXPECT_EQ(w.listLines().back(), "== 1 Eintrag ==");
    EXPECT_EQ(plan().EinheitenZahl, units - 1);
}

TEST_F(PlanTestWindowTest, ATestWithASelectionGoesIntoTheProtocolOnce)
{
    TTestform& w = open();
    acceptSelection();
    w.planTestCommand(PlanTest::TeacherPlanComplete);
    EXPECT_EQ(w.result().count, 7u); // no unit is placed
    // The last list line sums up the entries: the plural for 7, "1 Eintrag" for a single one and
    // "kein Mangel gefunden" for none.
    EXPECT_EQ(w.listLines().back(), "== 7 Eintr\xE4ge ==");
    w.ProtokollierenButton->click();
    EXPECT_FALSE(w.ProtokollierenButton->isEnabled());
    // The protocol puts the title of the test in front of the list lines, which accounts for the
    // one extra line.
    ASSERT_EQ(w.protocol().lines().size(), w.listLines().size() + 1);
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the "f" of "fte" is one.
    EXPECT_EQ(w.protocol().lines()[0], "Pl\xE4ne der ausgew\xE4hlten Lehrkr\xE4" "fte vollst\xE4ndig?");

    // The next test enables it again.
    w.planTestCommand(PlanTest::BlockSettings);
    EXPECT_TRUE(w.ProtokollierenButton->isEnabled());
    EXPECT_EQ(w.listLines().back(), "== kein Mangel gefunden ==");
}

TEST_F(PlanTestWindowTest, TheGapStatisticsAreAGridThatPrintsAsLines)
{
    TTestform& w = open();
    acceptSelection();
    w.planTestCommand(PlanTest::GapStatistics);
    EXPECT_FALSE(w.lgrid->isHidden());
    EXPECT_TRUE(w.testlistbox->isHidden());
    EXPECT_EQ(w.lgrid->rowCount(), 4);
    EXPECT_FALSE(w.ZwischenablageButton->isEnabled());
    EXPECT_FALSE(w.GitterDruckenButton->isHidden());
    std::vector<std::string> printed;
    // The hook writes into a local variable of this test, so it is cleared again right after the
    // click.
    viewServices().printProtocol = [&](const std::vector<std::string>& lines) { printed = lines; };
    w.SofortDruckenButton->click();
    viewServices().printProtocol = nullptr;
    ASSERT_EQ(printed.size(), 4u);
    // The name column is 25 characters wide, so the 5 letters of the first heading end at
    // character 30.
    EXPECT_EQ(printed[0].substr(0, 30), "Lehrkraft                L\xFC" "cke");
    EXPECT_EQ(w.listLines(), printed);
    w.protocolCommand();
    EXPECT_EQ(w.protocol().lines().size(), 5u);
    EXPECT_EQ(w.protocol().lines()[1].size(), 25u + 10u * 7u);
}

TEST_F(PlanTestWindowTest, SavingTheProtocolReportsAFailedWrite)
{
    TTestform& w = open();
    w.planTestCommand(PlanTest::BlockSettings);
    w.protocolCommand();
    const std::string good = (dir / "protokoll.txt").string();
    EXPECT_TRUE(w.saveProtocolTo(good));
    // Lines end in CR LF, the last one included.
    EXPECT_EQ(testing_support::readFile(good), "Blocktest\r\n== kein Mangel gefunden ==\r\n");

    dialogs.answer(platform::Button::Ok, "Das Protokoll konnte nicht");
    // The folder "fehlt" is not created, so the file cannot be written there and the queued
    // message has to appear.
    EXPECT_FALSE(w.saveProtocolTo((dir / "fehlt" / "protokoll.txt").string()));
}

TEST_F(PlanTestWindowTest, ThePlanComparedWithItsOwnFileHasNoDifferences)
{
    const std::string file = (dir / "plan.BAL").string();
    ASSERT_TRUE(WritePlanTextFile(plan(), file));
    TTestform& w = open();
    EXPECT_FALSE(w.hasComparisonPlan());
    dialogs.answer(platform::Button::Ok, "Die Datei " + (dir / "fehlt.BAL").string() +
                                             " konnte nicht ge\xF6" "ffnet werden.\rUrsache: Datei oder Ordner nicht gefunden.");
    EXPECT_FALSE(w.openComparisonPlan((dir / "fehlt.BAL").string()));
    // No answer left over proves that the message was really shown. The return value alone would
    // not tell.
    EXPECT_EQ(dialogs.pending(), 0u) << "a comparison plan that is not read is named with its cause";
    ASSERT_TRUE(w.openComparisonPlan(file));
    EXPECT_EQ(platform::fromQString(w.Label2->text()), "Vergleichsplan: " + file);
    // The lists are numbered from 1, so the loop includes kComparisonListCount. The streamed n
    // names the list that failed.
    for (int n = 1; n <= kComparisonListCount; ++n) {
        w.comparisonCommand(static_cast<ComparisonList>(n));
        EXPECT_EQ(w.listLines().back(), "== keine Unterschiede gefunden ==") << n;
    }
    // The selection is asked for even though the two plans do not differ.
    acceptSelection();
    w.changedPlansCommand(kChangedClassPlans);
    EXPECT_EQ(w.listLines().back(), "== keine Unterschiede gefunden ==");

    // Closing drops the comparison plan; opened again, the comparison commands are off.
    w.close();
    TTestform& again = open();
    EXPECT_FALSE(again.hasComparisonPlan());
    EXPECT_TRUE(again.Label2->text().isEmpty());
}

TEST_F(PlanTestWindowTest, AChangedHourCountIsListed)
{
    const std::string file = (dir / "alt.BAL").string();
    ASSERT_TRUE(WritePlanTextFile(plan(), file));
    // Unit 2 had 3 weekly hours when the file was written, hence "Alt: 3" against "Neu: 4" below.
    unit(2).Wochenstunden = 4;
    RecountAllHours(plan());
    TTestform& w = open();
    ASSERT_TRUE(w.openComparisonPlan(file));
    w.comparisonCommand(ComparisonList::ChangedHours);
    EXPECT_THAT(w.listLines(), Contains("7a   D    B       Neu: 4     (Alt: 3 )"));
    EXPECT_EQ(w.listLines().back(), "== 1 Eintrag ==");
}

// The window stays open while the plan is changed elsewhere; coming back to it compares anew.
TEST_F(PlanTestWindowTest, AnHourCountChangedWhileTheWindowWasOpenIsListedOnActivation)
{
    const std::string file = (dir / "alt.BAL").string();
    ASSERT_TRUE(WritePlanTextFile(plan(), file));
    TTestform& w = open();
    ASSERT_TRUE(w.openComparisonPlan(file));
    w.comparisonCommand(ComparisonList::ChangedHours);
    EXPECT_EQ(w.listLines().back(), "== keine Unterschiede gefunden ==");
    unit(2).Wochenstunden = 4;
    RecountAllHours(plan());
    QEvent activation(QEvent::WindowActivate);
    // sendEvent() delivers the event before it returns, so the test does not depend on the desktop
    // giving the window the focus.
    QCoreApplication::sendEvent(&w, &activation);
    w.comparisonCommand(ComparisonList::ChangedHours);
    EXPECT_THAT(w.listLines(), Contains("7a   D    B       Neu: 4     (Alt: 3 )"));
}

TEST_F(PlanTestWindowTest, ThePrintPanelSwitchesTheHighlightAndTheSettingsKeepIt)
{
    // The highlight is one number: these bits select the kind of emphasis, and the colour is added
    // in the low bits. Background with red gives 0x2000000 | 0x0000FF = 0x20000FF.
    constexpr std::uint32_t bold = 0x4000000, background = 0x2000000, text = 0x8000000;
    useSettings();
    TTestform& w = openWithChangedClassPlan();
    ASSERT_FALSE(w.GeaendertePlaeneButton->isHidden());
    EXPECT_TRUE(w.paplandruck->isHidden());
    w.GeaendertePlaeneButton->click();
    EXPECT_FALSE(w.paplandruck->isHidden());
    EXPECT_EQ(w.highlightFlags(), bold);
    EXPECT_TRUE(w.FettCheck->isChecked());

    w.SchriftFarbigCheck->click();
    EXPECT_EQ(w.highlightFlags(), bold | text);
    // Coloured background and coloured text exclude each other, while bold is independent:
    // 0xC000000 becomes 0x6000000 here.
    w.HintergrundFarbigCheck->click();
    EXPECT_FALSE(w.SchriftFarbigCheck->isChecked());
    EXPECT_EQ(w.highlightFlags(), bold | background);
    w.FarbBox->setCurrentIndex(w.FarbBox->findText(QStringLiteral("Rot")));
    // This click switches bold off, which leaves the background bit and the colour just chosen.
    w.FettCheck->click();
    EXPECT_EQ(w.highlightFlags(), background | 0x0000FF);
    EXPECT_EQ(printingServices().ChangeHighlight, background | 0x0000FF) << "new printouts highlight this way";

    // The next test hides the panel again.
    w.planTestCommand(PlanTest::BlockSettings);
    EXPECT_TRUE(w.paplandruck->isHidden());
    EXPECT_TRUE(w.GeaendertePlaeneButton->isHidden());

    w.close();
    // The default of 0 differs from the expected value, so a missing entry fails the check.
    EXPECT_EQ(static_cast<std::uint32_t>(ini->ReadInteger("Testfenster", "AenderungsHervorhebung", 0)), background | 0xFF);
    // Deleted as well as closed, so that the next window cannot simply keep the state of this one.
    delete PlanTestWindow();
    TTestform& again = open();
    EXPECT_EQ(again.highlightFlags(), background | 0xFF);
    EXPECT_TRUE(again.HintergrundFarbigCheck->isChecked());
    EXPECT_EQ(again.FarbBox->currentText(), QStringLiteral("Rot"));
}

// Only the changed class plan goes to the printer (a PDF file), through the class layout.
TEST_F(PlanTestWindowTest, TheChangedPlansPrintThroughTheirLayout)
{
    // The temporary folder has no kplan.ft yet, so the first attempt to print meets the missing
    // layout. Copying the file in below lets the later steps find it.
    platform::setProgramFolderForTests(dir.path());
    TTestform& w = openWithChangedClassPlan();
    ASSERT_THAT(w.listLines(), Contains(HasSubstr("7a :")));
    w.GeaendertePlaeneButton->click();

    // Without the layout nothing is printed and the panel goes.
    dialogs.answer(platform::Button::No, "Datei/Suchweg nicht gefunden!");
    w.DruckenButton->click();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(w.paplandruck->isHidden());
    // modals() keeps the windows shown since the start of the test, in order. With just the
    // selection window in it, no print job was started.
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"TKLR_ein"}));

    std::filesystem::copy_file(std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Klassenplan.ft",
                               dir / "kplan.ft");
    // Choosing the layout and cancelling prints nothing.
    w.GeaendertePlaeneButton->show();
    // The failed attempt hid the panel, so it has to be brought up again before a format can be
    // chosen.
    w.GeaendertePlaeneButton->click();
    w.FormatWaehlenRadio->setChecked(true);
    dialogs.answerModal("dfopendialog", [](void*) { return 0; });
    w.DruckenButton->click();
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"TKLR_ein", "dfopendialog"}));
    EXPECT_FALSE(w.paplandruck->isHidden());

    // Back to the standard layout, so that neither the preview nor the printing asks for a file.
    // The list of modals below holds one "dfopendialog" for that reason.
    w.StandardFormatRadio->setChecked(true);
    // The preview shows the same layout in a window of its own; the panel stays for printing.
    w.VorschauButton->click();
    // The preview is a child of the test window, which is how it can be found here and deleted
    // before the printing starts.
    const QList<Tdvor*> previews = w.findChildren<Tdvor*>();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.front()->isVisible());
    EXPECT_FALSE(w.paplandruck->isHidden());
    delete previews.front();

    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "geaendert.pdf").string()));
    // Runs the job window's own exec() instead of returning a fixed result, so that the job is
    // really carried out.
    dialogs.answerModal(kPrintJobFormName, [](void* window) { return static_cast<Tprint*>(window)->exec(); });
    w.DruckenButton->click();
    // ProgramPrinter() hands out a reference to a shared printer, so the file name is cleared
    // before anything else uses it.
    printer.setOutputFileName({});
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"TKLR_ein", "dfopendialog", kPrintJobFormName}));
    const std::string printed = PdfText(dir / "geaendert.pdf");
    EXPECT_THAT(printed, HasSubstr("7a"));
    // The selection took in the offered classes, so the absence of 7b shows that unchanged plans
    // are left out.
    EXPECT_THAT(printed, ::testing::Not(HasSubstr("7b")));
    EXPECT_TRUE(w.paplandruck->isHidden());
    EXPECT_TRUE(w.GeaendertePlaeneButton->isHidden());
}

TEST_F(PlanTestWindowTest, TheClassLeaderTestsCanBeChosen)
{
    TTestform& w = open();
    w.planTestCommand(PlanTest::SecondClassLeader);
    EXPECT_EQ(w.Label1->text(), QString::fromUtf8("\u00DCberpr\u00FCfung der Klassenleiter"));
    EXPECT_THAT(w.listLines(), Contains("7a : Kein 2. Klassenleiter. In den Klassendaten eine Lehrkraft als 2. "
                                          "Klassenleiter eintragen."));
}

} // namespace
} // namespace checks_testing
