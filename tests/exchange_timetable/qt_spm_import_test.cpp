// The SPM window, offscreen: the folder check, the run with its memo and clash list, taking
// the plan over, and the folder kept in the settings.

#include "exchange_timetable/qt_spm_import.h"

#include "exchange_timetable/spm_import_logic.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QCheckBox>

#include <gtest/gtest.h>

#include <algorithm>

using namespace korva;
using namespace korva::exchange;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

struct SpmWindow : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    tdaten2 open;
    std::unique_ptr<tnewinifile> ini;

    void SetUp() override
    {
        ASSERT_TRUE(AddTeacher(open, "ALT"));
        std::filesystem::create_directories(dir / "spm");
        writeFile(dir / "spm" / "Fach.spm", "D // Deutsch\nM // Mathe\n");
        writeFile(dir / "spm" / "Klasse.spm", "5a\n5b\n");
        writeFile(dir / "spm" / "Unter.spm", "U1 1 AB 5a D\nU2 1 AB 5b M\nU3 1 AB 5b M\n");
        writeFile(dir / "spm" / "Zuord7.spm", "U1 Mo 1\nU2 Mo 1\nU3 Di 1\n");
        platform::setProgramFolderForTests(dir.path());
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
    }
    void TearDown() override
    {
        programState().MainIniFile = nullptr;
        platform::setProgramFolderForTests({});
    }
    std::string memo(const Tspmform& w) const { return platform::fromQString(w.Infomemo->toPlainText()); }
    void choose(const std::filesystem::path& file)
    {
        dialogs.answerModal("SpmOrdner", [file](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(SpmWindow, MissingTeacherFileKeepsTheRunLocked)
{
    Tspmform w(open);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Einlesen von SPM-Daten"));
    EXPECT_NE(memo(w).find("Lehrer.spm fehlt"), std::string::npos);
    EXPECT_NE(memo(w).find("Suchen Sie den Ordner mit den SPM-Daten"), std::string::npos);
    EXPECT_FALSE(w.weiterbt->isEnabled());
    choose(dir / "spm" / "Zuord7.spm");
    w.OrdnerbtClick();
    EXPECT_NE(memo(w).find("Lehrer.spm fehlt"), std::string::npos);
    EXPECT_EQ(memo(w).find("Klasse.spm fehlt"), std::string::npos);
    writeFile(dir / "spm" / "Lehrer.spm", "AB // Abel\n");
    choose(dir / "spm" / "Zuord7.spm");
    w.OrdnerbtClick();
    EXPECT_TRUE(w.weiterbt->isEnabled());
    EXPECT_TRUE(memo(w).empty());
}

TEST_F(SpmWindow, RunListsTheClashAndOkTakesThePlanOver)
{
    writeFile(dir / "spm" / "Lehrer.spm", "AB // Abel\n");
    ini->WriteString(kSpmSection, "pfad", "spm/");
    ini->WriteString(kSpmSection, "zuorddatei", "Zuord7.spm");
    Tspmform w(open);
    ASSERT_TRUE(w.weiterbt->isEnabled());
    EXPECT_NE(platform::fromQString(w.Ordneredit->text()).find("Zuord7.spm"), std::string::npos);
    // AB teaches 5a and 5b at Mo 1: the clash stays and is listed.
    std::string caption;
    dialogs.answerModal("TInfoForm", [&](void* window) {
        caption = platform::fromQString(static_cast<QWidget*>(window)->windowTitle());
        return int(QDialog::Accepted);
    });
    w.weiterbtClick();
    EXPECT_EQ(caption, "Probleme beim SPM-Einlesen");
    EXPECT_NE(memo(w).find("2 SPM-F\xE4" "cher gelesen"), std::string::npos);
    EXPECT_NE(memo(w).find("1 ungel\xF6ste Probleme"), std::string::npos);
    EXPECT_TRUE(w.Datenpanel->isHidden());
    ASSERT_TRUE(w.okbt->isEnabled());
    EXPECT_EQ(open.LehrerZahl, 1);
    EXPECT_EQ(open.teacher(1)->Kuerzel.view(), "ALT");
    w.okbtClick();
    EXPECT_TRUE(w.adopted());
    ASSERT_EQ(open.LehrerZahl, 1);
    EXPECT_EQ(open.teacher(1)->Kuerzel.view(), "AB");
    EXPECT_EQ(open.EinheitenZahl, 2);
    EXPECT_EQ(ini->ReadString(kSpmSection, "zuorddatei", ""), "Zuord7.spm");
}

TEST_F(SpmWindow, AbortAfterTheRunKeepsThePlanButStoresTheFolder)
{
    writeFile(dir / "spm" / "Lehrer.spm", "AB // Abel\n");
    {
        Tspmform w(open);
        choose(dir / "spm" / "Zuord7.spm");
        w.OrdnerbtClick();
        dialogs.answerModal("TInfoForm", [](void*) { return int(QDialog::Accepted); });
        w.weiterbtClick();
        w.Abbruchbt->click();
        EXPECT_FALSE(w.adopted());
    }
    EXPECT_EQ(open.teacher(1)->Kuerzel.view(), "ALT");
    const SpmLocation stored = ReadSpmLocation(*ini, dir.path());
    EXPECT_EQ(stored.folder, (dir / "spm").lexically_normal());
    EXPECT_EQ(stored.timetableFile, "Zuord7.spm");
    EXPECT_EQ(ini->ReadString(kSpmSection, "pfad", "").find(dir.path().string()), std::string::npos);
}

// A folder whose class file is a web page saved there: the run names it, OK stays off and the
// open plan is the one it was.
TEST_F(SpmWindow, AWebPageAsClassFileIsRefusedAndTheOpenPlanStays)
{
    writeFile(dir / "spm" / "Lehrer.spm", "AB // Abel\n");
    writeFile(dir / "spm" / "Klasse.spm", "<!DOCTYPE html>\n<html>\n<body>5a 5b</body>\n</html>\n");
    Tspmform w(open);
    choose(dir / "spm" / "Zuord7.spm");
    w.OrdnerbtClick();
    ASSERT_TRUE(w.weiterbt->isEnabled());
    w.weiterbtClick();
    EXPECT_NE(memo(w).find("Die Datei Klasse.spm ist keine SPM-Datei, sondern eine HTML-Seite. Das Einlesen wird "
                           "abgebrochen; der ge\xF6" "ffnete Plan bleibt unver\xE4ndert."),
              std::string::npos)
        << memo(w);
    EXPECT_EQ(memo(w).find("SPM-Klassen und -teile gelesen"), std::string::npos) << memo(w);
    EXPECT_FALSE(w.okbt->isEnabled());
    EXPECT_EQ(std::count(dialogs.modals().begin(), dialogs.modals().end(), "TInfoForm"), 0)
        << "no clash list for a refused folder";
    w.Abbruchbt->click();
    EXPECT_FALSE(w.adopted());
    ASSERT_EQ(open.LehrerZahl, 1);
    EXPECT_EQ(open.teacher(1)->Kuerzel.view(), "ALT");
    EXPECT_EQ(open.KlassenZahl, 0);
}

} // namespace

// A folder written in UTF-8, read with the box "SPM-Daten UTF8-codiert" unticked: the window
// says so and offers the box; taken, the names come in whole, declined, the memo keeps the word.
TEST_F(SpmWindow, AUtf8FolderReadWithoutTheBoxOffersIt)
{
    writeFile(dir / "spm" / "Lehrer.spm", "M\xC3\xBC // M\xC3\xBCller\n");
    writeFile(dir / "spm" / "Klasse.spm", "5\xC3\xA4\n5b\n");
    writeFile(dir / "spm" / "Unter.spm", "U1 1 M\xC3\xBC 5\xC3\xA4 D\n");
    writeFile(dir / "spm" / "Zuord7.spm", "U1 Mo 1\n");
    ini->WriteString(kSpmSection, "pfad", "spm/");
    ini->WriteString(kSpmSection, "zuorddatei", "Zuord7.spm");
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "declined");
        Tspmform w(open);
        ASSERT_TRUE(w.weiterbt->isEnabled());
        ASSERT_FALSE(w.utf8cb->isChecked());
        dialogs.answer(taken ? platform::Button::Yes : platform::Button::No, "SPM-Daten UTF8-codiert");
        dialogs.otherwise({}, [](const platform::ModalRequest&) { return int(QDialog::Accepted); });
        w.weiterbtClick();
        EXPECT_EQ(w.utf8cb->isChecked(), taken);
        ASSERT_TRUE(w.okbt->isEnabled());
        if (!taken) {
            EXPECT_NE(memo(w).find("Die Datei Klasse.spm ist UTF-8-codiert"), std::string::npos) << memo(w);
            continue;
        }
        EXPECT_EQ(memo(w).find("UTF-8-codiert"), std::string::npos) << memo(w);
        w.okbtClick();
        ASSERT_EQ(open.LehrerZahl, 1);
        EXPECT_EQ(open.teacher(1)->Kuerzel.view(), "M\xFC");
        EXPECT_EQ(open.schoolClass(1)->Kuerzel.view(), "5\xE4");
    }
}
