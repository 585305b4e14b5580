/*
 * Exercises the colour grid as a live widget: painting, scrolling, mouse and key input, the cell
 * editor, blinking and automatic sizes. Painting is checked by grabbing the viewport into an image
 * and sampling pixels at offsets from the cell rectangles the grid reports. Input goes straight to
 * the grid, its viewport or its editor, and the current cell is read back afterwards. Row 0 and
 * column 0 are fixed throughout, so the body starts at cell 1,1.
 */
#include "planviews/qt_colour_grid.h"

#include "qt_gui_events.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korva;
using namespace testing_support;

namespace {

// Counts the cells painted and keeps the highest row seen, then lets the base class draw. Both
// values add up over several paints until a test sets them back to 0.
class CountingGrid final : public TFarbGrid_dyn {
public:
    void DrawCell(QPainter& p, int col, int row, const GridRect& rect) override
    {
        ++drawn;
        maxRow = std::max(maxRow, row);
        TFarbGrid_dyn::DrawCell(p, col, row, rect);
    }
    int drawn = 0;
    int maxRow = 0;
};

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

TEST(ColourGridWidget, PaintsBackgroundsFramesLinesAndMarkersOfTheCells)
{
    TFarbGrid_dyn grid;
    grid.resize(400, 200);
    grid.ResizeAndClear(4, 4, true);
    grid.SetDefaultColWidth(60);
    grid.SetDefaultRowHeight(30);
    // The numbers after the cell are frame width, frame colour and background. Colours have red in
    // the lowest byte, so 0x0000FF is red.
    grid.SetCellColors(1, 1, 0, -1, 0x0000FF, -1);                // red
    grid.SetCellColors(2, 1, 2, 0xFF0000, 0x00FFFF, -1);          // yellow, blue frame of 2
    grid.AddCellMarker(1, 2, false, -1, 0x00FF00, -1, 0, 0, 6, marker::TopRight, marker::Layer2);
    grid.SetRowLine(3, 3, 0x800080);                              // purple line above row 3
    grid.show();
    const QImage image = grid.viewport()->grab().toImage();

    const GridRect red = grid.CellRect(1, 1);
    // The point lies in the middle of a cell 60 wide and 30 high, clear of its edges.
    EXPECT_EQ(pixel(image, red.left + 30, red.top + 15), QColor(255, 0, 0));
    const GridRect framed = grid.CellRect(2, 1);
    // A frame of width 2 covers offsets 0 and 1 from the left edge, and the background begins at
    // offset 2.
    EXPECT_EQ(pixel(image, framed.left, framed.top + 15), QColor(0, 0, 255));
    EXPECT_EQ(pixel(image, framed.left + 1, framed.top + 15), QColor(0, 0, 255));
    EXPECT_EQ(pixel(image, framed.left + 2, framed.top + 15), QColor(255, 255, 0));
    const GridRect marked = grid.CellRect(1, 2);
    // The marker of size 6 sits in the top right corner: 3 pixels in from the right is inside it,
    // 8 pixels in is outside.
    EXPECT_EQ(pixel(image, marked.right - 3, marked.top + 2), QColor(0, 255, 0));
    EXPECT_NE(pixel(image, marked.right - 8, marked.top + 2), QColor(0, 255, 0));
    const GridRect below = grid.CellRect(1, 3);
    // The line covers the first pixel of row 3 and the one above it, and two pixels further down
    // it has ended.
    EXPECT_EQ(pixel(image, below.left + 10, below.top), QColor(128, 0, 128));
    EXPECT_EQ(pixel(image, below.left + 10, below.top - 1), QColor(128, 0, 128));
    EXPECT_NE(pixel(image, below.left + 10, below.top + 2), QColor(128, 0, 128));
}

TEST(ColourGridWidget, PaintsOnlyTheCellsInView)
{
    CountingGrid grid;
    grid.resize(400, 300);
    grid.ResizeAndClear(150, 900, true);
    grid.SetDefaultColWidth(40);
    grid.SetDefaultRowHeight(18);
    grid.show();
    grid.viewport()->grab();
    EXPECT_GT(grid.drawn, 0);
    // With one pixel of grid line, a column takes 41 pixels and a row 19, so about 10 columns and
    // 16 rows fit into 400 by 300. The limit of 187 leaves some room and is still far from the
    // 135000 cells of the whole grid.
    EXPECT_LT(grid.drawn, 11 * 17);
    EXPECT_LT(grid.maxRow, 20);

    // Without this the counts of the first paint would be mixed into the second.
    grid.drawn = 0;
    grid.maxRow = 0;
    grid.SetTopRow(899); // stops where the last row is in view
    grid.viewport()->grab();
    EXPECT_LT(grid.drawn, 11 * 17);
    EXPECT_EQ(grid.maxRow, 899);
}

TEST(ColourGridWidget, ScrollingKeepsTheFixedRowsAndColumnsInPlace)
{
    TFarbGrid_dyn grid;
    grid.resize(300, 200);
    grid.ResizeAndClear(20, 50, true);
    grid.SetDefaultColWidth(50);
    grid.SetDefaultRowHeight(20);
    grid.show();
    grid.SetTopRow(10);
    grid.SetLeftCol(5);
    EXPECT_EQ(grid.TopRow(), 10);
    EXPECT_EQ(grid.LeftCol(), 5);
    EXPECT_EQ(grid.CellRect(0, 0), (GridRect{0, 0, 50, 20}));
    // The fixed column ends at 50 and one pixel of grid line follows, so the first scrolled column
    // starts at 51. Rows work the same way: 20 plus 1 gives 21.
    EXPECT_EQ(grid.CellRect(5, 10), (GridRect{51, 21, 101, 41}));
    // A body cell scrolled out of view has an empty rectangle.
    EXPECT_EQ(grid.CellRect(2, 3), GridRect{});

    struct Case {
        int x, y, col, row;
    } cases[] = {{5, 5, 0, 0}, {60, 5, 5, 0}, {5, 30, 0, 10}, {102, 42, 6, 11}, {101, 41, 5, 10}};
    for (const Case& c : cases) {
        int col = -1, row = -1;
        EXPECT_TRUE(grid.MouseToCell(c.x, c.y, col, row));
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    // the top row stops where the last row is in view
    grid.SetTopRow(49);
    EXPECT_LT(grid.TopRow(), 49);
    EXPECT_EQ(grid.CellRect(1, 49).bottom <= grid.ClientHeight(), true);
}

TEST(ColourGridWidget, PressOnABodyCellSelectsItAndClicksAFixedCellDoesNot)
{
    TFarbGrid_dyn grid;
    grid.resize(400, 200);
    grid.ResizeAndClear(5, 5, true);
    grid.show();
    int clicks = 0;
    QObject::connect(&grid, &TFarbGrid_dyn::clicked, [&] { ++clicks; });

    const GridRect target = grid.CellRect(3, 2);
    pressMouse(grid.viewport(), target.left + 5, target.top + 5);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(clicks, 1);

    // A press on the fixed row neither moves the current cell nor emits clicked, so the count
    // stays at 1.
    const GridRect header = grid.CellRect(2, 0);
    pressMouse(grid.viewport(), header.left + 5, header.top + 5);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(clicks, 1);

    // The hook can veto a cell. Column 4 is refused here and the current column stays 3.
    grid.canSelectCell = [](int col, int) { return col != 4; };
    const GridRect refused = grid.CellRect(4, 2);
    pressMouse(grid.viewport(), refused.left + 5, refused.top + 5);
    EXPECT_EQ(grid.Col(), 3);
}

TEST(ColourGridWidget, KeysMoveTheCurrentCellWithinTheBody)
{
    TFarbGrid_dyn grid;
    grid.resize(400, 200);
    grid.ResizeAndClear(5, 5, true);
    grid.SetOptions(TFarbGrid_dyn::Tabs | TFarbGrid_dyn::RangeSelect);
    grid.show();
    // The cases build on each other, starting from cell 1,1 in a body of columns and rows 1 to 4.
    // Left in column 1 stays put. Tab at the end of row 2 wraps to 1,3, and Backtab returns to
    // 4,2. Reordering the rows changes the expected cells.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int col, row;
    } cases[] = {
        {Qt::Key_Right, {}, 2, 1},      {Qt::Key_Down, {}, 2, 2},   {Qt::Key_Left, {}, 1, 2},
        {Qt::Key_Left, {}, 1, 2},       {Qt::Key_End, {}, 4, 2},    {Qt::Key_Tab, {}, 1, 3},
        {Qt::Key_Backtab, {}, 4, 2},    {Qt::Key_Home, Qt::ControlModifier, 1, 1},
        {Qt::Key_Down, Qt::ShiftModifier, 1, 2},
    };
    for (const Case& c : cases) {
        pressKey(&grid, c.key, c.modifiers);
        EXPECT_EQ(grid.Col(), c.col) << c.key;
        EXPECT_EQ(grid.Row(), c.row) << c.key;
    }
    // Ctrl+Home left the anchor at 1,1 and Shift+Down stretched the selection to 1,2.
    EXPECT_EQ(grid.Selection(), (ColourGridModel::Range{1, 1, 1, 2}));
}

TEST(ColourGridWidget, EditorWritesTheCellOnEnterAndDropsTheInputOnEscape)
{
    TFarbGrid_dyn grid;
    grid.resize(400, 200);
    grid.ResizeAndClear(5, 5, true);
    grid.SetOptions(TFarbGrid_dyn::Editing);
    grid.SetCells(1, 1, "alt");
    grid.show();
    std::vector<std::pair<int, int>> edited;
    QObject::connect(&grid, &TFarbGrid_dyn::cellEdited, [&](int c, int r) { edited.emplace_back(c, r); });

    pressKey(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.EditorMode());
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "alt");
    editor->setText(QString::fromUtf8("Gr\xC3\xBC" "n"));
    pressKey(editor, Qt::Key_Return);
    EXPECT_FALSE(grid.EditorMode());
    // The editor works in Unicode while the cell keeps one byte per character, so the two UTF-8
    // bytes of the umlaut come back as FC.
    EXPECT_EQ(grid.Cells(1, 1), "Gr\xFCn");
    EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{1, 1}}));
    // The closed editor may still be waiting for deletion. Clearing it out keeps the next
    // findChild from returning the old one.
    deletePendingObjects();

    pressKey(&grid, Qt::Key_F2);
    editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("weg");
    pressKey(editor, Qt::Key_Escape);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(grid.Cells(1, 1), "Gr\xFCn");
    // Escape emits no cellEdited, so the single entry from the first edit remains.
    EXPECT_EQ(edited.size(), 1u);
}

TEST(ColourGridWidget, BlinkSlotRunsATimerUntilStopped)
{
    TFarbGrid_dyn grid;
    grid.ResizeAndClear(5, 5, true);
    grid.StartBlinking(1, blink::Background, {{1, 1}}, 500);
    QTimer* timer = grid.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    // Pausing stops the timer but keeps the object, whereas stopping the slot gets rid of it.
    grid.PauseBlinking(1);
    EXPECT_FALSE(timer->isActive());
    grid.StopBlinking(1);
    // The timer's deletion is deferred and no event loop runs here, so it has to be carried out by
    // hand before the lookup.
    deletePendingObjects();
    EXPECT_EQ(grid.findChild<QTimer*>(), nullptr);
}

TEST(ColourGridWidget, AutomaticSizesMeasureWithTheCellFonts)
{
    TFarbGrid_dyn grid;
    grid.ResizeAndClear(3, 3, true);
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 3);
    grid.SetExtraFont(1, &big);
    grid.SetCells(1, 1, "Mathematik");
    grid.SetCells(2, 1, "Mathematik");
    // Both columns hold the same word, and only column 2 uses the font three times as large.
    grid.SetCellFont(2, 1, 1);
    grid.SetAutoColWidthMode(2);
    grid.SetAutoColumn(1, true);
    grid.SetAutoColumn(2, true);
    grid.SetAutoRowHeight(true);
    grid.Repaint();
    // A factor of 2 leaves slack, as text width does not grow exactly with the point size.
    EXPECT_GT(grid.ColWidth(2), grid.ColWidth(1) * 2);
    // The tallest font sets the height of the rows, plus one pixel.
    EXPECT_EQ(grid.DefaultRowHeight(), QFontMetrics(big).height() + 1);
}
