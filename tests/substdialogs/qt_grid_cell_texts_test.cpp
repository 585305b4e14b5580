// Tables whose columns would cut their texts: titles get their width, also when the planner
// drags a column narrower, and a cut cell shows its whole text under the mouse.

#include "substdialogs/qt_grid_cell_texts.h"

#include "support/window_faults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace korva {
namespace {

// A window with one table of a title column and a name column, as the dialogs build them.
struct NameTable {
    // The layout and the table become children of this window and are deleted with it, so grid
    // below is a plain pointer that owns nothing and is valid as long as the struct lives.
    QWidget window;
    QTableWidget* grid = nullptr;

    NameTable(const QString& title, const QString& name, int columnWidth)
    {
        auto* layout = new QVBoxLayout(&window);
        grid = new QTableWidget(1, 1, &window);
        grid->setObjectName(QStringLiteral("grid"));
        grid->setHorizontalHeaderLabels({title});
        // The table takes ownership of the item. No tooltip is set here, so whatever the tests
        // read as one comes from WholeTextItem itself.
        grid->setItem(0, 0, new WholeTextItem(name));
        grid->setColumnWidth(0, columnWidth);
        layout->addWidget(grid);
        window.resize(500, 200);
        window.show();
        // Lets the pending layout and show events run, so that the tests measure a table that has
        // its final size.
        QApplication::processEvents();
    }
    std::string faults() { return testing_support::JoinedFaults(testing_support::ItemViewFaults(window)); }
};

TEST(GridCellTexts, ACellTooNarrowForItsTextShowsItWholeAsTooltip)
{
    const QString name = QStringLiteral("Hoffmann, Christine");
    struct Case {
        const char* what;
        int width;
        bool tooltip;
    } const cases[] = {
        {"wide enough", 300, false},
        {"cut", 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameTable table(QStringLiteral("L"), name, c.width);
        const QTableWidgetItem* item = table.grid->item(0, 0);
        EXPECT_EQ(IsCellTextCut(*table.grid, *item), c.tooltip);
        // At width 300 the name fits and the tooltip must be empty; at 40 the same item must
        // answer with the whole name.
        EXPECT_EQ(item->data(Qt::ToolTipRole).toString(), c.tooltip ? name : QString());
        EXPECT_EQ(table.faults(), "");
    }
}

TEST(GridCellTexts, ATooltipGivenToTheCellStays)
{
    NameTable table(QStringLiteral("L"), QStringLiteral("Hoffmann, Christine"), 40);
    table.grid->item(0, 0)->setToolTip(QStringLiteral("Hoffmann, Christine (Vertretung)"));
    EXPECT_EQ(table.grid->item(0, 0)->toolTip(), QStringLiteral("Hoffmann, Christine (Vertretung)"));
}

TEST(GridCellTexts, ColumnsGrowToTheirTitlesAndTextsUpToTheLimit)
{
    const QString longName = QStringLiteral("Hoffmann-Schwarzenberger, Christine Maria");
    NameTable table(QStringLiteral("Lehrkraft"), longName, 20);
    const int title = HeaderTextWidth(*table.grid, 0);
    // This check and the one on the text width order the widths as 20 < title < title + 10 < text.
    // Without that order the steps below could pass without any widening, or without the limit
    // being what stops it.
    ASSERT_GT(title, 20);
    const int text = CellTextWidth(*table.grid, *table.grid->item(0, 0));
    ASSERT_GT(text, title + 20);

    // Only the title counts here: the column grows from 20 to the title's width although the name
    // is still cut.
    WidenColumnsToHeaders(*table.grid);
    EXPECT_EQ(table.grid->columnWidth(0), title);

    // The name needs more than title + 10, so the column stops at the limit and the tooltip has to
    // stand in for the cut part.
    WidenColumnsToTexts(*table.grid, title + 10);
    EXPECT_EQ(table.grid->columnWidth(0), title + 10);
    EXPECT_EQ(table.grid->item(0, 0)->toolTip(), longName);

    WidenColumnsToTexts(*table.grid, 1000);
    EXPECT_EQ(table.grid->columnWidth(0), text);
    EXPECT_TRUE(table.grid->item(0, 0)->toolTip().isEmpty());

    // A column wider than it needs keeps the planner's width.
    table.grid->setColumnWidth(0, text + 50);
    // Widening must not shrink: the column is 50 pixels wider than its text and well below no
    // fixed bound, so it has to stay.
    WidenColumnsToTexts(*table.grid, 1000);
    EXPECT_EQ(table.grid->columnWidth(0), text + 50);
    QApplication::processEvents();
    EXPECT_EQ(table.faults(), "");
}

TEST(GridCellTexts, AColumnDraggedNarrowerThanItsTitleSpringsBack)
{
    NameTable table(QStringLiteral("Vertretungsart"), QStringLiteral("m"), 200);
    // One call before the loop has to cover every later resize of the column.
    KeepColumnsAsWideAsHeaders(*table.grid);
    const int title = HeaderTextWidth(*table.grid, 0);
    struct Case {
        int dragged;
        int expected;
    } const cases[] = {
        {title + 30, title + 30},
        {title - 10, title},
        {5, title},
    };
    for (const Case& c : cases) {
        // The width is read straight after the resize, without processing events, so the
        // correction must happen within this call. With a title of 90 pixels, dragging to 120
        // stays at 120, while 80 and 5 both end at 90.
        table.grid->horizontalHeader()->resizeSection(0, c.dragged);
        EXPECT_EQ(table.grid->columnWidth(0), c.expected) << c.dragged;
    }
    QApplication::processEvents();
    EXPECT_EQ(table.faults(), "");
}

} // namespace
} // namespace korva
