/*
 * Drives the colour combo box and the colour table that uses it as its cell editor. The first test
 * picks listed colours and goes through the colour dialog with scripted answers. The second fills
 * the table, edits one cell through the combo box and reads the colours back. Colours are numbers
 * with red in the lowest byte.
 */
#include "planviews/qt_colour_controls.h"

#include "support/scripted_dialogs.h"

#include <QColorDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace korva;
using namespace testing_support;

TEST(ColourControls, TheLastItemAsksTheColourDialogAndCancelKeepsTheColour)
{
    TColorComboBox box;
    EXPECT_EQ(box.count(), 24);
    EXPECT_EQ(box.PictureWidth(), 20);
    // A negative width is ignored and the old one stays.
    box.SetPictureWidth(-5);
    EXPECT_EQ(box.PictureWidth(), 20);
    box.ChooseItem(11);
    EXPECT_EQ(box.SelectedColor(), 0x0000FFu);
    {
        // The block ends the rejecting script before the accepting one is set up.
        ScriptedDialogs dialogs;
        dialogs.answerModal("Farbdialog", [](void*) { return int(QDialog::Rejected); });
        box.ChooseItem(box.count() - 1);
    }
    EXPECT_EQ(box.SelectedColor(), 0x0000FFu);
    {
        ScriptedDialogs dialogs;
        dialogs.answerModal("Farbdialog", [](void* w) {
            static_cast<QColorDialog*>(w)->setCurrentColor(QColor(0x12, 0x34, 0x56));
            return int(QDialog::Accepted);
        });
        box.ChooseItem(box.count() - 1);
    }
    // Red 12, green 34 and blue 56 are stored in reverse, as 563412.
    EXPECT_EQ(box.SelectedColor(), 0x563412u);
    EXPECT_EQ(box.currentIndex(), box.count() - 1);
    // Switching the mode changes the list from 24 to 27 items and leaves nothing selected.
    box.SetMitFachFarbe(true);
    EXPECT_EQ(box.count(), 27);
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(ColourControls, TheColourGridHasARowPerNameAndColourAndTheEditorSetsOne)
{
    QWidget form;
    TColorComboBox editor(&form);
    TFarbAUswahl grid(&form);
    struct Case {
        // The row count is the smallest of names, colours and 30: 40 and 25 give 25, 40 and 40
        // give 30, 3 and 5 give 3.
        int names, colours, rows;
    } cases[] = {{40, 25, 25}, {40, 40, 30}, {3, 5, 3}};
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (int i = 0; i < c.names; ++i)
            names.push_back("Farbe " + std::to_string(i));
        grid.Init(&editor, names, std::vector<Color>(static_cast<std::size_t>(c.colours), 0x00FFFF));
        EXPECT_EQ(grid.rowCount(), c.rows);
        EXPECT_EQ(grid.columnCount(), 2);
    }
    // The grid still holds the last case, three yellow rows.
    EXPECT_EQ(grid.item(1, 1)->text().toStdString(), "Yellow");
    grid.CellClick(1, 1);
    EXPECT_FALSE(editor.isHidden());
    EXPECT_EQ(editor.SelectedColor(), 0x00FFFFu);
    editor.ChooseItem(11); // Red ends the edit
    EXPECT_TRUE(editor.isHidden());
    EXPECT_EQ(grid.item(1, 1)->text().toStdString(), "Red");
    std::vector<Color> colours;
    // The 2 is the last row wanted, so three colours come back.
    grid.GetColors(colours, 2);
    EXPECT_EQ(colours, (std::vector<Color>{0x00FFFF, 0x0000FF, 0x00FFFF}));

    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Zeile=2");
    // Column 0 holds no colour to edit, and a click there reports the row in a message.
    grid.CellClick(2, 0);
}
