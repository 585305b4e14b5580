#pragma once
// The lesson-loss counters of a day per class and per year level, the day's counts of absence
// reasons, substitution types and substitute categories, and the day's detail section of the
// statistics file, from which months can be recounted without the day files.

#include "substdata/subst_context.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct TTagesplan;
class tnewinifile;

// Marks of a class-period while a day is counted.
namespace ClassPeriodMark {
inline constexpr std::uint32_t ClassAbsent = 0x1;
inline constexpr std::uint32_t TeacherAbsent = 0x2;
inline constexpr std::uint32_t Substituted = 0x8;
inline constexpr std::uint32_t BySubjectTeacher = 0x10;
inline constexpr std::uint32_t ByClassTeacher = 0x20;
inline constexpr std::uint32_t Cancelled = 0x40;
inline constexpr std::uint32_t MovedHere = 0x80;
inline constexpr std::uint32_t MovedAway = 0x100;
inline constexpr std::uint32_t CountedElsewhere = 0x8000;
} // namespace ClassPeriodMark

// Recomputes the day's `KlassenZaehler` and `StufenZaehler`: 0 lessons lost, 2 class absent,
// 3 substituted by a teacher of the class, 4 by a teacher of the subject, 5 otherwise.
void ComputeDayClassStatistics(const SubstContext& ctx, TTagesplan& day);

struct DayTeacherCountTexts {
    std::string Fehlgrund;
    std::string Vertretungsartl;
    std::string Vertretungsartu;
};
// Per teacher and period one absence reason, substitution type and substitute category (the
// smallest one where entries differ), counted and written as count texts.
DayTeacherCountTexts ComputeDayTeacherCounts(const SubstContext& ctx, const TTagesplan& day);
// "p" + the lessons the timetable holds on the day's weekday + "|w0|"; empty beyond the week.
std::string FormatDayLessonCount(const TTagesplan& day);

// Reads the day's `KlassenZaehler` back from its detail section ("K" + class short name), so
// that the next save moves the class month counts from what this day had added to them.
void ReadDayClassCounters(const SubstContext& ctx, TTagesplan& day, const tnewinifile& statistics);

// Moves the day's counters in the class rows of the statistics table from the old to the new
// values and rewrites the day's detail section. A failure is reported and leaves the rest undone.
void UpdateDayStatistics(SubstContext& ctx, TTagesplan& day, tnewinifile& statistics);

extern const char* const kStatisticsUpdateFailedMessage;

} // namespace korva
