// Double clicks on the class and teacher sheets of the base-data editor, with the program's own
// windows installed: each kind of cell opens its dialog or list.

#include "distribution_fixture.h"

#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/school_types_logic.h"
#include "basedata/unit_dialog_hooks.h"

#include "distribution/qt_index_card.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"

#include "platform/qt_text.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <memory>

namespace distribution_testing {
namespace {

class BaseDataDoubleClickTest : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        f.room("R1");
        ASSERT_TRUE(AddSchoolType(plan(), "Gym").empty());
        ASSERT_TRUE(AddSchoolType(plan(), "Real").empty());
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
        m_hooks = unitDialogHooks();
        InstallLessonUnitWindows();
        editor = std::make_unique<TGrundform>(plan(), kGrundStartPage, 0);
        editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        editor.reset();
        SetUnitDialogHooks(m_hooks);
        programState().MainIniFile = nullptr;
    }

    // A double click with the mouse on the cell of the first row of the entry's key; false when
    // the column is not shown.
    bool doubleClick(SheetKind sheet, char key)
    {
        editor->showPage(sheet == SheetKind::Classes ? EditorPage::Classes : EditorPage::Teachers);
        QApplication::processEvents();
        BaseDataGrid& g = *editor->grid(sheet);
        const int column = g.sheet().columnOfKey(key);
        if (column <= 0 || g.isColumnHidden(column))
            return false;
        g.scrollTo(g.model()->index(0, column));
        const QPoint at = g.visualRect(g.model()->index(0, column)).center();
        QWidget* viewport = g.viewport();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                        QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        QApplication::processEvents();
        return true;
    }

    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    std::unique_ptr<TGrundform> editor;

private:
    UnitDialogHooks m_hooks;
};

TEST_F(BaseDataDoubleClickTest, EveryKindOfCellOpensItsDialogOrList)
{
    struct Case {
        SheetKind sheet;
        char key;
        const char* opens; // the modal window, or the list shown under the cell
    };
    const Case cases[] = {
        {SheetKind::Classes, 'l', "TKLR_ein"},      {SheetKind::Classes, 'L', "TKLR_ein"},
        {SheetKind::Classes, 'r', "TKLR_ein"},      {SheetKind::Classes, 's', "TKLR_ein"},
        {SheetKind::Classes, 'c', "Farbdialog"},    {SheetKind::Classes, 't', "schartlistbox"},
        {SheetKind::Teachers, 'c', "Farbdialog"},   {SheetKind::Teachers, 'T', "TKLR_ein"},
        {SheetKind::Teachers, 'R', "Gruppenliste"}, {SheetKind::Teachers, 'r', "TKLR_ein"},
        {SheetKind::Teachers, 'f', "TKLR_ein"},     {SheetKind::Teachers, 'z', "Tupz_form"},
        {SheetKind::Teachers, 'B', "TLBemerkform"}, {SheetKind::Teachers, 'I', "TLBemerkform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheet == SheetKind::Classes ? "classes " : "teachers ") + c.key);
        const std::string opens = c.opens;
        std::string shown;
        if (opens == "Gruppenliste") {
            // The room-group list is a popup of its own; it is closed as soon as it is seen.
            auto* poll = new QTimer(editor.get());
            QObject::connect(poll, &QTimer::timeout, poll, [&shown, poll] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* popup = qobject_cast<QMenu*>(w); popup && popup->isVisible()) {
                        shown = popup->objectName().toStdString();
                        popup->close();
                        poll->deleteLater();
                        poll->stop();
                        return;
                    }
            });
            poll->start(10);
        } else if (opens != "schartlistbox") {
            dialogs.answerModal(opens, [&shown, opens](void*) {
                shown = opens;
                return 0;
            });
        }
        ASSERT_TRUE(doubleClick(c.sheet, c.key)) << "column not shown";
        if (opens == "schartlistbox") {
            QListWidget* list = editor->schoolTypeList();
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->isVisible());
            shown = list->objectName().toStdString();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(list, &escape);
            EXPECT_FALSE(list->isVisible());
        }
        EXPECT_EQ(shown, opens);
        EXPECT_EQ(dialogs.pending(), 0u);
    }
}

// The pick list offers "Kein Eintrag" and each type; Enter gives the class the chosen type,
// a double click too, and "Kein Eintrag" takes it away.
TEST_F(BaseDataDoubleClickTest, TheSchoolTypeListGivesTheClassTheChosenType)
{
    const std::size_t k = editor->grid(SheetKind::Classes)->sheet().entryOfRow(1);
    ASSERT_TRUE(doubleClick(SheetKind::Classes, 't'));
    QListWidget* list = editor->schoolTypeList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Kein Eintrag"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral(" 1=GYM"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral(" 2=REAL"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->hasFocus() || QApplication::focusWidget() == list);
    // Every item has room: the list is as high as its items.
    EXPECT_GE(list->height(), 3 * list->sizeHintForRow(0));

    list->setCurrentRow(2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(plan().schoolClass(k)->Schultyp, 2);
    BaseDataGrid& g = *editor->grid(SheetKind::Classes);
    EXPECT_EQ(g.item(0, g.sheet().columnOfKey('t'))->text(), QStringLiteral("REAL"));

    // Escape leaves the type as it is.
    ASSERT_TRUE(doubleClick(SheetKind::Classes, 't'));
    list->setCurrentRow(0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &escape);
    EXPECT_EQ(plan().schoolClass(k)->Schultyp, 2);

    ASSERT_TRUE(doubleClick(SheetKind::Classes, 't'));
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(plan().schoolClass(k)->Schultyp, 0);
}

// The obligation dialog edits the record at once; the row shows the new target hours after it.
TEST_F(BaseDataDoubleClickTest, TheRowShowsWhatTheObligationDialogChanged)
{
    const std::size_t t = editor->grid(SheetKind::Teachers)->sheet().entryOfRow(1);
    dialogs.answerModal("Tupz_form", [this, t](void*) {
        plan().teacher(t)->SollStunden = 17;
        return 0;
    });
    ASSERT_TRUE(doubleClick(SheetKind::Teachers, 'z'));
    BaseDataGrid& g = *editor->grid(SheetKind::Teachers);
    EXPECT_EQ(g.item(0, g.sheet().columnOfKey('z'))->text(), QStringLiteral("17"));
}

} // namespace
} // namespace distribution_testing
