#pragma once
// Commands on single lesson units of the teaching-distribution page that need no window of
// their own: the two protections against defaults, the pupil list of a unit and copying the
// units of one class to another.

#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

// Double-period settings protected against the defaults: inverted for the unit and copied to its
// whole coupling ring. False for a missing or incomplete unit.
bool IsDoublePeriodProtected(const tdaten2& plan, std::size_t unit);
bool ToggleDoublePeriodProtection(tdaten2& plan, std::size_t unit);
// Subject-room settings protected: inverted and copied to the ring units of the same teacher.
bool IsSubjectRoomProtected(const tdaten2& plan, std::size_t unit);
bool ToggleSubjectRoomProtection(tdaten2& plan, std::size_t unit);

// The subject-room group chosen for a unit (0: none), copied to the ring units of its teacher.
// False for a missing or incomplete unit or a group that does not exist.
bool SetUnitSubjectRoomGroup(tdaten2& plan, std::size_t unit, std::size_t group);

// The message of "Schülerfilter": the number of person lists, then "Kein Schülerfilter" or
// "Filter Nr <n>" with each pupil of the unit's list.
std::string UnitPupilFilterText(const tdaten2& plan, std::size_t unit);

// Copies the units of class `source` whose subject class `target` has no unit of yet: each
// becomes a single, unplaced unit of `target` taught by the placeholder teacher "???" (made
// when missing, with a warning). Warns when the teacher or unit tables are full; the hour sums
// are recounted. The number of units copied.
std::size_t CopyClassUnits(tdaten2& plan, std::size_t target, std::size_t source);

} // namespace korva
