/*
 * Covers the window that shows a list of text lines: how it ends, hides or is deleted, and how its
 * menu saves, copies and prints the lines. Menu items are looked up by their text and triggered
 * directly, while scripted dialogs answer the modal windows that follow. Plan settings, remembered
 * dialog folders and view services are shared by the whole program, so tests that change them put
 * them back. The lines hold one byte per character, and the same bytes are expected in the file
 * and on the clipboard.
 */
#include "planviews/qt_info_window.h"

#include "qt_gui_events.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/view_services.h"
#include "platform/clipboard.h"
#include "support/failing_file_steps.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "plandata/dialog_folders.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace korva;
using namespace testing_support;

namespace {

// The literal is split because the "f" after FC would be read as another hex digit. The empty last
// line checks that it gets a line end of its own.
const std::vector<std::string> kLines = {"Zeile 1", "Pr\xFC" "fung", ""};

// Looks at the menu bar and one level of menus below it. The text has to match exactly, double
// blanks included, and an unknown text gives nullptr, which callers here do not expect.
QAction* menuItem(TInfoForm& form, const QString& text)
{
    for (QAction* a : form.findChild<QMenuBar*>()->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                if (sub->text() == text)
                    return sub;
    }
    return nullptr;
}

} // namespace

TEST(InfoWindow, ShowInfoWindowShowsTheLinesUnderTheCaptionModally)
{
    ScriptedDialogs dialogs;
    dialogs.answerModal("TInfoForm", [](void* w) {
        auto& form = *static_cast<TInfoForm*>(w);
        EXPECT_EQ(form.windowTitle().toStdString(), "Test \xC3\xBC" "ber alles");
        EXPECT_EQ(form.Lines(), kLines);
        EXPECT_FALSE(form.HideOnClose);
        // The script has to close the form itself, and the result of that click is handed back as
        // the result of the modal run.
        form.BitBtn1()->click();
        return form.result();
    });
    ShowInfoWindow(kLines, "Test \xFC" "ber alles");
}

TEST(InfoWindow, AModalRunEndsWithTheResultOfTheWayItWasLeft)
{
    // The two menu items have results of their own. Any other way out gives Ok if the check box is
    // both shown and ticked, and Cancel otherwise, so a ticked but hidden box counts as not
    // ticked.
    struct Case {
        const char* name;
        bool checkBoxShown, checked;
        std::function<void(TInfoForm&)> leave;
        int result;
    } cases[] = {
        {"Zeigen", false, false, [](TInfoForm& f) { menuItem(f, "Zeigen")->trigger(); }, TInfoForm::ResultIgnore},
        {"loeschen", false, false, [](TInfoForm& f) { menuItem(f, QString::fromUtf8("l\xC3\xB6schen"))->trigger(); },
         TInfoForm::ResultCancel},
        {"close, box ticked", true, true, [](TInfoForm& f) { f.BitBtn1()->click(); }, TInfoForm::ResultOk},
        {"close box, ticked", true, true, [](TInfoForm& f) { f.close(); }, TInfoForm::ResultOk},
        {"Escape, ticked", true, true, [](TInfoForm& f) { pressKey(&f, Qt::Key_Escape); }, TInfoForm::ResultOk},
        {"close, hidden box ticked", false, true, [](TInfoForm& f) { f.BitBtn1()->click(); }, TInfoForm::ResultCancel},
        {"close, box not ticked", true, false, [](TInfoForm& f) { f.close(); }, TInfoForm::ResultCancel},
    };
    for (const Case& c : cases) {
        TInfoForm form;
        // The form is told that it runs modally but is opened with show, so the loop can act on it
        // without a nested event loop.
        form.SetModalRun(true);
        form.ShowStoredProblemsMenu(true);
        form.CheckBox1()->setVisible(c.checkBoxShown);
        form.CheckBox1()->setChecked(c.checked);
        form.show();
        c.leave(form);
        EXPECT_EQ(form.result(), c.result) << c.name;
        EXPECT_FALSE(form.isVisible()) << c.name;
    }
}

TEST(InfoWindow, AModelessWindowHidesOrGoesAndIgnoresTheStoredProblemItems)
{
    // The QPointer turns null when the window is deleted, which tells hiding and deleting apart.
    QPointer<TInfoForm> kept = new TInfoForm();
    kept->show();
    menuItem(*kept, "Zeigen")->trigger();
    EXPECT_TRUE(kept->isVisible()) << "no effect in a modeless window";
    kept->close();
    // Carries out any deferred deletion first, since otherwise a window about to be deleted would
    // still look alive.
    deletePendingObjects();
    ASSERT_FALSE(kept.isNull()) << "HideOnClose only hides";
    EXPECT_FALSE(kept->isVisible());

    // Set while the window is hidden, because the position is taken when it is shown: one pixel
    // below 200 gives 201.
    viewServices().mainPlanWindowBottom = 200;
    kept->show();
    EXPECT_EQ(kept->pos(), QPoint(1, 201)) << "shown again below the main plan window";
    kept->HideOnClose = false;
    kept->close();
    deletePendingObjects();
    EXPECT_TRUE(kept.isNull());
    ResetViewServices();
}

TEST(InfoWindow, SavingWritesEveryLineAndCancelWritesNothing)
{
    TempDir dir;
    struct Case {
        std::vector<std::string> lines;
        bool accept;
        // Every line ends in CR LF, the last one too, so the empty third line adds a second line
        // end. An empty list writes an empty file, which differs from cancelling, where the old
        // content stays.
        std::string file;
    } cases[] = {
        {kLines, true, "Zeile 1\r\nPr\xFC" "fung\r\n\r\n"},
        {{}, true, ""},
        {kLines, false, "unchanged"},
    };
    for (const Case& c : cases) {
        const auto path = dir / "protokoll.txt";
        // Written anew for each case, so that "unchanged" proves nothing was saved.
        writeFile(path, "unchanged");
        TInfoForm form;
        form.SetLines(c.lines);
        ScriptedDialogs dialogs;
        dialogs.answerModal("Protokollsave", [&](void* w) {
            auto& dialog = *static_cast<QFileDialog*>(w);
            EXPECT_EQ(dialog.defaultSuffix(), "txt");
            EXPECT_EQ(dialog.nameFilters(), QStringList{"Textdatei(*.txt)"});
            if (!c.accept)
                return int(QDialog::Rejected);
            dialog.selectFile(QString::fromStdString(path.string()));
            return int(QDialog::Accepted);
        });
        menuItem(form, "Speichern")->trigger();
        EXPECT_EQ(readFile(path), c.file);
    }
}

// "Speichern" opens beside the open plan, and a second list goes where the first went.
TEST(InfoWindow, SavingStartsBesideThePlanAndThenWhereTheLastListWent)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "schule");
    std::filesystem::create_directories(dir / "listen");
    writeFile(dir / "schule" / "Schule.BAL", "plan");
    const ProgramSettings saved = programState().Settings;
    programState().Settings.aktplan = SettingsTextFromPath(dir / "schule" / "Schule.BAL");
    // A folder remembered from an earlier save would take precedence over the plan's folder.
    ForgetDialogFolders();
    std::vector<std::filesystem::path> shown;
    for (const char* name : {"eins.txt", "zwei.txt"}) {
        // A new form in each round shows that the last folder is remembered outside the window.
        TInfoForm form;
        form.SetLines(kLines);
        ScriptedDialogs dialogs;
        dialogs.answerModal("Protokollsave", [&](void* w) {
            auto& dialog = *static_cast<QFileDialog*>(w);
            shown.emplace_back(dialog.directory().absolutePath().toStdString());
            dialog.selectFile(QString::fromStdString((dir / "listen" / name).string()));
            return int(QDialog::Accepted);
        });
        menuItem(form, "Speichern")->trigger();
    }
    ASSERT_EQ(shown.size(), 2u);
    // Both sides are resolved first, since the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(std::filesystem::canonical(shown[0]), std::filesystem::canonical(dir / "schule"));
    EXPECT_EQ(std::filesystem::canonical(shown[1]), std::filesystem::canonical(dir / "listen"));
    ForgetDialogFolders();
    programState().Settings = saved;
}

TEST(InfoWindow, AFailedSaveIsReported)
{
    TempDir dir;
    const auto path = dir / "protokoll.txt";
    writeFile(path, "unchanged");
    TInfoForm form;
    form.SetLines(kLines);
    ScriptedDialogs dialogs;
    dialogs.answerModal("Protokollsave", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(path.string()));
        return int(QDialog::Accepted);
    });
    // The second answer is for the error message, which gives the file name and the reason with a
    // carriage return between them.
    dialogs.answer(platform::Button::Ok, "protokoll.txt konnte nicht gespeichert werden:\rKein Platz mehr");
    // Set up after the file has been prepared, so that the failure hits the save and not the
    // preparation.
    testing_support::FailingFileSteps fullDisk(1);
    menuItem(form, "Speichern")->trigger();
    EXPECT_EQ(readFile(path), "unchanged");
    EXPECT_EQ(form.Lines(), kLines) << "the lines stay for another try";
}

TEST(InfoWindow, CopyingPutsTheSameTextOnTheClipboardEachTimeAndPrintingHandsTheLinesOn)
{
    TInfoForm form;
    form.SetLines(kLines);
    const QString copy = QStringLiteral("In die  Zwischenablage kopieren");
    // The second round shows that copying replaces the text and does not add to it.
    for (int i = 0; i < 2; ++i) {
        menuItem(form, copy)->trigger();
        EXPECT_EQ(platform::clipboardText(), "Zeile 1\r\nPr\xFC" "fung\r\n\r\n");
    }
    form.SetLines({});
    menuItem(form, copy)->trigger();
    EXPECT_EQ(platform::clipboardText(), "");

    // Without a printer installed the command is there but off.
    EXPECT_FALSE(menuItem(form, "Drucken")->isEnabled());
    std::vector<std::string> printed;
    // The handler is in place before the second form is created, and its print command is enabled.
    viewServices().printProtocol = [&](const std::vector<std::string>& lines) { printed = lines; };
    TInfoForm printing;
    printing.SetLines(kLines);
    ASSERT_TRUE(menuItem(printing, "Drucken")->isEnabled());
    menuItem(printing, "Drucken")->trigger();
    EXPECT_EQ(printed, kLines);
    // The handler refers to the local variable printed, so it must be gone before the test
    // returns.
    ResetViewServices();
}
