// What a planner meets on the first day: quitting, the recent files, the manual behind F1,
// the keys of the strip in the other windows and menus that only open when they offer
// something.

#include "checks/qt_plan_test_window.h"
#include "distribution/qt_analysis_window.h"
#include "distribution/qt_teaching_load_window.h"
#include "exchange_timetable/qt_course_overview_window.h"
#include "exchange_timetable/qt_spm_import.h"
#include "exchange_timetable/qt_untis_conversion.h"
#include "plannerui/plan_change_state.h"
#include "plannerui/planner_state.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_korva_main.h"

#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_placement_overview.h"

#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace korva;
using platform::Button;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Tests load and overwrite copies of this plan, never the example itself, because several of them
// save.
const fs::path kExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Gives each test its own program folder, fresh planner state and queued dialog answers. The form
// doesn't exist until start() is called, so a test can first place the files it wants to open.
class FirstDayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so TearDown has to put it back for
        // the tests that follow.
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        ResetPlannerState();
    }

    // Other windows close while the form still exists, since some have it as parent or work on its
    // plan. The form itself is only destroyed, not closed: close() would raise the save question
    // for tests that end with a changed plan and have no answer queued.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible())
                w->close();
        form.reset();
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
    }

    // Overwriting matters where one test copies to the same name repeatedly. The quitting cases
    // use "Schule.BAL" four times, and the third saves a changed title into it; the fourth must
    // begin with the original content.
    std::string copyOfExample(const std::string& name)
    {
        fs::copy_file(kExamplePlan, dir / name, fs::copy_options::overwrite_existing);
        return (dir / name).string();
    }

    // Calls the start timer's handler directly, so the plan is loaded on return without waiting
    // for the event loop. On a second call the new form is constructed while the old one is still
    // alive; a test that starts twice resets the form first.
    TForm1& start(const std::string& argument)
    {
        form = std::make_unique<TForm1>(argument);
        form->starttimerTimer();
        return *form;
    }

    std::string caption() const { return platform::fromQString(form->windowTitle()); }

    // The last entry clears the history and is there even when no file is listed, so a result of
    // size 1 means an empty list.
    std::vector<std::string> recentEntries()
    {
        form->RebuildRecentFilesMenu();
        std::vector<std::string> entries;
        for (QAction* a : form->ZuletztGeoeffnet->actions())
            entries.push_back(platform::fromQString(a->text()));
        return entries;
    }

    // Counts from 1, like the number at the front of each file's label: n = 1 takes actions()[0].
    // There is no range check, so n must name an existing entry.
    QAction* recentEntry(int n)
    {
        form->RebuildRecentFilesMenu();
        return form->ZuletztGeoeffnet->actions()[n - 1];
    }

    // Must be called before the command that opens the dialog, because the command runs to its end
    // inside the call. The path is captured by value since the lambda runs after this function has
    // returned. The cast is unchecked, so the name must belong to a QFileDialog.
    void chooseInFileDialog(const char* name, const std::string& file)
    {
        dialogs.answerModal(name, [file](void* window) {
            static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(file));
            return int(QDialog::Accepted);
        });
    }

    // Sends the key straight to the widget, without the window system. Showing and activating the
    // window first lets code that asks for the active window or the focus find the target.
    // sendEvent returns after handling, so the events may live on the stack.
    void press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        target.window()->show();
        QApplication::setActiveWindow(target.window());
        target.setFocus();
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &event);
        // The application keeps the modifiers of the last key event; later tests must not
        // find Ctrl still held.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&target, &release);
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    // Null until start() has run; the helpers that read the caption or the menu use it unchecked.
    std::unique_ptr<TForm1> form;

private:
    fs::path m_folder;
};

// Only the opening words of the question, shared by all tests that expect it.
const char* const kSaveQuestion = "Soll die aktuelle Stundenplandatei";

} // namespace

// Follows one rule through several steps: a file enters the list when another takes its place, and
// leaves it when it is opened again. The open file itself is therefore not listed.
TEST_F(FirstDayTest, TheRecentFilesRoad)
{
    const std::string first = copyOfExample("Erster.BAL");
    const std::string second = (dir / "Zweiter.BAL").string();
    // Expected texts are single-byte strings: \xF6 is one byte for the o with umlaut, so a UTF-8
    // literal would not match.
    start("");
    // A fresh installation lists nothing, not even its default file.
    EXPECT_EQ(recentEntries(), (std::vector<std::string>{"Historie l\xF6schen"}));

    // Open: the empty plan before it had no file, so the list stays empty.
    chooseInFileDialog("OpenDialog1", first);
    form->OpenCommand(0);
    EXPECT_EQ(caption(), " KORVA     " + first);
    EXPECT_EQ(recentEntries().size(), 1u);

    // Save as: the opened file enters the list, the new one is the open file.
    chooseInFileDialog("SaveDialog1", second);
    // With false the command goes through the file dialog answered above; the quitting test passes
    // true and queues no dialog.
    ASSERT_TRUE(form->SaveCommand(false));
    EXPECT_EQ(caption(), " KORVA     " + second);
    EXPECT_EQ(recentEntries(), (std::vector<std::string>{"1 " + first, "Historie l\xF6schen"}));

    // Reopen from the list: the unchanged plan is replaced after the warning.
    dialogs.answer(Button::Ok, "Beim Nachladen eines neuen Planes");
    recentEntry(1)->trigger();
    EXPECT_EQ(caption(), " KORVA     " + first);
    // The two files have changed places: the first left the list on being opened, the second
    // entered it on being replaced.
    EXPECT_EQ(recentEntries(), (std::vector<std::string>{"1 " + second, "Historie l\xF6schen"}));

    // A file that is gone: the message, and the open plan with its change stays.
    fs::remove(second);
    // The changed title shows whether the plan was touched: a reload or an emptied plan would lose
    // it.
    form->plan().PlanTitel1 = "Ge\xE4ndert";
    // The literal is split after \xF6 because a hex escape takes in all hex digits that follow,
    // and the two letters f would become part of it.
    dialogs.answer(Button::Ok, "Die Datei " + second + " konnte nicht ge\xF6" "ffnet werden.");
    recentEntry(1)->trigger();
    EXPECT_EQ(caption(), " KORVA     " + first);
    EXPECT_EQ(form->plan().PlanTitel1.str(), "Ge\xE4ndert");
    // A failed open doesn't drop the entry, so the file can be tried again if it returns.
    EXPECT_EQ(recentEntries().front(), "1 " + second);
    // Nothing left in the queue means the warning and the error message were both really shown.
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(FirstDayTest, OpeningAnotherFileOffersToSaveTheChangesFirst)
{
    const std::string first = copyOfExample("Erster.BAL");
    const std::string second = copyOfExample("Zweiter.BAL");
    start(first);
    form->plan().PlanTitel1 = "Ge\xE4ndert";
    // No file dialog is queued here: Cancel has to end the command before one opens.
    dialogs.answer(Button::Cancel, kSaveQuestion);
    form->OpenCommand(0);
    EXPECT_EQ(caption(), " KORVA     " + first);

    chooseInFileDialog("OpenDialog1", second);
    dialogs.answer(Button::Yes, kSaveQuestion);
    form->OpenCommand(0);
    EXPECT_EQ(caption(), " KORVA     " + second);
    // Yes must write to the file being left, before the second plan replaces the first in memory.
    EXPECT_NE(testing_support::readFile(first).find("Ge\xE4ndert"), std::string::npos);
}

// Covers both sides of the question. The last case sets a title and restores it, so what counts is
// whether the plan's content differs, not whether something was assigned.
TEST_F(FirstDayTest, QuittingAsksOnlyAboutChanges)
{
    struct Case {
        const char* what;
        std::function<void(TForm1&)> before;
        bool asks;
    };
    const Case cases[] = {
        {"a plan just opened", [](TForm1&) {}, false},
        {"a changed plan", [](TForm1& f) { f.plan().PlanTitel1 = "Ge\xE4ndert"; }, true},
        {"right after saving", [](TForm1& f) {
             f.plan().PlanTitel1 = "Ge\xE4ndert";
             // A failing ASSERT leaves only this lambda, not the test; the failure is still
             // recorded.
             ASSERT_TRUE(f.SaveCommand(true));
         }, false},
        {"a change taken back", [](TForm1& f) {
             const std::string title = f.plan().PlanTitel1.str();
             f.plan().PlanTitel1 = "Ge\xE4ndert";
             f.plan().PlanTitel1 = title;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(copyOfExample("Schule.BAL"));
        c.before(*form);
        if (c.asks)
            dialogs.answer(Button::No, kSaveQuestion);
        EXPECT_TRUE(form->close());
        // An answer left in the queue would show that an expected question never came.
        EXPECT_EQ(dialogs.pending(), 0u);
        form.reset();
    }
}

// While the save question of a first close request is open, a second request asks nothing
// and leaves the decision to the open question.
TEST_F(FirstDayTest, ASecondCloseRequestWaitsForTheOpenQuestion)
{
    // Queued answers are not enough here, because the second request has to arrive while message()
    // for the first is still running. This service sends it from inside the question.
    class SecondRequest final : public platform::DialogService {
    public:
        // The previous service is stored in the initialiser list, before the body replaces it; the
        // destructor then restores it at the end of the test body, ahead of TearDown.
        explicit SecondRequest(TForm1& form) : m_form(form), m_previous(&platform::dialogs())
        {
            platform::setDialogService(this);
        }
        ~SecondRequest() override { platform::setDialogService(m_previous); }
        platform::Button message(const platform::Message&) override
        {
            ++questions;
            // Only the first question sends a request. Without this condition, a program that
            // asked again would recurse without end.
            if (questions == 1) {
                // As the window manager's close button delivers it.
                QCloseEvent event;
                QApplication::sendEvent(&m_form, &event);
                // A close event starts out accepted, so false here means the form refused it
                // explicitly.
                secondClosed = event.isAccepted();
            }
            return platform::Button::No;
        }
        int modal(const platform::ModalRequest&) override { return 0; }
        int questions = 0;
        // Starts as true so that the check also fails if the second request is never sent.
        bool secondClosed = true;

    private:
        TForm1& m_form;
        platform::DialogService* m_previous;
    };

    start(copyOfExample("Schule.BAL"));
    form->plan().PlanTitel1 = "Ge\xE4ndert";
    SecondRequest service(*form);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(service.questions, 1);
    EXPECT_FALSE(service.secondClosed);
}

TEST_F(FirstDayTest, QuittingClosesEveryWindowAndEndsTheProgram)
{
    start(copyOfExample("Schule.BAL"));
    form->show();
    bool ended = false;
    // Replaces the action that ends the program, so the test process runs on and can see that it
    // was called.
    form->setEndProgram([&ended] { ended = true; });
    form->mainPlanWindow()->OpenOn(1, 1);
    // Makes the manual open in a window of this process, which the test can then inspect.
    programState().Settings.BrowserIntern = true;
    ShowManualTopic("k_startseite.html");
    ASSERT_NE(ManualWindow(), nullptr);
    form->plan().PlanTitel1 = "Ge\xE4ndert";

    dialogs.answer(Button::No, kSaveQuestion);
    form->command(QStringLiteral("Datei/Beenden"))->trigger();
    // Lets work that the command posted to the event loop run before the windows are examined.
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_TRUE(ended);
}

TEST_F(FirstDayTest, HelpKeyOpensThePageOfTheActiveWindow)
{
    start(copyOfExample("Schule.BAL"));
    programState().Settings.BrowserIntern = true;
    form->show();
    press(*form, Qt::Key_F1);
    ASSERT_NE(ManualWindow(), nullptr);
    // The page name follows a question mark in the address. Searching with it rules out a page
    // whose name merely ends the same way.
    EXPECT_NE(ManualWindow()->Address().find("?k_hauptfenster.html"), std::string::npos);

    form->mainPlanWindow()->OpenOn(1, 1);
    press(*form->mainPlanWindow()->kplan1, Qt::Key_F1);
    EXPECT_NE(ManualWindow()->Address().find("?k_hauptdialog_aufbau.html"), std::string::npos);
}

TEST_F(FirstDayTest, HelpKeyOpensTheOwnPageOfEveryToolWindow)
{
    start(copyOfExample("Schule.BAL"));
    programState().Settings.BrowserIntern = true;
    form->show();
    struct Case {
        const char* page;
        // A function rather than a finished window, so each one is created in its own pass and
        // only one is open at a time.
        std::function<QWidget*()> open;
    };
    tdaten2& p = form->plan();
    const Case cases[] = {
        {"k_analyse_uvt.html", [&] { return new TUvAnalyse(form.get(), p, 1); }},
        {"k_plantests.html", [&] { return new TTestform(form.get(), p); }},
        {"k_import_untis.html", [&] { return new exchange::TgpUntisform(p, form.get()); }},
        {"k_import_spm.html", [&] { return new exchange::Tspmform(p, form.get()); }},
        {"k_kursuebersicht.html", [&] { return new exchange::TKDKursForm(p, 0, form.get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The window also has the form as parent. Deleting it here first removes it from the
        // parent's children, so it is not deleted twice.
        std::unique_ptr<QWidget> window(c.open());
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        // The key goes where a user's would: to the focused field if there is one, otherwise to
        // the window. Help must work from both.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(target, &f1);
        ASSERT_NE(ManualWindow(), nullptr);
        // The manual window stays open between passes, so its address must change each time; a key
        // press without effect would leave the previous page.
        EXPECT_NE(ManualWindow()->Address().find(std::string("?") + c.page), std::string::npos) << ManualWindow()->Address();
        window->close();
    }
}

// Opening the teaching-load window shows each teacher's computed target and keeps it in the
// plan; a plan just read has it already, so closing the program afterwards asks nothing.
TEST_F(FirstDayTest, OpeningTheTeachingLoadWindowLeavesThePlanUnchanged)
{
    start(copyOfExample("Schule.BAL"));
    form->show();
    // Without this starting point the final check could not tell a change made by the window from
    // one made by loading.
    ASSERT_FALSE(PlanHasChanges(form->plan()));
    dialogs.answerModal(kTeachingLoadWindowName, [](void* window) {
        // The queued answer stands in for the modal loop, so the window must be shown and its
        // events processed here for its opening work to take place.
        static_cast<QWidget*>(window)->show();
        QApplication::processEvents();
        return int(QDialog::Rejected);
    });
    form->command(QStringLiteral("Grunddaten/Deputatsverteilung bearbeiten"))->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(PlanHasChanges(form->plan()));
}

TEST_F(FirstDayTest, TheStripsKeysWorkInTheMainPlanWindow)
{
    start(copyOfExample("Schule.BAL"));
    form->show();
    form->mainPlanWindow()->OpenOn(1, 1);
    press(*form->mainPlanWindow()->kplan1, Qt::Key_F2);
    // The test holds no pointer to the overview, so it looks for a visible top-level window of
    // that type.
    bool overview = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        overview = overview || (qobject_cast<TKlasseninfoform*>(w) && w->isVisible());
    EXPECT_TRUE(overview);

    // Ctrl+S saves from there too, but a text field keeps its own control keys.
    form->plan().PlanTitel1 = "Ge\xE4ndert";
    press(*form->mainPlanWindow()->kplan1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(testing_support::readFile(dir / "Schule.BAL").find("Ge\xE4ndert"), std::string::npos);
    form->plan().PlanTitel1 = "Wieder";
    // After the second title the file must still hold the first one: the text field keeps Ctrl+S
    // to itself, and nothing is written.
    press(*form->mainPlanWindow()->LBemerk_edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(testing_support::readFile(dir / "Schule.BAL").find("Wieder"), std::string::npos);
}

TEST_F(FirstDayTest, StandardKeysOfTheStrip)
{
    start("");
    struct Case {
        const char* path;
        QKeySequence key;
    };
    // Compared by standard key, not by letters, because the actual keys depend on the platform.
    const Case cases[] = {
        {"Datei/Stundenplan \u00F6ffnen", QKeySequence::Open},
        {"Datei/Speichern", QKeySequence::Save},
        {"Datei/Beenden", QKeySequence::Quit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(form->command(QString::fromUtf8(c.path))->shortcut(), c.key) << c.path;
    // This action is found by its object name, not by a menu path like the commands above.
    QAction* undo = form->findChild<QAction*>(QStringLiteral("UndoKey"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
}

TEST_F(FirstDayTest, MenusWithoutAWorkingItemAreDisabled)
{
    start(copyOfExample("Schule.BAL"));
    // "Grunddaten" opens the base-data editor and the school data dialog.
    EXPECT_TRUE(form->command(QStringLiteral("Grunddaten"))->isEnabled());
    EXPECT_TRUE(form->command(QStringLiteral("Grunddaten/Schuldaten (z.B. Zeitraster), Planinformation"))->isEnabled());
    EXPECT_TRUE(form->command(QStringLiteral("Grunddaten/Grunddaten (Listen)"))->isEnabled());
    EXPECT_TRUE(form->command(QStringLiteral("Extras"))->isEnabled());
    THauptplan& main = *form->mainPlanWindow();
    // A menu must be enabled exactly when it holds at least one enabled item that isn't a
    // separator. An empty menu, or one with separators alone, must be disabled.
    for (QAction* a : main.menuBar()->actions()) {
        if (!a->menu())
            continue;
        bool working = false;
        for (QAction* item : a->menu()->actions())
            working = working || (!item->isSeparator() && item->isEnabled());
        EXPECT_EQ(a->isEnabled(), working) << a->text().toStdString();
    }
    // The two colour items of the view menu named "Fachfarben" belong to different plans.
    QMenu* view = nullptr;
    for (QAction* a : main.menuBar()->actions())
        if (a->text() == QStringLiteral("Anzeige"))
            view = a->menu();
    ASSERT_NE(view, nullptr);
    // Separators with a text act as section headings. They tell equally named items apart, so both
    // their names and their order are checked.
    QStringList sections;
    for (QAction* a : view->actions())
        if (a->isSeparator() && !a->text().isEmpty())
            sections << a->text();
    EXPECT_EQ(sections, (QStringList{QStringLiteral("Klassenplan"), QStringLiteral("Lehrerplan")}));
}
