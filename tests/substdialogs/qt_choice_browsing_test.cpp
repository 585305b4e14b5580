// The dialogs that show a list beside a plan follow the highlighted row however the planner
// moves it: by the Down and Up keys, by a click on each row, by a double click that takes the
// row; the plan beside the list shows the row's teacher each time.

#include "substdialogs/qt_relocation_chain_window.h"
#include "substdialogs/qt_instead_lesson_dialog.h"
#include "substdialogs/qt_supervision_choice.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_substitute_room_choice.h"
#include "substdialogs/relocation_chain_logic.h"

#include "dialog_fixture.h"

#include "qt_list_browsing.h"
#include "planviews/qt_week_plan_grid.h"
#include "substui/substitution_settings.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>

#include <functional>

using namespace korva;
using namespace testing_support;

namespace {

// Drives the choice dialogs on the example day with key and mouse events and compares three
// things: the highlighted row, the plan shown beside it, and the entry written to the day on
// acceptance. The fixture takes context, day and session from ExampleDay and hands them to the
// dialogs. A case finds or arranges an entry, opens a dialog on it, walks the rows, takes one, and
// reads the outcome from day().Eintraege. Grid and list rows count from 0, while candidates,
// chains, room cells and entries count from 1, hence the r + 1 in the checks.
class ChoiceBrowsing : public ::testing::Test, public subst_dialog_tests::ExampleDay {
protected:
    // Uses show() rather than exec(), so control comes back to the test while the dialog is open,
    // and result() can be read after the dialog has ended. The events are processed once before
    // returning, so that the callers meet a window that is already laid out.
    std::unique_ptr<Tvertleh> openTeacherChoice(std::size_t entry)
    {
        auto dialog = std::make_unique<Tvertleh>(nullptr, ctx(), day(), entry, false, session->settings(),
                                                 &session->settingsFile());
        dialog->resize(1250, 700);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
};

} // namespace

TEST_F(ChoiceBrowsing, TheTeacherChoiceFollowsEveryRowByKeysAndClicksAndTakesTheThird)
{
    // Entries count from 1, so 0 means that the lesson was not found; going on with it would open
    // the dialog on no entry.
    const std::size_t entry = lessonOf("Bau", "Mo 3");
    ASSERT_NE(entry, 0u);
    for (int width : {1250, 700}) {
        SCOPED_TRACE(width);
        auto dialog = openTeacherChoice(entry);
        // The second width narrows a dialog that was opened at 1250, so the walk also covers a
        // grid that was resized after it was shown.
        dialog->resize(width, 700);
        QApplication::processEvents();
        QTableWidget& grid = *dialog->grid();
        ASSERT_GE(grid.rowCount(), 3) << "the entry has several candidates";
        BrowseEveryRow(grid, grid.rowCount(), [&](int r) {
            // Grid row 2, for example, must give selectedRow() 3 and the teacher of candidate(3).
            EXPECT_EQ(dialog->selectedRow(), static_cast<std::size_t>(r) + 1);
            EXPECT_EQ(dialog->teacherPlan()->KLR(), dialog->choice().candidate(r + 1).Lehrer)
                << "the plan beside shows the row's teacher";
        });
        // Leaving by reject() takes no candidate, so the next width and the part below start from
        // the same entry.
        dialog->reject();
    }
    // A double click on the third row, or Enter on it, takes that candidate.
    for (const char* how : {"double click", "Enter"}) {
        SCOPED_TRACE(how);
        testing_support::ScriptedDialogs dialogs;
        // Whichever question comes up while the candidate is taken is answered Yes, so the case
        // does not depend on what the third candidate gives rise to.
        dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; }, {});
        auto dialog = openTeacherChoice(entry);
        // Read before the row is taken, because the entry is compared with the offer as it stood
        // when the dialog opened.
        const std::size_t third = dialog->choice().candidate(3).Lehrer;
        if (std::string(how) == "Enter") {
            dialog->grid()->setFocus();
            // The click gives the keys a known start: from row 0 two Downs lead to row 2, the same
            // row that the double click below hits.
            ClickRow(*dialog->grid(), 0);
            pressKey(dialog->grid(), Qt::Key_Down);
            pressKey(dialog->grid(), Qt::Key_Down);
            pressKey(dialog->grid(), Qt::Key_Return);
        } else
            DoubleClickRow(*dialog->grid(), 2);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(day().Eintraege[entry].Vertreter, third);
        // Takes the substitution back, so that the second way of choosing starts from the same day
        // as the first.
        EXPECT_TRUE(session->Undo());
    }
}

TEST_F(ChoiceBrowsing, TheSupervisionChoicesFollowEveryRowAndTakeTheThird)
{
    // Bau, away today, has three break duties; the blank entry becomes the substitution of one.
    subst_dialog_tests::ClearBreakDuties(*day().Plan);
    const std::size_t bau = teacher("Bau");
    for (const char* slot : {"Mo 2", "Mo 3", "Mo 4"})
        ASSERT_NE(subst_dialog_tests::AddBreakDuty(*day().Plan, bau, slotOf(slot)), 0u);
    // The last of the substitution rows is the blank one, and its number stays valid for both
    // dialogs below.
    const std::size_t blank = SubstitutionRows(ctx(), day()).back();
    ASSERT_NE(blank, 0u);
    {
        // The block ends this dialog before the teacher choice opens on the same entry.
        Tvaufsicht dialog(nullptr, ctx(), day(), blank, session->settings());
        dialog.show();
        QApplication::processEvents();
        QTableWidget& grid = *dialog.grid();
        ASSERT_GE(grid.rowCount(), 3);
        BrowseEveryRow(grid, grid.rowCount(), [&](int r) { EXPECT_EQ(grid.currentRow(), r); });
        ClickRow(grid, 0);
        pressKey(&grid, Qt::Key_Down);
        pressKey(&grid, Qt::Key_Down);
        pressKey(&grid, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter takes the highlighted duty";
    }
    // The second half rests on this: the entry must have become a supervision before a substitute
    // for it can be looked for.
    ASSERT_TRUE(day().Eintraege[blank].has(EntryFlag::Supervision));
    // The substitute of the duty comes from the teacher choice, with the supervisions' plan.
    testing_support::ScriptedDialogs dialogs;
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; }, {});
    auto dialog = openTeacherChoice(blank);
    ASSERT_TRUE(dialog->valid());
    QTableWidget& grid = *dialog->grid();
    ASSERT_GE(grid.rowCount(), 3);
    BrowseEveryRow(grid, grid.rowCount(), [&](int r) {
        EXPECT_EQ(dialog->teacherPlan()->KLR(), dialog->choice().candidate(r + 1).Lehrer);
    });
    const std::size_t third = dialog->choice().candidate(3).Lehrer;
    DoubleClickRow(grid, 2);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(day().Eintraege[blank].Vertreter, third);
}

TEST_F(ChoiceBrowsing, TheRoomChoiceFollowsEveryRowAndTakesTheThirdRoom)
{
    const std::size_t entry = lessonOf("Web", "Mo 2");
    ASSERT_NE(entry, 0u);
    Tvtraum dialog(nullptr, ctx(), day(), entry, session->settings());
    dialog.show();
    QApplication::processEvents();
    QTableWidget& grid = *dialog.grid();
    ASSERT_GE(dialog.choice().total(), 3u);
    // Division rounded up, so that a last row that is only partly filled is walked too. With 5
    // columns, 11 rooms would give (11 + 4) / 5 = 3 rows.
    const int rows = static_cast<int>((dialog.choice().total() + SubstituteRoomChoice::kColumns - 1) /
                                      SubstituteRoomChoice::kColumns);
    BrowseEveryRow(grid, rows, [&](int r) {
        // Walking by rows is expected to stay in the first column, so the cell to compare with is
        // the one in column 0 of the row.
        EXPECT_EQ(dialog.currentCell(), SubstituteRoomChoice::cellNumber(r, 0));
        EXPECT_TRUE(dialog.statusText(0).startsWith(QStringLiteral("Raum "))) << dialog.statusText(0).toStdString();
    });
    const std::size_t third = dialog.choice().roomOfCell(3);
    // Cell 1 is row 0, column 0; two steps to the right reach cell 3, which is row 0, column 2,
    // the item that is double-clicked below.
    ASSERT_TRUE(dialog.selectCell(1));
    pressKey(&grid, Qt::Key_Right);
    pressKey(&grid, Qt::Key_Right);
    ASSERT_EQ(dialog.currentCell(), 3u);
    const QRect cell = grid.visualItemRect(grid.item(0, 2));
    // visualItemRect() answers in viewport coordinates, so the events go to the viewport and not
    // to the grid. The press comes before the double click, as with a real mouse.
    pressMouse(grid.viewport(), cell.center().x(), cell.center().y());
    sendMouse(grid.viewport(), QEvent::MouseButtonDblClick, cell.center().x(), cell.center().y(), Qt::LeftButton,
              Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(day().Eintraege[entry].Vertretungsraum, third);
}

TEST_F(ChoiceBrowsing, TheChainWindowFollowsEveryChainAndCarriesOutTheThird)
{
    std::size_t entry = 0;
    for (std::size_t i = 1; i <= day().EintragZahl && !entry; ++i) {
        // The count means something only after search() has run, so the comma expression searches
        // first and then asks for three chains. The loop stops at the first entry that has them.
        RelocationChainSearch search(ctx(), day(), i);
        if (search.valid() && (search.search(ReadChainParameters(session->settingsFile(), kChainSection)),
                               search.count() >= 3))
            entry = i;
    }
    ASSERT_NE(entry, 0u) << "the example day offers an entry with three chains";
    const auto before = day().Eintraege;
    Tkettenfenster window(nullptr, ctx(), day(), entry, &session->settingsFile());
    ASSERT_TRUE(window.valid());
    window.show();
    QApplication::processEvents();
    QListWidget& list = *window.chainList();
    ASSERT_GE(list.count(), 3);
    // The rows are limited to the number of chains, because the callback looks up a chain for each
    // row it is given.
    const int rows = std::min<int>(list.count(), static_cast<int>(window.search().count()));
    BrowseEveryRow(list, rows, [&](int r) {
        const TKette& chain = window.search().chains().Ketten[static_cast<std::size_t>(r) + 1];
        EXPECT_EQ(window.classArrows().size(), chain.Schritte) << "the class plan shows the row's chain";
        EXPECT_EQ(window.stepList()->count(), static_cast<int>(chain.Schritte));
    });
    testing_support::ScriptedDialogs dialogs;
    // The chain puts in a teacher without a lesson before it, which brings up this notice; it has
    // to be answered for the chain to be carried out.
    dialogs.answer(platform::Button::Ok, "hat vor der Vertretung keinen Unterricht.");
    DoubleClickRow(list, 2);
    EXPECT_EQ(window.result(), QDialog::Accepted) << "a double click carries out the chain";
    EXPECT_FALSE(day().Eintraege == before);
}

TEST_F(ChoiceBrowsing, TheInsteadLessonPlanIsBrowsedByKeysAndClicks)
{
    subst_ui_tests::InsteadCase instead;
    const std::size_t entry = subst_dialog_tests::ArrangeInsteadCase(ctx(), day(), instead);
    ASSERT_NE(entry, 0u);
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; }, {});
        auto choice = openTeacherChoice(entry);
        bool found = false;
        // Looks for the first candidate that carries at least one of the two flags; the mask
        // accepts either, since both lead to an entry of the kind checked below.
        for (std::size_t i = 1; i <= choice->choice().count() && !found; ++i)
            if (choice->choice().candidate(i).Merkmale & (CandidateFlag::InsteadSameDay | CandidateFlag::InsteadLaterDay)) {
                choice->selectRow(i);
                found = true;
            }
        ASSERT_TRUE(found);
        choice->roomSearchBox()->setChecked(false);
        choice->okbuttClick();
    }
    ASSERT_EQ(day().Eintraege[entry].kind(), EntryKind::Statt);
    TStattstunde dialog(nullptr, ctx(), day(), entry, session->settings());
    dialog.resize(900, 600);
    dialog.show();
    QApplication::processEvents();
    teinfachplan3& plan = *dialog.plan();
    plan.setFocus();
    // Column 0 and row 0 are left out of the walk, which starts in cell (1, 1).
    plan.SetCurrentCell(1, 1);
    for (int c = 1; c < plan.GetColCount(); ++c) {
        // Presses Down once more than the way to the last row needs: with 9 rows, 8 presses from
        // row 1, where 7 reach row 8. The extra press tries the lower edge, and the Ups after the
        // step to the right do the same at the top.
        for (int r = 1; r < plan.GetRowCount(); ++r) {
            pressKey(&plan, Qt::Key_Down);
            QApplication::processEvents();
            EXPECT_FALSE(dialog.statusText().isEmpty());
        }
        pressKey(&plan, Qt::Key_Right);
        for (int r = 1; r < plan.GetRowCount(); ++r)
            pressKey(&plan, Qt::Key_Up);
    }
    for (int c = 1; c < plan.GetColCount(); ++c)
        for (int r = 1; r < plan.GetRowCount(); ++r) {
            const GridRect rect = plan.CellRect(c, r);
            // A cell without any area has no middle to click on.
            if (rect.width() <= 0 || rect.height() <= 0)
                continue;
            pressMouse(plan.viewport(), (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            QApplication::processEvents();
            EXPECT_FALSE(dialog.statusText().isEmpty());
        }
    dialog.NachClick(true);
    dialog.okbuttClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NE(day().Eintraege[entry].VerlegtVon, 0);
}
