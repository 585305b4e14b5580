#pragma once
// The teacher statistics export ("Export der Lehrerstatistik"): for every calendar day of a
// range, a file "Lstat" + yymmdd + ".txt" in the program folder with one record per absence of
// a teacher and one per extra or cancelled lesson, taken from the day's detail section of the
// statistics file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;

inline constexpr std::int32_t kTeacherStatisticsMaxSpan = 366; // days after the first one
inline constexpr const char* kInvalidPeriodText = "Ung\xFCltiger Zeitraum!";
inline constexpr const char* kPeriodTooLongText = "Zeitraum zu lang. \xDC" "berpr\xFC" "fen!!";

// The refusal of a range (dates of -1 or 0 are no dates); empty when it may be exported.
std::string CheckTeacherStatisticsRange(std::int32_t from, std::int32_t to);

std::filesystem::path TeacherStatisticsFilePath(const SubstContext& ctx, std::int32_t date);
// The records of one day, CR LF after each; false when the day's timetable cannot be loaded.
bool BuildTeacherStatisticsDayText(SubstContext& ctx, const tnewinifile& statistics, std::int32_t date,
                                   std::string& text);

struct TeacherStatisticsExportResult {
    std::size_t written = 0;
    // The files written, in date order.
    std::vector<std::filesystem::path> files;
    // "d.m.yy: cause" of each day without a file.
    std::vector<std::string> skipped;
};
// Writes the file of every day from `from` to `to` inclusive (weekends and holidays too).
TeacherStatisticsExportResult ExportTeacherStatistics(SubstContext& ctx, const tnewinifile& statistics,
                                                      std::int32_t from, std::int32_t to);
// The warning listing the skipped days; empty when none was skipped.
std::string TeacherStatisticsSkippedText(const TeacherStatisticsExportResult& result);
// What the export did: the folder and the files written, then the days without a file and why.
std::string TeacherStatisticsReportText(const TeacherStatisticsExportResult& result);

} // namespace korva
