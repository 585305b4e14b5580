/*
 * Shows that the list box displays the lines for class 5b, yields the value behind the current
 * row, and returns to the first row on a refresh.
 */
#include "planviews/qt_entity_list_box.h"

#include "entity_list_fixture.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace testing_support::fixture;

TEST_F(EntityListTest, TheListBoxShowsTheLines)
{
    TALLListBox box;
    box.ShowList(Class5b, 0, 0, 0, 6, false);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.item(0)->text().toStdString(), "Sp Sch 1/2 (Spo)");
    box.setCurrentRow(2);
    EXPECT_EQ(box.AktListWert(), bioMei5b);
    box.Refresh();
    EXPECT_EQ(box.currentRow(), 0);
}
