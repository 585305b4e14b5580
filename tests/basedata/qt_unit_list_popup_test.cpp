// The popup of a row of the teaching-distribution list and deleting all units shown.

#include "planviews/view_services.h"
#include "school_fixture.h"

#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_coupling_list_page.h"
#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/unit_commands.h"
#include "basedata/unit_dialog_hooks.h"
#include "basedata/unit_matrix_model.h"
#include "basedata/unit_selection.h"
#include "basedata/unit_sheet_model.h"
#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"

#include "planviews/qt_selection_window.h"

#include "platform/qt_text.h"

#include "support/temp_dir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QFocusEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace korva;
using platform::Button;

namespace {

// Looks through the top level of the menu for an exact caption, so a "&" that marks a shortcut
// letter belongs in the text searched for. Null means that the menu has no such item, which
// several tests expect. The menu itself must not be null.
QAction* item(QMenu* menu, const char* caption)
{
    for (QAction* a : menu->actions())
        if (a->text() == platform::toQString(caption))
            return a;
    return nullptr;
}

// The windows the program installs, standing in as recorders: which unit or teacher each was
// opened for, and in which mode.
struct WindowCall {
    // The meaning depends on the call: a unit for the coupling assistant, with 0 for none, a unit
    // for the teacher exchange in mode 0, and a teacher for the exchange in mode 2.
    std::size_t start = 0;
    int mode = -1;
    std::size_t unitsThen = 0; // the size of the unit table while the window was open
};
// These live outside the class because the hooks capture nothing and so need a place they can
// reach on their own.
std::vector<WindowCall> exchangeCalls, assistantCalls;

// Installs the recording hooks for its own lifetime and puts the previous ones back at the end.
// Constructing it also empties both call lists, so the counts in a test start at zero.
class RecordedUnitWindows {
public:
    RecordedUnitWindows()
    {
        exchangeCalls.clear();
        assistantCalls.clear();
        UnitDialogHooks hooks;
        hooks.teacherExchange = [](tdaten2& plan, std::size_t start, int mode) {
            exchangeCalls.push_back({start, mode, plan.EinheitenZahl});
        };
        // The assistant takes the mode before the unit, the reverse of the exchange hook, and the
        // record brings both into one order.
        hooks.couplingAssistant = [](tdaten2& plan, int mode, std::size_t unit) {
            assistantCalls.push_back({unit, mode, plan.EinheitenZahl});
            return true;
        };
        // The call hands back the hooks that were installed so far, which the destructor needs in
        // order to restore them.
        m_before = SetUnitDialogHooks(hooks);
    }
    ~RecordedUnitWindows() { SetUnitDialogHooks(m_before); }

private:
    UnitDialogHooks m_before;
};

// Opens the editor on the unit page of a freshly built school. Sheet rows count from 1 up to
// rowCount(), while the grid widget counts from 0, so the tests pass rowOfEntry(u) to page methods
// but rowOfEntry(u) - 1 to setCurrentCell. The last sheet row holds the empty unit for typing, and
// a loop with r < rowCount() therefore leaves it out.
class UnitListPopupTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override
    {
        // The filter sets outlive the editor, so they are reset before and after a test. Otherwise
        // a filter chosen in one test would shorten the list of the next.
        ResetUnitFilterSets();
        buildSchool();
        editor = std::make_unique<TGrundform>(plan(), kGrundStartPage, 0);
        editor->show();
        editor->showPage(EditorPage::Units);
        QApplication::processEvents();
        ASSERT_EQ(editor->currentPage(), EditorPage::Units);
        page = editor->unitPage();
    }
    void TearDown() override
    {
        // The editor goes first, so that no living page still works with the sets while they are
        // reset.
        editor.reset();
        ResetUnitFilterSets();
    }
    // Prepares the menu for a unit and a column key without opening it on the screen. Key and unit
    // are translated to the present column and row on each call, so it also works after the list
    // has changed.
    QMenu* popup(std::size_t unit, char key)
    {
        BaseDataSheet& sheet = page->grid()->sheet();
        const int column = sheet.columnOfKey(key);
        EXPECT_GT(column, 0) << key;
        return page->prepareListPopup(sheet.rowOfEntry(unit), column);
    }
    std::unique_ptr<TGrundform> editor;
    UnitSheetPage* page = nullptr;
};

} // namespace

TEST_F(UnitListPopupTest, TheItemsFollowTheUnitAndTheColumn)
{
    // u2 and u3 form a coupling with two teachers; u1 stands alone.
    QMenu* menu = popup(u2, 'l');
    ASSERT_NE(menu, nullptr);
    // The first item is a caption rather than a command: it names the unit and is disabled.
    EXPECT_EQ(platform::fromQString(menu->actions().value(0)->text()), FormatUnitShortText(plan(), static_cast<int>(u2)));
    EXPECT_FALSE(menu->actions().value(0)->isEnabled());
    // The menu has two ways to withhold a command: it leaves the item out (shown is false) or
    // greys it (enabled is false). For an item left out, the enabled value isn't looked at.
    struct Case {
        std::size_t unit;
        char key;
        const char* caption;
        bool shown;
        bool enabled;
    } cases[] = {
        {u2, 'l', "Einheit abkoppeln", true, true},
        {u2, 'l', "Lehrer abkoppeln", true, true},
        {u2, 'l', "Kopplung vollst\xE4ndig zerlegen", true, true},
        {u2, 'l', "Fachraumeigenschaften sch\xFCtzen", false, false},
        {u2, 'l', "Doppelstundeneigenschaften sch\xFCtzen", false, false},
        {u2, 'R', "Fachraumeigenschaften sch\xFCtzen", true, true},
        {u2, 'M', "Doppelstundeneigenschaften sch\xFCtzen", true, true},
        {u1, 'l', "Einheit abkoppeln", false, false},
        {u1, 'l', "Lehrer abkoppeln", false, false},
        {u1, 'l', "Einheit markieren", true, true},
        {u1, 'l', "Markierte Lehrer austauschen", true, false},
        {u1, 'l', "Lehrer in der Kopplung ersetzen", true, true},
        {u1, 'l', "Als Karteikarte anzeigen", true, false},
    };
    for (const Case& c : cases) {
        // The popup is prepared anew for each case because its items depend on the unit and on the
        // column: the room protection appears under 'R' and the double-period protection under
        // 'M', while 'l' has neither.
        QAction* a = item(popup(c.unit, c.key), c.caption);
        EXPECT_EQ(a != nullptr, c.shown) << c.caption << " unit " << c.unit << " key " << c.key;
        if (a) {
            EXPECT_EQ(a->isEnabled(), c.enabled) << c.caption;
        }
    }
    // A coupling whose units all have one teacher offers no teacher to take out.
    unit(u3).Lehrer = unit(u2).Lehrer;
    EXPECT_EQ(item(popup(u2, 'l'), "Lehrer abkoppeln"), nullptr);
    // Without a subject the unit counts as incomplete, and the method answers with null instead of
    // an empty menu.
    unit(u1).Fach = 0;
    EXPECT_EQ(popup(u1, 'l'), nullptr) << "an incomplete unit has no popup";
}

TEST_F(UnitListPopupTest, ProtectionsMarksAndTheTeacherSwapFromThePopup)
{
    // The command is given for u2 but has to reach u3 as well, since both belong to one coupling.
    // The popup of u3 then offers the reverse command.
    item(popup(u2, 'M'), "Doppelstundeneigenschaften sch\xFCtzen")->trigger();
    EXPECT_TRUE(IsDoublePeriodProtected(plan(), u2));
    EXPECT_TRUE(IsDoublePeriodProtected(plan(), u3));
    ASSERT_NE(item(popup(u3, 'M'), "Schutz der Doppelstundeneigenschaften aufheben"), nullptr);

    item(popup(u1, 'R'), "Fachraumeigenschaften sch\xFCtzen")->trigger();
    EXPECT_TRUE(IsSubjectRoomProtected(plan(), u1));
    item(popup(u1, 'R'), "Schutz der Fachraumeigenschaften aufheben")->trigger();
    EXPECT_FALSE(IsSubjectRoomProtected(plan(), u1));

    item(popup(u1, 'l'), "Einheit markieren")->trigger();
    EXPECT_EQ(page->markedBox()->count(), 1);
    ASSERT_NE(item(popup(u1, 'l'), "Einheitenmarkierung l\xF6schen"), nullptr);

    // Two units marked for the teacher exchange swap their teachers.
    const std::uint16_t first = unit(u1).Lehrer, second = unit(u5).Lehrer;
    // The swap could not be seen if both units had the same teacher, so the test stops here in
    // that case.
    ASSERT_NE(first, second);
    item(popup(u1, 'l'), "Lehrer markieren")->trigger();
    ASSERT_NE(item(popup(u1, 'l'), "Lehrermarkierung l\xF6schen"), nullptr);
    // The exchange needs a pair: it stays grey with u1 marked and becomes available once u5 is
    // marked too.
    EXPECT_FALSE(item(popup(u5, 'l'), "Markierte Lehrer austauschen")->isEnabled()) << "one mark is not enough";
    item(popup(u5, 'l'), "Lehrer markieren")->trigger();
    QAction* swap = item(popup(u5, 'l'), "Markierte Lehrer austauschen");
    ASSERT_TRUE(swap->isEnabled());
    // Without class leaders the exchange asks nothing (its questions are tested with it).
    for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
        plan().schoolClass(k)->Klassenleiter = plan().schoolClass(k)->Klassenleiter2 = 0;
    swap->trigger();
    EXPECT_EQ(unit(u1).Lehrer, second);
    EXPECT_EQ(unit(u5).Lehrer, first);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(UnitListPopupTest, ThePupilFilterAndDeletingAUnitAsk)
{
    // The expected text is built from the unit's own pupil list number, so the message is checked
    // against the plan. u1 gets the other message, for a unit without a filter.
    dialogs.answer(Button::Ok, "Filter Nr " + std::to_string(unit(u9).Schuelerliste));
    item(popup(u9, 'l'), "Sch\xFClerfilter")->trigger();
    dialogs.answer(Button::Ok, "Kein Sch\xFClerfilter");
    item(popup(u1, 'l'), "Sch\xFClerfilter")->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);

    const std::size_t units = plan().EinheitenZahl;
    // Answering No first leaves the unit in place, so the same command can be given again with Yes
    // and must then take away exactly one unit.
    dialogs.answer(Button::No, "wirklich l\xF6schen?");
    item(popup(u1, 'l'), "Einheit l\xF6schen")->trigger();
    EXPECT_EQ(plan().EinheitenZahl, units);
    dialogs.answer(Button::Yes, "wirklich l\xF6schen?");
    item(popup(u1, 'l'), "Einheit l\xF6schen")->trigger();
    EXPECT_EQ(plan().EinheitenZahl, units - 1);
}

TEST_F(UnitListPopupTest, DeletingAllShownUnitsTakesTheFilteredListOnly)
{
    // The button filters by the current row, so u1, a unit of 5a, has to be made current before
    // the click.
    page->grid()->setCurrentCell(page->grid()->sheet().rowOfEntry(u1) - 1, 1);
    editor->findChild<QPushButton*>(QStringLiteral("aktKlasse"))->click(); // the units of 5a
    // Counts the complete units of the other classes before the deletion. Afterwards the test
    // compares this number and the classes, not unit numbers, so it doesn't depend on how the
    // remaining units are numbered.
    std::size_t others = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        others += IsUnitComplete(plan(), u) && unit(u).Klasse != k5a ? 1 : 0;
    dialogs.answer(Button::Yes, "Sollen alle angezeigten Unterrichtseinheiten wirklich gel\xF6scht werden?");
    page->deleteAllButton()->click();
    EXPECT_EQ(dialogs.pending(), 0u);
    std::size_t left = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
        // The empty unit at the end of the list belongs to no class and is kept out of both
        // counts.
        if (!IsUnitComplete(plan(), u))
            continue;
        ++left;
        EXPECT_NE(unit(u).Klasse, k5a);
    }
    EXPECT_EQ(left, others);

    page->showMatrix();
    EXPECT_FALSE(page->deleteAllButton()->isEnabled()) << "the matrix shows no list to delete";
}

TEST_F(UnitListPopupTest, TheSelectionMenuChoosesSpecialCriteriaOnTheUnitPageOnly)
{
    auto* selection = editor->findChild<QMenu*>(QStringLiteral("Auswahl"));
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->menuAction()->isVisible());
    QAction* supervisedMenu = item(selection, "&Betreuter Unterricht");
    ASSERT_NE(supervisedMenu, nullptr);
    // The command sits one level down, so it is looked up in the submenu of the action found
    // before.
    QAction* supervised = item(supervisedMenu->menu(), "Alle betreu&ten Unterrichtseinheiten");
    ASSERT_NE(supervised, nullptr);
    supervised->trigger();
    BaseDataGrid& grid = *page->grid();
    ASSERT_EQ(grid.rowCount(), 2) << "the supervised unit and the empty unit";
    EXPECT_EQ(grid.sheet().entryOfRow(1), u7);

    plan().LeiteinheitenZahl = plan().EinheitenZahl; // as in a plan tidied when the page was left
    item(selection, "Alle Kopplungen")->trigger();
    // The two coupled units, u2 and u3, and the empty unit make three rows.
    EXPECT_EQ(grid.rowCount(), 3);
    item(selection, "&Alle Unterrichtseinheiten")->trigger();
    // Ten units and the empty one make eleven rows.
    EXPECT_EQ(grid.rowCount(), 11);
    EXPECT_FALSE(item(selection, "Unterrichtseinheiten &filtern ...")->isEnabled()) << "its dialog is not built here";

    editor->showPage(EditorPage::Classes);
    EXPECT_FALSE(selection->menuAction()->isVisible());
}

TEST_F(UnitListPopupTest, TheUnitFilterOfTheSelectionMenuShowsTheUnitsOfTheChosenSets)
{
    auto* selection = editor->findChild<QMenu*>(QStringLiteral("Auswahl"));
    ASSERT_NE(selection, nullptr);
    // The filter dialog, as the program installs it, answers with the first class only.
    int asked = 0;
    // The hook stands in for the dialog: it receives the four sets by reference, changes them in
    // place and returns true as an accepted dialog would. With classes reduced to entry 1 and
    // units emptied, the class set decides what is listed.
    viewServices().chooseUnits = [&](tdaten2&, TAuswahlMenge& units, TAuswahlMenge& classes, TAuswahlMenge& teachers,
                                     TAuswahlMenge& subjects) {
        ++asked;
        EXPECT_TRUE(IsSetMember(1, teachers) && IsSetMember(1, subjects)) << "the dialog starts from the sets in use";
        ClearSet(classes);
        IncludeSetMember(1, classes);
        ClearSet(units);
        return true;
    };
    // The menu is never opened on the screen, so its signal is sent by hand. The filter hook was
    // installed after the editor was built, and the item has to be enabled by the time the menu
    // shows.
    emit selection->aboutToShow();
    QAction* filter = item(selection, "Unterrichtseinheiten &filtern ...");
    ASSERT_TRUE(filter->isEnabled());
    filter->trigger();
    EXPECT_EQ(asked, 1);
    BaseDataGrid& grid = *page->grid();
    // Guards the loop below, which would pass without checking anything if the list held just the
    // empty unit.
    ASSERT_GT(grid.rowCount(), 1);
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (const std::size_t u = grid.sheet().entryOfRow(r); u && unit(u).Klasse) {
            EXPECT_EQ(unit(u).Klasse, 1) << u;
        }
    }
    // The hook captures a local variable by reference, and the services live longer than this
    // test, so it must be taken out before the function returns.
    viewServices().chooseUnits = {};
}

TEST_F(UnitListPopupTest, ARightClickOnTheClassHeaderFiltersAndALeftClickRestores)
{
    BaseDataGrid& grid = *page->grid();
    // The full row count is the yardstick for both halves of the test: the filtered list must be
    // shorter, and the restored one must have exactly this length.
    const int all = grid.rowCount();
    const int classColumn = grid.sheet().columnOfKey('k');
    ASSERT_GT(classColumn, 0);
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.ClickPosition(1, 1); // one class
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    page->headerRightClicked(classColumn);
    EXPECT_EQ(dialogs.pending(), 0u);
    // Gathers the distinct classes of the listed units. A size of one proves the filter without
    // fixing which class stands first in the selection.
    std::set<std::size_t> classes;
    for (int r = 1; r < grid.rowCount(); ++r)
        classes.insert(unit(grid.sheet().entryOfRow(r)).Klasse);
    EXPECT_EQ(classes.size(), 1u);
    EXPECT_LT(grid.rowCount(), all);
    EXPECT_TRUE(editor->findChild<QPushButton*>(QStringLiteral("Zurueck"))->isEnabled());

    // A cancelled choice leaves the list; the left click then brings the whole list back.
    const int filtered = grid.rowCount();
    dialogs.answerModal("TKLR_ein", [](void*) { return int(QDialog::Rejected); });
    page->headerRightClicked(classColumn);
    EXPECT_EQ(grid.rowCount(), filtered);
    // The left click is tested with this program setting switched on, and the full list is
    // expected back under that condition.
    programState().Settings.AuswahlReset = true;
    page->headerLeftClicked(classColumn);
    EXPECT_EQ(grid.rowCount(), all);
}

TEST_F(UnitListPopupTest, ADoubleClickFlipsASwitchOrChoosesTheClass)
{
    BaseDataSheet& sheet = page->grid()->sheet();
    const int countedColumn = sheet.columnOfKey('o');
    ASSERT_GT(countedColumn, 0);
    // The column under key 'o' is a switch: the double click sets bit 0x01 of the unit's flags at
    // once, without a dialog.
    page->listDoubleClicked(sheet.rowOfEntry(u1), countedColumn);
    EXPECT_TRUE(unit(u1).Flags & 0x01);

    const int classColumn = sheet.columnOfKey('k');
    const std::size_t before = unit(u1).Klasse;
    dialogs.answerModal("TKLR_ein", [](void*) { return int(QDialog::Rejected); });
    // In the class column the double click opens a selection instead, so an answer must be queued
    // before each of these calls.
    page->listDoubleClicked(sheet.rowOfEntry(u1), classColumn);
    EXPECT_EQ(unit(u1).Klasse, before) << "a cancelled choice keeps the class";
    dialogs.answerModal("TKLR_ein", [this](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.ClickPosition(1, static_cast<int>(k7a));
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    page->listDoubleClicked(sheet.rowOfEntry(u1), classColumn);
    EXPECT_NE(unit(u1).Klasse, before) << dialogs.transcript();
}

TEST_F(UnitListPopupTest, TheMatrixTakesATeacherTypedIntoAnEmptyBlock)
{
    page->showMatrix();
    QAbstractItemModel& model = *page->matrix()->model();
    // The block of 5a and Sp, found by its header and label.
    int row = -1, column = -1;
    // A class takes two rows and a subject two columns, after heading row 0 and heading column 0.
    // Blocks therefore begin at odd indices, which is why both searches step by 2. The teacher
    // stands in the first cell of the block and the hours in the cell to its right.
    for (int r = 1; r < model.rowCount(); r += 2)
        if (model.data(model.index(r, 0)).toString().startsWith(QStringLiteral("5a")))
            row = r;
    for (int c = 1; c < model.columnCount(); c += 2)
        if (model.data(model.index(0, c)).toString() == QStringLiteral("Sp"))
            column = c;
    ASSERT_GT(row, 0);
    ASSERT_GT(column, 0);
    const QModelIndex teacherCell = model.index(row, column);
    EXPECT_TRUE(model.flags(teacherCell) & Qt::ItemIsEditable);
    // The hours belong to a unit, and this block has none yet. Typing the teacher creates it,
    // after which the same cell can be edited.
    EXPECT_FALSE(model.flags(model.index(row, column + 1)) & Qt::ItemIsEditable) << "no hours without a unit";
    const QString teacher = platform::toQString(plan().teacher(a)->Kuerzel.str());
    ASSERT_TRUE(model.setData(teacherCell, teacher, Qt::EditRole));
    // Lets updates queued by the change run before the model is read again.
    QApplication::processEvents();
    EXPECT_EQ(model.data(teacherCell).toString(), teacher);
    EXPECT_TRUE(model.flags(model.index(row, column + 1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model.setData(model.index(row, column + 1), QStringLiteral("3"), Qt::EditRole));
    QApplication::processEvents();
    EXPECT_EQ(model.data(model.index(row, column + 1)).toString(), QStringLiteral("3"));
}

TEST_F(UnitListPopupTest, TheMatrixPopupAddsACoupledTeacherToABlock)
{
    page->showMatrix();
    QAbstractItemModel& model = *page->matrix()->model();
    const std::string teacherB = plan().teacher(b)->Kuerzel.str();
    // The block of u2 (teacher b): find the cell that shows its teacher.
    int row = -1, column = -1;
    // The break leaves the inner loop alone, so the outer condition also tests row < 0 to end the
    // search at the first hit. The subject heading is compared as well, because teacher b could
    // appear under another subject.
    for (int r = 1; r < model.rowCount() && row < 0; r += 2)
        for (int c = 1; c < model.columnCount(); c += 2)
            if (model.data(model.index(r, c)).toString() == platform::toQString(teacherB) &&
                model.data(model.index(0, c)).toString() == platform::toQString(plan().subject(fD)->Kuerzel.str())) {
                row = r;
                column = c;
                break;
            }
    ASSERT_GT(row, 0);
    // Row 0 is a heading, so the method must answer null there whatever the column.
    EXPECT_EQ(page->prepareMatrixPopup(0, column), nullptr) << "the headers have no popup";
    // One row down and one column to the right is the opposite corner of the block, which shows
    // that the popup finds the block from a cell other than the teacher's.
    QMenu* menu = page->prepareMatrixPopup(row + 1, column + 1); // any cell of the block
    ASSERT_NE(menu, nullptr);
    dialogs.answerModal("TKLR_ein", [this](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.ClickPosition(1, static_cast<int>(e));
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    item(menu, "Zus\xE4tzliche Lehrkraft (ankoppeln)")->trigger();
    std::size_t made = 0;
    // The new unit is recognised by its contents, the chosen teacher with the class of u2 and
    // subject D, and 0 stands for "not found".
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (unit(u).Lehrer == e && unit(u).Klasse == unit(u2).Klasse && unit(u).Fach == fD)
            made = u;
    ASSERT_NE(made, 0u) << dialogs.transcript();
    EXPECT_TRUE(AreInSameCoupling(plan(), made, u2));
    EXPECT_TRUE(AreInSameCoupling(plan(), made, u3)) << "marking takes the whole coupling";
}

TEST_F(UnitListPopupTest, TheMatrixShowsTheQualifiedTeachersAndItsOrderMenu)
{
    testing_support::TempDir dir;
    auto ini = tnewinifile::CreateEmpty(dir.path() / "korva0.ini");
    // Declared after `ini`, so it is destroyed before it: the program gets its old pointer back
    // while the temporary settings object still exists. This also holds when a failed ASSERT
    // leaves the test early.
    struct Restore {
        tnewinifile* before = programState().MainIniFile;
        ~Restore() { programState().MainIniFile = before; }
    } restore;
    programState().MainIniFile = ini.get();
    QMenu* order = page->matrixOrderMenu();
    ASSERT_TRUE(order);
    EXPECT_FALSE(order->menuAction()->isVisible());
    EXPECT_FALSE(page->qualifiedToggle()->isVisible());
    page->showMatrix();
    EXPECT_TRUE(order->menuAction()->isVisible());
    EXPECT_TRUE(page->qualifiedToggle()->isVisible());
    EXPECT_TRUE(page->qualifiedPanel()->isVisible());

    // Moving into a column of E lists its three qualified teachers.
    const UnitMatrixModel& m = page->matrixModel();
    // The column follows from the subject's position in the matrix order: position 1 gives column
    // 1, position 2 column 3 and position 3 column 5.
    page->matrix()->setCurrentIndex(page->matrix()->model()->index(1, 2 * int(m.positionOfSubject(fE)) - 1));
    EXPECT_EQ(page->qualifiedTeachers()->count(), 3);
    // The literal is split after \xE4 because the following "f" is a hex digit and would be taken
    // into the escape.
    EXPECT_EQ(page->qualifiedPanel()->findChild<QLabel*>(QStringLiteral("FakultasCaption"))->text(),
              platform::toQString("Lehrkr\xE4" "fte f\xFCr E"));
    page->qualifiedToggle()->click();
    EXPECT_FALSE(page->qualifiedPanel()->isVisible());
    EXPECT_EQ(page->qualifiedToggle()->text(), QStringLiteral("Lehrerliste zeigen"));
    page->qualifiedToggle()->click();
    EXPECT_TRUE(page->qualifiedPanel()->isVisible());
    // The panel has a button of its own that hides it, besides the toggle tested above.
    page->qualifiedPanel()->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_FALSE(page->qualifiedPanel()->isVisible());

    // E preferred: it comes first and the settings hold it at once; the standard order undoes it.
    dialogs.answerModal("TKLR_ein", [this](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.ClickPosition(1, static_cast<int>(fE));
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    // The menu entries are used by position: 0 and 1 each open a selection, while 2 restores the
    // standard order without asking.
    order->actions()[0]->trigger();
    EXPECT_EQ(m.subjectAt(1), fE);
    EXPECT_FALSE(ini->ReadString("Grunddaten", "UV_Matrix_F", "").empty());
    dialogs.answerModal("TKLR_ein", [](void*) { return int(QDialog::Rejected); });
    order->actions()[1]->trigger();
    EXPECT_EQ(m.subjectAt(1), fE) << "a cancelled choice keeps the order";
    order->actions()[2]->trigger();
    EXPECT_EQ(m.subjectAt(1), 1u);
    // The default "x" differs from the expected text, so the check fails if the read falls back on
    // its default.
    EXPECT_EQ(ini->ReadString("Grunddaten", "UV_Matrix_F", "x"), "");

    page->showList();
    EXPECT_FALSE(order->menuAction()->isVisible());
    EXPECT_FALSE(page->qualifiedToggle()->isVisible());
}

TEST_F(UnitListPopupTest, ADoubleClickOnTheSubjectRoomGroupOffersTheGroups)
{
    BaseDataSheet& sheet = page->grid()->sheet();
    const int column = sheet.columnOfKey('R');
    ASSERT_GT(column, 0);
    page->listDoubleClicked(sheet.rowOfEntry(u1), column);
    QMenu* list = page->subjectRoomGroupList();
    ASSERT_TRUE(list);
    // The list has one entry for "kein Fachraum" and one for each room group. Entry 0 clears the
    // group and entry n stands for group n, so triggering entry 2 must store 2.
    ASSERT_EQ(list->actions().size(), 1 + int(plan().FachraumgruppenZahl));
    EXPECT_EQ(list->actions()[0]->text(), QStringLiteral("kein Fachraum"));
    list->actions()[2]->trigger();
    EXPECT_EQ(unit(u1).Fachraumgruppe, 2);
    // The sheet row is one higher than the row of the grid widget, hence the subtraction when the
    // item is read.
    EXPECT_EQ(page->grid()->item(sheet.rowOfEntry(u1) - 1, column)->text(),
              platform::toQString(FormatSubjectRoomGroup(plan(), 2)));
    list->close();
}

TEST_F(UnitListPopupTest, TheCouplingAndEditMenusActOnTheCurrentUnit)
{
    QMenu* coupling = page->couplingMenu();
    QMenu* edit = page->unitEditMenu();
    ASSERT_TRUE(coupling && edit);
    EXPECT_TRUE(coupling->menuAction()->isVisible());
    // Finds commands by object name, so the checks don't depend on the captions. The callers use
    // the result directly, so the name must exist in the given menu.
    auto named = [](QMenu* menu, const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };
    // This fixture installs no unit windows before it builds the editor, so the commands that
    // would open one are disabled. UnitWindowCommandsTest covers them with the windows in place.
    for (const char* name : {"NeueKopplungerstellen1", "AktuelleKopplungbearbeiten1", "AktuelleEinheitsplitten1"})
        EXPECT_FALSE(named(coupling, name)->isEnabled()) << name;
    for (const char* name : {"Karteikarte1", "Referendarbetreuung1", "Schuelerzahlenverringern1"})
        EXPECT_FALSE(named(edit, name)->isEnabled()) << name;
    // Adding a teacher to a block belongs to the matrix, so the command is hidden while the list
    // is shown.
    EXPECT_FALSE(named(coupling, "ZusaetzlicheLehrkraftankoppeln1")->isVisible());

    // u2 and u3 are coupled; decoupling u2 leaves both single.
    BaseDataSheet& sheet = page->grid()->sheet();
    // The menus have no unit of their own: they act on the current cell, so each command below is
    // preceded by choosing its row.
    page->grid()->setCurrentCell(sheet.rowOfEntry(u2) - 1, 1);
    ASSERT_EQ(page->currentUnit(), u2);
    named(coupling, "Unterrichtseinheitabkoppeln1")->trigger();
    // A single unit is its own successor in the ring. Taking u2 out of a ring of two must close
    // both ends, so u3 points to itself as well.
    EXPECT_EQ(unit(u2).Ringnachfolger, u2);
    EXPECT_EQ(unit(u3).Ringnachfolger, u3);

    // The teacher mark of the current unit.
    page->grid()->setCurrentCell(sheet.rowOfEntry(u1) - 1, 1);
    named(edit, "Lehrermarkierung1")->trigger();
    // The grid hands out its sheet as the base type, and the teacher marks exist in the unit sheet
    // alone. The cast relies on this being the grid of the unit page.
    EXPECT_TRUE(IsSetMember(u1, static_cast<UnitSheet&>(sheet).teacherMarks()));

    page->showMatrix();
    EXPECT_TRUE(named(coupling, "ZusaetzlicheLehrkraftankoppeln1")->isVisible());
    EXPECT_FALSE(named(edit, "NeueUnterrichtseinheit1")->isEnabled());
    page->showList();
    editor->showPage(EditorPage::Classes);
    QApplication::processEvents();
    // The two menus belong to the unit page, so leaving it for the classes has to hide them.
    EXPECT_FALSE(coupling->menuAction()->isVisible());
    EXPECT_FALSE(edit->menuAction()->isVisible());
}

TEST_F(UnitListPopupTest, TheUniformPrintNamesBoxSetsTheProgramSwitch)
{
    // The switch is shared by the program, so its old value is put back when the test ends, even
    // after a failed ASSERT.
    struct Restore {
        bool before = basedataServices().UniformPrintNames;
        ~Restore() { basedataServices().UniformPrintNames = before; }
    } restore;
    QCheckBox* box = page->uniformNamesBox();
    ASSERT_TRUE(box);
    for (const bool on : {false, true}) {
        box->setChecked(on);
        EXPECT_EQ(basedataServices().UniformPrintNames, on);
        // Both sides are truth values, and "not equal" means that the red style is there exactly
        // when the switch is off.
        EXPECT_NE(box->styleSheet().contains(QStringLiteral("red")), on);
    }
    // Entering the page shows the switch as it is.
    basedataServices().UniformPrintNames = false;
    // The switch was changed without the box, and entering the page is what brings the box back in
    // line with it.
    page->entered();
    EXPECT_FALSE(box->isChecked());
}

// "Lehrer markieren" toggles the teacher-exchange mark of the block's first unit; the hint over
// the block's teacher names the other teachers of that class and subject.
TEST_F(UnitListPopupTest, TheMatrixMarksTheBlocksTeacherAndHintsAtTheOthers)
{
    // u5 joins u1's class and subject with its own teacher before the matrix is built.
    ASSERT_NE(unit(u1).Lehrer, unit(u5).Lehrer);
    // Now u1 and u5 fall into one block, which gives it a first unit and another teacher to name
    // in the hint.
    unit(u5).Klasse = unit(u1).Klasse;
    unit(u5).Fach = unit(u1).Fach;
    page->showMatrix();
    const UnitMatrixModel& m = page->matrixModel();
    // Turns a position into the first index of its block: position 1 gives 1 and position 4 gives
    // 7.
    const int row = 2 * int(m.positionOfClass(unit(u1).Klasse)) - 1;
    const int column = 2 * int(m.positionOfSubject(unit(u1).Fach)) - 1;
    // The first unit of the block is looked up rather than assumed, as the expected results below
    // depend on whether it is u1 or u5.
    const std::size_t first = FindNextLessonUnit(plan(), 0, unit(u1).Klasse, unit(u1).Fach, 1);
    ASSERT_NE(first, 0u);
    // Held by reference, so both checks see the state after the toggle before them.
    const TAuswahlMenge& marks = static_cast<UnitSheet&>(page->grid()->sheet()).teacherMarks();
    QAction* mark = item(page->prepareMatrixPopup(row, column), "Lehrer markieren");
    ASSERT_TRUE(mark);
    mark->trigger();
    EXPECT_TRUE(IsSetMember(first, marks));
    // The caption is the same for marking and unmarking here, unlike in the list popup, where a
    // marked unit offers "Lehrermarkierung löschen".
    item(page->prepareMatrixPopup(row, column), "Lehrer markieren")->trigger();
    EXPECT_FALSE(IsSetMember(first, marks));

    // "Lehrer für Austausch suchen" opens the exchange window for the block's first unit.
    {
        // The recorder is confined to this scope. The popup is prepared after the hooks are in
        // place, and the command is enabled although the editor was built without them.
        RecordedUnitWindows windows;
        QAction* search = item(page->prepareMatrixPopup(row, column), "Lehrer f\xFCr Austausch suchen");
        ASSERT_TRUE(search && search->isEnabled());
        search->trigger();
        ASSERT_EQ(exchangeCalls.size(), 1u);
        EXPECT_EQ(exchangeCalls[0].start, first);
        EXPECT_EQ(exchangeCalls[0].mode, 0);
    }

    QAbstractItemModel& model = *page->matrix()->model();
    // The hint lists the teachers other than the one in the cell, so the expected name comes from
    // whichever of the two units is not first.
    const std::size_t other = first == u1 ? u5 : u1;
    EXPECT_EQ(platform::fromQString(model.data(model.index(row, column), Qt::ToolTipRole).toString()),
              "Weitere Lehrkraft:\n" + plan().teacher(unit(other).Lehrer)->Kuerzel.str());
    EXPECT_FALSE(model.data(model.index(row, column + 1), Qt::ToolTipRole).isValid()) << "the hours cell has no hint";
}

TEST_F(UnitListPopupTest, TheMatrixPopupReplacesAndSwapsTeachers)
{
    page->showMatrix();
    const UnitMatrixModel& m = page->matrixModel();
    // Gives the row and column of the teacher cell in a unit's block. It reads class and subject
    // from the plan at each call, so it follows the unit if these change.
    auto blockOf = [&](std::size_t u) {
        return std::pair{2 * int(m.positionOfClass(unit(u).Klasse)) - 1, 2 * int(m.positionOfSubject(unit(u).Fach)) - 1};
    };
    const auto [row1, column1] = blockOf(u1);
    const std::uint16_t first = unit(u1).Lehrer, second = unit(u5).Lehrer;
    ASSERT_NE(first, second);
    QAction* swap = item(page->prepareMatrixPopup(row1, column1), "Lehrer austauschen");
    ASSERT_TRUE(swap);
    EXPECT_FALSE(swap->isEnabled()) << "no teacher marks";
    TAuswahlMenge& marks = static_cast<UnitSheet&>(page->grid()->sheet()).teacherMarks();
    // The marks are set straight in the sheet's set, the same one that the mark commands change,
    // so the test needs no popup for this step.
    IncludeSetMember(u1, marks);
    IncludeSetMember(u5, marks);
    // Clears the class leaders so that the exchange has no question to ask, since no dialog answer
    // is queued for it.
    for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
        plan().schoolClass(k)->Klassenleiter = plan().schoolClass(k)->Klassenleiter2 = 0;
    // The item fetched before the marks were set shows the old state, so the menu has to be
    // prepared again before its enabled state is read.
    swap = item(page->prepareMatrixPopup(row1, column1), "Lehrer austauschen");
    ASSERT_TRUE(swap->isEnabled());
    swap->trigger();
    EXPECT_EQ(unit(u1).Lehrer, second);
    EXPECT_EQ(unit(u5).Lehrer, first);

    // Replacing the block unit's teacher in its coupling; a cancelled choice changes nothing.
    const auto [row2, column2] = blockOf(u1);
    dialogs.answerModal("TKLR_ein", [](void*) { return int(QDialog::Rejected); });
    item(page->prepareMatrixPopup(row2, column2), "Lehrkraft in der Kopplung komplett ersetzen")->trigger();
    EXPECT_EQ(unit(u1).Lehrer, second);
    dialogs.answerModal("TKLR_ein", [this](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        // The teacher's number in the plan serves as the position in the selection, here for
        // teacher e.
        selection.ClickPosition(1, static_cast<int>(e));
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    item(page->prepareMatrixPopup(row2, column2), "Lehrkraft in der Kopplung komplett ersetzen")->trigger();
    EXPECT_EQ(unit(u1).Lehrer, e) << dialogs.transcript();
}

namespace {

// The editor built while the program's unit windows are there, so that their commands are on.
class UnitWindowCommandsTest : public UnitListPopupTest {
protected:
    QAction* action(const char* name) { return editor->findChild<QAction*>(QString::fromLatin1(name)); }
    // As a member it is constructed before SetUp creates the editor, so the hooks are there when
    // the commands are set up. It goes after TearDown has destroyed the editor.
    RecordedUnitWindows windows;
};

} // namespace

TEST_F(UnitWindowCommandsTest, TheCouplingAssistantOpensOnTheChosenUnitOrSaysThatNoneIsChosen)
{
    const std::size_t units = plan().EinheitenZahl;
    QAction* edit = item(popup(u2, 'l'), "Kopplungszusammensetzung bearbeiten");
    ASSERT_TRUE(edit && edit->isEnabled());
    edit->trigger();
    QAction* split = item(popup(u3, 'l'), "Einheit aufteilen");
    ASSERT_TRUE(split && split->isEnabled());
    split->trigger();
    ASSERT_EQ(assistantCalls.size(), 2u);
    EXPECT_EQ(assistantCalls[0].start, u2);
    // The mode tells the assistant what to do: 2 to edit the composition, 1 to split the unit and,
    // further below, 0 to make a new coupling.
    EXPECT_EQ(assistantCalls[0].mode, 2);
    EXPECT_EQ(assistantCalls[1].start, u3);
    EXPECT_EQ(assistantCalls[1].mode, 1);

    // The trailing empty unit is no choice: the assistant does not open.
    BaseDataGrid& grid = *page->grid();
    // rowCount() - 1 is the last row of the grid widget, the one with the empty unit.
    grid.setCurrentCell(grid.rowCount() - 1, 1);
    ASSERT_FALSE(IsUnitComplete(plan(), page->currentUnit()));
    for (const char* name : {"AktuelleKopplungbearbeiten1", "AktuelleEinheitsplitten1"}) {
        dialogs.answer(Button::Ok, "Es ist keine Einheit ausgew\xE4hlt!");
        action(name)->trigger();
    }
    // The count is still 2, so both commands stopped at their message.
    EXPECT_EQ(assistantCalls.size(), 2u);
    action("NeueKopplungerstellen1")->trigger();
    ASSERT_EQ(assistantCalls.size(), 3u);
    // A new coupling starts from no unit, which is passed as 0. That is why this command works
    // even with the empty row current, where the two before it refuse.
    EXPECT_EQ(assistantCalls[2].start, 0u);
    EXPECT_EQ(assistantCalls[2].mode, 0);
    // Afterwards the list is whole again, with one empty unit to type into.
    EXPECT_EQ(plan().EinheitenZahl, units);
    EXPECT_FALSE(IsUnitComplete(plan(), grid.sheet().entryOfRow(grid.rowCount())));
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(UnitWindowCommandsTest, TheTeacherExchangeOpensForTheUnitAndTraineeSupervisionForItsTeacher)
{
    BaseDataGrid& grid = *page->grid();
    // The plan counts the empty unit of the list as well, so the complete ones are one fewer.
    const std::size_t completeUnits = plan().EinheitenZahl - 1;
    ASSERT_FALSE(IsUnitComplete(plan(), plan().EinheitenZahl)) << "the empty unit at the end of the list";
    item(popup(u5, 'l'), "Lehrer f\xFCr Austausch suchen")->trigger();
    ASSERT_EQ(exchangeCalls.size(), 1u);
    EXPECT_EQ(exchangeCalls[0].start, u5);
    EXPECT_EQ(exchangeCalls[0].mode, 0);
    // The hook recorded the plan's unit count at the moment of the call. The empty unit has to be
    // removed before the window opens and added again afterwards, which the last two checks
    // confirm.
    EXPECT_EQ(exchangeCalls[0].unitsThen, completeUnits) << "the window sees no empty unit";

    grid.setCurrentCell(grid.sheet().rowOfEntry(u4) - 1, 1);
    QAction* trainee = action("Referendarbetreuung1");
    ASSERT_TRUE(trainee && trainee->isEnabled());
    EXPECT_EQ(trainee->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    trainee->trigger();
    ASSERT_EQ(exchangeCalls.size(), 2u);
    // In this mode the window starts from a teacher, so the recorded number is d, the teacher of
    // u4, and not u4 itself.
    EXPECT_EQ(exchangeCalls[1].start, d) << "the teacher of the unit";
    EXPECT_EQ(exchangeCalls[1].mode, 2);
    EXPECT_EQ(exchangeCalls[1].unitsThen, completeUnits);
    // The page is rebuilt with its empty unit at the end again.
    EXPECT_EQ(plan().EinheitenZahl, completeUnits + 1);
    EXPECT_EQ(grid.sheet().entryOfRow(grid.rowCount()), plan().EinheitenZahl);
}

TEST_F(UnitListPopupTest, TheCouplingCompositionShowsClassesByTeachersAndGoesWithTheFocus)
{
    // u2 (B, 5b, D) and u3 (C, 6a, D) form the coupling; a third unit joins with teacher B in 6a.
    const std::size_t u11 = addUnit(b, k6a, fE);
    // Joins the three units into one ring, which replaces the pair from the prepared school.
    f.couple({u2, u3, u11});
    // The plan was changed without the page, so the page is entered again to take the new unit
    // into its list.
    page->entered();
    BaseDataGrid& grid = *page->grid();
    const int row = grid.sheet().rowOfEntry(u2);
    const int column = grid.sheet().columnOfKey('x');
    ASSERT_GT(column, 0);
    // A right-click into the coupling-name column shows the panel instead of the popup.
    emit grid.contextMenuOnSheet(row, column, page->mapToGlobal(QPoint(400, 200)));
    ASSERT_TRUE(page->compositionPanel()->isVisible());
    QTableWidget& kop = *page->compositionGrid();
    // A cell without an item gives "?", so it can be told apart from a cell that exists and is
    // empty.
    auto text = [&kop](int r, int c) { return kop.item(r, c) ? platform::fromQString(kop.item(r, c)->text()) : std::string("?"); };
    ASSERT_EQ(kop.rowCount(), 3);    // header, 5b, 6a
    ASSERT_EQ(kop.columnCount(), 3); // header, B, C
    // Rows are the classes, columns the teachers, and a cell holds the subject that the teacher
    // gives in that class. Teacher B has D in 5b from u2 and E in 6a from the added unit, while C
    // has D in 6a alone, so the cell for 5b and C stays empty.
    const std::vector<std::vector<std::string>> expected = {
        {"", "B", "C"},
        {"5b", "D", ""},
        {"6a", "E", "D"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(text(r, c), expected[r][c]) << r << "," << c;
    EXPECT_GE(page->compositionPanel()->width(), 3 * 36);

    // The event is sent to the grid directly, so the test doesn't depend on the window really
    // having the keyboard focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&kop, &out);
    EXPECT_FALSE(page->compositionPanel()->isVisible());

    // From the matrix: an uncoupled unit shows one class and one teacher.
    page->showMatrix();
    const UnitMatrixModel& m = page->matrixModel();
    const int mrow = 2 * int(m.positionOfClass(unit(u1).Klasse)) - 1;
    const int mcolumn = 2 * int(m.positionOfSubject(unit(u1).Fach)) - 1;
    QAction* show = item(page->prepareMatrixPopup(mrow, mcolumn), "Kopplungszusammensetzung anzeigen");
    ASSERT_TRUE(show && show->isEnabled());
    show->trigger();
    ASSERT_TRUE(page->compositionPanel()->isVisible());
    // One class and one teacher, each with its heading, make a table of two by two.
    EXPECT_EQ(kop.rowCount(), 2);
    EXPECT_EQ(kop.columnCount(), 2);
    EXPECT_EQ(text(0, 1), "A");
    EXPECT_EQ(text(1, 0), "5a");
    EXPECT_EQ(text(1, 1), "M");
    EXPECT_EQ(page->matrix()->currentIndex().row(), mrow) << "the block's teacher cell becomes current";
}

TEST_F(UnitListPopupTest, TheUnitsOfTheCurrentClassTeacherOrSubjectOpenTheUnitList)
{
    struct Case {
        EditorPage page;
        SheetKind sheet;
        std::size_t entry;
        // Names the field of a unit that must match the entry, so one loop can check classes,
        // teachers and subjects alike.
        std::uint16_t TEinheit::*field;
    };
    for (const Case& c : {Case{EditorPage::Classes, SheetKind::Classes, k5a, &TEinheit::Klasse},
                          Case{EditorPage::Teachers, SheetKind::Teachers, d, &TEinheit::Lehrer},
                          Case{EditorPage::Subjects, SheetKind::Subjects, fD, &TEinheit::Fach}}) {
        editor->showPage(c.page);
        ASSERT_EQ(editor->currentPage(), c.page);
        BaseDataGrid* sheetGrid = editor->grid(c.sheet);
        ASSERT_NE(sheetGrid, nullptr);
        // The command takes the entry of the current row, so the row is chosen before it is
        // triggered.
        sheetGrid->setCurrentCell(sheetGrid->sheet().rowOfEntry(c.entry) - 1, 1);
        QAction* uvt = editor->findChild<QAction*>(QStringLiteral("uvt"));
        ASSERT_TRUE(uvt && uvt->isVisible() && uvt->isEnabled());
        uvt->trigger();
        ASSERT_EQ(editor->currentPage(), EditorPage::Units);
        EXPECT_FALSE(page->matrixShown());
        // Counted from the plan and not from the list, so comparing both numbers shows units that
        // are missing as well as units that are too many.
        std::size_t expected = 0;
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            expected += IsUnitComplete(plan(), u) && unit(u).*c.field == c.entry ? 1 : 0;
        BaseDataGrid& list = *page->grid();
        std::size_t listed = 0;
        // This loop runs to the last sheet row, and the completeness test is what leaves out the
        // empty unit there.
        for (int r = 1; r <= list.rowCount(); ++r)
            if (const std::size_t u = list.sheet().entryOfRow(r); IsUnitComplete(plan(), u)) {
                ++listed;
                EXPECT_EQ(unit(u).*c.field, c.entry) << "row " << r;
            }
        EXPECT_EQ(listed, expected);
        // Two counts of zero would also be equal, so this makes sure that the case had units to
        // show.
        EXPECT_GT(listed, 0u);
    }
}

TEST_F(UnitListPopupTest, TheSetButtonsShowTheUnitsOfTheChosenClassTeacherSubjectOrCoupling)
{
    BaseDataGrid& grid = *page->grid();
    const int all = grid.rowCount();
    struct Case {
        const char* button;
        std::function<std::size_t(const TEinheit&)> of; // what the first entry of the choice must match
        std::size_t first;
    };
    const std::vector<Case> cases = {
        {"KlassenAuswahl", [](const TEinheit& e) { return std::size_t(e.Klasse); }, k5a},
        {"LehrerAuswahl", [](const TEinheit& e) { return std::size_t(e.Lehrer); }, a},
        {"FaecherAuswahl", [](const TEinheit& e) { return std::size_t(e.Fach); }, fM},
    };
    for (const Case& c : cases) {
        // Starts from the full list each time, so the filter of one button can't narrow the result
        // of the next.
        page->showAllUnits();
        dialogs.answerModal("TKLR_ein", [](void* w) {
            auto& selection = *static_cast<TKLR_ein*>(w);
            selection.ClickPosition(1, 1); // the first entry alone
            selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return selection.result();
        });
        editor->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(dialogs.pending(), 0u) << c.button;
        int shown = 0;
        for (int r = 1; r < grid.rowCount(); ++r)
            if (const std::size_t u = grid.sheet().entryOfRow(r); u && IsUnitComplete(plan(), u)) {
                EXPECT_EQ(c.of(unit(u)), c.first) << c.button << " unit " << u;
                ++shown;
            }
        EXPECT_GT(shown, 0) << c.button;
        EXPECT_LT(grid.rowCount(), all) << c.button;
        // A set button saves nothing for "zurück".
        EXPECT_FALSE(editor->findChild<QPushButton*>(QStringLiteral("Zurueck"))->isEnabled()) << c.button;

        // A cancelled choice keeps the list.
        const int filtered = grid.rowCount();
        dialogs.answerModal("TKLR_ein", [](void*) { return int(QDialog::Rejected); });
        editor->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(grid.rowCount(), filtered) << c.button;
    }

    // The coupling button shows the rings chosen (as in a loaded plan, the lead units of the rings
    // come first).
    ReorderUnitsByCoupling(plan());
    page->showAllUnits();
    std::size_t ring = 0;
    std::set<std::size_t> expected;
    // Takes the first coupling number it meets and collects the units that carry the same one. If
    // the first coupled unit has number 2, a later unit with number 3 is passed over.
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (unit(u).Kopplung != 0 && (ring == 0 || unit(u).Kopplung == ring)) {
            ring = unit(u).Kopplung;
            expected.insert(u);
        }
    ASSERT_EQ(expected.size(), 2u);
    dialogs.answerModal("TKLR_ein", [ring](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        // Hands the chosen ring to the selection as a set of numbers, so the test needn't know at
        // which position the ring is listed.
        TAuswahlMenge chosen{};
        IncludeSetMember(ring, chosen);
        selection.SetWorkingSet(chosen);
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    editor->findChild<QPushButton*>(QStringLiteral("KopplungenAuswahl"))->click();
    std::set<std::size_t> units;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (const std::size_t u = grid.sheet().entryOfRow(r); u && IsUnitComplete(plan(), u))
            units.insert(u);
    EXPECT_EQ(units, expected);
}

TEST_F(UnitListPopupTest, TheCurrentFilterButtonTakesTheKindOfTheCurrentColumnAndShowsItsCell)
{
    BaseDataGrid& grid = *page->grid();
    const int all = grid.rowCount();
    QPushButton* k = page->currentFilterButton();
    ASSERT_NE(k, nullptr);
    const int teacherColumn = grid.sheet().columnOfKey('l');
    ASSERT_GT(teacherColumn, 0);
    // The cell decides both the kind and the value of the filter: the teacher column with the row
    // of u4 means the units of teacher d.
    grid.setCurrentCell(grid.sheet().rowOfEntry(u4) - 1, teacherColumn);
    EXPECT_EQ(k->text(), QStringLiteral("D")) << "the caption follows the chosen cell";
    k->click();
    int shown = 0;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (const std::size_t u = grid.sheet().entryOfRow(r); u && IsUnitComplete(plan(), u)) {
            EXPECT_EQ(unit(u).Lehrer, d) << u;
            ++shown;
        }
    EXPECT_GT(shown, 0);
    EXPECT_LT(grid.rowCount(), all);
    EXPECT_EQ(grid.currentColumn(), teacherColumn) << "the current column stays";

    // In a column of another kind the button does nothing.
    page->showAllUnits();
    const int hoursColumn = grid.sheet().columnOfKey('s');
    ASSERT_GT(hoursColumn, 0);
    grid.setCurrentCell(grid.sheet().rowOfEntry(u4) - 1, hoursColumn);
    // Hours are no kind of filter, so the click must leave the full list, which showAllUnits has
    // just restored, at its old length.
    k->click();
    EXPECT_EQ(grid.rowCount(), all);
}

TEST_F(UnitListPopupTest, TheFilterButtonOpensTheUnitFilterOnTheSetsInUse)
{
    int asked = 0;
    viewServices().chooseUnits = [&](tdaten2&, TAuswahlMenge& units, TAuswahlMenge& classes, TAuswahlMenge&,
                                     TAuswahlMenge&) {
        ++asked;
        ClearSet(classes);
        IncludeSetMember(k7a, classes);
        ClearSet(units);
        return true;
    };
    editor->findChild<QPushButton*>(QStringLiteral("UEFilter"))->click();
    // The hook is taken out right after the click and before the checks, because it refers to a
    // local variable and must not outlive the test.
    viewServices().chooseUnits = {};
    EXPECT_EQ(asked, 1);
    BaseDataGrid& grid = *page->grid();
    std::set<std::size_t> units;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (const std::size_t u = grid.sheet().entryOfRow(r); u && IsUnitComplete(plan(), u))
            units.insert(u);
    // More than one unit must be listed, so the loop below has something to check and the class
    // set, not a single unit, is what filtered.
    EXPECT_GT(units.size(), 1u);
    for (std::size_t u : units)
        EXPECT_EQ(unit(u).Klasse, k7a) << u;
}

TEST_F(UnitListPopupTest, TheMarkCommandMarksTheEntryOfThePageShown)
{
    QAction* mark = editor->action(QStringLiteral("Markieren1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->shortcut(), QKeySequence(Qt::Key_F7));
    auto* marks = editor->findChild<QMenu*>(QStringLiteral("Markierung"));
    ASSERT_NE(marks, nullptr);

    // The unit page: the current unit and the rest of its coupling, and back.
    auto& units = static_cast<UnitSheet&>(page->grid()->sheet());
    // The same action is used on three pages, and the page on display decides what it marks. On
    // the unit page that is the current row together with the units coupled to it.
    page->grid()->setCurrentCell(units.rowOfEntry(u2) - 1, 1);
    mark->trigger();
    EXPECT_TRUE(IsSetMember(u2, units.marks()) && IsSetMember(u3, units.marks()));
    EXPECT_FALSE(IsSetMember(u1, units.marks()));
    mark->trigger();
    // The second use takes away the mark of the whole coupling, so nothing may be left for u3
    // either.
    EXPECT_TRUE(IsSetEmpty(units.marks()));

    // The classes page: the class of the current row, shown in the status bar.
    editor->showPage(EditorPage::Classes);
    QApplication::processEvents();
    EXPECT_TRUE(marks->menuAction()->isVisible());
    EXPECT_FALSE(editor->action(QStringLiteral("LehrerMarkierung"))->isVisible());
    auto* classes = editor->findChild<BaseDataGrid*>(QStringLiteral("keditgrid"));
    ASSERT_NE(classes, nullptr);
    // The classes stand in the order of their numbers here, so the number less one is the row in
    // the grid widget.
    classes->setCurrentCell(int(k6a) - 1, 1);
    mark->trigger();
    // This sheet holds one marked entry instead of a set, and 0 stands for no mark, as the check
    // after the second use shows.
    EXPECT_EQ(classes->sheet().markedEntry(), k6a);
    EXPECT_EQ(editor->statusPanel(1)->text(), QStringLiteral("Markiert: 6a"));
    mark->trigger();
    EXPECT_EQ(classes->sheet().markedEntry(), 0u);

    // The coupling list: the unit of the current cell.
    editor->showPage(EditorPage::CouplingList);
    QApplication::processEvents();
    EXPECT_TRUE(marks->menuAction()->isVisible());
    CouplingListPage* couplings = editor->couplingPage();
    QTableWidget* table = couplings->table();
    ASSERT_NE(table, nullptr);
    // Cell 1, 1 lies past the first row and column. The mark in this list depends on the cell and
    // not just on the row.
    table->setCurrentCell(1, 1);
    mark->trigger();
    EXPECT_GT(couplings->model().markedCount(), 0u);

    // The teachers page has no marks.
    editor->showPage(EditorPage::Teachers);
    QApplication::processEvents();
    EXPECT_FALSE(marks->menuAction()->isVisible());
}

TEST_F(UnitListPopupTest, TheMatrixHasItsOwnManualPage)
{
    // The manual topic follows the view as well as the page, so switching between list and matrix
    // changes it with no page change.
    EXPECT_EQ(editor->manualTopic(), "k_uvt_liste.html");
    page->showMatrix();
    EXPECT_EQ(editor->manualTopic(), "k_uvt_matrix.html");
    page->showList();
    EXPECT_EQ(editor->manualTopic(), "k_uvt_liste.html");
}

TEST_F(UnitListPopupTest, TheEditMenuDeletesTheCurrentUnitAfterItsQuestion)
{
    auto* remove = page->unitEditMenu()->findChild<QAction*>(QStringLiteral("Unterrichtseinheitloeschen1"));
    ASSERT_NE(remove, nullptr);
    BaseDataSheet& sheet = page->grid()->sheet();
    const std::size_t units = plan().EinheitenZahl;
    // The unit is recognised by this number, because after a deletion the same unit number could
    // belong to another unit.
    const std::uint16_t fremd = unit(u4).Fremdnummer;
    auto hasUnit = [&] {
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            if (unit(u).Fremdnummer == fremd)
                return true;
        return false;
    };
    // No comes first, as the unit must still be there for the round with Yes. The flag says
    // whether it should remain.
    for (const auto& [answer, left] : {std::pair{Button::No, true}, std::pair{Button::Yes, false}}) {
        // The row is chosen again in each round, since the command acts on whichever unit is
        // current.
        page->grid()->setCurrentCell(sheet.rowOfEntry(u4) - 1, 1);
        ASSERT_EQ(page->currentUnit(), u4);
        dialogs.answer(answer, "wirklich l\xF6schen?");
        remove->trigger();
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(hasUnit(), left);
        EXPECT_EQ(plan().EinheitenZahl, left ? units : units - 1);
    }
}
