/*
 * Drives the ASV window Tasvles against a small plan held in memory, with the program folder
 * pointed at a temporary directory. Building the window reads the lesson files found there, so a
 * test puts its files in place first. It then queues the dialog answers it expects, calls a
 * handler or clicks a button, and checks the status text, the buttons and the plans. Conversion
 * fills a separate target plan, and the open plan changes once that result is taken over. The
 * program state is global, so the fixture sets it before a test and restores its settings
 * afterwards.
 */
#include "exchange_admin/qt_asv_interface.h"
#include "exchange_admin/qt_xml_loader.h"

#include "coupled_plan_fixture.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "planfile/plan_loading.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
using namespace korva::exchange;
using testing_support::CopyOf;
using testing_support::CoupledPlan;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

const std::filesystem::path kFixturesPath = std::filesystem::path(testing_support::fixturesDir()) / "exchange_admin";

// Plays the user in a file dialog: chooses the file.
std::function<int(void*)> chooseAsvFile(const std::filesystem::path& file)
{
    // The path is captured by value because the dialog opens later, after the caller's temporary
    // path is gone. The cast relies on the answer being queued under the name of a file dialog.
    return [file](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(file.string()));
        return int(QDialog::Accepted);
    };
}

// The tests build their windows as locals, so a window is gone before TearDown takes the ini file
// and the program folder away from the program state.
struct AsvWindow : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    CoupledPlan open;
    // Owned here, while the program state holds just a raw pointer to it. TearDown therefore
    // clears that pointer before this member is destroyed.
    std::unique_ptr<tnewinifile> ini;
    // Copied while the fixture is constructed, which is before SetUp changes the settings, so
    // TearDown puts back the values from before the test.
    ProgramSettings savedSettings = programState().Settings;

    void SetUp() override
    {
        // Lesson and teacher files are the two that each test starts with. Subject file, class
        // file and grade export are absent unless a test adds them, and some tests rely on that.
        std::filesystem::copy_file(kFixturesPath / "stdplan.txt", dir / "stdplan.txt");
        std::filesystem::copy_file(kFixturesPath / "stdlehr.txt", dir / "stdlehr.txt");
        platform::setProgramFolderForTests(dir.path());
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
        programState().Def_KlStaerke = 32;
        programState().Settings.Def_Koppl = 12;
        programState().Settings.Doppelstundenmodell = 0;
        // One teacher XY, one class 9z and one subject Mu. Later tests use these names to tell
        // data of the open plan from data that came out of a file or another base plan.
        const auto t = open.teacher("XY");
        open.unit(t, open.klasse("9z", 9), open.subject("Mu"));
    }
    void TearDown() override
    {
        programState().MainIniFile = nullptr;
        platform::setProgramFolderForTests({});
        programState().Settings = savedSettings;
    }
    // Turns the Qt text back into the program's single-byte text, so that it can be searched for
    // literals such as "\xE4", the one byte for an a with umlaut.
    std::string status(const Tasvles& w) { return platform::fromQString(w.zustand1->toPlainText()); }
};

TEST_F(AsvWindow, ConvertAndTakeOverReplacesTheOpenPlan)
{
    Tasvles w(open.plan(), "Basis.BAL");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ASV-Unterrichtsdaten-Schnittstelle"));
    EXPECT_NE(status(w).find("stdplan.txt enth\xE4lt"), std::string::npos) << "the files are read at once";
    EXPECT_TRUE(w.importbt->isEnabled());
    // Taking over and comparing both need a converted plan, so they stay off after the mere
    // reading of the files.
    EXPECT_FALSE(w.okbt->isEnabled());
    EXPECT_FALSE(w.Vergleich1->isEnabled());
    w.importbtClick();
    EXPECT_NE(status(w).find("erfolgreich integriert"), std::string::npos) << status(w);
    ASSERT_TRUE(w.okbt->isEnabled());
    // Copied before the take-over, so the comparison below does not depend on what the click does
    // to the window's own target plan.
    const auto converted = CopyOf(*w.data().Zielplan);
    w.Beendenmitbernahme1Click();
    EXPECT_TRUE(w.planChanged());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(PlanDifferences(open.plan(), *converted), "");
    // The search gives 0 when nothing is found. The fixture's plan has just the class 9z, so 5A
    // can only have come in through the conversion.
    EXPECT_NE(FindEntityByShortName(open.plan(), EntityKind::Classes, "5A"), 0);
}

TEST_F(AsvWindow, AChangedOptionDisablesTheResultsUntilTheNextConversion)
{
    Tasvles w(open.plan(), "Basis.BAL");
    w.importbtClick();
    ASSERT_TRUE(w.speichernbt->isEnabled());
    // A real click toggles the box and sends its signals. The option ends up false after one
    // click, so it was on when the window opened.
    w.cb_wku->click();
    EXPECT_FALSE(w.data().OptWahlkurs);
    EXPECT_FALSE(w.speichernbt->isEnabled());
    EXPECT_FALSE(w.okbt->isEnabled());
    EXPECT_EQ(status(w).find("erfolgreich"), std::string::npos) << "the files were read again";
}

TEST_F(AsvWindow, FailingConversionLeavesTheOpenPlanByteIdentical)
{
    // Fills the teacher table to its limit, so that the conversion has no room for the teachers of
    // the file. XY is already there, so the count is 1 and the added names start at T1. The loop
    // ends because each added teacher raises LehrerZahl.
    while (open.plan().LehrerZahl < kMaxLehrer)
        open.teacher("T" + std::to_string(open.plan().LehrerZahl));
    ASSERT_TRUE(SavePlanFile(open.plan(), dir / "before.BAL"));
    {
        // The inner scope destroys the window before the plan is saved a second time, so a change
        // made while closing would show up in the byte comparison too.
        Tasvles w(open.plan(), "Basis.BAL");
        w.importbtClick();
        EXPECT_NE(status(w).find("Die Datenintegration aus der ASV ist misslungen."), std::string::npos) << status(w);
        EXPECT_FALSE(w.okbt->isEnabled());
        EXPECT_FALSE(w.uebernahme1->isEnabled());
        w.abbruchbt->click();
        EXPECT_FALSE(w.planChanged());
    }
    ASSERT_TRUE(SavePlanFile(open.plan(), dir / "after.BAL"));
    EXPECT_EQ(testing_support::readFile(dir / "before.BAL"), testing_support::readFile(dir / "after.BAL"));
}

TEST_F(AsvWindow, KeptElementsFollowEachOther)
{
    Tasvles w(open.plan(), "Basis.BAL");
    // Qt reports a child widget as not visible as long as its window has not been shown, so the
    // visibility checks below need this call.
    w.show();
    // One click on scheckbox also ticks ucheckbox and kcheckbox, brings lecheckBox into view and
    // changes the caption of acheckbox.
    w.scheckbox->click();
    EXPECT_TRUE(w.ucheckbox->isChecked());
    EXPECT_TRUE(w.kcheckbox->isChecked());
    EXPECT_TRUE(w.lecheckBox->isVisible());
    // The literal is split after \xE4 because a hex escape takes in as many hex digits as follow,
    // and the f of "ften" is one.
    EXPECT_EQ(w.acheckbox->text(), platform::toQString("Aufsichten mit Lehrkr\xE4" "ften"));
    // The reverse direction: this click clears ucheckbox, and scheckbox goes with it, so
    // lecheckBox disappears and acheckbox gets its other caption.
    w.fcheckbox->click();
    EXPECT_FALSE(w.ucheckbox->isChecked());
    EXPECT_FALSE(w.scheckbox->isChecked());
    EXPECT_FALSE(w.lecheckBox->isVisible());
    EXPECT_EQ(w.acheckbox->text(), QStringLiteral("Aufsichtenraster"));
}

TEST_F(AsvWindow, TabsShowTheirControls)
{
    Tasvles w(open.plan(), "Basis.BAL");
    w.show();
    w.modustabChange(kAsvCompareTab);
    // A menu's own isVisible tells whether it is popped up at the moment. Whether it is offered in
    // the menu bar is a property of its menuAction.
    EXPECT_TRUE(w.Vergleich1->menuAction()->isVisible());
    EXPECT_FALSE(w.okbt->isVisible());
    EXPECT_TRUE(w.Datei2->menuAction()->isVisible());
    w.modustabChange(kAsvGradeExportTab);
    EXPECT_FALSE(w.lehrerpanel->isVisible());
    EXPECT_TRUE(w.kzuspanel->isVisible()) << "the class-group list is always shown for a grade export";
    // The path is proposed even though no such file exists, which is why the import button is off
    // in the next check.
    EXPECT_EQ(w.dateiedit->text().toStdString(), (dir / "export.xml").string());
    EXPECT_FALSE(w.importbt->isEnabled()) << "no grade export in the folder";
    w.modustabChange(kAsvExportTab);
    EXPECT_FALSE(w.basispanel->isVisible());
    EXPECT_FALSE(w.importbt->isVisible());
    EXPECT_TRUE(w.Export1->menuAction()->isVisible());
    EXPECT_FALSE(w.ASVExport->isEnabled()) << "the subject and class files are missing";
}

TEST_F(AsvWindow, ChoosingTheLessonFileNamesTheOthers)
{
    std::filesystem::create_directory(dir / "asv");
    // Just the lesson file is copied, so the names of its companions cannot come from files on the
    // disk. They take folder and extension from the chosen file and the upper-case default
    // STDLEHR.
    std::filesystem::copy_file(kFixturesPath / "stdplan.xml", dir / "asv" / "stdplan.xml");
    Tasvles w(open.plan(), "Basis.BAL");
    // The answer is queued first because the click below runs the modal dialog and does not return
    // until it is closed.
    dialogs.answerModal("AsvDateiOeffnen", chooseAsvFile(dir / "asv" / "stdplan.xml"));
    w.AendernClick();
    EXPECT_EQ(w.files().teachers, (dir / "asv" / "STDLEHR.xml").string());
    EXPECT_EQ(w.files().gradeExport, (dir / "asv" / "export.xml").string());
    EXPECT_EQ(w.dateieditl->text().toStdString(), (dir / "asv" / "STDLEHR.xml").string());
}

TEST_F(AsvWindow, TheStatusOfAChosenFileSaysWhatWasReadAndWhy)
{
    // A case copies some fixtures into a folder, chooses one of them, and lists texts the status
    // must contain and texts it must not contain.
    struct Case {
        const char* what;
        std::vector<std::pair<std::filesystem::path, const char*>> copies; // fixture, name in the folder
        const char* chosen;
        std::vector<std::string> shown, notShown;
    };
    const std::filesystem::path lower = kFixturesPath / "asv_lower_case";
    const Case cases[] = {
        {"a lower-case file set",
         {{lower / "stdplan.txt", "stdplan.txt"}, {lower / "stdlehr.txt", "stdlehr.txt"},
          {lower / "stdfach.txt", "stdfach.txt"}, {lower / "stdklas.txt", "stdklas.txt"}},
         "stdplan.txt",
         {"stdlehr.txt enth\xE4lt 2 verwendete Lehrkr\xE4" "fte", "stdfach.txt enth\xE4lt 2 verwendete F\xE4" "cher",
          "stdklas.txt enth\xE4lt 2 verwendete Klassen"},
         {"kann nicht gelesen werden"}},
        {"an XML file with a document type",
         {{kFixturesPath / "doctype.xml", "stdplan.xml"}},
         "stdplan.xml",
         {"stdplan.xml kann nicht gelesen werden.", "Die XML-Datei enth\xE4lt eine Dokumenttyp-Deklaration und wird "
                                                     "nicht gelesen (Zeile 2)."},
         {"existiert nicht"}},
    };
    // The second case reads an XML file, and XML is parsed through a loader that has to be
    // installed beforehand.
    InstallXmlLoader();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, asv1 and asv2, so the text files of the first are not
        // picked up as companions of the second's XML file.
        const std::filesystem::path folder = dir / ("asv" + std::to_string(++n));
        std::filesystem::create_directory(folder);
        for (const auto& [from, to] : c.copies)
            std::filesystem::copy_file(from, folder / to);
        Tasvles w(open.plan(), "Basis.BAL");
        dialogs.answerModal("AsvDateiOeffnen", chooseAsvFile(folder / c.chosen));
        w.AendernClick();
        const std::string shown = status(w);
        for (const std::string& text : c.shown)
            EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
        for (const std::string& text : c.notShown)
            EXPECT_EQ(shown.find(text), std::string::npos) << text << "\n" << shown;
    }
}

// A refused lesson file leaves nothing to convert: the button goes off with the read that
// refused it, and a file spoilt between the read and the click is named by the click.
TEST_F(AsvWindow, TheConvertButtonConvertsOrSaysWhyNot)
{
    // The page contains quoted fields separated by commas, much like a row of a text export, so
    // the mere presence of such fields must not make it pass as a lesson file.
    const std::string html = "<html>\n<body>\"a\",\"b\",\"c\"</body>\n</html>\n";
    const std::filesystem::path refused = dir / "refused";
    std::filesystem::create_directory(refused);
    testing_support::writeFile(refused / "stdplan.txt", html);
    {
        Tasvles w(open.plan(), "Basis.BAL");
        ASSERT_TRUE(w.importbt->isEnabled()) << "the good file of the program folder";
        dialogs.answerModal("AsvDateiOeffnen", chooseAsvFile(refused / "stdplan.txt"));
        w.AendernClick();
        EXPECT_NE(status(w).find("kann nicht gelesen werden"), std::string::npos) << status(w);
        EXPECT_FALSE(w.importbt->isEnabled());
        // Back to the good file: the button works again.
        dialogs.answerModal("AsvDateiOeffnen", chooseAsvFile(dir / "stdplan.txt"));
        w.AendernClick();
        ASSERT_TRUE(w.importbt->isEnabled());
        w.importbt->click();
        EXPECT_NE(status(w).find("erfolgreich integriert"), std::string::npos) << status(w);
        EXPECT_TRUE(w.okbt->isEnabled());
    }
    {
        // This window reads the good file when it is built, and the file is overwritten only after
        // that. The button is therefore still on, and it takes the click to find out that the file
        // is spoilt.
        Tasvles w(open.plan(), "Basis.BAL");
        ASSERT_TRUE(w.importbt->isEnabled());
        testing_support::writeFile(dir / "stdplan.txt", html);
        dialogs.answer(platform::Button::Ok, kNothingConverted);
        w.importbt->click();
        // Exactly one message in the whole test: the refused file in the first block was reported
        // in the status text, without a message box.
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_NE(dialogs.messages().back().text.find("stdplan.txt"), std::string::npos)
            << dialogs.messages().back().text;
        EXPECT_FALSE(w.okbt->isEnabled());
        EXPECT_FALSE(w.importbt->isEnabled());
    }
}

TEST_F(AsvWindow, ExportWritesTheImportFileAndSaysHowManyUnits)
{
    // A heading row and one data row per file are enough to enable the export. The class row names
    // 9z, the class of the open plan. The two file names differ in case, and both are found.
    testing_support::writeFile(dir / "STDFACH.txt", "\"Kennung\"\r\n\"1\",\"0815\",\"GY\",\"M\",\"1\",\"Mathematik\"\r\n");
    testing_support::writeFile(dir / "stdklas.txt", "\"Kennung\"\r\n\"1\",\"0815\",\"GY\",\"9z\",,\"9\"\r\n");
    Tasvles w(open.plan(), "Basis.BAL");
    w.modustabChange(kAsvExportTab);
    ASSERT_TRUE(w.ASVExport->isEnabled());
    dialogs.answerModal("AsvExportSpeichern", chooseAsvFile(dir / "stdplan_neu.txt"));
    dialogs.answer(platform::Button::Ok, "Unterrichtseinheiten wurde erstellt.");
    w.ASVExportClick();
    EXPECT_TRUE(std::filesystem::exists(dir / "stdplan_neu.txt"));
    EXPECT_NE(dialogs.transcript().find("Die Exportdatei mit "), std::string::npos) << dialogs.transcript();

    // A class file that cannot be read is named.
    std::filesystem::remove(dir / "stdklas.txt");
    // A directory under the file's name makes the name exist while its content cannot be read, so
    // the failure comes from reading and not from a missing file.
    std::filesystem::create_directory(dir / "stdklas.txt");
    dialogs.answerModal("AsvExportSpeichern", chooseAsvFile(dir / "stdplan_neu.txt"));
    dialogs.answer(platform::Button::Ok, "stdklas.txt kann nicht gelesen werden.");
    w.ASVExportClick();
}

TEST_F(AsvWindow, ABaseFileChosenStaysOutOfTheOpenPlanUntilTakeOver)
{
    // Shares no teacher, class or subject with the open plan, so a single name shows which of the
    // two plans served as the base.
    CoupledPlan other;
    other.unit(other.teacher("ZZ"), other.klasse("7c", 7), other.subject("Bio"));
    ASSERT_TRUE(SavePlanFile(other.plan(), dir / "Andere.BAL"));
    testing_support::writeFile(dir / "kaputt.BAL", "kein Plan");
    const auto before = CopyOf(open.plan());

    Tasvles w(open.plan(), "Basis.BAL");
    dialogs.answerModal("AsvBasisOeffnen", chooseAsvFile(dir / "kaputt.BAL"));
    // The confirmation is queued ahead of the error text, and the check that nothing is pending
    // afterwards shows that both were asked for.
    dialogs.answer(platform::Button::Ok, "Soll wirklich eine neue Stundenplandatei");
    dialogs.answer(platform::Button::Ok, "kaputt.BAL konnte nicht ge\xF6" "ffnet werden.\rUrsache: Ihre erste Zeile ist "
                                         "nicht die Kopfzeile einer Stundenplandatei");
    w.aendernbClick();
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    // A base file that fails to load does not leave the earlier base in use: the window has none
    // until the next choice succeeds.
    EXPECT_TRUE(w.baseFile().empty());
    EXPECT_FALSE(w.importbt->isEnabled()) << "no base, no conversion";

    dialogs.answerModal("AsvBasisOeffnen", chooseAsvFile(dir / "Andere.BAL"));
    dialogs.answer(platform::Button::Ok, "Baisdatei ersetzt!");
    w.aendernbClick();
    EXPECT_EQ(w.baseFile(), (dir / "Andere.BAL").string());
    EXPECT_TRUE(w.importbt->isEnabled());
    EXPECT_EQ(PlanDifferences(open.plan(), *before), "") << "reading a base file leaves the open plan alone";
    w.importbtClick();
    // The target plan is built on the chosen base, so ZZ is in it and XY, known to the open plan
    // alone, is not.
    EXPECT_NE(FindEntityByShortName(*w.data().Zielplan, EntityKind::Teachers, "ZZ"), 0);
    EXPECT_EQ(FindEntityByShortName(*w.data().Zielplan, EntityKind::Teachers, "XY"), 0);
    w.Beendenmitbernahme1Click();
    EXPECT_NE(FindEntityByShortName(open.plan(), EntityKind::Teachers, "ZZ"), 0);
    EXPECT_EQ(programState().Settings.aktplan, (dir / "Andere.BAL").string()) << "the plan now stands for the chosen file";
}

TEST_F(AsvWindow, ComparisonListsAndTheProtocol)
{
    Tasvles w(open.plan(), "Basis.BAL");
    w.show();
    w.modustabChange(kAsvCompareTab);
    w.importbtClick();
    EXPECT_NE(status(w).find("Sie k\xF6nnen jetzt mit den Daten des Basisstundenplans verglichen werden."),
              std::string::npos);
    ASSERT_TRUE(w.Vergleich1->isEnabled());
    w.showComparison(AsvComparison::AsvBaseDataMissingInBase);
    EXPECT_TRUE(w.vergleichMemo->isVisible());
    EXPECT_FALSE(w.zustand1->isVisible());
    const QString shown = w.vergleichMemo->toPlainText();
    EXPECT_TRUE(shown.startsWith(platform::toQString("Zus\xE4tzl. ASV-Klassen:"))) << shown.toStdString();
    // Number of lines in the list, the measure for the protocol below. A list of 3 lines entered
    // twice must give 6 protocol lines, since repeated entries are kept.
    const auto lines = shown.split(QChar('\n')).size();
    w.btprotClick();
    w.btprotClick();
    EXPECT_EQ(static_cast<qsizetype>(w.protocol().size()), 2 * lines);
    // Puts another list on display first, so that the line count checked next must come from
    // showing the protocol and not from text left over in the field.
    w.showComparison(AsvComparison::ChangedHours);
    w.Anzeigen1Click();
    EXPECT_EQ(w.vergleichMemo->toPlainText().split(QChar('\n')).size(), 2 * lines);

    dialogs.answerModal("AsvProtokollSpeichern", chooseAsvFile(dir / "protokoll.txt"));
    w.Speichern1Click();
    // The protocol is written with CR LF line ends and in the single-byte code page, where the
    // umlaut is the one byte \xE4.
    EXPECT_NE(testing_support::readFile(dir / "protokoll.txt").find("Zus\xE4tzl. ASV-Klassen:\r\n"), std::string::npos);
    // The folder "fehlt" does not exist, so the file cannot be created and the failure has to be
    // reported.
    dialogs.answerModal("AsvProtokollSpeichern", chooseAsvFile(dir / "fehlt" / "protokoll.txt"));
    dialogs.answer(platform::Button::Ok, "konnte nicht gespeichert werden");
    w.Speichern1Click();
    w.Lschen1Click();
    EXPECT_TRUE(w.protocol().empty());
}

TEST_F(AsvWindow, SavingTheConvertedPlanKeepsTheOpenPlanAndReportsFailure)
{
    const auto before = CopyOf(open.plan());
    Tasvles w(open.plan(), "Basis.BAL");
    w.importbtClick();
    dialogs.answerModal("AsvPlanSpeichern", chooseAsvFile(dir / "Neu.BAL"));
    w.speichernbtClick();
    EXPECT_TRUE(std::filesystem::exists(dir / "Neu.BAL"));
    // A saved result becomes the window's new base file, although the open plan has not been
    // touched.
    EXPECT_EQ(w.baseFile(), (dir / "Neu.BAL").string());
    dialogs.answerModal("AsvPlanSpeichern", chooseAsvFile(dir / "fehlt" / "Neu.BAL"));
    dialogs.answer(platform::Button::Ok, "konnte nicht gespeichert werden.");
    w.speichernbtClick();
    // Covers both attempts, the one that wrote a file and the one that failed.
    EXPECT_EQ(PlanDifferences(open.plan(), *before), "");
}

TEST_F(AsvWindow, PlacementAndStatusWidthAreKept)
{
    {
        // The values are looked up once this window has been cancelled and destroyed, so they are
        // kept without taking over a plan.
        Tasvles w(open.plan(), "Basis.BAL");
        w.show();
        w.abbruchbt->click();
    }
    EXPECT_GT(ini->ReadInteger("ASV_Import", "Split1", 0), 0);
    // A window position can well be 0 or negative, so the default is a value far outside any
    // screen. Getting it back would mean that the key was not written.
    EXPECT_NE(ini->ReadInteger("ASV_Import", "Top", -99999), -99999);
}

} // namespace
