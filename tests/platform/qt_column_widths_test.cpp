// Tables whose columns are raised to their header and cell texts: afterwards the window walk's
// check finds nothing cut, columns already wider keep their width, and a cap holds the cells
// (never the header) to a limit.

#include "platform/qt_column_widths.h"

#include "support/window_faults.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A window with one table view on a plain item model: a title row and one column of cells.
struct OneColumnTable {
    QWidget window;
    QStandardItemModel model;
    QTableView* view = nullptr;

    OneColumnTable(const QString& title, const QStringList& cells, int width)
    {
        auto* layout = new QVBoxLayout(&window);
        model.setColumnCount(2);
        model.setHorizontalHeaderLabels({title, QStringLiteral("x")});
        for (const QString& text : cells)
            model.appendRow({new QStandardItem(text), new QStandardItem(QStringLiteral("1"))});
        view = new QTableView(&window);
        view->setObjectName(QStringLiteral("view"));
        view->setModel(&model);
        view->setColumnWidth(0, width);
        layout->addWidget(view);
        window.resize(900, 300);
        window.show();
        QApplication::processEvents();
    }
    int width() const { return view->columnWidth(0); }
    int cell(int row) const { return platform::CellTextWidth(*view, model.index(row, 0)); }
    std::string faults() { return testing_support::JoinedFaults(testing_support::ItemViewFaults(window)); }
};

const QString kLongName = QStringLiteral("Hoffmann-Schwarzenberger, Christine");

// Texts are laid out in fractions of a pixel; a column rounded down would make the wrapping
// view break a text of several words onto a second line, which a row of one line cuts.
TEST(ColumnWidths, AWidenedTextOfSeveralWordsStaysOnOneLine)
{
    const QStringList texts = {QStringLiteral("Vert. Klassenlehrer"), QStringLiteral("Vert. Fachlehrer"),
                               QStringLiteral("Vert. sonst"), QStringLiteral("Lehrkraft mit ausfallendem Fach"),
                               QStringLiteral("Summe Abw."), QStringLiteral("Erfassungszeitraum \u00E4ndern")};
    // The line as laid out may be a pixel wider than the font's advance, at some sizes only.
    for (int points = 7; points <= 16; ++points) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(points) + " pt");
            OneColumnTable table(QString(), {QStringLiteral("5a"), text}, 10);
            QFont font = table.view->font();
            font.setPointSize(points);
            table.view->setFont(font);
            ASSERT_TRUE(table.view->wordWrap());
            platform::WidenColumnsToContents(*table.view);
            table.view->resizeRowsToContents();
            QApplication::processEvents();
            EXPECT_EQ(table.view->rowHeight(1), table.view->rowHeight(0)) << "the text takes a second line";
        }
    }
}

TEST(ColumnWidths, AColumnGrowsToItsWidestTextAndKeepsAWiderWidth)
{
    struct Case {
        const char* what;
        QString title;
        QStringList cells;
        int width;
    };
    const Case cases[] = {
        {"title wider than the cells", QStringLiteral("Klassenbezeichnung"), {QStringLiteral("5a")}, 10},
        {"a cell wider than the title", QStringLiteral("L"), {QStringLiteral("Sch"), kLongName}, 10},
        {"the widest line of a cell", QStringLiteral("L"), {QStringLiteral("Mo 1\n") + kLongName}, 10},
        {"already wide enough", QStringLiteral("L"), {QStringLiteral("Sch")}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneColumnTable table(c.title, c.cells, c.width);
        int need = platform::HeaderTextWidth(*table.view, 0);
        for (int r = 0; r < table.model.rowCount(); ++r)
            need = std::max(need, table.cell(r));
        ASSERT_GT(need, 10);
        platform::WidenColumnsToContents(*table.view);
        EXPECT_EQ(table.width(), std::max(need, c.width));
        // The rows' heights are the view's own business; a two-line cell needs two lines.
        table.view->resizeRowsToContents();
        QApplication::processEvents();
        EXPECT_EQ(table.faults(), "");
    }
}

TEST(ColumnWidths, ACellInALargerFontNeedsMore)
{
    OneColumnTable table(QStringLiteral("L"), {QStringLiteral("Sch")}, 10);
    const int plain = table.cell(0);
    QFont large = table.view->font();
    large.setPointSize(large.pointSize() * 3);
    table.model.item(0, 0)->setFont(large);
    EXPECT_GT(table.cell(0), plain + 10);
    platform::WidenColumnsToContents(*table.view);
    QApplication::processEvents();
    EXPECT_EQ(table.faults(), "");
}

TEST(ColumnWidths, TheLimitHoldsCellsButNeverTheTitle)
{
    OneColumnTable table(QStringLiteral("Lehrkraft"), {kLongName}, 10);
    const int title = platform::HeaderTextWidth(*table.view, 0);
    ASSERT_GT(table.cell(0), title + 20);
    struct Case {
        int limit;
        int expected;
    } const cases[] = {
        {title / 2, title},
        {title + 10, title + 10},
        {std::numeric_limits<int>::max(), table.cell(0)},
    };
    for (const Case& c : cases) {
        table.view->setColumnWidth(0, 10);
        platform::WidenColumnsToContents(*table.view, c.limit);
        EXPECT_EQ(table.width(), c.expected) << c.limit;
    }
    platform::WidenColumnsToHeaders(*table.view);
    EXPECT_EQ(table.width(), table.cell(0));
    table.view->setColumnWidth(0, 10);
    platform::WidenColumnsToHeaders(*table.view);
    EXPECT_EQ(table.width(), title);
}

TEST(ColumnWidths, HiddenColumnsHiddenHeadersAndSpannedCellsAreLeftAlone)
{
    {
        OneColumnTable table(QStringLiteral("Klassenbezeichnung"), {QStringLiteral("5a")}, 10);
        table.view->hideColumn(0);
        platform::WidenColumnsToContents(*table.view);
        EXPECT_TRUE(table.view->isColumnHidden(0));
    }
    {
        // Without a header the title takes no room; the cell still does.
        OneColumnTable table(QStringLiteral("Klassenbezeichnung und Klassenart"), {QStringLiteral("Klasse 5a")}, 5);
        table.view->horizontalHeader()->hide();
        EXPECT_EQ(platform::HeaderTextWidth(*table.view, 0), 0);
        platform::WidenColumnsToContents(*table.view);
        EXPECT_EQ(table.width(), table.cell(0));
    }
    {
        // A text over two columns shares their widths and widens neither.
        OneColumnTable table(QStringLiteral("L"), {kLongName, QStringLiteral("Sch")}, 40);
        table.view->setSpan(0, 0, 1, 2);
        platform::WidenColumnsToContents(*table.view);
        EXPECT_EQ(table.width(), std::max(40, std::max(table.cell(1), platform::HeaderTextWidth(*table.view, 0))));
        EXPECT_LT(table.width(), table.cell(0));
    }
}

} // namespace
