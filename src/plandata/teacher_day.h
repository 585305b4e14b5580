#pragma once
// A teacher's day: breaks between periods, the partner slot of a double lesson, gaps and their
// statistics, the first and last morning lesson, and the building-location checks driven by
// the location values (`TRaum::Lage`) of rooms.

#include "plandata/program_state.h"
#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

bool HasMainGridBreakBetween(const tdaten2& plan, std::size_t day, int periodA, int periodB);
// The slot of the other hour of a double lesson of the unit (the earlier one first), 0 if none.
int FindDoubleLessonPartnerSlot(const tdaten2& plan, std::size_t unit, std::size_t slot, bool testBreaks);
bool IsTeacherGapAtSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot);

// How a period of the teacher's plan counts for his free periods: a rated lesson or a special
// hour that counts like a lesson occupies it; an unrated lesson, a special hour that counts like
// a gap, or nothing leaves it free; any other special hour is neither.
enum class TeacherPeriodKind { Occupied, Free, Neutral };
TeacherPeriodKind KindOfTeacherPeriod(const tdaten2& plan, std::size_t teacher, std::size_t slot);
// Whether a run of free periods between two of the teacher's lessons counts as free periods: one
// or two always, a longer one only below a whole day (`perDay` periods).
inline bool CountsAsFreeRun(int run, int perDay) { return run >= 1 && (run <= 2 || run < perDay - 1); }

struct TeacherGapCounts {
    std::uint8_t single = 0;
    std::uint8_t doubles = 0;
    std::uint8_t longer = 0;
    std::uint8_t periods = 0; // gap periods in total
};
TeacherGapCounts ComputeTeacherGapCounts(const tdaten2& plan, std::size_t teacher);
// Gap periods after exchanging the teacher's entries at a and b minus before; the plan is left
// as it was.
int ComputeSwapGapChange(tdaten2& plan, std::size_t teacher, std::size_t slotA, std::size_t slotB);

int FindTeacherFirstPeriodOfDay(const tdaten2& plan, std::size_t teacher, std::size_t day);
int FindTeacherLastPeriodOfDay(const tdaten2& plan, std::size_t teacher, std::size_t day);

int GetClassHomeRoomLocation(const tdaten2& plan, std::size_t klasse);
void UpdateLocationCheckFlag(const tdaten2& plan);
// Can a teacher go between the rooms from periodA to periodB, by the location limits of the
// settings given?
bool CheckRoomLocationDistance(const tdaten2& plan, std::size_t roomA, std::size_t roomB, std::size_t day,
                               int periodA, int periodB, const ProgramSettings& settings);
int GetMaxCouplingLocationDistance(const tdaten2& plan, std::size_t room, std::size_t unit);
// Can the teacher reach the rooms of the lessons around a block of `length` periods from
// `start` on the day, by the location limits of the settings given?
bool CheckTeacherLocationChanges(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t day,
                                 int start, int length, const ProgramSettings& settings);

} // namespace korva
