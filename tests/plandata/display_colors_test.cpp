#include "plandata/display_colors.h"
#include "plandata/globals.h"
#include "plandata/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::TempDir;

namespace {

void loadFrom(const std::string& text, void (*load)(const tnewinifile&))
{
    TempDir dir;
    testing_support::writeFile(dir / "korva0.ini", text);
    const tnewinifile ini(dir / "korva0.ini");
    load(ini);
}

} // namespace

TEST(PlacementColorScale, YellowRunsFromPaleYellowOverYellowToOrange)
{
    Colors.pcSetzMoegl = colors::Yellow;
    BuildPlacementColorScale();
    // 0x00BBGGRR: red 255 throughout.
    const std::array<Color, 10> expected = {0xBEFFFF, 0xC4FFFF, 0xB4FFFF, 0x8EFFFF, 0x52FFFF,
                                            0x00FFFF, 0x00F9FF, 0x00F3FF, 0x00EDFF, 0x00E7FF};
    EXPECT_EQ(Colors.PlacementScale, expected);

    for (Color other : {colors::Aqua, colors::WindowBackground, Color{0x00FFFE}}) {
        Colors.pcSetzMoegl = other;
        BuildPlacementColorScale();
        for (Color c : Colors.PlacementScale)
            EXPECT_EQ(c, other);
    }
}

TEST(DisplayColorSettings, MissingKeysGiveTheLoadDefaultsAndThePlacementScale)
{
    Colors.pcVPanelBack2 = colors::Black;
    loadFrom("[Farben]\r\npcSetzMoegl=65535\r\nvcPfeil=255\r\n", LoadColorSettings);
    EXPECT_EQ(Colors.pcText, colors::WindowText);
    EXPECT_EQ(Colors.pcfraum1, colors::Olive);
    EXPECT_EQ(Colors.pcfraum2, colors::MoneyGreen);
    EXPECT_EQ(Colors.pcVPanelBack2, colors::Black);
    EXPECT_EQ(Colors.vcForm, colors::ButtonFace);
    EXPECT_EQ(Colors.vcPfeil, colors::Red);
    EXPECT_EQ(Colors.ubcVorschlag, colors::Aqua);
    EXPECT_EQ(Colors.PlacementScale[9], 0x00E7FFu);

    std::size_t keyed = 0;
    for (auto g : {ColorGroup::Plan, ColorGroup::MoveView, ColorGroup::SelectionWindow, ColorGroup::Overview,
                   ColorGroup::LessonQuality, ColorGroup::Pool, ColorGroup::RoomWindow}) {
        for (const ColorEntry& e : ColorGroupEntries(g))
            keyed += *e.key != 0;
    }
    EXPECT_EQ(keyed, 65u);
    EXPECT_EQ(ColorGroupEntries(ColorGroup::Plan).size(), 29u);
}

TEST(DisplayColorSettings, ResetsSetTheirGroupAndLeaveTheMarkedEntries)
{
    loadFrom("", LoadColorSettings);
    for (Color* c : {&Colors.pcAufsicht, &Colors.pcAufback, &Colors.vcPfeil, &Colors.vcRaum, &Colors.vgcmarkiert,
                     &Colors.vgczuviel, &Colors.wc2, &Colors.PoolZwang, &pcKopplung})
        *c = 0x123456;
    Colors.pcSetzMoegl = colors::Yellow;

    ResetPlanColors();
    EXPECT_EQ(Colors.pcAufsicht, colors::Green);
    EXPECT_EQ(Colors.pcAufback, colors::Silver);
    EXPECT_EQ(Colors.pcfraum1, colors::MoneyGreen);
    EXPECT_EQ(Colors.pcfraum2, colors::Olive);
    EXPECT_EQ(Colors.pcVPanelBack2, colors::Green);
    EXPECT_EQ(pcKopplung, colors::Silver);
    EXPECT_EQ(Colors.PlacementScale[0], 0xBEFFFFu);

    ResetSwapViewColors();
    EXPECT_EQ(Colors.vcPfeil, 0x123456u);
    EXPECT_EQ(Colors.vcRaum, colors::Purple);
    EXPECT_EQ(Colors.vcStufe, colors::Navy);

    ResetComparisonColors();
    EXPECT_EQ(Colors.vgcmarkiert, 0x123456u);
    EXPECT_EQ(Colors.vgczuviel, colors::Red);

    ResetWishColors();
    EXPECT_EQ(Colors.wc2, colors::Maroon);
    EXPECT_EQ(Colors.wc3, colors::Fuchsia);

    EXPECT_EQ(Colors.PoolZwang, 0x123456u);
    ResetPoolColors();
    EXPECT_EQ(Colors.PoolZwang, colors::Green);
}

TEST(DisplayFontSettings, WithoutAFontsSectionThePlanGridsGetCourierNew)
{
    CreateDisplayFonts();
    EXPECT_EQ(Fonts.plF.name, "Arial");
    EXPECT_EQ(Fonts.plF.size, 9);
    loadFrom("[Fonts]\r\nAuswahlFsize=14\r\nstatboxftyp=Verdana\r\n", LoadFontSettings);
    EXPECT_EQ(Fonts.plF.name, "Courier New");
    EXPECT_EQ(Fonts.plF.size, 9);
    EXPECT_EQ(Fonts.mplF.name, "Small Fonts");
    EXPECT_EQ(Fonts.AuswahlF.name, "Arial");
    EXPECT_EQ(Fonts.AuswahlF.size, 14);
    EXPECT_EQ(Fonts.StatBoxF.name, "Verdana");
    EXPECT_EQ(Fonts.freitextF.name, "Courier New");
    EXPECT_EQ(Fonts.freitextF.size, 10);

    TempDir dir;
    {
        tnewinifile ini(dir / "korva0.ini");
        SaveFontSettings(ini);
    }
    std::vector<std::string> keys;
    tnewinifile(dir / "korva0.ini").ReadSection("Fonts", keys);
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "StatboxFtyp"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "DynamboxFsize"), keys.end());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "freitextFtyp"), keys.end());
}

TEST(SubstitutionDisplaySettings, TextNeverTakesItsBackgroundColour)
{
    loadFrom("[Farben]\r\nEdittext=16777215\r\nEdittext2=255\r\nEditback=255\r\nPlantext=0\r\nPlanback=0\r\n"
             "Aufsichttext=12632256\r\n",
             LoadSubstitutionColorSettings);
    EXPECT_EQ(SubstColors.Edittext, colors::White);
    EXPECT_EQ(SubstColors.Edittext2, 0xFFFF00u);
    EXPECT_EQ(SubstColors.Plantext, colors::White);
    EXPECT_EQ(SubstColors.Aufsichttext, 0x3F3F3Fu);
    EXPECT_EQ(SubstColors.Kopplungsfenster, 0xD0C080u);
    EXPECT_EQ(SubstColors.PAKursleiter, 0xFF4040u);

    loadFrom("[Fonts]\r\nbeschriftungFsize=12\r\n", LoadSubstitutionFontSettings);
    EXPECT_EQ(Fonts.freitextF.name, "Courier New");
    EXPECT_EQ(Fonts.freitextF.size, 11);
    EXPECT_EQ(Fonts.beschriftungF.name, "MS Sans Serif");
    EXPECT_EQ(Fonts.beschriftungF.size, 12);

    TempDir dir;
    {
        tnewinifile ini(dir / "vertret0.ini");
        SaveSubstitutionColorSettings(ini);
        SaveSubstitutionFontSettings(ini);
    }
    const tnewinifile ini(dir / "vertret0.ini");
    EXPECT_EQ(ini.CountSectionKeys("Farben"), 25);
    EXPECT_EQ(ini.CountSectionKeys("Fonts"), 16);
    EXPECT_EQ(ini.ReadInteger("Farben", "Plantext", -1), 0xFFFFFF);
}
