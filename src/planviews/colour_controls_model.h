#pragma once
// The colours of the colour combo box: 23 standard colours, optionally the three pseudo
// colours of printed entries (subject, class, teacher colour), and a last item "Weitere ..."
// standing for any other colour; which item a colour selects; and the short colour names the
// colour grid shows.

#include "plandata/display_colors.h"

#include <functional>
#include <span>
#include <string>

namespace korva {

inline constexpr Color SubjectPseudoColor = 0x1000000;
inline constexpr Color ClassPseudoColor = 0x4000000;
inline constexpr Color TeacherPseudoColor = 0x8000000;

struct NamedColor {
    const char* name;
    Color value;
};

// Items 0..22 of the combo box.
std::span<const NamedColor> StandardComboColors();

// The colour's name in the colour-name table without "cl" ("Red", "BtnFace"); a colour without
// a name as "$" and eight hexadecimal digits.
std::string ColorToShortName(Color color);

// Turns a system colour (high byte 0xFF) into its current RGB value; other values unchanged.
using SystemColorResolver = std::function<Color(Color)>;

class ColorChoice {
public:
    int ItemCount() const { return 23 + (m_withPseudo ? 3 : 0) + 1; }
    int LastIndex() const { return ItemCount() - 1; }

    // Standard colours by index, the others counted from the end. False for an index that
    // is neither (colour and name then unchanged).
    bool GetItemColor(int index, Color& color, std::string& name) const;

    bool WithPseudoColors() const { return m_withPseudo; }
    // Refills the items: none is selected afterwards.
    void SetWithPseudoColors(bool on);

    Color SelectedColor() const { return m_selected; }
    // Stores the colour and selects its item: a pseudo colour its own item, a standard colour
    // the highest standard item of the same RGB value ("WindowText" only with pseudo colours),
    // any other colour the last item.
    void SetSelectedColor(Color color, const SystemColorResolver& resolve);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index) { m_selectedIndex = index; }

private:
    bool m_withPseudo = false;
    Color m_selected = 0;
    int m_selectedIndex = -1;
};

} // namespace korva
