// The window "Probleme beim Setzen": its check box stores the problems shown, its menu
// "Gespeicherte Probleme" shows and deletes the stored ones.

#include "pool_fixture.h"

#include "automatic/qt_pool_problems.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_info_window.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <QCheckBox>
#include <QMenu>

using namespace korva;
using namespace pool_testing;

namespace {

// The pool reaches its windows through two function pointers, which this fixture points at the
// real window functions. A test queues an answer for each TInfoForm it expects and then makes the
// pool call that opens it, so the queued function works the window while that call is still
// running.
class PoolProblemWindowTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        automaticServices().ShowPoolProblemWindow = RunPoolProblemWindow;
        automaticServices().ShowPoolLinesWindow = ShowInfoWindow;
    }
    void TearDown() override
    {
        // The pointers live in the services object, not in the fixture, so they would stay set for
        // the next test in the same program if they were not cleared here.
        automaticServices().ShowPoolProblemWindow = nullptr;
        automaticServices().ShowPoolLinesWindow = nullptr;
        PoolTest::TearDown();
    }

    // A class that must keep a lunch break but has no units cannot be filled: the build
    // reports it and the class record keeps the problem.
    void buildProblemPool(testing_support::ScriptedDialogs& dialogs, std::function<int(TInfoForm&)> user)
    {
        const std::size_t k = f.klasse("5a");
        f.plan().Klassen[k]->MittagspauseMax = 0;
        // The teacher is added here, so tests may pass the number to NoteProblem only after this
        // helper has run; until then it is 0.
        teacher = f.teacher("T");
        TAuswahlMenge units;
        TAuswahlMenge classes;
        IncludeSetMember(k, classes);
        // With an empty function nothing is queued here, which lets a caller line up several
        // answers of its own before the build.
        if (user)
            answer(dialogs, std::move(user));
        bool problems = false;
        // The unit set is empty, so the class alone is given to the build. An ASSERT in a void
        // helper leaves only the helper: after a failure here the calling test still goes on.
        ASSERT_TRUE(pool.BuildPool(f.plan(), units, problems, 0, 0, classes, AutomaticRulesOf(programState())));
    }

    // The function is kept and runs later, when the window opens, so locals it captures by
    // reference must still exist at that moment.
    static void answer(testing_support::ScriptedDialogs& dialogs, std::function<int(TInfoForm&)> user)
    {
        // The window arrives as a void pointer. The cast is right only because the script is
        // registered under the class name TInfoForm, so the name and the cast must change
        // together.
        dialogs.answerModal("TInfoForm", [user = std::move(user)](void* w) { return user(*static_cast<TInfoForm*>(w)); });
    }

    // Finds the menu by its title, then the entry by its text, and triggers the first match. The
    // entry passes through platform::toQString, so non-ASCII letters are given as single bytes, as
    // in "l\xF6schen". An entry that is not found is a non-fatal failure, and the window's
    // function carries on.
    static void choose(TInfoForm& form, const char* item)
    {
        for (QMenu* menu : form.findChildren<QMenu*>())
            if (menu->title() == QStringLiteral("Gespeicherte Probleme"))
                for (QAction* action : menu->actions())
                    if (action->text() == platform::toQString(item)) {
                        action->trigger();
                        return;
                    }
        ADD_FAILURE() << "no menu item " << item;
    }

    // The tick has to be set before the click, because the click ends the window; result() is read
    // afterwards to return what the click left there.
    static int closeTicked(TInfoForm& form)
    {
        form.CheckBox1()->setChecked(true);
        form.BitBtn1()->click();
        return form.result();
    }

    static int closePlain(TInfoForm& form)
    {
        form.BitBtn1()->click();
        return form.result();
    }

    testing_support::CoupledPlan f;
    std::size_t teacher = 0;
};

} // namespace

TEST_F(PoolProblemWindowTest, ShowsTheProblemsInRedWithTheCheckBoxAndTheStoredProblemsMenu)
{
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> lines;
    buildProblemPool(dialogs, [&](TInfoForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Probleme beim Setzen"));
        // isVisibleTo asks whether the box would show once its form does, so the check does not
        // depend on the form being on the screen yet.
        EXPECT_TRUE(form.CheckBox1()->isVisibleTo(&form));
        EXPECT_EQ(form.CheckBox1()->text(), QStringLiteral("Diese Probleme nicht mehr anzeigen."));
        EXPECT_TRUE(form.StoredProblemsMenuVisible());
        EXPECT_TRUE(form.FListbox1()->font().bold());
        lines = form.Lines();
        for (int i = 0; i < form.FListbox1()->Count(); ++i)
            EXPECT_EQ(form.FListbox1()->ItemColors(i).text, colors::Red) << i;
        return closePlain(form);
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(pool.StoredProblems().Anzahl, 0u);
    // Closed without the tick, the same problems come again.
    answer(dialogs, [&](TInfoForm& form) {
        EXPECT_EQ(form.Lines(), lines);
        return closePlain(form);
    });
    pool.ShowPlacementProblems();
    // An answer still pending would mean that the second window never opened and that the
    // comparison inside its function never ran.
    EXPECT_EQ(dialogs.pending(), 0u);
}

// A long line after a short one is read whole: the window widens to it where the screen allows,
// and the list scrolls to the end of what is left.
TEST_F(PoolProblemWindowTest, ALongProblemLineIsReadToItsEnd)
{
    testing_support::ScriptedDialogs dialogs;
    std::string longLine = "Klasse 5a:";
    // The start has 10 characters and each round adds 48, so two rounds give 106 (10, 58, 106).
    while (longLine.size() < 100)
        longLine += " Einheit Ma Mei 5a (2) findet keinen Platz mehr;";
    // The short line stands first, so a width taken from the first line alone would fail the
    // check.
    const std::vector<std::string> lines = {"Kurz", longLine};
    int shown = 0, reachable = 0, needed = 0, screenWidth = 0, formWidth = 0;
    answer(dialogs, [&](TInfoForm& form) {
        // The viewport width and the scroll range are settled only once the form is shown and its
        // pending events are handled, so both steps come before the measuring.
        form.show();
        QApplication::processEvents();
        TFListbox& list = *form.FListbox1();
        shown = list.viewport()->width();
        // What can be read is the visible width plus the distance the bar can travel: 300 visible
        // and a maximum of 500 reach 800.
        reachable = shown + list.horizontalScrollBar()->maximum();
        needed = QFontMetrics(list.font()).horizontalAdvance(platform::toQString(longLine));
        screenWidth = form.screen()->availableGeometry().width();
        formWidth = form.width();
        return closePlain(form);
    });
    RunPoolProblemWindow(lines);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_GE(reachable, needed);
    EXPECT_TRUE(shown >= needed || formWidth >= screenWidth)
        << "shown " << shown << " of " << needed << " in a window " << formWidth << " of " << screenWidth << " wide";
}

TEST_F(PoolProblemWindowTest, TickedProblemsAreStoredAndNotShownAgain)
{
    testing_support::ScriptedDialogs dialogs;
    buildProblemPool(dialogs, closeTicked);
    const std::size_t stored = pool.StoredProblems().Anzahl;
    EXPECT_GT(stored, 0u);
    pool.ShowPlacementProblems(); // nothing new: no window (an unscripted one would fail)
    // The one window counted is that of the build; the call above added none.
    EXPECT_EQ(dialogs.modals().size(), 1u);
    // A new problem alone is shown; ticking it adds it to the stored ones.
    pool.NoteProblem(18, 0, 0, teacher);
    answer(dialogs, [&](TInfoForm& form) {
        // The problems ticked during the build are filtered out, which leaves only the one just
        // noted.
        EXPECT_EQ(form.Lines().size(), 1u);
        return closeTicked(form);
    });
    pool.ShowPlacementProblems();
    EXPECT_EQ(pool.StoredProblems().Anzahl, stored + 1);
}

TEST_F(PoolProblemWindowTest, ShowWithoutStoredProblemsSaysSoAndShowsTheWindowAgain)
{
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> first;
    std::vector<std::string> second;
    dialogs.answer(platform::Button::Ok, "Es sind keine Probleme gespeichert");
    answer(dialogs, [&](TInfoForm& form) {
        first = form.Lines();
        choose(form, "Zeigen");
        // No button is clicked: the result is what the menu entry left in the form, and the window
        // opens a second time for the next answer.
        return form.result();
    });
    answer(dialogs, [&](TInfoForm& form) {
        second = form.Lines();
        return closeTicked(form);
    });
    // The three answers had to be queued first, because the message and both windows come up
    // inside this one call.
    buildProblemPool(dialogs, nullptr);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(second, first);
    EXPECT_GT(pool.StoredProblems().Anzahl, 0u);
}

TEST_F(PoolProblemWindowTest, ShowListsTheStoredProblemsAndDeleteClearsThem)
{
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> stored;
    buildProblemPool(dialogs, [&](TInfoForm& form) {
        stored = form.Lines();
        return closeTicked(form);
    });
    ASSERT_FALSE(stored.empty());
    pool.NoteProblem(18, 0, 0, teacher);
    std::vector<std::string> shownAgain;
    answer(dialogs, [&](TInfoForm& form) {
        choose(form, "Zeigen");
        return form.result();
    });
    answer(dialogs, [&](TInfoForm& form) {
        shownAgain = form.Lines();
        choose(form, "l\xF6schen");
        return form.result();
    });
    // The count is taken before the call, since the second window deletes the stored problems and
    // leaves 0.
    const std::size_t storedCount = pool.StoredProblems().Anzahl;
    pool.ShowPlacementProblems();
    // The heading, a blank line, then each stored problem (one per kind, unit and class).
    ASSERT_EQ(shownAgain.size(), 2 + storedCount);
    EXPECT_EQ(shownAgain[0], "Gespeicherte Probleme");
    EXPECT_EQ(shownAgain[1], "");
    for (std::size_t i = 2; i < shownAgain.size(); ++i)
        EXPECT_NE(std::find(stored.begin(), stored.end(), shownAgain[i]), stored.end()) << shownAgain[i];
    EXPECT_EQ(pool.StoredProblems().Anzahl, 0u);
    // Nothing is stored any more: the class's problems are shown once more.
    answer(dialogs, [&](TInfoForm& form) {
        EXPECT_EQ(form.Lines(), stored);
        return closePlain(form);
    });
    pool.ShowPlacementProblems();
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The main window's "Gespeicherte Problemmeldungen" / "anzeigen": the stored problems in an info
// window of their own, or the message that there are none.
TEST_F(PoolProblemWindowTest, TheStoredProblemsAreListedInAWindowOfTheirOwn)
{
    testing_support::ScriptedDialogs dialogs;
    buildProblemPool(dialogs, closeTicked);
    const std::size_t stored = pool.StoredProblems().Anzahl;
    ASSERT_GT(stored, 0u);
    std::vector<std::string> lines;
    answer(dialogs, [&](TInfoForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Gespeicherte Probleme"));
        EXPECT_FALSE(form.CheckBox1()->isVisibleTo(&form));
        lines = form.Lines();
        return closePlain(form);
    });
    pool.ShowStoredProblems();
    EXPECT_EQ(lines.size(), stored);
    // Setting the count to 0 is enough to empty the store, because the pool goes by this number.
    pool.StoredProblems().Anzahl = 0;
    dialogs.answer(platform::Button::Ok, "Es sind keine Problemmeldungen gespeichert!");
    pool.ShowStoredProblems();
    EXPECT_EQ(dialogs.pending(), 0u);
}
