/*
 * Tests colour selection on two levels: the ColorChoice model alone, and the widgets
 * TColorComboBox and TFarbAUswahl. The widget tests call ChooseItem and CellClick directly in
 * place of mouse input, and ScriptedDialogs answers the dialogs that these calls open. In the grid
 * test one combo box serves as the editor of the colour cells: a click on such a cell opens it
 * with the cell's colour, and choosing an item writes the colour back and hides it.
 */
#include "planviews/colour_choice.h"
#include "planviews/colour_controls.h"

#include "support/scripted_dialogs.h"

#include <QColorDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace korva;
using namespace testing_support;

namespace {

// A desktop whose window text is black and whose window is white.
Color blackTextDesktop(Color c)
{
    switch (c) {
    case 0xFF000008: return 0x000000;
    case 0xFF000005: return 0xFFFFFF;
    case 0xFF00000F: return 0xF0F0F0;
    }
    return c;
}

} // namespace

TEST(ColorChoice, AColourSelectsTheItemOfItsValue)
{
    struct Case {
        bool pseudo;
        Color color;
        int index;
    } cases[] = {
        {false, 0x000000, 0},  // Black
        {true, 0x000000, 22},  // WindowText is black here and searched first
        {false, 0x0000FF, 11}, // Red
        {false, 0x123456, 23}, // no standard colour: "Weitere ..."
        {true, 0x123456, 26},
        {true, TeacherPseudoColor, 25},
        {true, ClassPseudoColor, 24},
        {true, SubjectPseudoColor, 23},
        {false, 0xFF000008, 0}, // window text resolves to black
    };
    for (const Case& c : cases) {
        ColorChoice choice;
        // This has to come before the selection, since switching afterwards would set the index to
        // -1.
        choice.SetWithPseudoColors(c.pseudo);
        choice.SetSelectedColor(c.color, blackTextDesktop);
        EXPECT_EQ(choice.SelectedIndex(), c.index) << std::hex << c.color << " pseudo " << c.pseudo;
        EXPECT_EQ(choice.SelectedColor(), c.color);
    }
}

TEST(ColorChoice, ItemsBeyondTheStandardColoursCountFromTheEnd)
{
    struct Case {
        bool pseudo;
        int index;
        bool known;
        Color color;
        std::string name;
    } cases[] = {
        {false, 23, true, 0x123456, "    Weitere ..."},
        {false, 24, false, 0, ""},
        {true, 23, true, SubjectPseudoColor, "    Fachfarbe"},
        {true, 25, true, TeacherPseudoColor, "    Lehrerfarbe"},
        {true, 26, true, 0x123456, "    Weitere ..."},
        {true, 11, true, 0x0000FF, "Red"},
    };
    for (const Case& c : cases) {
        ColorChoice choice;
        choice.SetWithPseudoColors(c.pseudo);
        choice.SetSelectedColor(0x123456, blackTextDesktop);
        // Both outputs start empty in each case, so a result of the case before cannot pass for
        // this one.
        Color color = 0;
        std::string name;
        EXPECT_EQ(choice.GetItemColor(c.index, color, name), c.known) << c.index;
        EXPECT_EQ(color, c.color) << c.index;
        EXPECT_EQ(name, c.name) << c.index;
    }
    ColorChoice choice;
    choice.SetSelectedColor(0, blackTextDesktop);
    choice.SetWithPseudoColors(true);
    EXPECT_EQ(choice.SelectedIndex(), -1) << "switching the pseudo colours selects nothing";
}

TEST(ColorChoice, ShortNamesComeFromTheColourNameTable)
{
    struct Case {
        Color color;
        std::string name;
    } cases[] = {{0x0000FF, "Red"}, {0x808080, "Gray"}, {0xFF00000F, "BtnFace"}, {0xF0CAA6, "SkyBlue"},
                 {0x123456, "$00123456"}, {ClassPseudoColor, "$04000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(ColorToShortName(c.color), c.name);
}

TEST(ColourControls, TheLastItemAsksTheColourDialogAndCancelKeepsTheColour)
{
    TColorComboBox box;
    // Items 0 to 22 are the standard colours and item 23 is the one that opens the dialog.
    EXPECT_EQ(box.count(), 24);
    EXPECT_EQ(box.PictureWidth(), 20);
    box.SetPictureWidth(-5);
    EXPECT_EQ(box.PictureWidth(), 20);
    box.ChooseItem(11);
    EXPECT_EQ(box.SelectedColor(), 0x0000FFu);
    {
        // The block ends this script before the next one, with a different answer to the same
        // dialog, is set up.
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
    // Color holds red in its lowest byte, so red 0x12, green 0x34 and blue 0x56 give 0x563412.
    EXPECT_EQ(box.SelectedColor(), 0x563412u);
    EXPECT_EQ(box.currentIndex(), box.count() - 1);
    box.SetMitFachFarbe(true);
    // The three pseudo colours raise the count from 24 to 27, and the selection is lost just as in
    // the model.
    EXPECT_EQ(box.count(), 27);
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(ColourControls, TheColourGridHasARowPerNameAndColourAndTheEditorSetsOne)
{
    // The form is declared first so that its two children are destroyed before it; a Qt parent
    // deletes the children it still has, which must not happen to objects on the stack.
    QWidget form;
    TColorComboBox editor(&form);
    TFarbAUswahl grid(&form);
    struct Case {
        // The expected row count is the smallest of names, colours and 30. The last case leaves
        // the three rows that the clicks below work on.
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
    EXPECT_EQ(grid.item(1, 1)->text().toStdString(), "Yellow");
    grid.CellClick(1, 1);
    // The form is never shown, so isVisible would be false in any case; isHidden tells whether the
    // editor itself was hidden.
    EXPECT_FALSE(editor.isHidden());
    EXPECT_EQ(editor.SelectedColor(), 0x00FFFFu);
    editor.ChooseItem(11); // Red ends the edit
    EXPECT_TRUE(editor.isHidden());
    EXPECT_EQ(grid.item(1, 1)->text().toStdString(), "Red");
    std::vector<Color> colours;
    // The second argument is the last row to read, not a count: 2 yields the three colours of rows
    // 0 to 2.
    grid.GetColors(colours, 2);
    EXPECT_EQ(colours, (std::vector<Color>{0x00FFFF, 0x0000FF, 0x00FFFF}));

    ScriptedDialogs dialogs;
    // A click in column 0 brings up a message with the row number, which the script answers with
    // Ok.
    dialogs.answer(platform::Button::Ok, "Zeile=2");
    grid.CellClick(2, 0);
}
