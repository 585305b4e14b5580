#pragma once
// Presence hours (standby hours): a teacher's slot holding `PresenceSpecialHour`. Their counts
// per slot against the demand of each slot, the teachers' presence weights and capacities, and
// the rating of a slot for a teacher that the standby-hour planning picks teachers by.

#include "rooms/rooms_services.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct tdaten2;
class tnewinifile;

// `roomsServices().PresenceRating` holds them.
void LoadPresenceWeights(const tnewinifile& ini);
void SavePresenceWeights(tnewinifile& ini);

// The sum of the slot weights of each teacher's presence hours is
// `roomsServices().TeacherPresenceWeight`.

int GetPresenceWeight(const tdaten2& plan, std::size_t slot);
int GetPresenceDemand(const tdaten2& plan, std::size_t slot);
void RecountPresences(tdaten2& plan);
// Refused (false) when the slot holds a lesson.
bool SetPresence(tdaten2& plan, std::size_t teacher, std::size_t slot);
void RemovePresence(tdaten2& plan, std::size_t teacher, std::size_t slot);
int GetPresenceCapacity(const tdaten2& plan, std::size_t teacher);
// Weighted presence hours still missing.
int GetOpenPresenceWeight(const tdaten2& plan);
// -100000 for a slot that cannot take one; -10000 for a day without lessons.
int RatePresenceSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot);
// As RatePresenceSlot, for a slot the teacher holds or may hold (-10000 otherwise); the
// teacher's own presence hour there does not count against the slot.
int RatePresence(tdaten2& plan, std::size_t teacher, std::size_t slot);
// The best-rated free teacher of the set for the slot (the lowest number among equals); 0 when
// none rates at least `minimum` and above -1000.
std::size_t FindBestPresenceTeacher(tdaten2& plan, std::size_t slot, const TAuswahlMenge& teachers, int minimum);

} // namespace korva
