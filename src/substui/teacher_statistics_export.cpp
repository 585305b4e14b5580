/*
 * Turns day sections of the statistics file into record files, one for each calendar day of the
 * range. ExportTeacherStatistics checks the range, then builds and writes day by day; a day that
 * fails is noted in the result and the loop goes on. Building a day may load its timetable into
 * the context, because names, slots and classes are resolved against the plan valid on that date.
 * The two text functions read the result alone.
 */
#include "substui/teacher_statistics_export.h"

#include "plandata/entity_kinds.h"
#include "plandata/format_settings.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

namespace korva {

namespace {

std::string exportDateText(std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    return civil ? FormatShortDateText(civil->year, civil->month, civil->day) : std::string();
}

// Expects six digits and swaps their pairs: 050324 becomes 240305, so the file names sort by date.
std::string yymmdd(std::int32_t date)
{
    const std::string ddmmyy = FormatDdMmYy(date);
    return ddmmyy.substr(4, 2) + ddmmyy.substr(2, 2) + ddmmyy.substr(0, 2);
}

std::string teacherShortName(const tdaten2& plan, std::size_t teacher)
{
    // Index 0 and numbers past the teacher count give an empty short name instead of reading
    // outside the list.
    return teacher >= 1 && teacher <= plan.LehrerZahl && plan.Lehrer[teacher] ? plan.Lehrer[teacher]->Kuerzel.str()
                                                                               : std::string();
}

} // namespace

std::string CheckTeacherStatisticsRange(std::int32_t from, std::int32_t to)
{
    if (from <= 0 || to <= 0 || to < from)
        return kInvalidPeriodText;
    // The difference leaves out the first day, so the longest range accepted covers 367 days.
    if (to - from > kTeacherStatisticsMaxSpan)
        return kPeriodTooLongText;
    return {};
}

std::filesystem::path TeacherStatisticsFilePath(const SubstContext& ctx, std::int32_t date)
{
    return ctx.Programmordner / ("Lstat" + yymmdd(date) + ".txt");
}

bool BuildTeacherStatisticsDayText(SubstContext& ctx, const tnewinifile& statistics, std::int32_t date,
                                   std::string& text)
{
    text.clear();
    const std::size_t index = GetPlanIndexForDate(ctx, date);
    // The timetable is loaded only when the context does not hold it yet; the pointer is then
    // fetched again below, since the load supplies it.
    if (!ctx.planOf(index) && !LoadPlanTimetable(ctx, index))
        return false;
    tdaten2* plan = ctx.planOf(index);
    if (!plan)
        return false;
    std::vector<std::string> lines;
    statistics.ReadSectionValues(BuildDayFileName(ctx, index, date), lines);
    const std::string day = exportDateText(date);
    TTagesplan scratch;
    scratch.Plan = plan;
    // The extra-work parser fills a numbered entry of a day, so a scratch day with entry 1 stands
    // in; index 0 stays unused.
    scratch.Mehrarbeit.resize(2);
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string::npos)
            continue;
        const std::string value = line.substr(equals + 1);
        if (line[0] == 'A') {
            // Second and further absences of a teacher carry one "__+" per repetition.
            std::string name = line.substr(1, equals - 1);
            // The length test keeps at least one character of the name: MUE__+__+ shrinks to MUE
            // and stops there.
            while (name.size() >= 4 && name.compare(name.size() - 3, 3, "__+") == 0)
                name.erase(name.size() - 3);
            const std::uint16_t teacher = FindEntityByShortName(*plan, EntityKind::Teachers, name);
            const int reason = value.empty() ? 0 : FindAbsenceReasonByLetter(ctx, value[0]);
            std::uint32_t mask = 0;
            // The length is tested before substr(2), which throws when the text is shorter than
            // two characters. The mask itself is not exported; parsing it only weeds out lines
            // that do not read.
            if (teacher == 0 || reason <= 0 || value.size() < 2 ||
                !ParsePeriodMaskText(*plan, std::string_view(value).substr(2), mask))
                continue;
            // Both dates are the day itself, so a record never spans several days.
            text += "#A,~LK=" + teacherShortName(*plan, teacher) + ",~FG=" + value.substr(0, 1) + ",~FV=" + day +
                    ",~FB=" + day + ",~FT=1,~FM=\r\n";
        } else if (line[0] >= '1' && line[0] <= '9') {
            if (!ParseExtraWorkLine(scratch, 1, value))
                continue;
            const TMehrarbeitseintrag& m = scratch.Mehrarbeit[1];
            const std::uint32_t kind = m.Flags & 0x30u;
            // Exactly one of the two bits must be set: 0x10 gives #L+, 0x20 gives #L-, and 0x00 or
            // 0x30 gives no record.
            if (kind != 0x10u && kind != 0x20u)
                continue;
            std::string period;
            // An unresolved slot or class leaves its field empty; the record is still written.
            if (plan->isValidSlot(m.Slot)) {
                const std::size_t p = plan->SlotStunde[m.Slot];
                if (p <= kMaxStunden)
                    period = plan->Stunden[p].Name.str();
            }
            std::string klasse;
            if (m.Klasse >= 1 && m.Klasse <= plan->KlassenZahl && plan->Klassen[m.Klasse])
                klasse = plan->Klassen[m.Klasse]->Kuerzel.str();
            text += std::string("#L") + (kind == 0x10u ? "+" : "-") + ",~LK=" + teacherShortName(*plan, m.Lehrer) +
                    ",~MD=" + day + ",~MS=" + period + ",~MK=" + klasse + "\r\n";
        }
    }
    // A day without usable lines also succeeds, with an empty text, and the export then writes an
    // empty file for it.
    return true;
}

TeacherStatisticsExportResult ExportTeacherStatistics(SubstContext& ctx, const tnewinifile& statistics,
                                                      std::int32_t from, std::int32_t to)
{
    TeacherStatisticsExportResult result;
    if (!CheckTeacherStatisticsRange(from, to).empty())
        return result;
    for (std::int32_t date = from; date <= to; ++date) {
        std::string text;
        if (!BuildTeacherStatisticsDayText(ctx, statistics, date, text)) {
            result.skipped.push_back(FormatShortDayDate(date) + ": Stundenplan nicht lesbar");
            continue;
        }
        const std::filesystem::path file = TeacherStatisticsFilePath(ctx, date);
        const platform::FileResult written = platform::writeFileAtomically(file, text);
        if (written.ok) {
            ++result.written;
            result.files.push_back(file);
        } else
            result.skipped.push_back(FormatShortDayDate(date) + ": " + written.error);
    }
    return result;
}

std::string TeacherStatisticsSkippedText(const TeacherStatisticsExportResult& result)
{
    if (result.skipped.empty())
        return {};
    std::string text = "F\xFCr diese Tage wurde keine Exportdatei erzeugt:";
    for (const std::string& line : result.skipped)
        text += "\r\n" + line;
    return text;
}

std::string TeacherStatisticsReportText(const TeacherStatisticsExportResult& result)
{
    std::string text;
    if (result.files.empty()) {
        text = "Es wurde keine Exportdatei geschrieben.";
    } else {
        const auto name = [](const std::filesystem::path& f) { return SettingsTextFromPath(f.filename()); };
        const std::size_t n = result.files.size();
        text = n == 1 ? std::string("Eine Exportdatei wurde in den Ordner\r\n")
                      : std::to_string(n) + " Exportdateien wurden in den Ordner\r\n";
        // One folder can be named for the whole list because TeacherStatisticsFilePath puts each
        // file in the program folder.
        text += SettingsTextFromPath(result.files.front().parent_path()) + "\r\ngeschrieben: ";
        // A long range is named by its first and last file; a short one file by file.
        if (n <= 7) {
            for (std::size_t i = 0; i < n; ++i)
                text += (i ? ", " : "") + name(result.files[i]);
        } else {
            text += name(result.files.front()) + " bis " + name(result.files.back());
        }
        text += ".";
    }
    const std::string skipped = TeacherStatisticsSkippedText(result);
    if (!skipped.empty())
        text += "\r\n\r\n" + skipped;
    return text;
}

} // namespace korva
