/*
 * Drives the planner's main window through complete user actions: starting, opening, saving,
 * autosave, undo, pool planning, imports and plan tables. Each test works in its own temporary
 * program folder on copies of one example school, starts a window there with start(), and then
 * triggers buttons, menu commands or form messages. Message boxes and modal windows take their
 * answers from the queue in `dialogs`, so the answers must be queued before the action that opens
 * them, and in the order in which they will appear. Results are read from the window, from the
 * global planner state and services, and from the files left in the folder. Because that state is
 * shared by all windows of the process, it is reset before each test, and a window has to be
 * destroyed before its settings file can be read back.
 */
#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"
#include "plannerui/qt_about_form.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_background_window.h"
#include "plannerui/qt_korva_main.h"
#include "plandata/dialog_folders.h"
#include "printing/qt_print_preview.h"
#include "exchange_admin/qt_asv_interface.h"
#include "exchange_timetable/qt_spm_import.h"
#include "exchange_timetable/qt_untis_conversion.h"
#include "plannerui/qt_korva_program.h"
#include "plannerui/qt_plan_table.h"

#include "checks/qt_unit_filter_dialog.h"
#include "distribution/pupil_data.h"
#include "distribution/qt_pupil_window.h"

#include "automatic/automatic_rules.h"
#include "automatic/pool_engine.h"
#include "automatic/pool_entry_points.h"
#include "automatic/qt_automatic_run_window.h"
#include "automatic/qt_pool_overview.h"
#include "plannerui/main_plan_logic.h"

#include "placement/qt_slot_test_settings_dialog.h"
#include "placement/undo_dialog_logic.h"
#include "placement/plan_removal.h"
#include "placement/slot_test.h"

#include "planfile/plan_file_lock.h"
#include "planfile/plan_loading.h"

#include "planviews/view_services.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/qt_info_window.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/qt_plan_drag.h"
#include "planviews/qt_single_plan_window.h"

#include "rooms/manual_rooms_logic.h"
#include "rooms/qt_manual_room_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/program_settings.h"
#include "plandata/plan_entries.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/program_state.h"
#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"
#include "plandata/pupils.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/undo_ring.h"

#include "platform/files.h"
#include "platform/qt_text.h"

#include "coupled_plan_fixture.h"
#include "support/failing_file_steps.h"
#include "support/plan_drops.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QListWidget>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

using namespace korva;
using namespace std::chrono_literals;
using platform::Button;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// The tests only copy or read this file and do their saving on copies in the temporary folder, so
// no test can change the school that the next one starts from.
const fs::path kMainWindowExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

const char* const kAllMenus[] = {"Datei", "Grunddaten", "Stundenpl\u00E4ne", "Pool-Verplanung", "Verlegungen",
                                 "R\u00E4ume", "Tests", "L\u00F6schen", "Extras", "Sch\u00FCler", "Hilfe"};

// Owns the temporary folder, the queue of dialog answers, the main window and the clock that the
// window reads. A test calls start() as often as it likes; the helpers for caption, commands and
// buttons look at the window of the latest start() and need one to exist.
class MainWindowTest : public ::testing::Test {
protected:
    // The program folder is pointed at the temporary folder so that korva0.ini is read and written
    // there. The planner state is global and outlives a window, so without the reset a test would
    // begin with the current plan, the recent files and the pool flags of the test before it.
    void SetUp() override
    {
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        ResetPlannerState();
    }

    void TearDown() override
    {
        // The window goes first, while the program folder still points at the temporary one: its
        // settings reach the disk when it is destroyed, and after the folder is set back they
        // would land elsewhere.
        form.reset();
        // The pool overview outlives the main window it was opened from; left open, it would
        // take the next test's refresh messages about a plan that is gone.
        std::vector<QPointer<QWidget>> windows;
        // Deleting one top-level window can delete others that it owns. The list is therefore
        // taken as guarded pointers first, which turn null when their window dies, and the loop
        // below skips those instead of deleting them a second time.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            if (w && dynamic_cast<TUeberblickForm*>(w.data()))
                delete w.data();
        // Both process-wide folders are put back before `dir` is destroyed with the fixture, so
        // the working folder cannot be left inside a folder that goes away.
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
    }

    // korva0.ini in the program folder, lines ended by CR LF.
    void writeSettings(std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        testing_support::writeFile(dir / "korva0.ini", text);
    }

    // A copy of the example school under the name.
    std::string copyOfExample(const std::string& name)
    {
        const fs::path target = dir / name;
        fs::create_directories(target.parent_path());
        // Overwriting lets a test loop call this again with the same name: each pass then begins
        // with the unchanged school, whatever the pass before saved into the file. The name may
        // hold a subfolder, such as "ordner/Schule.BAL", which is created on the way.
        fs::copy_file(kMainWindowExamplePlan, target, fs::copy_options::overwrite_existing);
        return target.string();
    }

    // Starts the program anew with the given command-line argument. The old window is destroyed
    // before the new one is built; a plain assignment would build the new one first, while the old
    // one still held its plan lock and its unwritten settings. The start timer's handler is called
    // directly, so the plan is loaded when this returns and no event loop has to run.
    TForm1& start(const std::string& argument)
    {
        form.reset();
        form = std::make_unique<TForm1>(argument, [this] { return now; });
        form->starttimerTimer();
        return *form;
    }

    std::string caption() const { return platform::fromQString(form->windowTitle()); }
    // Paths are captions joined by slashes, beginning with a menu or, for the menus of tool
    // buttons, with the button's object name. The result is used without a check, so the path must
    // exist; tests that want a readable failure for a missing command fetch the action themselves
    // and assert that it is not null.
    bool menuEnabled(const char* caption) const { return form->command(QString::fromUtf8(caption))->isEnabled(); }
    bool commandEnabled(const char* path) const { return form->command(QString::fromUtf8(path))->isEnabled(); }

    // Lists the program's own buttons. Qt adds buttons of its own to a tool bar, such as the one
    // that shows items which do not fit, under names that begin with "qt_"; their state says
    // nothing about the plan, so they are left out together with unnamed ones.
    std::vector<QToolButton*> buttons() const
    {
        std::vector<QToolButton*> list;
        for (QToolButton* b : form->ToolBar1->findChildren<QToolButton*>())
            if (!b->objectName().isEmpty() && !b->objectName().startsWith(QLatin1String("qt_")))
                list.push_back(b);
        return list;
    }

    // Sets the clock and lets the autosave handler run once, as the timer would. The time counts
    // from the start of the test and not from the previous tick: calls with 119 s and then 125 s
    // are six seconds apart.
    void tickAutosave(std::chrono::milliseconds at)
    {
        now = m_start + at;
        form->AutosavetimerTimer();
    }

    // The folder and the dialog answers are declared before the window so that they are destroyed
    // after it; a window that closes late still finds both.
    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // The window gets a function that reads this member each time it asks for the time, so
    // changing the value moves the clock of a window that is already running. It is declared after
    // m_start, from which it takes its first value.
    std::chrono::steady_clock::time_point now = m_start;

private:
    // Working folder of the test process before the test, restored in TearDown.
    fs::path m_folder;
};

} // namespace

// Three spellings of the extension show that letter case does not matter when the argument is
// judged to be a plan file. Each pass starts a new window, and the caption and the stored current
// plan keep the name exactly as it was given.
TEST_F(MainWindowTest, StartsWithThePlanFileOfTheCommandLine)
{
    for (const char* name : {"Schule.BAL", "schule.bal", "Plan.Bal"}) {
        const std::string path = copyOfExample(name);
        start(path);
        EXPECT_EQ(caption(), " KORVA     " + path);
        EXPECT_EQ(programState().Settings.aktplan, path);
        // The example school has 50 teachers; the number serves here and in later tests as the
        // sign that its content was really loaded and not just its name taken over.
        EXPECT_EQ(form->plan().LehrerZahl, 50) << name;
        EXPECT_TRUE(IsPlanUsable(form->plan()));
        EXPECT_TRUE(form->startpanel1->isHidden());
        // A usable plan enables the plan commands that this program has.
        EXPECT_TRUE(menuEnabled("Stundenpl\u00E4ne"));
        EXPECT_TRUE(form->toolButton(QStringLiteral("SpeedBtn_undo"))->isEnabled());
        EXPECT_TRUE(commandEnabled("Datei/Stundenplan \u00F6ffnen"));
        EXPECT_TRUE(form->toolButton(QStringLiteral("SpeedBtn_Hauptplan"))->isEnabled());
        EXPECT_TRUE(commandEnabled("Stundenpl\u00E4ne/Haupt-Dialogfenster \u00F6ffnen"));
        EXPECT_TRUE(form->toolButton(QStringLiteral("VerschButton"))->isEnabled());
        EXPECT_TRUE(form->toolButton(QStringLiteral("Ueberblickspeedbtn"))->isEnabled());
    }
}

// The button's state follows the life of the overview window, not just the click: it goes off when
// the window opens and comes back once that window is gone.
TEST_F(MainWindowTest, TheOverviewButtonRestsWhileTheOverviewIsOpen)
{
    start(copyOfExample("Schule.BAL"));
    QToolButton* button = form->toolButton(QStringLiteral("Ueberblickspeedbtn"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    QPointer<TUeberblickForm> overview = CurrentPoolOverview();
    ASSERT_FALSE(overview.isNull());
    EXPECT_FALSE(button->isEnabled()) << "a second overview would be asked for while the first is open";
    overview->close();
    // Closing only schedules the deletion of the overview, and no event loop runs here that would
    // carry it out. The pending deletions are therefore executed by hand before the button is
    // looked at.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button->isEnabled());
}

// Only the availability of these commands is checked, nothing is triggered. The deletion commands
// lie two menus deep, and their captions include the blank and the three dots, which belong to the
// path.
TEST_F(MainWindowTest, TheSwapSearchesAndThePlanDeletionAreAvailableForAUsablePlan)
{
    start(copyOfExample("Schule.BAL"));
    for (const char* button : {"EInfacheVertauschungenBtn", "StdPermBtn"})
        EXPECT_TRUE(form->toolButton(QString::fromLatin1(button))->isEnabled()) << button;
    EXPECT_TRUE(commandEnabled("Verlegungen/Einfache Vertauschungen in einer Klasse"));
    EXPECT_TRUE(commandEnabled("Verlegungen/Stundenpermutationen (Lehrerpl\u00E4ne)"));
    for (const char* item : {"Klassenpl\u00E4ne ...", "Lehrerpl\u00E4ne ...", "Raumpl\u00E4ne ..."})
        EXPECT_TRUE(commandEnabled((std::string("L\u00F6schen/Pl\u00E4ne l\u00F6schen/") + item).c_str())) << item;
}

TEST_F(MainWindowTest, WithoutAPlanOnlyTheFileAndGeneralCommandsWork)
{
    copyOfExample(".BAL"); // four characters are never a plan file, even an existing one
    testing_support::writeFile(dir / "plan.txt", "");
    // Four ways to end up without a plan: no argument, a name that is only the extension, a file
    // that does not exist, and an existing file with another extension. None of them may raise a
    // message, since no answer is queued for one.
    for (std::string argument : {std::string(), std::string(".BAL"), (dir / "fehlt.BAL").string(),
                                 (dir / "plan.txt").string()}) {
        start(argument);
        EXPECT_EQ(caption(), " KORVA     (-)") << argument;
        EXPECT_EQ(form->plan().KlassenZahl, 0);
        for (const char* menu : kAllMenus) {
            const std::string m = menu;
            // "Grunddaten" opens the base-data editor, in which a new school is typed in from
            // nothing, and the school data, which shape the week of any plan, also a new one;
            // "Sch\u00FCler" imports a pupil list into any plan.
            const bool general = m == "Datei" || m == "Extras" || m == "Hilfe" || m == "Grunddaten" ||
                                 m == "Sch\u00FCler";
            EXPECT_EQ(menuEnabled(menu), general) << menu << " with argument " << argument;
        }
        // Of the tool buttons only SpeedButton6, which opens a plan, and SpeedButton5, which
        // saves, stay usable. The comparison runs over the whole tool bar, so a newly added button
        // that works without a plan has to be named here too.
        for (QToolButton* b : buttons()) {
            const bool fileButton = b->objectName() == "SpeedButton6" || b->objectName() == "SpeedButton5";
            EXPECT_EQ(b->isEnabled(), fileButton) << b->objectName().toStdString();
        }
        EXPECT_TRUE(commandEnabled("Datei/Speichern"));
        EXPECT_TRUE(commandEnabled("Datei/Speichern unter"));
        EXPECT_TRUE(commandEnabled("Datei/Beenden"));
        // The pupil window opens on the empty plan.
        bool opened = false;
        dialogs.answerModal(kPupilWindowName, [&](void*) {
            // The flag is what proves that the window came up; the answer Rejected then closes it
            // again without taking anything over.
            opened = true;
            return int(QDialog::Rejected);
        });
        form->command(QString::fromUtf8("Sch\u00FCler/Sch\u00FClerliste importieren bzw. bearbeiten"))->trigger();
        EXPECT_TRUE(opened) << argument;
    }
}

// The recent files are counted from 1 in the settings but from 0 in the menu's action list, so
// Datei[1] is actions()[0]. Message texts are split after an escape such as \xF6 when an f
// follows, because f is a hexadecimal digit and would otherwise be read as part of the escape.
TEST_F(MainWindowTest, ADeletedRecentFileIsReportedAndStaysInTheList)
{
    const std::string gone = (dir / "weg.BAL").string();
    const std::string open = copyOfExample("Schule.BAL");
    writeSettings({"[Dateien]", "aktplan=" + open, "Datei1=" + gone});
    start("");
    // The menu is filled on request from the settings and does not follow them by itself, so the
    // tests rebuild it before each look. One remembered file gives two entries: the file, and the
    // command that clears the list.
    form->RebuildRecentFilesMenu();
    const QList<QAction*> items = form->ZuletztGeoeffnet->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(platform::fromQString(items[0]->text()), "1 " + gone);
    EXPECT_EQ(platform::fromQString(items[1]->text()), "Historie l\xF6schen");

    // The message comes before any question, and the open plan stays.
    dialogs.answer(Button::Ok, "Die Datei " + gone + " konnte nicht ge\xF6" "ffnet werden. \xD6" "ffnen Sie eine andere Datei!");
    // A failed load must leave everything as it was: the caption, the 50 teachers of the open plan
    // and the entry of the missing file, which may be back later, for example on a drive that is
    // not connected now.
    items[0]->trigger();

    EXPECT_EQ(caption(), " KORVA     " + open);
    EXPECT_EQ(form->plan().LehrerZahl, 50);
    EXPECT_EQ(programState().Settings.Datei[1], gone);
    form->RebuildRecentFilesMenu();
    EXPECT_EQ(platform::fromQString(form->ZuletztGeoeffnet->actions()[0]->text()), "1 " + gone);
}

TEST_F(MainWindowTest, ASettingsFileWithAnUnreadableLineKeepsEveryLineAfterTheQuit)
{
    const std::string plan = copyOfExample("Schule.BAL");
    const std::string other = copyOfExample("Andere.BAL");
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 14 characters of "Schuljahr=2026", the zero and the byte FF make 16.
    const std::string damaged("Schuljahr=2026\0\xFF", 16);
    writeSettings({"[Dateien]", "aktplan=" + plan, "Datei1=" + plan, "Datei2=" + other, "[Parameter]",
                   damaged, "Autosave=0", "[Eigene Notizen]", "Notiz=bleibt"});
    const std::string before = testing_support::readFile(dir / "korva0.ini");
    dialogs.answer(Button::Ok, "Die Einstellungsdatei " + (dir / "korva0.ini").string() + " enth\xE4lt unlesbare Zeilen (Zeile 6)");
    start("");
    EXPECT_EQ(caption(), " KORVA     " + plan);
    EXPECT_EQ(programState().Settings.Datei[2], other);
    EXPECT_TRUE(form->close());
    // The settings are written to disk when the window is destroyed, so the file is read only
    // after this. A fresh reader is used below, which knows nothing but what the file holds.
    form.reset();

    const tnewinifile after(dir / "korva0.ini");
    EXPECT_EQ(after.ReadString("Dateien", "aktplan", ""), plan);
    EXPECT_EQ(after.ReadString("Dateien", "Datei2", ""), other);
    EXPECT_EQ(after.ReadString("Eigene Notizen", "Notiz", ""), "bleibt");
    EXPECT_EQ(after.ReadString("Parameter", "Autosave", ""), "0");
    // The rewritten file still carries the damaged line byte for byte, zero and FF included, while
    // the ".defekt" copy keeps the whole file as it was before the program touched it. Sections
    // the program does not know, such as the planner's own notes, survive as well.
    EXPECT_NE(testing_support::readFile(dir / "korva0.ini").find(damaged + "\r\n"), std::string::npos);
    EXPECT_EQ(testing_support::readFile(dir / "korva0.ini.defekt"), before);
}

// Follows the list through two changes. It starts as eins, zwei with no plan open. Opening zwei
// takes it out of the list and leaves eins alone. Opening eins then takes that out and puts zwei,
// the plan just replaced, in first place.
TEST_F(MainWindowTest, OpeningARecentFileMakesItCurrentAndClearingEmptiesTheList)
{
    const std::string first = copyOfExample("eins.BAL");
    const std::string second = copyOfExample("zwei.BAL");
    writeSettings({"[Dateien]", "aktplan=(-)", "Datei1=" + first, "Datei2=" + second});
    start("");
    form->RebuildRecentFilesMenu();
    // No answer is queued here on purpose: an empty plan is replaced without the warning that the
    // next opening expects.
    form->ZuletztGeoeffnet->actions()[1]->trigger();
    EXPECT_EQ(caption(), " KORVA     " + second);
    // The empty plan named no file, so it did not join the list.
    EXPECT_EQ(programState().Settings.Datei[1], first);
    EXPECT_EQ(programState().Settings.Datei[2], "");

    // A usable plan is only replaced after the warning.
    form->RebuildRecentFilesMenu();
    dialogs.answer(Button::Ok, "Beim Nachladen eines neuen Planes wird");
    form->ZuletztGeoeffnet->actions()[0]->trigger();
    EXPECT_EQ(programState().Settings.aktplan, first);
    EXPECT_EQ(programState().Settings.Datei[1], second);

    form->RebuildRecentFilesMenu();
    form->ZuletztGeoeffnet->actions().back()->trigger(); // "Historie löschen"
    form->RebuildRecentFilesMenu();
    // Only the clearing command itself is left. Clearing concerns the history alone; the open plan
    // and its caption stay.
    EXPECT_EQ(form->ZuletztGeoeffnet->actions().size(), 1);
    EXPECT_EQ(caption(), " KORVA     " + first);
}

TEST_F(MainWindowTest, TheOpenDialogLoadsTheChosenFile)
{
    const std::string path = copyOfExample("plaene/Gewaehlt.BAL");
    start("");
    // The handler runs while the file dialog is open and plays the planner: it picks the file, and
    // the returned value stands for the button pressed. Since click() comes back only after the
    // dialog has ended, the loaded plan can be checked right away.
    dialogs.answerModal("OpenDialog1", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(path));
        return int(QDialog::Accepted);
    });
    form->toolButton(QStringLiteral("SpeedButton6"))->click();
    EXPECT_EQ(caption(), " KORVA     " + path);
    EXPECT_TRUE(menuEnabled("Stundenpl\u00E4ne"));
}

// Follows one save through its delays. With Autosavezeit=2 nothing is written at 119 s. At 125 s
// the save is due but a modal window is open, at 130 s it is forbidden by a form message, and at
// 135 s it finally happens. A save held back is thus made up at a later tick and not dropped until
// the next period.
TEST_F(MainWindowTest, AutosaveRunsFromTheStartAndNeverWhileAnInputIsActive)
{
    const std::string plan = copyOfExample("schule/Schule.BAL");
    const fs::path backup = dir / "sicherung";
    fs::create_directories(backup);
    // An empty backup folder in the settings puts AUTOSAVE.BAL beside the plan; a folder named
    // there takes it instead.
    struct Case {
        std::string backupSetting;
        fs::path expected;
    };
    const Case cases[] = {{"", dir / "schule" / "AUTOSAVE.BAL"}, {backup.string() + "/", backup / "AUTOSAVE.BAL"}};
    for (const Case& c : cases) {
        writeSettings({"[Parameter]", "Autosave=1", "Autosavezeit=2", "[Dateien]", "aktplan=" + plan,
                       "Backupordner=" + c.backupSetting});
        start("");
        EXPECT_TRUE(form->Autosavetimer->isActive());
        // The timer only looks at the clock every 5000 ms; the length of the autosave period comes
        // from the setting. That is why the test can tick by hand at times of its own choice.
        EXPECT_EQ(form->Autosavetimer->interval(), 5000);

        tickAutosave(0s);
        tickAutosave(119s);
        EXPECT_FALSE(fs::exists(c.expected));

        // A modal input at the due time holds the save back.
        QDialog input(form.get());
        input.setModal(true);
        input.show();
        tickAutosave(125s);
        EXPECT_FALSE(fs::exists(c.expected));
        input.hide();

        // So does form message 1073 until it allows saving again.
        BroadcastFormMessage(MsgAutosaveErlaubt, 0, 0);
        tickAutosave(130s);
        EXPECT_FALSE(fs::exists(c.expected));
        BroadcastFormMessage(MsgAutosaveErlaubt, 1, 0);
        tickAutosave(135s);
        ASSERT_TRUE(fs::exists(c.expected)) << c.expected;
        EXPECT_TRUE(form->Autosavetimer->isActive());

        // The file is read back into a plan of its own, which shows that the autosave wrote a
        // complete plan file and not merely an empty one with the right name.
        auto saved = std::make_unique<tdaten2>();
        EXPECT_TRUE(ReadPlanFile(*saved, c.expected, nullptr));
        EXPECT_EQ(saved->EinheitenZahl, form->plan().EinheitenZahl);
        // The autosave is no save: the plan file stays the current one.
        EXPECT_EQ(programState().Settings.aktplan, plan);
        fs::remove(c.expected);
    }
}

// No settings file is written here, so this checks the default: without an entry the autosave is
// off.
TEST_F(MainWindowTest, WithAutosaveOffTheTimerStaysOff)
{
    start(copyOfExample("Schule.BAL"));
    EXPECT_FALSE(form->Autosavetimer->isActive());
}

// The window may close only if the planner gave up the changes or they were really saved. Each row
// gives one answer together with what can go wrong after it; a save that fails or has no file name
// leaves the window open with the changes still in it.
TEST_F(MainWindowTest, TheCloseQuestionClosesOnlyWhenThePlanWasDealtWith)
{
    struct Case {
        const char* name;
        Button answer;
        bool planHasFile;
        bool folderGone; // the save cannot write
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"no: close without saving", Button::No, true, false, true, false},
        {"yes: save, then close", Button::Yes, true, false, true, true},
        {"cancel: stay", Button::Cancel, true, false, false, false},
        {"yes, but the save fails: stay", Button::Yes, true, true, false, false},
        {"yes, but no file is chosen: stay", Button::Yes, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = copyOfExample("ordner/Schule.BAL");
        start(c.planHasFile ? path : "");
        // Changing the title makes the plan differ from its file, which is what brings up the
        // question. The same word is searched for in the file afterwards to see whether the save
        // took place.
        form->plan().PlanTitel1 = "Ge\xE4ndert";
        // The folder vanishes only after the plan has been read, so the start succeeds and just
        // the later save fails.
        if (c.folderGone)
            fs::remove_all(dir / "ordner");

        const std::string shown = c.planHasFile ? path : "(-)";
        // The message separates its parts by carriage returns alone, and for a plan without a file
        // it shows "(-)" in place of the path.
        dialogs.answer(c.answer, "Soll die aktuelle Stundenplandatei \r\r" + shown + "\r\rgespeichert werden?");
        if (c.folderGone)
            dialogs.answer(Button::Ok, "konnte nicht fehlerfrei gespeichert werden");
        if (!c.planHasFile && c.answer == Button::Yes)
            dialogs.answerModal("SaveDialog1", [](void*) { return int(QDialog::Rejected); });

        EXPECT_EQ(form->close(), c.closes);
        ASSERT_FALSE(dialogs.messages().empty());
        // The close question is the first message of the pass; the report of a failed save, where
        // there is one, comes after it.
        EXPECT_EQ(dialogs.messages().front().buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
        // For the plan without a file, the file read here is the copy that was never opened; it
        // has to be free of the change just as well.
        if (!c.folderGone) {
            const std::string text = testing_support::readFile(path);
            EXPECT_EQ(text.find("Ge\xE4ndert") != std::string::npos, c.saved);
        }
        if (c.closes) {
            // Closing wrote the settings; they reach the disk with the window.
            form.reset();
            const std::string ini = testing_support::readFile(dir / "korva0.ini");
            EXPECT_NE(ini.find("aktplan=" + shown), std::string::npos);
            EXPECT_NE(ini.find("[Hauptfenster]"), std::string::npos);
        }
        // An answer that nobody asked for would stay in the queue and be given to a question of
        // the next case, so the queue has to be empty here.
        EXPECT_EQ(dialogs.pending(), 0u);
        // The window goes before its files, and korva0.ini goes too: it now names the plan of this
        // case, and the last case, which starts without an argument, would otherwise open that
        // plan instead of an empty one.
        form.reset();
        fs::remove_all(dir / "ordner");
        fs::remove(dir / "korva0.ini");
    }
}

// Two windows in one process stand for two planners. Each has its own plan and its own guard over
// the plan file; what they share is the lock file beside the plan. The answer Yes opens read-only,
// No opens for editing, as the next test uses it.
TEST_F(MainWindowTest, ASecondPlannerOnTheSamePlanIsToldAndReadOnlyRefusesSaving)
{
    const std::string path = copyOfExample("Schule.BAL");
    const fs::path lock = PlanLockPath(path);
    start(path);
    ASSERT_TRUE(fs::exists(lock));
    // The lock file names the session that holds the plan. Comparing it with the window's own
    // session shows that the lock was written by this window and was not merely found there.
    EXPECT_EQ(ParsePlanLock(testing_support::readFile(lock)).session, form->fileGuard().lock.self().session);

    // A second window at the same desk opens the same plan and is told by whom it is open.
    dialogs.answer(Button::Yes, "ist bereits ge\xF6" "ffnet: von ");
    auto second = std::make_unique<TForm1>(path, [this] { return now; });
    second->starttimerTimer();
    ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    EXPECT_EQ(dialogs.messages()[0].buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
    EXPECT_TRUE(second->fileGuard().readOnly);
    EXPECT_NE(platform::fromQString(second->windowTitle()).find("schreibgesch\xFCtzt"), std::string::npos);

    // Read-only really refuses: the plain save, the form message and a save under the same name.
    second->plan().PlanTitel1 = "Zweiter Planer";
    // Only a plain save is refused at once. A save under the same name first goes through the file
    // dialog and the question about the existing file, and is refused after that; the three
    // answers below are queued in this order. Neither way may let the changed title reach the
    // file.
    dialogs.answer(Button::Ok, "ist schreibgesch\xFCtzt ge\xF6" "ffnet");
    EXPECT_FALSE(second->SaveCommand(true));
    dialogs.answerModal("SaveDialog1", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(path));
        return int(QDialog::Accepted);
    });
    dialogs.answer(Button::Yes, "existiert bereits!");
    dialogs.answer(Button::Ok, "ist schreibgesch\xFCtzt ge\xF6" "ffnet");
    EXPECT_FALSE(second->SaveCommand(false));
    EXPECT_EQ(testing_support::readFile(path).find("Zweiter Planer"), std::string::npos);
    EXPECT_EQ(dialogs.pending(), 0u);

    // Under another name it is saved, and that file is the second window's to edit.
    const std::string copy = (dir / "Kopie.BAL").string();
    dialogs.answerModal("SaveDialog1", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(copy));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(second->SaveCommand(false));
    EXPECT_NE(testing_support::readFile(copy).find("Zweiter Planer"), std::string::npos);
    EXPECT_FALSE(second->fileGuard().readOnly);
    EXPECT_TRUE(fs::exists(PlanLockPath(copy)));
    // A window removes only the lock of the plan it holds at that time. The second window moved on
    // to the copy, so its end takes away the copy's lock and leaves the lock of the first window
    // in place until that one goes as well.
    second.reset();
    EXPECT_FALSE(fs::exists(PlanLockPath(copy))) << "removed on close";
    EXPECT_TRUE(fs::exists(lock)) << "the first window's lock stays";
    form.reset();
    EXPECT_FALSE(fs::exists(lock));
}

// Each window remembers the state of the file from its own last reading or saving and compares it
// before it writes. The sequence passes the file back and forth: the second window saves without a
// question, after which the first has to ask; once the first has overwritten the file, the second
// has to ask.
TEST_F(MainWindowTest, SavingOverAPlanThatAnotherPlannerSavedMeanwhileAsksFirst)
{
    const std::string path = copyOfExample("Schule.BAL");
    const std::string other = (dir / "Meine.BAL").string();
    start(path);
    // The second planner opens it anyway, changes it and saves.
    dialogs.answer(Button::No, "ist bereits ge\xF6" "ffnet");
    auto second = std::make_unique<TForm1>(path, [this] { return now; });
    second->starttimerTimer();
    EXPECT_FALSE(second->fileGuard().readOnly);
    second->plan().PlanTitel1 = "Zweiter Planer";
    EXPECT_TRUE(second->SaveCommand(true));
    EXPECT_EQ(dialogs.messages().size(), 1u) << "its own version is saved without a question\n" << dialogs.transcript();

    // The two titles act as marks: whichever is found in the file tells whose version it holds.
    form->plan().PlanTitel1 = "Erster Planer";
    struct Step {
        Button answer;
        bool saved;
        const char* inFile;
    };
    // Cancel keeps the other's version; Yes overwrites it.
    const Step steps[] = {
        {Button::Cancel, false, "Zweiter Planer"},
        {Button::Yes, true, "Erster Planer"},
    };
    // Cancel has to come before Yes. After Cancel the file is still the other planner's, so the
    // next save asks again; after Yes the file is this window's own and the question would not
    // come a second time.
    for (const Step& step : steps) {
        dialogs.answer(step.answer, "wurde ge\xE4ndert, seit sie hier ge\xF6" "ffnet oder gespeichert wurde");
        EXPECT_EQ(form->SaveCommand(true), step.saved);
        EXPECT_NE(testing_support::readFile(path).find(step.inFile), std::string::npos);
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    }
    // Now the second planner's version is the old one: its save asks, and No saves elsewhere.
    second->plan().PlanTitel1 = "Zweiter Planer, wieder";
    // No does not give up the save, it leads on to the file dialog. The save therefore reports
    // success, with the second planner's version in the other file and the first planner's version
    // untouched.
    dialogs.answer(Button::No, "wurde ge\xE4ndert, seit sie hier ge\xF6" "ffnet oder gespeichert wurde");
    dialogs.answerModal("SaveDialog1", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(other));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(second->SaveCommand(true));
    EXPECT_NE(testing_support::readFile(other).find("Zweiter Planer, wieder"), std::string::npos);
    EXPECT_NE(testing_support::readFile(path).find("Erster Planer"), std::string::npos);
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    second.reset();
}

// A failure while the settings are written must not keep the window from closing, must be reported
// exactly once, and must leave the former settings file complete.
TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAtTheQuitAreNamedWithTheCauseAndTheOldFileStays)
{
    const std::string path = copyOfExample("Schule.BAL");
    writeSettings({"[Parameter]", "aktplan=" + path});
    const std::string before = testing_support::readFile(dir / "korva0.ini");
    start(path);
    // From here until the end of the test, file steps on names that begin with "korva0.ini" fail
    // as on a full disk; the beginning is compared so that a temporary file written beside it
    // counts too. It is set up after start(), which has to read the settings undisturbed.
    testing_support::FullDiskSteps disk([](const std::string& name) { return name.starts_with("korva0.ini"); });
    dialogs.answer(Button::Ok, "Die Einstellungsdatei ");
    EXPECT_TRUE(form->close());
    // Told while closing, once, not after the window has gone.
    ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    form.reset();
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    const std::string& told = dialogs.messages()[0].text;
    EXPECT_NE(told.find((dir / "korva0.ini").string()), std::string::npos) << told;
    EXPECT_NE(told.find("Kein Platz mehr auf dem Datentr\xE4ger"), std::string::npos) << told;
    EXPECT_EQ(testing_support::readFile(dir / "korva0.ini"), before);
    // Without this the test could pass for the wrong reason: had the failing disk not been met at
    // all, the unchanged file would prove nothing.
    EXPECT_GT(disk.refused(), 0);
}

TEST_F(MainWindowTest, AFailedSaveNamesItsCause)
{
    // `make` prepares the file's state after the plan is open. For the full disk it does nothing,
    // because that failure comes from the refused file steps further down.
    struct Case {
        const char* what;
        std::function<void(const fs::path& plan)> make;
        const char* cause;
    };
    const Case cases[] = {
        {"a full disk", [](const fs::path&) {}, "Kein Platz mehr auf dem Datentr\xE4ger"},
        {"a write-protected file", [](const fs::path& plan) { fs::permissions(plan, fs::perms::owner_read); },
         "Die Datei ist schreibgesch\xFCtzt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = copyOfExample("Schule.BAL");
        start(path);
        // A changed title guarantees that a successful save would alter the file, so equal bytes
        // afterwards really mean that nothing was written.
        form->plan().PlanTitel1 = "Ge\xE4ndert";
        c.make(path);
        const std::string before = testing_support::readFile(path);
        const bool full = std::string(c.what) == "a full disk";
        // The object exists in both cases but refuses steps only for the full disk; for the
        // write-protected file the permissions alone have to cause the failure.
        testing_support::FullDiskSteps disk([full](const std::string& name) { return full && name.starts_with("Schule.BAL"); });
        dialogs.answer(Button::Ok, "konnte nicht fehlerfrei gespeichert werden. Speichern Sie auf einem anderen "
                                   "Datentr\xE4ger!");
        EXPECT_FALSE(form->SaveCommand(true));
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_NE(dialogs.messages().back().text.find(std::string("Ursache: ") + c.cause), std::string::npos)
            << dialogs.messages().back().text;
        EXPECT_EQ(testing_support::readFile(path), before);
        // Destroying the window without calling close() skips the save question, for which no
        // answer is queued although the plan has unsaved changes.
        form.reset();
        // The right to write is given back so that the next pass can copy over the file.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
}

// The question about an existing file is answered with No, which ends the save and leaves the
// current plan's name as it was. Only a completed save makes the new file the current one and
// moves the old name to the top of the recent files.
TEST_F(MainWindowTest, SaveUnderANewNameAsksBeforeOverwriting)
{
    const std::string path = copyOfExample("Schule.BAL");
    const std::string other = copyOfExample("Andere.BAL");
    const std::string fresh = (dir / "Neu.bal").string();
    start(path);

    // An existing file is only replaced after the question.
    dialogs.answerModal("SaveDialog1", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(other));
        return int(QDialog::Accepted);
    });
    dialogs.answer(Button::No, "existiert bereits!");
    EXPECT_FALSE(form->SaveCommand(false));
    EXPECT_EQ(programState().Settings.aktplan, path);

    dialogs.answerModal("SaveDialog1", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(fresh));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(form->SaveCommand(false));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(caption(), " KORVA     " + fresh);
    EXPECT_EQ(programState().Settings.Datei[1], path);

    // Form message 1044 with 1 saves under the current name without asking.
    fs::remove(fresh);
    BroadcastFormMessage(MsgSpeichern, 1, 0);
    EXPECT_TRUE(fs::exists(fresh));
}

TEST_F(MainWindowTest, SaveUnderStartsBesideThePlanAndThenWhereThePlanWasLastSaved)
{
    // The folders last used in dialogs are remembered outside the window and outlive it. They are
    // forgotten before the test so that the first dialog has no history, and again at its end so
    // that later tests find none either.
    ForgetDialogFolders();
    fs::create_directories(dir / "schule");
    fs::create_directories(dir / "sicherung");
    const fs::path plan = dir / "schule" / "Schule.BAL";
    fs::copy_file(copyOfExample("Schule.BAL"), plan);
    start(plan.string());
    std::vector<fs::path> shownFolders;
    // Saves under the given target and notes in which folder the dialog opened, before a file is
    // chosen. The target is copied into the handler, while the list of folders is shared by all
    // calls.
    const auto saveAs = [&](const fs::path& target) {
        dialogs.answerModal("SaveDialog1", [&, target](void* window) {
            auto* dialog = static_cast<QFileDialog*>(window);
            shownFolders.push_back(fs::path(dialog->directory().absolutePath().toStdString()));
            dialog->selectFile(QString::fromStdString(target.string()));
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(form->SaveCommand(false));
    };
    saveAs(dir / "sicherung" / "Kopie.BAL");
    saveAs(dir / "sicherung" / "Kopie2.BAL");
    // The first dialog opens in "schule", where the plan lies. That save moves the plan to
    // "sicherung", so the second dialog opens there. Both sides are resolved to their real paths,
    // because a temporary folder may be reached through a symbolic link.
    const std::vector<fs::path> expected = {fs::canonical(dir / "schule"), fs::canonical(dir / "sicherung")};
    ASSERT_EQ(shownFolders.size(), 2u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(fs::canonical(shownFolders[i]), expected[i]) << i;
    ForgetDialogFolders();
}

// One message carries the whole state as a sum of bits: 6 is a usable plan with a search running,
// 5 a usable plan with a pool, 0 no usable plan. A search blocks opening and undo, a pool leaves
// both available, and saving stays possible in each of the four cases.
TEST_F(MainWindowTest, CommandStateFollowsTheFormMessages)
{
    start(copyOfExample("Schule.BAL"));
    struct Case {
        std::uint16_t bits; // 4 usable, 2 search, 1 pool
        bool open, save, stundenplaene, extras, undo;
    };
    const Case cases[] = {
        {4, true, true, true, true, true},
        {6, false, true, true, false, false},
        {5, true, true, true, false, true},
        {0, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        BroadcastFormMessage(MsgBefehlszustand, c.bits, 0);
        EXPECT_EQ(form->toolButton(QStringLiteral("SpeedButton6"))->isEnabled(), c.open) << c.bits;
        EXPECT_EQ(form->toolButton(QStringLiteral("SpeedButton5"))->isEnabled(), c.save) << c.bits;
        EXPECT_EQ(commandEnabled("Datei/Speichern"), c.save) << c.bits;
        EXPECT_EQ(menuEnabled("Stundenpl\u00E4ne"), c.stundenplaene) << c.bits;
        EXPECT_EQ(menuEnabled("Extras"), c.extras) << c.bits;
        EXPECT_EQ(form->toolButton(QStringLiteral("SpeedBtn_undo"))->isEnabled(), c.undo) << c.bits;
    }
    // The tool bar as a whole is switched apart from the state of its buttons, by a pair of
    // messages of its own.
    BroadcastFormMessage(MsgToolbarAus, 0, 0);
    EXPECT_FALSE(form->ToolBar1->isEnabled());
    BroadcastFormMessage(MsgToolbarAn, 0, 0);
    EXPECT_TRUE(form->ToolBar1->isEnabled());
}

TEST_F(MainWindowTest, VersionShowsTheAboutBoxAndWithPThePrivateMenu)
{
    start("");
    QAction* privat = form->Privat->menuAction();
    EXPECT_FALSE(privat->isVisible());
    // The order matters: the call without P comes first and has to leave the menu hidden, and only
    // the second call may show it. The box is the same in both passes, so the checks of its texts
    // are repeated.
    for (bool pHeld : {false, true}) {
        dialogs.answerModal(kAboutFormName, [](void* window) {
            auto* box = static_cast<TABoutForm*>(window);
            EXPECT_EQ(box->windowTitle(), "KORVA 2");
            EXPECT_TRUE(box->Label7->text().startsWith("Build-Version: 2."));
            EXPECT_TRUE(box->Label5->text().startsWith("vom  "));
            EXPECT_TRUE(box->Label4->text().isEmpty());
            return int(QDialog::Accepted);
        });
        form->VersionCommand(pHeld);
        EXPECT_EQ(privat->isVisible(), pHeld);
    }
}

// Without --entwickler the developers' tool says why it does not open; with it, it opens.
TEST_F(MainWindowTest, TheDeveloperToolSaysItNeedsTheDeveloperOption)
{
    start("");
    QAction* anonymise = form->command(QStringLiteral("Privat/Anonymisieren"));
    ASSERT_NE(anonymise, nullptr);
    EXPECT_TRUE(anonymise->isEnabled());
    plannerServices().DeveloperToolsEnabled = false;
    dialogs.answer(Button::Ok, kDeveloperToolsOffText);
    // The command stays enabled in either case; the flag is read when it is triggered, not when
    // the menu is built. The same action therefore shows the message first and opens the tool
    // after the flag has changed.
    anonymise->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
    plannerServices().DeveloperToolsEnabled = true;
    bool opened = false;
    dialogs.answerModal("TAnonym_form", [&](void*) {
        opened = true;
        return 0;
    });
    anonymise->trigger();
    EXPECT_TRUE(opened);
    // The flag belongs to the services shared by the whole process and is switched off again for
    // whatever runs next.
    plannerServices().DeveloperToolsEnabled = false;
}

TEST_F(MainWindowTest, TheBackgroundLiesBelowTheStripAndFollowsIt)
{
    // Both passes check the position and the hint, also the one with the hidden background: the
    // window exists and follows the strip even when the setting keeps it invisible.
    for (bool shown : {true, false}) {
        writeSettings({"[Parameter]", std::string("Hintergrund=") + (shown ? "1" : "0")});
        start("");
        Thintergrund* background = form->background();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->isVisible(), shown);
        // A disabled window takes no mouse or key input, so the large area below the strip only
        // shows something and does not react to clicks.
        EXPECT_FALSE(background->isEnabled());
        // One line tells a new user where to begin and that F1 helps.
        auto* hint = background->findChild<QLabel*>(QStringLiteral("hinweis"));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->text().contains(QStringLiteral("F1")));
        EXPECT_TRUE(hint->text().contains(QString::fromLatin1("Stundenplan \xF6""ffnen")));
        // Drawn in the disabled background, the hint still stands out from the silver: its
        // darkest pixels are near black, not the grey of a disabled label.
        hint->resize(hint->sizeHint());
        const QImage picture = hint->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        EXPECT_LT(darkest, 64);
        // Palettes hold separate colours for disabled widgets, and the greyed text of a disabled
        // label would come from there. Equal colours in both groups are the cause of the dark
        // pixels measured above.
        EXPECT_EQ(hint->palette().color(QPalette::Disabled, QPalette::WindowText),
                  hint->palette().color(QPalette::Active, QPalette::WindowText));
        // Grey value 192 is hexadecimal C0, the silver that the screenshot test looks for in its
        // picture.
        EXPECT_EQ(qGray(background->palette().color(QPalette::Window).rgb()), 192);

        form->setFixedWidth(500);
        form->move(120, 0);
        // The strip itself has not been shown in this test, and Qt holds back resize events for
        // hidden widgets, so the handler is called directly. It carries the new place and width
        // over to the background and to the program state.
        form->FormResize();
        EXPECT_EQ(background->x(), 120);
        EXPECT_EQ(background->width(), 500);
        EXPECT_EQ(background->y(), form->y());
        EXPECT_EQ(programState().MainWindowLeft, 120);
        EXPECT_EQ(programState().MainWindowWidth, 500);
    }
    EXPECT_LT(form->height(), 100); // the strip of menu bar and tool bar
}

// The hint depends on the state of the program: with a plan loaded it points to the main plan
// window, and the text that begins with "Zum Beginnen", meant for an empty start, must be gone.
TEST_F(MainWindowTest, WithAPlanOpenTheBackgroundSaysWhereToGoOn)
{
    writeSettings({"[Parameter]", "Hintergrund=1"});
    start(copyOfExample("Lindenpark.BAL"));
    auto* hint = form->background()->findChild<QLabel*>(QStringLiteral("hinweis"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().contains(QString::fromLatin1("Haupt-Dialogfenster \xF6""ffnen"))) << hint->text().toStdString();
    EXPECT_FALSE(hint->text().startsWith(QStringLiteral("Zum Beginnen")));
}

TEST_F(MainWindowTest, ScreenshotOfTheStartedProgram)
{
    start(copyOfExample("Lindenpark.BAL"));
    form->show();
    // Showing a window only queues its layout and painting. The events are processed before the
    // picture is put together, as it could otherwise show an unfinished window.
    QApplication::processEvents();
    const QImage image = ComposeScreenImage(*form);
    // The picture goes to the build folder and not to the temporary one, so it can still be looked
    // at after the run.
    const QString file = QString::fromStdString(testing_support::buildDir() + "/korva2_start.png");
    ASSERT_TRUE(image.save(file, "PNG"));
    // Below the strip lies the silver background.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 10), QColor(0xC0, 0xC0, 0xC0));
}

// Removes the same lesson three times and tries to take that back in three ways: asked and
// answered with 0, which undoes nothing; asked and answered with 1; and with Shift, where no
// dialog may appear and none is queued.
TEST_F(MainWindowTest, UndoTakesTheLastActionBackAfterTheQuestionOrAtOnceWithShift)
{
    start(copyOfExample("Schule.BAL"));
    tdaten2& plan = form->plan();
    // A teacher's first placed lesson, taken out as one action.
    std::size_t slot = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl && !slot; ++s)
        if (plan.Lehrer[1]->Plan[s] > 0)
            slot = s;
    ASSERT_NE(slot, 0u);
    const std::int16_t lesson = plan.Lehrer[1]->Plan[slot];

    struct Case {
        bool shift;
        int answer; // of the undo dialog, when it is asked
        bool undone;
    };
    for (const Case& c : {Case{false, 0, false}, Case{false, 1, true}, Case{true, 0, true}}) {
        // Position in the undo ring before the removal. Marking the end of the group with it ties
        // the steps recorded since then into one action, so a single undo brings the lesson back
        // together with all that was removed along with it.
        const std::int32_t p0 = programState().UndoPosition;
        ASSERT_TRUE(DeletePlanEntry(plan, kPlanKindTeacher, 1, kRemoveAllRooms, true, true,
                                    static_cast<std::uint8_t>(slot), 0));
        MarkUndoGroupEnd(p0);
        ASSERT_EQ(plan.Lehrer[1]->Plan[slot], 0);
        if (!c.shift)
            dialogs.answerModal(kUndoDialogName, [answer = c.answer](void*) { return answer; });
        form->UndoCommand(c.shift);
        EXPECT_EQ(plan.Lehrer[1]->Plan[slot], c.undone ? lesson : 0) << "shift " << c.shift << " answer " << c.answer;
        // After a declined undo the lesson is still missing. It is put back here without a dialog,
        // because the next case removes it from the same slot and would find nothing there.
        if (!c.undone)
            UndoLastStep(plan, -1);
    }
}

TEST_F(MainWindowTest, ReadErrorsAreListedAfterALoadThatSucceeded)
{
    const std::string path = copyOfExample("Fehler.BAL");
    // One line that refers to a class "Zz", which the school does not have, is added to an
    // otherwise complete file. It costs only that entry: the file still loads, and the list of
    // errors holds exactly one line.
    testing_support::writeFile(path, testing_support::readFile(path) + "\"PKS\",\"Zz\"\r\n");
    writeSettings({"[Dateien]", "aktplan=(-)", "Datei1=" + path});
    start("");
    std::vector<std::string> shown;
    dialogs.answerModal("TInfoForm", [&](void* window) {
        auto* info = static_cast<TInfoForm*>(window);
        EXPECT_EQ(info->windowTitle(), "Fehler beim Einlesen");
        shown = info->Lines();
        return int(QDialog::Accepted);
    });
    // Opens entry 1 of the recent files. The error window is modal, so its handler has filled
    // `shown` by the time this call returns.
    form->OpenCommand(1);
    EXPECT_EQ(shown, std::vector<std::string>{"Falsches Klassenk\xFCrzel Zz"});
    EXPECT_EQ(caption(), " KORVA     " + path);
}

// A plan file cut at a line end, given on the command line, left as the last plan or opened, is told
// when it is read, and saving over it asks first and keeps the backup that may hold the whole plan.
TEST_F(MainWindowTest, APlanReadIncompleteIsToldAndSavingOverItAsksFirst)
{
    const std::string whole = testing_support::readFile(kMainWindowExamplePlan);
    // Finds the last line end within the first nine tenths of the file and steps over its two
    // characters. The remaining text ends with a whole line, so no broken line gives the loss away
    // and the reader has to notice that the rest is missing.
    const std::size_t cut = whole.rfind("\r\n", whole.size() * 9 / 10) + 2;
    enum From { CommandLine, LastPlan, RecentFiles };
    const struct {
        const char* name;
        From from;
        Button answer;
    } cases[] = {
        {"on the command line, not saved", CommandLine, Button::No},
        {"as the last plan, saved", LastPlan, Button::Yes},
        {"opened from the recent files, not saved", RecentFiles, Button::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "Schule.BAL").string();
        testing_support::writeFile(path, whole.substr(0, cut));
        // Both files are written anew in each pass, since the case that saves changes the plan
        // file. The backup holds the whole plan and must survive all three cases.
        testing_support::writeFile(dir / "Schule.BAK", whole);
        writeSettings({"[Parameter]", "Backupmodus=1", "[Dateien]", "aktplan=" + (c.from == LastPlan ? path : "(-)"),
                       "Datei1=" + path});
        std::vector<std::string> shown;
        dialogs.answerModal("TInfoForm", [&](void* window) {
            auto* info = static_cast<TInfoForm*>(window);
            EXPECT_EQ(info->windowTitle(), "Fehler beim Einlesen");
            shown = info->Lines();
            return int(QDialog::Accepted);
        });
        // A plan from the command line or from the settings is read during this call. The recent
        // file is opened only by the command below, after a start with an empty plan.
        start(c.from == CommandLine ? path : "");
        if (c.from == RecentFiles)
            form->OpenCommand(1);
        ASSERT_FALSE(shown.empty());
        // Searching backwards from position 0 can only match at the very beginning, so a result of
        // 0 means that the line starts with this text. The note about the incomplete file is the
        // last line, after any single errors.
        EXPECT_EQ(shown.back().rfind("Die Plandatei ist unvollst\xE4ndig: ", 0), 0u) << shown.back();
        EXPECT_EQ(caption(), " KORVA     " + path);
        EXPECT_TRUE(PlanReadIncomplete());

        dialogs.answer(c.answer, path + "\rwurde nicht vollst\xE4ndig gelesen");
        EXPECT_EQ(form->SaveCommand(true), c.answer == Button::Yes);
        // No is the default, so pressing Enter without reading does not replace the file by the
        // shortened plan.
        EXPECT_EQ(dialogs.messages().back().defaultButton, Button::No);
        EXPECT_EQ(testing_support::readFile(dir / "Schule.BAK"), whole) << "the backup stays";
        if (c.answer == Button::Yes) {
            EXPECT_NE(testing_support::readFile(path), whole.substr(0, cut));
            EXPECT_FALSE(PlanReadIncomplete());
            EXPECT_TRUE(form->SaveCommand(true)) << "a plan saved once is saved without a question";
        } else {
            EXPECT_EQ(testing_support::readFile(path), whole.substr(0, cut));
        }
        EXPECT_EQ(dialogs.pending(), 0u);
        form.reset();
    }
}

// A save killed in a former run leaves a whole plan copy beside the file; the next start
// removes it once it is older than any save still running could be.
TEST_F(MainWindowTest, TheStartRemovesTheTemporaryFilesOfAKilledSave)
{
    const std::string path = copyOfExample("plaene/Schule.BAL");
    const fs::path folder = dir / "plaene";
    // Eleven minutes is old enough to count as left behind, while a file written just now is not.
    // The exact limit between the two is not fixed by this test.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(11);
    const struct {
        fs::path file;
        bool old;
        bool removed;
    } cases[] = {
        {folder / "Schule.BAL.0a1b2c3d.tmp", true, true},
        {folder / "Schule.BAK.01234567.tmp", true, true},
        {folder / "AUTOSAVE.BAL.89abcdef.tmp", true, true},
        // A save that may still be running, here or at another workstation.
        {folder / "Schule.BAL.fedcba98.tmp", false, false},
        // Not the temporary files of this plan's saves.
        {folder / "Andere.BAL.0a1b2c3d.tmp", true, false},
        {folder / "Schule.BAL.tmp", true, false},
        {folder / "Schule.BAL.0A1B2C3D.tmp", true, false},
        {dir / "Schule.BAL.0a1b2c3d.tmp", true, false},
    };
    // The table describes the names that may go: the plan, its .BAK or AUTOSAVE.BAL, then eight
    // hexadecimal digits in small letters, then ".tmp", and all that only in the plan's own
    // folder. Capital digits, missing digits, another plan's name or another folder protect a file
    // whatever its age.
    for (const auto& c : cases) {
        testing_support::writeFile(c.file, "Inhalt");
        if (c.old)
            fs::last_write_time(c.file, old);
    }
    writeSettings({"[Parameter]", "Backupmodus=1"});
    start(path);
    EXPECT_EQ(form->plan().LehrerZahl, 50);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
}

// A file that is no plan file at start-up is named, and stays the last plan of the settings.
TEST_F(MainWindowTest, AStartPlanWithAWrongHeaderIsNamedAndStaysTheLastPlan)
{
    const std::string path = (dir / "Schule.BAL").string();
    testing_support::writeFile(path, "Kein Stundenplan\r\n" + std::string(100, 'x') + "\r\n");
    // The path is named only in the settings, and the start is made without an argument, so this
    // is the way by which the last plan is reopened.
    writeSettings({"[Dateien]", "aktplan=" + path});
    dialogs.answer(Button::Ok, "Die Datei " + path + " konnte nicht ge\xF6" "ffnet werden.");
    start("");
    // Caption and stored setting part here. The window shows that no plan is open, yet the
    // settings written at the quit still name the file, so the next start tries it again. The
    // close needs no question, as the empty plan has not been changed.
    EXPECT_EQ(caption(), " KORVA     (-)");
    EXPECT_FALSE(IsPlanUsable(form->plan()));
    ASSERT_TRUE(form->close());
    form.reset();
    const std::string ini = testing_support::readFile(dir / "korva0.ini");
    EXPECT_NE(ini.find("aktplan=" + path + "\r\n"), std::string::npos) << ini;
    EXPECT_EQ(testing_support::readFile(path).rfind("Kein Stundenplan", 0), 0u) << "the file is left as it is";
}

namespace {

// The planner drags the line's unit from the unit list onto the slot of the plan.
void dragFromUnitList(THauptplan& window, tstundenplan& grid, int line, int slot)
{
    // Selecting a row in the program does not count as a click, so the click handler is called as
    // well to pick the unit. The drag has to enter before it can drop, as in Qt's own order. A
    // failed assertion in this helper only leaves the helper; the caller notices it by the plan
    // not having changed.
    window.vbox1->setCurrentRow(line);
    window.ListClicked(window.vbox1, line, true);
    ASSERT_TRUE(testing_support::dragEnters(grid, slot, window.vbox1, PlanDragSourceKind::UnitList));
    testing_support::dropOn(grid, slot, window.vbox1, PlanDragSourceKind::UnitList);
}

} // namespace

TEST_F(MainWindowTest, APlannerRemovesPlacesUndoesPlacesAgainAndSavesInTheMainPlanWindow)
{
    const std::string path = copyOfExample("Hand.BAL");
    start(path);
    tdaten2& plan = form->plan();
    // The first uncoupled lesson of class 1.
    const int klasse = 1;
    // The search wants a lesson that can be moved on its own: one without a coupling, since
    // coupled units move together, and one that is not fixed at its slot. The slot is kept as
    // `from`, where the lesson is taken out later.
    int unit = 0, from = 0;
    for (int s = 1; s <= plan.SlotZahl && unit == 0; ++s) {
        const int e = plan.schoolClass(klasse)->Plan[s];
        if (e > 0 && plan.unit(static_cast<std::size_t>(e))->Kopplung == 0 &&
            !IsUnitFixedAtSlot(plan, static_cast<std::size_t>(e), static_cast<std::size_t>(s))) {
            unit = e;
            from = s;
        }
    }
    ASSERT_NE(unit, 0);
    const int teacher = plan.unit(static_cast<std::size_t>(unit))->Lehrer;
    // Number of hours of the unit that are placed now. Removing the lesson has to lower it by one
    // and placing it has to raise it again, so the count and the grid are checked side by side.
    const int placed = plan.unit(static_cast<std::size_t>(unit))->Verplant;

    // Open the main plan window on the class through the tool button.
    dialogs.answerModal("TKLR_ein", [&](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.DoubleClickPosition(1, klasse);
        return selection.result();
    });
    form->toolButton(QStringLiteral("SpeedBtn_Hauptplan"))->click();
    THauptplan& window = *form->mainPlanWindow();
    ASSERT_TRUE(window.isVisible());
    tstundenplan& grid = *window.kplan1;
    ASSERT_EQ(grid.KLR(), klasse);

    // Drag the lesson back onto the unit list: it leaves the plan.
    testing_support::pressSlot(grid, from);
    grid.Vsetzaendern(6, unit, 0); // what the grid's drag takes as its source
    {
        // The two events only point to the drag data and do not own it, so the data is kept alive
        // here for both. They are sent to the list's viewport, the inner widget where a scrolling
        // list receives its drops.
        std::unique_ptr<QMimeData> data(MakePlanDragData(&grid, PlanDragSourceKind::PlanGrid));
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(window.vbox1->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(window.vbox1->viewport(), &drop);
    }
    ASSERT_EQ(plan.schoolClass(klasse)->Plan[from], 0);
    ASSERT_EQ(plan.unit(static_cast<std::size_t>(unit))->Verplant, placed - 1);

    // A slot where the slot test now lets the lesson go, another one than before when there is one.
    int target = 0;
    for (int s = 1; s <= plan.MorgenSlotZahl; ++s)
        if (CanPlaceUnitAtSlot(plan, programState().SetzTests | 3u, unit, static_cast<std::uint8_t>(s), programState().Settings) && (target == 0 || target == from))
            target = s;
    ASSERT_NE(target, 0);
    // The unit reached the list again when its lesson was removed. Its row is looked up by the
    // unit's number, because the order of the list is not known here.
    int line = -1;
    for (int i = 0; i < window.vbox1->Count(); ++i) {
        std::uint8_t kind = 0;
        if (window.vbox1->GetItemEntry(i, kind) == unit)
            line = i;
    }
    ASSERT_GE(line, 0);

    dragFromUnitList(window, grid, line, target);
    // A lesson stands in the plan of its class and in the plan of its teacher. Both have to hold
    // it, or the two views would contradict each other.
    EXPECT_EQ(plan.schoolClass(klasse)->Plan[target], unit);
    EXPECT_EQ(plan.teacher(teacher)->Plan[target], unit);

    // Called as with Shift, which undoes at once; without that the undo dialog would come up and
    // need an answer.
    form->UndoCommand(true);
    EXPECT_EQ(plan.schoolClass(klasse)->Plan[target], 0);
    EXPECT_EQ(plan.unit(static_cast<std::size_t>(unit))->Verplant, placed - 1);

    dragFromUnitList(window, grid, line, target);
    ASSERT_EQ(plan.schoolClass(klasse)->Plan[target], unit);
    // A copy is needed because `plan` refers to data inside the window that the next start()
    // destroys. After that only form->plan() may be used, and the copy is what the reloaded plan
    // is compared with.
    const auto saved = testing_support::CopyOf(plan);
    ASSERT_TRUE(form->SaveCommand(true));

    start(path);
    EXPECT_EQ(form->plan().schoolClass(klasse)->Plan[target], unit);
    EXPECT_EQ(form->plan().teacher(teacher)->Plan[target], unit);
    EXPECT_EQ(testing_support::PlanDifferences(*saved, form->plan()), "");
}

// Goes through the buttons for classes, teachers and rooms. In each case number 2 is picked in the
// selection window, and the opened window has to show that number as the right kind, 1, 2 or 3.
TEST_F(MainWindowTest, ExtraPlanButtonsOpenSinglePlanWindowsOfTheirKind)
{
    start(copyOfExample("Extra.BAL"));
    for (const auto& [button, kind] : {std::pair{"SpeedBtn_KPlan", 1}, std::pair{"SpeedBtn_lplan", 2},
                                       std::pair{"SpeedBtn_rplan", 3}}) {
        dialogs.answerModal("TKLR_ein", [](void* w) {
            auto& selection = *static_cast<TKLR_ein*>(w);
            selection.DoubleClickPosition(1, 2);
            return selection.result();
        });
        form->toolButton(QString::fromLatin1(button))->click();
        TEinzelplan* window = nullptr;
        // The buttons hand back no window, so it is searched among the top-level windows. Only a
        // visible one counts, since one that was closed may still exist for a while.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* single = qobject_cast<TEinzelplan*>(w); single && single->isVisible())
                window = single;
        ASSERT_NE(window, nullptr) << button;
        EXPECT_EQ(window->plan0->art(), kind) << button;
        EXPECT_EQ(window->plan0->KLR(), 2) << button;
        // The window is closed before the next kind is tried; left open, it could be taken for the
        // one that the next button should open.
        window->close();
        QApplication::processEvents();
    }
}

// Class 3 is chosen in the main plan window and nowhere else, so the overview can have its number
// only from there. No selection is queued for the overview itself.
TEST_F(MainWindowTest, ThePlacementOverviewOpensOnTheClassOfTheMainPlanWindow)
{
    start(copyOfExample("Info.BAL"));
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.DoubleClickPosition(1, 3);
        return selection.result();
    });
    form->OpenMainPlanWindow();
    ASSERT_EQ(form->mainPlanWindow()->kplan1->KLR(), 3);
    form->command(QStringLiteral("Tests/Verplanungsinfo anzeigen"))->trigger();
    TKlasseninfoform* overview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* info = qobject_cast<TKlasseninfoform*>(w); info && info->isVisible())
            overview = info;
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->pl0->KLR(), 3);
    overview->close();
}

// One button works as a switch: the first click opens the input selection, the next closes it.
// Before a plan is active the click has no effect at all, which is checked first because
// afterwards that state is gone.
TEST_F(MainWindowTest, TheInputButtonOpensAndClosesTheInputSelectionBesideTheActivePlan)
{
    start(copyOfExample("Eingabe.BAL"));
    form->toolButton(QStringLiteral("Setzbutton"))->click();
    EXPECT_FALSE(programState().EingabeModus) << "no active plan, nothing to do";
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.DoubleClickPosition(1, 1);
        return selection.result();
    });
    form->OpenMainPlanWindow();
    form->toolButton(QStringLiteral("Setzbutton"))->click();
    EXPECT_TRUE(programState().EingabeModus);
    ASSERT_NE(viewServices().Eingabefenster, nullptr);
    form->toolButton(QStringLiteral("Setzbutton"))->click();
    EXPECT_FALSE(programState().EingabeModus);
}

// "Extras/Druckvorschau" opens the preview with its browser of layout files, nothing loaded yet.
TEST_F(MainWindowTest, ExtrasPreviewOpensTheLayoutBrowser)
{
    start(copyOfExample("Info.BAL"));
    ASSERT_TRUE(form->command(QStringLiteral("Extras/Druckvorschau"))->isEnabled());
    form->command(QStringLiteral("Extras/Druckvorschau"))->trigger();
    // As with the other windows that a command opens, the preview is found among the visible
    // top-level windows.
    Tdvor* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Tdvor*>(w); p && p->isVisible())
            preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->fileList()->isVisibleTo(preview));
    EXPECT_FALSE(preview->rendering());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Druckvorschau"));
    preview->close();
    QApplication::processEvents();
}

// The ASV import from the base-data menu: the converted plan replaces the open plan, every view
// is told so, and the old undo steps are gone with the old plan.
TEST_F(MainWindowTest, TheAsvImportReplacesTheOpenPlanAtTakeOver)
{
    const fs::path fixtures = fs::path(testing_support::fixturesDir()) / "exchange_admin";
    fs::copy_file(fixtures / "stdplan.txt", dir / "stdplan.txt");
    fs::copy_file(fixtures / "stdlehr.txt", dir / "stdlehr.txt");
    const std::string base = copyOfExample("Asv.BAL");
    const std::string baseBytes = testing_support::readFile(base);
    start(base);
    QAction* command = form->command(QStringLiteral("Grunddaten/ASV-Schnittstellen/Import/Export der Unterrichtsdaten"));
    ASSERT_TRUE(command->isEnabled());
    EXPECT_TRUE(commandEnabled("Grunddaten/ASV-Schnittstellen/Sch\xC3\xBClerzahlen und Sch\xC3\xBCleraufteilung"));
    bool converted = false;
    // Plays the whole import: read the files, note whether the take-over has become possible, then
    // leave with take-over. The files stdplan.txt and stdlehr.txt were copied into the program
    // folder beforehand for it to find.
    dialogs.answerModal(exchange::kAsvWindowName, [&converted](void* window) {
        auto* w = static_cast<exchange::Tasvles*>(window);
        w->importbtClick();
        converted = w->okbt->isEnabled();
        w->Beendenmitbernahme1Click();
        return int(QDialog::Accepted);
    });
    command->trigger();
    ASSERT_TRUE(converted);
    // Class "5A" comes from the imported data. Its number is 0 when it is not found, so any other
    // value shows that the plan in the window was replaced.
    EXPECT_NE(FindEntityByShortName(form->plan(), EntityKind::Classes, "5A"), 0);
    // The converted plan is a new plan file: a plain save asks for its name, the base file stays.
    EXPECT_EQ(caption(), std::string(" KORVA     ") + kNoPlanFile);
    dialogs.answerModal("SaveDialog1", [](void*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(form->SaveCommand(true));
    EXPECT_EQ(testing_support::readFile(base), baseBytes);

    // Cancelled, the window leaves the plan as it is.
    const std::string saved = (dir / "vorher.BAL").string();
    // The plan is written out before and after the cancelled import and the two files are
    // compared, which covers all data that a plan file holds instead of a few chosen fields.
    ASSERT_TRUE(SavePlanFile(form->plan(), saved));
    dialogs.answerModal(exchange::kAsvWindowName, [](void*) { return int(QDialog::Rejected); });
    command->trigger();
    ASSERT_TRUE(SavePlanFile(form->plan(), (dir / "nachher.BAL").string()));
    EXPECT_EQ(testing_support::readFile(dir / "vorher.BAL"), testing_support::readFile(dir / "nachher.BAL"));
}

namespace {

// Counts the hours still to be placed in the pool. Only lead units are looked at, so the hours of
// a coupling count once. A unit with more hours placed than planned adds 0: with 4 planned and 5
// placed, a value of -1 would hide an open hour of another unit.
int openPoolHours(const tdaten2& plan)
{
    int hours = 0;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (IsSetMember(u, automaticServices().Pool->ChosenUnits()))
            hours += std::max(0, plan.Einheiten[u]->Wochenstunden - plan.Einheiten[u]->Verplant);
    return hours;
}

} // namespace

// Follows one pool from its building to its emptying in a single test, because each step needs the
// state left by the one before: build, set two lessons, ban a slot, step back, let the automatic
// finish, empty the pool.
TEST_F(MainWindowTest, PoolCommandsBuildAPoolStepThroughItRunTheAutomaticAndCloseIt)
{
    start(copyOfExample("Schule.BAL"));
    ASSERT_TRUE(automaticServices().Pool);
    EXPECT_TRUE(commandEnabled("Pool-Verplanung/Alle nicht verplanten Einheiten"));
    // The button that sets the next lesson is tied to an open pool; it is checked as off here and
    // again after the pool has been emptied.
    EXPECT_FALSE(form->toolButton(QStringLiteral("SetBtn"))->isEnabled());
    // Cancelling the pool options builds nothing.
    dialogs.answerModal(kSetzparaFormName, [](void*) { return static_cast<int>(QDialog::Rejected); });
    form->command(QStringLiteral("Pool-Verplanung/Alle nicht verplanten Einheiten"))->trigger();
    EXPECT_FALSE(programState().PoolAktiv);
    dialogs.answerModal(kSetzparaFormName, [](void*) { return static_cast<int>(QDialog::Accepted); });
    form->command(QStringLiteral("Pool-Verplanung/Alle nicht verplanten Einheiten"))->trigger();
    ASSERT_TRUE(programState().PoolAktiv);
    EXPECT_EQ(automaticServices().Pool->Kind(), 2);
    // The main plan window shows the first class concerned, and the step buttons work.
    ASSERT_TRUE(plannerServices().Hauptplan && plannerServices().Hauptplan->isVisible());
    EXPECT_NE(viewServices().HauptplanKlasse, 0);
    QToolButton* next = form->toolButton(QStringLiteral("SetBtn"));
    ASSERT_TRUE(next->isEnabled());
    // Taken before the two steps. Each click sets one lesson and adds one level to the pool's
    // stack, and after both of them fewer hours must be open.
    const int open = openPoolHours(form->plan());
    next->click();
    next->click();
    EXPECT_EQ(automaticServices().Pool->StackDepth(), 2);
    EXPECT_LT(openPoolHours(form->plan()), open);
    EXPECT_NE(platform::fromQString(form->toolButton(QStringLiteral("nextBtn"))->toolTip()).find("statt:"),
              std::string::npos);
    // A pool lesson selected in the class plan can be banned from its slot for the pool.
    {
        tdaten2& p = form->plan();
        std::size_t klasse = 0;
        std::size_t slot = 0;
        int unit = 0;
        for (std::size_t k = 1; k <= p.KlassenZahl && unit == 0; ++k)
            for (std::size_t s = 1; s <= p.SlotZahl && unit == 0; ++s)
                if (const int e = p.Klassen[k]->Plan[s]; e > 0 && automaticServices().Pool->IsUnitInPoolViaCoupling(e, 6)) {
                    klasse = k;
                    slot = s;
                    unit = e;
                }
        ASSERT_NE(unit, 0);
        // Builds the selection by hand as a click into the class plan would: the class is shown,
        // its side made active, and the slot and the unit are set. The popup takes its target from
        // these values.
        plannerServices().Hauptplan->OpenPlansOf(1, static_cast<int>(klasse));
        plannerServices().Hauptplan->SetClassPlanActive(true);
        plannerServices().Hauptplan->kplan1->tsakt = static_cast<std::uint8_t>(slot);
        plannerServices().Hauptplan->kplan1->Setvakt(unit);
        // The popup works out its entries when it is about to open. Sending that signal directly
        // brings them up to date without showing the menu, which would wait for a choice. It has
        // to be sent again after each change of the selection.
        emit plannerServices().Hauptplan->HPPopupMenu->aboutToShow();
        ASSERT_TRUE(plannerServices().Hauptplan->PoolBanItem->isVisible());
        EXPECT_NE(platform::fromQString(plannerServices().Hauptplan->PoolBanItem->text()).find(" bei Poolverplanung f\xFCr "),
                  std::string::npos);
        dialogs.answer(Button::Yes, "verbieten?");
        plannerServices().Hauptplan->PoolBanItem->trigger();
        // The bans are gathered first, then the list is read. The ban may be entered under another
        // unit of the same coupling, so membership in the coupling is compared and not just the
        // number of the clicked unit.
        automaticServices().Pool->CollectBans();
        bool banned = false;
        for (const auto& [u, s] : automaticServices().Pool->BanList())
            banned = banned || (s == slot && AreInSameCoupling(p, u, static_cast<std::size_t>(unit)));
        EXPECT_TRUE(banned);
        // Without a selected lesson of the pool nothing is offered, unless the unit list of the
        // class side has a pool unit picked: then that one.
        THauptplan& hp = *plannerServices().Hauptplan;
        hp.kplan1->Setvakt(0);
        hp.vbox1->setCurrentRow(-1);
        emit hp.HPPopupMenu->aboutToShow();
        EXPECT_FALSE(hp.PoolBanItem->isVisible());
        hp.FillListOfKind(hp.vbox1, 6);
        ASSERT_EQ(hp.vbox1->WahlArt() % 10, 6);
        // Searches the first row of the list whose unit belongs to the pool; rows without a unit
        // have no positive number and are passed over.
        int picked = -1;
        for (int row = 0; row < hp.vbox1->count() && picked < 0; ++row)
            if (const int e = hp.vbox1->Record(row).entity;
                e > 0 && automaticServices().Pool->IsUnitInPoolViaCoupling(e, 6))
                picked = row;
        ASSERT_GE(picked, 0);
        hp.vbox1->setCurrentRow(picked);
        // No lesson is selected in the grid now, so the unit comes from the list. The slot stays
        // the one set above, which is why the expected text is put together from the picked unit
        // and the old slot.
        hp.kplan1->Setvakt(0);
        emit hp.HPPopupMenu->aboutToShow();
        ASSERT_TRUE(hp.PoolBanItem->isVisible());
        EXPECT_EQ(platform::fromQString(hp.PoolBanItem->text()),
                  FormatUnitShortText(p, hp.vbox1->Record(picked).entity) + " bei Poolverplanung f\xFCr " +
                      FormatSlotShortLabel(p, slot) + " verbieten");
        // While the pool is open the searches that move its lessons are off; the class pool
        // belongs to the class side.
        EXPECT_FALSE(hp.VerschPopupItem->isEnabled());
        EXPECT_FALSE(hp.SwapPopupItem->isEnabled());
        EXPECT_TRUE(hp.PoolItem->isEnabled());
        // With the class side inactive the same pool entry has to go off, although nothing about
        // the pool has changed. The side and the list are then put back for the steps that follow.
        hp.SetClassPlanActive(false);
        emit hp.HPPopupMenu->aboutToShow();
        EXPECT_FALSE(hp.PoolItem->isEnabled());
        hp.SetClassPlanActive(true);
        hp.vbox1->setCurrentRow(-1);
    }
    // One step back takes at least one level off the stack; the hours freed by it are open again
    // for the automatic.
    form->toolButton(QStringLiteral("Backbtn"))->click();
    EXPECT_LT(automaticServices().Pool->StackDepth(), 2);
    // The automatic places every open hour; the window returns to the pool. It starts from the
    // pool menu as from the tool button "A".
    EXPECT_TRUE(form->toolButton(QStringLiteral("AutomatikBtn"))->isEnabled());
    ASSERT_TRUE(commandEnabled("Pool-Verplanung/Automatisches Setzen starten"));
    form->command(QStringLiteral("Pool-Verplanung/Automatisches Setzen starten"))->trigger();
    TAutomatik* automatic = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<TAutomatik*>(w); a && a->isVisible())
            automatic = a;
    ASSERT_TRUE(automatic);
    EXPECT_EQ(openPoolHours(form->plan()), 0);
    EXPECT_EQ(automatic->statusText(2), QStringLiteral("Komplett"));
    // The automatic's results are taken over and its window goes away, but the pool stays open.
    // The deletion of that window is only scheduled, so it is carried out before the state is
    // read.
    automatic->TakeOverAndReturnToPool();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(programState().PoolAktiv);
    EXPECT_EQ(automaticServices().Pool->Automatikzustand, 0);
    // "Nein" keeps the pool, "Ja" empties it.
    dialogs.answer(Button::No, "Den Einheiten-Pool wirklich leeren ?");
    form->toolButton(QStringLiteral("PoolLoeschBtn"))->click();
    EXPECT_TRUE(programState().PoolAktiv);
    dialogs.answer(Button::Yes, "Den Einheiten-Pool wirklich leeren ?");
    form->command(QStringLiteral("Pool-Verplanung/Pool leeren"))->trigger();
    EXPECT_FALSE(programState().PoolAktiv);
    EXPECT_FALSE(form->toolButton(QStringLiteral("SetBtn"))->isEnabled());
}

TEST_F(MainWindowTest, TheMainPlanWindowPlacesItsClassByTheAutomaticAndClosesThePool)
{
    start(copyOfExample("Schule.BAL"));
    tdaten2& p = form->plan();
    // Takes the class of the first lead unit that has hours open, leaving out class 1. The number
    // stays 0 if there is none, and the test stops at the assertion instead of going on with a
    // class that does not exist.
    std::size_t klasse = 0;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && klasse == 0; ++u)
        if (p.Einheiten[u]->Verplant < p.Einheiten[u]->Wochenstunden && p.Einheiten[u]->Klasse > 1)
            klasse = p.Einheiten[u]->Klasse;
    ASSERT_NE(klasse, 0u);
    plannerServices().Hauptplan->OpenPlansOf(1, static_cast<int>(klasse));
    ASSERT_EQ(plannerServices().Hauptplan->shownClass(), static_cast<int>(klasse));
    EXPECT_TRUE(plannerServices().Hauptplan->hpautopoolbtn->isEnabled());
    EXPECT_FALSE(plannerServices().Hauptplan->hppoolausbtn->isEnabled());
    plannerServices().Hauptplan->hpautopoolbtn->click();
    ASSERT_TRUE(programState().PoolAktiv);
    // The kind tells how a pool came about: 0 from this button for one class, 2 from the menu
    // command for all open units in the test above. The two buttons of the window change places
    // with it, one being usable without a pool and the other only with one.
    EXPECT_EQ(automaticServices().Pool->Kind(), 0);
    EXPECT_FALSE(plannerServices().Hauptplan->hpautopoolbtn->isEnabled());
    EXPECT_TRUE(plannerServices().Hauptplan->hppoolausbtn->isEnabled());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<TAutomatik*>(w); a && a->isVisible()) {
            EXPECT_EQ(a->statusText(2), QStringLiteral("Komplett"));
            a->TakeOverAndReturnToPool();
        }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The check covers the lead units of this class alone. Hours of other classes may stay open,
    // since the pool was built for the shown class.
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        if (p.Einheiten[u]->Klasse == klasse) {
            EXPECT_EQ(p.Einheiten[u]->Verplant, p.Einheiten[u]->Wochenstunden) << u;
        }
    dialogs.answer(Button::Yes, "Den Einheiten-Pool wirklich leeren ?");
    plannerServices().Hauptplan->hppoolausbtn->click();
    EXPECT_FALSE(programState().PoolAktiv);
    EXPECT_TRUE(plannerServices().Hauptplan->hpautopoolbtn->isEnabled());
}

// The button "Tests" with a pool open: the pool takes the tests chosen there and recomputes
// where its units may go, as the pool's own options command does.
TEST_F(MainWindowTest, TheTestsButtonGivesAnOpenPoolTheTestsChosen)
{
    start(copyOfExample("Schule.BAL"));
    tdaten2& p = form->plan();
    Tpool& pool = *automaticServices().Pool;
    ASSERT_TRUE(BuildPoolOfUnits(pool, p, OpenPoolUnits(p), poolart::AlleOffenen, TAuswahlMenge{},
                                 AutomaticRulesOf(programState())));
    // Counts the pairs of unit and slot that the pool regards as possible. One number is enough
    // for the comparison, because it grows when any restriction falls away.
    const auto possibleSlots = [&] {
        int n = 0;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            for (std::size_t s = 1; s <= p.SlotZahl; ++s)
                n += pool.IsSlotPossibleForUnit(static_cast<int>(u), static_cast<int>(s)) ? 1 : 0;
        return n;
    };
    const int before = possibleSlots();
    dialogs.answerModal(kSetzparaFormName, [](void* window) {
        auto* tests = static_cast<TsetzparaForm*>(window);
        // All tests are unticked and the window is confirmed through its own button, so the choice
        // takes the same way as a planner's. With fewer tests, more slots must become possible.
        tests->tickAllTests(false);
        tests->OKBtn->click();
        return tests->result();
    });
    plannerServices().Hauptplan->MoeglBtn->click();

    EXPECT_EQ(pool.Rules().PoolSetzTests, programState().PoolSetzTests);
    // Equal rules alone would not be enough: the pool keeps its possible slots worked out in
    // advance, and only a higher count shows that they were computed again with the new tests.
    EXPECT_GT(possibleSlots(), before);
}

TEST_F(MainWindowTest, TheAutomaticPoolOfAClassTakesItsPartialClassesAndOpensTheOverview)
{
    start(copyOfExample("Schule.BAL"));
    tdaten2& p = form->plan();
    // The first class with open hours becomes the parent of the next two.
    std::size_t klasse = 0;
    // The two classes that follow are used as partial classes, so the class found must have at
    // least two after it: in a school of 20 classes, number 18 is the last that fits.
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && klasse == 0; ++u)
        if (p.Einheiten[u]->Verplant < p.Einheiten[u]->Wochenstunden && p.Einheiten[u]->Klasse + 2 <= p.KlassenZahl)
            klasse = p.Einheiten[u]->Klasse;
    ASSERT_NE(klasse, 0u);
    const std::size_t first = klasse + 1, second = klasse + 2;
    p.Klassen[first]->Stammklasse = static_cast<std::uint16_t>(klasse);
    p.Klassen[second]->Stammklasse = static_cast<std::uint16_t>(klasse);
    // The lists of partial classes are derived from the parent entries just written. Until they
    // are rebuilt, the pool would not know that the two classes belong to their parent.
    RebuildPartialClassLists(p);
    THauptplan& hp = *plannerServices().Hauptplan;
    hp.OpenPlansOf(1, static_cast<int>(klasse));
    ASSERT_EQ(hp.shownClass(), static_cast<int>(klasse));
    EXPECT_EQ(CurrentPoolOverview(), nullptr);
    hp.hpautopoolbtn->click();
    ASSERT_TRUE(programState().PoolAktiv);
    const TAuswahlMenge& chosen = automaticServices().Pool->ChosenClasses();
    for (std::size_t k : {klasse, first, second})
        EXPECT_TRUE(IsSetMember(k, chosen)) << k;
    // The set has to hold the three classes and no other, so the remaining ones are checked as
    // well; a pool of all classes would pass the first loop.
    for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
        if (k != klasse && k != first && k != second) {
            EXPECT_FALSE(IsSetMember(k, chosen)) << k;
        }
    ASSERT_NE(CurrentPoolOverview(), nullptr);
    EXPECT_TRUE(CurrentPoolOverview()->isVisible());
    // The searches that move lessons stay off in the popup while the automatic's pool is open.
    EXPECT_FALSE(hp.VerschPopupItem->isEnabled());
    EXPECT_FALSE(hp.SwapPopupItem->isEnabled());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<TAutomatik*>(w); a && a->isVisible())
            a->TakeOverAndReturnToPool();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A partial class places its parent's partial classes with it.
    EXPECT_EQ(mainplan::AutomaticPoolClasses(p, static_cast<int>(second)),
              (std::vector<int>{static_cast<int>(first), static_cast<int>(second)}));
    // With parent 4 and partial classes 5 and 6, starting from 6 gives 5 and 6 without the parent,
    // while starting from 4 gives all three, the parent first.
    EXPECT_EQ(mainplan::AutomaticPoolClasses(p, static_cast<int>(klasse)),
              (std::vector<int>{static_cast<int>(klasse), static_cast<int>(first), static_cast<int>(second)}));
    dialogs.answer(Button::Yes, "Den Einheiten-Pool wirklich leeren ?");
    hp.hppoolausbtn->click();
    EXPECT_FALSE(programState().PoolAktiv);
}

namespace {

// Makes a set from a list of numbers. The braces clear the set first, since members are only ever
// added to it.
TAuswahlMenge mainSetOf(std::initializer_list<std::size_t> members)
{
    TAuswahlMenge set{};
    for (std::size_t n : members)
        IncludeSetMember(n, set);
    return set;
}

// The selection window answers with the set, as if the planner had ticked it.
void chooseInSelection(ScriptedDialogs& dialogs, const TAuswahlMenge& set)
{
    // The set is copied into the handler, because it is used only when the window opens, and by
    // then the temporary set of the caller no longer exists. Two calls in a row answer two
    // selection windows in that order.
    dialogs.answerModal("TKLR_ein", [set](void* w) {
        static_cast<TKLR_ein*>(w)->SetWorkingSet(set);
        return int(QDialog::Accepted);
    });
}

// Returns null when no table is open, which the tests use to check that a command stopped at its
// message.
TPlanTabForm* visiblePlanTable()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<TPlanTabForm*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Closes one table after another until none is visible, then carries out the scheduled deletions.
// Each step of the loop relies on a closed table no longer being visible.
void closePlanTables()
{
    while (TPlanTabForm* t = visiblePlanTable())
        t->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Builds four pools by different ways and empties each before the next. The kinds are 1 for chosen
// couplings, 3 for the unit filter and 4 for the upper school.
TEST_F(MainWindowTest, ThePoolSelectionMenuBuildsPoolsOfCouplingsFiltersAndTheUpperSchool)
{
    start(copyOfExample("Auswahl.BAL"));
    tdaten2& p = form->plan();
    std::size_t coupled = 0;
    // Lead units have the lowest numbers, and the further members of couplings follow them. The
    // search starts behind the lead units and so finds a member that is not itself the lead, which
    // is needed to show that the pool replaces it.
    for (std::size_t u = p.LeiteinheitenZahl + 1; u <= p.EinheitenZahl && coupled == 0; ++u)
        if (CouplingOfUnit(p, u) != 0 && p.Einheiten[u]->Klasse != 0 && p.Einheiten[u]->Fach != 0)
            coupled = u;
    ASSERT_NE(coupled, 0u);
    const std::size_t lead = FindCouplingLeadUnit(p, coupled);
    ASSERT_LE(lead, p.LeiteinheitenZahl);
    auto acceptOptions = [this] {
        dialogs.answerModal(kSetzparaFormName, [](void*) { return static_cast<int>(QDialog::Accepted); });
    };
    auto leadUnitsInPool = [&] {
        std::vector<std::size_t> units;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            if (IsSetMember(u, automaticServices().Pool->ChosenUnits()))
                units.push_back(u);
        return units;
    };
    // Emptying is confirmed and checked in one place. The assertion leaves only this small
    // function; a pool that stayed open would then show up in the checks of the next section.
    auto closePool = [&] {
        dialogs.answer(Button::Yes, "Den Einheiten-Pool wirklich leeren ?");
        form->command(QStringLiteral("Pool-Verplanung/Pool leeren"))->trigger();
        ASSERT_FALSE(programState().PoolAktiv);
    };

    // A chosen coupling: a pool of its lead unit.
    QAction* byCoupling = form->command(QStringLiteral("FachgruppesetzenBtn/Einheitenauswahl durch Kopplungen"));
    ASSERT_NE(byCoupling, nullptr);
    ASSERT_TRUE(byCoupling->isEnabled());
    chooseInSelection(dialogs, mainSetOf({CouplingOfUnit(p, coupled)}));
    acceptOptions();
    byCoupling->trigger();
    ASSERT_TRUE(programState().PoolAktiv);
    EXPECT_EQ(automaticServices().Pool->Kind(), 1);
    EXPECT_EQ(leadUnitsInPool(), std::vector<std::size_t>{lead});
    closePool();

    // An empty choice of the teacher filter ends before the pool options are asked for.
    chooseInSelection(dialogs, TAuswahlMenge{});
    // The options of the pool are not queued here, and nothing may be left over either: the
    // command has to end right after the empty choice.
    form->command(QStringLiteral("FachgruppesetzenBtn/Einheitenauswahl durch Lehrerfilter"))->trigger();
    EXPECT_FALSE(programState().PoolAktiv);
    EXPECT_EQ(dialogs.pending(), 0u);

    // The unit filter of the menu: the coupled unit of the chosen teacher stands for its lead unit.
    const TAuswahlMenge teacher = mainSetOf({p.Einheiten[coupled]->Lehrer});
    // All classes and subjects are let through and only the teacher is limited, in set 2 of the
    // filter. The chosen unit is the coupled one, so the checks below expect its lead unit in the
    // pool and the coupled unit itself not.
    dialogs.answerModal(kUnitFilterWindowName, [teacher](void* w) {
        auto& filter = *static_cast<TUeFilterForm*>(w);
        filter.AlleKlassenBtn->click();
        filter.AlleFaecherBtn->click();
        filter.setFilterSet(2, teacher);
        filter.OkBtn->click();
        return filter.result();
    });
    acceptOptions();
    form->command(QStringLiteral("Pool-Verplanung/Einheiten durch Filter ausw\u00E4hlen"))->trigger();
    ASSERT_TRUE(programState().PoolAktiv);
    EXPECT_EQ(automaticServices().Pool->Kind(), 3);
    EXPECT_TRUE(IsSetMember(lead, automaticServices().Pool->ChosenUnits()));
    EXPECT_FALSE(IsSetMember(coupled, automaticServices().Pool->ChosenUnits()));
    closePool();

    // "Kollegstufe": a partition pool of the chosen subjects and class, without the tests of
    // doubles over breaks and at the morning's end and of pseudo lessons.
    TAuswahlMenge subjects{};
    for (std::size_t f = 1; f <= p.FaecherZahl; ++f)
        IncludeSetMember(f, subjects);
    // Two selection windows follow each other, first for the subjects and then for the class. They
    // have the same name, so only the order of these two lines decides which set goes to which.
    chooseInSelection(dialogs, subjects);
    chooseInSelection(dialogs, mainSetOf({p.Einheiten[lead]->Klasse}));
    acceptOptions();
    // The three bits are set beforehand so that finding them cleared later is the work of the
    // command; had they been off from the start, the check would prove nothing.
    programState().PoolSetzTests |= 0x400u | 0x800u | 0x40000u;
    form->command(QStringLiteral("FachgruppesetzenBtn/Kollegstufe"))->trigger();
    ASSERT_TRUE(programState().PoolAktiv);
    EXPECT_EQ(automaticServices().Pool->Kind(), 4);
    // Its overview starts on the classes, at class 1.
    const OverviewStart overview = ChooseOverviewStart(p, automaticServices().Pool, false, false, 0, 0);
    EXPECT_EQ(overview.mode, ueberblick::Klasse);
    EXPECT_EQ(overview.number, 1);
    EXPECT_EQ(programState().PoolSetzTests & (0x400u | 0x800u | 0x40000u), 0u);
    EXPECT_TRUE(IsSetMember(lead, automaticServices().Pool->ChosenUnits()));
    closePool();
}

TEST_F(MainWindowTest, ThePlanButtonMenusOpenTablesOfClassesTeacherGroupsAndSubjectRooms)
{
    start(copyOfExample("Tabellen.BAL"));
    tdaten2& p = form->plan();
    // "Als Plantabelle" of the class plan button, and the room table of menu "Räume".
    struct Case {
        const char* command;
        int kind;
    };
    for (const Case& c : {Case{"SpeedBtn_KPlan/Als Plantabelle", 1}, Case{"R\u00E4ume/Raumtabelle", 3}}) {
        SCOPED_TRACE(c.command);
        chooseInSelection(dialogs, mainSetOf({1, 2}));
        form->command(QString::fromUtf8(c.command))->trigger();
        TPlanTabForm* table = visiblePlanTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Model().Kind(), c.kind);
        closePlanTables();
    }
    // No teacher in training: a message and no table; one flagged, a table of that teacher.
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        p.Lehrer[t]->Funktion &= static_cast<std::uint16_t>(~8u);
    QAction* trainees = form->command(QStringLiteral("SpeedBtn_lplan/Besondere Lehrergruppen/Referendare"));
    ASSERT_NE(trainees, nullptr);
    dialogs.answer(Button::Ok, "Keine passende Lehrkraft gefunden");
    trainees->trigger();
    EXPECT_EQ(visiblePlanTable(), nullptr);
    p.Lehrer[3]->Funktion |= 8;
    trainees->trigger();
    ASSERT_NE(visiblePlanTable(), nullptr);
    EXPECT_TRUE(AreSetsEqual(visiblePlanTable()->Model().Teachers(), mainSetOf({3})));
    closePlanTables();
    // The teachers of a class as a table.
    dialogs.answerModal("TKLR_ein", [](void* w) {
        static_cast<TKLR_ein*>(w)->PreselectMember(2);
        return int(QDialog::Accepted);
    });
    form->command(QStringLiteral("SpeedBtn_lplan/Alle Lehrkr\u00E4fte einer Klasse/als Plantabelle"))->trigger();
    ASSERT_NE(visiblePlanTable(), nullptr);
    const TAuswahlMenge teachers = visiblePlanTable()->Model().Teachers();
    EXPECT_FALSE(IsSetEmpty(teachers));
    // Each teacher is compared in both directions: those who teach class 2 must be in the table,
    // and all others must be missing from it.
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        EXPECT_EQ(IsSetMember(t, teachers), DoesTeacherTeachClass(p, t, 2)) << t;
    closePlanTables();
    // A subject without subject rooms is named in a message.
    std::size_t subject = 0;
    // A room group number of 0 means that the subject has none. For such a subject the command
    // ends with a message, and no table may open.
    for (std::size_t f = 1; f <= p.FaecherZahl && subject == 0; ++f)
        if (p.Faecher[f]->Fachraumgruppe == 0)
            subject = f;
    ASSERT_NE(subject, 0u);
    dialogs.answerModal("TKLR_ein", [subject](void* w) {
        static_cast<TKLR_ein*>(w)->PreselectMember(static_cast<std::int32_t>(subject));
        return int(QDialog::Accepted);
    });
    dialogs.answer(Button::Ok, p.Faecher[subject]->Kuerzel.str() + " geh\xF6rt keiner Fachraumgruppe an!");
    form->command(QStringLiteral("SpeedBtn_rplan/Alle Fachr\u00E4ume eines Faches/als Plantabelle"))->trigger();
    EXPECT_EQ(visiblePlanTable(), nullptr);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Both imports lead to the same pupil window. The message trace names the entry in a failure, as
// the two passes differ in nothing else.
TEST_F(MainWindowTest, ThePupilImportsOpenThePupilWindow)
{
    start(copyOfExample("Schueler.BAL"));
    for (const char* item : {"Grunddaten/WinQd  / WinSd -Schnittstellen/Sch\u00FCler aus der Qd (G8)  laden",
                             "Grunddaten/WinQd  / WinSd -Schnittstellen/Sch\u00FCler aus WinSd laden"}) {
        SCOPED_TRACE(item);
        QAction* command = form->command(QString::fromUtf8(item));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        bool shown = false;
        dialogs.answerModal(kPupilWindowName, [&shown](void*) {
            shown = true;
            return static_cast<int>(QDialog::Rejected);
        });
        command->trigger();
        EXPECT_TRUE(shown);
    }
}

// Opening a plan changes nothing: a plan with pupils, as the program writes it, closes without
// the save question, also after a save.
TEST_F(MainWindowTest, APlanWithPupilsClosesWithoutTheSaveQuestion)
{
    const std::string path = copyOfExample("Schueler.BAL");
    {
        auto withPupils = std::make_unique<tdaten2>();
        // The plan data is initialised before the file is read into it. The pupils are then added
        // to the school that was read, and the file is written by the program's own routine, so it
        // has exactly the form that the program would give it.
        InitPlanData(*withPupils);
        ASSERT_TRUE(ReadPlanFile(*withPupils, path, nullptr));
        const char* const names[][3] = {{"M\xFCller", "J\xF6rg", "5a"}, {"Beck", "Ann", "6b"}, {"Stra\xDF" "er", "Ida", "10a"}};
        for (std::size_t n = 1; n <= 3; ++n) {
            ASSERT_TRUE(NewPupil(*withPupils, n));
            TSchueler& pupil = *withPupils->Schueler[n];
            pupil.Name = names[n - 1][0];
            pupil.Vorname = names[n - 1][1];
            pupil.Klasse = names[n - 1][2];
            // The three pupils get the years 5, 6 and 7, and they differ in sex and in letters
            // outside ASCII, so that several fields have to survive reading and writing unchanged.
            // A field that came back differently would count as a change and bring up the
            // question.
            pupil.Jahrgang = static_cast<std::uint8_t>(4 + n);
            pupil.Geschlecht = n == 2 ? 2 : 1;
            pupil.Kurse[5] = "E1";
        }
        // Creating a pupil does not raise the number of pupils, which is set here; the plan would
        // otherwise be saved as if it had none.
        withPupils->SchuelerZahl = 3;
        ASSERT_TRUE(SavePlanFile(*withPupils, path));
    }
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "saved first" : "opened only");
        start(path);
        ASSERT_EQ(form->plan().SchuelerZahl, 3);
        if (saveFirst) {
            ASSERT_TRUE(form->SaveCommand(true)) << dialogs.transcript();
        }
        EXPECT_TRUE(form->close());
        // An empty transcript covers messages of every kind, so neither the save question nor a
        // note about the file may have appeared on the way.
        EXPECT_EQ(dialogs.transcript(), "");
        form.reset();
    }
}

// "Alle Schülereinträge aus den Einheiten löschen": the units lose their pupil lists on Yes only.
TEST_F(MainWindowTest, ClearingThePupilEntriesOfTheUnitsAsksFirst)
{
    start(copyOfExample("Schueler.BAL"));
    tdaten2& p = form->plan();
    auto unitsWithPupils = [&p] {
        int n = 0;
        for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
            n += p.unit(u) && p.unit(u)->Schuelerliste != 0;
        return n;
    };
    ASSERT_GE(p.EinheitenZahl, 3u);
    // Asking for a unit's pupil list gives it one where it has none; after the three calls exactly
    // three units count as having pupils.
    for (std::size_t u = 1; u <= 3; ++u)
        ASSERT_NE(GetUnitPupilList(p, u), 0u);
    const int before = unitsWithPupils();
    ASSERT_EQ(before, 3);
    QAction* command = form->command(QString::fromUtf8("Sch\u00FCler/Alle Sch\u00FClereintr\u00E4ge aus den Einheiten l\u00F6schen"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    // No is tried first and must leave all three lists. Yes clears them, so it can only come last.
    for (const auto& [answer, left] : {std::pair{Button::No, before}, std::pair{Button::Yes, 0}}) {
        dialogs.answer(answer, "Wirklich alle Sch\xFClereintr\xE4ge in den Unterrichtseinheiten l\xF6schen?");
        command->trigger();
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(unitsWithPupils(), left);
    }
}

// "Schüler › Schülerdatei neu laden": the file the setting names replaces the plan's pupils, after
// the question when the plan holds some, and the pupil-list command follows what the plan then
// holds (form message 1051).
TEST_F(MainWindowTest, ThePupilFileIsReloadedByItsCommand)
{
    start(copyOfExample("Schueler.BAL"));
    const tdaten2& p = form->plan();
    ASSERT_EQ(p.SchuelerZahl, 0u) << "the example school keeps no pupils";
    const char* saving = "Sch\u00FCler/Sch\u00FClerliste speichern";
    EXPECT_FALSE(commandEnabled(saving));
    QAction* reload = form->command(QStringLiteral("Sch\u00FCler/Sch\u00FClerdatei neu laden"));
    ASSERT_NE(reload, nullptr);
    ASSERT_TRUE(reload->isEnabled());

    const fs::path file = fs::path(testing_support::fixturesDir()) / "planfile" / "pupil_file_export.txt";
    const fs::path empty = dir / "leer.txt";
    testing_support::writeFile(empty, "Keine Sch\xFClerzeilen\r\n");
    struct Case {
        fs::path file;
        std::string question, result; // no question for a plan without pupils
        std::size_t pupils;
    };
    // The cases build on each other: the first loads 3 pupils into a plan without any, the second
    // finds these 3 and has to ask before it replaces them by none, and the third again meets an
    // empty plan and only reports the missing file.
    const Case cases[] = {
        {file, "", "Es wurden 3 Sch\xFCler geladen.", 3},
        {empty, "Es sind bereits 3 Sch\xFCler geladen.", "Es wurden 0 Sch\xFCler geladen.", 0},
        {dir / "fehlt.txt", "", "wurde nicht gefunden!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        programState().Settings.Schuelerdatei = SettingsTextFromPath(c.file);
        if (!c.question.empty())
            dialogs.answer(Button::Yes, c.question);
        dialogs.answer(Button::Ok, c.result);
        reload->trigger();
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(p.SchuelerZahl, c.pupils);
        // Saving the pupil list makes sense only while there are pupils, so the command must go on
        // after the first case and off again after the second.
        EXPECT_EQ(commandEnabled(saving), c.pupils > 0);
    }
    // One message for the first case, a question and a result for the second, and one message for
    // the third make four. No further box may have come up in between.
    EXPECT_EQ(dialogs.messages().size(), 4u);
}

// The pupil list is written with each pupil's line and course line.
TEST_F(MainWindowTest, ThePupilListIsSavedWithEveryPupil)
{
    start(copyOfExample("Schueler.BAL"));
    programState().Settings.Schuelerdatei =
        SettingsTextFromPath(fs::path(testing_support::fixturesDir()) / "planfile" / "pupil_file_export.txt");
    dialogs.answer(Button::Ok, "Es wurden 3 Sch\xFCler geladen.");
    form->command(QStringLiteral("Sch\u00FCler/Sch\u00FClerdatei neu laden"))->trigger();
    QAction* saving = form->command(QStringLiteral("Sch\u00FCler/Sch\u00FClerliste speichern"));
    ASSERT_TRUE(saving->isEnabled());
    const fs::path target = dir / "liste.txt";
    dialogs.answerModal(kPupilListDialogName, [&target](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(target.string()));
        return int(QDialog::Accepted);
    });
    dialogs.answer(Button::Ok, "(3 Sch\xFCler) wurde in");
    saving->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
    const std::string text = testing_support::readFile(target);
    // Three pupils with two lines each give six line ends. The first line begins with "#S" for the
    // pupil, and the line after it with "#U" for the courses.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    EXPECT_EQ(text.rfind("#S,Schmidt,Jonas,", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n#U,"), std::string::npos) << text;
}

// "Räume › Raumvergabefenster": the filter starts without teachers; an OK on that says so, and
// with the teachers chosen the room window shows their units.
TEST_F(MainWindowTest, TheRoomWindowCommandShowsTheChosenUnitsOrSaysThereAreNone)
{
    start(copyOfExample("Raeume.BAL"));
    const tdaten2& p = form->plan();
    QAction* command = form->command(QStringLiteral("R\u00E4ume/Raumvergabefenster"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());

    // The filter is confirmed exactly as it opens. Since it begins without teachers, no unit can
    // pass, and the message has to come in place of the room window.
    dialogs.answerModal(kUnitFilterWindowName, [](void* w) {
        auto& filter = *static_cast<TUeFilterForm*>(w);
        filter.OkBtn->click();
        return filter.result();
    });
    dialogs.answer(Button::Ok, kNoUnitsChosenText);
    command->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
    // The record of modal windows holds only the filter, which shows that the room window was not
    // opened, not even for a moment.
    EXPECT_EQ(dialogs.modals(), std::vector<std::string>{kUnitFilterWindowName}) << "no room window";

    dialogs.answerModal(kUnitFilterWindowName, [](void* w) {
        auto& filter = *static_cast<TUeFilterForm*>(w);
        filter.AlleLehrerBtn->click();
        filter.OkBtn->click();
        return filter.result();
    });
    std::vector<ManualUnitListEntry> listed;
    dialogs.answerModal(kManualRoomWindowName, [&listed](void* w) {
        // The list is copied while the window is open, because the window and its session are gone
        // once the command returns.
        listed = static_cast<Traum1form*>(w)->session().unitList();
        return static_cast<int>(QDialog::Rejected);
    });
    command->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
    // The window lists the placed units; the example school has placed units of many teachers.
    std::set<std::size_t> teachers;
    for (const ManualUnitListEntry& entry : listed)
        teachers.insert(p.unit(entry.unit)->Lehrer);
    // More than ten different teachers are enough to show that the list was not limited to a few;
    // an exact number would tie the test to the example school.
    EXPECT_GT(teachers.size(), 10u);
}

// "Raumbelegungen löschen ...": the rooms of the chosen units go after the question.
TEST_F(MainWindowTest, ClearingRoomAssignmentsRemovesTheRoomsOfTheChosenUnitsOnYes)
{
    start(copyOfExample("Raeume.BAL"));
    tdaten2& p = form->plan();
    // The teacher with rooms booked; only the units of that teacher are chosen.
    auto roomsOf = [&p](std::size_t t) {
        // Counts the slots in which the teacher has a lesson with a room at the first place. Both
        // conditions are needed, and their result, 0 or 1, is what is added.
        int rooms = 0;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            rooms += GetTeacherUnitAt(p, t, s) > 0 && GetTeacherRoom(p, t, s, 1) > 0;
        return rooms;
    };
    std::size_t teacher = 0;
    for (std::size_t t = 1; t <= p.LehrerZahl && teacher == 0; ++t)
        if (roomsOf(t) > 0)
            teacher = t;
    ASSERT_NE(teacher, 0u);
    auto roomsOfTheTeacher = [&] { return roomsOf(teacher); };
    // After No the number of rooms is the same as before, so the second pass still has something
    // to remove. The filter comes up anew in each pass and has to be answered again with the same
    // teacher.
    for (const Button answer : {Button::No, Button::Yes}) {
        dialogs.answerModal(kUnitFilterWindowName, [teacher](void* w) {
            auto& filter = *static_cast<TUeFilterForm*>(w);
            filter.AlleKlassenBtn->click();
            filter.AlleFaecherBtn->click();
            filter.setFilterSet(2, mainSetOf({teacher}));
            filter.OkBtn->click();
            return filter.result();
        });
        dialogs.answer(answer, "Die Raumbelegungen f\xFCr die ausgew\xE4hlten Unterrichtseinheiten");
        const int before = roomsOfTheTeacher();
        form->command(QStringLiteral("L\u00F6schen/Raumbelegungen l\u00F6schen ..."))->trigger();
        if (answer == Button::No) {
            EXPECT_EQ(roomsOfTheTeacher(), before);
        } else {
            EXPECT_EQ(roomsOfTheTeacher(), 0);
        }
    }
}

// The teachers of the planner's own teacher groups, and the rooms of a subject's room group.
TEST_F(MainWindowTest, TeacherGroupsAndSubjectRoomsOpenAsTables)
{
    start(copyOfExample("Gruppen.BAL"));
    tdaten2& p = form->plan();
    ASSERT_GE(p.LehrerZahl, 4u);
    // A group created here has no members until they are set in the next step. Its number is what
    // the selection window offers, so the group itself is chosen there and not its teachers.
    const std::size_t group = AddGroup(p, 2, "Fachschaft");
    ASSERT_NE(group, 0u);
    SetGroupMembers(p, *p.teacherGroup(group), mainSetOf({2, 4}));
    chooseInSelection(dialogs, mainSetOf({group}));
    form->command(QStringLiteral("SpeedBtn_lplan/Besondere Lehrergruppen/Angelegte Lehrergruppen .."))->trigger();
    ASSERT_NE(visiblePlanTable(), nullptr);
    EXPECT_TRUE(AreSetsEqual(visiblePlanTable()->Model().Teachers(), mainSetOf({2, 4})));
    closePlanTables();

    // The counterpart to the earlier case of a subject without rooms: this time the subject's room
    // group must exist.
    std::size_t subject = 0;
    for (std::size_t f = 1; f <= p.FaecherZahl && subject == 0; ++f)
        if (p.subjectRoomGroup(p.Faecher[f]->Fachraumgruppe))
            subject = f;
    ASSERT_NE(subject, 0u);
    const TFachraumgruppe& rooms = *p.subjectRoomGroup(p.Faecher[subject]->Fachraumgruppe);
    TAuswahlMenge expected{};
    // The rooms of a group stand at places 1 to Anzahl. Collected into a set they can be compared
    // without regard to their order.
    for (std::size_t i = 1; i <= rooms.Anzahl; ++i)
        IncludeSetMember(rooms.Raeume[i], expected);
    ASSERT_FALSE(IsSetEmpty(expected));
    dialogs.answerModal("TKLR_ein", [subject](void* w) {
        static_cast<TKLR_ein*>(w)->PreselectMember(static_cast<std::int32_t>(subject));
        return int(QDialog::Accepted);
    });
    form->command(QStringLiteral("SpeedBtn_rplan/Alle Fachr\u00E4ume eines Faches/als Plantabelle"))->trigger();
    ASSERT_NE(visiblePlanTable(), nullptr);
    EXPECT_EQ(visiblePlanTable()->Model().Kind(), 3);
    EXPECT_TRUE(AreSetsEqual(visiblePlanTable()->Model().Rooms(), expected));
    closePlanTables();
}

namespace {

// A GPN file of one teacher, class and subject with one lesson, on a week of one day.
const char* const kSmallGpn = "AA11   04\n"
                              "AA51 0800 0845 0850 0935 0950 1035 1040 1125 \n"
                              "00F  ,D,\"Deutsch\",,D,,,,,,\n"
                              "00L  ,BRA,\"Brandt\",,BRA,,,,,,\n"
                              "00K  ,9x,\"Klasse 9x\",,9x,,,,,,\n"
                              "0U ,1,\n"
                              "UN 4 0 0 0 4\n"
                              "Uf ,,D,\n"
                              "Uk ,,9x,\n"
                              "Ul ,,BRA,\n"
                              "Uz 1 1 1 1\n";

// Plays the conversion window: GPN format, the file, read, adopt.
void adoptUntisImport(ScriptedDialogs& dialogs, const fs::path& gpn)
{
    dialogs.answerModal(exchange::kUntisConversionWindowName, [&dialogs, gpn](void* window) {
        auto* w = static_cast<exchange::TgpUntisform*>(window);
        w->FormatGroup->button(0)->setChecked(true);
        // The file dialog opens from inside the conversion window, so its answer is queued only
        // when that window is already running. The read button leads to that dialog, and the
        // take-over becomes possible only after the file has been read.
        dialogs.answerModal("UntisOeffnen", [gpn](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(gpn.string()));
            return int(QDialog::Accepted);
        });
        w->Button1Click();
        EXPECT_TRUE(w->Button2->isEnabled());
        dialogs.answer(Button::Ok, "Nach dem \xDC" "bernehmen");
        w->Button2Click();
        return int(QDialog::Accepted);
    });
}

} // namespace

// The imported school is not the one in the open file: Ctrl+S asks for a new name and the old
// file stays byte for byte as it was; it is still offered among the recent files.
TEST_F(MainWindowTest, AnAdoptedUntisImportIsSavedUnderANewNameNeverOverTheOldFile)
{
    const std::string path = copyOfExample("Lindenpark.BAL");
    const std::string before = testing_support::readFile(path);
    testing_support::writeFile(dir / "untis.gpn", kSmallGpn);
    start(path);
    // The window is shown and made active, as it is when a planner presses a key in it.
    form->show();
    QApplication::setActiveWindow(form.get());

    adoptUntisImport(dialogs, dir / "untis.gpn");
    form->command(QStringLiteral("Datei/Schnittstelle Text / Importe/Einlesen Untis"))->trigger();
    // Teacher "BRA" exists only in the imported file, so finding the teacher shows that the import
    // has replaced the school.
    ASSERT_NE(FindEntityByShortName(form->plan(), EntityKind::Teachers, "BRA"), 0);
    EXPECT_EQ(caption(), std::string(" KORVA     ") + kNoPlanFile);
    EXPECT_EQ(programState().Settings.Datei[1], path);

    // Ctrl+S, the plain save, shows the save-as dialog; cancelled, nothing is written.
    QAction* save = form->command(QStringLiteral("Datei/Speichern"));
    ASSERT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
    bool asked = false;
    dialogs.answerModal("SaveDialog1", [&asked](void*) {
        asked = true;
        return int(QDialog::Rejected);
    });
    // The key press goes to the window itself and not to the action, so the way from the key to
    // the command is tested too. The text \x13 is the control character that belongs to Ctrl+S.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    QApplication::sendEvent(form.get(), &press);
    EXPECT_TRUE(asked);
    EXPECT_EQ(testing_support::readFile(path), before);

    // Saved under a new name, the new file becomes the plan's file and the old one stays.
    const std::string fresh = (dir / "Untis.bal").string();
    dialogs.answerModal("SaveDialog1", [&](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(fresh));
        return int(QDialog::Accepted);
    });
    // The same plain save as before, only that the dialog is now confirmed. From here on the plan
    // has a file again, and its name takes the place of the sign for "no file" in the caption.
    EXPECT_TRUE(form->SaveCommand(true));
    EXPECT_EQ(caption(), " KORVA     " + fresh);
    EXPECT_EQ(testing_support::readFile(path), before);
    EXPECT_TRUE(fs::exists(fresh));
}

// A plan that an import replaced has no file yet: "Speichern unter" starts in the folder of the
// file it came from, not in the home folder.
TEST_F(MainWindowTest, SaveUnderAfterAnAdoptedImportStartsInTheFolderOfThePlanReplaced)
{
    // Remembered folders are cleared here too, as a folder from an earlier dialog could otherwise
    // stand in for the one being tested.
    ForgetDialogFolders();
    fs::create_directories(dir / "schule");
    const fs::path plan = dir / "schule" / "Schule.BAL";
    fs::copy_file(copyOfExample("Lindenpark.BAL"), plan);
    testing_support::writeFile(dir / "untis.gpn", kSmallGpn);
    start(plan.string());
    form->show();
    QApplication::setActiveWindow(form.get());
    adoptUntisImport(dialogs, dir / "untis.gpn");
    form->command(QStringLiteral("Datei/Schnittstelle Text / Importe/Einlesen Untis"))->trigger();
    ASSERT_EQ(programState().Settings.aktplan, kNoPlanFile);
    fs::path shown;
    dialogs.answerModal("SaveDialog1", [&shown](void* window) {
        shown = fs::path(static_cast<QFileDialog*>(window)->directory().absolutePath().toStdString());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(form->SaveCommand(false));
    // The plan has no file name any more, so the folder can come only from what the window
    // remembers of the plan it had before the import.
    EXPECT_EQ(fs::canonical(shown), fs::canonical(dir / "schule"));
    ForgetDialogFolders();
}

// The SPM import asks for the new plan's name at once; cancelled there, a later plain save still
// asks, and the file the plan came from is never written.
TEST_F(MainWindowTest, AnAdoptedSpmImportCancelledAtItsSaveDialogStillNeverOverwritesTheOldFile)
{
    const std::string path = copyOfExample("Lindenpark.BAL");
    const std::string before = testing_support::readFile(path);
    fs::create_directories(dir / "spm");
    // Five small files describe one consistent school: subject D, class 5a, teacher AB, one lesson
    // U1 that joins the three, and its place on Monday in the first hour. With nothing
    // contradictory in them the import can go on without a list of problems.
    testing_support::writeFile(dir / "spm" / "Fach.spm", "D // Deutsch\n");
    testing_support::writeFile(dir / "spm" / "Klasse.spm", "5a\n");
    testing_support::writeFile(dir / "spm" / "Lehrer.spm", "AB // Abel\n");
    testing_support::writeFile(dir / "spm" / "Unter.spm", "U1 1 AB 5a D\n");
    testing_support::writeFile(dir / "spm" / "Zuord7.spm", "U1 Mo 1\n");
    // The import takes its folder and the name of the placement file from the settings, so they
    // have to be written before the program starts.
    writeSettings({"[SPM]", "pfad=spm/", "zuorddatei=Zuord7.spm"});
    start(path);
    dialogs.answerModal(exchange::kSpmWindowName, [](void* window) {
        auto* w = static_cast<exchange::Tspmform*>(window);
        w->weiterbtClick(); // one lesson, no clash: no problem list
        EXPECT_TRUE(w->okbt->isEnabled());
        w->okbtClick();
        return int(QDialog::Accepted);
    });
    // Belongs to the save dialog that the import opens by itself. The second one, queued further
    // down, is for the plain save; both are cancelled, and the bytes of the old file must be the
    // same after each of them.
    dialogs.answerModal("SaveDialog1", [](void*) { return int(QDialog::Rejected); });
    form->command(QStringLiteral("Datei/Schnittstelle Text / Importe/Einlesen SPM"))->trigger();
    ASSERT_NE(FindEntityByShortName(form->plan(), EntityKind::Teachers, "AB"), 0);
    EXPECT_EQ(caption(), std::string(" KORVA     ") + kNoPlanFile);
    dialogs.answerModal("SaveDialog1", [](void*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(form->SaveCommand(true));
    EXPECT_EQ(testing_support::readFile(path), before);
}
