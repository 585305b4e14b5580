/*
 * Runs the Dremola2 main window through whole working sessions on temporary copies of the example
 * data and checks what the user sees and what ends up on disk. A test usually scripts the expected
 * dialogs, opens a window with a session number, triggers its actions, closes it and then reads
 * the day files, the settings file and the lock file status.txt. Several windows may share one
 * folder and one fake clock; time passes only when a test advances that clock and calls
 * LockTimerTick. Dialog answers have to be queued before the step that raises them. A few tests
 * replace process-wide state such as the credential store, the browser launcher or the program
 * folder, and put it back at their end.
 */
#include "substui/qt_substitution_main_window.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/scrambler.h"
#include "platform/credential_store.h"
#include "platform/files.h"
#include "plandata/entity_kinds.h"
#include "printing/print_menu.h"
#include "substdata/extra_work.h"
#include "substdialogs/qt_extra_work_page.h"
#include "substdata/timetables.h"
#include "planviews/qt_manual_window.h"
#include "substdata/day_records.h"
#include "substui/qt_dremola2_program.h"
#include "platform/qt_locale.h"

#include "platform/project_version.h"
#include "support/failing_file_steps.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QTimer>
#include <QPushButton>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QDialog>
#include <QScreen>
#include <functional>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder and its own clock. Windows opened by a test are locals
// of the test body, so they are destroyed before these members and can use the folder path and the
// clock pointer for their whole life.
class MainWindow : public ::testing::Test {
protected:
    // The folder member is declared further down, but members are constructed before the
    // constructor body runs, so its path already exists here.
    MainWindow() { CopyExampleData(folder.path()); }
    // Starts a window the way a workstation would. The session number tells workstations on the
    // same folder apart, and the date is fixed to Monday, 14 December 2026, the day the example
    // files are checked for. RunStartStep may already ask questions, so a test that expects any
    // must have its ScriptedDialogs in place before calling this.
    std::unique_ptr<TDremola2Haupt> open(std::int32_t session)
    {
        auto form = std::make_unique<TDremola2Haupt>(folder.path(),
                                                     EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock, session));
        form->RunStartStep();
        form->show();
        // Lets Qt deliver the pending show and layout events; without this, checks with
        // isVisible() or on geometry could see a window that is not laid out yet.
        QApplication::processEvents();
        return form;
    }
    // The enabled state of each entry of a menu bar, by its text.
    static std::map<QString, bool> entries(QMenuBar* bar)
    {
        // Only the direct entries of each top-level menu are recorded; a submenu appears as one
        // entry and its children are not visited. The keys are the raw texts with their
        // ampersands, so "&Warnungen" and "Warnungen" are different keys. If two menus hold the
        // same text, the later one overwrites the earlier. The result is a snapshot, so it has to
        // be taken again after a state change.
        std::map<QString, bool> found;
        for (QAction* menu : bar->actions())
            if (menu->menu())
                for (QAction* action : menu->menu()->actions())
                    if (!action->isSeparator())
                        found[action->text()] = action->isEnabled();
        return found;
    }

    testing_support::TempDir folder;
    // Passed by pointer to the environment of each window, so raising clock.second moves time for
    // all windows of the test at once, without waiting.
    LockTime clock{46000, 30000};
};

} // namespace

TEST_F(MainWindow, TheStartedProgramShowsTheDayAndMayWrite)
{
    auto form = open(1);
    EXPECT_TRUE(form->fullMenu()->isVisible());
    EXPECT_FALSE(form->startMenu()->isVisible());
    EXPECT_TRUE(form->pages()->isVisible());
    EXPECT_FALSE(form->readOnlyPanel()->isVisible());
    EXPECT_TRUE(form->saveAllAction()->isEnabled());
    // The title holds an umlaut, and the source literal is UTF-8, hence fromUtf8. Only the
    // beginning is compared, because the part in the brackets is not the concern here.
    EXPECT_TRUE(form->windowTitle().startsWith(QString::fromUtf8("Vertretungsplan für Mo 14.12.26 (")));
    const auto menu = entries(form->fullMenu());
    for (const char* text : {"Stunden&tausch", "Verlegungs&ketten", "&Diagnose", "&Warnungen", "HTML-Export / FTP-Transfer",
                             "Mailversand", "Druckformatassistent"}) {
        // The count is asserted first, because map::at throws on a missing key and would end the
        // test without saying which text was absent.
        ASSERT_TRUE(menu.count(QString::fromUtf8(text))) << text;
        EXPECT_TRUE(menu.at(QString::fromUtf8(text))) << text;
    }
    // The backup commands; closing a sandbox only while one is open.
    for (const char* text : {"Neues Schuljahr", "Schuljahr/Stundenplanorganisation", "Stundenplanwechsel",
                             "Sicherung zum Export", "Sicherung importieren", "&Einstellungen",
                             "Wunschliste",
                             "Sicherung in separaten Ordner importieren (Sandkasten)"}) {
        ASSERT_TRUE(menu.count(QString::fromUtf8(text))) << text;
        EXPECT_TRUE(menu.at(QString::fromUtf8(text))) << text;
    }
    // The counterpart of the enabled import into a sandbox above: no sandbox is open after a
    // normal start, so there is nothing to close.
    EXPECT_FALSE(menu.at(QString::fromUtf8("Sandkasten schließen")));
    EXPECT_TRUE(menu.at(QStringLiteral("&Beenden")));

    // The picture is written to the build folder for people to look at; the test itself only
    // requires that composing and saving it succeed.
    const QImage picture = ComposeDremola2Screenshot(*form);
    EXPECT_TRUE(picture.save(QString::fromStdString(testing_support::buildDir() + "/dremola2_start.png"), "PNG"));
    form->close();
    // A regular close gives up the lock by deleting status.txt, so the next workstation can write
    // at once.
    EXPECT_FALSE(fs::exists(folder / "daten" / "status.txt"));
}

TEST_F(MainWindow, AScrambledFtpPasswordLeavesTheSettingsFileAtStartForTheKeychain)
{
    platform::MemoryCredentialStore keychain;
    // The store is process-wide. The pointer handed in refers to a local object, so the previous
    // store is put back at the end of the test, before the local one goes out of scope.
    platform::CredentialStore* previous = platform::setCredentialStore(&keychain);
    const fs::path ini = folder / "vertret0.ini";
    {
        tnewinifile settings(ini);
        settings.WriteString("Export1", "Hostname", "ftp.schule.test");
        settings.WriteString("Export1", "Username", "web");
        // The password is stored in its scrambled form, while the keychain is later expected to
        // hold the plain text "alt-geheim": the start has to unscramble it before moving it.
        settings.WriteString("Export1", "Passwort", ScrambleText(1, 0, "alt-geheim"));
    }
    // No Save() was called in the block above, so this confirms that the settings object had
    // written its values by the time it went out of scope. Without the check, the later "no
    // password in the file" could pass for the wrong reason.
    ASSERT_NE(testing_support::readFile(ini).find("Passwort="), std::string::npos);
    {
        auto form = open(1);
        EXPECT_EQ(testing_support::readFile(ini).find("Passwort="), std::string::npos) << "still in the file after the start";
        // The key is built from user, host and port. The settings above name no port, so the 21 at
        // the end is the standard FTP port filled in as the default.
        EXPECT_EQ(keychain.read("ftp:web@ftp.schule.test:21"), std::optional<std::string>("alt-geheim"));
        form->close();
    }
    // Checked again after closing, because a close can write the settings file once more and must
    // not bring the password back.
    EXPECT_EQ(testing_support::readFile(ini).find("Passwort="), std::string::npos);
    platform::setCredentialStore(previous);
}

TEST_F(MainWindow, ASecondWindowOnTheFolderIsReadOnlyUntilItTakesOver)
{
    // The order matters: the first window to start takes the lock, and the second finds it held
    // and opens read-only.
    auto first = open(1);
    auto second = open(2);
    EXPECT_TRUE(second->readOnlyPanel()->isVisible());
    EXPECT_TRUE(second->readOnlyPanel()->toPlainText().startsWith(
        QStringLiteral("Die Vertretungsdaten werden gerade von einem anderen Benutzer bearbeitet.")));
    EXPECT_FALSE(second->saveAllAction()->isEnabled());
    QImage picture = ComposeDremola2Screenshot(*second);
    EXPECT_TRUE(picture.save(QString::fromStdString(testing_support::buildDir() + "/dremola2_read_only.png"), "PNG"));

    // The first one stops beating: four ticks later the second one writes.
    for (int tick = 0; tick < 4; ++tick) {
        clock.second += kLockHeartbeatSeconds;
        second->LockTimerTick();
    }
    QApplication::processEvents();
    EXPECT_FALSE(second->readOnlyPanel()->isVisible());
    EXPECT_TRUE(second->saveAllAction()->isEnabled());
    testing_support::ScriptedDialogs dialogs;
    // Queued only now, because the first window learns about the takeover at its own next tick and
    // reports it in a message box during that call.
    dialogs.answer(platform::Button::Ok, "Ein anderer Benutzer greift auf die gleichen Daten zu!");
    first->LockTimerTick();
    EXPECT_TRUE(first->readOnlyPanel()->isVisible());
    EXPECT_FALSE(first->saveAllAction()->isEnabled());
    first->close();
    // The window that lost the lock must leave status.txt alone when it closes, since the file now
    // belongs to the second one. Only the close of the second removes it.
    EXPECT_TRUE(fs::exists(folder / "daten" / "status.txt"));
    second->close();
    EXPECT_FALSE(fs::exists(folder / "daten" / "status.txt"));
}

TEST_F(MainWindow, AMissingDataFolderIsNeverCreatedAndTheOptionsAreOffered)
{
    // One combination of settings, answer and existing folders. The configured data folder
    // "fehlt/" is missing in all of them; only the row with the flag set, the answer Yes and an
    // existing backup folder ends up able to write.
    struct Case {
        const char* name;
        bool backupFlag;
        platform::Button answer; // to the question for the backup folder, when it is asked
        bool backupThere;
        bool writes;             // the run ends up owning a folder
    };
    const Case cases[] = {
        {"without backup folder", false, platform::Button::No, false, false},
        {"backup folder declined", true, platform::Button::No, true, false},
        {"backup folder missing too", true, platform::Button::Yes, false, false},
        {"backup folder taken", true, platform::Button::Yes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        CopyExampleData(dir.path());
        // The backup folder is a full copy of the data folder, so a day can really be read from it
        // when the planner accepts it.
        if (c.backupThere)
            fs::copy(dir / "daten", dir / "sicherung", fs::copy_options::recursive);
        {
            // The block closes the settings object before the window starts and reads the same
            // file.
            tnewinifile ini(dir / "vertret0.ini");
            ini.WriteString("Optionen", "vtpfad", "fehlt/");
            ini.WriteBool("Optionen", "Mitsicherung", c.backupFlag);
            ini.WriteString("Optionen", "vtpfadsic", "sicherung/");
            ASSERT_TRUE(ini.Save());
        }
        testing_support::ScriptedDialogs dialogs;
        // The question about the backup folder belongs only to runs with backups switched on. In
        // the third row the answer is Yes, but the folder is missing, so the run still ends in the
        // options dialog below.
        if (c.backupFlag)
            dialogs.answer(c.answer, "Soll der bisherige Sicherungspfad");
        // When no usable folder results, the options window is offered and is cancelled here. The
        // run then goes on without any data folder, which is the state the later checks look at.
        if (!c.writes)
            dialogs.answerModal("TOptionen", [](void*) { return int(QDialog::Rejected); });
        auto form = std::make_unique<TDremola2Haupt>(dir.path(), EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 1));
        form->RunStartStep();
        // Nothing may be left in the queue: an unused answer means an expected dialog did not come
        // up. The transcript shows what was asked instead.
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        // The heartbeat writes the lock file, so two further ticks check that it does not create
        // the missing folder on its way either.
        for (int tick = 0; tick < 2; ++tick) {
            clock.second += kLockHeartbeatSeconds;
            form->LockTimerTick();
        }
        EXPECT_FALSE(fs::exists(dir / "fehlt")) << "the data folder is not made";
        EXPECT_EQ(form->saveAllAction()->isEnabled(), c.writes);
        // This window is never shown, so isVisible() would be false whatever the panel's state.
        // isVisibleTo asks whether the panel would be visible if its window were.
        EXPECT_EQ(form->readOnlyPanel()->isVisibleTo(form.get()), !c.writes);
        if (c.writes) {
            EXPECT_TRUE(fs::exists(dir / "sicherung" / "status.txt"));
            // The pointer is asserted before it is used in the next line; a null day would
            // otherwise crash the test program.
            ASSERT_NE(form->session().openDay(), nullptr);
            EXPECT_GT(form->session().openDay()->EintragZahl, 0) << "the day is read from the backup folder";
        } else {
            EXPECT_TRUE(form->readOnlyPanel()->toPlainText().startsWith(
                QString::fromUtf8("Der angegebene Pfad für die Vertretungsdaten existiert nicht.")));
        }
        form->close();
        // Repeated after the close, because closing writes files as well and could have created
        // the folder then.
        EXPECT_FALSE(fs::exists(dir / "fehlt"));
    }
}

// A NUL byte in the line of the data folder: the program says so and asks for the folder; the
// program folder never becomes the data folder in its place.
TEST_F(MainWindow, AnUnreadableDataFolderSettingAsksForTheFolder)
{
    // Both ways out of the folder choice: picking the real data folder leads to a normal start,
    // cancelling it leads to a start without an open day.
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        testing_support::TempDir dir;
        CopyExampleData(dir.path());
        std::string text = testing_support::readFile(dir / "vertret0.ini");
        const std::size_t at = text.find("vtpfad=daten/");
        ASSERT_NE(at, std::string::npos);
        // The text "vtpfad=daten/" is 13 characters long and is replaced by 14, the extra one
        // being the NUL. The explicit length is needed, since a string built from the bare literal
        // would stop at the NUL and leave just "vtpfad=".
        text.replace(at, 13, std::string("vtpfad=\0daten/", 14));
        testing_support::writeFile(dir / "vertret0.ini", text);

        testing_support::ScriptedDialogs dialogs;
        // The damaged line is reported twice: first as an unreadable line with its number, then by
        // the name of the setting that was lost. Both boxes come before the folder choice.
        dialogs.answer(platform::Button::Ok, "unlesbare Zeilen (Zeile 2)");
        dialogs.answer(platform::Button::Ok, "Die Einstellung \"vtpfad\"");
        // The handler stands in for the user. It runs inside RunStartStep, so the captured loop
        // variable and folder are still alive, and its return value becomes the result of the
        // dialog.
        dialogs.answerModal("Ordnerauswahl", [&](void* window) {
            if (!chosen)
                return int(QDialog::Rejected);
            static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString((dir / "daten").string()));
            return int(QDialog::Accepted);
        });
        // A cancelled choice brings two more steps: a message that no folder was chosen, and then
        // the options window, which is rejected too.
        if (!chosen) {
            dialogs.answer(platform::Button::Ok, kNoDataFolderChosenText);
            dialogs.answerModal("TOptionen", [](void*) { return int(QDialog::Rejected); });
        }
        auto form = std::make_unique<TDremola2Haupt>(
            dir.path(), EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 1));
        form->RunStartStep();
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        // An open day exists exactly when a folder was chosen, and saving is available under the
        // same condition.
        EXPECT_EQ(form->session().openDay() != nullptr, chosen);
        EXPECT_EQ(form->saveAllAction()->isEnabled(), chosen);
        if (chosen) {
            EXPECT_GT(form->session().openDay()->EintragZahl, 0) << "the day of the data folder";
        }
        form->close();
        // The window is destroyed before the files are checked, so that anything written during
        // its destruction would be noticed as well.
        form.reset();
        // These are files that belong in a data folder. Finding one directly in the program folder
        // would mean that the program folder had silently been used in place of the unreadable
        // setting.
        for (const char* name : {"status.txt", "mehr.vt", "planinfo.vt", "mehrsic", "yv0141226.vt"})
            EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
}

// After the damaged data-folder setting the planner types the folder into the folder choice and
// presses Enter, or clicks its accept button: that folder is the one read and written, and the
// settings file keeps it.
TEST_F(MainWindow, TheFolderChosenForAnUnreadableDataFolderSettingIsReadWrittenAndKept)
{
    // The ways of entering a folder by hand: "relative" types just the name, which has to be
    // resolved against the folder the dialog opened in, and "byEnter" chooses between the Return
    // key and the accept button.
    struct Case {
        const char* what;
        bool relative;
        bool byEnter;
    };
    const Case cases[] = {
        {"the whole path typed and Enter", false, true},
        {"the name typed and Enter", true, true},
        {"the name typed and the accept button", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool byEnter = c.byEnter;
        testing_support::TempDir dir;
        // The folder choice opens in the program folder, as it does beside the program.
        platform::setProgramFolderForTests(dir.path());
        CopyExampleData(dir.path());
        std::string text = testing_support::readFile(dir / "vertret0.ini");
        const std::size_t at = text.find("vtpfad=daten/");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 13, std::string("vtpfad=\0daten/", 14));
        testing_support::writeFile(dir / "vertret0.ini", text);
        // Kept so that the end of the round can show that starting and closing left the day file
        // byte for byte as it was.
        const std::string dayBefore = testing_support::readFile(dir / "daten" / "yv0141226.vt");

        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "unlesbare Zeilen (Zeile 2)");
        dialogs.answer(platform::Button::Ok, "Die Einstellung \"vtpfad\"");
        dialogs.answerModal("Ordnerauswahl", [&](void* window) {
            auto* dialog = static_cast<QFileDialog*>(window);
            // exec() below blocks until the dialog closes, so the typing is queued first and runs
            // as soon as the dialog's own event loop turns. The dialog is also the context object,
            // which drops the call if the dialog is gone by then. The pointer is captured by
            // value, because the variable is local to this handler.
            QTimer::singleShot(0, dialog, [&, dialog] {
                // "fileNameEdit" and "buttonBox" are the object names inside Qt's own file dialog;
                // a native system dialog would have no such children.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(QString::fromStdString(c.relative ? std::string("daten") : (dir / "daten").string()));
                if (byEnter) {
                    // sendEvent handles the event before it returns and does not take ownership of
                    // it, so an event on the stack is right here; postEvent would need one from
                    // the heap.
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(name, &press);
                } else {
                    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                    ASSERT_NE(box, nullptr);
                    // The accept button has the role Open as long as the dialog is in its opening
                    // mode, and that is how it is found here.
                    QPushButton* accept = box->button(QDialogButtonBox::Open);
                    ASSERT_NE(accept, nullptr);
                    accept->click();
                }
                // If the typed folder was not accepted, the dialog is still open. Rejecting it
                // lets exec() return, so the test fails in the checks below and does not hang.
                if (dialog->isVisible())
                    dialog->reject();
            });
            // The dialog really runs here, where other handlers return a result at once, because
            // the point is how Qt treats the typed text and the key.
            return dialog->exec();
        });
        auto form = std::make_unique<TDremola2Haupt>(
            dir.path(), EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 1));
        form->RunStartStep();
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        // Appending an empty component adds a trailing separator. Path comparison goes by
        // elements, so "daten" and "daten/" are not equal, and the setting is kept with the
        // separator.
        EXPECT_EQ(form->session().context().Optionen.vtpfad, dir / "daten" / "");
        ASSERT_NE(form->session().openDay(), nullptr);
        EXPECT_GT(form->session().openDay()->EintragZahl, 0) << "the day of the chosen folder";
        EXPECT_TRUE(fs::exists(dir / "daten" / "status.txt"));
        form->close();
        form.reset();
        for (const char* name : {"status.txt", "mehr.vt", "planinfo.vt", "mehrsic", "yv0141226.vt"})
            EXPECT_FALSE(fs::exists(dir / name)) << name;
        EXPECT_EQ(testing_support::readFile(dir / "daten" / "yv0141226.vt"), dayBefore);
        const tnewinifile after(dir / "vertret0.ini");
        // The file keeps the short form relative to the program folder, even in the round where
        // the whole path was typed. The default "-" would show up if the key were missing.
        EXPECT_EQ(after.ReadString("Optionen", "vtpfad", "-"), "daten/");
        // The override is process-wide and names a folder that is deleted at the end of this
        // round, so it is taken back first.
        platform::setProgramFolderForTests({});
    }
}

// The folder choice accepted where it opened, in the program folder: that folder holds no data,
// so the planner is asked before it becomes the data folder; on No he chooses again.
TEST_F(MainWindow, AFolderWithoutDataIsConfirmedBeforeItBecomesTheDataFolder)
{
    testing_support::TempDir dir;
    CopyExampleData(dir.path());
    std::string text = testing_support::readFile(dir / "vertret0.ini");
    const std::size_t at = text.find("vtpfad=daten/");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 13, std::string("vtpfad=\0daten/", 14));
    testing_support::writeFile(dir / "vertret0.ini", text);

    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "unlesbare Zeilen (Zeile 2)");
    dialogs.answer(platform::Button::Ok, "Die Einstellung \"vtpfad\"");
    // Returns a handler that holds its own copy of the path. It is called long after pick has
    // returned, so capturing the parameter by reference would leave it dangling.
    auto pick = [](const fs::path& folder) {
        return [folder](void* window) {
            static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(folder.string()));
            return int(QDialog::Accepted);
        };
    };
    // Both handlers carry the same dialog name and are used in the order queued: the first choice
    // is the program folder, the No sends the planner back, and the second choice is the real data
    // folder.
    dialogs.answerModal("Ordnerauswahl", pick(dir.path()));
    dialogs.answer(platform::Button::No, "liegen keine Vertretungsdaten.");
    dialogs.answerModal("Ordnerauswahl", pick(dir / "daten"));
    auto form = std::make_unique<TDremola2Haupt>(
        dir.path(), EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 1));
    form->RunStartStep();
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    EXPECT_EQ(form->session().context().Optionen.vtpfad, dir / "daten" / "");
    ASSERT_NE(form->session().openDay(), nullptr);
    EXPECT_GT(form->session().openDay()->EintragZahl, 0) << "the day of the data folder";
    form->close();
    form.reset();
    // The refused folder must show no trace of having been tried, above all no lock file.
    EXPECT_FALSE(fs::exists(dir / "status.txt"));
    EXPECT_EQ(tnewinifile(dir / "vertret0.ini").ReadString("Optionen", "vtpfad", "-"), "daten/");
}

// A start whose plan file was moved: the planner is told and picks the file where it lies now;
// the day opens with that timetable and the settings file keeps its new place. Cancelling the
// choice leaves the timetable named as it was.
TEST_F(MainWindow, AMovedPlanFileIsAskedForAtTheStartAndTheChosenOneIsUsed)
{
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        testing_support::TempDir dir;
        CopyExampleData(dir.path());
        fs::create_directory(dir / "plaene");
        // The file is moved, not copied, so the name in the settings points to nothing while the
        // same timetable lies one folder deeper.
        fs::rename(dir / "Lindenpark.BAL", dir / "plaene" / "Lindenpark.BAL");

        testing_support::ScriptedDialogs dialogs;
        // Message texts are compared as single-byte strings, where \xE4 is an a-umlaut and \xFC a
        // u-umlaut. Texts taken from Qt widgets are compared as UTF-8 or QString instead.
        dialogs.answer(platform::Button::Ok, " wurde nicht gefunden. W\xE4hlen Sie daf\xFCr einen Ersatzstundenplan aus.");
        QString startedWith;
        dialogs.answerModal("Stundenplanwahl", [&](void* window) {
            auto* dialog = static_cast<QFileDialog*>(window);
            // Records which file the dialog proposes; value(0) gives an empty string if nothing is
            // selected, so an empty list shows up in the check below and does not crash. The check
            // sits outside the handler, after the start has finished.
            startedWith = dialog->selectedFiles().value(0);
            if (!chosen)
                return int(QDialog::Rejected);
            dialog->selectFile(QString::fromStdString((dir / "plaene" / "Lindenpark.BAL").string()));
            return int(QDialog::Accepted);
        });
        // The literal is split after \xF6 because a hex escape takes as many hex digits as follow;
        // in one piece the two letters f of the next syllable would be read as part of the number.
        if (!chosen)
            dialogs.answer(platform::Button::Ok, "Lindenpark.BAL konnte nicht ge\xF6" "ffnet werden.");
        auto form = std::make_unique<TDremola2Haupt>(
            dir.path(), EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 1));
        form->RunStartStep();
        EXPECT_TRUE(startedWith.endsWith(QStringLiteral("Lindenpark.BAL"))) << startedWith.toStdString();
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        EXPECT_EQ(form->session().openDay() != nullptr, chosen);
        if (chosen) {
            // Both pointers are checked in turn: the day must be open, and it must be tied to the
            // timetable that was picked, since a day without its plan would not prove that the
            // chosen file was read.
            ASSERT_NE(form->session().openDay(), nullptr);
            EXPECT_NE(form->session().openDay()->Plan, nullptr);
            EXPECT_GT(form->session().openDay()->EintragZahl, 2) << "the day of the example school";
        }
        form->close();
        form.reset();
        const tnewinifile after(dir / "vertret0.ini");
        // The chosen file is stored relative to the program folder with a forward slash. After a
        // cancel the old name stays, so the next start can ask again once the file is back.
        EXPECT_EQ(after.ReadString("Stundenplaene", "0", ""), chosen ? "plaene/Lindenpark.BAL" : "Lindenpark.BAL");
        EXPECT_FALSE(fs::exists(dir / "Lindenpark.BAL"));
    }
}

// A plan file that another program overwrote (here with a web page) is named as damaged with
// its cause, and the planner picks a sound copy: the day opens with it and the settings file
// keeps it. Cancelling leaves the timetable named as it was, and the start says it was not read.
TEST_F(MainWindow, ADamagedPlanFileIsAskedForAtTheStartAndTheChosenOneIsUsed)
{
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        testing_support::TempDir dir;
        CopyExampleData(dir.path());
        fs::create_directory(dir / "plaene");
        // The sound copy has to be made before the next line overwrites the file in its usual
        // place.
        fs::copy_file(dir / "Lindenpark.BAL", dir / "plaene" / "Lindenpark.BAL");
        testing_support::writeFile(dir / "Lindenpark.BAL", "<!DOCTYPE html>\n<html><body>Stundenplan</body></html>\n");

        testing_support::ScriptedDialogs dialogs;
        // The file exists but fails at its first line, so the message names the damage and its
        // cause, where a missing file would be reported as not found.
        dialogs.answer(platform::Button::Ok, "ist defekt. Ihre erste Zeile ist nicht die Kopfzeile einer Stundenplandatei");
        dialogs.answerModal("Stundenplanwahl", [&](void* window) {
            auto* dialog = static_cast<QFileDialog*>(window);
            if (!chosen)
                return int(QDialog::Rejected);
            dialog->selectFile(QString::fromStdString((dir / "plaene" / "Lindenpark.BAL").string()));
            return int(QDialog::Accepted);
        });
        if (!chosen)
            dialogs.answer(platform::Button::Ok, "Lindenpark.BAL konnte nicht ge\xF6" "ffnet werden.");
        auto form = std::make_unique<TDremola2Haupt>(
            dir.path(), EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, 1));
        form->RunStartStep();
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        EXPECT_EQ(form->session().openDay() != nullptr, chosen);
        if (chosen) {
            ASSERT_NE(form->session().openDay(), nullptr);
            EXPECT_NE(form->session().openDay()->Plan, nullptr);
            EXPECT_GT(form->session().openDay()->EintragZahl, 2) << "the day of the example school";
        }
        form->close();
        form.reset();
        const tnewinifile after(dir / "vertret0.ini");
        // A cancel leaves the old entry in the settings, even though the file behind it is
        // damaged; only an actual choice replaces it.
        EXPECT_EQ(after.ReadString("Stundenplaene", "0", ""), chosen ? "plaene/Lindenpark.BAL" : "Lindenpark.BAL");
    }
}

TEST_F(MainWindow, AFullDiskUnderTheLockFileIsNamedInThePanelUntilTheHeartbeatWritesItAgain)
{
    auto form = open(1);
    // The lock was written normally at the start, before the disk fills up, so the panel must
    // still be hidden. Otherwise its later appearance would prove nothing.
    ASSERT_FALSE(form->readOnlyPanel()->isVisibleTo(form.get()));
    bool full = true;
    // The predicate decides by file name which writes fail. It tests the beginning of the name, so
    // names that add a suffix to status.txt fail too, while other files can still be written. The
    // flag is captured by reference, which lets the test free the disk later by setting it to
    // false.
    testing_support::FullDiskSteps disk([&full](const std::string& name) { return full && name.starts_with("status.txt"); });
    clock.second += kLockHeartbeatSeconds;
    form->LockTimerTick();
    EXPECT_TRUE(form->readOnlyPanel()->isVisibleTo(form.get()));
    const QString panel = form->readOnlyPanel()->toPlainText();
    EXPECT_TRUE(panel.contains(QString::fromUtf8("Kein Platz mehr auf dem Datenträger"))) << panel.toStdString();
    EXPECT_TRUE(panel.contains(QString::fromUtf8("Ihre Änderungen bleiben erhalten"))) << panel.toStdString();
    // A full disk is a cause the program recognises, so the panel must name it and give the
    // matching advice, not fall back to the text for unknown problems.
    EXPECT_FALSE(panel.contains(QStringLiteral("Unbekanntes Problem"))) << "the cause is known" << panel.toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral("Geben Sie auf dem Laufwerk der Vertretungsdaten Platz frei.")))
        << panel.toStdString();
    EXPECT_FALSE(form->saveAllAction()->isEnabled());

    // One successful heartbeat is enough to recover: the panel goes and saving comes back without
    // a restart.
    full = false;
    clock.second += kLockHeartbeatSeconds;
    form->LockTimerTick();
    EXPECT_FALSE(form->readOnlyPanel()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->saveAllAction()->isEnabled());
    form->close();
}

TEST_F(MainWindow, ClosingWhileTheOwnLockFileCannotBeWrittenAsksBeforeTheEditsGo)
{
    auto form = open(1);
    const fs::path day = folder / "daten" / "yv0141226.vt";
    form->pages()->setCurrentIndex(MainPage::FreeText);
    // This makes the day count as edited. Without an edit there would be nothing to lose, and
    // closing would have no reason to ask.
    form->freeTextEdit()->setPlainText(QStringLiteral("Aushang am Montag"));
    testing_support::FullDiskSteps disk([](const std::string& name) { return name.starts_with("status.txt"); });
    clock.second += kLockHeartbeatSeconds;
    form->LockTimerTick();
    // A failed write of the lock file is not a takeover: the window still counts as the owner. The
    // questions below are meant for this state and not for a window that another user has
    // displaced.
    ASSERT_TRUE(form->session().lock().keepsOwnership());
    testing_support::ScriptedDialogs dialogs;
    // The refusal of another folder leads to the second question, whether to quit without saving.
    // Only the Yes there lets the window close.
    dialogs.answer(platform::Button::No, "Wollen Sie die Speicherung auf einem anderen Pfad versuchen?");
    dialogs.answer(platform::Button::Yes, "Wollen Sie Dremola2 beenden, ohne zu speichern?");
    form->close();
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    // The count guards against extra boxes, and the first message must carry the cause, so the
    // planner knows why the edits could not be written before deciding.
    ASSERT_EQ(dialogs.messages().size(), 2u) << dialogs.transcript();
    EXPECT_NE(dialogs.messages()[0].text.find("Kein Platz mehr auf dem Datentr\xE4ger"), std::string::npos)
        << dialogs.messages()[0].text;
    EXPECT_EQ(testing_support::readFile(day).find("Aushang am Montag"), std::string::npos) << "quit without saving";
}

// A workstation that works read-only beside another one cannot save its edits in the folder:
// quitting says so and offers another folder; a day only looked at asks nothing.
TEST_F(MainWindow, QuittingAReadOnlyWorkstationWithEditsSaysTheyCannotBeSavedAndOffersAnotherFolder)
{
    enum class Answer { NothingTyped, QuitWithoutSaving, AnotherFolder };
    // "questions" counts message boxes only. Giving up takes two, the offer of another folder and
    // the confirmation to quit; saving elsewhere takes one, because the folder choice is a modal
    // window and is not counted as a message.
    struct Case {
        const char* what;
        Answer answer;
        std::size_t questions;
    };
    const Case cases[] = {
        {"a day only looked at", Answer::NothingTyped, 0},
        {"edits given up", Answer::QuitWithoutSaving, 2},
        {"edits saved in another folder", Answer::AnotherFolder, 1},
    };
    const std::string refusal = "da ein anderer Benutzer gegenw\xE4rtig die Schreibrechte besitzt.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        CopyExampleData(dir.path());
        // Starts a window without showing it, which is enough here since the test works on the
        // session and on files. The first call takes the lock and the second therefore opens
        // read-only.
        const auto start = [&](std::int32_t session) {
            auto form = std::make_unique<TDremola2Haupt>(dir.path(),
                                                         EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, session));
            form->RunStartStep();
            return form;
        };
        auto owner = start(1);
        auto second = start(2);
        ASSERT_EQ(second->session().lock().state(), LockState::ReadOnly);
        const fs::path file = dir / "daten" / "yv0141226.vt";
        const std::string before = testing_support::readFile(file);
        // The owner is not ticked and the clock does not move during the round, so its lock file
        // has to stay identical; any difference would come from the read-only window.
        const std::string lock = testing_support::readFile(dir / "daten" / "status.txt");
        const fs::path other = dir / "anderswo";
        fs::create_directory(other);
        second->pages()->setCurrentIndex(MainPage::FreeText);
        // Going one day ahead and back ends on the same day again. Merely visiting days must not
        // count as an edit, which the first case shows by closing without a question.
        second->nextDayAction()->trigger();
        second->previousDayAction()->trigger();
        if (c.answer != Answer::NothingTyped)
            second->freeTextEdit()->setPlainText(QStringLiteral("nur am zweiten Platz"));

        testing_support::ScriptedDialogs dialogs;
        if (c.answer == Answer::QuitWithoutSaving) {
            dialogs.answer(platform::Button::No, "Wollen Sie die Speicherung auf einem anderen Pfad versuchen?");
            dialogs.answer(platform::Button::Yes, "Wollen Sie Dremola2 beenden, ohne zu speichern?");
        } else if (c.answer == Answer::AnotherFolder) {
            dialogs.answer(platform::Button::Yes, "Wollen Sie die Speicherung auf einem anderen Pfad versuchen?");
            dialogs.answerModal("Ordnerauswahl", [&](void* window) {
                static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(other.string()));
                return int(QDialog::Accepted);
            });
        }
        second->close();
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        ASSERT_EQ(dialogs.messages().size(), c.questions) << dialogs.transcript();
        if (c.questions > 0) {
            const std::string& first = dialogs.messages()[0].text;
            // The first message has to give both parts: that another user holds the write
            // permission, and that the edits cannot be saved here.
            EXPECT_NE(first.find(refusal), std::string::npos) << first;
            EXPECT_NE(first.find(kEditsNotSavableHereText), std::string::npos) << first;
        }
        // The owner's folder and lock stay as they were.
        EXPECT_EQ(testing_support::readFile(file), before);
        EXPECT_EQ(testing_support::readFile(dir / "daten" / "status.txt"), lock);
        // The new folder receives the day file only when it was chosen and accepted; giving up
        // must not leave anything there.
        EXPECT_EQ(fs::exists(other / "yv0141226.vt"), c.answer == Answer::AnotherFolder);
        if (c.answer == Answer::AnotherFolder) {
            EXPECT_NE(testing_support::readFile(other / "yv0141226.vt").find("nur am zweiten Platz"), std::string::npos);
            EXPECT_FALSE(fs::exists(other / "status.txt")) << "the lock of the other folder went with the run";
        }
        owner->close();
    }
}

TEST_F(MainWindow, WhileReadOnlyTheCommandsThatRewriteTheDataAreDisabledWithSavingAll)
{
    auto first = open(1);
    auto second = open(2);
    const char* const writing[] = {"Alles &speichern", "Neues Schuljahr", "Schuljahr/Stundenplanorganisation",
                                   "Stundenplanwechsel", "Sicherung importieren"};
    // Reads the menu afresh at each call, since entries() returns a snapshot and the enabled
    // states change when the lock changes hands.
    const auto full = [&](TDremola2Haupt& form) { return entries(form.fullMenu()); };
    for (const char* text : writing) {
        EXPECT_TRUE(full(*first).at(QString::fromUtf8(text))) << text;
        EXPECT_FALSE(full(*second).at(QString::fromUtf8(text))) << text;
    }
    // The start menu is a second menu bar with its own actions and slightly different texts, such
    // as "&Neues Schuljahr" with an ampersand, so it is checked separately. A data-changing
    // command left enabled there would go around the block.
    const auto start = entries(second->startMenu());
    for (const char* text : {"&Neues Schuljahr", "Schuljahr/Stundenplanorganisation", "Sicherung importieren"})
        EXPECT_FALSE(start.at(QString::fromUtf8(text))) << text;
    // Commands that only read stay.
    EXPECT_TRUE(full(*second).at(QStringLiteral("Sicherung zum Export")));

    // The first one stops beating; once the second one writes, the commands come back.
    for (int tick = 0; tick < 4; ++tick) {
        clock.second += kLockHeartbeatSeconds;
        second->LockTimerTick();
    }
    for (const char* text : writing)
        EXPECT_TRUE(full(*second).at(QString::fromUtf8(text))) << text;
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Ein anderer Benutzer greift auf die gleichen Daten zu!");
    // The first window notices at its own tick that it no longer owns the folder; from then on the
    // same commands are disabled on its side.
    first->LockTimerTick();
    for (const char* text : writing)
        EXPECT_FALSE(full(*first).at(QString::fromUtf8(text))) << text;
    first->close();
    second->close();
}

TEST_F(MainWindow, ADayOnlyLookedAtIsNotRewrittenBySavingAll)
{
    // The file of Wednesday the 16th, two days after the start day, which explains the two steps
    // forward below.
    const fs::path file = folder / "daten" / "yv0161226.vt";
    const std::string before = testing_support::readFile(file);
    // Each round enters the day with a different page in front, because pages may fill in or tidy
    // up rows when they are shown or left.
    for (int page : {MainPage::Absences, MainPage::Substitutions, MainPage::FreeText}) {
        SCOPED_TRACE(page);
        auto form = open(1);
        form->pages()->setCurrentIndex(page);
        form->nextDayAction()->trigger();
        form->nextDayAction()->trigger();
        ASSERT_EQ(form->session().openDay()->Datum, subst_ui_tests::Date(2026, 12, 16));
        // Switching pages on the visited day, then leaving it, runs the code for entering and
        // leaving a page without any typing. Saving all afterwards must not find that day changed.
        form->pages()->setCurrentIndex(MainPage::Substitutions);
        form->pages()->setCurrentIndex(MainPage::Absences);
        form->previousDayAction()->trigger();
        form->saveAllAction()->trigger();
        form->close();
        const std::string after = testing_support::readFile(file);
        EXPECT_EQ(after.find("0|?|"), std::string::npos) << after;
        EXPECT_EQ(after, before);
    }
}

TEST_F(MainWindow, TakingOverTellsThatTheEditsOfTheReadOnlyTimeAreDiscarded)
{
    // The same takeover with and without typed text: the notice about discarded edits appears only
    // if there were any.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited);
        testing_support::TempDir dir;
        CopyExampleData(dir.path());
        const auto start = [&](std::int32_t session) {
            auto form = std::make_unique<TDremola2Haupt>(dir.path(),
                                                         EnvironmentFor(dir.path(), subst_ui_tests::Date(2026, 12, 14), &clock, session));
            form->RunStartStep();
            return form;
        };
        auto first = start(1);
        auto second = start(2);
        const fs::path file = dir / "daten" / "yv0141226.vt";
        const std::string before = testing_support::readFile(file);
        second->pages()->setCurrentIndex(MainPage::FreeText);
        if (edited)
            second->freeTextEdit()->setPlainText(QStringLiteral("nur am zweiten Platz"));
        testing_support::ScriptedDialogs dialogs;
        // Raised from inside LockTimerTick, at the moment the window becomes the owner and reads
        // the day from disk again, so it has to be queued before the loop.
        if (edited)
            dialogs.answer(platform::Button::Ok, kTakeoverDiscardedEditsText);
        // The first one stops beating; the second one takes over at the fourth tick.
        for (int tick = 0; tick < 4; ++tick) {
            clock.second += kLockHeartbeatSeconds;
            second->LockTimerTick();
        }
        EXPECT_TRUE(second->saveAllAction()->isEnabled());
        EXPECT_EQ(dialogs.messages().size(), edited ? 1u : 0u) << dialogs.transcript();
        // Holds for both rounds, because the day as stored has no free text. In the edited round
        // it shows that the typed text is gone from the window.
        EXPECT_EQ(second->freeTextEdit()->toPlainText(), QString()) << "the day was read again";
        second->saveAllAction()->trigger();
        // Saving right after the takeover must not write the discarded text over what the previous
        // owner left behind.
        EXPECT_EQ(testing_support::readFile(file), before);
        // The first window was never ticked after losing the lock, so it finds out during its
        // close. The answer is queued after the count above, which is about the second window
        // only.
        dialogs.answer(platform::Button::Ok, "Ein anderer Benutzer greift auf die gleichen Daten zu!");
        first->close();
        second->close();
    }
}

TEST_F(MainWindow, TheWholeToolBarFitsAndTheDateIsTheLastToGoIntoTheOverflow)
{
    {
        tnewinifile ini(folder / "vertret0.ini");
        // Adds as many entries as there are button pairs, so all pairs are in use whatever the
        // example settings contain. This gives the tool bar its greatest width.
        for (int i = 1; i <= TDremola2Haupt::kPrintButtonPairs; ++i)
            ini.WriteString(kPrintMenuSection, "Zusatz " + std::to_string(i), "vert_st.ft");
        ASSERT_TRUE(ini.Save());
    }
    auto form = open(1);
    for (QAction* button : form->printButtons())
        EXPECT_TRUE(button->isVisible()) << button->toolTip().toStdString();
    auto* bar = form->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    // This is the name Qt gives to the arrow button that a tool bar shows when its actions do not
    // all fit. It exists from the start, so its visibility tells whether something was pushed out.
    auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    for (int page : {MainPage::Absences, MainPage::Substitutions}) {
        SCOPED_TRACE(page);
        form->pages()->setCurrentIndex(page);
        QApplication::processEvents();
        // Both rows, the print buttons of all four print-menu entries included.
        for (QToolBar* row : form->findChildren<QToolBar*>()) {
            EXPECT_TRUE(row->isVisible()) << row->windowTitle().toStdString();
            for (QToolButton* more : row->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
                EXPECT_FALSE(more->isVisible()) << "the whole tool bar is shown: " << row->windowTitle().toStdString();
        }
        EXPECT_TRUE(form->datePicker()->isVisible());
    }
    // Half the width cannot hold the whole row, so some actions must move into the overflow. The
    // date picker has to survive that, as it is the control for changing the day.
    form->resize(form->width() / 2, form->height());
    QApplication::processEvents();
    EXPECT_TRUE(overflow->isVisible());
    EXPECT_TRUE(form->datePicker()->isVisible()) << "the analyses go first";
    form->close();
}

// The sort buttons "Std", "Kl" and "Lk" belong to the substitution page: a program started on
// that page shows them at once, as entering the page does.
TEST_F(MainWindow, TheSortButtonsShowWhenTheProgramStartsOnTheSubstitutionPage)
{
    for (int startPage : {MainPage::Substitutions, MainPage::Absences}) {
        SCOPED_TRACE(startPage);
        {
            tnewinifile ini(folder / "vertret0.ini");
            ini.WriteInteger("Haupt", "Akt_Seite", startPage);
            ASSERT_TRUE(ini.Save());
        }
        auto form = open(1);
        ASSERT_EQ(form->pages()->currentIndex(), startPage);
        auto* bar = form->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        // Asks for the visibility of the button widget and not of the action, since an action can
        // be visible while its button has been moved into the overflow. widgetForAction returns
        // null for an action without a widget, which the condition skips.
        const auto shown = [&] {
            QStringList captions;
            for (QAction* a : bar->actions())
                if (QWidget* button = bar->widgetForAction(a); button && button->isVisible())
                    captions << a->iconText();
            return captions;
        };
        // The middle term gives the other one of the two pages: the sum of both minus the start
        // page. Starting on Substitutions, the rounds are Substitutions, Absences, Substitutions.
        for (int page : {startPage, MainPage::Absences + MainPage::Substitutions - startPage, startPage}) {
            // In the first round the page is already in front and is not set again, so the
            // captions are read exactly as the start left them. That is the case this test is for;
            // the later rounds check the switch.
            if (page != form->pages()->currentIndex()) {
                form->pages()->setCurrentIndex(page);
                QApplication::processEvents();
            }
            const QStringList captions = shown();
            for (const char* sort : {"Std", "Kl", "Lk"})
                EXPECT_EQ(captions.contains(QString::fromLatin1(sort)), page == MainPage::Substitutions)
                    << sort << " on page " << page << ": " << captions.join(QLatin1Char(' ')).toStdString();
        }
        form->close();
    }
}

TEST_F(MainWindow, TheStatusBarCountsTheAbsencesAndTheSubstitutionsOfTheDay)
{
    auto form = open(1);
    const TTagesplan& day = *form->session().openDay();
    std::size_t absences = 0, substitutions = 0;
    // Entries are numbered from 1, and the last one has the number EintragZahl. Unused rows are
    // skipped by the test that fits the kind of entry, so empty rows do not raise the expected
    // figures.
    for (std::size_t e = 1; e <= day.EintragZahl; ++e)
        if (day.Eintraege[e].isAbsence() ? IsAbsenceEntryUsed(day, e) : IsSubstitutionEntryUsed(day, e))
            ++(day.Eintraege[e].isAbsence() ? absences : substitutions);
    ASSERT_GT(absences, 0u);
    // With equal numbers a mix-up of the two panels would go unnoticed; the example day must
    // therefore have more substitutions than absences.
    ASSERT_GT(substitutions, absences) << "the counts must tell the pages apart";
    for (int page : {MainPage::Absences, MainPage::Substitutions}) {
        SCOPED_TRACE(page);
        form->pages()->setCurrentIndex(page);
        EXPECT_EQ(form->absenceCountPanel()->text(), QStringLiteral("%1 Abw.").arg(absences));
        EXPECT_EQ(form->substitutionCountPanel()->text(), QStringLiteral("%1 Vert.").arg(substitutions));
        EXPECT_TRUE(form->substitutionCountPanel()->isVisible());
    }
    form->close();
}

TEST_F(MainWindow, TheManualFollowsTheBrowserChoiceKeptInTheSettings)
{
    {
        tnewinifile ini(folder / "vertret0.ini");
        ini.WriteBool("Optionen", "BrowserIntern", true);
        ASSERT_TRUE(ini.Save());
    }
    std::vector<std::string> launched;
    // Collects the addresses and starts no real browser. The lambda refers to the local vector, so
    // the previous launcher is put back before the test ends.
    const ManualBrowserLauncher previous = SetManualBrowserLauncher(
        [&](const std::string& address, std::function<void()>) { launched.push_back(address); });
    auto form = open(1);
    QAction* manual = nullptr;
    for (QAction* menu : form->fullMenu()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QStringLiteral("&Inhalt"))
                    manual = a;
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(form->internalBrowserAction()->isChecked());
    EXPECT_FALSE(form->defaultBrowserAction()->isChecked());
    manual->trigger();
    EXPECT_TRUE(launched.empty());
    ASSERT_NE(ManualWindow(), nullptr) << "BrowserIntern=1 shows the manual in the program's window";
    // Closing also clears what ManualWindow() returns; the check for null after the second trigger
    // relies on this to show that no new inner window was opened.
    ManualWindow()->close();

    form->defaultBrowserAction()->trigger();
    manual->trigger();
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_EQ(ManualWindow(), nullptr);
    form->close();
    SetManualBrowserLauncher(previous);
    // The program settings are shared by the whole test process and outlive the window, so the
    // choice is reset for the tests that follow.
    programState().Settings.BrowserIntern = false;
    // The default passed in is true, so a false result can only come from a value really stored in
    // the file.
    EXPECT_FALSE(tnewinifile(folder / "vertret0.ini").ReadBool("Optionen", "BrowserIntern", true));
}

// Checks the pure calculation: it is given a lookup function in place of the real environment and
// returns the changes to make, where an empty optional means that the variable is to be removed.
TEST(GermanDates, OnlyTheDatesOfTheSystemLocaleTurnGermanWhileQtReadsIt)
{
    using Changes = platform::EnvironmentChanges;
    struct Case {
        std::map<std::string, std::string> environment;
        Changes changes;
    };
    // LC_ALL outranks the single categories, and these outrank LANG. In the fifth row
    // LC_ALL=en_US.UTF-8 would hide a German LC_TIME, so it is removed and its value moves to
    // LANG. LC_NUMERIC=fr_FR.UTF-8 had been hidden by it and would suddenly take effect, so it
    // goes too. Rows whose dates are already German, including Austrian and Swiss ones, need no
    // change.
    const Case cases[] = {
        {{{"LANG", "C.UTF-8"}}, {{"LC_TIME", "de_DE.UTF-8"}}},
        {{}, {{"LC_TIME", "de_DE.UTF-8"}}},
        {{{"LANG", "de_AT.UTF-8"}}, {}},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_TIME", "de_CH.UTF-8"}}, {}},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LC_NUMERIC", "fr_FR.UTF-8"}, {"LANG", "C"}},
         {{"LC_ALL", std::nullopt}, {"LC_NUMERIC", std::nullopt}, {"LANG", "en_US.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}}},
        {{{"LC_ALL", "de_DE.UTF-8"}}, {}},
    };
    for (const Case& c : cases) {
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(platform::GermanDateEnvironment(lookup), c.changes) << testing::PrintToString(c.environment);
    }
}

TEST(GermanDates, QtsOwnFileDialogShowsGermanDatesAndTheEnvironmentIsPutBack)
{
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "plan.vt", "x");
    QFile file(QString::fromStdString((dir / "plan.vt").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A known modification time, 5 March 2026, gives the file dialog something to display: in
    // German short form it must begin with 05.03.26.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 30)), QFileDevice::FileModificationTime));
    file.close();
    struct Case {
        QStringList environment;
        const char* cLocale;
    };
    const Case cases[] = {
        {{"LANG=C.UTF-8"}, "C.UTF-8"},
        {{"LC_ALL=C.UTF-8"}, "C.UTF-8"},
        {{"LANG=C"}, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.join(' ').toStdString());
        // A separate process is needed because the locale is read from the environment when a
        // program starts; this test program has long done so. The child gets only the variables
        // inserted here, so the locale settings of the machine cannot influence the result.
        QProcess probe;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(dir.path().string()));
        // Splits at the first equals sign: for "LANG=C.UTF-8" the first call gives LANG and the
        // second, with an open end, gives C.UTF-8.
        for (const QString& pair : c.environment)
            environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        probe.setProcessEnvironment(environment);
        probe.start(QString::fromStdString(testing_support::buildDir() + "/tests/substui/substui_file_dialog_probe"),
                    {QString::fromStdString(dir.path().string())});
        // The limit is in milliseconds, so a hanging child fails the test after one minute.
        ASSERT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The probe prints the shown date, the locale of the C library and the value of LC_TIME,
        // one per line. The number of lines is asserted first, as the indexing below would
        // otherwise run past the end.
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("05.03.26"))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QString::fromLatin1(c.cLocale)) << "the C library follows the real environment";
        EXPECT_EQ(lines[2], QStringLiteral("-")) << "LC_TIME is not left behind";
    }
}

TEST_F(MainWindow, AFarDateInThePickerIsRefusedOnceWithTheReason)
{
    auto form = open(1);
    const std::int32_t shown = form->session().openDay()->Datum;
    // One date lies decades before and one decades after the school year, so both ends of the
    // range are covered.
    for (const QDate far : {QDate(1990, 3, 5), QDate(2099, 3, 2)}) {
        SCOPED_TRACE(far.toString().toStdString());
        testing_support::ScriptedDialogs dialogs;
        // The message box takes the focus, and the picker finishes its editing again.
        dialogs.otherwise(
            [&](const platform::Message&) {
                emit form->datePicker()->editingFinished();
                return platform::Button::Ok;
            },
            {});
        form->datePicker()->setDate(far);
        // Setting the date by code does not emit editingFinished, which Qt reserves for the end of
        // user input, so the test emits it itself.
        emit form->datePicker()->editingFinished();
        ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
        EXPECT_NE(dialogs.messages()[0].text.find("Dies ist kein Schultag im laufenden Schuljahr."), std::string::npos);
        EXPECT_NE(dialogs.messages()[0].text.find("au\xDF" "erhalb des Schuljahrs"), std::string::npos)
            << dialogs.messages()[0].text;
        EXPECT_EQ(form->session().openDay()->Datum, shown);
        EXPECT_NE(form->datePicker()->date(), far) << "the picker shows the open day again";
    }
    form->close();
}

TEST_F(MainWindow, WithoutTimetableTheStartMenuStays)
{
    fs::remove(folder / "Lindenpark.BAL");
    // Set up before open(), since the questions already come during the start step.
    testing_support::ScriptedDialogs dialogs;
    // The planner is asked for a replacement and chooses none.
    dialogs.answer(platform::Button::Ok, " wurde nicht gefunden.");
    dialogs.answerModal("Stundenplanwahl", [](void*) { return int(QDialog::Rejected); });
    dialogs.answer(platform::Button::Ok, "konnte nicht ge\xF6" "ffnet werden.");
    auto form = open(1);
    EXPECT_FALSE(form->fullMenu()->isVisible());
    EXPECT_TRUE(form->startMenu()->isVisible());
    EXPECT_FALSE(form->pages()->isVisible());
    // The blank at the end is part of the title and is compared exactly.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kein Plan geladen "));
    const auto menu = entries(form->startMenu());
    EXPECT_TRUE(menu.at(QStringLiteral("&Beenden")));
    // The start menu must offer a way on from here; if this command were disabled as well, a
    // folder without a timetable could only be closed.
    EXPECT_TRUE(menu.at(QStringLiteral("&Neues Schuljahr"))) << "a new school year needs no loaded timetable";
    form->close();
}

TEST(Dremola2Arguments, KnownArgumentsAreTakenHelpIsAnsweredAndAnythingElseIsRefused)
{
    // The call and the four fields expected from it. An empty path, empty text or false stands for
    // a value that was not given.
    struct Case {
        QStringList call;
        fs::path folder;
        QString screenshot;
        bool help;
        QString error;
    };
    // An error does not clear what was read before it: in the fifth row the folder is still
    // returned next to the message about the unknown word. "--hilfe" is no alias for "--help", and
    // an option at the end without its value gets a message of its own.
    const Case cases[] = {
        {{}, {}, {}, false, {}},
        {{"--programmordner", "/tmp/x", "--screenshot", "bild.png"}, "/tmp/x", "bild.png", false, {}},
        {{"--help"}, {}, {}, true, {}},
        {{"-h"}, {}, {}, true, {}},
        {{"--programmordner", "/tmp/x", "unbekannt"}, "/tmp/x", {}, false, "dremola2: unbekannte Angabe unbekannt."},
        {{"--hilfe"}, {}, {}, false, "dremola2: unbekannte Angabe --hilfe."},
        {{"--screenshot"}, {}, {}, false, "dremola2: --screenshot erwartet einen Wert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.join(' ').toStdString());
        const Dremola2Arguments parsed = ParseDremola2Arguments(c.call);
        EXPECT_EQ(parsed.programFolder, c.folder);
        EXPECT_EQ(parsed.screenshotFile, c.screenshot);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.error, c.error);
    }
    EXPECT_TRUE(Dremola2Usage().startsWith("Aufruf:\n  dremola2 [--programmordner ORDNER] [--screenshot DATEI]\n"));
    EXPECT_TRUE(Dremola2Usage().contains("dremola2 --help"));
}

TEST_F(MainWindow, TheStatisticsCommandsOpenTheirWindows)
{
    auto form = open(1);
    const auto menu = entries(form->fullMenu());
    EXPECT_TRUE(menu.at(QStringLiteral("&Statistik")));
    EXPECT_TRUE(menu.at(QStringLiteral("Export Lehrerstatistik")));
    testing_support::ScriptedDialogs dialogs;
    QString caption;
    // The handler notes the window title and closes the window at once. The comparison follows
    // after the trigger, which returns only when the modal window is done.
    dialogs.answerModal("Tmehr_edit", [&](void* window) {
        caption = static_cast<QWidget*>(window)->windowTitle();
        return int(QDialog::Accepted);
    });
    form->statisticsAction()->trigger();
    EXPECT_EQ(caption, "Statistik");
    ASSERT_NE(form->session().openDay(), nullptr);
    // The statistics cover more than the open day, so this makes sure that the main window is back
    // on its own day afterwards.
    EXPECT_EQ(form->session().openDay()->Datum, subst_ui_tests::Date(2026, 12, 14)) << "the open day stays";
    dialogs.answerModal("TFormLStatExport", [&](void* window) {
        caption = static_cast<QWidget*>(window)->windowTitle();
        return int(QDialog::Rejected);
    });
    form->teacherStatisticsAction()->trigger();
    EXPECT_EQ(caption, "Export der Lehrerstatistik");
    form->close();
}

TEST_F(MainWindow, PublishingCommandsOpenTheExportWindowAndTheMailDialog)
{
    auto form = open(1);
    const auto menu = entries(form->fullMenu());
    EXPECT_TRUE(menu.at(QStringLiteral("HTML-Export / FTP-Transfer")));
    EXPECT_TRUE(menu.at(QStringLiteral("Mailversand")));
    testing_support::ScriptedDialogs dialogs;
    QString caption;
    dialogs.answerModal("Tftpclient", [&](void* window) {
        caption = static_cast<QWidget*>(window)->windowTitle();
        // Rejecting the window means nothing is exported or sent; only the way from the menu
        // command to the window is tested.
        return int(QDialog::Rejected);
    });
    form->htmlExportAction()->trigger();
    EXPECT_EQ(caption, "HTML-Export des Vertretungsplans");
    dialogs.answerModal("TEPost2", [&](void* window) {
        caption = static_cast<QWidget*>(window)->windowTitle();
        return int(QDialog::Rejected);
    });
    form->dayMailAction()->trigger();
    EXPECT_EQ(caption, "EMail-Versand");
    ASSERT_NE(form->session().openDay(), nullptr);
    EXPECT_EQ(form->session().openDay()->Datum, subst_ui_tests::Date(2026, 12, 14)) << "the open day stays";
    form->close();
}

TEST_F(MainWindow, SavingAllRunsTheDueExportsWhenAutomaticExportIsOn)
{
    auto form = open(1);
    // A reference to the settings object that the running window uses, so values written here take
    // effect at the next save without going through the file.
    tnewinifile& ini = form->session().settingsFile();
    // Switches the transfer off for this profile, so the export only writes its HTML file locally
    // and needs no server.
    ini.WriteInteger("Export1", "MitFTP", 0);
    ini.WriteString("Export1", "Druckformat", (folder / "daten" / "vert_st.ft").string());
    // The slash at the end is added by hand because the setting is a folder text to which the file
    // name is joined.
    ini.WriteString("Export1", "TempPfad", (folder / "daten").string() + "/");
    ini.WriteString("Export1", "Dateiname0", "aushang.html");
    form->saveAllAction()->trigger();
    EXPECT_FALSE(fs::exists(folder / "daten" / "aushang.html")) << "automatic export is off";
    form->session().settings().setValue("Optionen", "AutoFtp", 1);
    form->saveAllAction()->trigger();
    EXPECT_TRUE(fs::exists(folder / "daten" / "aushang.html"));
    // A profile that fails says so once, with its reason.
    ini.WriteString("Export1", "Druckformat", (folder / "fehlt.ft").string());
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Beim Erstellen der HTML-Exporte wurde ein Fehler festgestellt.\r\n"
                                         "Ein Druckformat wurde nicht gefunden");
    form->saveAllAction()->trigger();
    // The end of the program exports once more.
    dialogs.answer(platform::Button::Ok, "Beim Erstellen der HTML-Exporte wurde ein Fehler festgestellt.");
    form->close();
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

TEST_F(MainWindow, HelpShowsThePageInFrontAndVersionShowsTheAboutBox)
{
    std::vector<std::string> launched;
    const ManualBrowserLauncher previous = SetManualBrowserLauncher(
        [&](const std::string& address, std::function<void()>) { launched.push_back(address); });
    auto form = open(1);
    // Chooses the outside browser, so that help requests arrive at the launcher above and can be
    // read from the list.
    form->defaultBrowserAction()->trigger();
    EXPECT_EQ(form->currentPageHelpAction()->shortcut(), QKeySequence(Qt::Key_F1));
    // Maps each page to its topic. The two free-text pages share one topic, so the same file name
    // is expected twice.
    const std::pair<int, const char*> pages[] = {{MainPage::Absences, "v_abwesende.html"},
                                                 {MainPage::Substitutions, "v_vertretungen_seite.html"},
                                                 {MainPage::FreeText, "v_freier_text.html"},
                                                 {MainPage::ExtraWork, "v_vertretung_mehrarbeit.html"},
                                                 {MainPage::SecondText, "v_freier_text.html"}};
    for (const auto& [page, topic] : pages) {
        SCOPED_TRACE(topic);
        form->pages()->setCurrentIndex(page);
        // Emptied in each round, so that exactly one launch can be demanded per page.
        launched.clear();
        form->currentPageHelpAction()->trigger();
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_NE(launched[0].find(topic), std::string::npos) << launched[0];
    }
    launched.clear();
    form->contentsAction()->trigger();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_NE(launched[0].find(kStartHelpPage), std::string::npos) << launched[0];

    testing_support::ScriptedDialogs dialogs;
    QString title, version;
    dialogs.answerModal("TABoutForm", [&](void* window) {
        title = static_cast<QWidget*>(window)->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        version = static_cast<QWidget*>(window)->findChild<QLabel*>(QStringLiteral("Label7"))->text();
        return int(QDialog::Accepted);
    });
    form->versionAction()->trigger();
    EXPECT_EQ(title, QStringLiteral("Dremola2"));
    // The project's version, as the timetable planner's about box shows it.
    EXPECT_EQ(version, QStringLiteral("Build-Version: ") + QString::fromStdString(platform::projectVersionText()));
    // Beyond being equal to the project's version, the text must really consist of three numbers;
    // an empty version text would pass the comparison above but not this one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Build-Version: \\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
        << version.toStdString();
    form->close();
    SetManualBrowserLauncher(previous);
    programState().Settings.BrowserIntern = false;
}

TEST_F(MainWindow, ThePrintButtonPairsFollowTheEntriesOfThePrintMenu)
{
    auto form = open(1);
    tnewinifile& ini = form->session().settingsFile();
    const QList<QAction*> buttons = form->printButtons();
    ASSERT_EQ(buttons.size(), 2 * TDremola2Haupt::kPrintButtonPairs);
    // Counts the pairs that are visible and checks on the way that both halves of a pair agree.
    // The buttons lie side by side in the list: print button k at 2k, its preview at 2k+1.
    const auto visiblePairs = [&] {
        int pairs = 0;
        for (int k = 0; k < TDremola2Haupt::kPrintButtonPairs; ++k) {
            EXPECT_EQ(buttons[2 * k]->isVisible(), buttons[2 * k + 1]->isVisible()) << k;
            pairs += buttons[2 * k]->isVisible() ? 1 : 0;
        }
        return pairs;
    };
    struct Case {
        int entries;
        int pairs;
    };
    // The number of entries and of pairs agree up to four; with six entries the tool bar still
    // shows four pairs, and the rest is reachable only through the menu.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{6, 4}}) {
        SCOPED_TRACE(c.entries);
        // Removes the entries of the previous round and those of the example settings, so the
        // count starts from zero each time.
        ini.EraseSection(kPrintMenuSection);
        for (int i = 1; i <= c.entries; ++i)
            ini.WriteString(kPrintMenuSection, "Plan " + std::to_string(i), "vert_st.ft");
        form->updatePrintButtons();
        EXPECT_EQ(visiblePairs(), c.pairs);
        EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Drucken Plan 1"));
        EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Druckvorschau Plan 1"));
        // The last visible button is the preview of the last pair: with four pairs that is number
        // 7 in the list, and its tip names Plan 4.
        EXPECT_EQ(buttons[2 * c.pairs - 1]->toolTip(), QStringLiteral("Druckvorschau Plan %1").arg(c.pairs));
    }
    // A pair prints its own entry: the second one's layout goes to the preview.
    ini.WriteString(kPrintMenuSection, "Plan 2", "fehlt_nicht.ft");
    fs::copy_file(folder / "daten" / "vert_st.ft", folder / "daten" / "fehlt_nicht.ft");
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("Tdvor", [](void*) { return int(QDialog::Rejected); });
    // Number 3 is 2*1+1, the preview button of the second pair. Only the preview window may open,
    // and the layout noted by the main window must be that of entry two.
    buttons[3]->trigger();
    EXPECT_EQ(dialogs.modals(), std::vector<std::string>{"Tdvor"}) << dialogs.transcript();
    EXPECT_EQ(form->layoutFileName(), "fehlt_nicht.ft");
    form->close();
}

TEST_F(MainWindow, TheHtmlButtonReportsSuccessToo)
{
    auto form = open(1);
    tnewinifile& ini = form->session().settingsFile();
    ini.WriteInteger("Export1", "MitFTP", 0);
    ini.WriteString("Export1", "Druckformat", (folder / "daten" / "vert_st.ft").string());
    ini.WriteString("Export1", "TempPfad", (folder / "daten").string() + "/");
    ini.WriteString("Export1", "Dateiname0", "aushang.html");
    QAction* html = nullptr;
    // Looks for the button by its text in all tool bars, as there is more than one row and the
    // test does not depend on which one holds it.
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->text() == QStringLiteral("html"))
                html = a;
    ASSERT_NE(html, nullptr);
    testing_support::ScriptedDialogs dialogs;
    // Nothing was to be sent, so no transfer is claimed; the file is named where it is.
    dialogs.answer(platform::Button::Ok, "Die HTML-Datei(en) wurden erzeugt.\r\n\r\n\"Exportprofil 1\": geschrieben " +
                                             (folder / "daten" / "aushang.html").string() + "; nicht per FTP");
    html->trigger();
    EXPECT_TRUE(fs::exists(folder / "daten" / "aushang.html"));
    // The same button with a missing layout must report the cause. The HTML file from the first
    // click still exists, so its presence alone would say nothing about this second run.
    ini.WriteString("Export1", "Druckformat", (folder / "fehlt.ft").string());
    dialogs.answer(platform::Button::Ok, "Ein Druckformat wurde nicht gefunden");
    html->trigger();
    EXPECT_EQ(dialogs.messages().size(), 2u);
    form->close();
}

// A profile with an empty file name wrote nothing: the button never says the day is out, with
// or without a server to send to.
TEST_F(MainWindow, TheHtmlButtonOnAProfileWithoutFileNameSaysNothingWasWrittenAndWhy)
{
    auto form = open(1);
    tnewinifile& ini = form->session().settingsFile();
    ini.WriteString("Export1", "Druckformat", "vert_st.ft");
    ini.WriteString("Export1", "TempPfad", (folder / "daten").string() + "/");
    QAction* html = nullptr;
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->text() == QStringLiteral("html"))
                html = a;
    ASSERT_NE(html, nullptr);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Im Exportprofil \"Exportprofil 1\" ist kein Dateiname angegeben.");
    html->trigger();
    // Naming a server changes the reason that is reported: now the missing FTP password is what
    // stops the profile, although the file name is still missing.
    ini.WriteString("Export1", "Hostname", "ftp.schule.test");
    dialogs.answer(platform::Button::Ok, "Es wurde keine HTML-Datei erzeugt und nichts \xFC" "bertragen.\r\n\r\n"
                                         "\"Exportprofil 1\": nicht exportiert, denn das FTP-Passwort f\xFCr "
                                         "ftp.schule.test ist weder gespeichert noch in dieser Sitzung eingegeben");
    html->trigger();
    // Neither message may contain the words of the success report, whatever the reason for the
    // failure was.
    for (const platform::Message& m : dialogs.messages())
        EXPECT_EQ(m.text.find("wurden erzeugt"), std::string::npos) << m.text;
    form->close();
}

TEST_F(MainWindow, SavingAllThatFailsMayMoveTheDataAndTheLockToAnotherFolder)
{
    auto form = open(1);
    const fs::path day = folder / "daten" / "yv0141226.vt";
    // A folder in the day file's place: writing the day fails.
    fs::remove(day);
    // A directory cannot be opened as a file for writing, so the save fails reliably, also for a
    // user with full rights, where removing write permission would have no effect.
    fs::create_directory(day);
    const fs::path other = folder / "anderswo";
    fs::create_directory(other);
    form->pages()->setCurrentIndex(MainPage::FreeText);
    form->freeTextEdit()->setPlainText(QStringLiteral("Aushang am Montag"));

    testing_support::ScriptedDialogs dialogs;
    // One box names what failed and asks; asked again until the planner gives up: a cancelled
    // folder choice tries the same folder.
    const std::string question = "Die Vertretungsdateien f\xFCr\r\nMo 14.12.26\r\nkonnten nicht gespeichert werden."
                                 "\r\nWollen Sie die Speicherung auf einem anderen Pfad versuchen?";
    dialogs.answer(platform::Button::Yes, question);
    // Cancelling here does not end the save: it is tried again in the same folder, fails again,
    // and the question returns. This is why the question is queued twice.
    dialogs.answerModal("Ordnerauswahl", [](void*) { return int(QDialog::Rejected); });
    dialogs.answer(platform::Button::Yes, question);
    dialogs.answerModal("Ordnerauswahl", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(other.string()));
        return int(QDialog::Accepted);
    });
    form->saveAllAction()->trigger();
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    EXPECT_EQ(dialogs.messages().size(), 2u) << dialogs.transcript();
    EXPECT_NE(testing_support::readFile(other / "yv0141226.vt").find("Aushang am Montag"), std::string::npos);
    // A day that moves takes the other data files with it; without mehr.vt the new folder would be
    // incomplete.
    EXPECT_TRUE(fs::exists(other / "mehr.vt"));
    EXPECT_TRUE(fs::exists(other / "status.txt"));
    EXPECT_FALSE(fs::exists(folder / "daten" / "status.txt")) << "the lock moved with the data";
    // The session now works in the new folder, with the trailing separator that data folders
    // carry. The second save below therefore succeeds without asking.
    EXPECT_EQ(form->session().settings().configuredDataFolder, other / "");
    // Saved where it is now: nothing is asked any more.
    form->saveAllAction()->trigger();
    EXPECT_EQ(dialogs.messages().size(), 2u) << dialogs.transcript();
    form->close();
}

// Closing saves through the same passes: the failure is asked about in one box, the data move
// to the folder chosen, and a failing backup folder is told once, after the last pass.
TEST_F(MainWindow, ClosingWithAFailingSaveMovesTheDataAndTellsTheBackupFailureOnce)
{
    auto form = open(1);
    const fs::path day = folder / "daten" / "yv0141226.vt";
    fs::remove(day);
    fs::create_directory(day);
    const fs::path other = folder / "anderswo";
    fs::create_directory(other);
    SubstContext& ctx = form->session().context();
    ctx.Optionen.Mitsicherung = true;
    ctx.Optionen.vtpfadsic = folder / "keine_sicherung" / "";
    // An ordinary file takes the name of the backup folder, so the folder can neither be used nor
    // created, and each backup attempt fails.
    testing_support::writeFile(folder / "keine_sicherung", "a file where the backup folder should be");
    form->pages()->setCurrentIndex(MainPage::FreeText);
    form->freeTextEdit()->setPlainText(QStringLiteral("Aushang am Montag"));

    testing_support::ScriptedDialogs dialogs;
    // Answers whatever comes, as the test is about how many boxes appear and not about their
    // order: Yes to messages, accept for windows. Only the folder choice needs a selection before
    // it is accepted.
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; },
                      [&](const platform::ModalRequest& request) {
                          if (request.name == "Ordnerauswahl")
                              static_cast<QFileDialog*>(request.window)
                                  ->selectFile(QString::fromStdString(other.string()));
                          return int(QDialog::Accepted);
                      });
    form->close();
    std::size_t asked = 0, backup = 0;
    for (const platform::Message& m : dialogs.messages()) {
        // A comparison adds 1 or 0, so these lines count the boxes that contain each text.
        asked += m.text.find("Wollen Sie die Speicherung auf einem anderen Pfad versuchen?") != std::string::npos;
        backup += m.text.find("Sicherungspfad") != std::string::npos;
        // Both sides must be true or both false: a box that reports unsaved files always carries
        // the offer of another folder, and the offer never comes without that report.
        EXPECT_EQ(m.text.find("konnten nicht gespeichert werden.") != std::string::npos,
                  m.text.find("anderen Pfad") != std::string::npos)
            << "the failure never stands alone: " << m.text;
    }
    EXPECT_EQ(asked, 1u) << dialogs.transcript();
    // Saving runs again after the folder was chosen, and the backup would fail in each pass; the
    // planner must still hear of it only once.
    EXPECT_EQ(backup, 1u) << dialogs.transcript();
    EXPECT_NE(testing_support::readFile(other / "yv0141226.vt").find("Aushang am Montag"), std::string::npos);
    EXPECT_TRUE(fs::exists(other / "mehr.vt"));
}

TEST_F(MainWindow, DaysOfAFaultyTimetableAreNamedAndKeptForALaterSave)
{
    auto form = open(1);
    const fs::path day = folder / "daten" / "yv0141226.vt";
    const std::string before = testing_support::readFile(day);
    form->pages()->setCurrentIndex(MainPage::FreeText);
    form->freeTextEdit()->setPlainText(QStringLiteral("Aushang am Montag"));
    SubstContext& ctx = form->session().context();
    tstundenplaninfo* timetable = ctx.timetable(form->session().openDay()->PlanIndex);
    ASSERT_NE(timetable, nullptr);
    // Makes the timetable count as incompletely loaded. Days that depend on it are then held back
    // from saving, since they would be written from faulty data.
    timetable->StatistikVerknuepft = 0;
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Die Vertretungsdateien f\xFCr\r\nMo 14.12.26\r\nwurden wegen fehlerhaft "
                                         "geladener Stundenpl\xE4ne nicht gespeichert.");
    form->saveAllAction()->trigger();
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    // The old file stays untouched while the edit remains in memory and marked as changed, so
    // nothing is lost on either side and a later save can pick it up.
    EXPECT_EQ(testing_support::readFile(day), before);
    EXPECT_TRUE(form->session().openDay()->Geaendert) << "still to be saved";
    // Loaded properly again, the day is written.
    timetable->StatistikVerknuepft = 1;
    form->saveAllAction()->trigger();
    EXPECT_NE(testing_support::readFile(day).find("Aushang am Montag"), std::string::npos);
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    form->close();
}

TEST_F(MainWindow, DeletingOnTheExtraWorkPageRemovesARecordEnteredByHandAfterAsking)
{
    auto form = open(1);
    form->pages()->setCurrentIndex(MainPage::ExtraWork);
    SubstContext& ctx = form->session().context();
    TTagesplan& day = *form->session().openDay();
    ASSERT_NE(day.Plan, nullptr);
    // Finds the slot for a period on the open day's weekday. Slots are numbered from 1, so 0 is
    // free to mean that there is none.
    const auto slotOfPeriod = [&](std::size_t period) {
        for (std::size_t s = 1; s <= day.Plan->SlotZahl; ++s)
            if (day.Plan->SlotStunde[s] == period && day.Plan->SlotTag[s] == day.Wochentag)
                return static_cast<std::uint8_t>(s);
        return std::uint8_t{0};
    };
    // Removes from the end: records are numbered from 1, so the count is also the number of the
    // last one, and no others have to move up.
    while (day.MehrarbeitZahl)
        RemoveExtraWorkRecord(ctx, day, day.MehrarbeitZahl);
    TMehrarbeitseintrag byHand{1, 0, slotOfPeriod(3), ExtraWorkFlag::Plus};
    // The kind flag marks a record derived from a substitution, unlike the one above, which
    // carries only a plus. Such a record would be created again from its entry, so the page
    // refuses to delete it.
    TMehrarbeitseintrag generated{2, 0, slotOfPeriod(4), ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute};
    ASSERT_NE(byHand.Slot, 0);
    // The returned number is the record's place in the day, counted from 1. Record 1 is therefore
    // row 0 on the page and record 2 is row 1.
    ASSERT_EQ(AddExtraWorkRecord(ctx, day, byHand, false), 1u);
    ASSERT_EQ(AddExtraWorkRecord(ctx, day, generated, false), 2u);
    // The records were added behind the page's back, so it has to be told to read them again
    // before rows are selected.
    form->extraWorkPage()->rebuild();
    EXPECT_TRUE(form->deleteRowAction()->isEnabled());

    const std::string teacher = GetEntityShortName(*day.Plan, EntityKind::Teachers, 1);
    const std::string period = day.Plan->Stunden[3].Kuerzel.str();
    testing_support::ScriptedDialogs dialogs;
    form->extraWorkPage()->setCurrentCell(1, 0);
    // The generated record is tried first; it gets a plain refusal with no question, and both
    // records stay.
    dialogs.answer(platform::Button::Ok, "Kann nicht gel\xF6scht werden.");
    form->deleteRowAction()->trigger();
    form->extraWorkPage()->setCurrentCell(0, 1);
    // The question names teacher and period of the row, so the planner can see which record is
    // meant. After No the count must still be two.
    dialogs.answer(platform::Button::No, teacher + " " + period + ". Stunde Mehrarbeit \r\nWirklich l\xF6schen?");
    form->deleteRowAction()->trigger();
    EXPECT_EQ(day.MehrarbeitZahl, 2u);
    dialogs.answer(platform::Button::Yes, "Wirklich l\xF6schen?");
    form->deleteRowAction()->trigger();
    ASSERT_EQ(day.MehrarbeitZahl, 1u);
    // The generated record moves up from number 2 to number 1, and the page must follow: its first
    // row now shows teacher 2.
    EXPECT_EQ(day.Mehrarbeit[1], generated);
    EXPECT_EQ(form->extraWorkPage()->item(0, 1)->text().toStdString(), GetEntityShortName(*day.Plan, EntityKind::Teachers, 2));
    form->close();
}

TEST_F(MainWindow, LeavingTheExtraWorkPageNamesTheRowsWithoutPlusOrMinusBeforeTheyGo)
{
    auto form = open(1);
    form->pages()->setCurrentIndex(MainPage::ExtraWork);
    SubstContext& ctx = form->session().context();
    TTagesplan& day = *form->session().openDay();
    ASSERT_NE(day.Plan, nullptr);
    const auto slotOfPeriod = [&](std::size_t period) {
        for (std::size_t s = 1; s <= day.Plan->SlotZahl; ++s)
            if (day.Plan->SlotStunde[s] == period && day.Plan->SlotTag[s] == day.Wochentag)
                return static_cast<std::uint8_t>(s);
        return std::uint8_t{0};
    };
    while (day.MehrarbeitZahl)
        RemoveExtraWorkRecord(ctx, day, day.MehrarbeitZahl);
    // Without any flag the record is neither plus nor minus and says nothing; such rows are
    // dropped when the page is left.
    const TMehrarbeitseintrag bare{1, 0, slotOfPeriod(3), 0};
    const TMehrarbeitseintrag plus{2, 0, slotOfPeriod(4), ExtraWorkFlag::Plus};
    ASSERT_NE(bare.Slot, 0);
    AddExtraWorkRecord(ctx, day, bare, false);
    AddExtraWorkRecord(ctx, day, plus, false);
    form->extraWorkPage()->rebuild();

    testing_support::ScriptedDialogs dialogs;
    const std::string row = GetEntityShortName(*day.Plan, EntityKind::Teachers, 1) + " " +
                            day.Plan->Stunden[3].Kuerzel.str() + ". Stunde";
    // The message lists the row by teacher and period, so that a value forgotten by the planner
    // can be entered again.
    dialogs.answer(platform::Button::Ok, "Zeilen ohne \"Mehr\" oder \"Minder\" werden entfernt:\r\n" + row);
    form->pages()->setCurrentIndex(MainPage::FreeText);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(FindExtraWorkRecord(ctx, day, bare), 0u);
    EXPECT_NE(FindExtraWorkRecord(ctx, day, plus), 0u) << "a row with a value stays, without a word";
    // A second visit finds no bare row any more, so leaving must be silent and the number of
    // messages stays at one.
    form->pages()->setCurrentIndex(MainPage::ExtraWork);
    form->pages()->setCurrentIndex(MainPage::FreeText);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    form->close();
}

TEST_F(MainWindow, LeavingAPageRebuildsTheDaysExtraWorkAndTheExtraWorkPageListsItByPeriod)
{
    auto form = open(1);
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    SubstContext& ctx = form->session().context();
    TTagesplan& day = *form->session().openDay();
    ASSERT_NE(day.Plan, nullptr);
    const auto slotOfPeriod = [&](std::size_t period) {
        for (std::size_t s = 1; s <= day.Plan->SlotZahl; ++s)
            if (day.Plan->SlotStunde[s] == period && day.Plan->SlotTag[s] == day.Wochentag)
                return static_cast<std::uint8_t>(s);
        return std::uint8_t{0};
    };
    // A teacher who substitutes nowhere on the day has no extra work for substituting.
    std::uint16_t idle = 0;
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && idle == 0; ++t) {
        // A teacher counts as busy when named in any entry of the day, either as the substitute or
        // as the one replaced; the first who is in none is taken. This makes sure that the record
        // below is not earned by an entry.
        bool busy = false;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            busy = busy || day.Eintraege[i].Vertreter == t || day.Eintraege[i].Lehrer == t;
        if (!busy)
            idle = static_cast<std::uint16_t>(t);
    }
    ASSERT_NE(idle, 0);
    const TMehrarbeitseintrag stale{idle, 0, slotOfPeriod(4), ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute};
    AddExtraWorkRecord(ctx, day, stale, false);
    // The window starts on the Substitutions page, so the first round leaves that page and the
    // second leaves the free-text page. The record is added again at the end of each round for the
    // next one to remove.
    for (const int page : {MainPage::FreeText, MainPage::Substitutions}) {
        SCOPED_TRACE(page);
        ASSERT_NE(FindExtraWorkRecord(ctx, day, stale), 0u);
        form->pages()->setCurrentIndex(page);
        EXPECT_EQ(FindExtraWorkRecord(ctx, day, stale), 0u) << "no entry earns it";
        AddExtraWorkRecord(ctx, day, stale, false);
    }

    while (day.MehrarbeitZahl)
        RemoveExtraWorkRecord(ctx, day, day.MehrarbeitZahl);
    const std::uint8_t late = slotOfPeriod(5), early = slotOfPeriod(2);
    // Added in the wrong order on purpose: the late period first, then teacher 3 before teacher 1
    // in the early one. They carry no kind flag, so the rebuild on leaving the page keeps all
    // three.
    AddExtraWorkRecord(ctx, day, TMehrarbeitseintrag{2, 0, late, ExtraWorkFlag::Plus}, false);
    AddExtraWorkRecord(ctx, day, TMehrarbeitseintrag{3, 0, early, ExtraWorkFlag::Plus}, false);
    AddExtraWorkRecord(ctx, day, TMehrarbeitseintrag{1, 0, early, ExtraWorkFlag::Minus}, false);
    form->pages()->setCurrentIndex(MainPage::ExtraWork);
    ASSERT_EQ(day.MehrarbeitZahl, 3u);
    // The order is by slot and, within a slot, by teacher number. Records count from 1, but this
    // list and the rows of the page count from 0, hence r - 1 in the checks.
    const std::vector<std::pair<std::uint8_t, std::uint16_t>> expected{{early, 1}, {early, 3}, {late, 2}};
    for (std::size_t r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(day.Mehrarbeit[r].Slot, expected[r - 1].first);
        EXPECT_EQ(day.Mehrarbeit[r].Lehrer, expected[r - 1].second);
        EXPECT_EQ(form->extraWorkPage()->item(static_cast<int>(r - 1), 1)->text().toStdString(),
                  GetEntityShortName(*day.Plan, EntityKind::Teachers, expected[r - 1].second));
    }
    form->close();
}

namespace {

// Windows opened from the main window without a stored place start below its menus and tool
// bars: the non-modal ones with a menu of their own ("Statistik", "Prüfungsaufsichten") would
// otherwise hide the main window's menu until moved, the others cover its bars.
TEST_F(MainWindow, WindowsWithoutAStoredPlaceOpenBelowTheMenusAndToolBars)
{
    auto form = open(7);
    // Puts the window at the top left corner, where a dialog placed without regard to its bars
    // would lie right over them.
    form->setGeometry(0, 0, 1280, 800);
    QApplication::processEvents();
    // The top of the central widget in screen coordinates is the lower edge of the menus and tool
    // bars. If it were 0, the comparison below would hold for any window.
    ASSERT_GT(form->centralWidget()->mapToGlobal(QPoint(0, 0)).y(), 0);
    struct Opened {
        const char* name;
        std::function<void()> open;
    };
    const Opened windows[] = {
        {"Tmehr_edit", [&] { form->openStatistics(); }},
        {"TPrauf", [&] { form->openExamPlanner(); }},
        {"TFehltagestatistik", [&] { form->openAbsenceStatistics(); }},
    };
    for (const Opened& w : windows) {
        SCOPED_TRACE(w.name);
        // The bars as they stand when the window opens (a command may show or hide a tool bar).
        const int barsBottom = form->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
        testing_support::ScriptedDialogs dialogs;
        // Messages that come up while a window opens are not the subject here; each one is
        // answered as if the user had closed it.
        dialogs.otherwise([](const platform::Message& m) { return platform::closeAnswer(m.buttons); }, {});
        // Stays at -1 if the handler is never called, so a window that fails to open is caught by
        // the last check of the round.
        int top = -1;
        bool tallerThanTheRoom = false;
        dialogs.answerModal(w.name, [&](void* window) {
            auto* dialog = static_cast<QDialog*>(window);
            // Shown without its own event loop, just long enough to be placed and measured, and
            // then hidden again before the result is returned.
            dialog->show();
            QApplication::processEvents();
            top = dialog->frameGeometry().top();
            // A window taller than the room below the bars rises only as far as it must.
            const QRect available = dialog->screen()->availableGeometry();
            // The comparison allows for a difference of one pixel at the lower screen edge. A
            // window reaching that edge had to be moved up to fit, so it may cover the bars; it
            // must still start below the top of the screen.
            tallerThanTheRoom = dialog->frameGeometry().bottom() >= available.bottom() - 1;
            dialog->hide();
            return int(QDialog::Rejected);
        });
        w.open();
        if (!tallerThanTheRoom) {
            EXPECT_GE(top, barsBottom) << "over the main window's menu or tool bar";
        }
        EXPECT_GT(top, 0) << "at the top left over the main window's menu bar";
    }
}

} // namespace
