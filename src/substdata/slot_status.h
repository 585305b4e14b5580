#pragma once
// What a teacher is doing at some moment of a school day, and whether a room can be used then,
// as the numeric codes every substitution decision is taken on. Both look at the timetable of
// the day's plan record and at the day's entries together, so that absences, cancelled lessons,
// relocations and substitutions already recorded change the answer.
//
// Teacher codes: 0 free, 1 special hour that can be called on, 2 other special hour, 3 teaches,
// 4 absent, 5 substitutes a lesson, 6 teaches a supervising unit, 7 substitutes a duty or special
// hour, 8 own break duty, 9 no slot or teacher, 10 exam supervision, 11 already substitutes a
// break duty, 12 teaches a "VertFach" subject, 13 special hour of "Sonderstunden2", 14 covered by
// an absence of all classes, 15 special hour of "Sonderstunden" (itself to be substituted).
// Room codes: 0 free, 1 too few seats, 2 blocked, 3 used by a lesson, 4 absent, 5 given away,
// 6 absent for an exam, 7 used by a special hour, 8 absent for a written test, 9 no room.
//
// With time grids in use the codes are computed by clock time over every standard period the
// entry's real time touches; otherwise for the one week-grid slot.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace korva {

struct tdaten2;
struct TTagesplan;
class SubstContext;

namespace TeacherStatus {
inline constexpr int Free = 0;
inline constexpr int CallableSpecialHour = 1;
inline constexpr int SpecialHour = 2;
inline constexpr int Teaches = 3;
inline constexpr int Absent = 4;
inline constexpr int Substitutes = 5;
inline constexpr int SupervisingUnit = 6;
inline constexpr int SubstitutesDuty = 7;
inline constexpr int OwnDuty = 8;
inline constexpr int NoSlot = 9;
inline constexpr int ExamSupervision = 10;
inline constexpr int SubstitutesBreakDuty = 11;
inline constexpr int TeachesVertFach = 12;
inline constexpr int SpecialHour2 = 13;
inline constexpr int AllClassesAbsent = 14;
inline constexpr int SpecialHourToSubstitute = 15;
} // namespace TeacherStatus

namespace RoomStatus {
inline constexpr int Free = 0;
inline constexpr int TooSmall = 1;
inline constexpr int Blocked = 2;
inline constexpr int Occupied = 3;
inline constexpr int Absent = 4;
inline constexpr int GivenAway = 5;
inline constexpr int ExamAbsence = 6;
inline constexpr int SpecialHour = 7;
inline constexpr int WrittenTest = 8;
inline constexpr int NoRoom = 9;
} // namespace RoomStatus

// --- teachers ---
int GetTeacherSlotStatus(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot,
                         std::size_t& outEntry, std::int32_t from, std::int32_t to);
// grid >= 0: the time grid of the entry's class; -s: the time of duty s gives the interval.
int GetTeacherStatusByTimes(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t teacher,
                            std::size_t& outEntry, std::int32_t from, std::int32_t to, std::size_t slot);
int GetTeacherSlotStatusForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                 std::size_t teacher, std::size_t& outEntry);
int GetTeacherStatusForEntry(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t entry,
                             std::size_t& outEntry, std::size_t teacher);

// --- rooms ---
int GetRoomStatusForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t entry);
// For a lesson unit that has no entry yet; outEntry names the entry behind codes 5 and 8.
int GetRoomSlotStatus(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t unit,
                      std::size_t& outEntry, std::int32_t from, std::int32_t to, std::size_t slot);
int GetRoomSlotStatusByTimes(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t room,
                             std::size_t& outEntry, std::int32_t from, std::int32_t to, std::size_t slot,
                             std::size_t unit);

struct RoomCandidate {
    std::uint16_t room = 0;
    std::int16_t score = 0;
    bool operator==(const RoomCandidate&) const = default;
};
// The free rooms (then the rooms with too few seats, at -100) for the entry, best first.
void CollectRoomCandidates(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t unit,
                           std::size_t& total, std::size_t& freeCount, std::vector<RoomCandidate>& list);

// --- small tests ---
bool IsSlotInAllClassesAbsence(const TTagesplan& day, std::size_t slot);
// A duty entry that gives the teacher's duty s to someone else; its index in outEntry.
bool IsSupervisionHandedOver(const TTagesplan& day, std::size_t teacher, std::size_t duty, std::size_t& outEntry);
// The first of the teacher's duties on the weekday whose time overlaps [start, end); 0 if none.
std::size_t FindTeacherSupervisionAtTime(const tdaten2& plan, std::size_t teacher, std::size_t weekday,
                                         std::int32_t start, std::int32_t end);
// Whether the teacher's duty in the break before (position 0) or after (position 2) the period
// of slot t was given to someone else.
bool IsBreakSupervisionHandedOver(const TTagesplan& day, std::size_t entry, std::size_t teacher, std::size_t slot,
                                  int position, std::size_t& outEntry);

} // namespace korva
