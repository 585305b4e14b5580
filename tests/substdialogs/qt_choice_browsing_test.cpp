// The dialogs that show a list beside a plan follow the highlighted row however the planner
// moves it: by the Down and Up keys, by a click on each row, by a double click that takes the
// row; the plan beside the list shows the row's teacher each time.

#include "substdialogs/qt_vertleh.h"

#include "dialog_fixture.h"

#include "../planviews/qt_gui_events.h"
#include "planviews/qt_week_plan_grid.h"
#include "substui/substitution_settings.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

using namespace korva;
using testing_support::pressKey;
using testing_support::pressMouse;
using testing_support::sendMouse;

namespace {

// The centre of a list row's first visible cell, in viewport pixels, scrolled into view.
QPoint RowPoint(QTableWidget& grid, int row)
{
    int column = 0;
    while (column < grid.columnCount() && grid.isColumnHidden(column))
        ++column;
    grid.scrollToItem(grid.item(row, column));
    QApplication::processEvents();
    return grid.visualItemRect(grid.item(row, column)).center();
}

void ClickRow(QTableWidget& grid, int row)
{
    const QPoint at = RowPoint(grid, row);
    pressMouse(grid.viewport(), at.x(), at.y());
    QApplication::processEvents();
}

void DoubleClickRow(QTableWidget& grid, int row)
{
    const QPoint at = RowPoint(grid, row);
    pressMouse(grid.viewport(), at.x(), at.y());
    sendMouse(grid.viewport(), QEvent::MouseButtonDblClick, at.x(), at.y(), Qt::LeftButton, Qt::LeftButton);
    sendMouse(grid.viewport(), QEvent::MouseButtonRelease, at.x(), at.y(), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

class ChoiceBrowsing : public ::testing::Test, public subst_dialog_tests::ExampleDay {
protected:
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
    const std::size_t entry = lessonOf("Bau", "Mo 3");
    ASSERT_NE(entry, 0u);
    struct Way {
        const char* what;
        int width;
    } const ways[] = {{"keys", 1250}, {"clicks", 1250}, {"keys, narrow", 700}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        auto dialog = openTeacherChoice(entry);
        dialog->resize(way.width, 700);
        QApplication::processEvents();
        QTableWidget& grid = *dialog->grid();
        const int rows = grid.rowCount();
        ASSERT_GE(rows, 3) << "the entry has several candidates";
        grid.setFocus();
        for (int r = 0; r < rows; ++r) {
            if (std::string(way.what).starts_with("keys")) {
                if (r > 0)
                    pressKey(&grid, Qt::Key_Down);
            } else
                ClickRow(grid, r);
            QApplication::processEvents();
            ASSERT_EQ(dialog->selectedRow(), static_cast<std::size_t>(r) + 1);
            EXPECT_EQ(dialog->teacherPlan()->KLR(), dialog->choice().candidate(r + 1).Lehrer);
        }
        for (int r = rows - 1; r > 0; --r)
            pressKey(&grid, Qt::Key_Up);
        EXPECT_EQ(dialog->selectedRow(), 1u);
        dialog->reject();
    }
    // A double click on the third row, or Enter on it, takes that candidate.
    for (const char* how : {"double click", "Enter"}) {
        SCOPED_TRACE(how);
        testing_support::ScriptedDialogs dialogs;
        dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; }, {});
        auto dialog = openTeacherChoice(entry);
        const std::size_t third = dialog->choice().candidate(3).Lehrer;
        if (std::string(how) == "Enter") {
            dialog->grid()->setFocus();
            pressKey(dialog->grid(), Qt::Key_Down);
            pressKey(dialog->grid(), Qt::Key_Down);
            pressKey(dialog->grid(), Qt::Key_Return);
        } else
            DoubleClickRow(*dialog->grid(), 2);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(day().Eintraege[entry].Vertreter, third);
        EXPECT_TRUE(session->Undo());
    }
}
