#pragma once
// The display fonts of the settings as Qt fonts. The settings name Windows fonts (Arial,
// Courier New, Small Fonts); where a machine lacks one, DejaVu Sans stands in at the same size.

#include <QFont>

namespace korva {

struct DisplayFont;

QFont PlanDisplayFont(const DisplayFont& font);

} // namespace korva
