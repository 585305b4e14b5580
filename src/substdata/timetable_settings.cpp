/*
 * Moves the timetable table, the sixteen teaching phases and the school year between the context
 * and ini sections. The same private writers serve two targets: the settings file gets file names
 * relative to the program folder, while the list file is built as text in memory with the names as
 * stored. Both are read through ReadPlanListSections, which finishes with the phases. Phase days
 * are dates in the text but positions counted from Phasenbeginn in memory, so that date must be
 * set before phases are read or written.
 */
#include "substdata/timetable_settings.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace korva {
namespace {

constexpr const char* kPlans = "Stundenplaene";
constexpr const char* kPhases = "Unterrichtsphasen";
constexpr const char* kYear = "Schuljahr";
constexpr std::size_t kListedPlans = 32; // plan digits "0".."v"

std::string digit(std::size_t i) { return std::string(1, EncodePlanDigit(static_cast<int>(i))); }

// The first day of the phases has position 1, not 0: with Phasenbeginn 1000 the date 1004 gives 5.
// GetDatePhases counts the same way, and both must change together.
std::size_t phaseIndex(const TSchuljahr& year, std::int32_t date)
{
    return static_cast<std::uint16_t>(date - year.Phasenbeginn + 1);
}

std::string baseFolder(const SubstContext& ctx)
{
    std::string base = ctx.Programmordner.string();
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base;
}

void writePlanSections(SubstContext& ctx, tnewinifile& ini, bool relativeNames)
{
    // Bit i stands for plan i, so plans 0 and 2 active give 5. The mask has 32 bits, hence the
    // limit kListedPlans. It is computed anew from Aktiv, and ctx.AktivePlaene changes even when
    // only a text is being built.
    std::uint32_t active = 0;
    for (std::size_t i = 0; i < kListedPlans && i < ctx.Stundenplaene.size(); ++i)
        if (ctx.Stundenplaene[i].Aktiv)
            active |= 1u << i;
    ctx.AktivePlaene = active;
    ini.WriteInteger(kPlans, "Aktuelle", static_cast<std::int32_t>(active));
    for (std::size_t i = 0; i < kListedPlans && i < ctx.Stundenplaene.size(); ++i) {
        const tstundenplaninfo& t = ctx.Stundenplaene[i];
        const std::string d = digit(i);
        // An entry without a file name loses all three keys; otherwise an ini that held a longer
        // list before would bring the old timetable back on the next read.
        if (t.Dateiname.empty()) {
            ini.DeleteKey(kPlans, d);
            ini.DeleteKey(kPlans, "von" + d);
            ini.DeleteKey(kPlans, "bis" + d);
            continue;
        }
        ini.WriteString(kPlans, d, relativeNames ? MakeRelativePath(t.Dateiname, baseFolder(ctx)) : t.Dateiname);
        ini.WriteInteger(kPlans, "von" + d, t.Von);
        ini.WriteInteger(kPlans, "bis" + d, t.Bis);
    }
}

void writePhaseSection(const SubstContext& ctx, tnewinifile& ini)
{
    for (std::size_t n = 0; n < 16; ++n) {
        const std::string key = "Phase" + std::to_string(n);
        const std::string text = FormatPhaseDaysText(nullptr, ctx.Schuljahr, ctx.Schuljahr.Phasentage[n]);
        // "@" is also the default that readPhaseSection uses for a missing key, so deleting the
        // key keeps the meaning.
        if (text == "@")
            ini.DeleteKey(kPhases, key);
        else
            ini.WriteString(kPhases, key, text);
    }
}

void readPhaseSection(SubstContext& ctx, const tnewinifile& ini)
{
    for (std::size_t n = 0; n < 16; ++n)
        ParsePhaseDaysText(ctx.Schuljahr, ini.ReadString(kPhases, "Phase" + std::to_string(n), "@"),
                           ctx.Schuljahr.Phasentage[n]);
}

} // namespace

void ReadPlanListSections(SubstContext& ctx, const tnewinifile& ini, bool expandNames)
{
    const std::uint32_t active = static_cast<std::uint32_t>(ini.ReadInteger(kPlans, "Aktuelle", 0));
    ctx.AktivePlaene = active;
    for (std::size_t i = 0; i < kListedPlans && i < ctx.Stundenplaene.size(); ++i) {
        tstundenplaninfo& t = ctx.Stundenplaene[i];
        const std::string d = digit(i);
        std::string file = ini.ReadString(kPlans, d, "");
        if (expandNames && !file.empty() && fs::path(file).is_relative())
            file = (ctx.Programmordner / file).lexically_normal().string();
        // Only name, flag and period are replaced. A Plan already loaded in this slot stays in
        // memory, even if the name now points to another file.
        t.Dateiname = file;
        t.Aktiv = (active >> i & 1u) ? 1 : 0;
        t.Von = ini.ReadInteger(kPlans, "von" + d, 0);
        t.Bis = ini.ReadInteger(kPlans, "bis" + d, kOpenEnd);
    }
    readPhaseSection(ctx, ini);
}

void LoadPlanListFromSettings(SubstContext& ctx)
{
    if (ctx.VertretIni)
        ReadPlanListSections(ctx, *ctx.VertretIni, true);
}

void SavePlanListToSettings(SubstContext& ctx)
{
    if (ctx.Sandkastenmodus || !ctx.VertretIni)
        return;
    writePlanSections(ctx, *ctx.VertretIni, true);
    // The phases are days of the timetables' period: written with the list, always together.
    SaveTeachingPhases(ctx);
}

std::string BuildPlanInfoText(SubstContext& ctx)
{
    // No file name: the object only collects the lines.
    auto ini = tnewinifile::CreateEmpty({});
    writePlanSections(ctx, *ini, false);
    writePhaseSection(ctx, *ini);
    std::string text;
    for (const std::string& line : ini->lines())
        text += line + "\r\n";
    return text;
}

bool SavePlanInfoFile(SubstContext& ctx)
{
    // Having no right to write counts as success, so false means that a write was tried and
    // failed.
    if (!ctx.MayWriteSharedData())
        return true;
    const std::string text = BuildPlanInfoText(ctx);
    bool ok = true;
    auto write = [&](const fs::path& file) {
        const platform::FileResult result = platform::writeFileAtomically(file, text);
        if (!result) {
            // Other workstations and the timetable planner read this list; a stale one must not
            // go unnoticed.
            ShowWarning("Die Stundenplanliste " + file.string() + " konnte nicht geschrieben werden:\r\n" +
                        result.error);
            ok = false;
        }
    };
    write(ctx.Optionen.vtpfad / kPlanInfoFileName);
    if (ctx.Optionen.Mitsicherung && !ctx.Sandkastenmodus)
        write(ctx.Optionen.vtpfadsic / kPlanInfoFileName);
    return ok;
}

bool ReadPlanInfoFile(SubstContext& ctx, const fs::path& file)
{
    // With the error code, a failing file query gives false instead of an exception. Both checks
    // come before the sections are read, so a refused file leaves the table and the phases as they
    // were.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    tnewinifile ini(file);
    if (!ini.wholeTextError().empty())
        return false;
    ReadPlanListSections(ctx, ini, false);
    return true;
}

void LoadSchoolYear(SubstContext& ctx)
{
    TSchuljahr& year = ctx.Schuljahr;
    if (ctx.VertretIni) {
        const tnewinifile& ini = *ctx.VertretIni;
        year.von = ini.ReadInteger(kYear, "von", 0);
        year.bis = ini.ReadInteger(kYear, "bis", kOpenEnd);
        // An end before the start is replaced by 180 days after the start or today, whichever is
        // later: start 1000 and today 1100 give 1280.
        if (year.bis < year.von)
            year.bis = std::max(year.von, ctx.Tagesdatum()) + 180;
        for (std::size_t d = 1; d <= 31; ++d) {
            year.Fvon[d] = ini.ReadInteger(kYear, "Fvon" + digit(d), 0);
            year.Fbis[d] = ini.ReadInteger(kYear, "Fbis" + digit(d), kOpenEnd);
        }
    }
    // Must follow the reads, because the school days are derived from von, bis and the holiday
    // ranges.
    BuildHolidaySet(year);
}

void SaveSchoolYear(SubstContext& ctx)
{
    if (ctx.Sandkastenmodus || !ctx.VertretIni)
        return;
    tnewinifile& ini = *ctx.VertretIni;
    const TSchuljahr& year = ctx.Schuljahr;
    ini.WriteInteger(kYear, "von", year.von);
    ini.WriteInteger(kYear, "bis", year.bis);
    // Usable ranges move up without gaps: if only slots 1 and 4 hold one, they are written as 1
    // and 2 and the keys of 3 to 31 are deleted. The year in memory keeps its slots.
    std::size_t written = 0;
    for (std::size_t d = 1; d <= 31; ++d) {
        const std::int32_t from = year.Fvon[d], to = year.Fbis[d];
        if (from <= 0 || to == kOpenEnd || to < from || static_cast<std::int64_t>(to) - from >= 2048)
            continue;
        ++written;
        ini.WriteInteger(kYear, "Fvon" + digit(written), from);
        ini.WriteInteger(kYear, "Fbis" + digit(written), to);
    }
    for (std::size_t d = written + 1; d <= 31; ++d) {
        ini.DeleteKey(kYear, "Fvon" + digit(d));
        ini.DeleteKey(kYear, "Fbis" + digit(d));
    }
}

void LoadTeachingPhases(SubstContext& ctx)
{
    if (ctx.VertretIni)
        readPhaseSection(ctx, *ctx.VertretIni);
}

void SaveTeachingPhases(SubstContext& ctx)
{
    if (!ctx.Sandkastenmodus && ctx.VertretIni)
        writePhaseSection(ctx, *ctx.VertretIni);
}

std::string FormatPhaseDaysText(const tdaten2* plan, const TSchuljahr& year, const TAuswahlMenge& days)
{
    // Sorts the days of the phase period into members and non-members. Weekdays the plan does not
    // have go into neither list, so they cannot keep a set from counting as full.
    std::vector<std::int32_t> in, out;
    for (std::int32_t d = year.Phasenbeginn; d <= year.Phasenende && d - year.Phasenbeginn < 2048; ++d) {
        if (plan && DayOfWeek(d) > plan->TageZahl)
            continue;
        (IsSetMember(phaseIndex(year, d), days) ? in : out).push_back(d);
    }
    if (out.empty())
        return "@";
    std::string text;
    const std::size_t n = in.size() + out.size();
    // The shorter list is written. Of 200 days, 60 members are listed directly, since 200 >= 120;
    // with 150 members 200 >= 300 fails, and the 50 missing days follow "@@-|". No member at all
    // gives an empty text, which ParsePhaseDaysText reads as no day.
    const bool listIn = n >= 2 * in.size();
    if (!listIn)
        text = "@@-|";
    for (std::int32_t d : listIn ? in : out)
        text += FormatDdMmYy(d) + "|";
    return text;
}

void ParsePhaseDaysText(const TSchuljahr& year, std::string_view text, TAuswahlMenge& days)
{
    if (text == "@") {
        FillSet(days);
        return;
    }
    ClearSet(days);
    bool removing = false;
    const auto base = DecodeDayNumber(year.Phasenbeginn);
    std::size_t pos = 0;
    for (;;) {
        // A token counts only with its closing bar; text after the last bar is ignored.
        const std::size_t bar = text.find('|', pos);
        if (bar == std::string_view::npos)
            break;
        const std::string_view token = text.substr(pos, bar - pos);
        pos = bar + 1;
        if (token == "@@-") {
            // The set is filled afresh, so days listed before this token lose their effect and
            // later ones are taken out.
            FillSet(days);
            removing = true;
            continue;
        }
        auto number = [&](std::size_t from) -> int {
            // A missing part gives 0, a part that is no number gives -1. Year 0 therefore asks for
            // the year to be worked out below, whereas -1 drops the token.
            if (token.size() < from + 2)
                return 0;
            const auto value = TryParseInteger(token.substr(from, 2));
            return value && *value >= 0 ? *value : -1;
        };
        const int day = number(0), month = number(2), yy = number(4);
        if (day < 1 || day > 31 || month < 1 || month > 12 || yy < 0)
            continue;
        std::optional<std::int32_t> date;
        if (yy > 0) {
            date = EncodeDayNumber(2000 + yy, month, day);
        } else if (base) {
            // Without a year, the first such date on or after Phasenbeginn is meant: if that is 1
            // August 2024, "0503" is tried as 5 March 2024 and then becomes 5 March 2025.
            date = EncodeDayNumber(base->year, month, day);
            if (date && *date < year.Phasenbeginn)
                date = EncodeDayNumber(base->year + 1, month, day);
        }
        if (!date)
            continue;
        // Counts from 1 like phaseIndex. Dates before Phasenbeginn or beyond position 2015 are
        // dropped, which also keeps a negative number out of the cast below.
        const std::int64_t index = static_cast<std::int64_t>(*date) - year.Phasenbeginn + 1;
        if (index < 1 || index > 2015)
            continue;
        AssignSetMember(static_cast<std::size_t>(index), days, !removing);
    }
}

} // namespace korva
