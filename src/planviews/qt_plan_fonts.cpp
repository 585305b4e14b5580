#include "planviews/qt_plan_fonts.h"

#include "plandata/display_colors.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QFontDatabase>
#include <QWidget>

namespace korva {

QFont PlanDisplayFont(const DisplayFont& font)
{
    QFont result = platform::toQFont(font.name, font.size);
    if (font.name.empty() || !QFontDatabase::hasFamily(result.family()))
        result.setFamily(QStringLiteral("DejaVu Sans"));
    return result;
}

QFont FixedPitchDisplayFont(const DisplayFont& font)
{
    QFont result = platform::toQFont(font.name, font.size);
    if (font.name.empty() || !QFontDatabase::hasFamily(result.family())) {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        result.setFamily(fixed.family());
        result.setStyleHint(QFont::TypeWriter);
        result.setFixedPitch(true);
    }
    return result;
}

void ApplyLabelFont(QWidget& window)
{
    // The name as stored, without a stand-in: Qt's own font matching picks the nearest face. A
    // name or size the settings lack (not read yet) leaves the window's own one in place.
    const DisplayFont& label = programState().Fonts.beschriftungF;
    QFont font = window.font();
    if (!label.name.empty())
        font.setFamily(platform::toQString(label.name));
    if (label.size > 0)
        font.setPointSize(label.size);
    window.setFont(font);
}

} // namespace korva
