/*
 * Drives the time wish, time filter and unit filter dialogs as a user would, with clicks on
 * buttons and grid cells, and then checks what the plan data holds. Each test first queues replies
 * in the shared `dialogs` object, one per window or question it expects, and then calls the
 * function that opens the dialog. The queued callback runs while the window is open, so replies
 * for nested windows must be queued inside it or earlier. Checks on the plan made after the call
 * see the state that closing left behind.
 */
#include "checks_fixture.h"

#include "checks/qt_unit_filter_dialog.h"
#include "checks/qt_time_wish_editor.h"
#include "checks/qt_time_filter_editor.h"

#include "placement/slot_test.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/selection_sets.h"

#include "platform/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>

namespace checks_testing {
namespace {

using platform::Button;

// A left click on the table cell, as the mouse would give it.
void clickCell(QTableWidget* table, int row, int column)
{
    // Pending layout work has to finish first, because the click position is taken from the cell's
    // rectangle as currently laid out. The cell must already hold an item.
    QApplication::processEvents();
    const QPoint at = table->visualItemRect(table->item(row, column)).center();
    // The rectangle is in viewport coordinates, so both events go to the viewport and not to the
    // table itself.
    QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The last button argument is the state after the event: the left button is down after the
    // press, but nothing is down after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &press);
    QApplication::sendEvent(table->viewport(), &release);
}

// Adds helpers that queue the reply to a modal window and, for the two time editors, open it as
// well. A callback gets the window as void*, so the type it casts to must match the window name it
// was registered under.
class ChecksWindowTest : public ChecksTest {
protected:
    // The selection window answers with these slotSet (or cancels).
    void answerSlots(std::function<TSlotSet()> slotSet, bool ok = true)
    {
        // The lambda keeps copies of slotSet and ok because it runs only when the window opens,
        // after this helper has returned. The slots are therefore also computed at that later
        // moment.
        dialogs.answerModal("TKLR_ein", [this, slotSet, ok](void* w) {
            auto& window = *static_cast<TKLR_ein*>(w);
            TSlotSet chosen = slotSet();
            TAuswahlMenge selection{};
            ConvertSlotSet(plan(), chosen, selection, 0);
            window.SetWorkingSet(selection);
            // Cancelling returns 0 without a click on OK, though the window already has the slots
            // set. A caller that took them anyway would show up in the tests.
            if (!ok)
                return 0;
            window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return window.result();
        });
    }
    // Runs user inside the open wish window and then closes it with its own button, so whatever
    // the window does on closing is part of each test.
    void openTimeWishes(int kind, int index, std::function<void(Tzeitwunsch&)> user)
    {
        dialogs.answerModal(kTimeWishWindowName, [user](void* w) {
            auto& window = *static_cast<Tzeitwunsch*>(w);
            // The window must be visible before user runs, since clickCell depends on laid-out
            // cells.
            window.show();
            user(window);
            window.CloseButton->click();
            return window.result();
        });
        ShowTimeWishes(nullptr, plan(), kind, index);
    }
    void openTimeFilters(std::function<void(TZFilterform&)> user)
    {
        dialogs.answerModal(kTimeFilterWindowName, [user](void* w) {
            auto& window = *static_cast<TZFilterform*>(w);
            window.show();
            user(window);
            // A user callback may already have closed the window; OK is clicked only if it is
            // still open, which keeps an earlier result intact.
            if (window.isVisible())
                window.OkButton->click();
            return window.result();
        });
        ShowTimeFilterEditor(nullptr, plan());
    }
    // Asks the slot test whether the unit's teacher stands in the way at this slot. The mask drops
    // the other problem bits, so 0 means no teacher problem, not that the slot is free of problems
    // altogether.
    std::int64_t teacherProblems(std::size_t unit, int day, int period)
    {
        return SlotTestProblems(plan(), 1, SetzTest::Lehrer, static_cast<int>(unit), static_cast<int>(f.slot(day, period)), programState().Settings) &
               SetzTest::Lehrer;
    }
};

TEST_F(ChecksWindowTest, PaintingATeachersWeekChangesWishesLocksAndTheSlotTest)
{
    // Baseline: without it, the non-zero result after painting the lock could have had another
    // cause.
    ASSERT_EQ(teacherProblems(2, 2, 3), 0);
    // Kind 2 stands for teachers here. Rows are days and columns are periods, both counted from 0
    // in the grid and from 1 in the plan.
    openTimeWishes(2, static_cast<int>(tB), [&](Tzeitwunsch& w) {
        EXPECT_EQ(w.EntityBox->currentText(), platform::toQString(GetEntityShortName(plan(), 2, tB, true)));
        EXPECT_EQ(w.wunschgrid->rowCount(), 5);
        EXPECT_EQ(w.wunschgrid->columnCount(), 10);
        w.toolButton(3)->click();
        EXPECT_EQ(w.ToolLabel->text(), QStringLiteral("+3"));
        clickCell(w.wunschgrid, 0, 0);
        w.toolButton(-3)->click();
        clickCell(w.wunschgrid, 0, 1);
        w.toolButton(kTimeWishBlocked)->click();
        // The tool label writes the lock with a space, while the cell below shows it without one.
        EXPECT_EQ(w.ToolLabel->text(), QStringLiteral("- -"));
        clickCell(w.wunschgrid, 1, 2); // Tuesday, period 3
        EXPECT_EQ(w.wunschgrid->item(0, 0)->text(), QStringLiteral("+3"));
        EXPECT_EQ(w.wunschgrid->item(0, 1)->text(), QStringLiteral("-3"));
        EXPECT_EQ(w.wunschgrid->item(1, 2)->text(), QStringLiteral("--"));
    });
    // GetTimeWish takes the period before the day, the reverse of teacherProblems. Cell (0, 1) is
    // thus period 2 on day 1, and cell (1, 2) is period 3 on day 2.
    EXPECT_EQ(GetTimeWish(plan(), 2, tB, 1, 1), 3);
    EXPECT_EQ(GetTimeWish(plan(), 2, tB, 2, 1), -3);
    EXPECT_EQ(GetEffectiveTimeWish(plan(), 2, tB, 3, 2), kTimeWishBlocked);
    EXPECT_NE(teacherProblems(2, 2, 3), 0) << "B's unit may no longer go to the locked period";
    EXPECT_EQ(teacherProblems(1, 2, 3), 0) << "A is still free there";

    // Painting the lock away again, after the question, frees the slot for the slot test.
    dialogs.answer(Button::Yes, "Die Planstunde ist gesperrt.");
    // Painting over a locked cell raises the question queued above. After Yes the cell takes the
    // value of the current tool, +1, so the lock is replaced and not merely removed.
    openTimeWishes(2, static_cast<int>(tB), [&](Tzeitwunsch& w) {
        w.toolButton(1)->click();
        clickCell(w.wunschgrid, 1, 2);
        EXPECT_EQ(w.wunschgrid->item(1, 2)->text(), QStringLiteral("+1"));
    });
    EXPECT_EQ(teacherProblems(2, 2, 3), 0);
    EXPECT_EQ(GetTimeWish(plan(), 2, tB, 3, 2), 1);
}

// "Löschen von Zeitwunschrastern": classes through the selection window, units through the unit
// filter; No changes nothing.
TEST_F(ChecksWindowTest, TheDeletionItemsClearTheGridsOfTheChosenClassesAndUnits)
{
    SetTimeWish(plan(), 1, k7b, 1, 1, 2);
    // Kind 5 stands for units. Painting one wish gives unit 1 a table of its own, which the unit
    // deletion at the end needs as something to remove.
    openTimeWishes(5, 1, [&](Tzeitwunsch& w) {
        w.toolButton(3)->click();
        clickCell(w.wunschgrid, 0, 0);
    });
    ASSERT_EQ(unit(1).Zeitwunschtabelle, 1);
    // Finds a menu action by its text. The literals are single-byte text, with \xF6 for ö, and
    // must go through toQString before they are compared.
    auto item = [](Tzeitwunsch& w, const char* text) {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == platform::toQString(text))
                return a;
        // The cast gives both return statements the same type; a bare nullptr would break the
        // deduction of the lambda's return type.
        return static_cast<QAction*>(nullptr);
    };
    // Queues a class choice in the same selection window that answerSlots uses for slots; here the
    // set goes in directly, without conversion.
    auto chooseClass = [this](std::size_t k) {
        dialogs.answerModal("TKLR_ein", [this, k](void* sw) {
            auto& window = *static_cast<TKLR_ein*>(sw);
            window.SetWorkingSet(setOf({k}));
            window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return window.result();
        });
    };
    openTimeWishes(1, static_cast<int>(k7b), [&](Tzeitwunsch& w) {
        QAction* classes = item(w, "von Klassen");
        // ASSERT works here because the user callback returns void. It leaves only the callback,
        // after which the helper still closes the window.
        ASSERT_NE(classes, nullptr);
        ASSERT_TRUE(classes->isEnabled());
        chooseClass(k7b);
        // One trigger uses up one class choice and one answer, so both are queued again before the
        // second attempt. No must leave the wish at 2; Yes brings it to 0.
        dialogs.answer(Button::No, "Folgende Zeitwunschraster l\xF6schen?\r\n7b");
        classes->trigger();
        EXPECT_EQ(GetTimeWish(plan(), 1, k7b, 1, 1), 2);
        chooseClass(k7b);
        dialogs.answer(Button::Yes, "Folgende Zeitwunschraster l\xF6schen?\r\n7b");
        classes->trigger();
        EXPECT_EQ(GetTimeWish(plan(), 1, k7b, 1, 1), 0);
        EXPECT_EQ(w.wunschgrid->item(0, 0)->text(), QString()) << "the shown class is redrawn";

        // The literal for "Fächern" is split because c is a hexadecimal digit: unsplit, the escape
        // would read on as \xE4c.
        for (const char* text : {"von R\xE4umen", "von F\xE4" "chern", "von Unterrichtseinheiten"})
            EXPECT_TRUE(item(w, text) && item(w, text)->isEnabled()) << text;
        dialogs.answerModal(kUnitFilterWindowName, [this](void* fw) {
            auto& filter = *static_cast<TUeFilterForm*>(fw);
            // Filter set 1 holds classes, 2 teachers and 4 subjects. Together the three must match
            // unit 1, whose table is checked afterwards.
            filter.setFilterSet(1, setOf({k7a}));
            filter.setFilterSet(2, setOf({tA}));
            filter.setFilterSet(4, setOf({sM}));
            filter.OkBtn->click();
            return filter.result();
        });
        dialogs.answer(Button::Yes, "Folgende Zeitwunschraster l\xF6schen?");
        item(w, "von Unterrichtseinheiten")->trigger();
    });
    // The unit loses its table number and the plan's table count returns to 0, so the table is
    // removed and not just emptied.
    EXPECT_EQ(unit(1).Zeitwunschtabelle, 0);
    EXPECT_EQ(plan().ZeitwunschtabellenZahl, 0);
    // Nothing left in the queue proves that every expected window and question really came up.
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(ChecksWindowTest, TheKindChoiceShowsEachKindsControls)
{
    // One window is switched through three kinds with setKind, so controls of the previous kind
    // must disappear as well as new ones appear.
    openTimeWishes(1, 0, [&](Tzeitwunsch& w) {
        EXPECT_TRUE(w.Pages->isTabVisible(1)) << "single/double marks are for classes";
        // isVisibleTo asks whether the control would show if the window did, so it tests the
        // control's own state.
        EXPECT_FALSE(w.FreeDaysBox->isVisibleTo(&w));
        w.setKind(2);
        EXPECT_FALSE(w.Pages->isTabVisible(1));
        EXPECT_TRUE(w.FreeDaysBox->isVisibleTo(&w));
        EXPECT_EQ(w.TransferButton->text(), QString::fromUtf8("Auch für andere Lehrkräfte übernehmen ..."));
        w.setKind(5);
        EXPECT_TRUE(w.ChooseUnitsButton->isVisibleTo(&w));
        // The list has six entries although unit 7 exists. Index 5 leads to the ring of units 6
        // and 7, and a wish painted there must reach both.
        EXPECT_EQ(w.EntityBox->count(), 6);
        EXPECT_EQ(w.EntityBox->itemText(0), platform::toQString(FormatUnitText(plan(), 1)));
        // A unit's first wish gives its ring a table; closing keeps it because it is not neutral.
        w.toolButton(2)->click();
        // The click paints into the grid of the entity chosen at that moment, so the choice has to
        // come before it.
        w.EntityBox->setCurrentIndex(5);
        clickCell(w.wunschgrid, 0, 0);
    });
    EXPECT_EQ(unit(6).Zeitwunschtabelle, 1);
    EXPECT_EQ(unit(7).Zeitwunschtabelle, 1);
    EXPECT_EQ(GetTimeWish(plan(), 5, 7, 1, 1), 2);
}

TEST_F(ChecksWindowTest, TheSidePanelGivesUnitsThatShareATableTheirOwn)
{
    SetTimeWish(plan(), 5, 1, 2, 1, -2);
    // Unit 2 gets the number of unit 1's table, so both now read the same wishes, among them -2 in
    // period 2 on day 1.
    AssignTimeWishGrid(plan(), setOf({2}), 0, unit(1).Zeitwunschtabelle);
    openTimeWishes(5, 1, [&](Tzeitwunsch& w) {
        ASSERT_TRUE(w.SharedPanel->isVisibleTo(&w));
        // The list names only the other sharers; unit 1, which is being shown, is not in it.
        ASSERT_EQ(w.SharedList->count(), 1);
        EXPECT_EQ(w.SharedList->item(0)->text(), platform::toQString(FormatUnitText(plan(), 2)));
        w.SharedList->item(0)->setCheckState(Qt::Checked);
        w.OwnGridsButton->click();
        // With its only sharer split off, the panel has nothing to offer and hides.
        EXPECT_FALSE(w.SharedPanel->isVisibleTo(&w));
    });
    // The table numbers now differ, yet unit 2 still reads -2: it received a copy of the shared
    // grid, not an empty one.
    EXPECT_NE(unit(2).Zeitwunschtabelle, unit(1).Zeitwunschtabelle);
    EXPECT_EQ(GetTimeWish(plan(), 5, 2, 2, 1), -2);
}

TEST_F(ChecksWindowTest, CreateChangeAndDeleteTimeFiltersWhileCancelLeavesNone)
{
    // All steps share one window and build on each other, so the filter numbers in later steps
    // depend on the earlier ones.
    openTimeFilters([&](TZFilterform& w) {
        // Opened as an editor, the window offers only a close button; when it is opened to choose
        // a filter for a unit, Cancel exists too.
        EXPECT_EQ(w.OkButton->text(), QString::fromUtf8("Schließen"));
        EXPECT_FALSE(w.CancelButton->isVisibleTo(&w));
        EXPECT_FALSE(w.EditButton->isEnabled());
        // A cancelled slot choice makes nothing.
        answerSlots([] { return TSlotSet{}; }, false);
        w.NewButton->click();
        EXPECT_EQ(w.FilterList->rowCount(), 0);
        EXPECT_EQ(plan().ZeitfilterZahl, 0);

        answerSlots([this] { return slotsOf({{1, 1}, {1, 2}}); });
        w.NewButton->click();
        ASSERT_EQ(w.FilterList->rowCount(), 1);
        // Filters count from 1 and rows from 0, so row 0 is filter 1. The value 0 means that no
        // filter is current, as after the deletion below.
        EXPECT_EQ(w.currentFilter(), 1u);
        EXPECT_EQ(w.SelectedLabel->text(), platform::toQString(FormatSlotSet(plan(), slotsOf({{1, 1}, {1, 2}}))));
        EXPECT_TRUE(w.EditButton->isEnabled());

        // The same slotSet again: only after Yes.
        answerSlots([this] { return slotsOf({{1, 1}, {1, 2}}); });
        // The slots equal those of filter 1, which raises the question. No drops the new filter
        // and the count stays at 1.
        dialogs.answer(Button::No, "Der Filter existiert bereits als Zeitfilter Nr. 1");
        w.NewButton->click();
        EXPECT_EQ(plan().ZeitfilterZahl, 1);

        answerSlots([this] { return slotsOf({{3, 4}}); });
        w.NewButton->click();
        EXPECT_EQ(plan().ZeitfilterZahl, 2);

        // Change filter 1 to Friday's first period.
        clickCell(w.FilterList, 0, 0);
        EXPECT_EQ(w.currentFilter(), 1u);
        answerSlots([this] { return slotsOf({{5, 1}}); });
        // Edit works on the current filter, which is why the row is clicked first. The slot pairs
        // are day and then period, so {5, 1} is day 5, period 1.
        w.EditButton->click();
        EXPECT_EQ(plan().Zeitfilter[1], slotsOf({{5, 1}}));

        // Give filter 2 to teacher C's units through the unit filter.
        clickCell(w.FilterList, 1, 0);
        dialogs.answerModal(kUnitFilterWindowName, [this](void* fw) {
            auto& filter = *static_cast<TUeFilterForm*>(fw);
            // Classes and subjects are opened to all first, leaving the teacher as the only
            // restriction.
            filter.AlleKlassenBtn->click();
            filter.AlleFaecherBtn->click();
            filter.setFilterSet(2, setOf({tC}));
            filter.OkBtn->click();
            return filter.result();
        });
        // Only part of the question is given, which is enough for the answer to be matched.
        dialogs.answer(Button::Yes, "den Zeitfilter 2  als Zeitvorgabe verwenden?");
        w.AddUnitsButton->click();
        EXPECT_TRUE(w.FilterList->item(1, 2)->text().contains(platform::toQString(FormatUnitText(plan(), 4))));

        // Delete filter 1: filter 2 becomes filter 1 and keeps its units.
        clickCell(w.FilterList, 0, 0);
        dialogs.answer(Button::Yes, "Den Zeitfilter wirklich l\xF6schen ?");
        w.DeleteButton->click();
        EXPECT_EQ(w.currentFilter(), 0u);
        EXPECT_EQ(w.SelectedLabel->text(), QStringLiteral("-------"));
    });
    EXPECT_EQ(plan().ZeitfilterZahl, 1);
    // The slots {3, 4} were filter 2 and have moved down to number 1.
    EXPECT_EQ(plan().Zeitfilter[1], slotsOf({{3, 4}}));
    // These units referred to filter 2. Deleting filter 1 must lower their stored number to 1, or
    // they would point past the last filter.
    for (std::size_t u : {4, 6, 7})
        EXPECT_EQ(unit(u).ZeitvorgabeWert, 1) << u;
    EXPECT_EQ(unit(1).Zeitvorgabe, 0);
}

TEST_F(ChecksWindowTest, CancelInTheUnitsFilterChoiceLeavesEverythingAsItWas)
{
    AddTimeFilter(plan(), slotsOf({{1, 1}}));
    // A full copy is needed because the filter count alone cannot show whether Cancel worked, as
    // the steps below end with the same count.
    const auto before = testing_support::CopyOf(plan());
    dialogs.answerModal(kTimeFilterWindowName, [this](void* w) {
        auto& window = *static_cast<TZFilterform*>(w);
        EXPECT_TRUE(window.windowTitle().startsWith(QString::fromUtf8("Zeitfilter für ")));
        answerSlots([this] { return slotsOf({{2, 2}}); });
        window.NewButton->click();
        dialogs.answer(Button::Yes, "Den Zeitfilter wirklich");
        clickCell(window.FilterList, 0, 0);
        window.DeleteButton->click();
        // One filter plus one new minus one deleted gives 1 again, but it now holds {2, 2} instead
        // of {1, 1}. Cancel must bring the old slots back.
        EXPECT_EQ(plan().ZeitfilterZahl, 1);
        window.CancelButton->click();
        return window.result();
    });
    // 99 is no filter number in this plan, so an output written despite Cancel would be noticed.
    std::size_t filter = 99;
    EXPECT_FALSE(ChooseTimeFilterForUnit(nullptr, plan(), 2, filter));
    EXPECT_EQ(filter, 99u);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");

    dialogs.answerModal(kTimeFilterWindowName, [](void* w) {
        auto& window = *static_cast<TZFilterform*>(w);
        clickCell(window.FilterList, 0, 0);
        window.OkButton->click();
        return window.result();
    });
    EXPECT_TRUE(ChooseTimeFilterForUnit(nullptr, plan(), 2, filter));
    EXPECT_EQ(filter, 1u);
}

TEST_F(ChecksWindowTest, TheUnitFilterChoosesExactlyTheMatchingUnitsAndCancelKeepsTheSets)
{
    // The choose step runs after all sets were opened to all, so a case names only what it
    // restricts. The expected numbers are compared exactly, so an extra unit fails too.
    struct Case {
        const char* what;
        std::function<void(TUeFilterForm&)> choose;
        std::vector<std::size_t> expected;
    } cases[] = {
        {"teacher A", [&](TUeFilterForm& w) { w.setFilterSet(2, setOf({tA})); }, {1, 3, 6}},
        {"class 7b", [&](TUeFilterForm& w) { w.setFilterSet(1, setOf({k7b})); }, {3, 4, 5, 7}},
        {"subject D", [&](TUeFilterForm& w) { w.setFilterSet(4, setOf({sD})); }, {2, 4}},
        {"four hours", [&](TUeFilterForm& w) {
             // Setting both limits to 4 leaves only units with exactly four hours.
             w.VonStunden->setValue(4);
             w.BisStunden->setValue(4);
         }, {1, 3}},
        {"teacher A in 7a with 2..4 hours", [&](TUeFilterForm& w) {
             // Restrictions apply together: teacher A alone gives units 1, 3 and 6, and class 7a
             // then removes unit 3. The upper hour limit stays as the dialog set it.
             w.setFilterSet(2, setOf({tA}));
             w.setFilterSet(1, setOf({k7a}));
             w.VonStunden->setValue(2);
         }, {1, 6}},
    };
    for (const Case& c : cases) {
        dialogs.answerModal(kUnitFilterWindowName, [&](void* fw) {
            auto& w = *static_cast<TUeFilterForm*>(fw);
            // The sets passed in are empty, so each group has to be opened to all before a single
            // restriction can match anything.
            for (QPushButton* all : {w.AlleKlassenBtn, w.AlleLehrerBtn, w.AlleFaecherBtn})
                all->click();
            EXPECT_EQ(w.KlassenPanel->text(), QStringLiteral("A l l e"));
            c.choose(w);
            w.OkBtn->click();
            return w.result();
        });
        TAuswahlMenge units{}, classes{}, teachers{}, subjects{};
        EXPECT_TRUE(SelectLessonUnits(plan(), units, classes, teachers, subjects)) << c.what;
        EXPECT_EQ(membersOf(units), c.expected) << c.what;
    }

    // Cancel leaves the caller's sets alone, though the user changed them in the dialog.
    TAuswahlMenge units = setOf({5}), classes = setOf({k7a}), teachers = setOf({tB}), subjects{};
    dialogs.answerModal(kUnitFilterWindowName, [](void* fw) {
        auto& w = *static_cast<TUeFilterForm*>(fw);
        // The panel showing B proves that the caller's set reached the dialog; without that,
        // unchanged sets after Cancel would say little.
        EXPECT_TRUE(w.LehrerPanel->text().contains(QStringLiteral("B")));
        w.AlleLehrerBtn->click();
        w.abbrBtn->click();
        return w.result();
    });
    EXPECT_FALSE(SelectLessonUnits(plan(), units, classes, teachers, subjects));
    EXPECT_EQ(units, setOf({5}));
    EXPECT_EQ(classes, setOf({k7a}));
    EXPECT_EQ(teachers, setOf({tB}));
    EXPECT_TRUE(IsSetEmpty(subjects));
}

TEST_F(ChecksWindowTest, PickingOneUnitAndTheWishMeasure)
{
    // Preset from unit 4 (C, 7b, D): OK picks it; an empty result gives false and unit 0.
    dialogs.answerModal(kUnitFilterWindowName, [](void* fw) {
        auto& w = *static_cast<TUeFilterForm*>(fw);
        // With a preset unit the class button is disabled, and OK alone hands back that unit.
        EXPECT_FALSE(w.AlleKlassenBtn->isEnabled());
        w.OkBtn->click();
        return w.result();
    });
    std::size_t unitNumber = 4;
    EXPECT_TRUE(PickLessonUnit(plan(), unitNumber));
    EXPECT_EQ(unitNumber, 4u);
    dialogs.answerModal(kUnitFilterWindowName, [](void* fw) {
        auto& w = *static_cast<TUeFilterForm*>(fw);
        w.OkBtn->click();
        return w.result();
    });
    // The number is both input and output. Starting from 0 there is no preset, so OK finds no unit
    // and the function returns false.
    unitNumber = 0;
    EXPECT_FALSE(PickLessonUnit(plan(), unitNumber));
    EXPECT_EQ(unitNumber, 0u);

    dialogs.answerModal(kUnitFilterWindowName, [](void* fw) {
        auto& w = *static_cast<TUeFilterForm*>(fw);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Unterrichte auswählen"));
        EXPECT_TRUE(w.MeasurePanel->isVisibleTo(&w));
        // The check box becomes use, and the ids of the chosen radio buttons become comparison and
        // value: 2 and 1.
        w.CheckBox1->setChecked(true);
        w.RadioGroup1->button(2)->click();
        w.RadioGroup2->button(1)->click();
        w.OkBtn->click();
        return w.result();
    });
    TAuswahlMenge units{}, classes{}, teachers{}, subjects{};
    bool use = false;
    // Starting at -5 makes sure that the values checked below were written by the dialog.
    int comparison = -5, value = -5;
    EXPECT_TRUE(SelectLessonUnitsWithWishMeasure(plan(), units, classes, teachers, subjects, use, comparison, value));
    EXPECT_TRUE(use);
    EXPECT_EQ(comparison, 2);
    EXPECT_EQ(value, 1);
}

} // namespace
} // namespace checks_testing

namespace checks_testing {
namespace {

TEST_F(ChecksWindowTest, TheTimeSettingButtonOpensTheIndexCardOfTheUnitOrSubject)
{
    // viewServices() is shared by the whole program and the replacement refers to the local list,
    // so the old opener must be put back before this test returns.
    const TimeSettingOpener before = viewServices().timeSetting;
    std::vector<std::pair<std::size_t, bool>> opened;
    viewServices().timeSetting = [&](QWidget*, tdaten2&, std::size_t number, bool subject) {
        opened.emplace_back(number, subject);
        return true;
    };
    for (const int kind : {5, 4, 1})
        openTimeWishes(kind, 1, [](Tzeitwunsch& w) {
            // A failed ASSERT leaves only this callback, so the test still reaches the line that
            // restores the opener.
            ASSERT_TRUE(w.TimeSettingButton->isEnabled());
            w.TimeSettingButton->click();
        });
    // Classes have no time setting.
    EXPECT_EQ(opened, (std::vector<std::pair<std::size_t, bool>>{{1, false}, {1, true}}));
    viewServices().timeSetting = before;
}

// The filter of a school of 365 classes, most of them chosen: the class set wraps in its panel
// and the dialog stays inside a 1280 x 800 screen.
TEST_F(ChecksWindowTest, TheUnitFilterOfASchoolOf365ClassesFitsA1280x800Screen)
{
    // Numbering continues after the classes the plan already has, so the total is 365 whatever the
    // fixture starts with.
    for (int k = static_cast<int>(plan().KlassenZahl) + 1; k <= 365; ++k)
        ASSERT_TRUE(AddClass(plan(), "K" + std::to_string(k)));
    TAuswahlMenge classes{}, teachers{}, subjects{}, units{};
    // Class 1 is left out, so 364 names must be listed and the choice is not simply all classes.
    for (std::size_t k = 2; k <= 365; ++k)
        IncludeSetMember(k, classes);
    // The dialog is built directly and shown without a modal loop, so no reply is queued and its
    // size can be read while it is open.
    TUeFilterForm w(nullptr, plan(), classes, teachers, subjects, units, 0, false, true);
    w.show();
    // The sizes are final only after the events from showing the window have been handled.
    QApplication::processEvents();
    EXPECT_TRUE(w.KlassenPanel->text().contains(QStringLiteral("K365")));
    EXPECT_LE(w.width(), 1280);
    EXPECT_LE(w.height(), 800);
    // The hint is checked as well as the width, because a larger minimum would keep the window
    // from fitting once the layout enforces it.
    EXPECT_LE(w.minimumSizeHint().width(), 1280);
    w.reject();
}

} // namespace
} // namespace checks_testing
