/*
 * Plays a planner at the coupling assistant and the pupil reduction dialog by working their real
 * widgets. A test queues a callback under the name of the dialog it expects and then calls the
 * Show function; the callback receives the window, works it and returns the modal result. Message
 * boxes and nested dialogs are queued in the same way, ahead of the click that raises them. What
 * the Show function returns and what the plan holds afterwards tell whether the edits were taken
 * over or dropped.
 */
#include "distribution_fixture.h"

#include "distribution/qt_kn_depu.h"
#include "distribution/qt_kn_schkorr.h"
#include "distribution/qt_kn_split.h"

#include "basedata/kn_neuko.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"

#include "platform/qt_text.h"

#include <QAction>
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

class CouplingAssistantWindowTest : public DistributionTest {
protected:
    // Has to run before ShowCouplingAssistant, since it merely queues the callback. A window the
    // callback leaves open is rejected here, so result() is settled before it becomes the modal
    // answer.
    void script(std::function<void(TVSplitForm&)> user)
    {
        dialogs.answerModal(kCouplingAssistantName, [user](void* w) {
            // The window arrives as a void pointer and nothing checks its type, so the cast relies
            // on this dialog name belonging to a TVSplitForm.
            auto& window = *static_cast<TVSplitForm*>(w);
            window.show();
            user(window);
            if (window.isVisible())
                window.reject();
            return window.result();
        });
    }
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge s{};
        for (std::size_t m : members)
            IncludeSetMember(m, s);
        return s;
    }
    // Three teachers, one new unit each, typed into the grid.
    void typeCoupling(TVSplitForm& w)
    {
        const std::size_t k8a = FindEntityByShortName(w.logic().work(), EntityKind::Classes, "8a");
        const std::size_t k8b = FindEntityByShortName(w.logic().work(), EntityKind::Classes, "8b");
        const auto t = [&](const char* n) { return FindEntityByShortName(w.logic().work(), EntityKind::Teachers, n); };
        w.setSelections(setOf({k8a, k8b}), setOf({t("R"), t("S"), t("T")}));
        // The sizes are asserted before cells are touched, because item() returns null outside the
        // grid. A fatal assertion leaves this helper but not the test that called it.
        ASSERT_EQ(w.Grid->columnCount(), 3);
        ASSERT_EQ(w.Grid->rowCount(), 3); // two classes and "gSz"
        EXPECT_EQ(w.Grid->verticalHeaderItem(2)->text(), QStringLiteral("gSz"));
        EXPECT_FALSE(w.CreateButton->isEnabled());
        // Rows are classes and columns are teachers: R gets 8a, S gets 8b and T gets 8a. Three
        // filled cells therefore make three units.
        w.Grid->item(0, 0)->setText(QStringLiteral("Re"));
        w.Grid->item(1, 1)->setText(QStringLiteral("Re"));
        w.Grid->item(0, 2)->setText(QStringLiteral("Re"));
        // Red marks a typed unit that has not been created yet; once the coupling exists, the same
        // cell is expected in green.
        EXPECT_EQ(w.Grid->item(0, 0)->foreground().color(), QColor(Qt::red));
        EXPECT_TRUE(w.CreateButton->isEnabled());
        w.HoursSpin->setValue(3);
    }
    void SetUp() override
    {
        // The base class goes first because the entities below are added to the plan it provides.
        // Tests look them up by these short names.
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
    // The fixture already has units, so the result is measured as a difference from this count.
    const std::size_t before = plan().EinheitenZahl;
    script([&](TVSplitForm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Kopplungsassistent "));
        typeCoupling(w);
        // The click further down opens this dialog before it returns, so the handler must be
        // waiting already. A commit that fails becomes an abort and shows up in the checks that
        // follow.
        dialogs.answerModal("Tneukop", [](void* window) {
            return static_cast<TneukopLogic*>(window)->commit("rel") ? TneukopLogic::kOk : TneukopLogic::kAbort;
        });
        dialogs.answer(Button::Ok, "Die Kopplung rel wurde erstellt");
        w.CreateButton->click();
        // Now editing the new coupling: its cells are green and the plan is not touched yet.
        EXPECT_EQ(w.logic().mode(), AssistantMode::EditCoupling);
        EXPECT_EQ(w.Grid->item(0, 0)->foreground().color(), QColor(0, 128, 0));
        EXPECT_EQ(plan().EinheitenZahl, before);
        w.OkButton->click();
    });
    // 1 is the answer after OK; the tests that leave by another way get 7.
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 0, 0), 1);
    ASSERT_EQ(plan().EinheitenZahl, before + 3);
    // Searching the real plan, not the window's working copy, proves that S's unit for 8b was
    // taken over.
    const std::size_t u = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "S"),
                                             FindEntityByShortName(plan(), EntityKind::Classes, "8b"),
                                             FindEntityByShortName(plan(), EntityKind::Subjects, "Re"), 1);
    ASSERT_NE(u, 0u);
    std::size_t ring = 0;
    // The walk starts at S's unit and reaches its partners too, hence 3 visits. The hours set once
    // in the window must be found in each of them.
    ForEachRingUnit(plan(), u, [&](std::size_t r) {
        ++ring;
        EXPECT_EQ(plan().unit(r)->Wochenstunden, 3);
    });
    EXPECT_EQ(ring, 3u);
    EXPECT_EQ(GetCouplingName(plan(), plan().unit(u)->Kopplung), "rel");
}

TEST_F(CouplingAssistantWindowTest, CancelLeavesThePlanAsItWas)
{
    const auto before = testing_support::CopyOf(plan());
    script([&](TVSplitForm& w) {
        typeCoupling(w);
        // Unsaved grid edits are asked about; No keeps the window open.
        dialogs.answer(Button::No, "noch nicht dauerhaft");
        w.CancelButton->click();
        EXPECT_TRUE(w.isVisible());
        dialogs.answer(Button::Yes, "noch nicht dauerhaft");
        w.CancelButton->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 0, 0), 7);
    EXPECT_EQ(testing_support::PlanDifferences(plan(), *before), "");
}

TEST_F(CouplingAssistantWindowTest, SplitModeShowsTheGroupsOfEachTeacher)
{
    const std::size_t start = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    // This one placement is the "1" expected in the placed count column below.
    place(start, 1, 1);
    script([&](TVSplitForm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Einheit teilen"));
        EXPECT_EQ(w.Pages->currentIndex(), 1);
        ASSERT_EQ(w.TeacherTabs->count(), 2);
        ASSERT_EQ(w.GroupTable->rowCount(), 2);
        // Group 1 keeps its subject; the placed count column cannot be chosen.
        EXPECT_FALSE(w.GroupTable->item(0, 3)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(w.GroupTable->item(1, 3)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(w.GroupTable->item(0, 5)->flags() & Qt::ItemIsSelectable);
        EXPECT_EQ(w.GroupTable->item(0, 5)->text(), QStringLiteral("1"));
        w.GroupTable->item(1, 3)->setText(QStringLiteral("Tu"));
        // Leaving the tab and coming back makes the table fill again, which would lose the text if
        // the edit were not stored per teacher.
        w.TeacherTabs->setCurrentIndex(1);
        w.TeacherTabs->setCurrentIndex(0);
        EXPECT_EQ(w.GroupTable->item(1, 3)->text(), QStringLiteral("Tu")); // kept over the tab change
        // Going from 2 groups to 4 appends two rows; the last one, row 3, starts with "0" in
        // column 4.
        w.GroupCountSpin->setValue(4);
        EXPECT_EQ(w.GroupTable->rowCount(), 4);
        EXPECT_EQ(w.GroupTable->item(3, 4)->text(), QStringLiteral("0"));
        dialogs.answer(Button::Yes, "noch nicht dauerhaft");
        w.CancelButton->click();
    });
    // The third argument picks the mode: 1 splits the given unit, 0 builds a coupling and needs no
    // unit.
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
        // A piece of the message is enough for the match.
        dialogs.answer(Button::Ok, "wurde erstellt");
        w.CreateButton->click();
        EXPECT_TRUE(w.takeOver(false));
    });
    // The return value alone does not tell whether the plan changed: it is 7 as after Cancel, yet
    // three units have been added.
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 0, 0), 7);
    EXPECT_EQ(plan().EinheitenZahl, before + 3);
}

TEST_F(CouplingAssistantWindowTest, SplitModeWithoutAChosenUnitOpensNothing)
{
    // Without a start unit the assistant first asks for one. Answering 0 chooses none, and the
    // single recorded modal shows that the assistant itself never opened.
    dialogs.answerModal(kNewUnitDialogName, [](void*) { return 0; });
    EXPECT_EQ(ShowCouplingAssistant(nullptr, plan(), 1, 0), 0);
    EXPECT_EQ(dialogs.modals().size(), 1u);
}

TEST_F(CouplingAssistantWindowTest, ThePupilReductionDialogListsAndCutsOversizedTotals)
{
    const std::size_t e = FindNextLessonUnit(plan(), FindEntityByShortName(plan(), EntityKind::Teachers, "E"), 0, 0, 1);
    unit(e).Schuelersumme = 40;
    dialogs.answerModal(kPupilReductionName, [&](void* w) -> int {
        auto& form = *static_cast<TSchKorrForm*>(w);
        EXPECT_EQ(form.MaximumSpin->value(), 33);
        EXPECT_EQ(form.CountLabel->text(), QStringLiteral("Anzahl betroffener Kopplungen :1"));
        EXPECT_EQ(form.CouplingList->count(), 1);
        // An if stands here in place of a fatal assertion, which cannot be used in a lambda that
        // returns int.
        if (form.CouplingList->count() == 1) {
            EXPECT_TRUE(form.CouplingList->item(0)->text().endsWith(QStringLiteral("  SZ:40")));
        }
        // A total equal to the maximum is not oversized: 40 against 40 leaves the list empty.
        // Setting 33 again brings the coupling back, so there is something to reduce.
        form.MaximumSpin->setValue(40);
        EXPECT_EQ(form.CouplingList->count(), 0);
        form.MaximumSpin->setValue(33);
        dialogs.answer(Button::Yes, "Maximalwert 33 reduziert");
        form.ReduceButton->click();
        EXPECT_EQ(form.CouplingList->count(), 0);
        return 0;
    });
    EXPECT_TRUE(ShowPupilReduction(nullptr, plan()));
    EXPECT_EQ(unit(e).Schuelerzahl, 33);
}

} // namespace
} // namespace distribution_testing
