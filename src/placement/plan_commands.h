#pragma once
// The plan-changing commands of the plan windows: moving, copying and placing lessons, removing,
// blocking and locking slots, fixing and releasing lessons, the place menu and the time-grid
// check. Each command frames its own undo action, so a window only calls it and refreshes; no
// window writes undo records or plan cells itself.
//
// The plan is named by its kind (1 class, 2 teacher, 3 room) and the number of its class,
// teacher or room, as the grids show it.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct tdaten2;

// What a command did: `done` as the command reports it, `changed` when it wrote undo records
// (the plan changed and one undo takes it back).
struct PlanCommandResult {
    bool done = false;
    bool changed = false;
};

// Whether the time grids allow the entry (a unit, or a special hour in a teacher plan) at the
// slot of a class or teacher plan; when they do not, the user is asked whether to go on. The
// entry at the slot makes way for the check only and is back afterwards. True for other plans,
// other entries and plans without time grids.
bool TimeGridAllowsEntry(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t entry, std::size_t slot);

// Places a unit or special entry from a list or the selection into the class or teacher plan at
// the slot, after the time-grid check; refuseFull refuses a unit whose hours are all placed.
bool PlaceEntryFromList(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t entry, std::size_t slot,
                        bool refuseFull);

// Books the room for the teacher's lesson at the slot (a room dropped onto a teacher plan). A
// special hour that takes no room is refused with the message.
bool PlaceRoomForTeacher(tdaten2& plan, std::size_t teacher, std::size_t room, std::size_t slot);

// Moves the unit's lesson at `from` of the class or teacher plan to `to`, or copies it there.
// A move is one undo action: the removal keeps the action mark and carries the "placed again"
// flag, the placing joins it. A refused placement leaves the plan as it was.
bool MoveLesson(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t unit, std::size_t from,
                std::size_t to, bool copy);

// As MoveLesson without copy, for a move that must not double a lesson: when the lesson at
// `from` cannot be taken out (a fixed lesson, say), nothing is placed and the plan stays as it was.
bool MoveLessonWhenRemoved(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t unit, std::size_t from,
                           std::size_t to);

// PlaceEntryFromList without refusing a full unit, as one action; `changed` when the placing
// stands and wrote records.
PlanCommandResult PlaceEntryAsAction(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t entry,
                                     std::size_t slot);
// The special hour `code` placed at the slot of every plan named in `indices`: one action,
// which one undo takes back whole.
PlanCommandResult PlaceSpecialHourInPlans(tdaten2& plan, std::uint8_t kind, const std::vector<int>& indices,
                                          std::int32_t code, std::size_t slot);

// Moves a special entry or lock of the class or teacher plan from one slot to another: out of
// the old slot, into the new one, as one action. A refused placement leaves the plan as it was.
bool MoveSpecialEntry(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t code, std::size_t from,
                      std::size_t to);

// Empties the slot (a lesson goes with its coupling and block), silently; one action.
PlanCommandResult RemoveEntryAt(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot);
// Blocks the slot (entry -1), clearing what is there; one action.
PlanCommandResult BlockSlot(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot);
// Empties the slots first..last (only those of the day when day is not 0); one action.
void ClearSlotRange(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t first, std::size_t last,
                    std::size_t day);
// From slot start on, locks every free slot (lock) or frees every locked one; one action.
void LockFreeSlotsFrom(tdaten2& plan, std::uint8_t kind, std::size_t index, int start, bool lock);
// Locks the free slots of the slot's day; one action.
void LockDayOfSlot(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot);

// Fixing in a class or teacher plan: what 1 toggles the lesson at the slot, 2 fixes the whole
// plan. False when nothing applied.
bool FixLessons(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot, int what);
// Releasing: what 1 the lesson at the slot, 2 the whole class or teacher plan, 3 every lesson
// of the school. False when nothing applied.
bool UnfixLessons(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot, int what);

// The choice of a single plan's place menu at the slot: in a class or teacher plan the unit
// `chosen` is placed; in a room plan the room goes to teacher `chosen`'s lesson there (a
// teacher without a lesson there is refused with the message). One action.
PlanCommandResult PlaceMenuChoice(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t chosen,
                                  std::size_t slot);

// Locks the room at the slot: every user gives it up, then the lock is written; one action.
PlanCommandResult LockRoomAtSlot(tdaten2& plan, std::size_t room, std::size_t slot);

// Frees the room at the slot: of every occupant, or only of the shown one. One action.
PlanCommandResult ClearRoomOccupant(tdaten2& plan, std::size_t room, std::size_t slot, bool allOccupants);

// Exchanges two rooms at the slot: teacher1 gives up room1 and gets room2, teacher2 gives up
// room2 and gets room1; a teacher 0 has no part, so a single teacher simply changes rooms.
// Nothing when a room is 0. With undo the exchange is one action; without, no records.
PlanCommandResult SwapRoomsAtSlot(tdaten2& plan, std::size_t teacher1, std::size_t teacher2, bool withUndo,
                                  std::size_t slot, std::size_t room2, std::size_t room1);

// Moves the teacher's booking of room `from` at the slot to room `to`: the teacher gives up
// `from` (its occupation passes on), then gets `to` in addition to any other rooms (addRoom)
// or as the only room, which then is the teacher's alone. One action.
PlanCommandResult MoveRoomBooking(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t from,
                                  std::size_t to, bool addRoom);

// Empties the whole week of a class, teacher or room plan (a room is freed of every user);
// one action.
PlanCommandResult ClearWholePlan(tdaten2& plan, std::uint8_t kind, std::size_t index);
// Locks every slot of a class or teacher plan, taking out the lessons there (a fixed lesson
// stays, with the removal's message); one action.
PlanCommandResult LockWholePlan(tdaten2& plan, std::uint8_t kind, std::size_t index);

// Every slot locked in the class plan `source` becomes locked in the chosen classes where they
// are free. The locks are written as they are, without undo records, as they always were.
void CopyClassLocks(tdaten2& plan, std::size_t source, const TAuswahlMenge& classes);
// After a move search from an afternoon slot: the start slot is locked again in every class of
// the start unit's coupling where it is free, so that the afternoon does not fill up by the
// search. Written without undo records, as the locks of the class plans always are.
void RelockStartSlotOfCoupling(tdaten2& plan, std::size_t unit, std::size_t slot);

} // namespace korva
