/*
 * Builds the M01 export text from the extra-hours table and writes it to the configured path, with
 * helpers for the settings and the failure message. WriteM01ExportFile is the entry point: it
 * resolves the path, passes the context's current day to the text builder and hands the finished
 * text to the atomic file writer. That day alone decides which school year's months appear.
 */
#include "substui/m01_export.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"

#include <array>

namespace korva {

namespace {

constexpr const char* kSection = "M01";

} // namespace

M01ExportSettings LoadM01Settings(const tnewinifile& settings)
{
    M01ExportSettings values;
    values.Pfad = settings.ReadString(kSection, "Pfad", "M01.txt");
    values.autosave = settings.ReadBool(kSection, "autosave", false);
    return values;
}

void SaveM01Settings(tnewinifile& settings, const M01ExportSettings& values)
{
    settings.WriteString(kSection, "Pfad", values.Pfad);
    settings.WriteBool(kSection, "autosave", values.autosave);
}

std::int32_t M01SchoolYearStart(std::int32_t today)
{
    const auto civil = DecodeDayNumber(today);
    if (!civil)
        return 0;
    // September opens a new school year, so 15 October 2024 gives 1 September 2024 while 31 August
    // 2024 still gives 1 September 2023.
    const int year = civil->month >= 9 ? civil->year : civil->year - 1;
    return EncodeDayNumber(year, 9, 1).value_or(0);
}

std::string BuildM01ExportText(const TMehrarbeitsstatistik& stat, const tdaten2* plan, std::int32_t today)
{
    // The columns of September..August; 0 where the table holds no such month.
    std::array<std::size_t, 12> columns{};
    // For a start in September 2024, i = 0 gives month 9 of 2024 and i = 4 gives (8 + 4) % 12 + 1
    // = 1 with year 2024 + 12 / 12 = 2025. If the start does not decode, the columns stay 0 and
    // the hour fields read "0".
    if (const auto start = DecodeDayNumber(M01SchoolYearStart(today))) {
        for (int i = 0; i < 12; ++i) {
            const int month = (start->month - 1 + i) % 12 + 1;
            const int year = start->year + (start->month - 1 + i) / 12;
            const std::int32_t first = EncodeDayNumber(year, month, 1).value_or(-1);
            for (std::size_t c = 1; c <= stat.MonatsZahl; ++c)
                if (stat.Monate[c] == first)
                    columns[static_cast<std::size_t>(i)] = c;
        }
    }
    std::string text = "K\xFCrzel;Name;Plusstunden;;;;;;;;;;;;Minusstunden\r\n";
    // Rows count from 1; the second bound keeps a LehrerZahl larger than the vector from reading
    // past its end.
    for (std::size_t t = 1; t <= stat.LehrerZahl && t < stat.Lehrer.size(); ++t) {
        const TStatistikLehrer& row = stat.Lehrer[t];
        const std::string shortName = row.Kuerzel.str();
        text += shortName;
        text += ';';
        if (plan) {
            const std::uint16_t teacher = FindEntityByShortName(*plan, EntityKind::Teachers, shortName);
            if (teacher != 0 && plan->Lehrer[teacher])
                text += plan->Lehrer[teacher]->Name.str();
        }
        for (const auto* values : {&row.Plus, &row.Minus})
            for (std::size_t c : columns)
                text += ";" + std::to_string(c ? (*values)[c] : 0);
        text += "\r\n";
    }
    return text;
}

std::filesystem::path M01ExportPath(const SubstContext& ctx, const M01ExportSettings& values)
{
    // An empty setting falls back to the default name. With a program folder /opt/korva,
    // "../export/M01.txt" becomes /opt/export/M01.txt; the normalising is purely textual, so the
    // file need not exist yet.
    std::filesystem::path path = PathFromSettingsText(values.Pfad.empty() ? "M01.txt" : values.Pfad);
    if (path.is_relative())
        path = ctx.Programmordner / path;
    return path.lexically_normal();
}

platform::FileResult WriteM01ExportFile(const SubstContext& ctx, const TMehrarbeitsstatistik& stat,
                                        const tdaten2* plan, const M01ExportSettings& values)
{
    return platform::writeFileAtomically(M01ExportPath(ctx, values),
                                         BuildM01ExportText(stat, plan, ctx.Tagesdatum()));
}

std::string M01ExportFailureText(const std::filesystem::path& path, const platform::FileResult& result)
{
    std::string text = "Die Exportdatei nach MARB bzw. M.01\r\n" + SettingsTextFromPath(path) +
                       "\r\nkonnte nicht geschrieben werden.";
    if (!result.error.empty())
        text += "\r\n" + result.error;
    return text;
}

} // namespace korva
