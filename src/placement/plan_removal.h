#pragma once
// Taking entries out of the per-slot plans: a lesson with its whole coupling (and its whole block
// where the unit is placed in blocks), special entries and locks, room bookings; and the small
// writers of special entries, free days and locks. Every change is recorded in the undo ring;
// none of these routines closes the undo action, the caller does (mark at its start position
// when the position moved, or undo back to it when the action is refused).

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Plan kinds of the routines below.
inline constexpr std::uint8_t kPlanKindClass = 1;
inline constexpr std::uint8_t kPlanKindTeacher = 2;
inline constexpr std::uint8_t kPlanKindRoom = 3;

// Room modes of `DeletePlanEntry`: free one room (the occupant's recorded room) or all.
inline constexpr std::int16_t kRemoveOneRoom = 1;
inline constexpr std::int16_t kRemoveAllRooms = 2;

// The undo records of removals the user agreed to by answering DeletePlanEntry's question,
// since the last ForgetAgreedRemovals. A placement's list of what it displaced leaves them out:
// the user was asked about them already.
void ForgetAgreedRemovals();
bool IsAgreedRemoval(std::int32_t undoPosition);

// Empties one slot of a class (kind 1), teacher (2) or room (3) plan, or overwrites it with the
// special entry `newCode` when `clear` is false. A lesson goes with its coupling and block; for a
// room plan `newCode` is the teacher who is to get the room, and the teacher's present room is
// freed first. Fixed lessons are refused with a message; unless `silent`, the user is asked
// before anything unexpected goes. True when the slot was emptied or nothing had to be done;
// false when refused, when the slot already holds `newCode`, or for numbers outside the plan.
//
// Grid callers that pass (kind, number, new code, slot, silent, keep code, -, type) map to this
// as: clear = keep code, roomMode = type.
bool DeletePlanEntry(tdaten2& plan, std::uint8_t kind, std::int32_t index, std::int16_t roomMode, bool clear,
                     bool silent, std::uint8_t slot, std::int32_t newCode);

// Writes a special entry (code <= 0) into a class, teacher or room plan, with a placement record
// when `record` is set. -8 marks the teacher's free day (the whole day); -6 and -7 go to every
// member of the staff council or directorate and give false, as does slot 0 or another kind.
bool SetSpecialEntry(tdaten2& plan, std::uint8_t slot, std::uint8_t kind, bool record, std::int32_t code,
                     std::int32_t index);
// Every free or locked period of the teacher's day becomes the free-day entry -8. With
// markGroup and record the changes are closed as one undo action.
void MarkTeacherFreeDay(tdaten2& plan, std::size_t teacher, std::size_t day, bool markGroup, bool record);
// The staff-council (-6) or directorate (-7) hour at the slot is emptied for every member.
void ClearFlaggedTeachersSpecialHour(tdaten2& plan, std::size_t slot, std::int32_t code);
// Every free period of the day in the plan becomes locked (-1), recorded.
void LockFreeSlotsOfDay(tdaten2& plan, std::size_t day, std::uint8_t kind, std::size_t index);
// For the slots firstSlot..lastSlot (day != 0: only those of that day): in lockMode each free
// slot is locked; otherwise each slot is emptied silently, its special entries too unless
// keepSpecial.
void ClearPlanSlots(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t firstSlot,
                    std::size_t lastSlot, std::size_t day, bool keepSpecial, bool lockMode);

} // namespace korva
