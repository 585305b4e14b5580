// The output copy of a table widget keeps the headers the table has, whether or not its window
// was ever on the screen.

#include "planviews/qt_grid_export.h"

#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace korva {
namespace {

// One combination of window state and headers. The unshown cases matter because Qt reports a child
// of an unshown window as not visible, even when nobody has hidden it. Headers must be found
// regardless of that.
struct HeaderCase {
    bool shown;
    bool rowHeads;
    bool columnHeads;
};

TEST(SnapshotOfTable, KeepsTheHeadersTheTableHas)
{
    for (const HeaderCase c : {HeaderCase{false, true, true}, HeaderCase{true, true, true},
                               HeaderCase{false, false, true}, HeaderCase{true, true, false},
                               HeaderCase{false, false, false}}) {
        QWidget window;
        // The window owns the table and deletes it at the end of each round.
        auto* table = new QTableWidget(2, 2, &window);
        table->setHorizontalHeaderLabels({QStringLiteral("Mo"), QStringLiteral("Di")});
        table->setVerticalHeaderLabels({QStringLiteral("5a"), QStringLiteral("5b")});
        table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("M")));
        table->verticalHeader()->setVisible(c.rowHeads);
        table->horizontalHeader()->setVisible(c.columnHeads);
        if (c.shown)
            window.show();
        const platform::GridSnapshot s = SnapshotOfTable(*table);
        // Each header in use takes up one fixed column or row and shifts the cells by one. With
        // both headers, table cell 1,1 lands at 2,2, and with column heads alone it lands at
        // column 1, row 2.
        const int fc = c.rowHeads ? 1 : 0;
        const int fr = c.columnHeads ? 1 : 0;
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " rows " << c.rowHeads << " columns " << c.columnHeads);
        EXPECT_EQ(s.fixedColumns, fc);
        EXPECT_EQ(s.fixedRows, fr);
        EXPECT_EQ(s.columns, 2 + fc);
        EXPECT_EQ(s.rows, 2 + fr);
        EXPECT_EQ(s.cell(1 + fc, 1 + fr), "M");
        // Header texts are in row 0 or column 0 of the copy and are checked just where that header
        // exists.
        if (c.columnHeads) {
            EXPECT_EQ(s.cell(1 + fc, 0), "Di");
        }
        if (c.rowHeads) {
            EXPECT_EQ(s.cell(0, 1 + fr), "5b");
        }
    }
}

} // namespace
} // namespace korva
