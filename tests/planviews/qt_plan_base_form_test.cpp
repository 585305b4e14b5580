/*
 * Checks where plan windows may be placed and how the popup menu arranges its items in columns.
 * The form tests compare a computed lower bound for the window top with the place a moved window
 * ends up in. The menu tests fill a menu from a list, read the layout back through columnSizes and
 * ItemRect, and then choose items by mouse or keys, so that the geometry and the reported index
 * are tested against each other.
 */
#include "planviews/qt_plan_base_form.h"
#include "planviews/qt_plan_popup_menu.h"

#include "qt_gui_events.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

using namespace korva;
using namespace testing_support;

TEST(PlanBaseForm, MinimumTopScalesWithTheScreenResolution)
{
    // The four pairs lie on one line, 35 + 52 * dpi / 96: 120 dpi gives 35 + 65 = 100. Part of the
    // height is therefore fixed and does not grow with the resolution.
    struct Case {
        int dpi, top;
    } cases[] = {{96, 87}, {120, 100}, {144, 113}, {192, 139}};
    for (const Case& c : cases)
        EXPECT_EQ(TKNForm::MinimumTop(c.dpi), c.top) << c.dpi;
}

TEST(PlanBaseForm, MovingAPlanWindowToTheTopStopsBelowTheMainWindowStrip)
{
    TKNForm form;
    form.resize(300, 200);
    form.move(40, 300);
    form.show();
    const int limit = TKNForm::MinimumTop(form.logicalDpiY());
    // y = 10 lies above the limit, so y is corrected while x keeps the 120 asked for. Pending
    // events are run before the position is read.
    form.move(120, 10);
    QApplication::processEvents();
    EXPECT_EQ(form.x(), 120);
    EXPECT_EQ(form.y(), limit);
    form.move(120, limit + 50);
    QApplication::processEvents();
    EXPECT_EQ(form.y(), limit + 50);
}

namespace {

std::vector<std::string> names(int count, const char* prefix = "K")
{
    std::vector<std::string> list;
    for (int i = 1; i <= count; ++i)
        list.push_back(prefix + std::to_string(i));
    return list;
}

// Counts the items per column from ColumnOf, whose result is used as an index and so must not be
// negative. A column that is skipped would show up as 0.
std::vector<int> columnSizes(const TKNPopupmenu& menu)
{
    std::vector<int> sizes;
    for (int i = 0; i < menu.ItemCount(); ++i) {
        const int column = menu.ColumnOf(i);
        if (column >= static_cast<int>(sizes.size()))
            sizes.resize(column + 1, 0);
        ++sizes[column];
    }
    return sizes;
}

} // namespace

TEST(PlanPopupMenu, FillsColumnsOfTheGivenLength)
{
    struct Case {
        int already, count, columnLength;
        bool clear;
        std::vector<int> columns;
    } cases[] = {
        {0, 25, 10, true, {10, 10, 5}},
        {0, 25, 0, true, {25}},
        {0, 10, 10, true, {10}},
        {7, 25, 10, true, {10, 10, 5}},
        // appended items: breaks at positions n, 2n ... from the first item, below the count given
        {3, 25, 10, false, {10, 10, 8}},
        {12, 5, 10, false, {10, 7}},
        {4, 0, 10, false, {4}},
    };
    for (const Case& c : cases) {
        TKNPopupmenu menu;
        // The first fill breaks at 10, so 12 old items stand as 10 + 2. Five more appended bring
        // no break of their own and end as 10 + 7.
        menu.FillFromList(names(c.already, "A"), 10, true);
        menu.FillFromList(names(c.count), c.columnLength, c.clear);
        EXPECT_EQ(columnSizes(menu), c.columns) << c.already << " + " << c.count;
        if (c.clear && c.count > 0) {
            EXPECT_EQ(menu.Item(0)->text(), "K1");
        }
    }
}

TEST(PlanPopupMenu, ItemsSitInColumnsAndAChosenItemReportsItsIndex)
{
    TKNPopupmenu menu;
    menu.FillFromList({"5a", "5b", "6a", "6b", "7\xE4"}, 2, true);
    EXPECT_EQ(menu.Item(4)->text(), QString::fromUtf8("7\xC3\xA4"));
    EXPECT_EQ(menu.ItemRect(0).left(), menu.ItemRect(1).left());
    EXPECT_GT(menu.ItemRect(2).left(), menu.ItemRect(1).right());
    EXPECT_EQ(menu.ItemRect(2).top(), menu.ItemRect(0).top());
    EXPECT_GT(menu.ItemRect(4).left(), menu.ItemRect(2).right());

    int triggered = -1, chosen = -1;
    QObject::connect(menu.Item(3), &QAction::triggered, [&] { triggered = 3; });
    QObject::connect(&menu, &TKNPopupmenu::itemChosen, [&](int index) { chosen = index; });
    menu.popup(QPoint(50, 50));
    const QRect target = menu.ItemRect(3);
    // A release over the item is enough to choose it, without a press before it.
    sendMouse(menu.ItemArea(), QEvent::MouseButtonRelease, target.center().x(), target.center().y(), Qt::LeftButton,
              Qt::NoButton);
    EXPECT_EQ(triggered, 3);
    EXPECT_EQ(chosen, 3);
    EXPECT_FALSE(menu.isVisible());

    menu.ClearItems();
    EXPECT_EQ(menu.ItemCount(), 0);
    EXPECT_EQ(menu.Item(0), nullptr);
}

TEST(PlanPopupMenu, AListTooWideForTheScreenGetsLongerColumnsAndEveryItemStaysReachable)
{
    // 365 classes in columns of 10 need 37 columns; on a 1280 x 800 screen they get longer.
    TKNPopupmenu menu;
    menu.FillFromList(names(365), 10, true);
    const QSize screen(1280, 800);
    ASSERT_GT(menu.sizeHint().width(), screen.width()) << "the case needs a list wider than the screen";
    menu.FitColumnsInto(screen);
    EXPECT_LE(menu.sizeHint().width(), screen.width());
    EXPECT_LE(menu.sizeHint().height(), screen.height());
    const std::vector<int> columns = columnSizes(menu);
    EXPECT_GT(columns.front(), 10);
    EXPECT_LT(columns.size(), 37u);
    for (int i = 0; i < menu.ItemCount(); ++i)
        EXPECT_LE(menu.ItemRect(i).right(), menu.ItemArea()->width()) << i;

    // The last class is chosen by the keys as by the mouse.
    int chosen = -1;
    QObject::connect(&menu, &TKNPopupmenu::itemChosen, [&](int index) { chosen = index; });
    menu.popup(QPoint(0, 0));
    QWidget* area = menu.ItemArea();
    pressKey(area, Qt::Key_Down);
    for (std::size_t c = 1; c < columns.size(); ++c)
        pressKey(area, Qt::Key_Right);
    // Down is pressed at least once more than the last column has rows below its first, so surplus
    // presses must stay on the last item, index 365 - 1 = 364, and not wrap round.
    for (int i = 0; i < columns.front(); ++i)
        pressKey(area, Qt::Key_Down);
    pressKey(area, Qt::Key_Return);
    EXPECT_EQ(chosen, 364);

    // A list that fits keeps the columns it was given.
    TKNPopupmenu small;
    small.FillFromList(names(40), 10, true);
    small.FitColumnsInto(screen);
    EXPECT_EQ(columnSizes(small), (std::vector<int>{10, 10, 10, 10}));
}
