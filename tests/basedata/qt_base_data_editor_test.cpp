// The base-data editor on the example school, driven by typed keys.

#include "coupled_plan_fixture.h"

#include "basedata/alert_beep.h"
#include "basedata/condition_box_logic.h"
#include "basedata/unit_dialog_hooks.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_refused_input.h"
#include "basedata/unit_selection.h"
#include <cstdio>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolTip>
#include <QMenu>
#include <QPrinter>
#include "platform/files.h"
#include "printing/qt_print.h"
#include "basedata/qt_move_panel.h"
#include "basedata/qt_school_type_panel.h"
#include "basedata/school_types_logic.h"
#include "planviews/qt_selection_window.h"
#include <QPushButton>
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/unit_sheet_model.h"

#include "planfile/plan_loading.h"

#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace korva;
using platform::Button;

namespace {

const std::filesystem::path kExamplePlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Sends the key straight to the widget, so neither focus nor a window manager matters. The typed
// character travels in the text, not in the key code; that is why callers can pass Key_A for any
// letter or digit.
void press(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// Builds the event as Qt would deliver it with the left button: a move names no button but reports
// the left one as held, a release names the left button and reports none as held. The position is
// in viewport coordinates.
void mouse(QWidget* viewport, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// A press becomes a drag after half a second; waits for its panel, or gives up after seconds.
bool waitForDrag(const MovePanel& mover)
{
    QElapsedTimer waited;
    waited.start();
    while (!mover.isDragging() && waited.elapsed() < 5000) {
        // Events have to run inside the loop, because timers of the widgets fire from there;
        // sleeping alone would hold them back until the five seconds are over.
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return mover.isDragging();
}

// Loads the example plan afresh for each test and installs an empty settings file and a counting
// beep handler. Tests open the form with open(), type through typeInto() and compare the cells
// with the plan records.
class BaseDataEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(plan, kExamplePlan, &messages));
        // The fixture owns the settings file and the program state just points to it, so TearDown
        // has to clear that pointer before the file object goes. Starting from an empty file keeps
        // stored pages and column widths of other runs out of the tests.
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
        // The handler that was installed before is kept and put back in TearDown, since it is
        // shared by the whole test program.
        m_beeps = SetBeepHandler(&countBeep);
        s_beeps = 0;
    }
    void TearDown() override
    {
        // The form goes first, while the settings file and the beep handler it may still use are
        // in place.
        editor.reset();
        programState().MainIniFile = nullptr;
        SetBeepHandler(m_beeps);
    }

    TGrundform& open(EditorPage page)
    {
        // The form starts on its stored page and is then switched to the wanted one. Assigning to
        // the pointer builds the new form before an older one is destroyed.
        editor = std::make_unique<TGrundform>(plan, kGrundStartPage, 0);
        editor->show();
        editor->showPage(page);
        QApplication::processEvents();
        return *editor;
    }
    BaseDataGrid& grid(SheetKind sheet) { return *editor->grid(sheet); }

    // The cell editor that is open; closed ones wait for their deletion a while.
    static QLineEdit* openEditor(BaseDataGrid& g)
    {
        for (QLineEdit* edit : g.viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    // Types the text into the cell as the user does: the first key opens the cell's editor,
    // the others go into it, Enter commits.
    void typeInto(BaseDataGrid& g, int row, char key, const QString& text, int finalKey = Qt::Key_Return)
    {
        // Column 0 holds the row number, so a key that gives 0 or less has no column to type into.
        // The fatal assertions leave this helper alone and not the calling test, and they need it
        // to return void.
        const int column = g.sheet().columnOfKey(key);
        ASSERT_GT(column, 0) << key;
        // Rows are counted from 1 like the plan entries, while the grid counts from 0: row 2 is
        // teacher 2 and grid row 1.
        g.setCurrentCell(row - 1, column);
        press(&g, Qt::Key_A, text.left(1));
        QLineEdit* edit = openEditor(g);
        ASSERT_NE(edit, nullptr) << "no editor in row " << row << " key " << key;
        // Whatever the editor opened with is replaced by the first character, so the result does
        // not depend on how the grid passes on the opening key. For "33" this leaves "3", and the
        // loop below adds the second one.
        edit->selectAll();
        edit->insert(text.left(1));
        for (QChar c : text.mid(1))
            press(edit, Qt::Key_A, QString(c));
        // With Qt::Key_Shift as the last key nothing is committed and the editor stays open, which
        // the printing test uses for its pending cell.
        press(edit, finalKey, finalKey == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::processEvents();
    }
    std::string cell(BaseDataGrid& g, int row, char key)
    {
        // A cell without an item reads as empty. The text is turned back into the plan's eight-bit
        // form, so it can be compared directly with record strings and with literals such as
        // "\xE4".
        const QTableWidgetItem* item = g.item(row - 1, g.sheet().columnOfKey(key));
        return item ? platform::fromQString(item->text()) : std::string();
    }

    static void countBeep() { ++s_beeps; }
    // Static like the handler that counts in it, so it outlives a test and is set to zero in
    // SetUp.
    static inline int s_beeps = 0;

    tdaten2 plan;
    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    testing_support::ScriptedDialogs dialogs;
    // Declared after the plan, the settings file and the dialogs, and therefore destroyed before
    // them.
    std::unique_ptr<TGrundform> editor;

private:
    BeepHandler m_beeps = nullptr;
};

} // namespace

TEST_F(BaseDataEditorTest, OpeningEmptiesTheUndoRingAndShowsTheClasses)
{
    // The undo ring belongs to the whole program. The test creates one if there is none and later
    // frees just the one it made itself.
    const bool ownRing = !programState().UndoRing;
    if (ownRing) {
        ASSERT_TRUE(CreateUndoRing());
    }
    // One record is put into the ring first; without it the count of 0 after opening would prove
    // nothing.
    StartUndoRecord(1)->un_eintrag = 1;
    ASSERT_GT(CountUndoActionRecords(), 0);
    open(EditorPage::Classes);
    EXPECT_EQ(CountUndoActionRecords(), 0);
    if (ownRing)
        FreeUndoRing();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Grunddaten"));
    BaseDataGrid& classes = grid(SheetKind::Classes);
    EXPECT_EQ(classes.rowCount(), plan.KlassenZahl); // the classes and the empty one to type into
    EXPECT_EQ(cell(classes, 1, 'k'), plan.schoolClass(1)->Kuerzel.str());
    // Pages are numbered from 1 and tabs from 0, hence the subtraction.
    EXPECT_TRUE(editor->Grund()->isTabEnabled(static_cast<int>(EditorPage::CouplingList) - 1));
    EXPECT_TRUE(editor->action(QStringLiteral("Listedrucken1"))->isEnabled());
}

// The menu bar holds one "&Koppeln" menu, and the coupling clean-up is in it.
TEST_F(BaseDataEditorTest, OneCouplingMenuHoldsTheCouplingCleanUp)
{
    open(EditorPage::Units);
    int menus = 0;
    for (QMenu* menu : editor->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("&Koppeln"))
            ++menus;
    EXPECT_EQ(menus, 1);
    // The menu has to hold this very action object, not a second one with the same text.
    QAction* split = editor->action(QStringLiteral("KopplungenZerlegen"));
    ASSERT_NE(split, nullptr);
    ASSERT_NE(editor->unitPage()->couplingMenu(), nullptr);
    EXPECT_TRUE(editor->unitPage()->couplingMenu()->actions().contains(split));
}

TEST_F(BaseDataEditorTest, ANewClassTeacherSubjectAndRoomAreTypedIntoTheEmptyRow)
{
    open(EditorPage::Classes);
    // Read after opening, so the count already includes the empty entry, and its value is the
    // number of the row to type into. Filling that row makes it a real class and adds a new empty
    // one, which gives one row more.
    const std::size_t classes = plan.KlassenZahl;
    typeInto(grid(SheetKind::Classes), static_cast<int>(classes), 'k', QStringLiteral("9z"));
    EXPECT_EQ(plan.schoolClass(classes)->Kuerzel, "9z");
    // The year comes from the number at the start of the short name: "9z" gives 9.
    EXPECT_EQ(plan.schoolClass(classes)->Jahrgangsstufe, 9);
    EXPECT_EQ(grid(SheetKind::Classes).rowCount(), static_cast<int>(classes) + 1);

    const struct {
        EditorPage page;
        SheetKind sheet;
        const char* name;
    } pages[] = {{EditorPage::Teachers, SheetKind::Teachers, "Qx1"},
                 {EditorPage::Subjects, SheetKind::Subjects, "Qx2"},
                 {EditorPage::Rooms, SheetKind::Rooms, "Qx3"}};
    for (const auto& p : pages) {
        editor->showPage(p.page);
        QApplication::processEvents();
        BaseDataGrid& g = grid(p.sheet);
        // The last row is the empty one, so its number is the row count before typing.
        const int row = g.rowCount();
        typeInto(g, row, 'k', QString::fromLatin1(p.name));
        EXPECT_EQ(cell(g, row, 'k'), p.name);
        EXPECT_EQ(g.rowCount(), row + 1) << p.name;
    }
    // The search returns the entry's number, or 0 if the name is unknown.
    EXPECT_NE(FindEntityByShortName(plan, EntityKind::Teachers, "Qx1"), 0);
    EXPECT_NE(FindEntityByShortName(plan, EntityKind::Subjects, "Qx2"), 0);
    // The room stands second to last, because typing it added a new empty entry behind it.
    EXPECT_EQ(FindEntityByShortName(plan, EntityKind::Rooms, "Qx3"), plan.RaeumeZahl - 1);
}

TEST_F(BaseDataEditorTest, ChangedValuesReachThePlanRecord)
{
    open(EditorPage::Teachers);
    typeInto(grid(SheetKind::Teachers), 2, 'N', QStringLiteral("Neumann"));
    EXPECT_EQ(plan.teacher(2)->Name, "Neumann");

    editor->showPage(EditorPage::Rooms);
    QApplication::processEvents();
    typeInto(grid(SheetKind::Rooms), 1, 'g', QStringLiteral("33"));
    EXPECT_EQ(plan.room(1)->Platzzahl, 33);
    // Out of range: a beep, and the cell shows the record again.
    typeInto(grid(SheetKind::Rooms), 1, 'g', QStringLiteral("5000"));
    // 5000 is refused, and the record keeps the 33 from the entry before. The single beep also
    // shows that the accepted values made none.
    EXPECT_EQ(plan.room(1)->Platzzahl, 33);
    EXPECT_EQ(s_beeps, 1);
    EXPECT_EQ(cell(grid(SheetKind::Rooms), 1, 'g'), "33");

    editor->showPage(EditorPage::Classes);
    QApplication::processEvents();
    typeInto(grid(SheetKind::Classes), 3, 'S', QStringLiteral("27"));
    EXPECT_EQ(plan.schoolClass(3)->Schuelerzahl, 27);
}

TEST_F(BaseDataEditorTest, EscapeLeavesAnOpenCellFirstAndThenClosesTheWindow)
{
    open(EditorPage::Teachers);
    BaseDataGrid& teachers = grid(SheetKind::Teachers);
    // Gives the record a known name first, so that an "X" that slipped through would be noticed.
    typeInto(teachers, 2, 'N', QStringLiteral("Neumann"));
    const int column = teachers.sheet().columnOfKey('N');
    teachers.setCurrentCell(1, column);
    press(&teachers, Qt::Key_A, QStringLiteral("X"));
    QLineEdit* edit = openEditor(teachers);
    ASSERT_NE(edit, nullptr);
    // This Escape goes to the open cell editor, the later one to the grid itself, where no cell is
    // open any more and the key reaches the window.
    press(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(editor->isVisible()) << "the first Escape gives up the cell only";
    EXPECT_EQ(plan.teacher(2)->Name, "Neumann");
    press(&teachers, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(plan.teacher(2)->Name, "Neumann");
}

TEST_F(BaseDataEditorTest, ADuplicateOrEmptiedShortNameIsRefusedWithItsMessage)
{
    open(EditorPage::Rooms);
    BaseDataGrid& rooms = grid(SheetKind::Rooms);
    // Copies of both names are taken before typing, since the comparisons below need the values as
    // loaded.
    const std::string first = plan.room(1)->Kuerzel.str(), second = plan.room(2)->Kuerzel.str();
    // The answer is queued before the text is typed, as the question comes up while the cell is
    // being committed. After No, both the record and the cell show the old name again.
    dialogs.answer(Button::No, "Raum " + second + " existiert bereits\r\nSoll er eingeordnet werden?");
    typeInto(rooms, 1, 'k', platform::toQString(second));
    EXPECT_EQ(plan.room(1)->Kuerzel, first);
    EXPECT_EQ(cell(rooms, 1, 'k'), first);

    // An emptied short name keeps the cursor in its cell; the page cannot be left.
    dialogs.answer(Button::Ok, "K\xFCrzel darf nicht leer sein!");
    // A single space counts as an emptied name. Row 0 and column 1 below are the first room and
    // its short name, so the cursor has not moved.
    typeInto(rooms, 1, 'k', QStringLiteral(" "));
    EXPECT_EQ(rooms.currentRow(), 0);
    EXPECT_EQ(rooms.currentColumn(), 1);
    dialogs.answer(Button::Ok, "K\xFCrzel darf nicht leer sein!");
    // Asking to leave the page tries the cell once more, so the same message needs a second
    // answer. The result false means that the page stays.
    EXPECT_FALSE(editor->GrundChanging());
    // Escape gives up the typed text; the name stays.
    if (QLineEdit* edit = openEditor(rooms))
        press(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(cell(rooms, 1, 'k'), first);
    EXPECT_TRUE(editor->GrundChanging());
    EXPECT_EQ(plan.room(1)->Kuerzel, first);

    // "|" cannot be typed into a short name.
    editor->GrundChange();
    dialogs.answer(Button::Ok, "| ist in  K\xFCrzeln nicht erlaubt");
    // Only the bar is dropped: the letters around it go in, and "A|B" is stored as "AB".
    typeInto(rooms, 1, 'k', QStringLiteral("A|B"));
    EXPECT_EQ(plan.room(1)->Kuerzel, "AB");
}

TEST_F(BaseDataEditorTest, SortingAndColumnSettingsAreKeptInTheirForm)
{
    open(EditorPage::Teachers);
    editor->lsortClick();
    // Sorted by family name, the empty row to type into at the end again.
    for (std::size_t t = 2; t < plan.LehrerZahl; ++t)
        EXPECT_LE(MakeNameSortKey(plan.teacher(t - 1)->Name.view()), MakeNameSortKey(plan.teacher(t)->Name.view())) << t;
    // The loop above stops one short of LehrerZahl, because the empty entry at the end takes no
    // part in the sorting.
    EXPECT_TRUE(plan.teacher(plan.LehrerZahl)->Kuerzel.empty());
    // The six rating weights go together.
    const int columns = grid(SheetKind::Teachers).columnCount();
    // Toggling one rating column hides its whole group, so the grid loses six columns and not one.
    editor->toggleColumn(9);
    EXPECT_EQ(grid(SheetKind::Teachers).columnCount(), columns - 6);
    // The settings are read after closing, since that is when the form writes them.
    editor->close();
    // A hidden column is stored as its negative width, so the width survives until it is shown
    // again. Counted from 0, values 9 to 14 are the six columns hidden above, each -20. The widths
    // of the classes page are written too, although nothing was changed there.
    EXPECT_EQ(ini->ReadString(kEditorSection, "L_Spalten", ""),
              "30 40 40 140 100 30 20 20 24 -20 -20 -20 -20 -20 -20 20 20 20 20 20 20 20 48 40 40 20 20 20 20 80 80 ");
    EXPECT_EQ(ini->ReadInteger(kEditorSection, "Seite", 0), static_cast<int>(EditorPage::Teachers));
    EXPECT_EQ(ini->ReadString(kEditorSection, "K_Spalten", ""),
              "30 40 40 60 20 12 12 12 40 40 20 30 30 48 20 40 30 -20 30 30 12 12 12 12 20 20 20 80 80 20 ");
}

TEST_F(BaseDataEditorTest, ThePlanSavedAfterEditingReadsBackUnchanged)
{
    open(EditorPage::Classes);
    // Typing the new class appends another empty entry. Closing removes it, so KlassenZahl is the
    // number of "13q" again by the time the plan is saved.
    typeInto(grid(SheetKind::Classes), static_cast<int>(plan.KlassenZahl), 'k', QStringLiteral("13q"));
    typeInto(grid(SheetKind::Classes), 2, 'N', QString::fromUtf8("Zweite Klasse gr\u00FCn"));
    editor->close();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(plan.schoolClass(plan.KlassenZahl)->Kuerzel, "13q"); // the empty row went with the editor

    const auto file = dir / "gespeichert.BAL";
    ASSERT_TRUE(SavePlanFile(plan, file));
    tdaten2 back;
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(back, file, &messages));
    // The comparison returns a text of the differences, and an empty one means that both plans
    // agree.
    EXPECT_EQ(testing_support::PlanDifferences(plan, back), "");
    // The name was typed as Unicode and comes back from the file with a single byte, \xFC, for the
    // umlaut.
    EXPECT_EQ(back.schoolClass(2)->Langname, "Zweite Klasse gr\xFCn");
}

TEST_F(BaseDataEditorTest, ARunThatEndsWithoutClosingLeavesNoEmptyEntryBehind)
{
    const std::size_t classes = plan.KlassenZahl;
    // The callback runs in place of the modal form and receives it as an untyped pointer. It hides
    // the form instead of closing it, so the clean-up of the empty entry cannot come from closing.
    dialogs.answerModal(kGrundformName, [&](void* window) {
        auto* form = static_cast<TGrundform*>(window);
        form->show();
        EXPECT_EQ(plan.KlassenZahl, classes + 1); // the row to type into
        form->hide();
        return 0;
    });
    RunBaseDataEditor(plan, kGrundStartPage, 0, nullptr);
    EXPECT_EQ(plan.KlassenZahl, classes);
    // The last entry has a name, so it was the empty row that went and not a real class.
    EXPECT_FALSE(plan.schoolClass(classes)->Kuerzel.empty());
}

TEST_F(BaseDataEditorTest, StartingOnATeacherShowsTheTeachersPage)
{
    editor = std::make_unique<TGrundform>(plan, kGrundStartTeacher, 7);
    EXPECT_EQ(editor->currentPage(), EditorPage::Teachers);
    // Teacher 7 stands in grid row 6.
    EXPECT_EQ(grid(SheetKind::Teachers).currentRow(), 6);
    // A teacher the plan does not have opens the stored page.
    editor = std::make_unique<TGrundform>(plan, kGrundStartTeacher, plan.LehrerZahl + 5);
    // The settings file was created empty, so the stored page is the classes page.
    EXPECT_EQ(editor->currentPage(), EditorPage::Classes);
}

TEST_F(BaseDataEditorTest, StartingOnAUnitFiltersTheLessonUnitsToItsClassTeacherAndSubject)
{
    // Looks for the first unit that is not coupled, which has just one class, one teacher and one
    // subject to filter by. If the plan had none, the index would end past EinheitenZahl and the
    // assertion would stop the test.
    std::size_t unit = 1;
    while (unit <= plan.EinheitenZahl && plan.Einheiten[unit]->Kopplung != 0)
        ++unit;
    ASSERT_LE(unit, plan.EinheitenZahl);
    const TEinheit& e = *plan.Einheiten[unit];
    for (const int mode : {kGrundStartUnit, kGrundStartUnitAllSubjects}) {
        // The filter sets are shared by the program, so they are cleared before each form;
        // otherwise the second mode could pass with what the first one left.
        ResetUnitFilterSets();
        editor = std::make_unique<TGrundform>(plan, mode, static_cast<int>(unit));
        EXPECT_EQ(editor->currentPage(), EditorPage::Units) << mode;
        ASSERT_TRUE(editor->unitPage());
        EXPECT_FALSE(editor->unitPage()->matrixShown());
        // Every number is tested, members and non-members alike, so a set with one entry too many
        // fails as well. In the mode for all subjects each subject has to be in its set.
        const UnitFilterSets& f = unitFilterSets();
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
            EXPECT_EQ(IsSetMember(k, f.classes), k == e.Klasse) << k;
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            EXPECT_EQ(IsSetMember(t, f.teachers), t == e.Lehrer) << t;
        for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
            EXPECT_EQ(IsSetMember(s, f.subjects), mode == kGrundStartUnitAllSubjects || s == e.Fach) << s;
    }
    // Leaves no filter behind for later tests.
    ResetUnitFilterSets();
}

TEST_F(BaseDataEditorTest, AClassDraggedByItsNumberMovesWithItsNameOnThePanel)
{
    open(EditorPage::Classes);
    BaseDataGrid& g = grid(SheetKind::Classes);
    const std::string first = plan.schoolClass(1)->Kuerzel.str(), fourth = plan.schoolClass(4)->Kuerzel.str();
    QWidget* view = g.viewport();
    const int half = g.rowHeight(0) / 2;
    // x = 5 lies in the number column, where a press picks up the row instead of a cell.
    mouse(view, QEvent::MouseButtonPress, QPoint(5, g.rowViewportPosition(0) + half));
    ASSERT_TRUE(waitForDrag(g.movePanel()));
    EXPECT_TRUE(g.movePanel().panel()->isVisible());
    EXPECT_EQ(platform::fromQString(g.movePanel().panel()->text()), first);
    EXPECT_EQ(editor->statusPanel(0)->text(), QStringLiteral("Klasse wird verschoben"));
    // In front of the fifth class: it becomes the fourth.
    const QPoint target(5, g.rowViewportPosition(4) - 2);
    // The target is two pixels above the fifth row. Taking class 1 out moves the old fourth class
    // up to 3, and the dragged one lands on 4.
    mouse(view, QEvent::MouseMove, target);
    mouse(view, QEvent::MouseButtonRelease, target);
    EXPECT_FALSE(g.movePanel().panel()->isVisible());
    EXPECT_EQ(plan.schoolClass(4)->Kuerzel, first);
    EXPECT_EQ(plan.schoolClass(3)->Kuerzel, fourth);
    EXPECT_EQ(cell(g, 4, 'k'), first);
}

class RoomDragTest : public BaseDataEditorTest {
protected:
    // Group 1 holds the rooms 1 and 2, group 2 the room 3.
    void SetUp() override
    {
        BaseDataEditorTest::SetUp();
        // Raises the count first and allocates the group of that number, until at least two groups
        // exist whatever the loaded plan brings.
        while (plan.FachraumgruppenZahl < 2)
            ASSERT_TRUE(AllocSubjectRoomGroup(plan, ++plan.FachraumgruppenZahl));
        setGroup(1, {1, 2});
        setGroup(2, {3});
        // The page is opened after both groups are set, so the grid shows them from the start.
        open(EditorPage::SubjectRooms);
        rooms = editor->roomGroupGrid();
    }

public:
    // Public, because the cases below reach these members through a RoomDragTest reference, which
    // protected access does not allow from a derived test class.
    void setGroup(std::size_t n, std::initializer_list<std::uint16_t> members)
    {
        TFachraumgruppe* g = plan.subjectRoomGroup(n);
        // Old members are wiped first. The count is raised before each store, so slot 0 stays 0:
        // {1, 2} fills slots 1 and 2 and leaves Anzahl at 2.
        g->Raeume.fill(0);
        g->Anzahl = 0;
        for (std::uint16_t r : members)
            g->Raeume[++g->Anzahl] = r;
    }
    // The text has one blank after each short name, the last one included, which the expected
    // strings have to repeat.
    std::string group(std::size_t n) { return FormatSubjectRoomGroup(plan, n); }
    std::string name(std::size_t room) { return plan.room(room)->Kuerzel.str(); }
    // The mouse point whose drop place is the cell: the panel's left half covers the place.
    QPoint at(int group, int place) const
    {
        // One pixel inside the left edge of the place and halfway down the row of the group.
        // Groups count from 1, grid rows from 0, while column 0 holds the count, so places need no
        // shift.
        return {rooms->columnViewportPosition(place) + 1, rooms->rowViewportPosition(group - 1) + rooms->rowHeight(0) / 2};
    }
    bool pressRoom(int group, int place)
    {
        // The press lands in the middle of the cell, unlike the drop point at its left edge, so
        // the room that is picked up is not in doubt.
        mouse(rooms->viewport(), QEvent::MouseButtonPress, at(group, place) + QPoint(rooms->columnWidth(1) / 2, 0));
        return waitForDrag(editor->roomMovePanel());
    }

    QTableWidget* rooms = nullptr;
};

TEST_F(RoomDragTest, ARoomDraggedIntoAnotherGroupGoesInFrontOfTheTargetPlace)
{
    const std::string before1 = group(1), before2 = group(2);
    // Checks the starting order, as the results below are put together from the same names.
    ASSERT_EQ(before1, name(1) + " " + name(2) + " ");
    ASSERT_TRUE(pressRoom(1, 2));
    MovePanel& mover = editor->roomMovePanel();
    EXPECT_EQ(platform::fromQString(mover.panel()->text()), name(2));
    EXPECT_TRUE(mover.panel()->isVisible());
    EXPECT_EQ(editor->statusPanel(0)->text(), QStringLiteral("Raum wird verschoben"));

    mouse(rooms->viewport(), QEvent::MouseMove, at(2, 1));
    // The panel stands on the left edge of the target place.
    EXPECT_EQ(mover.panel()->geometry().center().x(), rooms->columnViewportPosition(1));
    mouse(rooms->viewport(), QEvent::MouseButtonRelease, at(2, 1));
    EXPECT_FALSE(mover.panel()->isVisible());
    // Room 2 has left group 1 and stands in front of room 3 in group 2. The count in column 0 of
    // the grid follows and becomes 2.
    EXPECT_EQ(group(1), name(1) + " ");
    EXPECT_EQ(group(2), name(2) + " " + name(3) + " ");
    EXPECT_EQ(rooms->item(1, 1)->text(), platform::toQString(name(2)));
    EXPECT_EQ(rooms->item(1, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(editor->statusPanel(0)->text(), platform::toQString("Reihenfolge der R\xE4ume beachten!"));
    EXPECT_EQ(s_beeps, 0);
}

TEST_F(RoomDragTest, ADragThatIsCancelledOrDroppedOutsideTheGroupsMovesNothing)
{
    const std::string before1 = group(1), before2 = group(2);
    // Each case ends the drag its way and names the point where the button is released.
    const struct {
        const char* what;
        std::function<QPoint(RoomDragTest&)> end;
        int beeps;
    } cases[] = {
        {"Escape",
         [](RoomDragTest& t) {
             // Escape ends the drag, and the later move and release over a valid place must not
             // revive it.
             press(t.rooms, Qt::Key_Escape);
             mouse(t.rooms->viewport(), QEvent::MouseMove, t.at(2, 1));
             return t.at(2, 1);
         },
         0},
        {"over the header",
         [](RoomDragTest& t) {
             // A negative y lies above the viewport, over the header. Leaving the cells there ends
             // the drag for good, so coming back to a valid place does not help.
             mouse(t.rooms->viewport(), QEvent::MouseMove, QPoint(t.at(2, 1).x(), -3));
             mouse(t.rooms->viewport(), QEvent::MouseMove, t.at(2, 1));
             return t.at(2, 1);
         },
         0},
        {"over the count column",
         [](RoomDragTest& t) {
             // x = 2 is inside column 0, which shows the count and is no place for a room.
             mouse(t.rooms->viewport(), QEvent::MouseMove, QPoint(2, t.at(2, 1).y()));
             mouse(t.rooms->viewport(), QEvent::MouseMove, t.at(2, 1));
             return t.at(2, 1);
         },
         0},
        {"below the last group",
         [](RoomDragTest& t) {
             // Here the drag is still running when the button is released, and the refused drop
             // gives the one beep. rowAt returns -1 where there is no row, which proves that the
             // point is really below the last group.
             const QPoint below(t.at(1, 1).x(), t.rooms->viewport()->height() - 2);
             EXPECT_LT(t.rooms->rowAt(below.y()), 0) << "the grid is too small for this case";
             mouse(t.rooms->viewport(), QEvent::MouseMove, below);
             return below;
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_beeps = 0;
        ASSERT_TRUE(pressRoom(1, 1));
        // The argument is evaluated before the release is sent, so the moves of the case come
        // first and its returned point is where the button goes up.
        mouse(rooms->viewport(), QEvent::MouseButtonRelease, c.end(*this));
        EXPECT_FALSE(editor->roomMovePanel().panel()->isVisible());
        EXPECT_FALSE(editor->roomMovePanel().isPressed());
        EXPECT_EQ(group(1), before1);
        EXPECT_EQ(group(2), before2);
        EXPECT_EQ(s_beeps, c.beeps);
    }

    // A plain click, released before the panel shows, moves nothing either.
    mouse(rooms->viewport(), QEvent::MouseButtonPress, at(1, 1) + QPoint(rooms->columnWidth(1) / 2, 0));
    // Nothing waits between press and move, so the half second has not passed and no drag has
    // begun, although the release is over a valid place.
    mouse(rooms->viewport(), QEvent::MouseMove, at(2, 1));
    mouse(rooms->viewport(), QEvent::MouseButtonRelease, at(2, 1));
    EXPECT_EQ(group(1), before1);
    EXPECT_EQ(group(2), before2);
}

namespace {

// Lets the command-line tool pdftotext write the page text to its standard output and collects it
// in blocks of up to 4096 bytes. If the pipe cannot be opened or the tool writes nothing, the text
// is empty and the searches for names in it fail.
std::string PdfText(const std::filesystem::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// Sets the program folder for one scope. The destructor resets it even when a fatal assertion
// leaves the test early.
struct ProgramFolder {
    explicit ProgramFolder(const std::filesystem::path& folder) { platform::setProgramFolderForTests(folder); }
    ~ProgramFolder() { platform::setProgramFolderForTests({}); }
};

} // namespace

// Each page prints through its own layout of the program folder; a missing one is named.
TEST_F(BaseDataEditorTest, ListPrintNamesTheMissingLayoutOfEachPage)
{
    // The temporary folder holds no layouts, so each page has to report its own as missing.
    ProgramFolder folder(dir.path());
    const std::pair<EditorPage, const char*> cases[] = {
        {EditorPage::Classes, "kliste.ft"},  {EditorPage::Teachers, "lliste.ft"}, {EditorPage::Subjects, "fliste.ft"},
        {EditorPage::Rooms, "rliste.ft"},    {EditorPage::Units, "uliste.ft"},    {EditorPage::SpecialHours, "sliste.ft"},
    };
    open(EditorPage::Classes);
    for (const auto& [page, file] : cases) {
        editor->showPage(page);
        QApplication::processEvents();
        dialogs.answer(Button::Ok, std::string("Das Druckformat ") + file + " befindet sich nicht im KORVA-Verzeichnis.");
        editor->action(QStringLiteral("DruckenButton"))->trigger();
        // The queue is checked after each page, so a message that did not come is reported with
        // its file and not covered up by the next one.
        EXPECT_EQ(dialogs.pending(), 0u) << file;
    }
    // Pages without a list layout print nothing and ask nothing.
    editor->showPage(EditorPage::SubjectRooms);
    QApplication::processEvents();
    editor->action(QStringLiteral("Listedrucken1"))->trigger();
    EXPECT_TRUE(dialogs.modals().empty());
}

// The class list goes to the printer (a PDF file) with the cell still being typed in.
TEST_F(BaseDataEditorTest, ListPrintsThroughItsLayoutWithThePendingCell)
{
    ProgramFolder folder(dir.path());
    // Takes an existing layout from the examples and stores it under the file name that the
    // classes page looks for.
    std::filesystem::copy_file(kExamplePlan.parent_path() / "Klassenplan.ft", dir / "kliste.ft");
    open(EditorPage::Classes);
    BaseDataGrid& classes = grid(SheetKind::Classes);
    const std::string second = cell(classes, 2, 'k');
    // The last key is Shift instead of Enter, so "9zq" stays in the open editor and has not been
    // committed when printing starts.
    typeInto(classes, 1, 'k', QStringLiteral("9zq"), Qt::Key_Shift);
    ASSERT_NE(openEditor(classes), nullptr) << "the cell is still open";
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "klassen.pdf").string()));
    // The callback runs the real print form, so the PDF is written before the trigger returns.
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    editor->action(QStringLiteral("Listedrucken1"))->trigger();
    // The printer is shared by the program, so its output file is reset for whatever prints next.
    printer.setOutputFileName({});
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{kPrintJobFormName}));
    // The print command commits the open cell first: the new name is in the record as well as on
    // the paper. Finding the second class too shows that more than the edited row was printed.
    EXPECT_EQ(plan.schoolClass(1)->Kuerzel.str(), "9zq");
    const std::string text = PdfText(dir / "klassen.pdf");
    EXPECT_NE(text.find("9zq"), std::string::npos) << text;
    EXPECT_NE(text.find(second), std::string::npos) << text;
    EXPECT_EQ(cell(classes, 1, 'k'), "9zq") << "the page is entered again";
}

namespace {

// Stand-ins for the condition groups the program installs from the library above the editor.
struct ConditionCalls {
    static inline int created = 0;
    static inline std::vector<std::size_t> shown;
};
// Returns false to say that no group was made; the test looks at the call count and at what the
// form does afterwards.
bool refuseNewGroup(tdaten2&)
{
    ++ConditionCalls::created;
    return false;
}
void addNothing(tdaten2&, std::size_t, std::size_t) {}
void recordShownGroup(tdaten2&, std::size_t group) { ConditionCalls::shown.push_back(group); }

} // namespace

TEST_F(BaseDataEditorTest, TheConditionCommandsReachTheInstalledConditionGroups)
{
    ConditionCalls::created = 0;
    ConditionCalls::shown.clear();
    // The hooks are shared by the program, so the earlier ones are kept and put back at the end.
    const ConditionGroupHooks before = SetConditionGroupHooks({&refuseNewGroup, &addNothing, &recordShownGroup});
    open(EditorPage::Units);
    auto* box = editor->findChild<QComboBox*>(QStringLiteral("BedingungBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    BaseDataGrid& units = grid(SheetKind::Units);
    auto& sheet = static_cast<UnitSheet&>(units.sheet());
    // A row of the list need not be the unit of the same number, so the sheet translates rows into
    // unit numbers.
    const std::size_t first = sheet.entryOfRow(1), second = sheet.entryOfRow(2);
    ASSERT_NE(plan.unit(first), nullptr);
    ASSERT_NE(plan.unit(second), nullptr);
    IncludeSetMember(first, sheet.marks());
    IncludeSetMember(second, sheet.marks());
    // Setting the index from code does not make Qt emit activated, so the signal is sent by hand
    // as if the user had chosen the entry.
    box->setCurrentIndex(3);
    emit box->activated(3);
    EXPECT_EQ(ConditionCalls::created, 1);
    // The box returns to entry 0 after the command, ready for the same choice again.
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(IsSetMember(first, sheet.marks())) << "the marks are cleared";

    const int column = sheet.columnOfKey('B');
    ASSERT_GT(column, 0);
    editor->unitPage()->listDoubleClicked(1, column);
    // The hook receives the condition group of the unit, or 0 if its number is above
    // BedingungenZahl. The expected value is worked out from the plan in the same way.
    EXPECT_EQ(ConditionCalls::shown,
              (std::vector<std::size_t>{plan.unit(first)->Bedingung <= plan.BedingungenZahl ? plan.unit(first)->Bedingung
                                                                                             : std::size_t{0}}));
    SetConditionGroupHooks(before);
}

namespace {

// Stand-ins for the lesson-unit windows the program installs from the library above the editor.
struct UnitWindowCalls {
    static inline std::vector<std::pair<std::size_t, int>> cards;
    static inline std::vector<std::size_t> subjects;
    static inline int bulk = 0;
};
// Writes 7 weekly hours into the unit as a real card might, so the test can see that the window
// works on the form's own plan.
bool recordCard(tdaten2& p, std::size_t unit, int mode)
{
    UnitWindowCalls::cards.emplace_back(unit, mode);
    p.unit(unit)->Wochenstunden = 7;
    return true;
}
bool recordSubject(tdaten2&, std::size_t subject)
{
    UnitWindowCalls::subjects.push_back(subject);
    return true;
}
bool recordBulk(tdaten2&)
{
    ++UnitWindowCalls::bulk;
    return false;
}

} // namespace

TEST_F(BaseDataEditorTest, TheUnitWindowCommandsReachTheInstalledWindows)
{
    UnitWindowCalls::cards.clear();
    UnitWindowCalls::subjects.clear();
    UnitWindowCalls::bulk = 0;
    UnitDialogHooks hooks;
    hooks.openUnitCard = &recordCard;
    hooks.bulkChanges = &recordBulk;
    hooks.openSubjectTimeSetting = &recordSubject;
    const UnitDialogHooks before = SetUnitDialogHooks(hooks);
    open(EditorPage::Units);
    auto& sheet = static_cast<UnitSheet&>(grid(SheetKind::Units).sheet());
    const std::size_t first = sheet.entryOfRow(1);
    ASSERT_NE(plan.unit(first), nullptr);
    // Grid row 0 is list row 1, so the card has to open for the unit called first.
    grid(SheetKind::Units).setCurrentCell(0, 1);
    auto* card = editor->findChild<QAction*>(QStringLiteral("Karteikarte1"));
    ASSERT_TRUE(card->isEnabled());
    card->trigger();
    using Calls = std::vector<std::pair<std::size_t, int>>;
    // The menu command passes mode 1. The double click below adds a second call for the same unit
    // with mode 2.
    EXPECT_EQ(UnitWindowCalls::cards, (Calls{{first, 1}}));
    EXPECT_EQ(plan.unit(first)->Wochenstunden, 7);
    // The time-setting column opens the card on its time page alone.
    editor->unitPage()->listDoubleClicked(1, sheet.columnOfKey('z'));
    EXPECT_EQ(UnitWindowCalls::cards, (Calls{{first, 1}, {first, 2}}));
    editor->findChild<QAction*>(QStringLiteral("Sammelaenderungen"))->trigger();
    EXPECT_EQ(UnitWindowCalls::bulk, 1);
    SetUnitDialogHooks(before);
}

namespace {

TEST_F(BaseDataEditorTest, NoColumnOfAnyPageIsNarrowerThanItsHeader)
{
    TGrundform& form = open(EditorPage::Classes);
    // Every page is shown once, so that its grids have their columns set up before they are
    // measured.
    for (int page = 1; page <= kEditorPageCount; ++page) {
        form.showPage(static_cast<EditorPage>(page));
        QApplication::processEvents();
    }
    int checked = 0;
    for (QTableView* grid : form.findChildren<QTableView*>()) {
        const QHeaderView* header = grid->horizontalHeader();
        if (!grid->model() || header->isHidden())
            continue;
        const QFontMetrics metrics = header->fontMetrics();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString text = grid->model()->headerData(c, Qt::Horizontal).toString();
            if (grid->isColumnHidden(c) || text.isEmpty())
                continue;
            // Hidden columns and empty headers are skipped, so a count is kept. Without the lower
            // limit at the end the test would also pass if no column had been measured.
            ++checked;
            EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(text))
                << grid->objectName().toStdString() << " column " << c << " \"" << text.toStdString() << "\"";
        }
    }
    EXPECT_GT(checked, 20);
}

TEST_F(BaseDataEditorTest, WhileThePageOfTheLessonUnitsIsMissingALineSaysWhatIsLacking)
{
    TGrundform& full = open(EditorPage::Classes);
    EXPECT_TRUE(full.missingForUnitsPanel()->isHidden());
    // The first form is released before the next one is built, as assignment alone would have both
    // alive for a moment.
    editor.reset();
    tdaten2 empty;
    editor = std::make_unique<TGrundform>(empty, kGrundStartPage, 0);
    editor->show();
    QApplication::processEvents();
    const QLabel* line = editor->missingForUnitsPanel();
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(platform::fromQString(line->text()),
              "Die Seite Unterrichtsverteilung erscheint, sobald es Klassen, Lehrer und F\xE4" "cher gibt. Es fehlen "
              "noch: Klassen, Lehrer, F\xE4" "cher.");
    // The first class typed in shortens the line at once, on the same page.
    BaseDataGrid& classes = grid(SheetKind::Classes);
    ASSERT_GE(classes.rowCount(), 1);
    // The plan now has a class, so "Klassen" drops out of the list of what is lacking while the
    // other two stay.
    typeInto(classes, 1, 'k', QStringLiteral("5a"));
    ASSERT_GE(empty.KlassenZahl, 1u);
    EXPECT_EQ(platform::fromQString(line->text()),
              "Die Seite Unterrichtsverteilung erscheint, sobald es Klassen, Lehrer und F\xE4" "cher gibt. Es fehlen "
              "noch: Lehrer, F\xE4" "cher.");
    // The form works on a plan that is local to this test, so it has to go before that plan does;
    // TearDown would be too late.
    editor.reset();
}

} // namespace

// "Schultyp bearbeiten" on the classes page: the chosen classes get the chosen type, and the
// first choice takes the type away again.
TEST_F(BaseDataEditorTest, TheSchoolTypePanelGivesTheChosenClassesTheChosenType)
{
    ASSERT_TRUE(AddSchoolType(plan, "Gesamt").empty());
    // A new type is added at the end, so the count is also its number.
    const std::size_t type = plan.SchultypenZahl;
    TGrundform& form = open(EditorPage::Classes);
    QAction* menu = editor->findChild<QAction*>(QStringLiteral("Schultyp1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    SchoolTypePanel& panel = *form.schoolTypePanel();
    EXPECT_FALSE(panel.isVisible());
    menu->trigger();
    ASSERT_TRUE(panel.isVisible());
    for (const char* text : {"Schultyp:", "Klassenauswahl (durch Doppelklick)"}) {
        bool found = false;
        for (QLabel* label : panel.findChildren<QLabel*>())
            found = found || label->text() == QString::fromLatin1(text);
        EXPECT_TRUE(found) << text;
    }
    EXPECT_EQ(panel.assignButton()->text(), QString::fromUtf8("Zuordung ausf\u00FChren"));
    // Entry 0 takes a type away and the types follow from 1, so the index in the box equals the
    // type number and the box holds one entry more than there are types.
    ASSERT_EQ(panel.typeBox()->count(), static_cast<int>(type) + 1);
    EXPECT_EQ(panel.typeBox()->itemText(0), QString::fromUtf8("Schultyp l\u00F6schen"));
    EXPECT_TRUE(panel.typeBox()->itemText(static_cast<int>(type)).endsWith(QStringLiteral("=GESAMT")));
    EXPECT_EQ(panel.typeBox()->currentIndex(), 0);

    // Stands in for the user in the selection window: one click on a position, then OK, whose
    // result is handed back to the caller.
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.ClickPosition(1, 1);
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    panel.classesLabel()->click();
    // Ends as the number of the chosen class if there is exactly one. It stays 0 with none and
    // becomes 9999 with several, and the two assertions below catch both.
    std::size_t chosen = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (IsSetMember(k, panel.chosenClasses()))
            chosen = chosen == 0 ? k : 9999;
    ASSERT_GE(chosen, 1u);
    ASSERT_LE(chosen, plan.KlassenZahl);
    EXPECT_FALSE(panel.classesLabel()->text().isEmpty());

    // The real type comes first and 0 second, so the second round has a type to take away.
    for (const std::size_t wanted : {type, std::size_t{0}}) {
        panel.typeBox()->setCurrentIndex(static_cast<int>(wanted));
        panel.assignButton()->click();
        EXPECT_EQ(plan.schoolClass(chosen)->Schultyp, wanted);
        EXPECT_TRUE(panel.isVisible()); // the panel stays for the next assignment
    }
    panel.closeButton()->click();
    EXPECT_FALSE(panel.isVisible());
    editor->showPage(EditorPage::Teachers);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST(RefusedInput, TheReasonShowsAtTheFocusedFieldAndInItsWindowsStatusLine)
{
    for (bool withStatusLine : {true, false}) {
        SCOPED_TRACE(withStatusLine ? "window with a status line" : "window without one");
        QMainWindow window;
        auto* field = new QLineEdit(&window);
        window.setCentralWidget(field);
        if (withStatusLine)
            window.statusBar()->show();
        window.show();
        // The reason is shown at the focused field, so the window is made active and the events
        // are run before the refusal.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QApplication::processEvents();
        // The handler is shared by the program and is put back right after the one call, before
        // the checks.
        const RefusalHandler previous = SetRefusalHandler(&ShowRefusedInput);
        RefuseNumber(1, 40);
        SetRefusalHandler(previous);
        const QString reason = QString::fromUtf8("Hier ist nur eine ganze Zahl von 1 bis 40 m\u00F6glich.");
        // The tip is expected with and without a status line. In a window without one the test
        // searches the children, because calling statusBar() would itself create the bar.
        EXPECT_EQ(QToolTip::text(), reason);
        if (withStatusLine)
            EXPECT_EQ(window.statusBar()->currentMessage(), reason);
        else
            EXPECT_EQ(window.findChild<QStatusBar*>(), nullptr) << "no status line is made for it";
        QToolTip::hideText();
    }
}
