#pragma once
// How urgent it is to place the open hours of a lesson unit: the possible slots day by day
// measured against the blocks still needed and the days they need. 0 no urgency, larger values
// more, 10000 that the unit can no longer be placed completely. The rating also names the slots
// the unit is forced to take.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

inline constexpr std::int32_t kUnitNotPlaceable = 10000;

// Without useGivenSlots, `possible` is filled with the slots where the slot test (the tests of
// placing by hand, with classes and teachers) finds nothing in the way; with it the caller's
// set is used as it stands. `forced` gets the slots the unit must take.
std::int32_t RateUnitPlannability(const tdaten2& plan, std::size_t unit, bool useGivenSlots, TSlotSet& forced,
                                  TSlotSet& possible);
// The rating with the possible slots tested here; the forced slots are dropped.
std::int32_t GetUnitPlannability(const tdaten2& plan, std::size_t unit, TSlotSet& possible);

// The days the unit needs: its blocks, at most one a day, less the doubles allowed for single hours.
int GetNeededDays(const tdaten2& plan, std::size_t unit);
// The subject's concentration rating r (0-3) allows the period when r = 0 or period <= 6 - r.
bool IsPeriodAllowedByConcentration(int rating, int period);

} // namespace korva
