#pragma once
// The extra-work statistics table in its file "mehr.vt" (ini form): the period in section
// "Statistik", one section "Mon" + the first day of each month with a line per teacher who has
// counts there ("L" + short name = plus minus supervisions), the unpaid thresholds in section
// "unbezahlt". Lines of teachers that no loaded timetable knows are kept through every save, so
// one workstation never wipes the counts of a timetable it did not open.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct TMehrarbeitsstatistik;
struct TTagesplan;

inline constexpr int kStatisticsFileVersion = 23;
inline constexpr int kDefaultUnpaidThreshold = 3;

// Period from and to the working date, no rows, one column holding the working date's month.
void ResetStatisticsTable(const SubstContext& ctx, TMehrarbeitsstatistik& stat);
// The period of section "Statistik" and a column for every month of it (period unset: the
// working date's month). -1 when the period holds more months than the table has columns.
int LoadStatisticsMonths(const SubstContext& ctx, TMehrarbeitsstatistik& stat, const tnewinifile& file);
// Rows for the teachers of the timetable's plan with their counts of every column, and the
// timetable's map from teacher to row. Rows already in the table keep their counts (another
// timetable loaded them). Sets mean and spread of the balance per weekly hour; true when at
// least one teacher counted for them. A file in the older form is taken over (LoadOldStatistics).
bool LoadStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file, std::size_t timetable);
// A file without "Version" in section "Statistik" keeps the older form: the period and per
// teacher short name 14 numbers, the signed balance of the calendar months January to December
// and the two exam counters.
bool IsOldStatisticsForm(const tnewinifile& file);
struct OldStatistics {
    std::int32_t VonDatum = 0;
    std::int32_t BisDatum = 0;
    std::vector<std::pair<std::string, std::array<std::int16_t, 14>>> Lehrer;
};
// Reads the older form from the file, or from the program settings (`ctx.VertretIni`) where
// older installations kept it (the section is then erased there). A missing or reversed
// period, or one the user lets go (longer than a year, or across the change of school year),
// resets the table, erases the section and answers nothing. Sets mean and spread of the
// balance per weekly hour of the timetable's teachers.
std::optional<OldStatistics> ReadOldStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file,
                                               std::size_t timetable);
// Rows for the timetable's teachers and classes holding the old values in the month columns
// (a positive balance as plus hours, a negative one as minus hours); with the write right the
// section "Statistik" is rewritten in the present form.
void ConvertOldStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, const OldStatistics& old,
                          tnewinifile& file, std::size_t timetable);
// Reading of the older form as a whole: read, the month columns, the conversion. False when
// nothing was taken over.
bool LoadOldStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file, std::size_t timetable);

extern const char* const kOldStatisticsTooLongQuestion;
extern const char* const kOldStatisticsAcrossYearsQuestion;

// Counts the extra-work lines of the date's detail section into the column of its month (with
// `current`, into the current-month counters); teachers missing from the table are added.
void CountDayDetailsIntoStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, const tnewinifile& file,
                                   std::int32_t date, bool current);
// Counts the extra-work records of a loaded day into the current-month counters.
void CountCachedDayIntoCurrentMonth(SubstContext& ctx, TMehrarbeitsstatistik& stat, const TTagesplan& day);
// Refills the current-month counters from the first of the working date's month up to the
// working date: days in the cache from their records, the others from their detail sections.
void RecountCurrentMonth(SubstContext& ctx, TMehrarbeitsstatistik& stat, const tnewinifile& file);

// Counts a loaded day into the month counters of the context's table: its extra-work records
// (after, with `markExtraWork`, giving every "m" substitution without its extra-work record one)
// and, with `withSupervisions`, its substituted supervisions. The day's frozen state is lifted
// so that it counts again.
void CountDayIntoStatistics(SubstContext& ctx, TTagesplan& day, bool withSupervisions, bool markExtraWork);
// Recounts the month of `date` in the context's table from its school days: from their detail
// sections (`fromDetails`, the day file where a day has none) or from their day files (the
// detail section where a day has no file).
void RecountMonthStatistics(SubstContext& ctx, const tnewinifile& file, std::size_t timetable, std::int32_t date,
                            bool fromDetails, bool markExtraWork);

// Writes the table into the file object (the file itself is written whole when it is saved).
void SaveStatistics(const TMehrarbeitsstatistik& stat, tnewinifile& file);

// Erases the day detail sections ("v" + plan digit + ddmmyy ...) of the days from `from` to `to`.
void DeleteStatisticsDetails(const SubstContext& ctx, tnewinifile& file, std::int32_t from, std::int32_t to);
// Erases the month sections and table columns of the months from `from`'s up to `to`'s, never
// the working date's month, and moves the period past them; with no column left the months are
// loaded anew.
void DeleteStatisticsMonths(const SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file,
                            std::int32_t from, std::int32_t to);

// The three numbers of a "L" line (absolute values; a missing or non-numeric number is 0).
void ParseStatisticsCounts(std::string_view text, std::int16_t* values, std::size_t count);

// Whether the teacher's plus hours of the statistics period fall short of his minus hours
// (through the day's timetable's map into the table); false without a linked table.
bool HasNegativeHourBalance(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher);

// Count texts of the day details: per letter the count and "|" ("k3|d2|").
std::string FormatCountText(std::string_view letters, const std::int32_t* counts);
// Zeroes the counts and reads the fields; unknown letters and a field without a number count 0.
void ParseCountText(std::string_view text, std::string_view letters, std::int32_t* counts);

} // namespace korva
