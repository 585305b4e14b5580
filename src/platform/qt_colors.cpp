#include "platform/qt_colors.h"

#include "platform/qt_text.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {
namespace {

struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The Windows system colour numbers, in their order, by the palette role closest to each.
SystemColor systemColor(unsigned index)
{
    constexpr auto A = QPalette::Active;
    constexpr auto I = QPalette::Inactive;
    constexpr auto D = QPalette::Disabled;
    static const SystemColor table[] = {
        {A, QPalette::Button},          // 0 scroll bar
        {A, QPalette::Window},          // 1 desktop
        {A, QPalette::Highlight},       // 2 active caption
        {I, QPalette::Highlight},       // 3 inactive caption
        {A, QPalette::Window},          // 4 menu
        {A, QPalette::Base},            // 5 window background
        {A, QPalette::Shadow},          // 6 window frame
        {A, QPalette::WindowText},      // 7 menu text
        {A, QPalette::Text},            // 8 window text
        {A, QPalette::HighlightedText}, // 9 caption text
        {A, QPalette::Window},          // 10 active border
        {I, QPalette::Window},          // 11 inactive border
        {A, QPalette::Dark},            // 12 application workspace
        {A, QPalette::Highlight},       // 13 highlight
        {A, QPalette::HighlightedText}, // 14 highlighted text
        {A, QPalette::Button},          // 15 button face
        {A, QPalette::Dark},            // 16 button shadow
        {D, QPalette::Text},            // 17 grey text
        {A, QPalette::ButtonText},      // 18 button text
        {I, QPalette::HighlightedText}, // 19 inactive caption text
        {A, QPalette::Light},           // 20 button highlight
        {A, QPalette::Shadow},          // 21 dark 3D shadow
        {A, QPalette::Midlight},        // 22 3D light
        {A, QPalette::ToolTipText},     // 23 info text
        {A, QPalette::ToolTipBase},     // 24 info background
        {A, QPalette::Window},          // 25 unused
        {A, QPalette::Link},            // 26 hot light
        {A, QPalette::Highlight},       // 27 active caption gradient
        {I, QPalette::Highlight},       // 28 inactive caption gradient
        {A, QPalette::Highlight},       // 29 menu highlight
        {A, QPalette::Window},          // 30 menu bar
    };
    return index < std::size(table) ? table[index] : SystemColor{A, QPalette::Window};
}

} // namespace

QColor toQColor(std::uint32_t color)
{
    if ((color >> 24) == 0xFF) {
        const SystemColor sc = systemColor(color & 0xFFFFFF);
        return QGuiApplication::palette().color(sc.group, sc.role);
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

std::uint32_t fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | static_cast<std::uint32_t>(rgb.green()) << 8 |
           static_cast<std::uint32_t>(rgb.blue()) << 16;
}

QFont toQFont(const std::string& name, int pointSize)
{
    QFont font(toQString(name));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

} // namespace platform
