#include "planviews/qt_plan_fonts.h"

#include "plandata/display_colors.h"
#include "platform/qt_colors.h"

#include <QFontDatabase>

namespace korva {

QFont PlanDisplayFont(const DisplayFont& font)
{
    QFont result = platform::toQFont(font.name, font.size);
    if (font.name.empty() || !QFontDatabase::hasFamily(result.family()))
        result.setFamily(QStringLiteral("DejaVu Sans"));
    return result;
}

} // namespace korva
