// The bulk commands of the teaching-load window offscreen on the example school: fixing and
// releasing chosen units after the question, the class wish commands, the forced assignments,
// and the single-plan window of the current or the chosen teacher.

#include "checks/qt_unit_filter_dialog.h"
#include "distribution/qt_teaching_load_window.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_figures.h"

#include "planfile/plan_loading.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace korva;
using platform::Button;

const std::filesystem::path kTeachingLoadExamplePlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Gives each test a freshly read example plan. The assignment undo and the wish list are kept
// outside the plan and have to be emptied separately.
class TeachingLoadCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(plan, kTeachingLoadExamplePlan, &messages));
        ASSERT_TRUE(CreateUndoRing());
        ClearTeacherAssignmentUndo();
    }
    void TearDown() override
    {
        ClearTeacherAssignmentUndo();
        // One test expects exactly two wishes after adding two, so none may be left behind.
        ClearWishList();
        FreeUndoRing();
    }
    // Finds a command by its visible text, also within nested menus, and gives the first match.
    // The text must agree to the letter, because the result is null otherwise and the callers
    // trigger it directly.
    static QAction* action(QWidget& w, const QString& text)
    {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // A unit of a real teacher that is coupled with nothing.
    std::size_t singleUnit(std::size_t skipTeacher = 0) const
    {
        // Gives the first suitable unit, or 0 when there is none. With the default skipTeacher of
        // 0, units without a teacher are skipped here already.
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            if (IsPlaceholderTeacherUnit(plan, u) || plan.unit(u)->Lehrer == skipTeacher)
                continue;
            // The walk around the ring includes the unit itself, so a count of 1 means that it is
            // coupled with nothing.
            int ring = 0;
            ForEachRingUnit(plan, u, [&](std::size_t) { ++ring; });
            // The tests go on to look up teacher, subject and class by these numbers, so none of
            // them may be 0.
            if (ring == 1 && plan.unit(u)->Lehrer != 0 && plan.unit(u)->Fach != 0 && plan.unit(u)->Klasse != 0)
                return u;
        }
        return 0;
    }
    void chooseTeacherInFilter(std::size_t teacher)
    {
        // This just queues the answer for the filter's next opening, so it has to be called anew
        // before each command that asks for units. The teacher number is copied, as the handler
        // runs after this method has returned.
        dialogs.answerModal(kUnitFilterWindowName, [teacher](void* fw) {
            auto& filter = *static_cast<TUeFilterForm*>(fw);
            TAuswahlMenge one{};
            IncludeSetMember(teacher, one);
            filter.fillFilter(1);
            filter.setFilterSet(2, one);
            filter.fillFilter(4);
            filter.OkBtn->click();
            return filter.result();
        });
    }
    // The first matrix row of a teacher with two units who leads no class (releasing asks
    // about class leaders).
    int plainRow(TDeputatform& w) const
    {
        // Matrix rows count from 1, so 0 can stand for no row found.
        for (int r = 1; r <= w.page().grid().Zeilenzahl(); ++r) {
            const std::size_t t = w.page().grid().TeacherOfRow(r);
            // Second class leaders count too, since both fields could bring up the additional
            // question.
            bool leads = false;
            for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
                leads = leads || plan.schoolClass(k)->Klassenleiter == t || plan.schoolClass(k)->Klassenleiter2 == t;
            // Two units are the minimum, because the test keeps one fixed and releases another.
            if (!leads && unitsOf(t).size() >= 2)
                return r;
        }
        return 0;
    }
    std::vector<std::size_t> unitsOf(std::size_t teacher) const
    {
        // Ascending by unit number, so own[0] in the test below is the teacher's lowest unit.
        std::vector<std::size_t> units;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (plan.unit(u)->Lehrer == teacher)
                units.push_back(u);
        return units;
    }

    testing_support::ScriptedDialogs dialogs;
    tdaten2 plan;
};

// Takes one teacher's units through fixing, the release of all marks and the reset of his
// assignments. Each command asks first, so its answers are queued in the order in which the
// dialogs come up: the filter, then the question.
TEST_F(TeachingLoadCommands, ChosenUnitsAreFixedAndReleasedAfterTheQuestion)
{
    TDeputatform w(nullptr, plan);
    ASSERT_TRUE(w.FixAction->isEnabled());
    const int row = plainRow(w);
    ASSERT_NE(row, 0);
    const std::size_t teacher = w.page().grid().TeacherOfRow(row);
    const std::vector<std::size_t> own = unitsOf(teacher);
    ASSERT_GE(own.size(), 2u);
    // Brings the units to a known start, as the example plan may hold fixed ones.
    for (std::size_t u : own)
        SetTeacherAssignmentFixed(plan, u, false);

    // Cancelling the question changes nothing; Yes fixes every unit of the chosen teacher.
    chooseTeacherInFilter(teacher);
    // Just the start of the question is given, which is enough to match it.
    dialogs.answer(Button::Cancel, "Sollen folgende Unterrichte fixiert werden?\r");
    w.FixAction->trigger();
    for (std::size_t u : own)
        EXPECT_FALSE(IsTeacherAssignmentFixed(plan, u));
    chooseTeacherInFilter(teacher);
    // Matching on the text of a unit also proves that the question lists what is about to be
    // fixed.
    dialogs.answer(Button::Yes, FormatUnitText(plan, static_cast<int>(own[0])));
    w.FixAction->trigger();
    for (std::size_t u : own)
        EXPECT_TRUE(IsTeacherAssignmentFixed(plan, u)) << FormatUnitText(plan, static_cast<int>(u));

    // Unfix one through the matrix popup's own toggle, then release the teacher's unfixed units.
    const std::size_t keep = own[0];
    // Their roles in the reset below: keep is fixed again and must stay with the teacher, loose
    // has no mark and must lose him.
    const std::size_t loose = own[1];
    dialogs.answer(Button::Yes, "Sollen die Fixierungen folgender Unterrichte gel\xF6scht werden?");
    action(w, QStringLiteral("Alle Unterrichte"))->trigger();
    // Goes over the whole plan and not just the teacher's units, because this command takes no
    // choice from the filter.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        ASSERT_FALSE(IsTeacherAssignmentFixed(plan, u)) << "every mark goes";
    // After the release of all marks this is the one fixed unit in the plan, so the reset has
    // something to spare.
    SetTeacherAssignmentFixed(plan, keep, true);
    chooseTeacherInFilter(teacher);
    dialogs.answer(Button::Yes, "Sollen die Lehrerzuteilungen folgender Unterrichte gel\xF6st werden?");
    action(w, QStringLiteral("Ausgew\u00E4hlte Deputate zur\u00FCcksetzen"))->trigger();
    EXPECT_EQ(plan.unit(keep)->Lehrer, teacher) << dialogs.transcript();
    // A released unit goes to a placeholder teacher and is not left without one.
    EXPECT_TRUE(IsPlaceholderTeacherUnit(plan, loose)) << dialogs.transcript();
    // No answer may be left over; a question that was skipped would show up here.
    EXPECT_EQ(dialogs.pending(), 0u);

    // The four tool buttons belong to the distribution page.
    w.Pages->setCurrentIndex(2);
    EXPECT_FALSE(w.FixAction->isEnabled());
    EXPECT_FALSE(w.ForcedAction->isEnabled());
    // The single plan command works from the other pages too, unlike the two checked before it.
    EXPECT_TRUE(w.SinglePlanAction->isEnabled());
    w.Pages->setCurrentIndex(0);
    EXPECT_TRUE(w.WishConflictsAction->isEnabled());
}

// Two teachers wish for the same class and subject. The conflict command reports it, then the wish
// command meets one wish and names the other as colliding.
TEST_F(TeachingLoadCommands, ClassWishesAreReportedAndMet)
{
    TDeputatform w(nullptr, plan);
    const std::size_t u = singleUnit();
    ASSERT_NE(u, 0u);
    // Read before the release, which puts a placeholder in this field.
    const std::size_t holder = plan.unit(u)->Lehrer;
    ASSERT_TRUE(ReleaseTeacherAssignment(plan, u, true)) << dialogs.transcript();
    ASSERT_TRUE(IsPlaceholderTeacherUnit(plan, u));
    const std::string klasse(plan.schoolClass(plan.unit(u)->Klasse)->Kuerzel.view());
    const std::string fach(plan.subject(plan.unit(u)->Fach)->Kuerzel.view());
    const std::string teacher(plan.teacher(holder)->Kuerzel.view());
    // Finds the first other teacher whose short name does not start with '?'; the loop ends as
    // soon as one is set.
    std::size_t rivalIndex = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl && rivalIndex == 0; ++t)
        if (t != holder && plan.teacher(t)->Kuerzel.view()[0] != '?')
            rivalIndex = t;
    const std::string rival(plan.teacher(rivalIndex)->Kuerzel.view());
    // The line with 3 belongs to the former holder and the line with 1 to the rival. The holder is
    // named first in the report and his wish is the one met.
    AppendWishLine(plan, "#K,3," + teacher + "," + fach + "," + klasse);
    AppendWishLine(plan, "#K,1," + rival + "," + fach + "," + klasse);
    ASSERT_EQ(WunschZahl(), 2u);

    // The figures after the slashes are 1 and 2, not the 3 and 1 written in the wish lines.
    const std::string line = klasse + "  " + fach + " :" + teacher + "/1 , " + rival + "/2";
    dialogs.answer(Button::Ok, "Klassenwunschkonflikte:\r\n\r\n" + line);
    w.WishConflictsAction->trigger();
    // The conflict appears twice, in the message and as the single row of the info box, without
    // the heading there.
    ASSERT_EQ(w.InfoBox->count(), 1);
    EXPECT_EQ(w.InfoBox->item(0)->text(), platform::toQString(line));

    dialogs.answer(Button::Ok, "Ausgef\xFChrte Klassenw\xFCnsche:\r\n\r\n" + FormatWishLine(plan, 1));
    w.ClassWishesAction->trigger();
    // The unit was open until now, so having the holder back proves that the first wish was
    // carried out.
    EXPECT_EQ(plan.unit(u)->Lehrer, holder) << dialogs.transcript();
    // The second wish cannot be met any more, since its unit has just been given away; the last
    // message must say so.
    EXPECT_NE(dialogs.messages().back().text.find("kollidieren:\r\n\r\n" + FormatWishLine(plan, 2)), std::string::npos);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Builds a case with one possible answer: a new subject with one open unit and a list of qualified
// teachers that names just the former holder.
TEST_F(TeachingLoadCommands, ForcedAssignmentsGiveOpenUnitsToTheOnlyQualifiedTeacher)
{
    TDeputatform w(nullptr, plan);
    const std::size_t u = singleUnit();
    ASSERT_NE(u, 0u);
    const std::size_t holder = plan.unit(u)->Lehrer;
    ASSERT_TRUE(ReleaseTeacherAssignment(plan, u, true)) << dialogs.transcript();
    // The unit becomes the only one of a subject that only its former teacher may teach.
    ASSERT_TRUE(AddSubject(plan, "Zz"));
    // The subject just added is the last, so the count is also its number.
    plan.unit(u)->Fach = static_cast<std::uint16_t>(plan.FaecherZahl);
    TPersonenliste* list = plan.Personenlisten.append(plan.PersonenlistenZahl);
    list->Art = 2;
    IncludeSetMember(holder, list->Menge);
    // Read after the append, when the count is the number of the new list; this ties the list to
    // the subject.
    plan.subject(plan.FaecherZahl)->Fakultas = plan.PersonenlistenZahl;
    // The subject and the unit were changed directly in the plan, so the statistics of open
    // subjects are built again before the command runs.
    BuildOpenSubjectStatistics(plan);

    w.ForcedAction->trigger();
    EXPECT_EQ(plan.unit(u)->Lehrer, holder) << dialogs.transcript();
    // The example plan may hold other units that are forced as well, so all rows are searched
    // instead of the first alone.
    bool listed = false;
    for (int i = 0; i < w.InfoBox->count(); ++i)
        listed = listed || w.InfoBox->item(i)->text() == platform::toQString(FormatUnitText(plan, static_cast<int>(u)));
    EXPECT_TRUE(listed);
}

// Covers the ways to a teacher: nobody chosen, the choice cancelled, and the current matrix row,
// which needs no choice.
TEST_F(TeachingLoadCommands, TheSinglePlanWindowShowsTheCurrentOrTheChosenTeachers)
{
    TDeputatform w(nullptr, plan);
    // No current teacher and nobody chosen: the message, and no window.
    dialogs.answerModal("TKLR_ein", [](void* window) {
        auto& chooser = *static_cast<TKLR_ein*>(window);
        // Confirms an empty choice, which is not the same as cancelling: it brings the message,
        // while cancelling brings none.
        chooser.SetWorkingSet(TAuswahlMenge{});
        chooser.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return chooser.result();
    });
    dialogs.answer(Button::Ok, "Es wurde keine Lehrkraft ausgew\xE4hlt!");
    w.SinglePlanAction->trigger();
    // Either outcome will do, a window that was not created or one that stays hidden.
    EXPECT_TRUE(w.Einzelplan == nullptr || !w.Einzelplan->isVisible());
    // Cancelling the choice does nothing at all.
    dialogs.answerModal("TKLR_ein", [](void*) { return 0; });
    w.SinglePlanAction->trigger();

    // The current teacher's plan opens; a chosen one is added as a tab.
    w.SelectMatrixRow(1);
    // Taken from the grid, as the order of the rows need not be that of the teacher numbers.
    const std::size_t first = w.page().grid().TeacherOfRow(1);
    ASSERT_NE(first, 0u);
    w.SinglePlanAction->trigger();
    ASSERT_NE(w.Einzelplan, nullptr);
    EXPECT_TRUE(w.Einzelplan->isVisible());
    // With kind 2, KLR() holds a teacher number, which is why it is compared with the row's
    // teacher.
    EXPECT_EQ(w.Einzelplan->plan0->art(), 2);
    EXPECT_EQ(w.Einzelplan->plan0->KLR(), static_cast<int>(first));
    const std::size_t second = w.page().grid().TeacherOfRow(2);
    ASSERT_NE(second, 0u);
    w.SelectMatrixRow(2);
    w.SinglePlanAction->trigger();
    // The open window is used again: the first teacher keeps his tab, and plan0 changes to the
    // second.
    EXPECT_EQ(w.Einzelplan->TabEntries().size(), 2u);
    EXPECT_EQ(w.Einzelplan->plan0->KLR(), static_cast<int>(second));
    EXPECT_EQ(dialogs.pending(), 0u);
}

} // namespace
