/*
 * Drives the coupling list of the base data editor by typing into cells, dragging rows, clicking
 * buttons and triggering popup actions, then checks both the table and the plan behind it. The
 * fixture names three couplings before it builds the editor, so the page starts from known rows.
 * Row 0 of the table is the heading and column 0 holds the names, so coupling n stands in row n.
 * The page's model counts couplings from 0, which makes table cell (1, 1) the model's unitAt(0,
 * 1). Dialog answers are scripted before the action that opens the dialog.
 */
#include "school_fixture.h"

#include "basedata/couplings.h"
#include "basedata/qt_coupling_list_page.h"
#include "basedata/qt_base_data_editor.h"
#include "basedata/unit_dialog_hooks.h"

#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace korva;
using platform::Button;

namespace {

// The school's coupling of B and C in 5b and 6a, and two more: "Eng" (D, A in 7a) and "Sp"
// (E in 6b, B in 6a).
class CouplingListPageTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override
    {
        buildSchool();
        SetCouplingName(plan(), 1, "De");
        // couple() returns the number of the coupling it makes, here 2 and then 3. The tests
        // depend on this order, since they address the rows by number.
        SetCouplingName(plan(), f.couple({u4, u6}), "Eng");
        SetCouplingName(plan(), f.couple({u5, u9}), "Sp");
        plan().LeiteinheitenZahl = plan().EinheitenZahl;
        editor = std::make_unique<TGrundform>(plan(), kGrundStartPage, 0);
        editor->show();
        editor->showPage(EditorPage::CouplingList);
        // Handles the pending show and layout events, so that the cell rectangles used by mouse()
        // are those of the visible table.
        QApplication::processEvents();
        page = editor->couplingPage();
        table = page->table();
    }
    // Destroys the editor while the fixture's plan still exists; page and table were obtained from
    // it and must not be used afterwards.
    void TearDown() override { editor.reset(); }

    // A cell without an item gives an empty string, so callers can't tell it from a cell with
    // empty text.
    QString text(int row, int column)
    {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }
    // Starts below the heading and skips blank names, so the result gives the order of the named
    // couplings but not their row numbers.
    QStringList names()
    {
        QStringList out;
        for (int r = 1; r < table->rowCount(); ++r)
            if (!text(r, 0).isEmpty())
                out << text(r, 0);
        return out;
    }
    QAction* popupItem(const char* name) { return page->popup()->findChild<QAction*>(QString::fromLatin1(name)); }
    // Sends the event straight to the viewport, because visualItemRect() gives viewport
    // coordinates. The handlers have finished when sendEvent() returns, so a test can check the
    // result at once. `buttons` is the state after the event: the left button for a press or a
    // drag, none for a release.
    void mouse(QEvent::Type type, int row, int column, Qt::MouseButtons buttons)
    {
        const QRect cell = table->visualItemRect(table->item(row, column));
        const QPointF at(cell.left() + 4, cell.top() + 2);
        QMouseEvent event(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
    }

    std::unique_ptr<TGrundform> editor;
    CouplingListPage* page = nullptr;
    QTableWidget* table = nullptr;
};

} // namespace

TEST_F(CouplingListPageTest, TheListShowsEveryCouplingWithItsTeachersUnits)
{
    // The page constants count from 1 and the tab indexes from 0, hence the subtraction.
    ASSERT_TRUE(editor->Grund()->isTabEnabled(static_cast<int>(EditorPage::CouplingList) - 1));
    EXPECT_EQ(names(), (QStringList{"De", "Eng", "Sp"}));
    EXPECT_EQ(table->rowCount(), 4);
    // "De" couples two units, so columns 1 and 2 are filled and column 3 stays empty.
    EXPECT_FALSE(text(1, 1).isEmpty());
    EXPECT_FALSE(text(1, 2).isEmpty());
    EXPECT_TRUE(text(1, 3).isEmpty());
    // The units' pupil counts on demand.
    plan().unit(page->model().unitAt(0, 1))->Schuelerzahl = 17;
    page->findChild<QCheckBox*>(QStringLiteral("Schuelerzahlen"))->setChecked(true);
    EXPECT_TRUE(text(1, 1).endsWith(QStringLiteral(" (17)"))) << text(1, 1).toStdString();
}

TEST_F(CouplingListPageTest, ANameIsTypedIntoTheFirstColumnAndADuplicateIsRefused)
{
    basedata_testing::BeepCounter beeps;
    // Changing the item's text stands in for typing. Seven characters of a name are kept, so the
    // eight of "Englisch" become "Englisc" in the plan, and the cell has to show the shortened
    // form too.
    table->item(2, 0)->setText(QStringLiteral("Englisch"));
    EXPECT_EQ(GetCouplingName(plan(), 2), "Englisc");
    EXPECT_EQ(text(2, 0), QStringLiteral("Englisc"));
    dialogs.answer(Button::Ok, "Die eingegebene Bezeichnung existiert bereits!");
    // Uses the shortened name, which coupling 2 now has. The plan and the cell both go back to
    // "Sp", and the row stays current.
    table->item(3, 0)->setText(QStringLiteral("Englisc"));
    EXPECT_EQ(GetCouplingName(plan(), 3), "Sp");
    EXPECT_EQ(text(3, 0), QStringLiteral("Sp"));
    // The counter has run since the start of the test, so a single beep also shows that the
    // accepted rename was silent.
    EXPECT_EQ(beeps.beeps(), 1);
    EXPECT_EQ(table->currentRow(), 3);
}

TEST_F(CouplingListPageTest, DraggingANameOntoAnotherRowRenumbersTheCouplings)
{
    const std::uint16_t spBefore = plan().unit(u5)->Kopplung;
    ASSERT_EQ(spBefore, 3u);
    // Dragging row 3 to row 1 moves "Sp" from number 3 to 1 and pushes the others down: "De" goes
    // from 1 to 2 and "Eng" from 2 to 3. The units' Kopplung fields must follow, or they would
    // point at the wrong coupling.
    mouse(QEvent::MouseButtonPress, 3, 0, Qt::LeftButton);
    mouse(QEvent::MouseMove, 1, 0, Qt::LeftButton);
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("Verschiebepanel"))->isVisible());
    EXPECT_EQ(editor->statusPanel(0)->text(), QStringLiteral("Kopplung wird verschoben"));
    mouse(QEvent::MouseButtonRelease, 1, 0, Qt::NoButton);
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("Verschiebepanel"))->isVisible());
    EXPECT_TRUE(editor->statusPanel(0)->text().isEmpty());
    EXPECT_EQ(names(), (QStringList{"Sp", "De", "Eng"}));
    EXPECT_EQ(plan().unit(u5)->Kopplung, 1u);
    EXPECT_EQ(plan().unit(u9)->Kopplung, 1u);
    EXPECT_EQ(plan().unit(u2)->Kopplung, 2u);
    EXPECT_EQ(plan().unit(u4)->Kopplung, 3u);
    // A press and release on the same row without moving changes nothing.
    mouse(QEvent::MouseButtonPress, 2, 0, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 2, 0, Qt::NoButton);
    EXPECT_EQ(names(), (QStringList{"Sp", "De", "Eng"}));
}

TEST_F(CouplingListPageTest, SortingByYearLevel)
{
    // The starting order De, Eng, Sp is also alphabetical, so the expected order can't come from a
    // sort by name. "Sp" and "Eng" swap the numbers 3 and 2, and their units with them.
    page->findChild<QRadioButton*>(QStringLiteral("nachJahrgang"))->setChecked(true);
    page->findChild<QPushButton*>(QStringLiteral("Sortieren"))->click();
    // "De" starts in 5b, "Sp" in 6b, "Eng" in 7a.
    EXPECT_EQ(names(), (QStringList{"De", "Sp", "Eng"}));
    EXPECT_EQ(plan().unit(u5)->Kopplung, 2u);
    EXPECT_EQ(plan().unit(u4)->Kopplung, 3u);
}

namespace {
// Kept outside the test because the hook's lambda captures nothing. Each entry is (unit, mode),
// the reverse of the order in which the hook receives them.
std::vector<std::pair<std::size_t, int>> assistantOpenedOn;
} // namespace

TEST_F(CouplingListPageTest, TheCompositionOfACouplingIsEditedInTheCouplingAssistant)
{
    assistantOpenedOn.clear();
    UnitDialogHooks hooks;
    hooks.couplingAssistant = [](tdaten2&, int mode, std::size_t unit) {
        assistantOpenedOn.emplace_back(unit, mode);
        return true;
    };
    // The call returns the hooks that were installed before; they are put back at the end so that
    // the recording hook doesn't reach other tests.
    const UnitDialogHooks before = SetUnitDialogHooks(hooks);
    table->setCurrentCell(1, 1);
    page->preparePopup(1, 1);
    QAction* edit = popupItem("Zusammensetzung");
    ASSERT_TRUE(edit->isEnabled());
    const std::size_t clicked = page->model().unitAt(0, 1);
    ASSERT_NE(clicked, 0u);
    edit->trigger();
    // Comparing the whole vector also checks that the assistant was opened exactly once, for the
    // clicked unit and in mode 2.
    EXPECT_EQ(assistantOpenedOn, (std::vector<std::pair<std::size_t, int>>{{clicked, 2}}));
    SetUnitDialogHooks(before);
}

TEST_F(CouplingListPageTest, MarksTheTeacherSwapAndTheColours)
{
    table->setCurrentCell(1, 1);
    page->preparePopup(1, 1);
    EXPECT_TRUE(popupItem("Markieren")->isEnabled());
    EXPECT_FALSE(popupItem("Lehrkraeftetauschen")->isEnabled());
    popupItem("Markieren")->trigger();
    EXPECT_EQ(table->item(1, 1)->background().color(), QColor(Qt::yellow));
    page->preparePopup(2, 1);
    popupItem("Markieren")->trigger();
    // Prepared again because the second mark changes what the popup offers: exchanging teachers
    // needs two marked units.
    page->preparePopup(2, 1);
    ASSERT_TRUE(popupItem("Lehrkraeftetauschen")->isEnabled());

    // Two marked couplings: one colour for both after the question.
    dialogs.answerModal("Farbdialog", [](void* w) {
        static_cast<QColorDialog*>(w)->setCurrentColor(QColor(0, 0, 255));
        return int(QDialog::Accepted);
    });
    dialogs.answer(Button::Yes, "Alle markierten Kopplungen umf");
    popupItem("Farbesetzen")->trigger();
    // Checks that both couplings got the same colour and that it isn't 0, the value a reset leaves
    // behind. Setting the colour also clears the marks.
    EXPECT_EQ(plan().coupling(1)->Farbe, plan().coupling(2)->Farbe);
    EXPECT_NE(plan().coupling(1)->Farbe, 0u);
    EXPECT_EQ(page->model().markedCount(), 0u);
    page->preparePopup(2, 0);
    popupItem("Farbezuruecksetzen")->trigger();
    EXPECT_EQ(plan().coupling(2)->Farbe, 0u);

    // Two marked units exchange their teachers (no class leaderships to ask about).
    for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
        plan().schoolClass(k)->Klassenleiter = plan().schoolClass(k)->Klassenleiter2 = 0;
    const std::size_t first = page->model().unitAt(0, 1), second = page->model().unitAt(1, 1);
    // Both teachers are read before the exchange, which overwrites them. The units have to be
    // marked afresh below, since setting the colour removed the earlier marks.
    const std::uint16_t t1 = plan().unit(first)->Lehrer, t2 = plan().unit(second)->Lehrer;
    page->preparePopup(1, 1);
    popupItem("Markieren")->trigger();
    page->preparePopup(2, 1);
    popupItem("Markieren")->trigger();
    page->preparePopup(2, 1);
    popupItem("Lehrkraeftetauschen")->trigger();
    EXPECT_EQ(plan().unit(first)->Lehrer, t2);
    EXPECT_EQ(plan().unit(second)->Lehrer, t1);
}

TEST_F(CouplingListPageTest, SplittingACouplingFromThePopup)
{
    page->preparePopup(2, 1);
    dialogs.answer(Button::Yes);
    popupItem("Zerlegen")->trigger();
    // Kopplung 0 means that the unit belongs to no coupling.
    EXPECT_EQ(plan().unit(u4)->Kopplung, 0u);
    EXPECT_EQ(names(), (QStringList{"De", "Sp"}));
}
