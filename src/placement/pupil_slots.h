#pragma once
// Pupils at slots, as the slot test and placing need them: the pupils of a coupling and the
// pupils who already have a lesson at a slot. A pupil belongs to a unit when the unit's pupil
// list holds the pupil's number.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// The members of the pupil lists of every unit of the unit's coupling ring.
void CollectCouplingPupils(const tdaten2& plan, std::size_t unit, TAuswahlMenge& pupils);
// The pupils of every lesson in the teachers' plans at the slot, except the coupling of
// `leftOutUnit` (0 none); with yearLevel other than 0 only lessons of classes of that level.
void CollectPupilsBusyAtSlot(const tdaten2& plan, std::size_t slot, TAuswahlMenge& pupils, std::uint16_t yearLevel,
                             std::size_t leftOutUnit);

} // namespace korva
