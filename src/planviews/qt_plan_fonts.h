#pragma once
// The display fonts of the settings as Qt fonts. The settings name Windows fonts (Arial,
// Courier New, Small Fonts); where a machine lacks one, DejaVu Sans stands in at the same size.

#include <QFont>

class QWidget;

namespace korva {

struct DisplayFont;

QFont PlanDisplayFont(const DisplayFont& font);
// For texts that line up their columns with blanks (the substitution planner's free text): a
// missing face is stood in for, at the same size, by an installed face whose glyphs measure one width.
QFont FixedPitchDisplayFont(const DisplayFont& font);

// Gives a window, and with it every child that has no font of its own, the labels' font of
// the settings ("Beschriftung in Fenstern"). Called again after that font changed, it shows the
// new one at once.
void ApplyLabelFont(QWidget& window);

} // namespace korva
