/*
 * Drives the coupling assistant, and the dialogs it opens, through their real widgets and checks
 * what reaches the plan. A test first queues answers in `dialogs`, then makes the call that opens
 * the window; the queued callback receives the window as a `void*`, plays the user and returns the
 * modal result. The assistant edits a working copy, reached through `logic().work()`, so tests
 * look at `plan()` during and after the run to tell pending changes from adopted ones. Message
 * boxes raised by a click need their answer queued before that click.
 */
#include "distribution_fixture.h"

#include "distribution/qt_new_unit_dialog.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_index_card.h"

#include "basedata/coupling_name_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"

#include "planviews/view_services.h"

#include "platform/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>

#include <functional>

namespace distribution_testing {
namespace {

using platform::Button;

// Adds two classes, a subject and three teachers to the fixture's plan, so that couplings can be
// built from entities the tests know by short name.
class CouplingAssistantWindowTest : public DistributionTest {
protected:
    // Queues `user` as the behaviour of the next assistant window. Nothing runs here: the callback
    // fires when a later call opens the window, so locals captured by reference in a test must
    // outlive that call.
    void script(std::function<void(TVSplitForm&)> user)
    {
        // `user` is captured by copy because this parameter is gone by the time the callback runs.
        dialogs.answerModal(kCouplingAssistantName, [user](void* w) {
            auto& window = *static_cast<TVSplitForm*>(w);
            window.show();
            user(window);
            // A callback may leave the window open, for instance after a take-over from the menu;
            // rejecting it then gives the caller a definite result.
            if (window.isVisible())
                window.reject();
            return window.result();
        });
    }
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        // The braces clear the set before members are added; an empty list therefore yields an
        // empty selection.
        TAuswahlMenge s{};
        for (std::size_t m : members)
            IncludeSetMember(m, s);
        return s;
    }
    // Three teachers, one new unit each, typed into the grid.
    void typeCoupling(TVSplitForm& w)
    {
        // Numbers are looked up in the working copy because that is the plan `setSelections` and
        // the grid work on.
        const std::size_t k8a = FindEntityByShortName(w.logic().work(), EntityKind::Classes, "8a");
        const std::size_t k8b = FindEntityByShortName(w.logic().work(), EntityKind::Classes, "8b");
        const auto t = [&](const char* n) { return FindEntityByShortName(w.logic().work(), EntityKind::Teachers, n); };
        // Classes become the rows and teachers the columns, in the order R, S, T, with one further
        // row below the classes.
        w.setSelections(setOf({k8a, k8b}), setOf({t("R"), t("S"), t("T")}));
        // A failing ASSERT leaves only this helper, not the test that called it, so the calling
        // callback would carry on.
        ASSERT_EQ(w.Grid->columnCount(), 3);
        ASSERT_EQ(w.Grid->rowCount(), 3); // two classes and "gSz"
        EXPECT_EQ(w.Grid->verticalHeaderItem(2)->text(), QStringLiteral("gSz"));
        EXPECT_FALSE(w.CreateButton->isEnabled());
        // The three cells give R and T the subject in 8a and S the subject in 8b. With one filled
        // cell per column, creating the coupling yields three units.
        w.Grid->item(0, 0)->setText(QStringLiteral("Re"));
        w.Grid->item(1, 1)->setText(QStringLiteral("Re"));
        w.Grid->item(0, 2)->setText(QStringLiteral("Re"));
        // Red marks a subject that is typed but not yet part of a created unit; after creation the
        // same cell is expected in green.
        EXPECT_EQ(w.Grid->item(0, 0)->foreground().color(), QColor(Qt::red));
        EXPECT_TRUE(w.CreateButton->isEnabled());
        // These hours are expected on each unit of the new coupling.
        w.HoursSpin->setValue(3);
    }
    void SetUp() override
    {
        // The base fixture has to be set up first, since the entities below are added to its plan
        // through `f`.
        DistributionTest::SetUp();
        f.klasse("8a", 8);
        f.klasse("8b", 8);
        f.subject("Re");
        for (const char* n : {"R", "S", "T"})
            f.teacher(n);
    }
};

TEST_F(CouplingAssistantWindowTest, BuildsACouplingOfThreeUnitsAndTakesItOverWithOk)
{
    // Kept as a count so that the same figure can show both that creating leaves the plan alone
    // and that OK adds exactly three units.
    const std::size_t before = plan().EinheitenZahl;
    script([&](TVSplitForm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Kopplungsassistent "));
        typeCoupling(w);
        // The Create button asks for a name through this dialog. The pointer arrives as `void*`,
        // so the cast must name exactly the type that was passed in; a base or derived class would
        // not be adjusted.
        dialogs.answerModal("Tneukop", [](void* window) {
            return static_cast<TneukopLogic*>(window)->commit("rel") ? TneukopLogic::kOk : TneukopLogic::kAbort;
        });
        // Confirms the message that follows the naming dialog; both answers must be waiting before
        // the click.
        dialogs.answer(Button::Ok, "Die Kopplung rel wurde erstellt");
        w.CreateButton->click();
        // Now editing the new coupling: its cells are green and the plan is not touched yet.
        EXPECT_EQ(w.logic().mode(), AssistantMode::EditCoupling);
        EXPECT_EQ(w.Grid->item(0, 0)->foreground().color(), QColor(0, 128, 0));
        EXPECT_EQ(plan().EinheitenZahl, before);
        // Only this step carries the three units from the working copy into the plan.
        w.OkButton->click();
    });
    // Mode 0 with start unit 0 opens the assistant for a new coupling; the answer 1 stands for OK.
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 0, 0), 1);
    ASSERT_EQ(plan().EinheitenZahl, before + 3);
    // S teaches only in 8b here, so finding this unit proves that the cell in row 1, column 1 went
    // to the right teacher and class.
    const std::size_t u = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "S"),
                                             FindEntityByShortName(plan(), EntityKind::Classes, "8b"),
                                             FindEntityByShortName(plan(), EntityKind::Subjects, "Re"), 1);
    // Zero means that no unit was found, and walking a ring from it would make no sense.
    ASSERT_NE(u, 0u);
    std::size_t ring = 0;
    // The walk includes the unit it starts from, so a complete ring of three gives a count of 3,
    // whichever member is used as the entry.
    ForEachRingUnit(plan(), u, [&](std::size_t r) {
        ++ring;
        EXPECT_EQ(plan().unit(r)->Wochenstunden, 3);
    });
    EXPECT_EQ(ring, 3u);
    EXPECT_EQ(GetCouplingName(plan(), plan().unit(u)->Kopplung), "rel");
}

TEST_F(CouplingAssistantWindowTest, CancelLeavesThePlanAsItWas)
{
    // An independent copy is needed because `plan()` is the very object the assistant could
    // change.
    const auto before = testing_support::CopyOf(plan());
    script([&](TVSplitForm& w) {
        typeCoupling(w);
        // Unsaved grid edits are asked about; No keeps the window open.
        dialogs.answer(Button::No, "noch nicht dauerhaft");
        // The queued No is used up by this click, which is why the second attempt needs an answer
        // of its own.
        w.CancelButton->click();
        EXPECT_TRUE(w.isVisible());
        dialogs.answer(Button::Yes, "noch nicht dauerhaft");
        w.CancelButton->click();
        EXPECT_FALSE(w.isVisible());
    });
    // 7 is the answer for a window left without OK.
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 0, 0), 7);
    // Comparing the whole plan, not just the number of units, would also reveal a changed name,
    // hour or ring link.
    EXPECT_EQ(testing_support::PlanDifferences(plan(), *before), "");
}

TEST_F(CouplingAssistantWindowTest, SplitModeShowsTheGroupsOfEachTeacher)
{
    // The zeros leave class and subject open, so any unit of teacher E will do.
    const std::size_t start = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    // One placed hour gives the last column something to show: group 1 is expected to list "1"
    // there.
    place(start, 1, 1);
    script([&](TVSplitForm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Einheit teilen"));
        // Splitting uses the second page, with the group table, instead of the class and teacher
        // grid.
        EXPECT_EQ(w.Pages->currentIndex(), 1);
        ASSERT_EQ(w.TeacherTabs->count(), 2);
        ASSERT_EQ(w.GroupTable->rowCount(), 2);
        // Group 1 keeps its subject; the placed count column cannot be chosen.
        EXPECT_FALSE(w.GroupTable->item(0, 3)->flags() & Qt::ItemIsEditable);
        // Rows count from 0 and groups from 1, so row 1 is group 2, a new group whose subject the
        // user has to supply.
        EXPECT_TRUE(w.GroupTable->item(1, 3)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(w.GroupTable->item(0, 5)->flags() & Qt::ItemIsSelectable);
        EXPECT_EQ(w.GroupTable->item(0, 5)->text(), QStringLiteral("1"));
        w.GroupTable->item(1, 3)->setText(QStringLiteral("Tu"));
        // Each tab shows the groups of one teacher in the same table. Going away and back proves
        // that the typed subject is stored per teacher and not just left in the cell.
        w.TeacherTabs->setCurrentIndex(1);
        w.TeacherTabs->setCurrentIndex(0);
        EXPECT_EQ(w.GroupTable->item(1, 3)->text(), QStringLiteral("Tu")); // kept over the tab change
        // Raising the count from 2 to 4 appends two rows; the last one, row 3, starts with 0
        // hours.
        w.GroupCountSpin->setValue(4);
        EXPECT_EQ(w.GroupTable->rowCount(), 4);
        EXPECT_EQ(w.GroupTable->item(3, 4)->text(), QStringLiteral("0"));
        dialogs.answer(Button::Yes, "noch nicht dauerhaft");
        w.CancelButton->click();
    });
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 1, start), 7);
}

TEST_F(CouplingAssistantWindowTest, TakingOverThroughTheMenuKeepsTheChangesButAnswersNo)
{
    const std::size_t before = plan().EinheitenZahl;
    script([&](TVSplitForm& w) {
        typeCoupling(w);
        dialogs.answerModal("Tneukop", [](void* window) {
            return static_cast<TneukopLogic*>(window)->commit("rel") ? TneukopLogic::kOk : TneukopLogic::kAbort;
        });
        dialogs.answer(Button::Ok, "wurde erstellt");
        w.CreateButton->click();
        // The changes are adopted at this point, so ending the window afterwards with a rejection
        // must not take them back. That is why the test expects the answer 7 together with three
        // more units.
        EXPECT_TRUE(w.takeOver(false));
    });
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 0, 0), 7);
    EXPECT_EQ(plan().EinheitenZahl, before + 3);
}

// The current subject sits in the grid's top-left cell; dragged from there it lands in a class
// cell, never in the "gSz" row.
TEST_F(CouplingAssistantWindowTest, TheCurrentSubjectIsDraggedFromTheCornerOntoClassCells)
{
    script([&](TVSplitForm& w) {
        const std::size_t k8a = FindEntityByShortName(w.logic().work(), EntityKind::Classes, "8a");
        const auto t = [&](const char* n) { return FindEntityByShortName(w.logic().work(), EntityKind::Teachers, n); };
        // With one class, row 0 is 8a and row 1 is the "gSz" row; columns 0 and 1 are R and S.
        w.setSelections(setOf({k8a}), setOf({t("R"), t("S")}));
        const std::uint16_t re =
            static_cast<std::uint16_t>(FindEntityByShortName(w.logic().work(), EntityKind::Subjects, "Re"));
        EXPECT_EQ(w.CornerCell->text(), QString());
        w.chooseSubject(re);
        EXPECT_EQ(w.CornerCell->text(), QStringLiteral("Re"));
        EXPECT_EQ(w.CornerCell->palette().color(QPalette::Window), QColor(Qt::green));
        // Pending layout and show events must be handled first, or the cell rectangles and global
        // positions used for the drag may be out of date.
        QApplication::processEvents();
        // Imitates a drag by a press inside the corner cell and a release over the target. Both
        // events go to the corner, because Qt keeps sending mouse events to the widget that took
        // the press.
        auto dragTo = [&](int row, int column) {
            const QRect cell = w.Grid->visualRect(w.Grid->model()->index(row, column));
            // The target's centre is converted from viewport to screen and then to corner
            // coordinates, as an event position must be relative to its receiver. It usually lies
            // outside the corner's own rectangle.
            const QPoint inCorner = w.CornerCell->mapFromGlobal(w.Grid->viewport()->mapToGlobal(cell.center()));
            const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QMouseEvent event(type, QPointF(at), QPointF(w.CornerCell->mapToGlobal(at)), Qt::LeftButton, buttons,
                                  {});
                QApplication::sendEvent(w.CornerCell, &event);
            };
            send(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
            // On release the `buttons` state no longer contains the button that was let go, hence
            // `NoButton`, while the event's own button is still the left one.
            send(QEvent::MouseButtonRelease, inCorner, Qt::NoButton);
        };
        dragTo(0, 1);
        // The logic counts from 1 and takes the teacher first, the table counts from 0 and takes
        // the row first: `cellSubject(2, 1)` is `item(0, 1)`.
        EXPECT_EQ(w.logic().cellSubject(2, 1), re);
        EXPECT_EQ(w.Grid->item(0, 1)->text(), QStringLiteral("Re"));
        EXPECT_EQ(w.Grid->item(0, 1)->foreground().color(), QColor(Qt::red));
        dragTo(1, 0); // the "gSz" row takes no subject
        // The class cell above in the same column must stay empty too, so the refused drop was not
        // redirected to it.
        EXPECT_EQ(w.logic().cellSubject(1, 1), 0);
        EXPECT_NE(w.Grid->item(1, 0)->text(), QStringLiteral("Re"));
        // Without a subject chosen the corner starts no drag.
        w.chooseSubject(0);
        // Row 0, column 0 is a class cell that would accept a subject, so its staying empty is due
        // to the missing choice alone.
        dragTo(0, 0);
        EXPECT_EQ(w.logic().cellSubject(1, 1), 0);
        // The first drag left an unsaved edit, so cancelling raises the question.
        dialogs.answer(Button::Yes, "noch nicht dauerhaft");
        w.CancelButton->click();
    });
    ShowCouplingAssistant(nullptr, plan(), 0, 0);
    // Nothing pending means that the expected question really was asked.
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(CouplingAssistantWindowTest, TheWindowAndItsGridTakeTheirMeasuresFromTheMode)
{
    const std::size_t start = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    TVSplitForm split(nullptr, plan(), AssistantMode::Split, start);
    // Measures are given for 96 dpi. At 120 dpi the scale is 1.25, making the 870 by 500 window
    // 1087 by 625, since the window size is cut down to whole pixels.
    const double scale = split.logicalDpiY() / 96.0;
    EXPECT_EQ(split.size(), QSize(static_cast<int>(870 * scale), static_cast<int>(500 * scale)));
    EXPECT_EQ(split.PageCaption->text(), QStringLiteral("Einheit aufteilen"));
    TVSplitForm edit(nullptr, plan(), AssistantMode::EditCoupling, start);
    EXPECT_EQ(edit.width(), static_cast<int>(700 * scale));
    EXPECT_EQ(edit.PageCaption->text(),
              platform::toQString("Kopplung " + GetCouplingName(plan(), plan().unit(start)->Kopplung) + " bearbeiten"));
    TVSplitForm fresh(nullptr, plan(), AssistantMode::NewCoupling, 0);
    EXPECT_EQ(fresh.PageCaption->text(), QStringLiteral("Neue Kopplung erstellen"));
    // Two classes and two teachers of the edited coupling: cells of 22 by 28 pixels, the grid
    // as wide as its three columns need.
    EXPECT_EQ(edit.Grid->verticalHeader()->defaultSectionSize(), static_cast<int>(22 * scale + 0.5));
    EXPECT_EQ(edit.Grid->horizontalHeader()->defaultSectionSize(), static_cast<int>(28 * scale + 0.5));
    // Each column takes two extra pixels and the grid another 20; at 96 dpi that is 3 * 30 + 20 =
    // 110.
    EXPECT_EQ(edit.Grid->width(), 3 * (static_cast<int>(28 * scale + 0.5) + 2) + 20);
}

// "Pläne anzeigen" shows the working copy's plans of the selections: the plan table through the
// planner's opener, the extra plans in a modal single-plan window.
TEST_F(CouplingAssistantWindowTest, ThePlansOfTheSelectionsAreShownOnTheWorkingCopy)
{
    const std::size_t start = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    // Holds one recorded call of the opener. The sets are copies, because the references handed to
    // the opener need not outlive the call.
    struct Call {
        const tdaten2* plan = nullptr;
        int kind = 0;
        TAuswahlMenge classes{}, teachers{}, rooms{};
        bool modal = false;
    };
    std::vector<Call> calls;
    // The opener table is shared by the whole program. Restoring it in a destructor also works
    // when an ASSERT leaves the test early. As `restore` is declared after `calls`, it is
    // destroyed first, so the recording opener is gone before the vector it refers to.
    struct Restore {
        PlanTableOpener saved = viewServices().planTable;
        ~Restore() { viewServices().planTable = saved; }
    } restore;
    viewServices().planTable = [&](QWidget*, tdaten2& p, int kind, const TAuswahlMenge& classes,
                                   const TAuswahlMenge& teachers, const TAuswahlMenge& rooms, bool modal) {
        calls.push_back({&p, kind, classes, teachers, rooms, modal});
    };
    TVSplitForm w(nullptr, plan(), AssistantMode::EditCoupling, start);
    EXPECT_TRUE(w.PlansMenu->menuAction()->isVisible());
    w.PlanTableAction->trigger();
    ASSERT_EQ(calls.size(), 1u);
    // Comparing addresses proves that the working copy itself is passed, not the caller's plan or
    // another copy with equal contents.
    EXPECT_EQ(calls[0].plan, &w.logic().work());
    EXPECT_EQ(calls[0].kind, 6);
    EXPECT_TRUE(calls[0].modal);
    // Numbers from the original plan can be used here, as the working copy numbers its entities
    // alike.
    const std::size_t k7a = FindEntityByShortName(plan(), EntityKind::Classes, "7a");
    const std::size_t g = FindEntityByShortName(plan(), EntityKind::Teachers, "G");
    EXPECT_TRUE(IsSetMember(k7a, calls[0].classes));
    EXPECT_TRUE(IsSetMember(g, calls[0].teachers));
    EXPECT_EQ(CountSetMembers(calls[0].rooms, 1, kMaxEinheiten), 0u);
    // The extra plans appear in a modal window of their own, which the callback closes at once.
    dialogs.answerModal("TEinzelplan", [](void* window) {
        static_cast<QWidget*>(window)->close();
        return 0;
    });
    w.ExtraPlansAction->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);

    // Split mode and a new coupling without a start unit offer no plans.
    TVSplitForm fresh(nullptr, plan(), AssistantMode::NewCoupling, 0);
    EXPECT_FALSE(fresh.PlansMenu->menuAction()->isVisible());
    TVSplitForm split(nullptr, plan(), AssistantMode::Split, start);
    EXPECT_FALSE(split.PlansMenu->menuAction()->isVisible());
    EXPECT_FALSE(split.FunctionMenu->menuAction()->isVisible());
}

// "Einheit als Karteikarte" opens the whole index card on the working copy; the windows outside
// the teaching distribution reach the assistant through the installed opener.
TEST_F(CouplingAssistantWindowTest, TheIndexCardAndTheInstalledOpener)
{
    const std::size_t start = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    {
        // A window built directly, without the modal call, is enough to trigger a menu command.
        TVSplitForm w(nullptr, plan(), AssistantMode::EditCoupling, start);
        ASSERT_TRUE(w.CardAction->isVisible());
        dialogs.answerModal(kIndexCardName, [&](void* card) {
            auto& c = *static_cast<TVParameter*>(card);
            EXPECT_EQ(c.logic().mode(), 1);
            // The card must open on the unit the assistant was started with.
            EXPECT_EQ(c.logic().shown(), start);
            EXPECT_FALSE(c.logic().isSubject());
            return 0;
        });
        w.CardAction->trigger();
        TVSplitForm fresh(nullptr, plan(), AssistantMode::NewCoupling, 0);
        EXPECT_FALSE(fresh.CardAction->isVisible());
    }
    // Saves the shared opener before it is replaced and puts it back even if an assertion ends the
    // test.
    struct Restore {
        CouplingAssistantOpener saved = viewServices().couplingAssistant;
        ~Restore() { viewServices().couplingAssistant = saved; }
    } restore;
    InstallCouplingAssistant();
    ASSERT_TRUE(viewServices().couplingAssistant);
    script([&](TVSplitForm& w) {
        EXPECT_EQ(w.logic().mode(), AssistantMode::EditCoupling);
        EXPECT_EQ(w.logic().startUnit(), start);
    });
    // Mode 2 edits an existing coupling. The script changes nothing, so the window is rejected and
    // the answer is 7.
    EXPECT_EQ(viewServices().couplingAssistant(nullptr, plan(), 2, start), 7);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The pool overview and the plan tables show unit numbers the take-over may have changed; OK
// closes them, the menu's take-over (answer No) leaves them open.
TEST_F(CouplingAssistantWindowTest, OkClosesThePlanTablesAndTheOverview)
{
    // Both ways run on the same plan, each with new stand-alone windows, as the first run closes
    // its pair.
    for (const bool withOk : {true, false}) {
        SCOPED_TRACE(withOk ? "OK" : "menu");
        QWidget table, overview;
        // The windows are plain widgets; the object names alone mark them as a plan table and an
        // overview, so these strings must match the ones the assistant looks for.
        table.setObjectName(QStringLiteral("TPlanTabForm"));
        overview.setObjectName(QStringLiteral("TUeberblickForm"));
        table.show();
        overview.show();
        script([&](TVSplitForm& w) { w.takeOver(withOk); });
        EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 0, 0), withOk ? 1 : 7);
        EXPECT_EQ(table.isVisible(), !withOk);
        EXPECT_EQ(overview.isVisible(), !withOk);
    }
}

TEST_F(CouplingAssistantWindowTest, SplitModeWithoutAChosenUnitOpensNothing)
{
    // Without a start unit the split mode first asks for one; answering 0 declines.
    dialogs.answerModal(kNewUnitDialogName, [](void*) { return 0; });
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 1, 0), 0);
    // One modal window in total: the question for a unit was shown, the assistant was not.
    EXPECT_EQ(dialogs.modals().size(), 1u);
}

TEST_F(CouplingAssistantWindowTest, ThePupilReductionDialogListsAndCutsOversizedTotals)
{
    const std::size_t e = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    // 40 pupils exceed the preset maximum of 33, which puts this one coupling on the list.
    unit(e).Schuelersumme = 40;
    dialogs.answerModal(kPupilReductionName, [&](void* w) -> int {
        auto& form = *static_cast<TSchKorrForm*>(w);
        EXPECT_EQ(form.MaximumSpin->value(), 33);
        EXPECT_EQ(form.CountLabel->text(), QStringLiteral("Anzahl betroffener Kopplungen :1"));
        EXPECT_EQ(form.CouplingList->count(), 1);
        // `item(0)` would be null on an empty list, and a failed EXPECT does not stop the
        // callback. ASSERT is no option, since the callback returns an `int`.
        if (form.CouplingList->count() == 1) {
            EXPECT_TRUE(form.CouplingList->item(0)->text().endsWith(QStringLiteral("  SZ:40")));
        }
        // The limit is inclusive: a total of 40 is not oversized at a maximum of 40, so the list
        // empties.
        form.MaximumSpin->setValue(40);
        EXPECT_EQ(form.CouplingList->count(), 0);
        form.MaximumSpin->setValue(33);
        dialogs.answer(Button::Yes, "Maximalwert 33 reduziert");
        form.ReduceButton->click();
        EXPECT_EQ(form.CouplingList->count(), 0);
        return 0;
    });
    EXPECT_TRUE(ShowPupilReduction(nullptr, plan()));
    // The total was raised through `Schuelersumme`; the reduction is checked in the unit's own
    // `Schuelerzahl`.
    EXPECT_EQ(unit(e).Schuelerzahl, 33);
}

// The assistant's own words: the empty selection fields, the hint line of the group table and
// the base-data commands with the caption of their input box.
TEST_F(CouplingAssistantWindowTest, SelectionFieldsHintLineAndBaseDataCommandsUseTheirWords)
{
    TVSplitForm fresh(nullptr, plan(), AssistantMode::NewCoupling, 0);
    EXPECT_EQ(fresh.ClassField->text(), QStringLiteral("Doppelklick zum Bearbeiten"));
    EXPECT_EQ(fresh.TeacherField->text(), QStringLiteral("Doppelklick zum Bearbeiten"));
    const std::size_t k8a = FindEntityByShortName(plan(), EntityKind::Classes, "8a");
    fresh.setSelections(setOf({k8a}), setOf({FindEntityByShortName(plan(), EntityKind::Teachers, "R")}));
    EXPECT_EQ(fresh.ClassField->text().trimmed(), QStringLiteral("8a"));

    // The hints are Latin-1 bytes. A literal is split after an escape where the next letter is a
    // hex digit, as in `"\xE4" "fte"`; otherwise the `f` would be read as part of the escape. Only
    // the subject column is listed with different texts for group 1 and a later group.
    const struct {
        std::size_t group;
        int column;
        const char* hint;
    } hints[] = {
        {1, 0, "Nummer der Untergruppe\nAlle Einheiten der gleichen Zeile werden gekoppelt"},
        {2, 1, "Klassen/Lehrkr\xE4" "fte:\nSie k\xF6nnen nicht ver\xE4ndert werden"},
        {1, 2, "Klassen/Lehrkr\xE4" "fte:\nSie k\xF6nnen nicht ver\xE4ndert werden"},
        {1, 3, "Die F\xE4" "cher der zu teilenden Einheit (Kopplung) k\xF6nnen nicht ver\xE4ndert werden"},
        {2, 3, "Hier m\xFCssen f\xFCr die neuen Gruppen die F\xE4" "cher eingetragen werden."},
        {2, 4, "Stundenzahlen der jeweiligen Untergruppen"},
        {1, 5, "Zahl der verplanten Stunden, die der Untergruppe im Plangitter zugeordnet werden "},
    };
    for (const auto& h : hints)
        EXPECT_EQ(GroupColumnHint(h.group, h.column), h.hint) << h.group << "/" << h.column;

    const std::size_t start = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    TVSplitForm split(nullptr, plan(), AssistantMode::Split, start);
    ASSERT_GE(split.GroupTable->rowCount(), 2);
    // Emitting the signal replaces moving the mouse. Row 1 is group 2, so the hint for a new
    // group's subject is expected.
    emit split.GroupTable->cellEntered(1, 3);
    EXPECT_EQ(split.GroupHint->text(), platform::toQString(GroupColumnHint(2, 3)));

    // The commands are found by their text among the window's actions, so a changed caption fails
    // the ASSERT before a null pointer is used.
    for (const char* caption : {"Neue Klasse anlegen", "Neue Lehrkraft anlegen", "Neues Fach anlegen"}) {
        QAction* command = nullptr;
        for (QAction* a : fresh.findChildren<QAction*>())
            if (a->text() == QString::fromLatin1(caption))
                command = a;
        ASSERT_NE(command, nullptr) << caption;
        command->trigger();
        EXPECT_EQ(fresh.BaseDataCaption->text(), QString::fromLatin1(caption));
    }
}

} // namespace
} // namespace distribution_testing
