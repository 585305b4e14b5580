// The evaluation page of the absence-day statistics shows its counts and its calendar whole at
// the window's size: every caption of the results, all 31 days of each month.

#include "substui/qt_absence_statistics_window.h"

#include "session_fixture.h"

#include "substui/dremola2_session.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace korva;

namespace {

// Every text of the grid fits its cell, margins and grid line counted.
void ExpectTextsWhole(const QTableWidget& grid, const char* what)
{
    // Measured with the grid's own font, since the width of a text depends on it.
    const QFontMetrics metrics(grid.font());
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            if (const QTableWidgetItem* it = grid.item(r, c); it && !it->text().isEmpty()) {
                // The 7 pixels are the allowance for margins and grid line, so a text as wide as
                // its column already counts as cut.
                EXPECT_LE(metrics.horizontalAdvance(it->text()) + 7, grid.columnWidth(c))
                    << what << " \"" << it->text().toStdString() << "\" is cut";
            }
}

} // namespace

TEST(AbsenceStatisticsLayout, TheEvaluationShowsItsCountsAndEveryDayWhole)
{
    testing_support::TempDir folder;
    subst_ui_tests::CopyExampleData(folder.path());
    LockTime clock{46000, 30000};
    Dremola2Session session(subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 15), &clock));
    session.Start();
    struct Case {
        const char* what;
        // Width 0 leaves the window at the size it opens with.
        int width, height;
    } const cases[] = {{"opened", 0, 0}, {"at 1280 x 800", 1240, 740}, {"small", 760, 520}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that no size or column width carries over from the one
        // before.
        TFehltagestatistik window(nullptr, session.context(), session.settingsFile(), session.startDate());
        if (c.width)
            window.resize(c.width, c.height);
        window.show();
        window.pages()->setCurrentIndex(2);
        // Lets Qt handle the pending show, resize and layout events; before that the column widths
        // and the viewport height would not be final.
        QApplication::processEvents();
        const QTableWidget& results = *window.resultGrid();
        ExpectTextsWhole(results, "results");
        EXPECT_FALSE(results.verticalScrollBar()->isVisible()) << "the seven rows of counts need scrolling";
        const QTableWidget& calendar = *window.calendar();
        // One row more than the 31 days a month can have.
        ASSERT_EQ(calendar.rowCount(), 32);
        int rows = 0;
        // Adds up the real row heights and compares them with the visible area, so a calendar that
        // is too tall fails whether or not it shows a scroll bar.
        for (int r = 0; r < calendar.rowCount(); ++r)
            rows += calendar.rowHeight(r);
        EXPECT_LE(rows, calendar.viewport()->height()) << "not every day of the month is in view";
        ExpectTextsWhole(calendar, "calendar");
        window.hide();
    }
}
