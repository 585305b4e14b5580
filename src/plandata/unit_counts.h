#pragma once
// Values of lesson units that follow the plan and the pupil lists: the number of placed slots,
// the pupil count and the pupil sum per teacher of a coupling ring, the hours a teacher's units
// count by level and by own classes; the links of supervised-lesson pairs; the defaults of a
// condition and the removal of condition references that point nowhere.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Every unit's `Verplant` = the slots at which it is placed. A unit without a valid teacher
// keeps its value and is reported ("Error lmax").
void RecountPlacedHours(tdaten2& plan);
// Counts the slots of the unit and stores the number in every unit of its ring.
void RecountUnitPlacedHours(tdaten2& plan, std::size_t unit);
// Takes the unit with its ring out of every slot, then recounts every unit.
void UnplaceUnitEverywhere(tdaten2& plan, std::size_t unit);
// The unit's ring is placed and fixed at some slot.
bool HasFixedPlacement(const tdaten2& plan, std::size_t unit);
// Separate placements the unit needs, at least 1.
int CountUnitPlacements(const tdaten2& plan, std::size_t unit);
// The teacher-room flag R (0x800) of the unit's class.
bool TestUnitClassFlagR(const tdaten2& plan, std::size_t unit);

// Pupil sums: the ring units that share the unit's teacher.
void SumCouplingPupilCounts(tdaten2& plan, std::size_t unit);
void UpdateCouplingPupilSums(tdaten2& plan, std::size_t unit);
void UpdateAllPupilSums(tdaten2& plan);
void DistributeStudentCount(tdaten2& plan, std::size_t unit);
void DistributeAllStudentCounts(tdaten2& plan);
// Pupil counts from the pupil lists, then the sum.
void UpdateUnitPupilCounts(tdaten2& plan, std::size_t unit);
void UpdatePupilCountsForSet(tdaten2& plan, const TAuswahlMenge& units);

// Counted teacher hours; every ring counts once per teacher. Level 1 upper level, 0 not.
int CountedHoursByLevel(const tdaten2& plan, std::size_t unit, int level);
int SumTeacherHoursByLevel(const tdaten2& plan, std::size_t teacher, int level);
// own 1: the teacher leads every class of the ring units he teaches; 0: not.
int CountedHoursInOwnClass(const tdaten2& plan, std::size_t unit, int own);
int SumTeacherHoursInOwnClasses(const tdaten2& plan, std::size_t teacher, int own);

// Supervised lessons: a first unit (`UnitFlag::SupervisedFirst`) with up to four second units
// (`UnitFlag::SupervisedSecond`).
// Mode 256 links a (first) with b (second); 512 the same with a and b exchanged.
bool LinkBetreutUnits(tdaten2& plan, std::size_t a, std::size_t b, int mode);
void AddBetreutPartner(tdaten2& plan, std::size_t unit, std::size_t partner);
void RemoveBetreutLink(tdaten2& plan, std::size_t unit, std::size_t partner);
void UnlinkBetreutUnits(tdaten2& plan, std::size_t a, std::size_t b);
void UnlinkAllBetreutUnits(tdaten2& plan, std::size_t unit);

void InitCondition(tdaten2& plan, std::size_t condition);
// Units whose `Bedingung` lies beyond `BedingungenZahl` lose it.
void DropInvalidUnitConditions(tdaten2& plan);

} // namespace korva
