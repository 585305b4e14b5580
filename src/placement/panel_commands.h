#pragma once
// The plan changes of the planner panel and of the collective plan's room and list drops, each
// framing its own undo: placing a unit from the panel with its room booking, placing after the
// units changed, replacing the entry at a slot, changing or booking a teacher's room at a slot.
// The windows' logic asks its questions and changes units itself, then calls one of these.
//
// The plan is named by its kind (1 class, 2 teacher) and the number of its class or teacher.

#include "placement/plan_commands.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Places the unit at the slot and, when `room` is given, books it for `teacher` there: one
// action, whose first record tells that a lesson was placed again from the panel. True when the
// unit was placed; a refused placement books no room.
bool PlaceFromPanel(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t unit, std::size_t slot,
                    std::size_t room = 0, std::size_t teacher = 0);

// After units were created or changed: places the unit (none when 0) and books the room as
// above, then forgets the undo history, whose records name units by their old numbers. True
// when the unit was placed.
bool PlaceAfterUnitChange(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t unit, std::size_t slot,
                          std::size_t room = 0, std::size_t teacher = 0);

// Takes the entry at the slot out (with its coupling, block and rooms) and places the unit
// there (none when 0): one action. `done` when the slot could be emptied.
PlanCommandResult ReplaceEntryAtSlot(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t slot,
                                     std::size_t unit);

// The teacher's first room at the slot is given up and `room` (none when 0) booked instead:
// one action of two records, so undo gives the old room back.
PlanCommandResult ChangeTeacherRoomAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room);

// Books `room` for the teacher's lesson at the slot in addition to the teacher's rooms, after
// freeing the teacher's rooms (freeTeacher) and the room of its users (freeRoom): one action.
PlanCommandResult AddTeacherRoomAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room,
                                       bool freeTeacher, bool freeRoom);

// The teacher gives up `room` at the slot, its occupation passing on: one action.
PlanCommandResult RemoveTeacherRoomBooking(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room);

} // namespace korva
