/*
 * Checks that the two coloured list boxes pass texts, colours, tags and check marks on to their
 * widgets. Texts go in with one byte per character and come out as Unicode.
 */
#include "planviews/qt_coloured_list_boxes.h"

#include "platform/qt_colors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace korva;

namespace {

constexpr Color Red = 0x0000FF, Green = 0x008000, Yellow = 0x00FFFF;

} // namespace

TEST(ColouredListBoxes, TheWidgetsShowTheItemsInTheirColours)
{
    TFListbox box;
    box.resize(200, 120);
    box.AddTaggedItem("rot", 1, Red, Yellow, 0, 0);
    box.AddTaggedItem("gr\xFCn", 2, Green, 0, 0, 0);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.item(1)->text(), QString::fromUtf8("gr\xC3\xBCn"));
    // Sorting swaps the two items, so row 1 is now "rot" with the yellow background.
    box.SortFrom(0);
    EXPECT_EQ(box.item(0)->text(), QString::fromUtf8("gr\xC3\xBCn"));
    box.show();
    QImage image(box.viewport()->size(), QImage::Format_RGB32);
    box.viewport()->render(&image);
    const QRect second = box.visualItemRect(box.item(1));
    // Near the right edge the short text does not reach, so the pixel shows pure background.
    EXPECT_EQ(image.pixelColor(second.right() - 3, second.center().y()), platform::toQColor(Yellow));
    box.ClearItems();
    EXPECT_EQ(box.count(), 0);

    TFCheckListbox checks;
    checks.AddTaggedItem("a", 5, 0, 0, 0, 0);
    checks.AddTaggedItem("b", 6, 0, 0, 0, 0);
    checks.SetChecked(0, true);
    // An item added later must leave the existing check marks and tags alone.
    checks.AddColoredItem("c", 0, 0, 0, 0);
    EXPECT_TRUE(checks.Checked(0));
    EXPECT_FALSE(checks.Checked(1));
    EXPECT_EQ(checks.GetItemTag(1), 6);
}
