#pragma once
// Rules and table operations of break supervisions: places and duties, and the rule who may
// take a duty. The supervision times and their repair after loading are plandata's
// (plandata/supervision_times), reached through this header as well.

#include "rooms/rooms_services.h"

#include "plandata/auswahlmenge.h"
#include "plandata/supervision_times.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;
class tnewinifile;

// --- places and duties ---

bool SupervisionPlaceNameExists(const tdaten2& plan, std::string_view name, std::size_t except);
// Every duty at place `from` refers to `to`, and `to` takes the place record.
void MoveSupervisionPlace(tdaten2& plan, std::size_t from, std::size_t to);
// A new place "Ort<n>" (the smallest free number) at index 1..count+1; later places move up.
// False when 100 places exist.
bool InsertSupervisionPlace(tdaten2& plan, std::size_t index);
// Duties at place n lose their place; later places move down. Nothing for n out of range.
void DeleteSupervisionPlace(tdaten2& plan, std::size_t n);
void DeleteSupervisionTime(tdaten2& plan, std::size_t n);
// Duty `from` becomes duty `to`: teachers' lists and the set's membership follow.
void MoveSupervisionDuty(tdaten2& plan, std::size_t from, std::size_t to, TAuswahlMenge* set);
// A new duty without place, time or teacher at index 1..count+1. False when 400 duties exist.
bool InsertSupervisionDuty(tdaten2& plan, std::size_t index, TAuswahlMenge* set);
// The duty leaves its teacher (and the presence mark it held) and the table.
void DeleteSupervisionDuty(tdaten2& plan, std::size_t n, TAuswahlMenge* set);
bool IsSupervisionDutyComplete(const tdaten2& plan, std::size_t duty);
// Deletes duties without place or time, puts every duty on the slot of its time's period and
// takes teachers off duties they cannot hold: with time grids those that clash in real time
// (listed in `report` instead, "Mo Zeit1  MUE", when `unassign` is false), without them those
// whose period holds a lesson of theirs.
void CheckAllSupervisions(tdaten2& plan, bool unassign, std::vector<std::string>* report);
// With time grids: recomputes from its period every time whose duties clash, and keeps the new
// clock times only when no duty clashes any more.
void RepairSupervisionTimeCollisions(tdaten2& plan);

// --- the teacher rule ---

// SupervisionFlags: bit 15 set means the teacher cannot take the duty.
inline constexpr std::uint16_t kSupImpossible = 0x8000;
inline constexpr std::uint16_t kSupOtherDuty = 0x8100;
inline constexpr std::uint16_t kSupLesson = 0x8200;
inline constexpr std::uint16_t kSupBlockedAround = 0x8400;
inline constexpr std::uint16_t kSupTenDuties = 0x8800;
inline constexpr std::uint16_t kSupNoLessonAround = 0x1000;
inline constexpr std::uint16_t kSupClassLeader = 0x0001;
inline constexpr std::uint16_t kSupManagement = 0x0002;
inline constexpr std::uint16_t kSupTooMany = 0x0004;
inline constexpr std::uint16_t kSupNoTeacher = 0x0008;
inline constexpr std::size_t kMaxTeacherDuties = 10;

// `roomsServices().SupervisionSettings` holds them.
void LoadSupervisionRules(const tnewinifile& ini);
void SaveSupervisionRules(tnewinifile& ini);

// The plan entry that marks presence hours is `roomsServices().PresenceSpecialHour`.
int SumTeacherPresenceWeight(const tdaten2& plan, std::size_t teacher, std::size_t day);

// Both duties fall into one break: same slot and position; after period n and before period
// n+1 of one day; with time grids, overlapping clock times on one day.
bool SupervisionsCoincide(const tdaten2& plan, std::size_t a, std::size_t b);

struct SupervisionMeasures {
    int lessonsThatDay = 0;
    int othersWeight = 0;
    int othersWeightThatDay = 0;
    int presenceWeight = 0;
    int presenceWeightThatDay = 0;
    int entryAtSlot = 0;
    int before = 0; // neighbour codes: location value of the lesson's room (-1 no room), -2 one
    int after = 0;  // free period then a lesson, -3 nothing near, -4 blocked
    int distance = 0;
};
std::uint16_t GetSupervisionTeacherFlags(const tdaten2& plan, std::size_t duty, std::size_t teacher,
                                         SupervisionMeasures& measures);
std::int16_t RateSupervisionTeacher(std::uint16_t flags, const SupervisionMeasures& measures);
// With messages the user is told why the teacher cannot take the duty, or asked whether to
// give it despite a problem (the answer sets or clears bit 15).
std::uint16_t CheckSupervisionTeacher(const tdaten2& plan, std::size_t duty, std::size_t teacher, bool withMessages);
// The problem text of the flags, for the teacher's short name; empty when nothing is wrong.
std::string DescribeSupervisionProblems(const tdaten2& plan, std::uint16_t flags, std::size_t teacher, bool& impossible);
// Gives the duty to the teacher when the rule allows it; a refusal changes nothing.
bool TryAssignSupervision(tdaten2& plan, std::size_t duty, std::size_t teacher);
int SumTeacherSupervisionCount(const tdaten2& plan, std::size_t teacher, std::size_t day);
std::string GetTeacherSupervisionInfo(const tdaten2& plan, std::size_t teacher);

struct SupervisionCandidate {
    std::size_t teacher = 0;
    int rating = 0;
};
// The teachers who may take the duty, best rating first (equal ratings in random order).
std::vector<SupervisionCandidate> ListSupervisionCandidates(const tdaten2& plan, std::size_t duty);

// The weight of the duties without teacher (with "Gemeinsam" also the missing presence hours)
// and what the teachers can still take.
struct SupervisionDemand {
    int openDemand = 0;
    // The duties the teachers can still take, and how many teachers have such room left.
    int capacity = 0;
    int teachersWithRoom = 0;
};
SupervisionDemand GetSupervisionDemandAndCapacity(const tdaten2& plan);

} // namespace korva
