/*
 * Checks how ColorChoice turns a colour into a list index and an index back into a colour and
 * name, and how colours get their short names. The system colours come from a function handed to
 * SetSelectedColor, so the results do not depend on the machine's desktop. Pseudo colours have to
 * be switched on before a colour is selected, because the switch drops the selection.
 */
#include "planviews/colour_controls_model.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korva;

namespace {

// A desktop whose window text is black and whose window is white.
Color blackTextDesktop(Color c)
{
    // Only these three codes are resolved; a plain colour such as 0x0000FF comes back unchanged.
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
        choice.SetWithPseudoColors(c.pseudo);
        choice.SetSelectedColor(c.color, blackTextDesktop);
        EXPECT_EQ(choice.SelectedIndex(), c.index) << std::hex << c.color << " pseudo " << c.pseudo;
        // The colour is kept as given, not as resolved: 0xFF000008 selects item 0 but is still
        // returned as 0xFF000008.
        EXPECT_EQ(choice.SelectedColor(), c.color);
    }
}

TEST(ColorChoice, ItemsBeyondTheStandardColoursCountFromTheEnd)
{
    // Without pseudo colours the list ends at item 23; with them items 23 to 25 are the pseudo
    // colours and "Weitere ..." moves to 26.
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
    // A colour without a name becomes a dollar sign and its value as eight hex digits, padded with
    // zeros.
    struct Case {
        Color color;
        std::string name;
    } cases[] = {{0x0000FF, "Red"}, {0x808080, "Gray"}, {0xFF00000F, "BtnFace"}, {0xF0CAA6, "SkyBlue"},
                 {0x123456, "$00123456"}, {ClassPseudoColor, "$04000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(ColorToShortName(c.color), c.name);
}
