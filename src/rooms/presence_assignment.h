#pragma once
// The automatic assignment of standby hours: the candidate lists of every slot and every
// teacher, how urgent each slot is, and the run that fills the slots most urgent first, evens
// out the teachers' loads and improves the worst hours by exchanges.

#include "rooms/presence_lists.h"

#include <cstddef>
#include <vector>

namespace korva {

struct tdaten2;

// The lists of one run, rebuilt on demand: [slot] and [teacher], index 0 unused.
struct PresencePlanningLists {
    std::vector<std::vector<PresenceCandidate>> bySlot;
    std::vector<std::vector<PresenceCandidate>> byTeacher;
    std::vector<int> urgency;
};
// Every slot's candidates with the given minimum, then the teachers' lists.
void BuildAllPresenceLists(tdaten2& plan, PresencePlanningLists& lists, int minimum = -2000);
// Each teacher's entries of all slot lists, best first; `extra` counts the entries about as good
// (within 5 points) from there on.
void BuildTeacherPresenceLists(const tdaten2& plan, PresencePlanningLists& lists);

struct PresenceUrgency {
    int urgency = -10000;
    int scarcity = 0;
    int bestShare = 0;
    int fewCandidates = 0;
};
// How urgently the slot needs a teacher; -10000 once it holds as many as it needs. Sorts the
// slot's list so that among equal ratings the teacher with less room left comes first.
PresenceUrgency RatePresenceSlotUrgency(tdaten2& plan, PresencePlanningLists& lists, std::size_t slot, int minimum);

// "Automatische Vergabe starten" (only with duties and standby hours rated apart). Every
// teacher's maximum is the same afterwards as before.
void AssignPresencesAutomatically(tdaten2& plan);

} // namespace korva
