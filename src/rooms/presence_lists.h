#pragma once
// The lists of the standby-hour page: the teachers who could hold a presence hour in a slot,
// the slots a teacher could take one in, the holders of a slot, the exchanges of one presence
// hour with another teacher's, and the balance of what is still needed against what the
// teachers can still take.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// `TsortPr`: one candidate (teacher, rating, slot).
struct PresenceCandidate {
    std::size_t teacher = 0;
    int rating = 0;
    std::size_t slot = 0;
    int extra = 0;
};
// Teachers free at the slot and rated at least `minimum`, best first.
std::vector<PresenceCandidate> CollectPresenceCandidates(tdaten2& plan, std::size_t slot, int minimum);
// Slots in demand where the teacher is free, best first.
std::vector<PresenceCandidate> CollectTeacherPresenceSlots(tdaten2& plan, std::size_t teacher);
// The teachers holding a presence hour at the slot.
std::vector<std::size_t> ListPresenceHolders(const tdaten2& plan, std::size_t slot);
// Their short names, each followed by a blank.
std::string ListPresenceTeachers(const tdaten2& plan, std::size_t slot);

// One exchange: A gives its hour at S to B and takes B's hour at T.
struct PresenceExchange {
    std::size_t teacherA = 0, slotS = 0, teacherB = 0, slotT = 0;
    int aAtS = 0, aAtT = 0, bAtT = 0, bAtS = 0;
    int gain = 0;
};
// The exchanges of A's presence hour at S, highest gain first. The plan ends as it was.
std::vector<PresenceExchange> CollectPresenceExchanges(tdaten2& plan, std::size_t teacherA, std::size_t slotS);
int PresenceExchangeGain(const PresenceExchange& e);
// Carries out the exchange; false (nothing changed) when either teacher cannot take the other's slot.
bool PerformPresenceExchange(tdaten2& plan, const PresenceExchange& e);

struct PresenceBalance {
    int openDemand = 0;
    int capacity = 0;
};
PresenceBalance GetPresenceDemandAndCapacity(tdaten2& plan);
// The smallest weight of the slots in demand; 10000 when none is.
int GetMinPresenceWeight(const tdaten2& plan);

} // namespace korva
