#pragma once
// Lesson-form marks of classes: for single periods of its week a class can demand a single ("E")
// or a double lesson ("D"), kept in `tkla2::Stundenformen`. The placing tests ask here whether a
// unit at a slot respects them. Also a unit's hours per day and the long-afternoon rule: a short
// unit of a demanding subject should not sit on a day next to a day on which its classes have a
// long afternoon.

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Low byte of a `Stundenformen` entry: the mark itself.
inline constexpr std::uint32_t kFormMarkMask = 0xFF;
inline constexpr std::uint32_t kFormEinzelKlein = 1; // "e"
inline constexpr std::uint32_t kFormDoppelKlein = 2; // "d"
inline constexpr std::uint32_t kFormEinzel = 4;      // "E" single lesson
inline constexpr std::uint32_t kFormDoppel = 8;      // "D" double lesson
// Neighbour bits kept by `UpdateClassLessonFormFlags`.
inline constexpr std::uint32_t kFormPairEnd = 0x100;     // a D that closes a pair
inline constexpr std::uint32_t kFormAfterSingle = 0x200; // the period after an E
inline constexpr std::uint32_t kFormPairStart = 0x400;   // a D that opens a pair
inline constexpr std::uint32_t kFormBeforeSingle = 0x800; // the period before an E
inline constexpr std::uint32_t kFormNeighbourMask =
    kFormPairEnd | kFormAfterSingle | kFormPairStart | kFormBeforeSingle;

// Problem bits of `CheckUnitLessonFormMarks`.
inline constexpr int kFormProblemAfterSingle = 0x2;  // placed right after an E period's lesson
inline constexpr int kFormProblemBeforeSingle = 0x4; // placed right before it
inline constexpr int kFormProblemDouble = 0x10;      // a D that the unit cannot fill as a double
inline constexpr int kFormProblemSingle = 0x20;      // an E that would get more than one period
inline constexpr int kFormProblemPairStart = 0x40;   // the D partner before holds another lesson
inline constexpr int kFormProblemPairEnd = 0x80;     // the D partner after holds another lesson

void UpdateClassLessonFormFlags(tdaten2& plan);
// The low 16 bits of the marks of every class of the unit's ring at the slot, or-ed.
std::uint16_t GetCouplingLessonFormMarks(const tdaten2& plan, std::size_t unit, std::size_t slot);
int CheckUnitLessonFormMarks(const tdaten2& plan, std::size_t unit, std::size_t slot);
bool ViolatesLessonFormMark(const tdaten2& plan, std::size_t unit, std::size_t slot);

// Periods of the day at which the unit is placed; 0 for a unit below 1.
int CountUnitHoursOnDay(const tdaten2& plan, std::size_t day, int unit);
// Other days (all but `skipDay`) on which the unit is placed more than once.
int CountDaysWithSeveralHours(const tdaten2& plan, std::size_t skipDay, std::size_t unit);
// Placed in the period before or after the slot on its day; with `Setzflags` T anywhere else
// on that day.
bool IsUnitPlacedNextTo(const tdaten2& plan, std::size_t slot, std::size_t unit);
// A class of the unit's ring has a lesson on the day at that period or later.
bool AreCouplingClassesBusyFrom(const tdaten2& plan, std::size_t unit, std::size_t day, std::size_t firstPeriod);
// False when placing (adding) or moving the unit from `fromSlot` (0 none) to `toSlot` would
// break the long-afternoon rule.
bool CheckLongAfternoonRule(const tdaten2& plan, std::size_t unit, std::size_t fromSlot, bool adding,
                            std::size_t toSlot);

} // namespace korva
