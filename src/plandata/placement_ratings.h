#pragma once
// Ratings of a change before it is made, shared by the automatic placement, the move-chain and
// swap-chain searches, the main plan window and the teacher-plan table: placing a unit at a
// slot, moving a teacher's lesson, the load of a class's day, the wishes met at a slot, and the
// gap tests of class plans. Routines that try a change write it into the plan's per-slot arrays
// and put every touched cell and counter back before they return; none leaves a trace, none
// copies the plan and none allocates.

#include <cstddef>
#include <cstdint>

namespace korva {

struct ProgramSettings;
struct tdaten2;

// faktor_v × v × |v| + (l div faktor_d) × faktor_l; a faktor_d of 0 divides by 1.
// The factors are those of the settings given.
std::int32_t CombinePlacementRatings(std::int32_t distributionValue, std::int32_t teacherValue,
                                     const ProgramSettings& settings);

// Combined rating of placing the unit at the slot (higher = better), as the given settings'
// mitvbew and mitlbew ask. distributionValue: in, its amount is the unit's old grade (unless
// recompute); out, the change of the grade. teacherValue: out when mitlbew is on, else kept
// as passed. slotWish below 0 lowers the distribution value.
std::int32_t RateUnitPlacement(tdaten2& plan, std::size_t unit, std::size_t slot, std::int32_t& distributionValue,
                               std::int32_t& teacherValue, bool& neighbourDays, bool& longAfternoon,
                               std::int32_t slotWish, bool forceTeacherRating, bool recompute,
                               const ProgramSettings& settings);

// How far the fullest teacher of the unit's coupling ring has got, up to 10; -1 when no
// teacher of the ring has weekly hours.
std::int32_t TeacherFillLevel(const tdaten2& plan, std::size_t unit);

// Minus the largest rise of a ring teacher's evaluation over the stored `Planbewertung` when
// the ring is placed at the slot (negative = worse); 0 for unit or slot 0.
std::int32_t GetWorstTeacherPlanChange(tdaten2& plan, std::size_t unit, std::size_t slot, bool unscaled,
                                       const ProgramSettings& settings);

// The teacher's evaluation with the unit's block entered at the slot; unless unscaled, scaled
// down early in the placement (no stored evaluation yet, or less than half the hours placed).
std::int32_t EvaluateTeacherPlanWithUnit(tdaten2& plan, std::size_t teacher, std::size_t unit, bool unscaled,
                                         std::size_t slot, const ProgramSettings& settings);

// Change of the teacher's evaluation when the entry at `from` moves to `to` (from 0: a new
// lesson at `to`; to 0: the lesson at `from` removed; from = to: no change).
std::int32_t RateTeacherMoveChange(tdaten2& plan, std::size_t teacher, std::size_t from, std::size_t to,
                                   const ProgramSettings& settings);

// Colour score of a placement possibility, 20..29 (25 no change; below 25 worse for the
// teacher, above better); index into the placement colour scale after subtracting 20.
std::int32_t ScoreTeacherPlanChange(tdaten2& plan, std::size_t unit, std::size_t slot, const ProgramSettings& settings);

// 0, or a penalty for the class's morning neighbours of the slot sharing the subject's Merkmal
// or concentration rating.
std::int32_t RateAdjacentSubjects(const tdaten2& plan, std::size_t unit, std::size_t slot);

// Load of the class's day against the class's average, in hundredths.
std::int32_t RateClassDayLoad(const tdaten2& plan, std::size_t klasse, std::size_t day);

struct CouplingTimeWishes {
    std::int32_t classes = 0;
    std::int32_t teachers = 0;
    std::int32_t subjects = 0;
};
// 2 × classes + 2 × teachers + subjects, over the coupling ring, each entity once.
// There is no fourth part (the automatic's fifth wish column stays 0): the ratings that read
// the sum, divided by divZWunsch and weighted by FakZWunsch, are tuned on these three parts,
// and nothing defines what a fourth part would hold; filling it would change every rating.
std::int32_t SumCouplingTimeWishes(const tdaten2& plan, std::size_t unit, std::size_t slot, CouplingTimeWishes& sums);

// The class's lesson at `from` can go to `to` without leaving a gap or a late start.
bool CanMoveClassLessonWithoutGap(const tdaten2& plan, std::size_t klasse, std::size_t from, std::size_t to);
// A single-hour, unfixed, ordinary unit whose time setting allows the target.
bool CanMoveSingleHourUnit(const tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to);

// No lesson at the slot, but lessons before and after it in the same half of the same day.
bool IsClassGapAt(const tdaten2& plan, std::size_t klasse, std::size_t slot);
// A core period (below `Kernstundengrenze`) is free, or some slot is a gap.
bool HasClassGaps(const tdaten2& plan, std::size_t klasse);

// Mask 1: some ring unit has a fixed room; 2: a subject-room group; 4 (with LRaumfix of the
// settings given): the named unit's class follows the teacher-room principle and a ring unit
// without subject-room group has a teacher with a teacher room or room group.
bool HasCouplingRoomRequirement(const tdaten2& plan, std::size_t unit, int mask, const ProgramSettings& settings);

} // namespace korva
