#pragma once
// Releasing a teacher's supervision duties at a slot, as the plan-entry routines need it when
// they empty the teacher's entry there themselves (the duties' own operations are in
// supervision_duties.h).

#include <cstddef>

namespace korva {

struct tdaten2;

// Releases the teacher's duties held during the period of the slot. Returns the last duty
// released, 0 when none.
std::size_t ReleaseTeacherDutiesAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot);

} // namespace korva
