#pragma once
// The link between a supervision duty and its teacher, as the plan-entry routines and undo
// need it: a duty "In" a period holds the teacher's slot with the presence hour -5.

#include <cstddef>

namespace korva {

struct tdaten2;

inline constexpr int kPresenceEntry = -5;

// Gives the duty to the teacher (the first free position of the teacher's ten, or the one that
// holds it already); a duty during a period needs the teacher's slot free or at -5 and sets
// it to -5. Teacher 0 only clears the duty's teacher. False when refused.
bool LinkDutyToTeacher(tdaten2& plan, std::size_t duty, std::size_t teacher);
// Takes the duty away from its teacher; the teacher's presence hour at the duty's slot goes
// with it.
void UnlinkDuty(tdaten2& plan, std::size_t duty);
// Releases the teacher's duties held during the period of the slot. Returns the last duty
// released, 0 when none.
std::size_t ReleaseTeacherDutiesAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot);

} // namespace korva
