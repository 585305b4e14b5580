/*
 * Drives the writer panel in its two host windows: the main plan window on a small built plan and
 * the collective plan on an example plan file. A test opens the panel at a cell, fills its entry
 * row, clicks the run column and then compares the plan's units and slots with what was typed.
 * Questions come up inside those calls, so their answers are queued beforehand. The hosts may
 * close or refill the panel, which is why later checks read it through the window's Planeditor
 * again. Both fixtures share the global program state and point it at their own plan while a test
 * runs.
 */
#include "plannerui/planner_state.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_collective_plan.h"
#include "plannerui/qt_writer_panel.h"

#include "basedata/coupling_name_logic.h"
#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"
#include "planviews/view_services.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_info_window.h"
#include "planviews/qt_interactive_plan_grid.h"

#include "placement/place_unit.h"
#include "placement/placement_services.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "plannerui/collective_plan_model.h"
#include "coupled_plan_fixture.h"
#include "support/plan_drops.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "platform/form_registry.h"
#include "platform/qt_text.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace korva;
using platform::Button;
using testing_support::CoupledPlan;
using testing_support::clickSlot;
using testing_support::ScriptedDialogs;
namespace fs = std::filesystem;

namespace {

// Lets queued events run before the next check. Objects waiting for a deferred delete are not
// necessarily gone after it; the collective plan fixture flushes those separately.
void settle() { QApplication::processEvents(); }

// A small school in the main plan window: Mei teaches maths in 5a, placed on Monday 2nd.
class MainPlanPanelTest : public ::testing::Test {
protected:
    MainPlanPanelTest()
    {
        // The global state is emptied before the plan is built, so nothing from an earlier test
        // reaches the placement or the window.
        ResetProgramState();
        ResetPlacementServices();
        ResetViewServices();
        ResetPlannerState();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        k5a = cp.klasse("5a");
        ma = cp.subject("Ma");
        de = cp.subject("De");
        maMei5a = cp.unit(mei, k5a, ma, 2);
        programState().AktuellerPlan = &plan();
        // Placed before the window exists, so the window shows the lesson from the start. The 1
        // after the class number is the kind "class", as in OpenPlansOf. A constructor cannot use
        // ASSERT, which returns a value-less result, hence EXPECT.
        EXPECT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, static_cast<std::int32_t>(maMei5a),
                              static_cast<std::uint8_t>(slot(1, 2)), true, 1, programState().Settings));
        // Empties the ring so that the setup does not count as a step the user could undo.
        ClearUndoRing();
        window = std::make_unique<THauptplan>(nullptr, plan());
        window->resize(1200, 600);
        window->OpenPlansOf(1, static_cast<int>(k5a));
        settle();
    }
    ~MainPlanPanelTest() override
    {
        // The window works on cp's plan and on the global services, so it has to go before any of
        // them is reset; the plan itself ends last, with the members.
        window.reset();
        ResetDistributionServices();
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
    // Clicks the cell first, because the panel opens at the current one. The button is a toggle,
    // so the panel must be closed on entry or the click would shut it. The reference holds only
    // until the panel is closed or replaced.
    TWriterPanel& openPanelAt(int s)
    {
        clickSlot(*window->kplan1, s);
        settle();
        window->PlaneditorBtn->click();
        settle();
        EXPECT_NE(window->Planeditor, nullptr);
        return *window->Planeditor;
    }

    CoupledPlan cp;
    ScriptedDialogs dialogs;
    std::size_t mei = 0, sch = 0, k5a = 0, ma = 0, de = 0, maMei5a = 0;
    std::unique_ptr<THauptplan> window;
};

// Checks what the panel takes over from the cell: kind 1 with the class number, the slot, the
// lesson found there and the class preset in the entry row.
TEST_F(MainPlanPanelTest, PanelOpensBelowTheClickedCellAndListsItsLesson)
{
    TWriterPanel& panel = openPanelAt(slot(1, 2));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.cell().kind, 1);
    EXPECT_EQ(panel.cell().entity, k5a);
    EXPECT_EQ(panel.cell().slot, static_cast<std::size_t>(slot(1, 2)));
    EXPECT_EQ(window->PlaneditorBtn->text(), QStringLiteral("-"));
    EXPECT_TRUE(panel.infoLabel()->text().endsWith(QStringLiteral("5a")));
    ASSERT_EQ(panel.listedCount(), 1);
    // Listed lessons start at kFirstListedRow, while kEntryRow takes the new entry. In both,
    // column 1 is the teacher; the entry row has the class in 0, the subject in 2, the room in 3
    // and the hours in 4.
    EXPECT_EQ(panel.grid()->item(TWriterPanel::kFirstListedRow, 1)->text(), QStringLiteral("Mei"));
    EXPECT_EQ(panel.grid()->item(TWriterPanel::kEntryRow, 0)->text(), QStringLiteral("5a")) << "the class is preset";
    // Its top edge lies on the cell's lower edge, in the window.
    const GridRect cell = window->kplan1->CellRect(window->kplan1->Col(), window->kplan1->Row());
    // The cell rectangle is in the coordinates of the grid's viewport but the panel's position is
    // relative to the window, so the lower left corner is mapped before comparing.
    EXPECT_EQ(panel.pos(), window->kplan1->viewport()->mapTo(window.get(), QPoint(cell.left, cell.bottom)));

    // A click on another cell takes the panel along.
    clickSlot(*window->kplan1, slot(2, 3));
    settle();
    // The pointer is read again rather than the old reference, since following the click may
    // replace the panel. Nothing is placed on Tuesday 3rd, so it lists no lesson.
    ASSERT_NE(window->Planeditor, nullptr);
    EXPECT_EQ(window->Planeditor->cell().slot, static_cast<std::size_t>(slot(2, 3)));
    EXPECT_EQ(window->Planeditor->listedCount(), 0);
}

// Typing more hours than an existing unit wants raises that unit instead of creating a second one:
// Mei's maths in 5a goes from 2 to 3.
TEST_F(MainPlanPanelTest, TypedEntryWithMoreHoursAdjustsTheWantedHours)
{
    // Monday 3rd is free for both Mei and 5a; their only lesson is on Monday 2nd.
    TWriterPanel& panel = openPanelAt(slot(1, 3));
    panel.SetCellText(TWriterPanel::kEntryRow, 1, "Mei");
    panel.SetCellText(TWriterPanel::kEntryRow, 2, "Ma");
    // Class, teacher and subject now name a known unit, so the panel has filled in its hours by
    // itself.
    EXPECT_EQ(panel.grid()->item(TWriterPanel::kEntryRow, 4)->text(), QStringLiteral("2")) << "the unit's hours";
    panel.SetCellText(TWriterPanel::kEntryRow, 4, "3");
    // The answer is tied to the beginning of the message; the new value further on is checked
    // through the transcript.
    dialogs.answer(Button::Ok, "Die Soll-Stundenzahl wurde f\xFCr  ");
    panel.GridClick(TWriterPanel::kEntryRow, TWriterPanel::kRunColumn);
    settle();
    EXPECT_NE(dialogs.transcript().find(" angepasst: neuer Wert 3"), std::string::npos);
    EXPECT_EQ(plan().unit(maMei5a)->Wochenstunden, 3);
    // The slot holds the old unit number, which shows that the lesson was added to the existing
    // unit.
    EXPECT_EQ(GetTeacherUnitAt(plan(), mei, static_cast<std::size_t>(slot(1, 3))), static_cast<int>(maMei5a));
    // The change refilled the panel at its cell: the lesson is listed now.
    ASSERT_NE(window->Planeditor, nullptr);
    EXPECT_EQ(window->Planeditor->listedCount(), 1);
}

// A new unit against a teacher's ban is created only when the user says so.
TEST_F(MainPlanPanelTest, ANewUnitAgainstABanAsksFirst)
{
    // Only the bit for the plan editor is set, so the question can come from no other place that
    // checks wishes.
    programState().Settings.LWuenschePruefen0 = kWishCheckPlanEditor;
    // The full name differs from the short name, so the message below shows which of the two is
    // used: the wish is written for "Sch" but the question names "Schulz".
    plan().Lehrer[sch]->Name = "Schulz";
    AppendWishLine(plan(), "#K,-2,Sch,De,5a");
    ASSERT_EQ(WunschZahl(), 1u);
    const std::size_t s = static_cast<std::size_t>(slot(1, 3));
    // Counted before the loop, so both rounds are measured against the same start.
    const std::size_t units = plan().EinheitenZahl;
    const struct {
        Button answer;
        bool created;
    } cases[] = {{Button::No, false}, {Button::Yes, true}};
    // No comes first because it leaves the plan as it was, and the second round can make the same
    // entry. After a Yes the unit would exist and a repeat would not create it.
    for (const auto& c : cases) {
        TWriterPanel& panel = openPanelAt(slot(1, 3));
        panel.SetCellText(TWriterPanel::kEntryRow, 1, "Sch");
        panel.SetCellText(TWriterPanel::kEntryRow, 2, "De");
        // A part of the message is enough to match an answer; the full wording, with the level -2
        // from the wish line, is compared afterwards.
        dialogs.answer(c.answer, "widerspricht einem Wunsch");
        panel.GridClick(TWriterPanel::kEntryRow, TWriterPanel::kRunColumn);
        settle();
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().back().text,
                  "<5a | De> widerspricht einem Wunsch von Schulz der Stufe -2\rDennoch die Einheit anlegen?");
        // The fixture has one unit, so the count stays 1 after No and becomes 2 after Yes.
        EXPECT_EQ(plan().EinheitenZahl, c.created ? units + 1 : units);
        EXPECT_EQ(GetTeacherUnitAt(plan(), sch, s) > 0, c.created);
        window->PlaneditorBtn->click(); // closed, to be opened afresh at the cell
        settle();
    }
}

// A refused name must not stay in the cell, or running the entry would go on with a teacher the
// plan does not have.
TEST_F(MainPlanPanelTest, UnknownNameAnsweredNoLeavesTheEntryIncomplete)
{
    TWriterPanel& panel = openPanelAt(slot(1, 3));
    // The question is asked while the cell text is being set, so its answer is queued before
    // SetCellText.
    dialogs.answer(Button::No, "Die Lehrkraft Xy existiert noch nicht. Soll sie neu angelegt werden?");
    panel.SetCellText(TWriterPanel::kEntryRow, 1, "Xy");
    EXPECT_TRUE(panel.grid()->item(TWriterPanel::kEntryRow, 1)->text().isEmpty());
    // Still just Mei and Sch.
    EXPECT_EQ(plan().LehrerZahl, 2u);
    // Only the preset class is left in the entry row, so running it ends in the message about an
    // incomplete unit.
    dialogs.answer(Button::Ok, "Unvollst\xE4ndige Eingabe der Einheit.");
    panel.GridClick(TWriterPanel::kEntryRow, TWriterPanel::kRunColumn);
}

TEST_F(MainPlanPanelTest, DeleteKeyEmptiesTheCellAndRoomsCannotBePickedWithoutRooms)
{
    TWriterPanel& panel = openPanelAt(slot(1, 3));
    panel.SetCellText(TWriterPanel::kEntryRow, 1, "Mei");
    panel.grid()->setCurrentCell(TWriterPanel::kEntryRow, 1);
    // Only the release is sent, since the panel empties the cell on the release of the key and not
    // on the press.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(panel.grid(), &release);
    EXPECT_TRUE(panel.grid()->item(TWriterPanel::kEntryRow, 1)->text().isEmpty());
    // Besides its text the cell keeps a number under Qt::UserRole. Both have to be cleared
    // together, otherwise a cell that looks empty would still stand for Mei.
    EXPECT_EQ(panel.grid()->item(TWriterPanel::kEntryRow, 1)->data(Qt::UserRole).toInt(), 0);

    // The fixture creates no room, so a double click in the room column has nothing to offer and
    // only gives this message.
    dialogs.answer(Button::Ok, "Es exisitiert noch kein Raum.\rDie Auswahl durch Doppelklick ist nicht m\xF6glich.");
    panel.GridDblClick(TWriterPanel::kEntryRow, 3);
}

// Couples a new German unit with just two of three maths lessons. The maths unit is split for
// this: the ticked hours stay with it and join the coupling, the remaining hour goes to a copy
// with a new subject.
TEST_F(MainPlanPanelTest, CouplingForChosenHoursSplitsTheLessonThroughTheChoices)
{
    // Three wanted hours match the three lessons: Monday 2nd from the fixture, then Tuesday and
    // Wednesday 2nd placed here.
    plan().unit(maMei5a)->Wochenstunden = 3;
    for (int s : {slot(2, 2), slot(3, 2)})
        ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, static_cast<std::int32_t>(maMei5a),
                              static_cast<std::uint8_t>(s), true, 1, programState().Settings));
    ClearUndoRing();
    // The cell already holds the maths lesson of 5a, so running a different entry there shows
    // choices instead of placing at once.
    TWriterPanel& panel = openPanelAt(slot(1, 2));
    panel.SetCellText(TWriterPanel::kEntryRow, 1, "Sch");
    panel.SetCellText(TWriterPanel::kEntryRow, 2, "De");
    // Two hours against three existing lessons, so the user has to say which two are meant.
    panel.SetCellText(TWriterPanel::kEntryRow, 4, "2");
    panel.GridClick(TWriterPanel::kEntryRow, TWriterPanel::kRunColumn);
    ASSERT_TRUE(panel.choicesShown());
    EXPECT_EQ(panel.choiceMode(), writer_panel::kChoiceNewUnit);
    // This choice opens the list of hours, with one line for each of the three maths lessons.
    panel.ChoiceClick(1);
    ASSERT_TRUE(panel.hourListShown());
    ASSERT_EQ(panel.hourList()->count(), 3);
    panel.TickHour(0, true);
    panel.TickHour(2, true);
    // Under this name the callback receives the dialog's logic, not a widget. It commits the
    // coupling name K1 and answers with abort if the logic refuses it.
    dialogs.answerModal("Tneukop", [](void* window) {
        auto& logic = *static_cast<TneukopLogic*>(window);
        return logic.commit("K1") ? TneukopLogic::kOk : TneukopLogic::kAbort;
    });
    dialogs.answer(Button::Ok, "Es wurden 1 F\xE4" "cher zum Aufteilen der bestehenden U-Einheit neu angelegt.");
    // Both dialogs come up inside this call, so their answers were queued above.
    panel.ExecuteChoice();
    settle();

    // The split-off hour needs a subject of its own, named after the old one with a 0 added: Ma
    // becomes Ma0.
    const std::size_t ma0 = FindEntityByShortName(plan(), EntityKind::Subjects, "Ma0");
    ASSERT_NE(ma0, 0u);
    const std::size_t kept = FindNextLessonUnit(plan(), mei, k5a, ma, 1);
    const std::size_t copy = FindNextLessonUnit(plan(), mei, k5a, ma0, 1);
    const std::size_t entry = FindNextLessonUnit(plan(), sch, k5a, de, 1);
    // The product is 0 as soon as one of the three units was not found, so a single check covers
    // them all.
    ASSERT_NE(kept * copy * entry, 0u);
    // The three hours are shared out as 2 for the kept unit and 1 for the copy, so none is lost.
    EXPECT_EQ(plan().unit(kept)->Wochenstunden, 2);
    EXPECT_EQ(plan().unit(copy)->Wochenstunden, 1);
    EXPECT_TRUE(AreInSameCoupling(plan(), kept, entry));
    // Tuesday now belongs to the copy, while Sch teaches the new unit on the ticked Wednesday.
    EXPECT_EQ(GetTeacherUnitAt(plan(), mei, static_cast<std::size_t>(slot(2, 2))), static_cast<int>(copy));
    EXPECT_EQ(GetTeacherUnitAt(plan(), sch, static_cast<std::size_t>(slot(3, 2))), static_cast<int>(entry));
    ASSERT_NE(window->Planeditor, nullptr);
    EXPECT_FALSE(window->Planeditor->choicesShown());
    EXPECT_EQ(window->Planeditor->listedCount(), 2) << "the refilled panel lists both teachers of the coupling";
}

// "Ausführen" ends with the plan check: what it finds and mends is listed in the info window,
// also when no choice was taken.
TEST_F(MainPlanPanelTest, AusfuehrenEndsWithThePlanCheckAndItsProblemList)
{
    // Sch's German at the cell of the maths lesson brings up the choices, but the test picks none
    // of them.
    TWriterPanel& panel = openPanelAt(slot(1, 2));
    panel.SetCellText(TWriterPanel::kEntryRow, 1, "Sch");
    panel.SetCellText(TWriterPanel::kEntryRow, 2, "De");
    panel.GridClick(TWriterPanel::kEntryRow, TWriterPanel::kRunColumn);
    ASSERT_TRUE(panel.choicesShown());
    // A lesson in the class plan that its teacher's plan lacks.
    const auto stray = static_cast<std::size_t>(slot(5, 5));
    // A lesson is stored twice, in the plan of the class and in that of the teacher. Writing only
    // one side makes the mismatch the check has to find.
    plan().Klassen[k5a]->Plan[stray] = static_cast<std::int32_t>(maMei5a);
    std::vector<std::string> listed;
    // The lines are copied out inside the callback, because the window need not exist after it
    // returns.
    dialogs.answerModal("TInfoForm", [&listed](void* window) {
        listed = static_cast<TInfoForm*>(window)->Lines();
        return static_cast<int>(TInfoForm::ResultOk);
    });
    panel.ExecuteChoice();
    settle();
    // Also proves that the info window appeared, since its answer would still be pending
    // otherwise.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(listed.empty());
    // Both plans only have to agree: the check may take the lesson out of the class plan or add it
    // to the teacher's, and either counts as mended.
    EXPECT_EQ(plan().Klassen[k5a]->Plan[stray] == static_cast<std::int32_t>(maMei5a),
              plan().Lehrer[mei]->Plan[stray] == static_cast<std::int32_t>(maMei5a))
        << "the check mended the plans";
    ASSERT_NE(window->Planeditor, nullptr);
    EXPECT_FALSE(window->Planeditor->choicesShown());

    // A sound plan shows no list.
    window->PlaneditorBtn->click(); // closed, to be opened afresh at the cell
    settle();
    // A new reference, because the panel from before was closed.
    TWriterPanel& again = openPanelAt(slot(1, 2));
    again.SetCellText(TWriterPanel::kEntryRow, 1, "Sch");
    again.SetCellText(TWriterPanel::kEntryRow, 2, "De");
    again.GridClick(TWriterPanel::kEntryRow, TWriterPanel::kRunColumn);
    ASSERT_TRUE(again.choicesShown());
    // Modal windows are counted before the run; an equal number after it means that no problem
    // list came up.
    const std::size_t windows = dialogs.modals().size();
    again.ExecuteChoice();
    settle();
    EXPECT_EQ(dialogs.modals().size(), windows);
}

// The panel can end in two ways, by a notice that the plan data changed or by its own close
// button. In both cases the host's pointer must become null.
TEST_F(MainPlanPanelTest, ReloadingThePlanAndClosingCloseThePanel)
{
    openPanelAt(slot(1, 2));
    NotifyPlanDataChanged(1); // what the main window sends before it reloads the plan
    settle();
    EXPECT_EQ(window->Planeditor, nullptr);
    // The button's sign follows the panel: "-" while it is open, "+" once it is closed.
    EXPECT_EQ(window->PlaneditorBtn->text(), QStringLiteral("+"));

    TWriterPanel& panel = openPanelAt(slot(1, 2));
    panel.CloseClick(); // posted to the owner
    // Delivers the posted message now, so that the owner has closed the panel before the pointer
    // is read.
    platform::deliverPostedFormMessages();
    settle();
    EXPECT_EQ(window->Planeditor, nullptr);
}

// The example school in the collective plan, every class shown with its teachers.
const fs::path kWriterPanelExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Loads the example plan from disk and opens the collective plan with every class selected. The
// collective window is held as a plain pointer and closed through the program's own access
// function, not deleted here.
class CollectivePlanPanelTest : public ::testing::Test {
protected:
    CollectivePlanPanelTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        // The plan lives on the heap and the global state only borrows it, so the destructor
        // clears the global pointer before the plan ends.
        plan = std::make_unique<tdaten2>();
        EXPECT_TRUE(ReadPlanFile(*plan, kWriterPanelExamplePlan, nullptr));
        programState().AktuellerPlan = plan.get();
        // The settings file is created in the temporary directory, so whatever the window saves
        // stays within the test.
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
        // No main window exists here, so its left edge and width are set by hand before the
        // collective plan opens.
        programState().MainWindowLeft = 0;
        programState().MainWindowWidth = 1600;
        window = OpenCollectivePlan(*plan);
        settle();
        // Kind 1 selects the classes; the test for adjusted hours switches to kind 2, the
        // teachers.
        window->SelectAll(1, true);
        settle();
    }
    ~CollectivePlanPanelTest() override
    {
        // The window is asked for again instead of using the member, so one that is already closed
        // is skipped.
        if (TSammelplan* w = CollectivePlanWindow())
            w->close();
        // Closing may leave the window to a deferred delete. Flushing it here makes sure it is
        // gone before the settings file and the plan it uses are taken away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        programState().MainIniFile = nullptr;
        programState().MainWindowWidth = 0;
        programState().AktuellerPlan = nullptr;
        FreeUndoRing();
        ResetProgramState();
    }
    // The first cell of the given kind whose entry passes the test.
    bool findCell(int kind, bool (*wanted)(int entry), collective::TCellRef& found)
    {
        // Walks the grid row by row from 1 and stops at the first hit. Cells without a slot or
        // entity number are passed over, and found is written only when the result is true. The
        // test is a plain function pointer, so a lambda handed in cannot capture anything.
        TFarbGrid_dyn& g = *window->Tabelle;
        for (int r = 1; r < g.GetRowCount(); ++r)
            for (int c = 1; c < g.GetColCount(); ++c) {
                const collective::TCellRef ref = window->Model().GetCellRef(c, r);
                if (ref.kind == kind && ref.slot >= 1 && ref.entity >= 1 && wanted(ref.entry)) {
                    found = ref;
                    return true;
                }
            }
        return false;
    }
    // Setting the current cell from code is not a click, so the click handler is called directly
    // afterwards; it is what makes an open panel follow.
    void select(const collective::TCellRef& ref)
    {
        window->Tabelle->SetCurrentCell(ref.col, ref.row);
        window->TabelleClick();
        settle();
    }

    // The directory is declared before the settings file, so the file object is destroyed while
    // its directory still exists.
    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    std::unique_ptr<tdaten2> plan;
    TSammelplan* window = nullptr;
    ScriptedDialogs dialogs;
};

// Takes the panel through its life in the collective plan: opened at a lesson, moved to a free
// cell by a click, closed by the reload notice.
TEST_F(CollectivePlanPanelTest, PanelOpensAtAClassCellFollowsClicksAndClosesOnReload)
{
    collective::TCellRef lesson, free;
    // An entry above 0 is a unit, 0 is a free cell.
    ASSERT_TRUE(findCell(1, [](int e) { return e > 0; }, lesson));
    ASSERT_TRUE(findCell(1, [](int e) { return e == 0; }, free));
    select(lesson);
    window->EditorButton->click();
    settle();
    ASSERT_NE(window->Planeditor, nullptr);
    EXPECT_EQ(window->EditorButton->text(), QStringLiteral("-"));
    EXPECT_TRUE(window->Planeditor->isVisible());
    EXPECT_EQ(window->Planeditor->cell().kind, 1);
    EXPECT_EQ(window->Planeditor->cell().entity, static_cast<std::size_t>(lesson.entity));
    EXPECT_EQ(window->Planeditor->cell().slot, static_cast<std::size_t>(lesson.slot));
    // At least one rather than exactly one, since the example plan may have a coupling at this
    // cell, with several teachers listed.
    EXPECT_GE(window->Planeditor->listedCount(), 1);

    // The button is not pressed again; the panel is already open and has to move along with the
    // selection.
    select(free);
    ASSERT_NE(window->Planeditor, nullptr);
    EXPECT_EQ(window->Planeditor->cell().entity, static_cast<std::size_t>(free.entity));
    EXPECT_EQ(window->Planeditor->cell().slot, static_cast<std::size_t>(free.slot));
    EXPECT_EQ(window->Planeditor->listedCount(), 0);
    EXPECT_EQ(window->Planeditor->grid()->item(TWriterPanel::kEntryRow, 0)->text(),
              platform::toQString(plan->schoolClass(static_cast<std::size_t>(free.entity))->Kuerzel.str()))
        << "the class is preset";

    // The same notice as in the main plan window, and the same result is expected: no panel and a
    // "+" on the button.
    NotifyPlanDataChanged(1);
    settle();
    EXPECT_EQ(window->Planeditor, nullptr);
    EXPECT_EQ(window->EditorButton->text(), QStringLiteral("+"));
}

TEST_F(CollectivePlanPanelTest, TypedHoursAboveTheWantedHoursAreAdjusted)
{
    // A teacher's free cell and a unit of that teacher whose class is free there too.
    window->SelectAll(2, true);
    settle();
    collective::TCellRef free;
    std::size_t unit = 0;
    TFarbGrid_dyn& g = *window->Tabelle;
    // The check for unit == 0 stands in both loop heads because the break further in leaves only
    // the loop over the units.
    for (int r = 1; r < g.GetRowCount() && unit == 0; ++r)
        for (int c = 1; c < g.GetColCount() && unit == 0; ++c) {
            const collective::TCellRef ref = window->Model().GetCellRef(c, r);
            // Keeps only free cells of a teacher that stand for a real slot.
            if (ref.kind != 2 || ref.slot < 1 || ref.entity < 1 || ref.entry != 0)
                continue;
            for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
                const TEinheit& e = *plan->unit(u);
                // The unit must belong to that teacher and be uncoupled, not yet placed and no
                // pseudo unit, so that one entry changes just this unit.
                if (e.Lehrer != ref.entity || CouplingOfUnit(*plan, u) != 0 || e.Verplant != 0 || IsPseudoUnit(*plan, u))
                    continue;
                // The class has to be free at the slot as well, or running the entry would meet
                // another lesson there.
                if (GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(ref.slot), 1, e.Klasse) != 0)
                    continue;
                free = ref;
                unit = u;
                break;
            }
        }
    ASSERT_NE(unit, 0u);
    select(free);
    window->TogglePlanEditor();
    ASSERT_NE(window->Planeditor, nullptr);
    TWriterPanel& panel = *window->Planeditor;
    const TEinheit& e = *plan->unit(unit);
    // Copied before the run, because e refers to the live unit and would show the raised value
    // afterwards.
    const int wanted = e.Wochenstunden;
    // The teacher is not typed: the panel was opened at the teacher's cell and presets that
    // column. Class, subject and hours are enough to name the unit.
    panel.SetCellText(TWriterPanel::kEntryRow, 0, plan->schoolClass(e.Klasse)->Kuerzel.str());
    panel.SetCellText(TWriterPanel::kEntryRow, 2, plan->subject(e.Fach)->Kuerzel.str());
    // One hour above the wanted number is what triggers the adjustment: a unit wanting 2 hours is
    // entered with 3 and has to want 3 afterwards.
    panel.SetCellText(TWriterPanel::kEntryRow, 4, std::to_string(wanted + 1));
    dialogs.answer(Button::Ok, "angepasst: neuer Wert " + std::to_string(wanted + 1));
    panel.GridClick(TWriterPanel::kEntryRow, TWriterPanel::kRunColumn);
    settle();
    EXPECT_EQ(plan->unit(unit)->Wochenstunden, wanted + 1);
    // The lesson must stand at the chosen slot under the old unit number, so it was placed and no
    // second unit took its place.
    EXPECT_EQ(GetTeacherUnitAt(*plan, e.Lehrer, static_cast<std::size_t>(free.slot)), static_cast<int>(unit));
}

} // namespace
