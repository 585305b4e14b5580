/*
 * Sends interactive plan grids the mouse, key and drop events a user would cause, then checks the
 * plan, slot marks, colours and messages that follow. A class grid and a teacher grid share one
 * fixture plan, and a drag that would block in the event loop ends at once with a scripted drop.
 * Tests that expect a change to be undoable copy the plan first, undo one step and compare the
 * two. Dialog answers are queued before the action that asks for them, because the question comes
 * up inside that call. A recording pool shows when placing is handed over instead of done by the
 * grid.
 */
#include "qt_interactive_grid_fixture.h"

#include "coupled_plan_fixture.h"
#include "qt_gui_events.h"

#include "planviews/qt_plan_cursors.h"
#include "planviews/plan_grid_pool.h"
#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"

#include <QDrag>

#include <functional>
#include <string>
#include <vector>

using namespace korva;
using namespace testing_support;
using namespace testing_support::fixture;

namespace {

// A grid whose drags end at once with a drop on `target` (0: nowhere), as if the user had
// let go of the mouse there with the given keys held.
class DroppingGrid : public tstundenplan {
public:
    int target = 0;
    Qt::KeyboardModifiers keysAtDrop;
    // Counts the drags that really began, so a test can tell a lesson refused at the press or move
    // from one refused at the drop.
    int drags = 0;
    // Runs between the start of the drag and the drop (another window changing the plan).
    std::function<void()> beforeDrop;

protected:
    // Takes the place of the blocking drag loop. The drop names this grid as its source with kind
    // PlanGrid, so the grid sees its own lesson coming back. The proposed action is returned
    // whatever the drop did, so the result says nothing about success.
    Qt::DropAction RunDrag(QDrag&, Qt::DropAction action) override
    {
        ++drags;
        // Must run before the drop: the change has to fall after the grid accepted the drag and
        // before it handles the target.
        if (beforeDrop)
            beforeDrop();
        // Slots count from 1, which leaves 0 free to mean that no drop happens.
        if (target)
            dropOn(*this, target, this, PlanDragSourceKind::PlanGrid, keysAtDrop);
        return action;
    }
};

// Counts the plan messages and refreshes what the grids of a window would refresh.
class PlanMessageWindow : public platform::Form {
public:
    // Keeps plain pointers, so the grids must outlive the window. In the tests the window is a
    // local and the grids are fixture members, which gives that order.
    explicit PlanMessageWindow(std::vector<tstundenplan*> grids) : m_grids(std::move(grids)) {}
    void formMessage(platform::FormMessage& m) override
    {
        // Bits 0x81 are added to the refresh bits the sender passed, so each grid gets at least
        // those two. Without such a window on the receiving end the grids here are not refreshed
        // by plan messages.
        if (m.number == MsgPlaeneRefresh) {
            ++refreshes;
            for (tstundenplan* grid : m_grids)
                grid->UpdateView(m.wparam | 0x81);
        } else if (m.number == MsgSetzquelle) {
            // Keeps each announced source in order, so a test can check both the value and how
            // often it was sent.
            sources.push_back(m.lparam);
        }
    }
    int refreshes = 0;
    std::vector<std::int32_t> sources;

private:
    std::vector<tstundenplan*> m_grids;
};

// Both grids are attached to the same plan, so a change made through one can be looked for in the
// other. As members of the derived class they are destroyed before the plan that the base class
// owns.
class GridTest : public InteractiveGridTest {
protected:
    GridTest()
    {
        for (tstundenplan* g : {&classGrid, &teacherGrid}) {
            // The mouse tests turn slots into pixel positions, so the grids get a definite size
            // and are shown before any event is sent.
            g->resize(640, 400);
            g->show();
        }
        classGrid.AttachPlanData(plan.get(), plankind::Class, nullptr, nullptr, Class5a);
        // Bau teaches the sports unit that most placing tests use, so its lessons show up in this
        // grid.
        teacherGrid.AttachPlanData(plan.get(), plankind::Teacher, nullptr, nullptr, Bau);
    }

    // A press on one slot and a move to another starts the grid's own drag.
    void dragLesson(int from, int to, Qt::KeyboardModifiers keysAtStart = {}, Qt::KeyboardModifiers keysAtDrop = {})
    {
        // Target and drop keys have to be set before the mouse events: the drop happens inside the
        // move event, not at the release.
        classGrid.target = to;
        classGrid.keysAtDrop = keysAtDrop;
        const QPoint a = cellCentre(classGrid, from);
        const QPoint b = cellCentre(classGrid, to);
        sendMouse(classGrid.viewport(), QEvent::MouseButtonPress, a.x(), a.y(), Qt::LeftButton, Qt::LeftButton, keysAtStart);
        // A move has no button that caused it, hence NoButton, while the left button is reported
        // as held. The keys of the start go with press and move, and those of the drop reach the
        // grid through RunDrag.
        sendMouse(classGrid.viewport(), QEvent::MouseMove, b.x(), b.y(), Qt::NoButton, Qt::LeftButton, keysAtStart);
        // Ends the press also when the grid refused to start a drag, so no button stays down for
        // the next call.
        sendMouse(classGrid.viewport(), QEvent::MouseButtonRelease, b.x(), b.y(), Qt::LeftButton, Qt::NoButton, keysAtDrop);
    }

    DroppingGrid classGrid;
    DroppingGrid teacherGrid;
};

// One source given to Vsetzaendern and the text expected for it. The meaning of entry depends on
// kind: with 18, zero clears, -1 locks and lower numbers pick a special hour; with 6 it is a unit.
struct SourceTextCase {
    int kind;
    std::int32_t entry;
    std::string text;
};

} // namespace

TEST_F(GridTest, SourceTextNamesWhatTheNextPlacingPutsIn)
{
    // The highest valid special hour becomes 5. Entry -5 therefore reads Sonderstunden[5], while
    // -6 lies past the end and must give an empty text rather than another array element.
    plan->SonderstundenMax = 5;
    plan->Sonderstunden[5].Name = "Pr\xE4senz";
    const std::vector<SourceTextCase> cases{
        {18, 0, "l\xF6schen"},
        {18, -1, "sperren"},
        {18, -5, "Pr\xE4senz"},
        {18, -6, ""}, // beyond the highest special hour
        {sourcekind::Teacher, Sch, "Sch"},
        {3, R102, "R102"},
        {6, MaMei5a, FormatUnitText(*plan, MaMei5a)},
        {6, kNoSource, ""},
    };
    for (const SourceTextCase& c : cases) {
        classGrid.Vsetzaendern(c.kind, c.entry, 0);
        EXPECT_EQ(classGrid.SourceText(), c.text) << c.kind << " " << c.entry;
        // The source is kept as given even where it has no text, as with -6.
        EXPECT_EQ(classGrid.Source(), c.entry);
    }
}

TEST_F(GridTest, SourceMarksTheSlotsTheSlotTestAllows)
{
    // Source kind 6 with a unit makes the grid test each slot for that unit and keep the result as
    // a mark.
    classGrid.Vsetzaendern(6, SpBau5a, 0);
    const int free = slot(1, 4);
    // Marks from 20 to 29 grade an allowed slot and pick its background: mark 23, for example,
    // takes element 23 - 20 = 3 of the placement scale. Zero means tested and not allowed.
    EXPECT_GE(classGrid.SlotMark(free), 20);
    EXPECT_LE(classGrid.SlotMark(free), 29);
    const GridCell c = classGrid.CellOfSlot(free);
    EXPECT_EQ(classGrid.GetCellColors(c.col, c.row).background,
              programState().Colors.PlacementScale[static_cast<std::size_t>(classGrid.SlotMark(free) - 20)]);
    // The sports unit belongs to Bau, but its coupling also needs Sch, so a slot where Sch is busy
    // is refused for the whole coupling.
    EXPECT_EQ(classGrid.SlotMark(slot(1, 2)), 0) << "Sch teaches German there";
    EXPECT_EQ(classGrid.SlotMark(slot(4, 1)), 0) << "Sch has a consultation hour there";

    // Without a source the marks go back to -1, which differs from 0: no test was made.
    classGrid.Vsetzaendern(6, kNoSource, 0);
    for (int s = 1; s <= plan->SlotZahl; ++s)
        ASSERT_EQ(classGrid.SlotMark(s), -1) << s;
}

TEST_F(GridTest, DropFromTheSelectionPlacesTheCouplingAsOneAction)
{
    PlanMessageWindow window({&classGrid, &teacherGrid});
    const auto before = CopyOf(*plan);
    const QObject selection;
    // Same source and same free slot as in the tests that vary the kind of drag source, so
    // differences in outcome come from that kind.
    classGrid.Vsetzaendern(6, SpBau5a, 0);

    dropOn(classGrid, slot(1, 4), &selection, PlanDragSourceKind::SelectionGrid);

    // One drop must enter the coupling in both classes and for both teachers. The class and
    // teacher entries are compared by coupling, since each may hold a different unit of the ring.
    EXPECT_TRUE(IsUnitPlacedAt(*plan, SpBau5a, slot(1, 4)));
    EXPECT_TRUE(AreInSameCoupling(*plan, classEntry(Class5a, 1, 4), SpBau5a));
    EXPECT_TRUE(AreInSameCoupling(*plan, classEntry(Class5b, 1, 4), SpBau5a));
    EXPECT_TRUE(AreInSameCoupling(*plan, teacherEntry(Bau, 1, 4), SpBau5a));
    EXPECT_TRUE(AreInSameCoupling(*plan, teacherEntry(Sch, 1, 4), SpBau5a));
    // One of the two weekly hours was placed by the fixture, so the drop brings the counter from 1
    // to 2.
    EXPECT_EQ(plan->unit(SpBau5a)->Verplant, 2);
    EXPECT_GE(window.refreshes, 1);
    EXPECT_EQ(classGrid.tsakt, slot(1, 4));
    const GridCell c = teacherGrid.CellOfSlot(slot(1, 4));
    // The drop went to the class grid; the teacher grid learns of it through the window's refresh
    // message.
    EXPECT_EQ(teacherGrid.Entry(c.col, c.row).entry, SpBau5a) << "the teacher grid refreshed its entries";

    // A single undo step has to take back all four entries and the counters, otherwise the
    // comparison lists what is left.
    UndoLastStep(*plan, -1);
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
}

TEST_F(GridTest, RefusingToClearTheTargetChangesNothing)
{
    const auto before = CopyOf(*plan);
    const QObject selection;
    classGrid.Vsetzaendern(6, SpBau5a, 0);
    // Slot (1,3) is occupied, so the drop asks before clearing it. The answer No must end the
    // whole action, not just the clearing.
    dialogs.answer(platform::Button::No, "wirklich l\xF6schen");

    dropOn(classGrid, slot(1, 3), &selection, PlanDragSourceKind::SelectionGrid);

    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
}

TEST_F(GridTest, DropsFromOtherControlsAreIgnored)
{
    const auto before = CopyOf(*plan);
    const QObject stranger;
    classGrid.Vsetzaendern(6, SpBau5a, 0);
    // Unit and slot would be accepted from the selection grid; the kind Other alone makes the grid
    // ignore the drop.
    dropOn(classGrid, slot(1, 4), &stranger, PlanDragSourceKind::Other);
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
}

TEST_F(GridTest, PanelDropOfTheLastHourClearsTheSourceEverywhere)
{
    PlanMessageWindow window({&classGrid});
    const QObject panel;
    classGrid.Vsetzaendern(6, SpBau5a, 0);
    dropOn(classGrid, slot(1, 4), &panel, PlanDragSourceKind::Panel);
    // The drop places the second of two hours, so nothing is left to place and the source is
    // withdrawn by message. Comparing the whole list also catches a message sent twice.
    EXPECT_EQ(window.sources, std::vector<std::int32_t>{kNoSource});
}

// Expected outcome for the keys held at the drop. A row with refusedAsFull also needs a dialog
// answer, and its lesson stays where it was.
struct DragCase {
    const char* name;
    Qt::KeyboardModifiers keys;
    bool moved;
    bool refusedAsFull;
};

TEST_F(GridTest, DraggingALessonMovesOrCopiesItByTheKeysHeldAtTheDrop)
{
    // Mathematics in 5a has all four hours placed, so a copy is refused.
    const std::vector<DragCase> cases{
        {"plain", {}, true, false},
        {"ctrl", Qt::ControlModifier, false, true},
        {"ctrl+alt", Qt::ControlModifier | Qt::AltModifier, true, false},
    };
    const int from = slot(1, 1), to = slot(1, 5);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied anew for each case, because each one must end with the plan it started from, by
        // undo after a move or by refusal after a copy.
        const auto before = CopyOf(*plan);
        if (c.refusedAsFull)
            dialogs.answer(platform::Button::Ok, "vollst\xE4ndig verplant");
        dragLesson(from, to, {}, c.keys);
        EXPECT_EQ(classGrid.drags, 1);
        // The grid is shared by the cases, so its count is reset to let each expect exactly one
        // drag.
        classGrid.drags = 0;
        // The start slot keeps the lesson exactly when nothing was moved, and the target holds it
        // exactly when something was. Ctrl alone asks for a copy; with Alt added it is a move
        // again.
        EXPECT_EQ(classEntry(Class5a, 1, 1) == MaMei5a, !c.moved);
        EXPECT_EQ(classEntry(Class5a, 1, 5) == MaMei5a, c.moved);
        EXPECT_EQ(teacherEntry(Mei, 1, 5) == MaMei5a, c.moved);
        EXPECT_EQ(classGrid.DragMode(), 0);
        if (c.moved) {
            // Taking the lesson out and putting it in are one action.
            UndoLastStep(*plan, -1);
            // No message window exists in this test, so the grid must be told to read its entries
            // again before the next case presses on the same slot.
            classGrid.UpdateView(refresh::Everything);
        }
        EXPECT_EQ(PlanDifferences(*before, *plan), "");
    }
}

TEST_F(GridTest, AFixedLessonIsNotDragged)
{
    FixClassLessonAtSlot(*plan, Class5a, slot(1, 1));
    dialogs.answer(platform::Button::Ok, "Die Stunde ist fixiert");
    dragLesson(slot(1, 1), slot(1, 5));
    // The refusal comes before RunDrag, so the message appears and no drag is counted.
    EXPECT_EQ(classGrid.drags, 0);
    EXPECT_EQ(classEntry(Class5a, 1, 1), MaMei5a);
}

TEST_F(GridTest, ALessonFixedWhileDraggedStaysWhereItWasAndIsNotPlacedTwice)
{
    std::unique_ptr<tdaten2> before;
    // The lesson is still free when the drag starts and gets fixed on the way. The copy is taken
    // after the fixing, so that the fixing itself does not count as a difference.
    classGrid.beforeDrop = [&] {
        FixClassLessonAtSlot(*plan, Class5a, slot(1, 1));
        before = CopyOf(*plan);
    };
    dialogs.answer(platform::Button::Ok, "fixiert");
    dragLesson(slot(1, 1), slot(1, 5));
    // The function refers to locals of this test, while the grid lives on until the fixture is
    // torn down.
    classGrid.beforeDrop = nullptr;
    // Proves that the refusal came at the drop; without a started drag the checks below would hold
    // for the wrong reason.
    ASSERT_EQ(classGrid.drags, 1);
    ASSERT_TRUE(before);
    EXPECT_EQ(classEntry(Class5a, 1, 1), MaMei5a);
    EXPECT_NE(classEntry(Class5a, 1, 5), MaMei5a);
    EXPECT_NE(teacherEntry(Mei, 1, 5), MaMei5a);
    EXPECT_EQ(SlotDifferences(*before, *plan), "");
}

// One way to delete a lesson. The answer None also tells the loop to queue no reply and to expect
// no message.
struct DeleteCase {
    const char* name;
    bool withoutQuestion;
    platform::Button answer; // None: no question
    bool deleted;
};

TEST_F(GridTest, DeletingTheSelectedLessonAsksUnlessToldNot)
{
    const std::vector<DeleteCase> cases{
        {"refused", false, platform::Button::No, false},
        {"confirmed", false, platform::Button::Yes, true},
        {"without question", true, platform::Button::None, true},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = CopyOf(*plan);
        // Selects the slot directly instead of by mouse, and does so in each round, as deleting
        // acts on the current slot.
        classGrid.tsakt = static_cast<std::uint8_t>(slot(2, 3));
        if (c.answer != platform::Button::None)
            dialogs.answer(c.answer, "wirklich l\xF6schen ?");
        // Messages pile up over the cases, so each case compares the count with the one taken just
        // before its own call.
        const std::size_t asked = dialogs.messages().size();
        classGrid.DeleteSelectedLesson(c.withoutQuestion);
        EXPECT_EQ(dialogs.messages().size() - asked, c.answer == platform::Button::None ? 0u : 1u);
        EXPECT_EQ(classEntry(Class5a, 2, 3) == 0, c.deleted);
        if (c.deleted)
            UndoLastStep(*plan, -1);
        EXPECT_EQ(PlanDifferences(*before, *plan), "");
    }
}

TEST_F(GridTest, ShiftDeleteAndShiftInsertActWithoutQuestion)
{
    const QPoint p = cellCentre(classGrid, slot(2, 3));
    // Mouse events go to the viewport, which receives them in a Qt scroll area, while the keys go
    // to the grid itself. The click makes (2,3) the current slot for both keys.
    pressMouse(classGrid.viewport(), p.x(), p.y());
    pressKey(&classGrid, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(classEntry(Class5a, 2, 3), 0);
    // Insert acts on the slot just emptied and leaves the lock entry there, not the deleted
    // lesson.
    pressKey(&classGrid, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(classEntry(Class5a, 2, 3), kEintragBlockiert);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(GridTest, LockingTheAfternoonAndUndoingIt)
{
    const auto before = CopyOf(*plan);
    // Morning slots are numbered first, so MorgenSlotZahl + 1 is the first afternoon slot.
    classGrid.LockFreeSlotsFrom(plan->MorgenSlotZahl + 1, true);
    int locked = 0;
    for (int s = plan->MorgenSlotZahl + 1; s <= plan->SlotZahl; ++s)
        locked += plan->schoolClass(Class5a)->Plan[s] == kEintragBlockiert;
    // Guards against a call that locks nothing, for which the morning check and the undo would
    // both pass.
    EXPECT_GT(locked, 0);
    for (int s = 1; s <= plan->MorgenSlotZahl; ++s)
        ASSERT_EQ(plan->schoolClass(Class5a)->Plan[s], before->schoolClass(Class5a)->Plan[s]) << s;
    UndoLastStep(*plan, -1);
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
}

TEST_F(GridTest, StepsThroughTeachersWrappingForwardOnly)
{
    teacherGrid.SetKLR(1);
    // Going back from the first teacher stays at 1, whereas going on from the last one returns to
    // 1.
    teacherGrid.ShowPreviousEntity();
    EXPECT_EQ(teacherGrid.KLR(), 1);
    teacherGrid.SetKLR(plan->LehrerZahl);
    teacherGrid.ShowNextEntity();
    EXPECT_EQ(teacherGrid.KLR(), 1);
}

TEST_F(GridTest, OneGridIsTheActiveInputPlan)
{
    classGrid.SetActive(true);
    EXPECT_EQ(tstundenplan::ActiveInputPlan(), &classGrid);
    EXPECT_TRUE(classGrid.MainPlanMark());
    // At most one grid is active: making the teacher grid active takes the state from the class
    // grid, which then reports no source either.
    teacherGrid.SetActive(true);
    EXPECT_EQ(tstundenplan::ActiveInputPlan(), &teacherGrid);
    EXPECT_FALSE(classGrid.IsActive());
    EXPECT_EQ(classGrid.Source(), kNoSource);
    tstundenplan::DeactivateActivePlan();
    EXPECT_EQ(tstundenplan::ActiveInputPlan(), nullptr);
}

TEST(PlanCursors, TheProgramCursorsAreDrawn)
{
    for (int n : {kCursorTargetSlot, kCursorMoveLesson}) {
        EXPECT_EQ(PlanCursorPixmap(n).size(), QSize(32, 32)) << n;
        // The second argument selects the copying form, which must differ in its pixels from the
        // plain one.
        EXPECT_NE(PlanCursorPixmap(n, true).toImage(), PlanCursorPixmap(n).toImage()) << "copying adds a plus";
    }
    // A number without a drawn cursor gives a null pixmap; PlanCursor(0) yields the arrow instead.
    EXPECT_TRUE(PlanCursorPixmap(3).isNull());
    EXPECT_EQ(PlanCursor(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(PlanCursor(kCursorMoveLesson).shape(), Qt::BitmapCursor);
}

namespace {

// An open pool that allows one slot for its unit and records the steps asked of it.
class FakeGridPool : public PlanGridPool {
public:
    // With 0 no real slot is allowed until the test names one.
    int allowedSlot = 0;
    std::vector<std::pair<int, int>> steps; // (unit, slot)
    int recalculations = 0;

    int Kind() const override { return 3; }
    bool IsUnitInPool(int unit, int) const override { return unit == SpBau5a; }
    bool IsUnitInPoolViaCoupling(int unit) const override { return unit == SpBau5a; }
    bool IsSlotAllowedForPoolUnit(int, int slot) const override { return slot == allowedSlot; }
    bool IsSlotPossibleForUnit(int, int slot) const override { return slot == allowedSlot; }
    int FindSlotIndex(int, int slot) const override { return slot == allowedSlot ? 1 : 0; }
    int SlotPossibilityCount(int, int) const override { return 4; }
    int GetLastStepMark(int, int) const override { return 0; }
    std::string FormatSlotPossibilityCount(const tdaten2&, int, int) const override { return "2"; }
    std::string ListPossibleSubjectsAtSlot(const tdaten2&, int, int, int) const override { return "Sp"; }
    bool PlaceAsStep(int, int unit, int slot) override
    {
        // Records the step and reports success without touching the plan, so any change found in
        // the plan must come from the grid.
        steps.emplace_back(unit, slot);
        return true;
    }
    void NotePlanChange(int, int, int, int) override {}
    void RecalculatePossibilities() override { ++recalculations; }
    void ClearStepStack() override {}
};

} // namespace

TEST_F(GridTest, WithAPoolOpenItsUnitsArePlacedAsPoolSteps)
{
    FakeGridPool pool;
    pool.allowedSlot = slot(1, 4);
    // The pool is a local while the services are global, so the pointer is taken back at the end
    // of the test.
    viewServices().pool = &pool;
    programState().PoolAktiv = true;
    plan->unit(SpBau5a)->Poolstatus = 1;
    // Copied after the pool status is set, so that this preparation is not reported as a
    // difference.
    const auto before = CopyOf(*plan);

    classGrid.Vsetzaendern(6, SpBau5a, 0);
    EXPECT_EQ(classGrid.SlotMark(slot(1, 4)), 3);
    EXPECT_EQ(classGrid.SlotMark(slot(1, 5)), 0);
    // The text agrees with the index 1 from FindSlotIndex and the 4 from SlotPossibilityCount.
    EXPECT_EQ(classGrid.Cells(classGrid.CellOfSlot(slot(1, 4)).col, classGrid.CellOfSlot(slot(1, 4)).row), "1(4)");

    const QObject selection;
    dropOn(classGrid, slot(1, 4), &selection, PlanDragSourceKind::SelectionGrid);
    EXPECT_EQ(pool.steps, (std::vector<std::pair<int, int>>{{SpBau5a, slot(1, 4)}}));
    EXPECT_EQ(PlanDifferences(*before, *plan), "") << "the pool places, not the grid";

    // A slot the pool no longer allows goes through the slot test and the placing routine.
    dropOn(classGrid, slot(1, 5), &selection, PlanDragSourceKind::SelectionGrid);
    // The count stays at one step. The grid placed this lesson itself and then had the pool work
    // out its possibilities again.
    EXPECT_EQ(pool.steps.size(), 1u);
    EXPECT_TRUE(AreInSameCoupling(*plan, teacherEntry(Sch, 1, 5), SpBau5a));
    EXPECT_GE(pool.recalculations, 1);
    viewServices().pool = nullptr;
}

TEST_F(GridTest, AChainOfMovesColoursItsStartAndTargetSlots)
{
    // The smallest chain: one step that takes the mathematics lesson from (1,1) to (1,5).
    ShownMoveChain chain;
    chain.sourceCount = 1;
    chain.targetCount = 1;
    chain.steps.push_back({slot(1, 1), slot(1, 5), 0, 0, MaMei5a});
    classGrid.MarkSwapChain(chain, MaMei5a, slot(1, 1));
    EXPECT_EQ(classGrid.tsakt, slot(1, 1));
    EXPECT_EQ(classGrid.GetSlotTextColor(slot(1, 1)), programState().Colors.vcStart);
    EXPECT_EQ(classGrid.GetSlotTextColor(slot(1, 5)), programState().Colors.vcZiel);

    // This grid was attached to Bau, so it is switched to the teacher of the moved lesson before
    // the chain is marked.
    teacherGrid.SetKLR(Mei);
    teacherGrid.MarkSwapChain(chain, MaMei5a, slot(1, 1));
    const GridCell free = teacherGrid.CellOfSlot(slot(1, 5));
    EXPECT_EQ(teacherGrid.GetSlotTextColor(slot(1, 5)), programState().Colors.vcZiel);
    EXPECT_NE(teacherGrid.Cells(free.col, free.row), " <-> ") << "only free source slots show the arrow text";
}

TEST_F(GridTest, SwapMarksShowWhereTheSelectedLessonCouldTradePlaces)
{
    classGrid.tsakt = static_cast<std::uint8_t>(slot(1, 1));
    classGrid.Setvakt(MaMei5a);
    TSlotSet result;
    classGrid.ShowSwapPossibilities(result);
    // The own slot keeps -1, as trading a lesson with itself is no swap.
    EXPECT_EQ(classGrid.SlotMark(slot(1, 1)), -1) << "the lesson's own slot";
    int marked = 0;
    for (int s = 1; s <= plan->SlotZahl; ++s)
        if (classGrid.SlotMark(s) == 5) {
            ++marked;
            // Checked in one direction: a slot marked 5 must be in the result set, while a member
            // of the set need not carry the mark.
            EXPECT_TRUE(IsSetMember(static_cast<std::size_t>(s), result)) << s;
        }
    // Without a marked slot the loop would check nothing and still pass.
    EXPECT_GT(marked, 0);
}
