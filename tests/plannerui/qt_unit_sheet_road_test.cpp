// The road of a new lesson unit: typed into the teaching-distribution sheet of the base-data
// editor, coupled with another one there, the page left; the main plan window then lists both.

#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/unit_selection.h"
#include "basedata/unit_sheet_model.h"

#include "plannerui/planner_state.h"
#include "plannerui/qt_main_plan_window.h"
#include "planviews/view_services.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "placement/placement_services.h"
#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "platform/qt_text.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

namespace {

// Sends a press and a release straight to the target with sendEvent, so both are handled before it
// returns and the widget needs no focus. The character travels in the text: a line edit inserts
// the event's text, whatever the key code says.
void press(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// The cell editors are children of the grid's viewport. A committed editor is hidden first and
// deleted later, so only a visible one counts as open. Null means that no cell is being edited.
QLineEdit* openEditor(BaseDataGrid& g)
{
    for (QLineEdit* edit : g.viewport()->findChildren<QLineEdit*>())
        if (edit->isVisible())
            return edit;
    return nullptr;
}

// Types into the cell as the user does: the first key opens the cell's editor, Enter commits.
void typeInto(BaseDataGrid& g, int row, char key, const QString& text)
{
    // Sheet rows count from 1 but the Qt grid counts from 0, hence row - 1 below; the column
    // number serves both as it is. Column 0 holds the marks and cannot be typed into, so the key
    // must give a column above 0.
    const int column = g.sheet().columnOfKey(key);
    ASSERT_GT(column, 0) << key;
    g.setCurrentCell(row - 1, column);
    // This key goes to the grid, the later ones to the editor it opened.
    press(&g, Qt::Key_A, text.left(1));
    QLineEdit* edit = openEditor(g);
    ASSERT_NE(edit, nullptr) << "no editor in row " << row << " key " << key;
    // Replacing the whole content by the first character gives the same start whether or not the
    // opening key already left its character there: "Mei" becomes "M", then "e" and "i" follow as
    // keys.
    edit->selectAll();
    edit->insert(text.left(1));
    for (QChar c : text.mid(1))
        press(edit, Qt::Key_A, QString(c));
    // Enter goes to the editor, not to the grid. The event run after it lets queued work finish
    // before the caller reads the sheet again.
    press(edit, Qt::Key_Return, QStringLiteral("\r"));
    QApplication::processEvents();
}

// Gives the line of the unit counted from 0, or -1 if the list lacks it. The kind is filled in by
// GetItemEntry but not looked at; the entry number alone decides.
int lineOfUnit(const TALLListBox& list, std::size_t unit)
{
    for (int i = 0; i < list.Count(); ++i) {
        std::uint8_t kind = 0;
        if (list.GetItemEntry(i, kind) == static_cast<int>(unit))
            return i;
    }
    return -1;
}

// Builds two teachers, two classes, two subjects and one finished unit on freshly reset global
// state. The test creates the editor and the plan window itself, one after the other, on the same
// plan.
class UnitSheetRoadTest : public ::testing::Test {
protected:
    UnitSheetRoadTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        ResetViewServices();
        ResetPlannerState();
        ResetUnitFilterSets();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        k5a = cp.klasse("5a", 5);
        k5b = cp.klasse("5b", 5);
        ma = cp.subject("Ma");
        de = cp.subject("De");
        // This complete unit is there before anything is typed; with the two typed ones it makes
        // the three units counted after the editor closes.
        cp.unit(sch, k5a, de, 4);
        programState().AktuellerPlan = &cp.plan();
    }
    ~UnitSheetRoadTest() override
    {
        // Both windows were given cp's plan, so they go first, while the plan, the undo ring and
        // the active-plan pointer still stand.
        window.reset();
        editor.reset();
        tstundenplan::DeactivateActivePlan();
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetUnitFilterSets();
    }
    // Finds a unit by teacher, class and subject, since its number may change when the editor
    // reorders the units. Units count from 1, so 0 means not found.
    std::size_t find(std::size_t t, std::size_t k, std::size_t s)
    {
        for (std::size_t u = 1; u <= cp.plan().EinheitenZahl; ++u)
            if (const TEinheit* e = cp.plan().unit(u); e->Lehrer == t && e->Klasse == k && e->Fach == s)
                return u;
        return 0;
    }

    // Members die in reverse order, so the plan declared first outlives the dialogs and both
    // windows.
    testing_support::CoupledPlan cp;
    testing_support::ScriptedDialogs dialogs;
    std::size_t mei = 0, sch = 0, k5a = 0, k5b = 0, ma = 0, de = 0;
    std::unique_ptr<TGrundform> editor;
    std::unique_ptr<THauptplan> window;
};

} // namespace

TEST_F(UnitSheetRoadTest, ANewUnitTypedAndCoupledReachesTheMainPlanWindowsUnitList)
{
    editor = std::make_unique<TGrundform>(cp.plan(), kGrundStartPage, 0);
    editor->show();
    editor->showPage(EditorPage::Units);
    QApplication::processEvents();
    ASSERT_EQ(editor->currentPage(), EditorPage::Units);
    UnitSheetPage& page = *editor->unitPage();
    BaseDataGrid& grid = *page.grid();

    // Two new units, each typed into the empty unit at the end of the list.
    for (const auto& [teacher, klasse, hours] : {std::tuple{"Mei", "5a", "3"}, std::tuple{"Sch", "5b", "3"}}) {
        const int row = grid.rowCount(); // the last row holds the empty unit
        // The keys l, k, f and s choose the columns for teacher, class, subject and weekly hours,
        // so the test depends on no fixed column order.
        typeInto(grid, row, 'l', QString::fromLatin1(teacher));
        typeInto(grid, row, 'k', QString::fromLatin1(klasse));
        typeInto(grid, row, 'f', QStringLiteral("Ma"));
        typeInto(grid, row, 's', QString::fromLatin1(hours));
        // The next round reads the row count again and so types into the row that has just been
        // added.
        EXPECT_EQ(grid.rowCount(), row + 1) << "a new empty unit follows the completed one";
    }
    const std::size_t maMei = find(mei, k5a, ma);
    const std::size_t maSch = find(sch, k5b, ma);
    ASSERT_NE(maMei, 0u);
    ASSERT_NE(maSch, 0u);
    EXPECT_EQ(cp.plan().unit(maMei)->Wochenstunden, 3);
    const QTableWidgetItem* hoursCell = grid.item(grid.sheet().rowOfEntry(maSch) - 1, grid.sheet().columnOfKey('s'));
    ASSERT_NE(hoursCell, nullptr);
    EXPECT_EQ(hoursCell->text(), QStringLiteral("3"));

    // A click into the mark column marks a unit; the two marked units become one coupling.
    UnitSheet& sheet = static_cast<UnitSheet&>(grid.sheet());
    // The page takes the sheet's row as it is, counted from 1; only the grid's own cells need the
    // - 1.
    page.toggleMarkOfRow(sheet.rowOfEntry(maMei));
    page.toggleMarkOfRow(sheet.rowOfEntry(maSch));
    EXPECT_EQ(grid.item(sheet.rowOfEntry(maMei) - 1, 0)->text(), QStringLiteral("->"));
    // isVisibleTo asks about the box relative to the page, so the answer does not depend on the
    // window being on screen.
    EXPECT_TRUE(page.markedBox()->isVisibleTo(&page));
    page.findChild<QPushButton*>(QStringLiteral("Koppeln"))->click();
    QApplication::processEvents();
    ASSERT_TRUE(AreInSameCoupling(cp.plan(), maMei, maSch));

    // Leaving the page (closing the editor) drops the empty unit and reorders by coupling; the
    // closing editor puts the fixture's classes on a time grid.
    dialogs.answer(platform::Button::Ok, "Zeitraster in Klasse 5a").answer(platform::Button::Ok, "Zeitraster in Klasse 5b");
    // The time grid questions come up inside close(), one for each class, so their answers have to
    // be queued before this call.
    editor->close();
    QApplication::processEvents();
    // One unit from the fixture and two typed ones; the empty unit at the end no longer counts.
    ASSERT_EQ(cp.plan().EinheitenZahl, 3u);
    for (std::size_t u = 1; u <= 3; ++u)
        EXPECT_TRUE(IsUnitComplete(cp.plan(), u)) << u;
    // The numbers found before closing may now belong to other units, so both are looked up again.
    const std::size_t nowMei = find(mei, k5a, ma);
    const std::size_t nowSch = find(sch, k5b, ma);
    ASSERT_TRUE(AreInSameCoupling(cp.plan(), nowMei, nowSch));

    window = std::make_unique<THauptplan>(nullptr, cp.plan());
    window->resize(1200, 600);
    window->OpenPlansOf(1, static_cast<int>(k5a));
    QApplication::processEvents();
    // Each class lists its own unit of the coupling.
    EXPECT_GE(lineOfUnit(*window->vbox1, nowMei), 0);
    window->OpenPlansOf(1, static_cast<int>(k5b));
    QApplication::processEvents();
    EXPECT_GE(lineOfUnit(*window->vbox1, nowSch), 0);
    // Zero pending answers proves that both time grid questions were really asked.
    EXPECT_EQ(dialogs.pending(), 0u);
}
