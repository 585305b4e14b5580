// The dialogs beside the substitution grid show their texts whole where the window has room:
// the diagnosis' proposals, the names and reasons of the substitute choice.

#include "substdialogs/qt_diagnosis_window.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_grid_cell_texts.h"

#include "dialog_fixture.h"

#include "substui/substitution_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>

using namespace korva;

namespace {

// Opens the diagnosis window on the example day and measures its grid: the proposals in column 5
// must be drawn whole and end inside the list, unless the window already takes the screen's full
// width.
class ColumnTexts : public ::testing::Test, public subst_dialog_tests::ExampleDay {};

} // namespace

TEST_F(ColumnTexts, TheDiagnosisShowsItsProposalsWhole)
{
    TDiagnose window(nullptr, ctx(), day(), &session->settingsFile());
    window.show();
    QApplication::processEvents();
    QTableWidget* grid = window.findChild<QTableWidget*>(QStringLiteral("diagrid2"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->rowCount(), 0) << "the example Monday has defects";
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    int cut = 0;
    // Each cut text adds 1, so the failure message can tell how many rows are affected.
    for (int r = 0; r < grid->rowCount(); ++r)
        cut += IsCellTextCut(*grid, *grid->item(r, 5));
    // The right edge in viewport coordinates: a column at 420 that is 300 wide ends at 720 and
    // needs a list at least that wide. Whole texts that must be scrolled to therefore still fail.
    const int right = grid->columnViewportPosition(5) + grid->columnWidth(5);
    EXPECT_TRUE((cut == 0 && right <= grid->viewport()->width()) || window.width() >= screen)
        << cut << " proposals are cut, the column ends at " << right << " in a list of " << grid->viewport()->width()
        << " pixels, the window is " << window.width() << " wide on a screen of " << screen;
    EXPECT_LE(window.width(), screen);
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QStringLiteral("Vorschlag"));
}
