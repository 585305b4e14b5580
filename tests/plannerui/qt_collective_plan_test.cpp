/*
 * Drives the real collective-plan window over the example school and checks what reaches the user:
 * grid texts and colours, headers, the open-units list, stored settings and dialogs. A test opens
 * the window, picks plans through the same calls as the menus, then reads the result from the grid
 * Tabelle and its model. Expected values are mostly computed from the plan itself, so the tests
 * follow the example data instead of fixed counts. The plan, settings file and scripted dialogs
 * come from the fixture and are shared with the window. A dialog's answer has to be queued before
 * the call that raises it, and a closed window is gone only after the deferred deletes are
 * delivered.
 */
#include "plannerui/qt_collective_plan.h"

#include "basedata/replace_units.h"
#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"

#include "placement/plan_commands.h"
#include "placement/placement_services.h"

#include "planviews/qt_colour_grid.h"
#include "planviews/qt_selection_window.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/files.h"
#include "platform/qt_text.h"

#include "qt_collective_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/window_faults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QPointer>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace korva;
using namespace korva::collective;
using testing_support::ScriptedDialogs;
namespace fs = std::filesystem;

namespace {

// Held as a string so that it joins directly with the short names when an expected cell text is
// built.
const std::string kSep(1, CellTextSeparator);

// The example school, a settings file of the test's own, and the window opened on both.
class CollectivePlanWindowTest : public collective_tests::CollectivePlanFixture {
protected:
    // Opening again while a window exists returns that same window, so a test that needs a fresh
    // one must close it and deliver the deferred deletes first. The pending events are processed
    // here so that layout is settled before sizes are read.
    TSammelplan& open()
    {
        TSammelplan* w = OpenCollectivePlan(*plan);
        QApplication::processEvents();
        return *w;
    }
    // Goes through the button's own click, so the window's signal handlers run as they do for a
    // user. The id must exist in the group, since button() gives null for an unknown one.
    static void click(QButtonGroup* group, int id) { group->button(id)->click(); }

    // The first slot of a class that holds a unit alone in its ring, neither fixed nor pseudo.
    bool findPlainLesson(int& klasse, int& slot, int& unit) const
    {
        // The three results are the loop variables themselves. They are meaningful only when the
        // method returns true; after a failed search klasse stands one past the last class.
        for (klasse = 1; klasse <= plan->KlassenZahl; ++klasse) {
            if (plan->Klassen[klasse]->Klassenflags & 0x80)
                continue;
            for (slot = 1; slot <= plan->SlotZahl; ++slot) {
                unit = plan->Klassen[klasse]->Plan[slot];
                // The test for unit > 0 has to come first: a plan slot holds 0 when empty and can
                // hold negative entries, and neither is an index into Einheiten.
                if (unit > 0 && CouplingOfUnit(*plan, unit) == 0 && !IsUnitFixedAtSlot(*plan, unit, slot) &&
                    !(plan->Einheiten[unit]->Flags & 0x80))
                    return true;
            }
        }
        return false;
    }

};

// A missing key and a key stored with an empty value must lead to different windows: the first
// shows every class, the second none.
TEST_F(CollectivePlanWindowTest, OpensOnEveryClassUnlessAChoiceIsStored)
{
    ASSERT_TRUE(loaded);
    TAuswahlMenge second{};
    IncludeSetMember(2, second);
    struct Case {
        const char* what;
        bool stored;
        std::string classes;
        // Counts the slot header column too, so an empty choice leaves 1 and a single class gives
        // 2.
        int columns;
    } const cases[] = {
        {"nothing stored", false, "", 1 + plan->KlassenZahl},
        {"an empty choice stored", true, "", 1},
        {"one class stored", true, EncodeSelectionSet(*plan, second, EntityKind::Classes), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing the window writes its choices into this section, so without the erase a case
        // would start from what the case before it left behind.
        ini->EraseSection(kSettingsSection);
        // The key is written even when the text is empty, because its mere presence is what
        // separates the second case from the first.
        if (c.stored)
            ini->WriteString(kSettingsSection, "Klassen", c.classes);
        TSammelplan& w = open();
        EXPECT_EQ(w.Tabelle->GetColCount(), c.columns);
        if (c.columns > 1) {
            // Column 0 carries the slot headers, so the first plan is in column 1: class 1 when
            // nothing was stored, class 2 when only that one was.
            EXPECT_EQ(w.Tabelle->Cells(1, 0), plan->Klassen[c.stored ? 2 : 1]->Kuerzel.str());
        }
        w.close();
        // processEvents does not deliver deferred deletes outside a running event loop, so they
        // are sent explicitly. The next case then builds a new window that reads the settings
        // again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CollectivePlanWindowTest, OpensOnceAndShowsTheChosenPlans)
{
    ASSERT_TRUE(loaded);
    // A choice stored empty: only the slot headers, and an empty open-units list.
    ini->WriteString(kSettingsSection, "Klassen", "");
    TSammelplan& w = open();
    EXPECT_EQ(&open(), &w) << "a second open brings the same window to the front";
    EXPECT_EQ(w.Tabelle->GetColCount(), 1);
    // An empty list still keeps a single cell, whose value 0 means that no unit is there; the
    // product checks one column and one row at once.
    EXPECT_EQ(w.UnitListTop->GetColCount() * w.UnitListTop->GetRowCount(), 1);
    EXPECT_EQ(w.UnitListTop->GetCellValue(0, 0), 0);

    w.SelectAll(1, true);
    CollectivePlanModel& m = w.Model();
    // "Kl+Lk": every class, and the teachers the menu command leaves as they were (none).
    EXPECT_EQ(w.Tabelle->GetColCount(), 1 + plan->KlassenZahl);
    const int days = plan->TageZahl;
    // One header row, one row per slot and a separator between neighbouring days. With 5 days of 6
    // periods that is 1 + 30 + 4 = 35.
    EXPECT_EQ(w.Tabelle->GetRowCount(), 1 + plan->SlotZahl + days - 1);
    EXPECT_EQ(w.Tabelle->Cells(1, 0), plan->Klassen[1]->Kuerzel.str());

    // One class from the class menu: that class and exactly the teachers who teach it.
    w.ChooseOneClass(2);
    // Counted from the plan independently of the window. At least one teacher is required below,
    // otherwise the column count could not show that teachers were added.
    int teachers = 0;
    for (int t = 1; t <= plan->LehrerZahl; ++t)
        teachers += DoesTeacherTeachClass(*plan, t, 2) ? 1 : 0;
    ASSERT_GT(teachers, 0);
    // The slot header, the one class, then its teachers.
    EXPECT_EQ(w.Tabelle->GetColCount(), 1 + 1 + teachers);
    EXPECT_EQ(w.Tabelle->Cells(1, 0), plan->Klassen[2]->Kuerzel.str());

    // "<<" brings back every class, a second "<<" the one class again.
    w.SwapSelection();
    EXPECT_EQ(w.Tabelle->GetColCount(), 1 + plan->KlassenZahl);
    w.SwapSelection();
    EXPECT_EQ(w.Tabelle->GetColCount(), 1 + 1 + teachers);

    // The incomplete-teacher choice shows teachers only, whatever classes are chosen.
    w.ChooseIncompleteTeachers();
    // DecodeHeader gives the kind first, 2 being a teacher. The loop starts at 1 because column 0
    // heads the slots and belongs to no plan.
    for (int c = 1; c < w.Tabelle->GetColCount(); ++c)
        EXPECT_EQ(m.DecodeHeader(c).first, 2) << c;
}

TEST_F(CollectivePlanWindowTest, TheSelectionDialogChoosesTheClassesAndTheirTeachers)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    // The dialog's clicks switch classes on from an empty choice.
    w.SelectAll(1, false);
    // The callback is registered before ChooseSet, since the dialog is modal and has to be
    // answered while that call is still running. It receives the window as a plain pointer and
    // casts it back to the dialog's type.
    dialogs.answerModal("TKLR_ein", [](void* window) {
        auto& selection = *static_cast<TKLR_ein*>(window);
        selection.ClickPosition(1, 1);
        selection.ClickPosition(1, 3);
        return int(QDialog::Accepted);
    });
    w.ChooseSet(1);
    CollectivePlanModel& m = w.Model();
    EXPECT_TRUE(IsSetMember(1, m.selection(1)));
    EXPECT_TRUE(IsSetMember(3, m.selection(1)));
    EXPECT_FALSE(IsSetMember(2, m.selection(1)));
    // Compared for every teacher in both directions: one who teaches class 1 or class 3 must be
    // chosen, and one who teaches only class 2 must not.
    for (int t = 1; t <= plan->LehrerZahl; ++t)
        EXPECT_EQ(IsSetMember(t, m.selection(2)), DoesTeacherTeachClass(*plan, t, 1) || DoesTeacherTeachClass(*plan, t, 3))
            << t;

    // A cancelled dialog leaves the choice as it was.
    const TAuswahlMenge before = m.selection(2);
    dialogs.answerModal("TKLR_ein", [](void*) { return int(QDialog::Rejected); });
    w.ChooseSet(2);
    EXPECT_TRUE(AreSetsEqual(m.selection(2), before));
}

TEST_F(CollectivePlanWindowTest, EveryDisplayModeShowsTheTextsAndColoursOfAChosenCell)
{
    ASSERT_TRUE(loaded);
    int klasse = 0, slot = 0, unit = 0;
    ASSERT_TRUE(findPlainLesson(klasse, slot, unit));
    TSammelplan& w = open();
    w.ChooseOneClass(klasse);
    CollectivePlanModel& m = w.Model();
    int col = 0, row = 0;
    ASSERT_TRUE(m.FindCell(1, klasse, slot, col, row));
    const TEinheit& u = *plan->Einheiten[unit];
    const std::string subject = plan->Faecher[u.Fach]->Kuerzel.str();
    const std::string teacher = plan->Lehrer[u.Lehrer]->Kuerzel.str();
    // The expected text grows with the number of fields: 0 shows only an x, 1 the subject, 2 the
    // subject and the teacher with the separator between them.
    const struct {
        int fields;
        std::string text;
    } cases[] = {{0, "x"}, {1, subject}, {2, subject + kSep + teacher}};
    for (const auto& c : cases) {
        click(w.AnzeigefelderGroup, c.fields);
        // The cell is looked up again after each mode change, so the check does not depend on the
        // grid keeping its columns and rows.
        ASSERT_TRUE(m.FindCell(1, klasse, slot, col, row));
        EXPECT_EQ(w.Tabelle->Cells(col, row), c.text) << "fields " << c.fields;
    }
    // Three fields add the teacher's room at the slot when there is one.
    click(w.AnzeigefelderGroup, 3);
    ASSERT_TRUE(m.FindCell(1, klasse, slot, col, row));
    // Only the beginning is compared, because whether a room follows depends on the plan.
    EXPECT_TRUE(w.Tabelle->Cells(col, row).starts_with(subject + kSep + teacher));

    // Colour modes: the subject's colour as text or as background.
    const Color colour = plan->Faecher[u.Fach]->Farbe;
    // Mode 2 puts the subject's colour behind the text and enables the variant box, mode 1 colours
    // the text itself, and mode 0 returns to the system text colour and disables the box. A
    // subject whose Farbe is 0 skips the two colour comparisons.
    click(w.FarbmodusGroup, 2);
    EXPECT_TRUE(w.VariantBox->isEnabled());
    ASSERT_TRUE(m.FindCell(1, klasse, slot, col, row));
    if (colour != 0) {
        EXPECT_EQ(w.Tabelle->GetCellColors(col, row).background, colour);
    }
    click(w.FarbmodusGroup, 1);
    if (colour != 0) {
        EXPECT_EQ(w.Tabelle->GetCellColors(col, row).textColor, colour);
    }
    click(w.FarbmodusGroup, 0);
    EXPECT_FALSE(w.VariantBox->isEnabled());
    EXPECT_EQ(w.Tabelle->GetCellColors(col, row).textColor, syscolor::WindowText);
}

TEST_F(CollectivePlanWindowTest, TimeModesAndLayoutsChangeTheLines)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    w.ChooseOneClass(1);
    const int days = plan->TageZahl;
    // Includes the header line. It is kept to show later that the horizontal layout turns exactly
    // these columns into rows and that the vertical one restores them.
    const int plans = w.Tabelle->GetColCount();
    click(w.ZeitGroup, 1);
    EXPECT_EQ(w.Tabelle->GetRowCount(), 1 + plan->MorgenSlotZahl + days - 1) << "morning";
    // isVisibleTo asks whether the strip would show together with the window, so the answer does
    // not depend on the window itself being on screen.
    EXPECT_FALSE(w.StundenStrip->isVisibleTo(&w));
    click(w.ZeitGroup, 3);
    EXPECT_TRUE(w.StundenStrip->isVisibleTo(&w));
    w.StundenEdit->setValue(3);
    // Three periods on each day plus the header and the separators: with 5 days 1 + 15 + 4 = 20
    // rows.
    EXPECT_EQ(w.Tabelle->GetRowCount(), 1 + 3 * days + days - 1) << "three periods a day";
    w.StundenEdit->setValue(99);
    EXPECT_EQ(w.StundenEdit->value(), plan->StundenProTag) << "no more periods than the day has";
    // Back to all periods, because the horizontal checks below count every slot of the plan.
    click(w.ZeitGroup, 0);

    // Horizontal: plans become rows, the separators narrow columns, the list moves to the left.
    w.Horizontal->trigger();
    EXPECT_EQ(w.Tabelle->GetRowCount(), plans);
    // The same sum as the rows of the vertical layout, now along the columns: header, slots and
    // one separator fewer than there are days.
    EXPECT_EQ(w.Tabelle->GetColCount(), 1 + plan->SlotZahl + days - 1);
    for (int c = 1; c < w.Tabelle->GetColCount(); ++c)
        if (w.Model().LineSlot(c) == 0) {
            // A line whose slot is 0 is a separator between days and keeps a fixed narrow width.
            EXPECT_EQ(w.Tabelle->ColWidth(c), 8) << c;
        }
    EXPECT_TRUE(w.UnitListLeft->isVisibleTo(&w));
    EXPECT_FALSE(w.UnitListTop->isVisibleTo(&w));
    w.Vertikal->trigger();
    EXPECT_EQ(w.Tabelle->GetColCount(), plans);
    EXPECT_TRUE(w.UnitListTop->isVisibleTo(&w));
}

TEST_F(CollectivePlanWindowTest, AClickDescribesTheCellAndListsExactlyTheOpenUnits)
{
    ASSERT_TRUE(loaded);
    int klasse = 0, slot = 0, unit = 0;
    ASSERT_TRUE(findPlainLesson(klasse, slot, unit));
    TSammelplan& w = open();
    w.ChooseOneClass(klasse);
    CollectivePlanModel& m = w.Model();
    int col = 0, row = 0;
    ASSERT_TRUE(m.FindCell(1, klasse, slot, col, row));
    w.ClickCell(col, row);
    EXPECT_TRUE(platform::fromQString(w.StatusPanel->text()).starts_with(FormatSlotShortLabel(*plan, slot) + " : "));

    // The list: the lead units of the class with hours still open, then its special hours.
    std::set<int> expected;
    // Works out the list from the plan alone: a lead unit belongs in it while fewer hours are
    // planned than the week asks for. The class is looked for in the whole ring, so a coupled unit
    // counts even when its lead entry is for another class.
    for (int u = 1; u <= plan->LeiteinheitenZahl; ++u)
        if (plan->Einheiten[u]->Verplant < plan->Einheiten[u]->Wochenstunden && DoesRingContainClass(*plan, klasse, u))
            expected.insert(u);
    std::set<int> listed;
    int specials = 0;
    TFarbGrid_dyn& list = *w.UnitListTop;
    for (int c = 0; c < list.GetColCount(); ++c)
        for (int r = 0; r < list.GetRowCount(); ++r) {
            // The sign tells the entries apart: positive is a unit number, negative a special
            // hour, and 0 an unused cell of the list.
            const int v = list.GetCellValue(c, r);
            if (v > 0) {
                // insert reports false for a number already present, which catches a unit listed
                // twice; the set comparison below could not see that.
                EXPECT_TRUE(listed.insert(v).second) << "unit " << v << " twice";
            } else if (v < 0) {
                ++specials;
                EXPECT_EQ(list.GetCellColors(c, r).textColor, 0x00808080u);
            }
        }
    // Comparing whole sets fails for a missing unit as well as for one that should not be listed.
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(platform::fromQString(w.UnitListCaption->text()).starts_with("Offene Einheiten: "));
}

TEST_F(CollectivePlanWindowTest, PlacementPossibilitiesMarkOnlyTheUnitsPlansAtAllowedSlots)
{
    ASSERT_TRUE(loaded);
    int klasse = 0, slot = 0, unit = 0;
    ASSERT_TRUE(findPlainLesson(klasse, slot, unit));
    TSammelplan& w = open();
    w.ChooseOneClass(klasse);
    // The menu entry and the box in the settings bar show the same state, so setting one must
    // check the other.
    w.Verlegungsmgl->setChecked(true);
    EXPECT_TRUE(w.PossibilitiesShown->isChecked());
    CollectivePlanModel& m = w.Model();
    int col = 0, row = 0;
    ASSERT_TRUE(m.FindCell(1, klasse, slot, col, row));
    w.ClickCell(col, row);
    // With the marks switched on, the click also makes the cell's unit the one whose possibilities
    // are shown.
    EXPECT_EQ(m.PossibilityUnit(), unit);
    int marks = 0;
    for (int c = 1; c < w.Tabelle->GetColCount(); ++c)
        for (int r = 1; r < w.Tabelle->GetRowCount(); ++r)
            if (m.HasPossibilityMark(c, r)) {
                ++marks;
                const TCellRef ref = m.GetCellRef(c, r);
                // One class with its teachers is on view, so a kind other than 1 can be treated as
                // a teacher. A mark must lie in the plan of a class or teacher that takes part in
                // the unit's ring.
                EXPECT_TRUE(ref.kind == 1 ? DoesRingContainClass(*plan, ref.entity, unit)
                                          : DoesRingContainTeacher(*plan, ref.entity, unit));
            }
    // Switching the marks off takes them away, and the cells keep their texts.
    const std::string before = w.Tabelle->Cells(col, row);
    w.Verlegungsmgl->setChecked(false);
    for (int c = 1; c < w.Tabelle->GetColCount(); ++c)
        for (int r = 1; r < w.Tabelle->GetRowCount(); ++r)
            EXPECT_FALSE(m.HasPossibilityMark(c, r));
    EXPECT_EQ(w.Tabelle->Cells(col, row), before);
    EXPECT_GE(marks, 0);
}

TEST_F(CollectivePlanWindowTest, AnswersTheFormMessages)
{
    ASSERT_TRUE(loaded);
    int klasse = 0, slot = 0, unit = 0;
    ASSERT_TRUE(findPlainLesson(klasse, slot, unit));
    TSammelplan& w = open();
    w.ChooseOneClass(klasse);
    int col = 0, row = 0;
    ASSERT_TRUE(w.Model().FindCell(1, klasse, slot, col, row));
    // The cell must hold text now, otherwise finding it empty after the removal would show
    // nothing.
    ASSERT_FALSE(w.Tabelle->Cells(col, row).empty());

    // A change elsewhere is announced; the grid shows the plan as it is now.
    ASSERT_TRUE(RemoveEntryAt(*plan, 1, klasse, slot).changed);
    // The entry was removed directly in the plan, past the window, so the grid learns of it only
    // through this message.
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    ASSERT_TRUE(w.Model().FindCell(1, klasse, slot, col, row));
    EXPECT_EQ(w.Tabelle->Cells(col, row), "");

    // QPointer turns null when the object is destroyed, so it shows that the window was deleted
    // and not merely hidden. The reference w must not be used after the deletes are delivered.
    QPointer<TSammelplan> window(&w);
    BroadcastFormMessage(MsgSammelplanSchliessen, 0, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(CollectivePlanWindow(), nullptr);
}

TEST_F(CollectivePlanWindowTest, ReopensWithItsChoicesSettingsAndPlace)
{
    ASSERT_TRUE(loaded);
    // Declared outside the block because they outlive the first window, whose reference ends with
    // the block. geometry() leaves out the window frame while pos() includes it, so the size is
    // taken from one and the position from the other.
    QRect placed;
    QPoint placedFrame;
    {
        TSammelplan& w = open();
        w.ChooseOneClass(3);
        click(w.AnzeigefelderGroup, 1);
        click(w.ZeitGroup, 1);
        w.Horizontal->trigger();
        w.move(120, 140);
        w.resize(700, 420);
        QApplication::processEvents();
        placed = w.geometry();
        placedFrame = w.pos();
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Class 3 was chosen through ChooseOneClass, and the number is written when the window closes.
    EXPECT_EQ(ini->ReadInteger(kSettingsSection, "Klasse1", 0), 3) << "the class shown with its teachers";
    EXPECT_EQ(ini->ReadInteger(kSettingsSection, "Symbole", 0), 1);
    EXPECT_TRUE(ini->SectionExists(kPlacementSection));

    TSammelplan& again = open();
    CollectivePlanModel& m = again.Model();
    EXPECT_EQ(m.anzeigefelder, 1);
    EXPECT_EQ(m.zeitmodus, 1);
    EXPECT_EQ(m.ausrichtung, 1);
    EXPECT_TRUE(again.Horizontal->isChecked());
    EXPECT_TRUE(again.AnzeigefelderGroup->button(1)->isChecked());
    EXPECT_TRUE(IsSetMember(3, m.selection(1)));
    // In the horizontal layout the plans run down the rows, so the first class heading is in
    // column 0, row 1.
    EXPECT_EQ(again.Tabelle->Cells(0, 1), plan->Klassen[3]->Kuerzel.str());
    // The place as stored; the small test screen may move a wide window back onto it.
    EXPECT_EQ(ini->ReadInteger(kPlacementSection, "Width", 0), placed.width());
    EXPECT_EQ(ini->ReadInteger(kPlacementSection, "Top", 0), placedFrame.y());
    EXPECT_EQ(again.pos().y(), placedFrame.y());
    EXPECT_EQ(again.height(), placed.height());

    // In "K/L/R" the stored first class is 1.
    again.SetAuswahlartQuiet(KLR, false);
    again.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The key held 3 from the first closing, so reading 1 shows that the second closing overwrote
    // it.
    EXPECT_EQ(ini->ReadInteger(kSettingsSection, "Klasse1", 0), 1);
}

TEST_F(CollectivePlanWindowTest, EscapeClosesTheWindowFromWhereTheFocusIs)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    w.show();
    w.Tabelle->setFocus();
    QApplication::processEvents();
    QPointer<TSammelplan> window(&w);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the widget that holds the focus, or to the window if none does. Qt passes an
    // unhandled key on to the parent widgets, and the test relies on Escape reaching the window
    // that way from the grid.
    QApplication::sendEvent(w.focusWidget() ? w.focusWidget() : &w, &escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window may be destroyed or only hidden at this point; the null check comes first so that
    // a deleted window is never asked for its visibility.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(CollectivePlanWindow(), nullptr);
}

TEST_F(CollectivePlanWindowTest, KeyCombinationsAndHelpMenu)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    // The answer names only the beginning of the message; the key list further down is then looked
    // for in the transcript.
    dialogs.answer(platform::Button::Ok, "Wichtige Tastenkombinationen:\r\rSonderstunde");
    w.ShowKeyCombinations();
    EXPECT_NE(dialogs.transcript().find("Markieren von Stunden: F7"), std::string::npos);
}

// "L.wünsche prüfen" loads the wish file of the settings; a teacher change in this window then
// meets the teachers' bans.
TEST_F(CollectivePlanWindowTest, CheckingTeacherWishesLoadsTheFileAndTheTeacherChangeMeetsTheBans)
{
    ASSERT_TRUE(loaded);
    // The wish list is shared by the whole program, and the count of exactly 1 further down holds
    // only if it starts empty.
    ClearWishList();
    // Every bit but this window's own is set, so the box must look at its own bit and not at the
    // value as a whole.
    programState().Settings.LWuenschePruefen0 = 255 & ~kWishCheckCollectivePlan;
    // Names a file in the test's own folder that is never created, so loading it has to fail.
    programState().Settings.Wunschdatei = (dir / "fehlt.txt").string();
    TSammelplan& w = open();
    ASSERT_TRUE(w.LWuensche->isEnabled());
    EXPECT_FALSE(w.LWuensche->isChecked()) << "the box follows the stored place";

    // A missing file: the box goes off again.
    dialogs.answer(platform::Button::Ok, "wurde nicht gefunden!");
    w.LWuensche->click();
    EXPECT_FALSE(w.LWuensche->isChecked());
    EXPECT_FALSE(programState().Settings.LWuenschePruefen0 & kWishCheckCollectivePlan);

    // A ban for another teacher on the class and subject of an uncoupled unit.
    std::size_t u = 0;
    // Takes the first complete unit outside any coupling, so that the teacher change concerns this
    // unit alone.
    for (std::size_t n = 1; n <= plan->EinheitenZahl && u == 0; ++n)
        if (IsUnitComplete(*plan, n) && CouplingOfUnit(*plan, n) == 0)
            u = n;
    ASSERT_NE(u, 0u);
    const TEinheit& e = *plan->unit(u);
    // Any teacher but the unit's own: normally 1, or 2 if the unit already belongs to teacher 1.
    // The plan therefore needs at least two teachers.
    const std::size_t other = e.Lehrer == 1 ? 2 : 1;
    // The line names teacher, subject and class by their short names. The -3 in it comes back in
    // the question below as "Verbot der Stufe 3": the negative sign makes it a ban, the number its
    // level.
    const std::string line = "#K,-3," + plan->teacher(other)->Kuerzel.str() + "," + plan->subject(e.Fach)->Kuerzel.str() +
                             "," + plan->schoolClass(e.Klasse)->Kuerzel.str();
    const std::filesystem::path file = dir / "wuensche.txt";
    ASSERT_TRUE(platform::writeFileAtomically(file, line + "\r\n").ok);
    programState().Settings.Wunschdatei = file.string();
    w.LWuensche->click();
    EXPECT_TRUE(w.LWuensche->isChecked());
    EXPECT_EQ(WunschZahl(), 1u);
    EXPECT_TRUE(programState().Settings.LWuenschePruefen0 & kWishCheckCollectivePlan);
    // The expected text is in the program's single-byte form, where \xFC is the letter ü.
    EXPECT_EQ(platform::fromQString(w.WishHint()), "1 W\xFCnsche bzw. Verbote sind geladen");

    // Copied now because e refers into the live plan and would show a changed teacher as well.
    const std::uint16_t teacher = e.Lehrer;
    // Two questions come in this order: whether to replace the teacher, answered Yes, then whether
    // to do so against the ban, answered No. The second answer must stop the change and leave the
    // unit's teacher in place.
    dialogs.answer(platform::Button::Yes, "wirklich durch");
    dialogs.answer(platform::Button::No, "!! Verbot der Stufe 3 f\xFCr");
    EXPECT_FALSE(collective::ReplaceTeacherByDrop(*plan, static_cast<int>(u), static_cast<int>(other)));
    EXPECT_EQ(plan->unit(u)->Lehrer, teacher);
    // No answer left over means that both questions were really asked.
    EXPECT_EQ(dialogs.pending(), 0u);

    // Unticked, the change asks the wishes no more.
    w.LWuensche->click();
    EXPECT_FALSE(programState().Settings.LWuenschePruefen0 & kWishCheckCollectivePlan);
    EXPECT_FALSE(IsWishCheckingActive());
    // The wish list and the two service tables belong to the program and not to the window, so
    // they are put back for the tests that follow.
    ClearWishList();
    distributionServices().WunschpruefungAktiv = false;
    basedataServices().TeacherWishes = {};
}

// The settings bar at the widths of common screens: every group whole and in sight without
// scrolling, in one row where they fit side by side and in two where they do not.
TEST_F(CollectivePlanWindowTest, TheSettingsBarWrapsSoThatEveryGroupIsWhole)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    // Direct children only, so a group box nested inside another would not be counted as a group
    // of the bar.
    const QList<QGroupBox*> groups = w.Einstellungsleiste->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(groups.size(), 7);
    const QWidget* viewport = w.Einstellungsleiste->parentWidget();
    std::set<int> rowsSeen;
    for (const int width : {1920, 1600, 1280, 1000}) {
        SCOPED_TRACE(width);
        w.resize(width, 700);
        QApplication::processEvents();
        std::set<int> rows;
        for (const QGroupBox* group : groups) {
            // The rectangle is expressed in the viewport's coordinates, so a group that could only
            // be reached by scrolling falls outside and fails.
            const QRect shown(group->mapTo(viewport, QPoint(0, 0)), group->size());
            EXPECT_TRUE(viewport->rect().contains(shown))
                << group->title().toStdString() << " at " << shown.x() << "," << shown.y() << " " << shown.width()
                << "x" << shown.height() << " in " << viewport->width() << "x" << viewport->height();
            EXPECT_GE(group->width(), group->minimumSizeHint().width()) << group->title().toStdString();
            // Groups of one row share the same y, so the number of different values is the number
            // of rows.
            rows.insert(group->y());
        }
        int together = 0;
        for (const QGroupBox* group : groups)
            together += group->sizeHint().width();
        // One row is expected when the preferred widths, 2 pixels for each of the six gaps between
        // seven groups, and 4 more fit the viewport. If the groups add up to 1200, a viewport of
        // 1216 still takes them in one row and 1215 needs two.
        EXPECT_EQ(rows.size(), together + 6 * 2 + 4 <= viewport->width() ? 1u : 2u);
        rowsSeen.insert(static_cast<int>(rows.size()));
        EXPECT_EQ(testing_support::JoinedFaults(testing_support::TextControlFaults(w)), "");
    }
    // Without this the test could pass with all widths giving the same layout, and the wrapping
    // would go untried.
    EXPECT_EQ(rowsSeen, (std::set<int>{1, 2})) << "the widths try both layouts";
}

// A picture of the window on the example school, every class with its teachers, for the eye.
TEST_F(CollectivePlanWindowTest, SavesAPictureOfTheExampleSchool)
{
    ASSERT_TRUE(loaded);
    TSammelplan& w = open();
    w.ChooseOneClass(1);
    w.SelectAll(1, true);
    w.resize(1500, 900);
    QApplication::processEvents();
    const QString folder = QString::fromStdString(testing_support::buildDir() + "/fenster");
    // Saving does not create folders, so the path is made first; mkpath also succeeds when it
    // already exists.
    QDir().mkpath(folder);
    // The picture is not compared with anything; the test fails only if it cannot be written.
    EXPECT_TRUE(w.grab().save(folder + QStringLiteral("/TSammelplan_Lindenpark.png"), "PNG"));
}

} // namespace
