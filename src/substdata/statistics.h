#pragma once
// The extra-work statistics table by month: per teacher the plus hours (extra lessons given),
// minus hours (own lessons dropped), supervision substitutions and what stays payable after a
// month's surplus has been offset against the deficits of the three following months.

#include "plandata/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct TTagesplan;

inline constexpr std::size_t kStatisticsMonths = 20;
inline constexpr std::size_t kStatisticsTeachers = 350;
inline constexpr std::size_t kStatisticsClassRows = 400;

struct TStatistikLehrer {
    ShortStr<5> Kuerzel;
    std::int16_t PlusUebertrag = 0;
    std::array<std::int16_t, kStatisticsMonths + 1> Plus{}; // [0] the total
    std::int16_t MinusUebertrag = 0;
    std::array<std::int16_t, kStatisticsMonths + 1> Minus{};
    std::array<std::int16_t, kStatisticsMonths + 1> Aufsichten{};
    std::array<std::int16_t, kStatisticsMonths + 1> Saldo{};
    std::uint8_t Schwelle = 0; // hours per month above which a surplus counts as extra work
    // [month][distance 1..3]: hours given to the month that far ahead (positive) or received
    // from the month that far back (negative).
    std::array<std::array<std::int16_t, 4>, kStatisticsMonths + 1> Verrechnung{};
    // Exam supervisions (section "PrStat"): Pruefung1 is booked per supervision entry.
    std::int16_t Pruefung1 = 0;
    std::int16_t Pruefung2 = 0;
    // Over the exam period: lessons lost because the teacher's classes were free, exam
    // supervisions held. Recounted whenever the exam planner asks, never stored.
    std::int16_t PruefungAusfall = 0;
    std::int16_t PruefungAufsichten = 0;
    // The working date's month counted only up to the working date (never stored; refilled by
    // RecountCurrentMonth and kept in step by the bookings of that stretch).
    std::int16_t PlusAktuell = 0;
    std::int16_t MinusAktuell = 0;
    std::int16_t AufsichtenAktuell = 0;
};

// A class's six lesson-loss counters of each month column (the order of the day counters).
struct TStatistikKlasse {
    ShortStr<5> Name;
    std::array<std::array<std::int16_t, 6>, kStatisticsMonths + 1> Werte{}; // [column][counter]
};

struct TMehrarbeitsstatistik {
    std::size_t LehrerZahl = 0;
    std::size_t MonatsZahl = 0;
    std::int32_t VonDatum = 0;
    std::int32_t BisDatum = 0;
    std::array<std::int32_t, kStatisticsMonths + 1> Monate{}; // [1..MonatsZahl], not ordered
    std::vector<TStatistikLehrer> Lehrer = std::vector<TStatistikLehrer>(kStatisticsTeachers + 1); // [1..]
    std::size_t KlassenZahl = 0;
    std::vector<TStatistikKlasse> Klassen = std::vector<TStatistikKlasse>(kStatisticsClassRows + 1); // [1..]
    // Mean and spread of the teachers' extra-work balance per weekly hour, set when the
    // statistics are loaded; the candidate rating compares a teacher against them.
    double MehrarbeitMittel = 0.0;
    double MehrarbeitStreuung = 0.01;
};

std::int32_t GetFirstOfMonth(std::int32_t date);
// "m/yy" of the month holding the date.
std::string FormatMonthYearText(std::int32_t date);
// The row of the short name, added when missing; 0 when the table is full.
std::size_t FindOrAddStatisticsTeacher(TMehrarbeitsstatistik& stat, std::string_view shortName);
// The row of the class name, 0 when none; with add a missing one is added (0 when full).
std::size_t FindStatisticsClass(const TMehrarbeitsstatistik& stat, std::string_view name);
std::size_t FindOrAddStatisticsClass(TMehrarbeitsstatistik& stat, std::string_view name);
// The column of the date's month, appended (with empty counts) when asked; 0 when none (or the
// table is full). A permanent plan (date below 32) answers the first column.
std::size_t GetStatisticsMonthColumn(TMehrarbeitsstatistik& stat, std::int32_t date, bool create);
// The same, but a full table first gives up its months without counts (never the working
// date's month) to make room for a new one.
std::size_t GetStatisticsMonthColumn(const SubstContext& ctx, TMehrarbeitsstatistik& stat, std::int32_t date,
                                     bool create);
// Whether a teacher or class row holds a count in the column (a column outside the table: true).
bool IsStatisticsMonthUsed(const TMehrarbeitsstatistik& stat, std::size_t column);
void ClearStatisticsMonthColumn(TMehrarbeitsstatistik& stat, std::size_t column);
// Removes the column, the later ones moving down; the working date's month is never removed.
void DeleteStatisticsMonthColumn(const SubstContext& ctx, TMehrarbeitsstatistik& stat, std::size_t column);
// Removes every column without counts except the working date's month.
void PurgeUnusedStatisticsMonths(const SubstContext& ctx, TMehrarbeitsstatistik& stat);
// The column of the month n months after (before, for negative n) the column's; 0 when none.
std::size_t ShiftStatisticsMonth(const TMehrarbeitsstatistik& stat, std::size_t column, int n);
std::size_t FindFirstStatisticsMonth(const TMehrarbeitsstatistik& stat);
std::size_t FindLastStatisticsMonth(const TMehrarbeitsstatistik& stat);

void BalanceTeacherMonths(TMehrarbeitsstatistik& stat, std::size_t row);
void BalanceAllTeacherMonths(TMehrarbeitsstatistik& stat);
std::int32_t GetPayableMonthBalance(const TMehrarbeitsstatistik& stat, std::size_t row, std::size_t column);
// "label: hours; ..." of the months this month was offset with.
std::string FormatBalanceText(const TMehrarbeitsstatistik& stat, std::size_t row, std::size_t column);
// Carry-over plus the hours of the months from the school year's first month up to (not
// including) the month of the program's current date.
std::int32_t SumPlusHoursToDate(const SubstContext& ctx, const TMehrarbeitsstatistik& stat, std::size_t row);
std::int32_t SumMinusHoursToDate(const SubstContext& ctx, const TMehrarbeitsstatistik& stat, std::size_t row);

// The teacher's full name when the row's short name is a teacher of the timetable, else the
// short name; without a table the full name of teacher number `row`.
std::string FormatStatisticsTeacherName(const SubstContext& ctx, const TMehrarbeitsstatistik* stat,
                                        std::size_t timetable, std::size_t row);
// Whether the planned extra-work list holds a planned minus hour ("-") of the teacher that
// covers the day's date.
bool HasPlannedExtraWork(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher);

// The month and day ranges of the sections of the statistics file ("Mon" + first day of the
// month, "v" + plan digit + ddmmyy); unset ranges stay at the largest integer and 0.
struct StatisticsSectionRange {
    std::int32_t ErsterMonat = 2147483647;
    std::int32_t LetzterMonat = 0;
    std::int32_t ErsterTag = 2147483647;
    std::int32_t LetzterTag = 0;
};
StatisticsSectionRange FindStatisticsSectionRange(const SubstContext& ctx, const tnewinifile& statistics);
// Recounts every month that has both a month section and day sections; the months recounted.
std::vector<std::int32_t> RecountAllStatisticsMonths(SubstContext& ctx, const tnewinifile& statistics,
                                                     std::size_t timetable);

} // namespace korva
