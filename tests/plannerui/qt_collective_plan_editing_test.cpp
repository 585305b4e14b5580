#include "plannerui/qt_collective_plan.h"

#include "placement/plan_commands.h"
#include "placement/placement_services.h"
#include "placement/undo_dialog_logic.h"
#include "placement/slot_test.h"
#include "placement/swap_units.h"

#include "planviews/qt_colour_grid.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/week_grid.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "qt_collective_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidgetAction>

#include "platform/qt_colors.h"
#include "plandata/display_colors.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace korva;
using namespace korva::collective;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;
namespace fs = std::filesystem;

namespace {


// The example school in the collective plan, every class shown with its teachers.
class CollectivePlanEditingTest : public collective_tests::CollectivePlanFixture {
protected:
    TSammelplan& open()
    {
        TSammelplan* w = OpenCollectivePlan(*plan);
        QApplication::processEvents();
        w->SelectAll(1, true);
        return *w;
    }

    // Every teacher of the unit's ring is free at the slot and the slot test allows it there.
    bool ringFreeAt(int unit, int slot) const
    {
        bool free = true;
        ForEachRingUnit(*plan, static_cast<std::size_t>(unit), [&](std::size_t u) {
            free = free && GetTeacherUnitAt(*plan, plan->unit(u)->Lehrer, static_cast<std::size_t>(slot)) == 0;
        });
        return free;
    }

    // A placed lesson of a class, alone in its ring and not fixed, and a free slot of that class
    // where the plan commands can move it (tried on a copy).
    bool findMove(int& klasse, int& from, int& to, int& unit)
    {
        for (klasse = 1; klasse <= plan->KlassenZahl; ++klasse)
            for (from = 1; from <= plan->SlotZahl; ++from) {
                unit = plan->Klassen[klasse]->Plan[from];
                if (unit < 1 || CouplingOfUnit(*plan, unit) != 0 || IsUnitFixedAtSlot(*plan, unit, from))
                    continue;
                for (to = 1; to <= plan->SlotZahl; ++to) {
                    if (plan->Klassen[klasse]->Plan[to] != 0 || !ringFreeAt(unit, to))
                        continue;
                    auto trial = CopyOf(*plan);
                    // Only a move that asks nothing: the tests script their own questions.
                    const std::size_t asked = dialogs.messages().size();
                    const bool moved = MoveLesson(*trial, 1, klasse, unit, from, to, false);
                    ClearUndoRing();
                    if (moved && dialogs.messages().size() == asked)
                        return true;
                }
            }
        return false;
    }

    std::pair<int, int> cell(TSammelplan& w, int kind, int entity, int slot)
    {
        int col = 0, row = 0;
        EXPECT_TRUE(w.Model().FindCell(kind, entity, slot, col, row));
        return {col, row};
    }

};

TEST_F(CollectivePlanEditingTest, DraggingALessonToAFreeSlotMovesItAsThePlanCommandDoesAndUndoesExactly)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);
    auto expected = CopyOf(*plan);
    ASSERT_TRUE(MoveLesson(*expected, 1, k, unit, from, to, false));
    ClearUndoRing();

    const auto [sc, sr] = cell(w, 1, k, from);
    const auto [tc, tr] = cell(w, 1, k, to);
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_EQ(w.Tabelle->GetCellColors(sc, sr).background, 0x0060A4F4u);
    EXPECT_TRUE(w.DropOnCell(tc, tr, {}));
    EXPECT_FALSE(w.DragActive());
    EXPECT_EQ(testing_support::SlotDifferences(*expected, *plan), "");
    EXPECT_EQ(w.Model().GetCellRef(w.Tabelle->Col(), w.Tabelle->Row()).slot, to) << "the drop cell is current";
    EXPECT_EQ(w.UndoButton->text(), "+");

    dialogs.answerModal(kUndoDialogName, [](void*) { return 1; });
    w.UndoStep();
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanEditingTest, SwapByAltGrAndRemovalIntoTheListAreUndoneExactly)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);

    // A second lesson of the class that may trade places with the first.
    int other = 0;
    for (int s = 1; s <= plan->SlotZahl && other == 0; ++s) {
        const int v = plan->Klassen[k]->Plan[s];
        if (s != from && v > 0 && !AreInSameCoupling(*plan, v, unit) && CanSwapLessons(*plan, 1, k, from, s, unit))
            other = s;
    }
    if (other != 0) {
        const auto [sc, sr] = cell(w, 1, k, from);
        const auto [tc, tr] = cell(w, 1, k, other);
        const int otherUnit = plan->Klassen[k]->Plan[other];
        ASSERT_TRUE(w.StartDrag(sc, sr));
        EXPECT_TRUE(w.DropOnCell(tc, tr, {true, true, false, false}));
        EXPECT_EQ(plan->Klassen[k]->Plan[other], unit);
        EXPECT_EQ(plan->Klassen[k]->Plan[from], otherUnit);
        UndoLastStep(*plan, -1);
        EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
    }

    // Back into the open-units list: the lesson leaves the plan.
    const auto [sc, sr] = cell(w, 1, k, from);
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_TRUE(w.DropOnUnitList({}));
    EXPECT_EQ(plan->Klassen[k]->Plan[from], 0);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanEditingTest, RefusedDropsChangeNothing)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);
    const auto [sc, sr] = cell(w, 1, k, from);

    // Onto its own cell, onto the plan of a class the lesson does not belong to.
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_FALSE(w.DropOnCell(sc, sr, {}));
    EXPECT_EQ(w.Tabelle->Col(), sc);
    EXPECT_EQ(w.Tabelle->Row(), sr);
    const int otherClass = k == 1 ? 2 : 1;
    ASSERT_FALSE(DoesRingContainClass(*plan, otherClass, unit));
    const auto [oc, orow] = cell(w, 1, otherClass, to);
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_FALSE(w.DropOnCell(oc, orow, {}));
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // A fixed lesson cannot be taken out, so it is not placed twice.
    FixClassLessonAtSlot(*plan, k, from);
    auto fixed = CopyOf(*plan);
    const auto [tc, tr] = cell(w, 1, k, to);
    dialogs.answer(platform::Button::Ok, "fixiert");
    ASSERT_TRUE(w.StartDrag(sc, sr));
    EXPECT_FALSE(w.DropOnCell(tc, tr, {}));
    EXPECT_EQ(testing_support::SlotDifferences(*fixed, *plan), "");
    UnfixClassLessonAtSlot(*plan, k, from);

    // A free slot of the class where the lesson's teacher is busy: placing asks before it takes
    // the teacher's lesson out, and a No changes nothing.
    int forbidden = 0;
    for (int s = 1; s <= plan->SlotZahl && forbidden == 0; ++s)
        if (plan->Klassen[k]->Plan[s] == 0 && !ringFreeAt(unit, s))
            forbidden = s;
    ASSERT_NE(forbidden, 0);
    {
        const auto [fc, fr] = cell(w, 1, k, forbidden);
        auto beforeForbidden = CopyOf(*plan);
        ASSERT_TRUE(w.StartDrag(sc, sr));
        dialogs.answer(platform::Button::No);
        EXPECT_FALSE(w.DropOnCell(fc, fr, {}));
        EXPECT_EQ(testing_support::SlotDifferences(*beforeForbidden, *plan), "");
    }
}

TEST_F(CollectivePlanEditingTest, ContextCommandsMarksAndPoolState)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    auto before = CopyOf(*plan);
    const auto [sc, sr] = cell(w, 1, k, from);
    w.ClickCell(sc, sr);

    auto runItem = [&](int action) {
        QMenu* menu = w.BuildCellPopup(1, k, from);
        for (std::size_t i = 0; i < w.PopupItems().size(); ++i)
            if (w.PopupItems()[i].action == action && w.PopupItems()[i].recordKind == 3) {
                menu->actions()[static_cast<int>(i)]->trigger();
                return true;
            }
        return false;
    };
    // Fix and release.
    ASSERT_TRUE(runItem(PopupFix));
    EXPECT_TRUE(IsUnitFixedAtSlot(*plan, unit, from));
    ASSERT_TRUE(runItem(PopupFix));
    EXPECT_FALSE(IsUnitFixedAtSlot(*plan, unit, from));
    // Delete with its question, answered Yes; undo.
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen ?");
    ASSERT_TRUE(runItem(PopupDelete));
    EXPECT_EQ(plan->Klassen[k]->Plan[from], 0);
    UndoLastStep(*plan, -1);
    // Lock, answered Yes; undo.
    dialogs.answer(platform::Button::Yes, "Die Stunde " + FormatSlotLabel(*plan, static_cast<std::size_t>(from)) + "  " +
                                              FormatUnitText(*plan, static_cast<int>(unit)) + " wirklich sperren ?");
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen (\xE4ndern)?");
    ASSERT_TRUE(runItem(PopupLock));
    EXPECT_EQ(plan->Klassen[k]->Plan[from], -1);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // Marks: one mark shows no action button; two in one plan offer the lesson swap.
    ASSERT_TRUE(runItem(PopupMark));
    ASSERT_EQ(w.Marks().size(), 1u);
    EXPECT_FALSE(w.MarkActionButton->isVisible());
    EXPECT_EQ(w.MarkButton->text(), "M-");
    const auto [tc, tr] = cell(w, 1, k, to);
    w.ClickCell(tc, tr);
    dialogs.answer(platform::Button::Ok, "Das Markieren ist hier nicht m\xF6glich");
    w.ToggleMarkOfCurrentCell();
    EXPECT_EQ(w.Marks().size(), 1u);
    w.ClearMarks();
    EXPECT_TRUE(w.Marks().empty());

    // An open pool switches editing off; its closing on again.
    FormMessage open{MsgPoolZustand, 1, 1, 0};
    w.formMessage(open);
    EXPECT_FALSE(w.DeleteButton->isEnabled());
    EXPECT_FALSE(w.EditorButton->isEnabled());
    EXPECT_FALSE(w.StartDrag(sc, sr));
    FormMessage closed{MsgPoolZustand, 1, 0, 0};
    w.formMessage(closed);
    EXPECT_TRUE(w.DeleteButton->isEnabled());
    EXPECT_TRUE(w.SubstituteButton->isEnabled());
    EXPECT_TRUE(w.SwapPossibilitiesButton->isEnabled());
    EXPECT_TRUE(w.EditorButton->isEnabled());
}

TEST_F(CollectivePlanEditingTest, AnOpenUnitDraggedFromTheListIsPlacedAndUndoneExactly)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    // A class with an open unit and a free slot where placing it asks nothing (tried on a copy).
    int klasse = 0, unit = 0, target = 0;
    for (int k = 1; k <= plan->KlassenZahl && target == 0; ++k)
        for (std::size_t u = 1; u <= plan->LeiteinheitenZahl && target == 0; ++u) {
            if (plan->unit(u)->Klasse != k || !CollectivePlanModel::HasOpenHours(*plan, u))
                continue;
            for (int s = 1; s <= plan->SlotZahl && target == 0; ++s) {
                if (plan->Klassen[k]->Plan[s] != 0 || !ringFreeAt(static_cast<int>(u), s))
                    continue;
                auto trial = CopyOf(*plan);
                const std::size_t asked = dialogs.messages().size();
                if (PlaceListEntry(*trial, static_cast<int>(u), s, k, 1) && dialogs.messages().size() == asked) {
                    klasse = k;
                    unit = static_cast<int>(u);
                    target = s;
                }
                ClearUndoRing();
            }
        }
    ASSERT_NE(target, 0);
    const auto [tc, tr] = cell(w, 1, klasse, target);
    w.ClickCell(tc, tr);
    // The unit's item in the open-units list above the grid.
    int lc = -1, lr = -1;
    for (int c = 0; c < w.UnitListTop->GetColCount() && lc < 0; ++c)
        for (int r = 0; r < w.UnitListTop->GetRowCount() && lc < 0; ++r)
            if (w.UnitListTop->GetCellValue(c, r) == unit) {
                lc = c;
                lr = r;
            }
    ASSERT_GE(lc, 0);
    auto before = CopyOf(*plan);
    ASSERT_TRUE(w.StartListDrag(w.UnitListTop, lc, lr));
    EXPECT_TRUE(w.ListDragActive());
    EXPECT_TRUE(w.DropListOnCell(tc, tr, {}));
    EXPECT_FALSE(w.ListDragActive());
    EXPECT_EQ(plan->Klassen[klasse]->Plan[target], unit);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // Onto a class the unit is not for: nothing happens.
    const int otherClass = klasse == 1 ? 2 : 1;
    if (!DoesRingContainClass(*plan, otherClass, unit)) {
        const auto [oc, orow] = cell(w, 1, otherClass, target);
        w.ClickCell(tc, tr);
        ASSERT_TRUE(w.StartListDrag(w.UnitListTop, lc, lr));
        EXPECT_FALSE(w.DropListOnCell(oc, orow, {}));
        EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
    }
}

TEST_F(CollectivePlanEditingTest, SpecialHourForAllShownTeachersFromTheListPopup)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    // Two teachers free at a slot, shown alone.
    int slot = 0, t1 = 0, t2 = 0;
    for (int s = 1; s <= plan->SlotZahl && t2 == 0; ++s) {
        t1 = t2 = 0;
        for (int t = 1; t <= plan->LehrerZahl && t2 == 0; ++t)
            if (GetTeacherUnitAt(*plan, t, s) == 0)
                (t1 == 0 ? t1 : t2) = t;
        slot = s;
    }
    ASSERT_NE(t2, 0);
    w.SetAuswahlartQuiet(KLR, false);
    for (int k = 1; k <= 3; ++k)
        w.Model().selection(k) = TAuswahlMenge{};
    IncludeSetMember(t1, w.Model().selection(2));
    IncludeSetMember(t2, w.Model().selection(2));
    w.Refresh();
    EXPECT_EQ(w.ShownEntities(2), (std::vector<int>{t1, t2}));
    const auto [c1, r1] = cell(w, 2, t1, slot);
    w.ClickCell(c1, r1);
    // A special hour of the teacher list.
    int code = 0;
    for (int c = 0; c < w.UnitListTop->GetColCount() && code == 0; ++c)
        for (int r = 0; r < w.UnitListTop->GetRowCount() && code == 0; ++r)
            if (const int v = w.UnitListTop->GetCellValue(c, r); v < -1) {
                auto trial = CopyOf(*plan);
                const std::size_t asked = dialogs.messages().size();
                if (PlaceListEntry(*trial, v, slot, t1, 2) && PlaceListEntry(*trial, v, slot, t2, 2) &&
                    dialogs.messages().size() == asked)
                    code = v;
                ClearUndoRing();
            }
    ASSERT_NE(code, 0);
    auto before = CopyOf(*plan);
    QMenu* menu = w.BuildListPopup(code);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(menu->actions()[0]->text().contains(QStringLiteral(" f\u00FCr alle angezeigten Lehrkr\u00E4fte ")));
    menu->actions()[0]->trigger();
    EXPECT_EQ(GetTeacherUnitAt(*plan, t1, slot), code);
    EXPECT_EQ(GetTeacherUnitAt(*plan, t2, slot), code);
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // Dragged onto one teacher: only there; with F5 held: into every shown teacher plan.
    struct Case {
        bool f5;
        bool second;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        w.ClickCell(c1, r1);
        int lc = -1, lr = -1;
        for (int col = 0; col < w.UnitListTop->GetColCount() && lc < 0; ++col)
            for (int row = 0; row < w.UnitListTop->GetRowCount() && lc < 0; ++row)
                if (w.UnitListTop->GetCellValue(col, row) == code) {
                    lc = col;
                    lr = row;
                }
        ASSERT_GE(lc, 0);
        ASSERT_TRUE(w.StartListDrag(w.UnitListTop, lc, lr));
        const auto [tc, tr] = cell(w, 2, t1, slot);
        EXPECT_TRUE(w.DropListOnCell(tc, tr, {false, false, false, c.f5}));
        EXPECT_EQ(GetTeacherUnitAt(*plan, t1, slot), code);
        EXPECT_EQ(GetTeacherUnitAt(*plan, t2, slot) == code, c.second) << c.f5;
        UndoLastStep(*plan, -1);
        EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "") << c.f5;
    }

    // Without an active slot (no plan shown) the popup is refused with the message.
    for (int k = 1; k <= 3; ++k)
        w.Model().selection(k) = TAuswahlMenge{};
    w.Refresh();
    dialogs.answer(platform::Button::Ok, "Zuerst in der Tabelle eine Stunde aktivieren.");
    EXPECT_EQ(w.BuildListPopup(code), nullptr);
}

TEST_F(CollectivePlanEditingTest, RoomCellsLockAndRefuseDecoupling)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    w.SelectAll(3, true);
    // A room booked by one teacher.
    int room = 0, slot = 0;
    for (int r = 1; r <= plan->RaeumeZahl && room == 0; ++r)
        for (int s = 1; s <= plan->SlotZahl && room == 0; ++s)
            if (GetRoomOccupant(*plan, r, s, 1) > 0 && GetRoomOccupantCount(*plan, r, s) == 1) {
                room = r;
                slot = s;
            }
    ASSERT_NE(room, 0);
    const auto [rc, rr] = cell(w, 3, room, slot);

    // Alt into the list: decoupling works only from a teacher plan.
    ASSERT_TRUE(w.StartDrag(rc, rr));
    dialogs.answer(platform::Button::Ok, "Das Abkoppeln ist nur aus einem Lehrerplan heraus m\xF6glich.");
    EXPECT_FALSE(w.DropOnUnitList({false, true, false, false}));

    auto before = CopyOf(*plan);
    w.ClickCell(rc, rr);
    dialogs.answer(platform::Button::Yes, " wirklich l\xF6schen und sperren?");
    w.LockCurrent();
    EXPECT_EQ(GetRoomOccupant(*plan, room, slot, 1), -1);
    const auto [lc, lr] = cell(w, 3, room, slot);
    EXPECT_EQ(w.Tabelle->Cells(lc, lr), "---");
    UndoLastStep(*plan, -1);
    EXPECT_EQ(testing_support::SlotDifferences(*before, *plan), "");
}

TEST_F(CollectivePlanEditingTest, CoupledLessonMenuSwapPossibilitiesAndCouplingMarks)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    // Unit 69 is coupled across 5a-5d on Monday, period 1.
    const int slot = static_cast<int>(plan->slotAt(1, 1));
    const int klasse = plan->unit(69)->Klasse;
    const auto [sc, sr] = cell(w, 1, klasse, slot);
    w.ClickCell(sc, sr);
    QMenu* menu = w.BuildCellPopup(1, klasse, slot);
    std::vector<int> actions;
    for (const TPopupItemInfo& it : w.PopupItems())
        if (it.recordKind == 3)
            actions.push_back(it.action);
    EXPECT_NE(std::find(actions.begin(), actions.end(), PopupDecouple), actions.end());
    EXPECT_NE(std::find(actions.begin(), actions.end(), PopupCouplingPlans), actions.end());
    // Headings on grey, commands on light grey.
    auto colourOf = [&](int i) {
        auto* a = static_cast<QWidgetAction*>(menu->actions()[i]);
        return a->defaultWidget()->palette().color(QPalette::Window);
    };
    EXPECT_EQ(colourOf(0), platform::toQColor(0x00A4A0A0));
    EXPECT_EQ(colourOf(1), platform::toQColor(0x00C2C2C2));

    // The swap possibilities frame the current cell and colour the slots it could go to.
    w.ShowSwapPossibilities();
    EXPECT_EQ(w.Tabelle->GetCellColors(sc, sr).frameColor, 0x0032CD32u);
    for (int s : w.SwapSlots()) {
        const auto [c, r] = cell(w, 1, klasse, s);
        EXPECT_EQ(w.Tabelle->GetCellColors(c, r).background, programState().Colors.pcTauschMoegl) << s;
    }

    // "Pläne der Kopplung anzeigen": only the coupling's classes and teachers stay.
    for (std::size_t i = 0; i < w.PopupItems().size(); ++i)
        if (w.PopupItems()[i].action == PopupCouplingPlans)
            menu->actions()[static_cast<int>(i)]->trigger();
    std::vector<int> classes;
    ForEachRingUnit(*plan, 69, [&](std::size_t u) {
        if (std::find(classes.begin(), classes.end(), plan->unit(u)->Klasse) == classes.end())
            classes.push_back(plan->unit(u)->Klasse);
    });
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(w.ShownEntities(1), classes);
    EXPECT_TRUE(w.ShownEntities(3).empty());

    // Marks in two plans offer the coupling, and its button works.
    const auto [c1, r1] = cell(w, 1, klasse, slot);
    w.ClickCell(c1, r1);
    w.ToggleMarkOfCurrentCell();
    int otherSlot = 0;
    for (int s = 1; s <= plan->SlotZahl && otherSlot == 0; ++s)
        if (const int v = plan->Klassen[classes.back()]->Plan[s]; v > 0 && !AreInSameCoupling(*plan, v, 69))
            otherSlot = s;
    ASSERT_NE(otherSlot, 0);
    const auto [c2, r2] = cell(w, 1, classes.back(), otherSlot);
    w.ClickCell(c2, r2);
    w.ToggleMarkOfCurrentCell();
    ASSERT_EQ(w.Marks().size(), 2u);
    EXPECT_EQ(w.MarkActionButton->text(), "Koppeln");
    EXPECT_TRUE(w.MarkActionButton->isEnabled());
    w.ClearMarks();
}

// The opened window answers the editing side's keys and mouse and keeps its marks and undo
// button through a plan refresh: the frame reaches all of it only through what the opener
// attaches.
TEST_F(CollectivePlanEditingTest, TheOpenedWindowEditsByKeysAndMouseAndFollowsARefresh)
{
    ASSERT_TRUE(loaded);
    int k = 0, from = 0, to = 0, unit = 0;
    ASSERT_TRUE(findMove(k, from, to, unit));
    TSammelplan& w = open();
    // The class alone with its teachers, so that both cells lie in the window.
    w.resize(1600, 1000);
    w.ChooseOneClass(k);
    QApplication::processEvents();
    auto before = CopyOf(*plan);
    auto expected = CopyOf(*plan);
    ASSERT_TRUE(MoveLesson(*expected, 1, k, unit, from, to, false));

    // F7 released in the grid marks the current cell; the refresh after a plan change
    // elsewhere rebuilds the grid and colours the mark again.
    const auto [sc, sr] = cell(w, 1, k, from);
    w.ClickCell(sc, sr);
    QKeyEvent f7(QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier);
    QApplication::sendEvent(w.Tabelle, &f7);
    ASSERT_EQ(w.Marks().size(), 1u);
    const Color mark = w.Marks().front().colour;
    w.Tabelle->SetCellColors(sc, sr, 0, 0, 0x00FFFFFF, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    EXPECT_EQ(w.Tabelle->GetCellColors(sc, sr).background, mark);
    w.ClearMarks();

    // A step placed elsewhere shows in the undo button with the refresh.
    ClearUndoRing();
    w.UpdateUndoButton();
    ASSERT_EQ(w.UndoButton->text(), "-");
    ASSERT_TRUE(MoveLesson(*plan, 1, k, unit, from, to, false));
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    EXPECT_EQ(w.UndoButton->text(), "+");
    UndoLastStep(*plan, -1);
    ClearUndoRing();
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    ASSERT_EQ(testing_support::SlotDifferences(*before, *plan), "");

    // A drag by the mouse from the lesson to the free slot moves it as the plan command does.
    const auto [tc, tr] = cell(w, 1, k, to);
    QWidget* port = w.Tabelle->viewport();
    auto centre = [&](int col, int row) {
        const GridRect r = w.Tabelle->CellRect(col, row);
        const QPointF at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
        EXPECT_TRUE(port->rect().contains(at.toPoint())) << col << "," << row;
        return at;
    };
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, port->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    mouse(QEvent::MouseButtonPress, centre(sc, sr), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, centre(tc, tr), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(w.DragActive());
    mouse(QEvent::MouseButtonRelease, centre(tc, tr), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w.DragActive());
    EXPECT_EQ(testing_support::SlotDifferences(*expected, *plan), "");
}

} // namespace
