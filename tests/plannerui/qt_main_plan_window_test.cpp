/*
 * Drives a THauptplan window over a small timetable with Qt events, form messages and direct
 * calls, and checks what reaches the plan, the program-wide state and the sent messages. The
 * fixture builds the plan, places one lesson and then constructs the window, so each test starts
 * from the same week and an empty undo ring. Modal windows are scripted: a test first queues an
 * answer or a callback in ScriptedDialogs and then triggers the command, since the command returns
 * only after its window has ended. Program state is global, which is why it is reset around the
 * tests and the window is destroyed before the plan it shows.
 */
#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_plan_table.h"
#include "plannerui/qt_korva_program.h"

#include "automatic/pool_engine.h"
#include "checks/qt_time_wish_editor.h"
#include "distribution/condition_groups.h"
#include "distribution/qt_new_unit_dialog.h"
#include "distribution/qt_teacher_remarks_dialog.h"
#include "distribution/qt_obligation_dialog.h"
#include "basedata/qt_base_data_editor.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_conditions_window.h"
#include "distribution/qt_index_card.h"

#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_plan_drag.h"
#include "planviews/qt_plan_popup_menu.h"

#include "placement/move_chain_search.h"
#include "placement/place_unit.h"
#include "placement/placement_services.h"
#include "placement/qt_proposal_window.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/ini_file.h"
#include "plandata/plan_changes.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/qt_form_window.h"
#include "platform/qt_text.h"

#include "coupled_plan_fixture.h"
#include "support/plan_drops.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/temp_dir.h"

#include "platform/open_address.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTableWidget>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMenuBar>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using namespace korva;
using platform::Button;
using testing_support::CoupledPlan;
using testing_support::clickSlot;
using testing_support::dragEnters;
using testing_support::dropOn;
using testing_support::pressSlot;
using testing_support::ScriptedDialogs;

namespace {

// Records the form messages the window sends.
class MessageRecorder : public platform::FormWindow<QWidget> {
public:
    // Registers one handler for each listed number, and each handler appends a copy of the message
    // to messages. Numbers not in this list are not recorded, so a test that wants to look at a
    // further message has to add it here, else of() returns an empty list for it.
    MessageRecorder()
    {
        for (std::uint32_t n : {MsgSetzquelle, MsgHauptplanGewechselt, MsgStartZiel, MsgEinheitGewaehlt})
            onFormMessage(n, [this](platform::FormMessage& m) { messages.push_back(m); });
    }
    // Filters the recorded messages by number and keeps their order of arrival, so back() on a
    // non-empty result is the latest one. The result is a copy; messages that arrive later do not
    // show up in it.
    std::vector<platform::FormMessage> of(std::uint32_t number) const
    {
        std::vector<platform::FormMessage> found;
        for (const platform::FormMessage& m : messages)
            if (m.number == number)
                found.push_back(m);
        return found;
    }
    std::vector<platform::FormMessage> messages;
};

// Compares only the number GetItemEntry returns and ignores the kind it writes, so the caller must
// know that the list shows entries of the kind it is looking for. Returns -1 when no line matches,
// which the tests use as "not in the list".
int lineOf(const TALLListBox& list, int entity)
{
    for (int i = 0; i < list.Count(); ++i) {
        std::uint8_t kind = 0;
        if (list.GetItemEntry(i, kind) == entity)
            return i;
    }
    return -1;
}

// The shared scene: in 5a Mei has Ma and Sch has De, two hours each, Mei has one hour of Bio in
// 5b, and Bau one hour of Ma in 7. 6a has no unit and 7x is a partial class of 7. One hour of
// Mei's Ma already lies in slot(1, 2), Monday's second period; the expectations of the tests are
// worked out from this lesson.
class MainPlanWindowTest : public ::testing::Test {
protected:
    MainPlanWindowTest()
    {
        // The states are global and outlive a test, so they are put back before the plan, the undo
        // ring and the window come into use. The settings are assigned afresh as well, because
        // PlaceUnit below is handed them.
        ResetProgramState();
        ResetPlacementServices();
        ResetViewServices();
        ResetPlannerState();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        // The order of creation matters: Mei is expected as teacher 1 by the fallback test, and 7x
        // has to be the last class, since the refresh test drops it by setting KlassenZahl to the
        // number of 7.
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        bau = cp.teacher("Bau");
        k5a = cp.klasse("5a");
        k5b = cp.klasse("5b");
        k6a = cp.klasse("6a");
        k7 = cp.klasse("7");
        k7x = cp.klasse("7x");
        ma = cp.subject("Ma");
        de = cp.subject("De");
        bio = cp.subject("Bio");
        maMei5a = cp.unit(mei, k5a, ma, 2);
        deSch5a = cp.unit(sch, k5a, de, 2);
        bioMei5b = cp.unit(mei, k5b, bio, 1);
        maBau7 = cp.unit(bau, k7, ma, 1);
        // The family of a partial class is linked in both directions, from 7 to 7x by Teilklassen
        // and from 7x back to 7 by Stammklasse. The tab test opens the window on either of them
        // and expects the same two tabs.
        plan().schoolClass(k7)->Teilklassen[1] = static_cast<std::uint16_t>(k7x);
        plan().schoolClass(k7x)->Stammklasse = static_cast<std::uint16_t>(k7);
        ReorderUnitsByCoupling(plan()); // no couplings: the numbers stay, all are lead units
        programState().AktuellerPlan = &plan();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, static_cast<std::int32_t>(maMei5a),
                              static_cast<std::uint8_t>(slot(1, 2)), true, 1, programState().Settings));
        // Empties the ring after the fixture's own placement, so that UndoLastStep in a test takes
        // back a step of that test and not the lesson set up here.
        ClearUndoRing();
        window = std::make_unique<THauptplan>(nullptr, plan());
        window->resize(1200, 600);
    }
    ~MainPlanWindowTest() override
    {
        // The window goes first, since it was built on the plan owned by cp. The active plan, the
        // undo ring and the AktuellerPlan pointer are then given up while cp still exists; its
        // destructor runs only after this body.
        window.reset();
        tstundenplan::DeactivateActivePlan();
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
        ResetViewServices();
        ResetPlannerState();
        programState().Settings = ProgramSettings{};
    }

    tdaten2& plan() { return cp.plan(); }
    int slot(int day, int period) const { return static_cast<int>(cp.slot(day, period)); }
    // An entry is the number of the unit taught in the slot, 0 when the slot is free, and negative
    // when it is locked; the tests use -1 and -7 as locks. The teacher's week read below follows
    // the same scheme.
    int classEntry(std::size_t klasse, int s) { return plan().schoolClass(klasse)->Plan[static_cast<std::size_t>(s)]; }
    int teacherEntry(std::size_t teacher, int s) { return plan().teacher(teacher)->Plan[static_cast<std::size_t>(s)]; }

    // Chooses the unit in the unit list by double click, as the planner sets a placing source.
    void chooseUnit(int unit)
    {
        // The ASSERT after this lookup leaves only the helper when the unit is not listed; the
        // calling test runs on without a source. The list must therefore already show the side the
        // unit is wanted for. The true passed to ListClicked stands for the double click.
        const int line = lineOf(*window->vbox1, unit);
        ASSERT_GE(line, 0) << "unit " << unit << " is not in the list";
        window->vbox1->setCurrentRow(line);
        window->ListClicked(window->vbox1, line, true);
    }

    // Members are destroyed in reverse order, so window, declared last, goes before cp and dialogs
    // even if the constructor is left by an exception and the destructor body does not run.
    ScriptedDialogs dialogs;
    CoupledPlan cp;
    std::size_t mei = 0, sch = 0, bau = 0, k5a = 0, k5b = 0, k6a = 0, k7 = 0, k7x = 0, ma = 0, de = 0, bio = 0;
    int maMei5a = 0, deSch5a = 0, bioMei5b = 0, maBau7 = 0;
    std::unique_ptr<THauptplan> window;
};

// --- opening ---

TEST_F(MainPlanWindowTest, OpeningOnAClassSelectsItsFirstLessonAndShowsItsTeacher)
{
    // The expected values follow from the fixture's lesson: slot(1, 2) is the one lesson of 5a, so
    // it is selected, its unit maMei5a becomes the active one, and the teacher of that unit, Mei,
    // fills the other plan.
    window->OpenPlansOf(1, static_cast<int>(k5a));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->KlassenplanAktiv);
    EXPECT_EQ(window->kplan1->KLR(), k5a);
    EXPECT_EQ(window->kplan1->tsakt, slot(1, 2));
    EXPECT_EQ(window->kplan1->Getvakt(), maMei5a);
    EXPECT_EQ(window->lplan1->KLR(), mei);
    EXPECT_EQ(viewServices().inputPlan, window->kplan1);
    EXPECT_TRUE(window->kplan1->IsActive());
    // 6 is the list kind while the class plan is active and 7 while the teacher plan is. The same
    // two numbers are the first argument of Vsetzaendern in the drag tests.
    EXPECT_EQ(window->vbox1->WahlArt(), 6);
    EXPECT_EQ(window->vinfolistbox->WahlArt(), 100);
    EXPECT_GE(lineOf(*window->vbox1, deSch5a), 0);
    EXPECT_EQ(window->LetzteEinheit, maMei5a);
    EXPECT_EQ(viewServices().HauptplanKlasse, k5a);
    EXPECT_EQ(window->GroupBox1->title(), "< < <");
    // On the class side the box mirrors bit 1 of SetzTests; on the teacher side the same box
    // stands for bit 2.
    EXPECT_EQ(window->kltestcb->isChecked(), (programState().SetzTests & 1u) != 0);
}

// Both buttons open the same editor, told apart by the kind in its model: 1 with a class number
// for BitBtn2, 2 with a teacher number for SpeedButton6. The callback runs inside click(), so its
// checks are done while the editor is open.
TEST_F(MainPlanWindowTest, TheTimeWishButtonsOpenTheEditorOnTheShownClassAndTeacher)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    ASSERT_TRUE(window->BitBtn2->isEnabled());
    ASSERT_TRUE(window->SpeedButton6->isEnabled());
    dialogs.answerModal(kTimeWishWindowName, [this](void* w) {
        auto& editor = *static_cast<Tzeitwunsch*>(w);
        EXPECT_EQ(editor.model().kind(), 1);
        EXPECT_EQ(editor.model().entity(), k5a);
        editor.CloseButton->click();
        return editor.result();
    });
    window->BitBtn2->click();
    // A lock painted on the teacher's week lands in the teacher plan the window shows.
    dialogs.answerModal(kTimeWishWindowName, [this](void* w) {
        auto& editor = *static_cast<Tzeitwunsch*>(w);
        EXPECT_EQ(editor.model().kind(), 2);
        EXPECT_EQ(editor.model().entity(), mei);
        // The tool has to be chosen before the click, because clickCell applies the current one.
        // Cell (3, 4) is day 3, period 4, and the lock is read back from that slot of Mei's week
        // after the editor has closed.
        editor.setTool(kTimeWishBlocked);
        editor.clickCell(3, 4);
        editor.CloseButton->click();
        return editor.result();
    });
    window->SpeedButton6->click();
    EXPECT_EQ(teacherEntry(mei, slot(3, 4)), kEintragBlockiert);
    // Nothing pending means that both queued answers were used up, so each button really opened
    // its editor. Without this check a button that does nothing would leave the expectations
    // inside the callback unrun.
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(MainPlanWindowTest, OpeningOnPlansWithoutLessonsFallsBackToSlotOneAndTeacherOne)
{
    // 5b has a unit but no lesson yet: slot 1 and that unit; 6a has no unit: teacher 1.
    window->OpenPlansOf(1, static_cast<int>(k5b));
    EXPECT_EQ(window->kplan1->tsakt, 1);
    EXPECT_EQ(window->kplan1->Getvakt(), bioMei5b);
    EXPECT_EQ(window->lplan1->KLR(), mei);

    window->close();
    window->OpenPlansOf(1, static_cast<int>(k6a));
    EXPECT_EQ(window->kplan1->tsakt, 1);
    EXPECT_EQ(window->kplan1->Getvakt(), 0);
    EXPECT_EQ(window->lplan1->KLR(), 1);
}

// Sch has no lesson in the plan yet, so the class side cannot come from a selected lesson. It
// follows from the unit: deSch5a becomes the active unit and its class, 5a, is shown next to the
// teacher.
TEST_F(MainPlanWindowTest, OpeningOnATeacherMakesTheTeacherSideActive)
{
    window->OpenPlansOf(2, static_cast<int>(sch));
    EXPECT_FALSE(window->KlassenplanAktiv);
    EXPECT_EQ(viewServices().inputPlan, window->lplan1);
    EXPECT_EQ(window->lplan1->KLR(), sch);
    EXPECT_EQ(window->lplan1->Getvakt(), deSch5a);
    EXPECT_EQ(window->kplan1->KLR(), k5a);
    EXPECT_EQ(window->vbox1->WahlArt(), 7);
    EXPECT_EQ(window->GroupBox1->title(), "> > >");
    // The command box stands at the side of the active plan.
    EXPECT_EQ(window->GroupBox1->geometry().right() + 1, window->NavBreite);
    // A click in the class plan makes that side the active one again, and the command box moves
    // from the right end of the middle column back to x = 0.
    clickSlot(*window->kplan1, slot(1, 2));
    EXPECT_EQ(window->GroupBox1->x(), 0);
}

// A result of 0 from the selection window counts as cancel and leaves the main window closed. A
// double click both chooses and closes, so the second callback only passes on the selection's own
// result; the 2 in front of the number says that it is a teacher.
TEST_F(MainPlanWindowTest, OpenWithSelectionAsksForAClassOrTeacherAndDoesNothingOnCancel)
{
    dialogs.answerModal("TKLR_ein", [](void*) { return 0; });
    window->OpenWithSelection();
    EXPECT_FALSE(window->isVisible());

    dialogs.answerModal("TKLR_ein", [&](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.DoubleClickPosition(2, static_cast<int>(bau));
        return selection.result();
    });
    window->OpenWithSelection();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lplan1->KLR(), bau);
    EXPECT_FALSE(window->KlassenplanAktiv);
    // A visible window is only brought to the front.
    window->OpenWithSelection();
    // Two modals belong to the first two calls. The third call found the window visible and asked
    // nothing, so the count has not grown.
    EXPECT_EQ(dialogs.modals().size(), 2u);
}

TEST_F(MainPlanWindowTest, PartialClassesShowTabsOfTheirFamily)
{
    // One row per kind of class: a class with a partial class, the partial class itself, and one
    // without a family. The first two give the same tabs in the same order and differ only in the
    // selected one; -1 stands for no tabs, where the selected index is not looked at.
    struct Case {
        std::size_t* klasse;
        std::vector<std::string> tabs;
        int selected;
    } cases[] = {{&k7, {"7", "7x"}, 0}, {&k7x, {"7", "7x"}, 1}, {&k5a, {}, -1}};
    for (const Case& c : cases) {
        window->OpenPlansOf(1, static_cast<int>(*c.klasse));
        std::vector<std::string> tabs;
        for (int i = 0; i < window->TabControl1->count(); ++i)
            tabs.push_back(platform::fromQString(window->TabControl1->tabText(i)));
        EXPECT_EQ(tabs, c.tabs) << *c.klasse;
        EXPECT_EQ(window->HatTeilklassen, !c.tabs.empty());
        if (c.selected >= 0) {
            EXPECT_EQ(window->TabControl1->currentIndex(), c.selected);
        }
        window->close();
    }
}

// --- switching sides ---

TEST_F(MainPlanWindowTest, ClickingTheOtherPlanSwitchesSidesAndTheTestBits)
{
    // Bit 1 is the class test and bit 2 the teacher test. On a change of side a single bit moves
    // over with the active plan, so 0x1 becomes 0x2, while both bits (0x3) or none (0x0) are left
    // as they are. The other bits of SetzTests are kept by the mask ~3.
    struct Case {
        std::uint32_t before, after;
    } cases[] = {{0x1, 0x2}, {0x3, 0x3}, {0x0, 0x0}};
    for (const Case& c : cases) {
        window->OpenPlansOf(1, static_cast<int>(k5a));
        // Created only after the window has opened, so that the messages of the opening itself are
        // not among the recorded ones.
        MessageRecorder recorder;
        programState().SetzTests = (programState().SetzTests & ~3u) | c.before;
        clickSlot(*window->lplan1, slot(1, 2));
        EXPECT_FALSE(window->KlassenplanAktiv);
        EXPECT_EQ(viewServices().inputPlan, window->lplan1);
        EXPECT_EQ(programState().SetzTests & 3u, c.after) << c.before;
        EXPECT_EQ(window->vbox1->WahlArt(), 7);
        ASSERT_FALSE(recorder.of(MsgHauptplanGewechselt).empty());
        // The message about the change carries 5 and the number of the teacher now shown on the
        // active side. back() is used because only the last message of this kind is of interest.
        EXPECT_EQ(recorder.of(MsgHauptplanGewechselt).back().wparam, 5u);
        EXPECT_EQ(recorder.of(MsgHauptplanGewechselt).back().lparam, static_cast<std::int32_t>(mei));
        window->close();
    }
}

TEST_F(MainPlanWindowTest, SteppingKeysMoveThroughClassesAndRelatedTeachers)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    // The events are sent straight to the grid, so the keys work here without the window having
    // the keyboard focus. sendEvent does not take over the event, which is why the same "l" event
    // can be sent several times further down.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(window->kplan1, &plus);
    EXPECT_EQ(window->kplan1->KLR(), k5b);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    QApplication::sendEvent(window->kplan1, &minus);
    EXPECT_EQ(window->kplan1->KLR(), k5a);

    // "l": Mei, then Sch (who teaches 5a), then Mei again.
    EXPECT_EQ(window->lplan1->KLR(), mei);
    QKeyEvent l(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    QApplication::sendEvent(window->kplan1, &l);
    EXPECT_EQ(window->lplan1->KLR(), sch);
    QApplication::sendEvent(window->kplan1, &l);
    EXPECT_EQ(window->lplan1->KLR(), mei);

    // A class nobody teaches leaves the teacher plan as it is.
    window->SelectSlotAndRefresh(static_cast<int>(k6a));
    // The class plan now shows 6a, since SelectSlotAndRefresh takes the number of the class to
    // show. The teacher number is read after that change, so the comparison covers only what the
    // key does.
    const int before = window->lplan1->KLR();
    QApplication::sendEvent(window->kplan1, &l);
    EXPECT_EQ(window->lplan1->KLR(), before);
}

// --- placing by hand ---

TEST_F(MainPlanWindowTest, AUnitDraggedFromTheListIsPlacedAndOneUndoTakesItBack)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    MessageRecorder recorder;
    chooseUnit(deSch5a);
    EXPECT_TRUE(plannerServices().ListenEingabe);
    EXPECT_EQ(window->kplan1->Source(), deSch5a);
    ASSERT_FALSE(recorder.of(MsgSetzquelle).empty());
    // The low byte of 0x2006 is 6, the list kind of the class side. The same value comes with a
    // cancelled source, so the two cases are told apart by lparam and not by wparam.
    EXPECT_EQ(recorder.of(MsgSetzquelle).back().wparam, 0x2006u);
    EXPECT_TRUE(window->vPanel_k->isVisible());

    const int target = slot(2, 3);
    // A drop enters the lesson on both sides, in the week of 5a and in that of Sch, and counts it
    // in Verplant. That is why a single undo step has to clear two entries.
    dropOn(*window->kplan1, target, window->vbox1, PlanDragSourceKind::UnitList);
    EXPECT_EQ(classEntry(k5a, target), deSch5a);
    EXPECT_EQ(teacherEntry(sch, target), deSch5a);
    EXPECT_EQ(plan().unit(static_cast<std::size_t>(deSch5a))->Verplant, 1);

    UndoLastStep(plan(), -1);
    EXPECT_EQ(classEntry(k5a, target), 0);
    EXPECT_EQ(teacherEntry(sch, target), 0);
}

TEST_F(MainPlanWindowTest, WithProblemeTickedAHandPlacementBeyondTheDaysMaximumIsListed)
{
    // Two hours, at most one a day; the first lies on Monday, period 2.
    plan().unit(static_cast<std::size_t>(maMei5a))->MaxProTag = 1;
    window->OpenPlansOf(1, static_cast<int>(k5a));
    auto* problems = window->findChild<QCheckBox*>(QStringLiteral("DragKontrolleCB"));
    ASSERT_NE(problems, nullptr);
    problems->setChecked(true);
    chooseUnit(maMei5a);
    // The marks leave out Monday, the slot test refusing a second hour there.
    EXPECT_LT(window->kplan1->SlotMark(slot(1, 3)), 1);
    EXPECT_GE(window->kplan1->SlotMark(slot(2, 3)), 1);

    const int target = slot(1, 3);
    // The drop is carried out although the mark refuses the slot: the marks advise, they do not
    // hold back a placement by hand. Monday then has two hours of the unit against a maximum of
    // one, and this breach is what DringendLB lists.
    dropOn(*window->kplan1, target, window->vbox1, PlanDragSourceKind::UnitList);
    ASSERT_EQ(classEntry(k5a, target), maMei5a);
    const std::vector<std::string> lines = window->DringendLB->Texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Zuviele Stunden am Tag"), lines.end());

    // A placement within the rules lists nothing; without the box nothing is looked at.
    UndoLastStep(plan(), -1);
    chooseUnit(maMei5a);
    dropOn(*window->kplan1, slot(2, 3), window->vbox1, PlanDragSourceKind::UnitList);
    ASSERT_EQ(classEntry(k5a, slot(2, 3)), maMei5a);
    EXPECT_TRUE(window->DringendLB->Texts().empty());
    // Taking the lesson back restores the state before the first drop, so the last part repeats
    // exactly that drop and differs only in the box being off.
    UndoLastStep(plan(), -1);
    problems->setChecked(false);
    chooseUnit(maMei5a);
    dropOn(*window->kplan1, target, window->vbox1, PlanDragSourceKind::UnitList);
    ASSERT_EQ(classEntry(k5a, target), maMei5a);
    EXPECT_TRUE(window->DringendLB->Texts().empty());
}

// The box "Probleme" starts as the planner left it: the choice goes into the settings file and a
// window of the next start, which reads that file, shows it again and checks placements with it.
TEST_F(MainPlanWindowTest, TheProblemsBoxIsKeptOverARestart)
{
    TempDir dir;
    const std::filesystem::path file = dir / "korva0.ini";
    // Both values are run, so that a default equal to one of them cannot pass for a stored choice.
    // The second round starts from the window and the settings that the first round loaded.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        window->findChild<QCheckBox*>(QStringLiteral("DragKontrolleCB"))->setChecked(on);
        window.reset();
        {
            // The block ends the life of ini before the file is opened again for reading, so that
            // the values are read from a finished file.
            tnewinifile ini(file);
            SaveParameterSettings(ini);
        } // written as the program's end writes it
        // The copies in memory are dropped before loading, so that the choice can reach the new
        // window only by way of the file. The window is built after loading and not before, since
        // the box is expected to be right from the start.
        programState().Settings = ProgramSettings{};
        ResetPlannerState();
        ResetPlacementServices();
        LoadParameterSettings(tnewinifile(file));
        window = std::make_unique<THauptplan>(nullptr, plan());
        EXPECT_EQ(window->findChild<QCheckBox*>(QStringLiteral("DragKontrolleCB"))->isChecked(), on);
        EXPECT_EQ(plannerServices().ProblemeAnzeigen, on);
        EXPECT_EQ(placementServices().RegelnNachSetzen, on);
    }
}

// dragEnters reports whether the grid accepts the drag, and nothing is dropped. Acceptance depends
// on two things, shown one after the other: the grid must be the active input plan, and the kind
// of the list must fit its side, 6 for the class plan and 7 for the teacher plan.
TEST_F(MainPlanWindowTest, EachPlanTakesOnlyTheListKindsMeantForIt)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    // The class plan takes the class's units; the teacher plan is not the active input plan.
    EXPECT_TRUE(dragEnters(*window->kplan1, slot(2, 3), window->vbox1, PlanDragSourceKind::UnitList));
    EXPECT_FALSE(dragEnters(*window->lplan1, slot(2, 3), window->vbox1, PlanDragSourceKind::UnitList));
    // On the teacher side the list shows the teacher's units, which the class plan refuses.
    clickSlot(*window->lplan1, slot(1, 2));
    ASSERT_EQ(window->vbox1->WahlArt(), 7);
    EXPECT_TRUE(dragEnters(*window->lplan1, slot(2, 3), window->vbox1, PlanDragSourceKind::UnitList));
    clickSlot(*window->kplan1, slot(1, 2));
    // Sets the list to the teacher's units while the class plan stays active. The grid is now the
    // right one and only the list kind is wrong, so the refusal can come from nothing else.
    window->vbox1->SetWahlArt(7);
    EXPECT_FALSE(dragEnters(*window->kplan1, slot(2, 3), window->vbox1, PlanDragSourceKind::UnitList));
}

TEST_F(MainPlanWindowTest, CtrlAltSwapsInTheClassPlanAndMovesInTheTeacherPlan)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    // Puts Sch's lesson directly after Mei's on Monday, so that the swap has a partner: maMei5a in
    // period 2 and deSch5a in period 3.
    ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, deSch5a, static_cast<std::uint8_t>(slot(1, 3)), true, 1, programState().Settings));
    const int from = slot(1, 2), to = slot(1, 3);
    // The press tells the grid which slot the drag starts from, and Vsetzaendern then names the
    // unit being carried: 6 for the class side, then the unit number. Both come before the drop,
    // which only says where the lesson goes.
    pressSlot(*window->kplan1, from);
    window->kplan1->Vsetzaendern(6, maMei5a, 0);
    dropOn(*window->kplan1, to, window->kplan1, PlanDragSourceKind::PlanGrid, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(classEntry(k5a, from), deSch5a);
    EXPECT_EQ(classEntry(k5a, to), maMei5a);

    // AltGr reports itself as Ctrl+Alt on the keyboards the rule was made for.
    pressSlot(*window->kplan1, from);
    // After the first swap the start slot holds deSch5a, so that is the unit to carry now. The
    // second swap brings both lessons back to where they began, which the part on the teacher plan
    // counts on.
    window->kplan1->Vsetzaendern(6, deSch5a, 0);
    dropOn(*window->kplan1, to, window->kplan1, PlanDragSourceKind::PlanGrid, Qt::GroupSwitchModifier);
    EXPECT_EQ(classEntry(k5a, from), maMei5a);
    EXPECT_EQ(classEntry(k5a, to), deSch5a);

    // In the teacher plan the same keys only move the lesson.
    clickSlot(*window->lplan1, slot(1, 2));
    // With the teacher side active the same method takes a teacher number. The plan then shows
    // Mei, whose Ma lesson is back in slot(1, 2).
    window->SelectSlotAndRefresh(static_cast<int>(mei));
    const int free = slot(3, 4);
    pressSlot(*window->lplan1, slot(1, 2));
    window->lplan1->Vsetzaendern(7, maMei5a, 0);
    dropOn(*window->lplan1, free, window->lplan1, PlanDragSourceKind::PlanGrid, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(teacherEntry(mei, slot(1, 2)), 0);
    EXPECT_EQ(teacherEntry(mei, free), maMei5a);
}

TEST_F(MainPlanWindowTest, AFailedSwapIsReportedAndLeavesThePlan)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    // Mei is busy in 5b at the target, so Mei's lesson cannot go there.
    ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5b), 1, bioMei5b, static_cast<std::uint8_t>(slot(2, 1)), true, 1, programState().Settings));
    ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, deSch5a, static_cast<std::uint8_t>(slot(2, 1)), true, 1, programState().Settings));
    // A copy of the whole plan, because an attempt that fails halfway could leave traces in weeks
    // the test would not think of. PlanDifferences returns an empty text when both plans agree.
    const auto before = testing_support::CopyOf(plan());
    pressSlot(*window->kplan1, slot(1, 2));
    window->kplan1->Vsetzaendern(6, maMei5a, 0);
    // The message is queued before the drop, since the box appears while the drop is being
    // handled. The umlaut is written as the single byte F6, the Latin-1 code in which the expected
    // texts of this kind are given.
    dialogs.answer(Button::Ok, "Stundentausch nicht m\xF6glich!");
    dropOn(*window->kplan1, slot(2, 1), window->kplan1, PlanDragSourceKind::PlanGrid,
           Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(MainPlanWindowTest, ALessonDroppedOnTheUnitListIsRemovedAsOneAction)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    const int from = slot(1, 2);
    pressSlot(*window->kplan1, from);
    window->kplan1->Vsetzaendern(6, maMei5a, 0);
    // Drag and drop events only point to the mime data and do not own it, so the test keeps it
    // alive for both events and frees it at the end.
    std::unique_ptr<QMimeData> data(MakePlanDragData(window->kplan1, PlanDragSourceKind::PlanGrid));
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    // Sent to the viewport, because Qt delivers the mouse and drag events of a scrolling view
    // there and not to the view itself. The enter event comes before the drop, as in a real drag.
    QApplication::sendEvent(window->vbox1->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window->vbox1->viewport(), &drop);
    EXPECT_EQ(classEntry(k5a, from), 0);
    EXPECT_EQ(teacherEntry(mei, from), 0);
    EXPECT_EQ(window->kplan1->Getvakt(), 0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(classEntry(k5a, from), maMei5a);
}

// While the search is active the grid still takes the drop but turns it into a message about start
// and target. The plan must stay the same, which is why the whole plan is compared and not just
// the two slots.
TEST_F(MainPlanWindowTest, DuringTheMoveSearchADropOnlyReportsItsSlots)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    MessageRecorder recorder;
    const auto before = testing_support::CopyOf(plan());
    // Set only around the press and the drop, so that the comparison and the message checks below
    // run with the program back in its normal state.
    programState().MoveSearchActive = true;
    pressSlot(*window->kplan1, slot(1, 2));
    dropOn(*window->kplan1, slot(2, 4), window->kplan1, PlanDragSourceKind::PlanGrid);
    programState().MoveSearchActive = false;
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    ASSERT_EQ(recorder.of(MsgStartZiel).size(), 1u);
    // wparam packs both slots, the target in the upper byte and the start in the lower: from slot
    // 2 to slot 14 it would be 14 * 256 + 2 = 3586. lparam has 1 for a class in its upper half and
    // the class number in its lower half.
    EXPECT_EQ(recorder.of(MsgStartZiel)[0].wparam, static_cast<std::uint32_t>(slot(2, 4) * 256 + slot(1, 2)));
    EXPECT_EQ(recorder.of(MsgStartZiel)[0].lparam, static_cast<std::int32_t>(1 * 65536 + k5a));
}

TEST_F(MainPlanWindowTest, ShiftOnAPlaceableSlotPlacesAndOnABusyOneOpensTheChainSearch)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    chooseUnit(deSch5a);
    dropOn(*window->kplan1, slot(3, 1), window->vbox1, PlanDragSourceKind::UnitList, Qt::ShiftModifier);
    EXPECT_EQ(classEntry(k5a, slot(3, 1)), deSch5a);

    // The class is busy at Monday 2: the planner wants a chain of moves. The proposal window
    // opens; the planner continues once and closes it, and the plan is as it was.
    InstallMoveProposalWindow();
    // The limits of the chain search are set to their defaults, so that the outcome does not
    // depend on values changed elsewhere. The same is done again at the end of the test.
    moveChainSearch().Verschiebeparameter = TVerschiebeParameter{};
    plan().schoolClass(k5a)->Jahrgangsstufe = 5; // moves are allowed in graded classes
    chooseUnit(deSch5a);
    const auto before = testing_support::CopyOf(plan());
    // Taken down inside the callback, because the flag holds only while the proposal window is
    // open; after the drop it has to be false again.
    bool searchActiveInWindow = false;
    dialogs.answerModal(kVorschlagFormName, [&](void* w) {
        auto& form = *static_cast<Tvorschlagform2*>(w);
        searchActiveInWindow = programState().MoveSearchActive;
        form.WeiterBtnClick();
        // The search may or may not find a chain, and both endings are accepted. With a chain the
        // proposal already stands in the plan and has to be cancelled; without one a message
        // appears, whose answer is queued only in that branch. Either way the plan must equal the
        // copy afterwards.
        if (form.session().hasLinks()) {
            EXPECT_NE(testing_support::PlanDifferences(*before, plan()), "") << "the proposal stands in the plan";
            EXPECT_GT(form.Vergrid1->rowCount(), 0);
            form.session().Cancel(plan(), moveChainSearch().ChainTicks() + 1000);
        } else {
            dialogs.answer(Button::Ok, "Es wurde keine passende Verlegung gefunden!");
        }
        form.done(0);
        return 0;
    });
    dropOn(*window->kplan1, slot(1, 2), window->vbox1, PlanDragSourceKind::UnitList, Qt::ShiftModifier);
    EXPECT_EQ(dialogs.modals().size(), 1u);
    EXPECT_TRUE(searchActiveInWindow);
    EXPECT_FALSE(programState().MoveSearchActive);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    // The fixture's destructor does not reset the placement services, so the proposal window
    // installed above is taken out here.
    ResetPlacementServices();
    moveChainSearch().Verschiebeparameter = TVerschiebeParameter{};
}

// Line -1 stands for a click below the entries. It is sent on as a message of its own with
// kNoSource, so that its receivers learn of the cancelled source in the same way as of a chosen
// one.
TEST_F(MainPlanWindowTest, AClickOnAnEmptyPartOfTheUnitListCancelsTheSource)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    MessageRecorder recorder;
    window->ListClicked(window->vbox1, -1, false);
    ASSERT_EQ(recorder.of(MsgSetzquelle).size(), 1u);
    EXPECT_EQ(recorder.of(MsgSetzquelle)[0].lparam, kNoSource);
    EXPECT_EQ(recorder.of(MsgSetzquelle)[0].wparam, 0x2006u);
}

TEST_F(MainPlanWindowTest, ListClicksNeedAnActivePlanOfTheWindow)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    // Takes away the active plan while the window stays open. A click on a real line then has no
    // side to work for and ends in the message queued below.
    tstundenplan::DeactivateActivePlan();
    dialogs.answer(Button::Ok, "Zuerst einen der Hauptpl\xE4ne aktivieren");
    window->ListClicked(window->vbox1, 0, false);
}

// --- commands ---

TEST_F(MainPlanWindowTest, DelDeletesTheActiveLessonButNotWhileARemarkIsTyped)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    window->show();
    QApplication::setActiveWindow(window.get());
    window->LBemerk_edit->setFocus();
    // Sent by hand in addition to setFocus, so that the field's focus handling runs even where the
    // platform does not give the window the focus. The matching FocusOut below is sent for the
    // same reason.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(window->LBemerk_edit, &in);
    window->DeleteActiveLesson();
    EXPECT_EQ(classEntry(k5a, slot(1, 2)), maMei5a) << "no deletion while the remark field has the focus";
    QAction* item = nullptr;
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == QString::fromUtf8("Aktuelle Stunde l\u00F6schen"))
            item = a;
    ASSERT_NE(item, nullptr);
    // Without a shortcut on the menu item the Del key belongs to the text field, where it deletes
    // characters. The item gets the key back as soon as the field loses the focus.
    EXPECT_TRUE(item->shortcut().isEmpty());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(window->LBemerk_edit, &out);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_Delete));

    window->kplan1->setFocus();
    // The deletion asks first, so Yes is queued. The earlier call with the remark field focused
    // had no answer waiting and had to return without asking.
    dialogs.answer(Button::Yes);
    window->DeleteActiveLesson();
    EXPECT_EQ(classEntry(k5a, slot(1, 2)), 0);
}

// Three slots, three cases. The lock in slot(1, 1) goes to 5b, where the slot is free. The one in
// slot(1, 3) meets 5b's own -7, which stays. Slot(1, 2) holds a lesson in 5a and not a lock, so 5b
// keeps its 0 there.
TEST_F(MainPlanWindowTest, LocksOfTheClassPlanAreCopiedOnlyToFreeSlotsOfTheChosenClasses)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    plan().schoolClass(k5a)->Plan[static_cast<std::size_t>(slot(1, 1))] = -1;
    plan().schoolClass(k5a)->Plan[static_cast<std::size_t>(slot(1, 3))] = -1;
    plan().schoolClass(k5b)->Plan[static_cast<std::size_t>(slot(1, 3))] = -7;
    dialogs.answerModal("TKLR_ein", [&](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        // The source class 5a is chosen along with 5b, as a user might do.
        selection.ClickPosition(1, static_cast<int>(k5a));
        selection.ClickPosition(1, static_cast<int>(k5b));
        return int(QDialog::Accepted);
    });
    window->CopyLocksToClasses();
    EXPECT_EQ(classEntry(k5b, slot(1, 1)), -1);
    EXPECT_EQ(classEntry(k5b, slot(1, 3)), -7);
    EXPECT_EQ(classEntry(k5b, slot(1, 2)), 0);

    // With the teacher side active there is no class plan to copy from, so the command ends in a
    // message before any selection window is opened.
    clickSlot(*window->lplan1, slot(1, 2));
    dialogs.answer(Button::Ok, "Zuerst den Klassenplan aktivieren");
    window->CopyLocksToClasses();
}

// One check box serves both sides and sets bit 1 or bit 2 depending on the active plan. Both bits
// are cleared first so that the value read after the first tick is exactly 1.
TEST_F(MainPlanWindowTest, TheTestCheckBoxSetsTheBitOfTheActiveSide)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    programState().SetzTests &= ~3u;
    window->kltestcb->setChecked(true);
    EXPECT_EQ(programState().SetzTests & 3u, 1u);
    clickSlot(*window->lplan1, slot(1, 2));
    window->kltestcb->setChecked(true);
    EXPECT_EQ(programState().SetzTests & 2u, 2u);
    // The caption is cut to what the font shows in the box's narrow width.
    const QString caption = window->kltestcb->text();
    // Any beginning of the full caption of at least two characters passes, for example "Leh.",
    // because how much is kept depends on the font of the machine that runs the test.
    EXPECT_TRUE(caption.size() >= 2 && QStringLiteral("Leh.test").startsWith(caption)) << caption.toStdString();
}

// --- the corner popup ---

TEST_F(MainPlanWindowTest, TheCornerPopupOfASchoolOf365ClassesReachesTheLastClass)
{
    // Fills the plan up from the present number of classes, so that each new name carries its own
    // class number and the last one, K365, is class 365.
    for (int i = static_cast<int>(plan().KlassenZahl) + 1; i <= 365; ++i)
        cp.klasse("K" + std::to_string(i));
    ASSERT_EQ(plan().KlassenZahl, 365);
    window->OpenPlansOf(1, static_cast<int>(k5a));
    emit window->kplan1->cornerPressed(QPoint(10, 10));
    TKNPopupmenu* popup = window->findChild<TKNPopupmenu*>(QStringLiteral("PopUpAnzeige"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->ItemCount(), 365);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(popup->sizeHint().width(), screen.width());
    EXPECT_LE(popup->sizeHint().height(), screen.height());
    // The last class by the mouse: its item lies inside the shown area.
    const QRect last = popup->ItemRect(364);
    EXPECT_TRUE(popup->ItemArea()->rect().contains(last)) << last.right() << " " << popup->ItemArea()->width();
    // Items are counted from 0, so item 364 is class 365. The choice is made by releasing the
    // button over the item; no press is sent. The event carries the position both in the item area
    // and on the screen.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(last.center()), popup->ItemArea()->mapToGlobal(QPointF(last.center())),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup->ItemArea(), &release);
    EXPECT_EQ(window->kplan1->KLR(), 365u);
}

TEST_F(MainPlanWindowTest, AClassChosenInTheCornerPopupKeepsEveryPeriodOfTwelveInSight)
{
    // Periods 11 and 12 join the afternoons: a day of twelve periods.
    window.reset();
    // Periods 11 and 12 take over the kind of period 10 on each of the five days. The numbering of
    // the slots is brought up to date afterwards, and the 12 periods a day are checked before a
    // window is built on them.
    for (std::size_t day = 1; day <= 5; ++day)
        for (std::size_t period = 11; period <= 12; ++period)
            plan().Stundenart[day][period] = plan().Stundenart[day][10];
    for (std::size_t period = 11; period <= 12; ++period)
        plan().Stunden[period].Kuerzel = std::to_string(period);
    RenumberSlots(plan());
    ASSERT_EQ(plan().StundenProTag, 12);
    window = std::make_unique<THauptplan>(nullptr, plan());
    window->resize(1280, 800);
    window->show();
    window->OpenPlansOf(1, static_cast<int>(k5a));
    QApplication::processEvents();
    // A day is fully in sight when three things hold together: no vertical scroll bar, the first
    // lesson row at the top, and the lower edge of the last row inside the client area. The scroll
    // bar alone would not tell, as rows can be cut off without one.
    const auto everyPeriodShown = [](tstundenplan* grid) {
        const int last = grid->GetRowCount() - 1;
        return !grid->verticalScrollBar()->isVisible() && grid->TopRow() == grid->FixedRows() &&
               grid->CellRect(1, last).bottom <= grid->ClientHeight();
    };
    ASSERT_TRUE(everyPeriodShown(window->kplan1));
    ASSERT_TRUE(everyPeriodShown(window->lplan1));

    emit window->kplan1->cornerPressed(QPoint(10, 10));
    TKNPopupmenu* popup = window->findChild<TKNPopupmenu*>(QStringLiteral("PopUpAnzeige"));
    ASSERT_NE(popup, nullptr);
    const QRect item = popup->ItemRect(static_cast<int>(k6a) - 1);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(item.center()), popup->ItemArea()->mapToGlobal(QPointF(item.center())),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup->ItemArea(), &release);
    // Lets pending layout work finish before the rows are measured again. The choice in the popup
    // may have changed the sizes, and the check is about the state the user ends up seeing.
    QApplication::processEvents();
    ASSERT_EQ(window->kplan1->KLR(), k6a);
    EXPECT_TRUE(everyPeriodShown(window->kplan1));
    EXPECT_TRUE(everyPeriodShown(window->lplan1));
}

// --- form messages ---

TEST_F(MainPlanWindowTest, ARefreshWithTheShownClassGoneClosesTheWindow)
{
    window->OpenPlansOf(1, static_cast<int>(k7x));
    // Lowering the count drops the last class, 7x, without touching its data. The window is open
    // on just this class and has to close on the refresh. The count is restored at the end, so
    // that the plan is whole again for the teardown.
    plan().KlassenZahl = static_cast<std::uint16_t>(k7);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(viewServices().inputPlan, nullptr);
    plan().KlassenZahl = static_cast<std::uint16_t>(k7x);
}

// The active unit's condition: a new group of the unit when it has none (taken back when the
// user closes with a single unit), else its own group.
TEST_F(MainPlanWindowTest, TheActiveUnitsConditionOpensOnItsGroupOrANewOne)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    ASSERT_EQ(window->kplan1->Getvakt(), maMei5a);
    // Without a group the command creates one before the window opens: inside the callback the
    // unit already belongs to group 1. Mode 3 marks this case, mode 1 the one further down where a
    // group exists.
    dialogs.answerModal(kConditionsWindowName, [&](void* w) {
        auto& form = *static_cast<TVBeding_form*>(w);
        EXPECT_EQ(form.logic().mode(), 3);
        EXPECT_EQ(plan().unit(maMei5a)->Bedingung, 1);
        // reject() asks what to do with a group of a single unit, so the answer has to be waiting
        // before it is called. Yes removes the group, and the counts are back to 0 after the
        // command.
        dialogs.answer(platform::Button::Yes, "nur einen Unterricht");
        form.reject();
        return 0;
    });
    window->EditUnitCondition();
    EXPECT_EQ(plan().BedingungenZahl, 0);
    EXPECT_EQ(plan().unit(maMei5a)->Bedingung, 0);

    // Now the group is made by hand: it starts with deSch5a, and maMei5a joins it as a member of
    // group 1. The command must find this group through the unit and open on it, without making a
    // second one.
    TAuswahlMenge units;
    IncludeSetMember(static_cast<std::size_t>(deSch5a), units);
    ASSERT_TRUE(CreateConditionGroup(plan(), units, 4, 3));
    AddUnitToConditionGroup(plan(), static_cast<std::size_t>(maMei5a), 1);
    dialogs.answerModal(kConditionsWindowName, [&](void* w) {
        auto& form = *static_cast<TVBeding_form*>(w);
        EXPECT_EQ(form.logic().mode(), 1);
        EXPECT_EQ(form.logic().current(), 1u);
        return 0;
    });
    window->EditUnitCondition();
    EXPECT_EQ(plan().BedingungenZahl, 1);
}

// Cancel runs first and must leave the 2 hours of the fixture, although 3 was typed in. OK then
// types the same 3 and stores it. The other way round the cancelled round would find 3 already
// there.
TEST_F(MainPlanWindowTest, TheIndexCardOfTheActiveUnitChangesThePlanOnOkOnly)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    ASSERT_EQ(window->kplan1->Getvakt(), maMei5a);
    for (const bool ok : {false, true}) {
        dialogs.answerModal(kIndexCardName, [ok](void* w) {
            auto& card = *static_cast<TVParameter*>(w);
            card.HoursSpin->setValue(3);
            (ok ? card.OkButton : card.CancelButton)->click();
            return card.result();
        });
        window->EditActiveUnitCard();
        EXPECT_EQ(plan().unit(maMei5a)->Wochenstunden, ok ? 3 : 2);
    }
}

TEST_F(MainPlanWindowTest, TheSplitButtonOpensTheCouplingAssistantOnTheActiveUnit)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    ASSERT_EQ(window->kplan1->Getvakt(), maMei5a);
    ASSERT_TRUE(window->BitBtn6->isEnabled());
    // "G" opens the unit in the base-data editor now.
    EXPECT_TRUE(window->BitBtn5->isEnabled());
    dialogs.answerModal(kCouplingAssistantName, [&](void* w) {
        auto& form = *static_cast<TVSplitForm*>(w);
        EXPECT_EQ(form.logic().mode(), AssistantMode::Split);
        EXPECT_EQ(form.logic().shownUnit(), static_cast<std::size_t>(maMei5a));
        return 0;
    });
    window->BitBtn6->click();
}

// The plan popup's unit items reach the coupling assistant and the time-wish editor on the
// selected unit.
TEST_F(MainPlanWindowTest, ThePopupsUnitItemsOpenTheAssistantAndTheWishEditorOnTheSelectedUnit)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    ASSERT_EQ(window->kplan1->Getvakt(), maMei5a);
    // Looks in two places, because an action can sit in a submenu without being a child of the
    // popup: first among the popup's child actions, then in the action lists of its submenus.
    // Returns nullptr when neither has the text.
    auto popupItem = [&](const QString& text) -> QAction* {
        for (QAction* a : window->HPPopupMenu->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        for (QMenu* sub : window->HPPopupMenu->findChildren<QMenu*>())
            for (QAction* a : sub->actions())
                if (a->text() == text)
                    return a;
        return nullptr;
    };
    struct Case {
        const char* item;
        AssistantMode mode;
    };
    // Both items open the same assistant on the same unit and differ only in its mode, so the mode
    // is what shows that each item is wired to its own command.
    for (const Case& c : {Case{"Zusammensetzung bearbeiten", AssistantMode::EditCoupling},
                          Case{"Einheit teilen", AssistantMode::Split}}) {
        SCOPED_TRACE(c.item);
        QAction* item = popupItem(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        dialogs.answerModal(kCouplingAssistantName, [&](void* w) {
            auto& form = *static_cast<TVSplitForm*>(w);
            EXPECT_EQ(form.logic().mode(), c.mode);
            EXPECT_EQ(form.logic().startUnit(), static_cast<std::size_t>(maMei5a));
            return 0;
        });
        item->trigger();
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    QAction* wishes = popupItem(QString::fromUtf8("Zeitw\u00FCnsche der Unterrichtseinheit bearbeiten"));
    ASSERT_NE(wishes, nullptr);
    dialogs.answerModal(kTimeWishWindowName, [this](void* w) {
        auto& editor = *static_cast<Tzeitwunsch*>(w);
        // Kind 5 is a unit, next to 1 for a class and 2 for a teacher; entity() is then a unit
        // number.
        EXPECT_EQ(editor.model().kind(), 5);
        EXPECT_EQ(editor.model().entity(), static_cast<std::size_t>(maMei5a));
        editor.CloseButton->click();
        return editor.result();
    });
    wishes->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(MainPlanWindowTest, ANewUnitOfTheShownClassJoinsTheUnitList)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    std::uint16_t made = 0;
    dialogs.answerModal(kNewUnitDialogName, [&](void* w) {
        auto& form = *static_cast<TDepuform*>(w);
        EXPECT_EQ(form.ClassBox->currentText(), QStringLiteral("5a"));
        form.TeacherBox->setEditText(QStringLiteral("Bau"));
        form.SubjectBox->setEditText(QStringLiteral("Bio"));
        // Queued before the click, because the message appears while ActionButton is still being
        // handled.
        dialogs.answer(Button::Ok, "Die Einheit wurde angelegt");
        form.ActionButton->click();
        // Read after the unit has been made and before the window closes. The callback returns 0
        // like a cancelled dialog, and yet the unit has to appear in the list: it exists since the
        // button was pressed.
        made = form.unitResult();
        form.CloseButton->click();
        return 0;
    });
    window->NewLessonUnitCommand();
    ASSERT_NE(made, 0);
    EXPECT_EQ(plan().unit(made)->Lehrer, bau);
    EXPECT_GE(lineOf(*window->vbox1, made), 0);
}

TEST_F(MainPlanWindowTest, MessagesOutsideTheirRangeChangeNothing)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    const TZellFarben before = window->kplan1->GetCellColors(1, 2);
    // Neither message may change the frame or colours of the cell noted above. The second is well
    // formed in its slots, start 3 and target 5, but has 3 in the upper half of lparam, where the
    // effective message below has 4.
    BroadcastFormMessage(MsgKettenMarken, 2048, 3);
    BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(3 + 256 * 5), 3 * 65536);
    EXPECT_EQ(window->kplan1->GetCellColors(1, 2), before);

    // The slots are packed as in the message of a drop, the start in the low byte and the target
    // above it. With 4 in the upper half of lparam the class plan marks the cell, so the start
    // slot gets the frame colour vcStart.
    BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(slot(1, 2) + 256 * slot(1, 3)), 4 * 65536);
    const GridCell start = window->kplan1->CellOfSlot(slot(1, 2));
    EXPECT_EQ(window->kplan1->GetCellColors(start.col, start.row).frameColor, programState().Colors.vcStart);
}

// The modes are sent in a row to the same window, so each is entered from the one before. Mode 1
// swaps the command box for panel1 and makes the grid passive, mode 3 adds GroupBox2 with an empty
// label, and mode 0 must undo what mode 1 did.
TEST_F(MainPlanWindowTest, DisplayModesHideTheCommandBoxForChainChecks)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    BroadcastFormMessage(MsgHauptplanModus, 1, 0);
    EXPECT_TRUE(window->Kettenansicht);
    EXPECT_FALSE(window->GroupBox1->isVisible());
    EXPECT_TRUE(window->panel1->isVisible());
    EXPECT_FALSE(window->kplan1->Interaction());
    BroadcastFormMessage(MsgHauptplanModus, 3, 0);
    EXPECT_TRUE(window->GroupBox2->isVisible());
    EXPECT_TRUE(window->Label5->text().isEmpty());
    BroadcastFormMessage(MsgHauptplanModus, 0, 0);
    EXPECT_FALSE(window->Kettenansicht);
    EXPECT_TRUE(window->GroupBox1->isVisible());
    EXPECT_FALSE(window->panel1->isVisible());
    EXPECT_TRUE(window->kplan1->Interaction());
}

// --- remarks and layout ---

TEST_F(MainPlanWindowTest, RemarkFieldsStoreAndToggleTheTwoRemarks)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    // The argument true stands for the teacher and false for the class. StoreRemark writes the
    // field into the remark now chosen, here the first; RemarkHint tells only of the remark that
    // is not shown, and as the second is empty the hint is too.
    window->LBemerk_edit->setText(QStringLiteral("Dienstags frei"));
    window->StoreRemark(true);
    EXPECT_EQ(std::string(plan().teacher(mei)->Bemerkung), "Dienstags frei");
    EXPECT_EQ(window->RemarkHint(true), "");

    window->ToggleRemark(true);
    EXPECT_EQ(window->Label1->text(), "2");
    EXPECT_TRUE(window->LBemerk_edit->text().isEmpty());
    // A text of 150 characters is cut to 100 on storing. The field shows the second remark at this
    // point, so the text goes to Zusatzinfo and the first remark stays; the hint now quotes that
    // one.
    window->LBemerk_edit->setText(QString(150, QChar('x')));
    window->StoreRemark(true);
    EXPECT_EQ(std::string(plan().teacher(mei)->Zusatzinfo).size(), 100u);
    EXPECT_EQ(window->RemarkHint(true), "Bemerkung 1:\nDienstags frei");

    // A class without remarks.
    EXPECT_EQ(window->RemarkHint(false), "Bemerkung(en) zur Klasse eingeben und anzeigen");
}

TEST_F(MainPlanWindowTest, TheMiddleColumnFollowsTheWindowWidth)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    for (const auto& [width, nav] : {std::pair{1600, 360}, std::pair{1000, 250}}) {
        window->resize(width, 500);
        // Called directly, so that the expected widths do not depend on when the resize event is
        // handled.
        window->LayoutPanels();
        EXPECT_EQ(window->NavBreite, nav) << width;
        EXPECT_EQ(window->nav_panel->width(), nav);
    }
}

// The unit list marks the units that could go to the selected slot.
TEST_F(MainPlanWindowTest, TheUnitListMarksUnitsThatFitTheSelectedSlot)
{
    InstallPlacingHooks(); // the lists test slots through the program's slot test
    const Color before = programState().Colors.pcSetzMoegl;
    // Gives the mark a colour of its own, so that a marked line can be told from one with the
    // plain window background. The earlier colour is put back at the end.
    programState().Colors.pcSetzMoegl = 0x00C0FFC0;
    // Locks slot(4, 1) for Sch alone, while 5a is free there. The missing mark on that slot must
    // therefore come from the teacher's week, whereas slot(3, 1) is free for both and is marked.
    plan().teacher(sch)->Plan[static_cast<std::size_t>(slot(4, 1))] = -1;
    window->OpenPlansOf(1, static_cast<int>(k5a));
    const int line = lineOf(*window->vbox1, deSch5a);
    ASSERT_GE(line, 0);
    clickSlot(*window->kplan1, slot(3, 1));
    ASSERT_EQ(window->vbox1->WahlArt(), 6);
    EXPECT_EQ(window->vbox1->Record(line).background, programState().Colors.pcSetzMoegl);
    clickSlot(*window->kplan1, slot(4, 1)); // Sch is not free then
    EXPECT_EQ(window->vbox1->Record(line).background, colors::WindowBackground);
    programState().Colors.pcSetzMoegl = before;
}

} // namespace

// The teacher side's "G" and its context menu reach the teacher list of the base data and the
// teaching obligation of the shown teacher; the unit's "G" and "Ausführliche Unterrichtsliste"
// the unit list; a double click on the teacher remark the remark dialog.
TEST_F(MainPlanWindowTest, TheBaseDataCommandsOpenTheTeacherListTheObligationAndTheRemarksOfTheShownTeacher)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    ASSERT_EQ(window->shownTeacher(), static_cast<int>(mei));
    // Searches the menu's own entries only, not those of its submenus. The captions are written in
    // single bytes and converted by toQString before the comparison.
    auto item = [](QMenu* menu, const char* text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == platform::toQString(text))
                return a;
        return nullptr;
    };
    ASSERT_NE(window->LDepumenu, nullptr);
    // The literal is split after \xF6, because a hex escape takes in as many hex digits as follow
    // and the next letter, f, is one. "Ausf\xFChrliche" further down needs no split, as h is not a
    // hex digit.
    QAction* teacherList = item(window->LDepumenu, "Lehrerliste der Grunddaten \xF6" "ffnen");
    QAction* obligation = item(window->LDepumenu, "Deputatsrechnung \xF6" "ffnen");
    ASSERT_NE(teacherList, nullptr);
    ASSERT_NE(obligation, nullptr);

    // The button and the menu item must lead to the same page. page is declared anew in each
    // round, so the second cannot pass with the value the first has left behind.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "button" : "menu");
        EditorPage page{};
        dialogs.answerModal(kGrundformName, [&page](void* w) {
            page = static_cast<TGrundform*>(w)->currentPage();
            return 0;
        });
        if (byButton)
            window->SpeedButton7->click();
        else
            teacherList->trigger();
        EXPECT_EQ(page, EditorPage::Teachers);
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    std::size_t obligationOf = 0;
    dialogs.answerModal(kObligationWindowName, [&obligationOf](void* w) {
        obligationOf = static_cast<Tupz_form*>(w)->model().Teacher();
        return 0;
    });
    obligation->trigger();
    EXPECT_EQ(obligationOf, mei);

    QAction* unitList = nullptr;
    // Picks the submenu by its object name, since the popup has more than one place where unit
    // commands could stand.
    for (QMenu* sub : window->HPPopupMenu->findChildren<QMenu*>())
        if (sub->objectName() == QLatin1String("UnitEditMenu"))
            unitList = item(sub, "Ausf\xFChrliche Unterrichtsliste");
    ASSERT_NE(unitList, nullptr);
    // The null entry stands for the button, which has no QAction to trigger. The cast is needed
    // because the loop can deduce the type of the list only if both members have the same type.
    for (QAction* command : {unitList, static_cast<QAction*>(nullptr)}) {
        EditorPage page{};
        dialogs.answerModal(kGrundformName, [&page](void* w) {
            page = static_cast<TGrundform*>(w)->currentPage();
            return 0;
        });
        if (command)
            command->trigger();
        else
            window->BitBtn5->click();
        EXPECT_EQ(page, EditorPage::Units);
    }

    // The remark dialog changes the teacher's first remark; the field shows it afterwards.
    std::size_t remarksOf = 0;
    dialogs.answerModal(kTeacherRemarksWindowName, [&remarksOf](void* w) {
        auto& dialog = *static_cast<TLBemerkform*>(w);
        remarksOf = dialog.model().Teacher();
        dialog.Remark1Edit->setText(QStringLiteral("Mittwochs Seminar"));
        // Writes the text into the plan before the window ends. The callback returns 0, and the
        // main window still has to show the new remark, so the field is refreshed whatever the
        // result.
        dialog.StoreShown();
        return 0;
    });
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->LBemerk_edit, &doubleClick);
    EXPECT_EQ(remarksOf, mei);
    EXPECT_EQ(window->LBemerk_edit->text(), QStringLiteral("Mittwochs Seminar"));
}

// "Export nach Excel" writes the shown class plan into the chosen workbook and opens it.
TEST_F(MainPlanWindowTest, TheExcelExportWritesTheClassPlanIntoTheChosenWorkbook)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    QAction* exportItem = nullptr;
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Export nach Excel"))
                exportItem = a;
    ASSERT_NE(exportItem, nullptr);
    // The directory has to live until the checks on the workbook are done, so it is a local of the
    // test and not of the callback.
    testing_support::TempDir dir;
    const std::string workbook = (dir / "plan5a.xlsx").string();
    std::vector<std::string> opened;
    // Replaces the opening of the finished workbook by a record of the address, so that no program
    // is started. Returning true reports success to the export.
    const auto previous = platform::setAddressOpener([&opened](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    dialogs.answerModal("ExcelExportDatei", [&workbook](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(workbook));
        return static_cast<int>(QDialog::Accepted);
    });
    exportItem->trigger();
    // Put back straight after the export, because the replacement refers to the local vector
    // opened and must not be called once the test has ended.
    platform::setAddressOpener(previous);
    ASSERT_TRUE(std::filesystem::exists(workbook)) << dialogs.transcript();
    EXPECT_GT(std::filesystem::file_size(workbook), 0u);
    EXPECT_EQ(opened.size(), 1u);
}

// The plan popup opens by code only, yet its keys belong to the window: F4 opens the table of
// the class with all its teachers.
TEST_F(MainPlanWindowTest, ThePopupKeysWorkWithoutOpeningThePopup)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    // Looks through the top-level windows for a visible table. The check that there is none
    // beforehand makes sure that the table found later was opened by F4.
    auto shownTable = [] () -> TPlanTabForm* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TPlanTabForm*>(w); t && t->isVisible())
                return t;
        return nullptr;
    };
    ASSERT_EQ(shownTable(), nullptr);
    // The window itself carries the popup's keyed items, so that Qt routes their keys while the
    // popup is closed.
    auto keyed = [this](const QKeySequence& key) -> QAction* {
        // Only the actions added to the window itself are searched, not those of its children: an
        // action that merely sits in the closed popup would not be found here.
        for (QAction* a : window->actions())
            if (a->shortcut() == key)
                return a;
        return nullptr;
    };
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_Home),
                                    QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::SHIFT | Qt::Key_F3),
                                    QKeySequence(Qt::CTRL | Qt::Key_F3)})
        EXPECT_NE(keyed(key), nullptr) << key.toString().toStdString();
    QAction* f4 = keyed(QKeySequence(Qt::Key_F4));
    ASSERT_NE(f4, nullptr);
    f4->trigger();
    TPlanTabForm* table = shownTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Model().Kind(), 4);
    EXPECT_TRUE(IsSetMember(mei, table->Model().Teachers()));
    EXPECT_TRUE(IsSetMember(sch, table->Model().Teachers()));
    table->close();
    // close() may only schedule the deletion of the table. With no event loop running, this call
    // carries out pending deferred deletions at once, so that no table outlives the plan it was
    // opened on.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// While a pool is open the window leaves the plan and the units to it: the editing buttons, the
// menus with their keys and the popup's editing items are off; closing gives all of it back.
// While a pool is open, a double click on a free slot of the teacher plan places the one pool
// unit of the shown class and teacher that is possible there; several are listed, none placed.
TEST_F(MainPlanWindowTest, ADoubleClickOnTheTeacherPlanPlacesTheOnePoolUnitPossibleThere)
{
    // The pool is a local object made known in two places, the pool engine and the view services.
    // Both are taken back at the end of the test, before the object is destroyed.
    Tpool pool;
    InstallPoolEngine(&pool);
    viewServices().pool = &pool;
    window->OpenPlansOf(1, static_cast<int>(k5a));
    ASSERT_EQ(window->lplan1->KLR(), mei);
    // Turns the unit numbers into a set and builds the pool from it with the rules of the current
    // program state. The ASSERT leaves only the lambda, so on failure the test runs on without an
    // open pool.
    auto openPool = [&](std::initializer_list<int> members) {
        TAuswahlMenge units;
        for (const int u : members)
            IncludeSetMember(static_cast<std::size_t>(u), units);
        bool problems = false;
        ASSERT_TRUE(pool.BuildPool(plan(), units, problems, 0, 2, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    };

    // Two units are in the pool, but only maMei5a belongs to both the shown class 5a and the shown
    // teacher Mei. That leaves one candidate for the free slot, and it is placed without asking.
    openPool({maMei5a, deSch5a});
    const int free = slot(2, 3);
    testing_support::doubleClickSlot(*window->lplan1, free);
    EXPECT_EQ(teacherEntry(mei, free), maMei5a);
    EXPECT_EQ(classEntry(k5a, free), maMei5a);
    // A slot Mei already teaches at is left alone.
    testing_support::doubleClickSlot(*window->lplan1, slot(1, 2));
    EXPECT_EQ(teacherEntry(mei, slot(1, 2)), maMei5a);
    ASSERT_TRUE(pool.ClosePool());

    // A second open unit of Mei in 5a: both are listed in their order, and nothing is placed.
    const auto deMei5a = static_cast<int>(cp.unit(mei, k5a, de, 1));
    ReorderUnitsByCoupling(plan());
    // maMei5a has two hours, and both are placed by now, one by the fixture and one by the double
    // click. Taking the second back leaves one hour open, so that the unit is a candidate again,
    // and also frees the slot.
    RemoveLessonAtSlot(plan(), static_cast<std::size_t>(maMei5a), static_cast<std::size_t>(free));
    ASSERT_EQ(teacherEntry(mei, free), 0);
    openPool({maMei5a, deMei5a});
    // The expected text is built with the same FormatUnitText the lines are compared against,
    // numbered from 1 in the order of the units. An exact match shows that both were listed and
    // neither was left out.
    dialogs.answer(platform::Button::Ok, "Auswahl noch nicht implementiert\r1:" + FormatUnitText(plan(), maMei5a) +
                                             "\r2:" + FormatUnitText(plan(), deMei5a) + "\r\r");
    testing_support::doubleClickSlot(*window->lplan1, free);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(teacherEntry(mei, free), 0);
    ASSERT_TRUE(pool.ClosePool());
    viewServices().pool = nullptr;
    InstallPoolEngine(nullptr);
}

TEST_F(MainPlanWindowTest, AnOpenPoolSwitchesOffTheEditingControlsMenusKeysAndPopupItems)
{
    window->OpenPlansOf(1, static_cast<int>(k5a));
    QMenuBar* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    auto barEntry = [bar](const char* caption) -> QAction* {
        for (QAction* a : bar->actions())
            if (a->text() == QString::fromUtf8(caption))
                return a;
        return nullptr;
    };
    // Searches the top level of the popup only, so the captions listed below have to stand there
    // and not in a submenu.
    auto popupItem = [this](const char* caption) -> QAction* {
        for (QAction* a : window->HPPopupMenu->actions())
            if (a->text() == QString::fromUtf8(caption))
                return a;
        return nullptr;
    };
    // Qt routes a key to an action only while it is enabled and visible.
    auto keyWorks = [this](const QKeySequence& key) {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->shortcuts().contains(key) && a->isEnabled() && a->isVisible())
                return true;
        return false;
    };
    const std::vector<std::pair<const char*, QPushButton*>> buttons = {
        {"StapelBtn", window->StapelBtn},       {"SpeedButton7", window->SpeedButton7},
        {"hpautopoolbtn", window->hpautopoolbtn}, {"PlaneditorBtn", window->PlaneditorBtn},
        {"BitBtn5", window->BitBtn5},           {"BitBtn6", window->BitBtn6},
        {"BitBtn7", window->BitBtn7},           {"BitBtn8", window->BitBtn8},
        {"SpeedButton1", window->SpeedButton1}, {"SpeedButton2", window->SpeedButton2},
        {"SpeedButton3", window->SpeedButton3}, {"einftauschbtn", window->einftauschbtn}};
    const char* const menus[] = {"L\u00F6schen", "Sperren", "Fixieren", "Raum \u00E4ndern",
                                 "Aktive Unterrichtseinheit", "Stapelbetrieb aktivieren"};
    const char* const hidden[] = {"Aktive Stunde l\u00F6schen", "Aktive Stunde fixieren", "Aktuelle Stunde sperren",
                                  "Raum \u00E4ndern", "Unterrichtseinheit editieren", "Einfache Vertauschung",
                                  "Verschiebungsvorschlag", "Planverbesserungen"};
    const QKeySequence keys[] = {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Insert),
                                 QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_U),
                                 QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::SHIFT | Qt::Key_F3),
                                 QKeySequence(Qt::CTRL | Qt::Key_F3)};
    // What stays: the views, the test criteria, the index card and the searches of other kinds.
    const char* const kept[] = {"Karteikarte", "Q-Tausch suchen", "Zeitw\u00FCnsche der Unterrichtseinheit bearbeiten"};

    // The open state comes first, so that the second round shows that closing brings back what the
    // first switched off.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "pool open" : "pool closed");
        // The message goes straight to the window, so no real pool is needed. The 1 says that it
        // is about the pool state, and the value after it is 1 for open and 0 for closed.
        FormMessage message{MsgPoolZustand, 1, open ? 1 : 0, 0};
        window->formMessage(message);
        // Opening the popup updates the unit items; the pool's menus stay off all the same.
        emit window->HPPopupMenu->aboutToShow();
        for (const auto& [name, button] : buttons)
            EXPECT_EQ(button->isEnabled(), !open) << name;
        // This button works the other way round: it is usable only while a pool is open.
        EXPECT_EQ(window->hppoolausbtn->isEnabled(), open);
        for (const char* caption : menus) {
            QAction* entry = barEntry(caption);
            ASSERT_NE(entry, nullptr) << caption;
            EXPECT_EQ(entry->isEnabled(), !open) << caption;
        }
        for (const char* caption : hidden) {
            QAction* item = popupItem(caption);
            ASSERT_NE(item, nullptr) << caption;
            EXPECT_EQ(item->isVisible(), !open) << caption;
        }
        for (const QKeySequence& key : keys)
            EXPECT_EQ(keyWorks(key), !open) << key.toString().toStdString();
        for (const char* caption : kept) {
            QAction* item = popupItem(caption);
            ASSERT_NE(item, nullptr) << caption;
            EXPECT_TRUE(item->isVisible()) << caption;
        }
        EXPECT_TRUE(barEntry("Anzeige")->isEnabled());
        EXPECT_TRUE(window->MoeglBtn->isEnabled());
    }
    // The message with another first parameter is not about the pool state: nothing changes.
    FormMessage other{MsgPoolZustand, 2, 1, 0};
    // The window was last told that the pool is closed. This message has 1 for open in the next
    // place but 2 in the first, so the button must stay enabled.
    window->formMessage(other);
    EXPECT_TRUE(window->StapelBtn->isEnabled());
}
