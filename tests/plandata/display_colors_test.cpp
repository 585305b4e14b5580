/*
 * Checks how display colours and fonts get their values: from an ini file, from defaults where a
 * key is missing, and from the reset functions of the colour groups. The results land in the
 * shared programState(), which is not reset here, so a test loads or sets the entries it relies on
 * first. Colours are 0x00BBGGRR numbers and stand in the ini file as decimals: 255 is red, 65535
 * yellow.
 */
#include "plandata/display_colors.h"
#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::TempDir;

namespace {

// Writes the text to an ini file in a temporary folder and passes the opened file to the given
// load function. An empty text leaves all keys missing, which brings out the defaults.
void loadFrom(const std::string& text, void (*load)(const tnewinifile&))
{
    TempDir dir;
    testing_support::writeFile(dir / "korva0.ini", text);
    const tnewinifile ini(dir / "korva0.ini");
    load(ini);
}

} // namespace

// Ten steps with pure yellow at index 5. Before it the blue part makes the colour paler; after it
// the green part falls by 6 per step, from 0xFF to 0xE7, which leads to orange.
TEST(PlacementColorScale, YellowRunsFromPaleYellowOverYellowToOrange)
{
    programState().Colors.pcSetzMoegl = colors::Yellow;
    BuildPlacementColorScale();
    // 0x00BBGGRR: red 255 throughout.
    const std::array<Color, 10> expected = {0xBEFFFF, 0xC4FFFF, 0xB4FFFF, 0x8EFFFF, 0x52FFFF,
                                            0x00FFFF, 0x00F9FF, 0x00F3FF, 0x00EDFF, 0x00E7FF};
    EXPECT_EQ(programState().Colors.PlacementScale, expected);

    // Just the exact yellow is spread into a scale. The other colours fill all ten places
    // unchanged, even 0x00FFFE, which is one step of red away from yellow.
    for (Color other : {colors::Aqua, colors::WindowBackground, Color{0x00FFFE}}) {
        programState().Colors.pcSetzMoegl = other;
        BuildPlacementColorScale();
        for (Color c : programState().Colors.PlacementScale)
            EXPECT_EQ(c, other);
    }
}

TEST(DisplayColorSettings, MissingKeysGiveTheLoadDefaultsAndThePlacementScale)
{
    programState().Colors.pcVPanelBack2 = colors::Black;
    loadFrom("[Farben]\r\npcSetzMoegl=65535\r\nvcPfeil=255\r\n", LoadColorSettings);
    EXPECT_EQ(programState().Colors.pcText, colors::WindowText);
    EXPECT_EQ(programState().Colors.pcfraum1, colors::Olive);
    EXPECT_EQ(programState().Colors.pcfraum2, colors::MoneyGreen);
    EXPECT_EQ(programState().Colors.pcVPanelBack2, colors::Black);
    EXPECT_EQ(programState().Colors.vcForm, colors::ButtonFace);
    EXPECT_EQ(programState().Colors.vcPfeil, colors::Red);
    EXPECT_EQ(programState().Colors.ubcVorschlag, colors::Aqua);
    // Loading also builds the scale: pcSetzMoegl is read as yellow, so the last place holds the
    // orange end.
    EXPECT_EQ(programState().Colors.PlacementScale[9], 0x00E7FFu);

    std::size_t keyed = 0;
    for (auto g : {ColorGroup::Plan, ColorGroup::MoveView, ColorGroup::SelectionWindow, ColorGroup::Overview,
                   ColorGroup::LessonQuality, ColorGroup::Pool, ColorGroup::RoomWindow}) {
        // *e.key is the first character of the key, so an entry with an empty key adds 0 to the
        // count.
        for (const ColorEntry& e : ColorGroupEntries(g))
            keyed += *e.key != 0;
    }
    EXPECT_EQ(keyed, 65u);
    EXPECT_EQ(ColorGroupEntries(ColorGroup::Plan).size(), 29u);
}

TEST(DisplayColorSettings, ResetsSetTheirGroupAndLeaveTheMarkedEntries)
{
    loadFrom("", LoadColorSettings);
    // Marks the entries with a colour that no expectation below uses as a reset value. An entry
    // still holding 0x123456 after a reset was left alone by it.
    for (Color* c : {&programState().Colors.pcAufsicht, &programState().Colors.pcAufback, &programState().Colors.vcPfeil, &programState().Colors.vcRaum, &programState().Colors.vgcmarkiert,
                     &programState().Colors.vgczuviel, &programState().Colors.wc2, &programState().Colors.PoolZwang, &programState().pcKopplung})
        *c = 0x123456;
    programState().Colors.pcSetzMoegl = colors::Yellow;

    ResetPlanColors();
    EXPECT_EQ(programState().Colors.pcAufsicht, colors::Green);
    EXPECT_EQ(programState().Colors.pcAufback, colors::Silver);
    // The reset gives pcfraum1 and pcfraum2 the two colours in the opposite order from the load
    // defaults, so loading an empty file and resetting are not interchangeable.
    EXPECT_EQ(programState().Colors.pcfraum1, colors::MoneyGreen);
    EXPECT_EQ(programState().Colors.pcfraum2, colors::Olive);
    EXPECT_EQ(programState().Colors.pcVPanelBack2, colors::Green);
    EXPECT_EQ(programState().pcKopplung, colors::Silver);
    EXPECT_EQ(programState().Colors.PlacementScale[0], 0xBEFFFFu);

    ResetSwapViewColors();
    EXPECT_EQ(programState().Colors.vcPfeil, 0x123456u);
    EXPECT_EQ(programState().Colors.vcRaum, colors::Purple);
    EXPECT_EQ(programState().Colors.vcStufe, colors::Navy);

    ResetComparisonColors();
    EXPECT_EQ(programState().Colors.vgcmarkiert, 0x123456u);
    EXPECT_EQ(programState().Colors.vgczuviel, colors::Red);

    ResetWishColors();
    EXPECT_EQ(programState().Colors.wc2, colors::Maroon);
    EXPECT_EQ(programState().Colors.wc3, colors::Fuchsia);

    // Still the marker after four resets of other groups: the pool colours change with their own
    // reset.
    EXPECT_EQ(programState().Colors.PoolZwang, 0x123456u);
    ResetPoolColors();
    EXPECT_EQ(programState().Colors.PoolZwang, colors::Green);
}

// The plan font has two defaults: CreateDisplayFonts sets Arial, and loading without a key for it
// replaces that with Courier New at the same size.
TEST(DisplayFontSettings, WithoutAFontsSectionThePlanGridsGetCourierNew)
{
    CreateDisplayFonts();
    EXPECT_EQ(programState().Fonts.plF.name, "Arial");
    EXPECT_EQ(programState().Fonts.plF.size, 9);
    // The key is written in lower case here but saved as StatboxFtyp, so reading has to ignore
    // case.
    loadFrom("[Fonts]\r\nAuswahlFsize=14\r\nstatboxftyp=Verdana\r\n", LoadFontSettings);
    EXPECT_EQ(programState().Fonts.plF.name, "Courier New");
    EXPECT_EQ(programState().Fonts.plF.size, 9);
    EXPECT_EQ(programState().Fonts.mplF.name, "Small Fonts");
    EXPECT_EQ(programState().Fonts.AuswahlF.name, "Arial");
    EXPECT_EQ(programState().Fonts.AuswahlF.size, 14);
    EXPECT_EQ(programState().Fonts.StatBoxF.name, "Verdana");
    EXPECT_EQ(programState().Fonts.freitextF.name, "Courier New");
    EXPECT_EQ(programState().Fonts.freitextF.size, 10);

    TempDir dir;
    {
        // The inner block ends the life of this object before the file is opened again for
        // reading.
        tnewinifile ini(dir / "korva0.ini");
        SaveFontSettings(ini);
    }
    std::vector<std::string> keys;
    tnewinifile(dir / "korva0.ini").ReadSection("Fonts", keys);
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "StatboxFtyp"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "DynamboxFsize"), keys.end());
    // freitextF gets a value on loading, but its name is not among the keys written here.
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "freitextFtyp"), keys.end());
}

// A text colour equal to its background is replaced by its complement, 0xFFFFFF minus the colour.
// Edittext2 is 0x0000FF on the same Editback and becomes 0xFFFF00; Plantext 0 on Planback 0
// becomes white. Edittext differs from its background and is kept.
TEST(SubstitutionDisplaySettings, TextNeverTakesItsBackgroundColour)
{
    loadFrom("[Farben]\r\nEdittext=16777215\r\nEdittext2=255\r\nEditback=255\r\nPlantext=0\r\nPlanback=0\r\n"
             "Aufsichttext=12632256\r\n",
             LoadSubstitutionColorSettings);
    EXPECT_EQ(programState().SubstColors.Edittext, colors::White);
    EXPECT_EQ(programState().SubstColors.Edittext2, 0xFFFF00u);
    EXPECT_EQ(programState().SubstColors.Plantext, colors::White);
    // 12632256 is 0xC0C0C0. No background is given for it in the file, so the comparison also
    // covers a background that comes from the defaults.
    EXPECT_EQ(programState().SubstColors.Aufsichttext, 0x3F3F3Fu);
    EXPECT_EQ(programState().SubstColors.Kopplungsfenster, 0xD0C080u);
    EXPECT_EQ(programState().SubstColors.PAKursleiter, 0xFF4040u);

    loadFrom("[Fonts]\r\nbeschriftungFsize=12\r\n", LoadSubstitutionFontSettings);
    EXPECT_EQ(programState().Fonts.freitextF.name, "Courier New");
    // This loader gives freitextF size 11, whereas LoadFontSettings gives it 10.
    EXPECT_EQ(programState().Fonts.freitextF.size, 11);
    EXPECT_EQ(programState().Fonts.beschriftungF.name, "MS Sans Serif");
    EXPECT_EQ(programState().Fonts.beschriftungF.size, 12);

    TempDir dir;
    {
        tnewinifile ini(dir / "vertret0.ini");
        SaveSubstitutionColorSettings(ini);
        SaveSubstitutionFontSettings(ini);
    }
    const tnewinifile ini(dir / "vertret0.ini");
    EXPECT_EQ(ini.CountSectionKeys("Farben"), 25);
    EXPECT_EQ(ini.CountSectionKeys("Fonts"), 16);
    // The replaced colour is what gets saved: white, not the 0 that was loaded.
    EXPECT_EQ(ini.ReadInteger("Farben", "Plantext", -1), 0xFFFFFF);
}
