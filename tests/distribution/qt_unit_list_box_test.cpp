#include "distribution_fixture.h"

#include "distribution/qt_unit_list_box.h"

#include <QFont>
#include <QImage>

namespace distribution_testing {
namespace {

class UnitListBoxWindowTest : public DistributionTest {};

TEST_F(UnitListBoxWindowTest, ALineIsABarOfItsHoursInItsBackground)
{
    TUVListbox box;
    box.resize(200, 100);
    QFont small = box.font();
    small.setPixelSize(8);
    box.setFont(small);
    box.SetPlan(&plan(), 12);
    // Unit 1 has 3 hours: a green bar of 36 pixels, the rest of the line left alone; the
    // pixels looked at lie right of the text.
    ASSERT_TRUE(box.AddUnit(1, 0, 0x00FF00, 0, 0));
    EXPECT_EQ(box.unitOfLine(0), 1u);
    EXPECT_EQ(box.unitOfLine(1), 0u);
    box.show();
    const QRect line = box.visualItemRect(box.item(0));
    const QImage picture = box.viewport()->grab().toImage();
    const int y = line.top() + line.height() / 2;
    EXPECT_EQ(picture.pixelColor(line.left() + 33, y), QColor(0, 255, 0));
    EXPECT_NE(picture.pixelColor(line.left() + 80, y), QColor(0, 255, 0));
    box.SetLineColors(0, 0, 0, 0, 0x0000FF);
    const QImage red = box.viewport()->grab().toImage();
    EXPECT_EQ(red.pixelColor(line.left() + 33, y), QColor(255, 0, 0));
    box.ClearUnits();
    EXPECT_EQ(box.count(), 0);
}

} // namespace
} // namespace distribution_testing
