#include "planviews/qt_plan_fonts.h"

#include "plandata/display_colors.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>

namespace korva {

namespace {

// Qt's fixedPitch flag is not what the planner sees: some monospace faces report false. A face
// counts when it is really there and its letters, blanks and digits all measure one width.
bool MeasuresFixedPitch(const QString& family)
{
    const QFont font(family, 12);
    if (QFontInfo(font).family() != family)
        return false;
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('i'));
    for (const QChar c : QStringLiteral("Wm .1|\u00c4"))
        if (metrics.horizontalAdvance(c) != width)
            return false;
    return width > 0;
}

QString FixedPitchFamily()
{
    static const QString family = [] {
        QStringList candidates{QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                               QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                               QStringLiteral("Noto Sans Mono"), QStringLiteral("Noto Mono")};
        candidates += QFontDatabase::families();
        for (const QString& candidate : candidates)
            if (MeasuresFixedPitch(candidate))
                return candidate;
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

} // namespace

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
    if (font.name.empty() || !QFontDatabase::hasFamily(result.family()))
        result.setFamily(FixedPitchFamily());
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
