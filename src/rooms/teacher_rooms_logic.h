#pragma once
// Rooms that follow the teacher instead of the class: rooms for the teachers' special hours
// (consultation hours) and the teacher-room principle, where a teacher keeps a fixed teacher
// room or one of a teacher-room group for lessons that need no subject room.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// The special hours offered for consultation rooms: 4, 9 and 12, then every special hour from 21
// on that may stand in teacher plans.
std::vector<std::size_t> ConsultationSpecialHours(const tdaten2& plan);

// Adds the room at every slot where a chosen teacher's plan holds the special hour (without
// asking, also when others use the room); one line per booking ("MUE Mo3 > R1"). Nothing for
// special hours up to 1 (free and blocked) or without a room.
std::vector<std::string> AssignConsultationRoom(tdaten2& plan, const TAuswahlMenge& teachers, std::size_t specialHour,
                                                std::size_t room);
// Takes the room away again at those slots ("MUE Mo3 gelöscht R1").
std::vector<std::string> RemoveConsultationRoom(tdaten2& plan, const TAuswahlMenge& teachers, std::size_t specialHour,
                                                std::size_t room);

// Teacher-room principle. Only lessons whose unit has no subject-room group are touched, and a
// lesson's own fixed room is always kept.
// Removes rooms that contradict the fixed teacher rooms and teacher-room groups of the chosen
// teachers: the teachers' wrong rooms, and their rooms held by other teachers.
std::vector<std::string> ClearWrongTeacherRooms(tdaten2& plan, const TAuswahlMenge& teachers);
// Books each chosen teacher's fixed teacher room for the lessons; what could not be booked goes
// to `problems`.
std::vector<std::string> AssignFixedTeacherRooms(tdaten2& plan, const TAuswahlMenge& teachers,
                                                 std::vector<std::string>& problems);
// Gives the free rooms of their teacher-room groups to the chosen teachers, slot by slot, the
// scarcest rooms and the teachers with the fewest free rooms first; the teachers left without a
// room go to `problems`, after the candidate report of slot 1.
std::vector<std::string> AssignTeacherRoomGroups(tdaten2& plan, const TAuswahlMenge& teachers,
                                                 std::vector<std::string>& problems);
// One slot of the above; the candidate report is written when `report` is set.
void AssignTeacherRoomGroupsAtSlot(tdaten2& plan, const TAuswahlMenge& teachers, std::size_t slot,
                                   std::vector<std::string>& lines, std::vector<std::string>* report);

} // namespace korva
