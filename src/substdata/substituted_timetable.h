#pragma once
// The week plan as it really is on given days: a copy of a timetable's plan record with the
// substitutions of every school day of a range applied. Lessons of absent teachers, classes and
// rooms are taken out (their cells hold the cancelled value), substitutes take their lessons,
// and multi-hour lesson units are split so that one lesson can change alone. The loaded plan is
// never touched; the copy belongs to the caller. Print layouts and the published plans read it.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace korva {

struct tdaten2;
struct TTagesplan;
class SubstContext;

// The cell value of a lesson that is cancelled or taken away on the day.
inline constexpr std::int16_t kCancelledCell = -14;

// A copy of timetable `timetable` with the days from `first` to `last` applied; with `mark`
// every changed cell is marked. Empty when the timetable has no plan or copying fails.
std::unique_ptr<tdaten2> BuildSubstitutedTimetable(SubstContext& ctx, std::size_t timetable, std::int32_t first,
                                                   bool mark, std::int32_t last);
// Applies one day's entries to the copy (nothing when the day's weekday is no day of the plan).
void ApplyDayToTimetable(const SubstContext& ctx, tdaten2& copy, const TTagesplan& day, bool mark);
// Stores in every entry of the school days in the range the lesson unit it concerns.
void ResolveEntryLessonUnits(SubstContext& ctx, std::size_t timetable, std::int32_t first, std::int32_t last);

// Splits one lesson at the slot off the unit's coupling ring: the first new unit, the unit
// itself when it has fewer than two placed lessons, -1 when the tables are full.
int SplitUnitForSlot(tdaten2& plan, std::size_t unit, std::size_t slot);
// Merges the rings of a and b into one coupling; false when no coupling can be made.
bool JoinCouplingRings(tdaten2& plan, std::size_t a, std::size_t b);
void RemoveUnitFromCouplingRing(tdaten2& plan, std::size_t unit);
// Separates the units of the unit's teacher from the rest of its ring.
void RemoveTeacherUnitsFromRing(tdaten2& plan, std::size_t unit);
std::size_t FindOtherUnitOfTeacherInRing(const tdaten2& plan, std::size_t unit);
std::size_t FindUnitOfOtherTeacherWithSameClass(const tdaten2& plan, std::size_t unit, std::size_t teacher);

} // namespace korva
