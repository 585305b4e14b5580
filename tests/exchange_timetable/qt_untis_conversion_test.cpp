// The conversion window, offscreen, and the XML export as the document reader parses it.

#include "exchange_timetable/qt_untis_conversion.h"

#include "exchange_admin/qt_xml_loader.h"
#include "exchange_timetable/gpn_writer.h"
#include "exchange_timetable/untis_conversion_logic.h"
#include "exchange_timetable/untis_import.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace korva;
using namespace korva::exchange;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

std::vector<std::string> listLines(const QListWidget& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(platform::fromQString(list.item(i)->text()));
    return lines;
}

struct ConversionWindow : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    tdaten2 open;

    void SetUp() override { ASSERT_TRUE(AddTeacher(open, "ALT")); }

    void chooseFile(const std::string& name)
    {
        dialogs.answerModal("UntisOeffnen", [this, name](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString((dir / name).string()));
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(ConversionWindow, StartsWithAdoptDisabledAndTheExportPageHidden)
{
    TgpUntisform w(open);
    EXPECT_FALSE(w.Button2->isEnabled());
    EXPECT_TRUE(w.Button1->isEnabled());
    EXPECT_FALSE(w.PageControl1->isTabVisible(1));
    EXPECT_EQ(w.FormatGroup->checkedId(), -1);
    EXPECT_EQ(w.AufGroup->checkedId(), 0);
    EXPECT_TRUE(w.CheckBox1->isEnabled());
    EXPECT_FALSE(w.CheckBox1->isChecked());
}

TEST_F(ConversionWindow, PlacementIsKeptInTheSettingsFile)
{
    auto ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
    programState().MainIniFile = ini.get();
    const std::int32_t savedLeft = programState().MainWindowLeft, savedWidth = programState().MainWindowWidth;
    programState().MainWindowLeft = 0;
    programState().MainWindowWidth = 1024;
    {
        TgpUntisform w(open);
        w.resize(700, 500);
        w.Button4Click();
    }
    EXPECT_EQ(ini->ReadInteger(kUntisConversionSection, "Width", 0), 700);
    ini->WriteInteger(kUntisConversionSection, "Width", 760);
    {
        TgpUntisform w(open);
        EXPECT_EQ(w.width(), 760);
    }
    programState().MainIniFile = nullptr;
    programState().MainWindowLeft = savedLeft;
    programState().MainWindowWidth = savedWidth;
}

TEST_F(ConversionWindow, ExportPageCanBeBroughtToFront)
{
    TgpUntisform w(open);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    w.showExportPage();
    EXPECT_TRUE(w.PageControl1->isTabVisible(1));
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
}

TEST_F(ConversionWindow, ClassGroupChoiceReachesTheImport)
{
    writeFile(dir / "plan.gpn", "AA11   06\n00K  ,5a,\"5a\",,,,,,,,\nKL 10 12    105\n00K  ,5b,\"5b\",,,,,,,,\nKL 10 12    205\n");
    TgpUntisform w(open);
    w.FormatGroup->button(0)->setChecked(true);
    w.CheckBox1->setChecked(true);
    chooseFile("plan.gpn");
    dialogs.answer(platform::Button::Ok, "keinen Unterricht (0U)");
    w.Button1Click();
    const auto lines = listLines(*w.ListBox1);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "  Gruppe 1  [5a/1]  , [5b/2]  , ") != lines.end());
}

TEST_F(ConversionWindow, NoFormatChosenSaysSoAndReadsNothing)
{
    TgpUntisform w(open);
    dialogs.answer(platform::Button::Ok, "Es wurde kein Dateiformat ausgew\xE4hlt");
    w.Button1Click();
    EXPECT_EQ(w.ListBox1->count(), 0);
}

TEST_F(ConversionWindow, CancelledFileDialogShowsNoError)
{
    TgpUntisform w(open);
    w.FormatGroup->button(1)->setChecked(true);
    dialogs.answerModal("UntisOeffnen", [](void*) { return int(QDialog::Rejected); });
    w.Button1Click();
    EXPECT_EQ(listLines(*w.ListBox1), (std::vector<std::string>{"Keinen Fehler gefunden"}));
    EXPECT_FALSE(w.Button2->isEnabled());
}

// An export too large to read is refused with the same words in the box and in the protocol;
// the protocol never reports a clean run for it.
TEST_F(ConversionWindow, OversizedExportIsReportedInTheBoxAndTheProtocolAlike)
{
    writeFile(dir / "gross.xml", "");
    std::filesystem::resize_file(dir / "gross.xml", 70'000'000);
    TgpUntisform w(open);
    w.FormatGroup->button(1)->setChecked(true);
    chooseFile("gross.xml");
    const std::string text = "Fehler beim Lesen der Datei " + (dir / "gross.xml").string() + ": Die Datei ist gr\xF6\xDF" "er als 64 MB";
    dialogs.answer(platform::Button::Ok, text);
    w.Button1Click();
    EXPECT_EQ(listLines(*w.ListBox1), (std::vector<std::string>{"!!! FEHLER !!!   " + text}));
    EXPECT_FALSE(w.Button2->isEnabled());
}

// A whole file is read, counted and taken over; the window reads again as often as the planner
// picks a file, and a file cut short, inside a quoted name or before its lessons, is named and
// never offered for adoption, also after a whole one was read.
TEST_F(ConversionWindow, GpnImportAndAdoptionReplaceTheOpenPlan)
{
    const std::string teachers = "AA11   06\n00L  ,AB,\"Abel\",,AB,,,,,,\n00L  ,AB,\"Abel 2\",,AB,,,,,,\n";
    const std::string whole = teachers + "00F  ,D,\"Deutsch\",,D,,,,,,\n00K  ,5a,\"Klasse 5a\",,5a,,,,,,\n"
                                         "0U ,1,\nUN02000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\n";
    const std::string duplicate = "   Warnung: Zeile 3 :   Doppeltes Lehrerk\xFCrzel AB wird ersetzt durch AB?1. K\xFCrzel "
                                  "z\xE4hlen bis zum 5. Zeichen: die K\xFCrzel in UNTIS in den ersten 5 "
                                  "Zeichen verschieden machen oder den Eintrag nach dem Einlesen in den "
                                  "Stammdaten umbenennen.";
    const std::string advice = " Vermutlich wurde sie beim Kopieren oder Speichern abgeschnitten. Die GPN-Datei in UNTIS neu "
                               "exportieren und unver\xE4ndert einlesen.";
    struct Step {
        const char* what;
        std::string file;
        std::vector<std::string> list;
        bool adoptable;
    } const steps[] = {
        {"whole", whole,
         {duplicate, "plan.gpn enth\xE4lt", "1 Klassen", "2 Lehrkr\xE4" "fte", "1 F\xE4" "cher", "0 R\xE4ume", "1 Unterrichtseinheiten"},
         true},
        {"cut inside a quoted class name", teachers + "00K  ,5a,\"Klas",
         {"!!! FEHLER !!!   Die Datei plan.gpn ist unvollst\xE4ndig: in Zeile 4, ihrer letzten, wird ein "
          "Anf\xFChrungszeichen nicht geschlossen." + advice},
         false},
        {"cut before the lessons", teachers + "00K  ,5a,\"Klasse 5a\",,5a,,,,,,\n",
         {duplicate, "!!! FEHLER !!!   Die Datei plan.gpn ist unvollst\xE4ndig: sie enth\xE4lt keinen Unterricht (0U)." + advice,
          "plan.gpn enth\xE4lt", "1 Klassen", "2 Lehrkr\xE4" "fte", "0 F\xE4" "cher", "0 R\xE4ume", "0 Unterrichtseinheiten"},
         false},
        {"whole again", whole,
         {duplicate, "plan.gpn enth\xE4lt", "1 Klassen", "2 Lehrkr\xE4" "fte", "1 F\xE4" "cher", "0 R\xE4ume", "1 Unterrichtseinheiten"},
         true},
    };
    TgpUntisform w(open);
    w.FormatGroup->button(0)->setChecked(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        writeFile(dir / "plan.gpn", step.file);
        ASSERT_TRUE(w.Button1->isEnabled()) << "the window reads again";
        chooseFile("plan.gpn");
        if (!step.adoptable)
            dialogs.answer(platform::Button::Ok, "ist unvollst\xE4ndig");
        w.Button1Click();
        EXPECT_EQ(listLines(*w.ListBox1), step.list);
        EXPECT_EQ(w.Button2->isEnabled(), step.adoptable);
        EXPECT_EQ(open.LehrerZahl, 1); // untouched until adopted
    }
    // No file picked: the last read stays as it was.
    dialogs.answerModal("UntisOeffnen", [](void*) { return int(QDialog::Rejected); });
    w.Button1Click();
    EXPECT_TRUE(w.Button2->isEnabled());
    EXPECT_EQ(listLines(*w.ListBox1), steps[3].list);
    dialogs.answer(platform::Button::Ok, "TEST/PLAN TESTEN");
    w.Button2Click();
    EXPECT_TRUE(w.adopted());
    ASSERT_EQ(open.LehrerZahl, 2);
    EXPECT_EQ(open.teacher(2)->Kuerzel.view(), "AB?1");
    EXPECT_EQ(open.EinheitenZahl, 1);
}

TEST_F(ConversionWindow, SavedProtocolHasOneLinePerEntry)
{
    TgpUntisform w(open);
    w.ListBox1->addItem("eins");
    w.ListBox1->addItem(platform::toQString("zw\xF6lf"));
    dialogs.answerModal("UntisProtokollSpeichern", [this](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString((dir / "UntisProtokoll.TXT").string()));
        return int(QDialog::Accepted);
    });
    w.Button5Click();
    EXPECT_EQ(testing_support::readFile(dir / "UntisProtokoll.TXT"), "eins\r\nzw\xF6lf\r\n");
}

TEST_F(ConversionWindow, GpnListStartsWithThePreambleOfTheProgramFolder)
{
    ASSERT_TRUE(AddClass(open, "5a"));
    platform::setProgramFolderForTests(dir.path());
    TgpUntisform w(open);
    // No preamble there yet: said so, the list stays empty.
    dialogs.answer(platform::Button::Ok, "vorspann7.gpn");
    w.Button6Click();
    EXPECT_EQ(w.ListBox2->count(), 0);
    // The preamble's week gives way to the plan's own; its other records come first as they stand.
    writeFile(dir / "vorspann7.gpn", "AA11   04\r\nAA510800 0845 \r\nZZ eigener Satz\r\n");
    w.Button6Click();
    const auto lines = listLines(*w.ListBox2);
    const std::vector<std::string> week = GpnTimeGridLines(open);
    ASSERT_FALSE(week.empty());
    ASSERT_GE(lines.size(), week.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(week.size())), week);
    EXPECT_EQ(lines[week.size()], "ZZ eigener Satz");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "AA11   04"), 0);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("00K  ,5a,\""); }));
    dialogs.answerModal("UntisGpnSpeichern", [this](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString((dir / "Untis_aus_korva.gpn").string()));
        return int(QDialog::Accepted);
    });
    w.Button7Click();
    EXPECT_EQ(testing_support::readFile(dir / "Untis_aus_korva.gpn").substr(0, week[0].size() + 2), week[0] + "\r\n");
    platform::setProgramFolderForTests({});
}

// The build puts the shipped preamble beside the program, where the window finds it.
TEST_F(ConversionWindow, TheShippedPreambleBesideTheProgramGivesTheExportItsWeek)
{
    ASSERT_TRUE(AddClass(open, "5a"));
    const std::filesystem::path programFolder = std::filesystem::path(testing_support::korva2Program()).parent_path();
    ASSERT_TRUE(std::filesystem::exists(programFolder / "vorspann7.gpn"));
    EXPECT_EQ(testing_support::readFile(programFolder / "vorspann7.gpn"),
              testing_support::readFile(std::filesystem::path(testing_support::sourceDir()) / "apps" / "korva2" / "vorspann7.gpn"));
    platform::setProgramFolderForTests(programFolder);
    TgpUntisform w(open);
    w.Button6Click();
    const auto lines = listLines(*w.ListBox2);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("AA11"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("AA51"); }));
    platform::setProgramFolderForTests({});
}

TEST(UntisConversionLogic, FileChoicesOfTheFormatItems)
{
    EXPECT_EQ(UntisFileChoiceOf(0).format, kUntisFormatGpn);
    EXPECT_EQ(UntisFileChoiceOf(0).filter, "UNTIS (*.GPN)");
    EXPECT_EQ(UntisFileChoiceOf(1).format, kUntisFormatXml);
    EXPECT_EQ(UntisFileChoiceOf(2).format, kUntisFormatXmlCsv);
    EXPECT_EQ(UntisFileChoiceOf(2).filter, UntisFileChoiceOf(1).filter);
    EXPECT_EQ(UntisFileChoiceOf(-1).format, 0);
}

const char* kExport =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<document xmlns=\"https://example.org/untis/export\" version=\"2.0\">\n"
    " <timeperiods><timeperiod id=\"TP_1\"><day>1</day><period>1</period><starttime>0800</starttime>"
    "<endtime>0845</endtime></timeperiod>\n"
    " <timeperiod id=\"TP_2\"><day>1</day><period>2</period><starttime>0855</starttime><endtime>0940</endtime></timeperiod>"
    "</timeperiods>\n"
    " <subjects><subject id=\"SU_D\"><longname>Deutsch</longname></subject></subjects>\n"
    " <teachers><teacher id=\"TR_M\xC3\x9CL\"><surname>M\xC3\xBCller</surname></teacher></teachers>\n"
    " <classes><class id=\"CL_5a\"><longname>5a</longname></class><class id=\"CL_5b\"/></classes>\n"
    " <lessons><lesson id=\"LS_100\"><periods>3</periods><lesson_subject id=\"SU_D\"/>"
    "<lesson_teacher id=\"TR_M\xC3\x9CL\"/><lesson_classes id=\"CL_5a CL_5b\"/>"
    "<times><time><assigned_day>1</assigned_day><assigned_period>2</assigned_period></time></times></lesson></lessons>\n"
    "</document>\n";

TEST(UntisXmlDocument, AttributesAndNamespaceReachTheReaders)
{
    TempDir dir;
    writeFile(dir / "export.xml", kExport);
    XmlElement root;
    std::string error;
    ASSERT_TRUE(LoadXmlDocument((dir / "export.xml").string(), root, error)) << error;
    EXPECT_EQ(root.attribute("xmlns"), "https://example.org/untis/export");
    tdaten2 plan;
    UntisImport im;
    im.xmlLoader = LoadXmlDocument;
    std::vector<std::string> protocol;
    ASSERT_TRUE(im.run(plan, (dir / "export.xml").string(), &protocol, kUntisFormatXml, false, false));
    EXPECT_EQ(plan.TageZahl, 1);
    EXPECT_EQ(plan.StundenProTag, 2);
    EXPECT_NE(plan.Tage[1].Pausen & (1u << 1), 0u);
    ASSERT_EQ(plan.LehrerZahl, 1);
    EXPECT_EQ(plan.teacher(1)->Kuerzel.view(), "M\xDCL");
    EXPECT_EQ(plan.KlassenZahl, 2);
    ASSERT_EQ(plan.EinheitenZahl, 2);
    EXPECT_EQ(plan.unit(1)->Wochenstunden, 3);
    EXPECT_NE(plan.unit(1)->Kopplung, 0);
}

// The XML export read in the window ends with what it brought, counted as the GPN read and the
// other exchange windows count it, and may be taken over.
TEST_F(ConversionWindow, XmlReadIsCountedInTheProtocol)
{
    writeFile(dir / "export.xml", kExport);
    TgpUntisform w(open);
    w.FormatGroup->button(1)->setChecked(true);
    chooseFile("export.xml");
    w.Button1Click();
    const std::vector<std::string> lines = listLines(*w.ListBox1);
    const std::vector<std::string> counts = {"export.xml enth\xE4lt", "2 Klassen", "1 Lehrkr\xE4" "fte", "1 F\xE4" "cher",
                                             "0 R\xE4ume", "2 Unterrichtseinheiten"};
    ASSERT_GE(lines.size(), counts.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(counts.size()), lines.end()), counts);
    EXPECT_TRUE(w.Button2->isEnabled());
    EXPECT_TRUE(w.Button1->isEnabled());
}

TEST(UntisXmlDocument, DocumentTypeDeclarationIsRefused)
{
    TempDir dir;
    writeFile(dir / "export.xml", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><d>&x;</d>");
    tdaten2 plan;
    UntisImport im;
    im.xmlLoader = LoadXmlDocument;
    std::vector<std::string> protocol;
    EXPECT_FALSE(im.run(plan, (dir / "export.xml").string(), &protocol, kUntisFormatXml, false, false));
    ASSERT_GE(protocol.size(), 2u);
    EXPECT_NE(protocol.front().find("Dokumenttyp"), std::string::npos);
    EXPECT_EQ(protocol.back(), "!!! FEHLER !!!   Fehler beim Einlesen des Zeitrasters");
}

} // namespace
