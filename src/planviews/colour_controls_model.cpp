/*
 * Maps between items of a colour list and colour values in both directions, and turns colour
 * values into names. GetItemColor goes from index to colour and SetSelectedColor from colour to
 * index, so the order of kComboColors and the fixed item numbers in both must change together.
 * Selection compares resolved RGB values, while names are looked up by exact value.
 */
#include "planviews/colour_controls_model.h"

#include <array>
#include <cstdio>

namespace korva {

namespace {

constexpr std::array<NamedColor, 23> kComboColors{{
    {"Black", 0x000000},     {"White", 0xFFFFFF},     {"Maroon", 0x000080},  {"Green", 0x008000},
    {"Olive", 0x008080},     {"Navy", 0x800000},      {"Purple", 0x800080},  {"Teal", 0x808000},
    {"Gray", 0x808080},      {"Silver", 0xC0C0C0},    {"MedGray", 0xA4A0A0}, {"Red", 0x0000FF},
    {"Lime", 0x00FF00},      {"Yellow", 0x00FFFF},    {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},      {"Cream", 0xF0FBFF},     {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xF0CAA6},
    {"BtnFace", 0xFF00000F}, {"Window", 0xFF000005},  {"WindowText", 0xFF000008},
}};

// The colour-name table, in the order in which a value is looked up.
constexpr NamedColor kColorNames[] = {
    {"Black", 0x000000},          {"Maroon", 0x000080},        {"Green", 0x008000},
    {"Olive", 0x008080},          {"Navy", 0x800000},          {"Purple", 0x800080},
    {"Teal", 0x808000},           {"Gray", 0x808080},          {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},            {"Lime", 0x00FF00},          {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},           {"Fuchsia", 0xFF00FF},       {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},          {"MoneyGreen", 0xC0DCC0},    {"SkyBlue", 0xF0CAA6},
    {"Cream", 0xF0FBFF},          {"MedGray", 0xA4A0A0},       {"ScrollBar", 0xFF000000},
    {"Background", 0xFF000001},   {"ActiveCaption", 0xFF000002}, {"InactiveCaption", 0xFF000003},
    {"Menu", 0xFF000004},         {"Window", 0xFF000005},      {"WindowFrame", 0xFF000006},
    {"MenuText", 0xFF000007},     {"WindowText", 0xFF000008},  {"CaptionText", 0xFF000009},
    {"ActiveBorder", 0xFF00000A}, {"InactiveBorder", 0xFF00000B}, {"AppWorkSpace", 0xFF00000C},
    {"Highlight", 0xFF00000D},    {"HighlightText", 0xFF00000E}, {"BtnFace", 0xFF00000F},
    {"BtnShadow", 0xFF000010},    {"GrayText", 0xFF000011},    {"BtnText", 0xFF000012},
    {"InactiveCaptionText", 0xFF000013}, {"BtnHighlight", 0xFF000014}, {"3DDkShadow", 0xFF000015},
    {"3DLight", 0xFF000016},      {"InfoText", 0xFF000017},    {"InfoBk", 0xFF000018},
    {"None", 0x1FFFFFFF},         {"Default", 0x20000000},
};

Color rgb(Color color, const SystemColorResolver& resolve)
{
    // Without a resolver a system colour falls through to the mask, so 0xFF000005 compares as
    // 0x000005.
    if ((color & 0xFF000000u) == 0xFF000000u && resolve)
        color = resolve(color);
    return color & 0xFFFFFFu;
}

} // namespace

std::span<const NamedColor> StandardComboColors()
{
    return kComboColors;
}

std::string ColorToShortName(Color color)
{
    for (const NamedColor& c : kColorNames)
        if (c.value == color)
            return c.name;
    // Ten characters are needed: "$", eight digits and the terminator; 0x123456 gives "$00123456".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", color);
    return buffer;
}

bool ColorChoice::GetItemColor(int index, Color& color, std::string& name) const
{
    if (index >= 0 && index <= 22) {
        color = kComboColors[static_cast<std::size_t>(index)].value;
        name = kComboColors[static_cast<std::size_t>(index)].name;
        return true;
    }
    const int last = LastIndex();
    // With pseudo colours last is 26, leaving 25, 24 and 23 for them. Without, last is 23, and 22
    // to 20 were already answered by the table above, so the pseudo branches are not reached.
    if (index == last) {
        color = m_selected;
        name = "    Weitere ...";
    } else if (index == last - 1) {
        color = TeacherPseudoColor;
        name = "    Lehrerfarbe";
    } else if (index == last - 2) {
        color = ClassPseudoColor;
        name = "    Klassenfarbe";
    } else if (index == last - 3) {
        color = SubjectPseudoColor;
        name = "    Fachfarbe";
    } else {
        return false;
    }
    return true;
}

void ColorChoice::SetWithPseudoColors(bool on)
{
    m_withPseudo = on;
    // The last item moves between 23 and 26, so an old index could mean another item; m_selected
    // itself is kept.
    m_selectedIndex = -1;
}

void ColorChoice::SetSelectedColor(Color color, const SystemColorResolver& resolve)
{
    m_selected = color;
    // Must come before the RGB comparison: the mask in rgb() would reduce each pseudo colour to 0,
    // the value of Black.
    if (m_withPseudo) {
        if (color == TeacherPseudoColor) {
            m_selectedIndex = 25;
            return;
        }
        if (color == ClassPseudoColor) {
            m_selectedIndex = 24;
            return;
        }
        if (color == SubjectPseudoColor) {
            m_selectedIndex = 23;
            return;
        }
    }
    const Color wanted = rgb(color, resolve);
    // Searching downwards lets system colours win over plain ones: if Window resolves to 0xFFFFFF,
    // choosing White selects item 21, not 1.
    for (int i = m_withPseudo ? 22 : 21; i >= 0; --i) {
        if (rgb(kComboColors[static_cast<std::size_t>(i)].value, resolve) == wanted) {
            m_selectedIndex = i;
            return;
        }
    }
    // GetItemColor returns m_selected for this item, so a colour outside the table is still
    // reported exactly.
    m_selectedIndex = LastIndex();
}

} // namespace korva
