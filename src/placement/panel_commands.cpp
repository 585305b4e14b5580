/*
 * Carries out the panel's plan changes by chaining the placing, removal and room routines. Apart
 * from PlaceAfterUnitChange, each command opens an UndoAction before its first change and commits
 * it after the last, so its records form one undo step. Whether something changed is read from the
 * records written, before the commit, and can differ from whether the command succeeded.
 */
#include "placement/panel_commands.h"

#include "placement/place_unit.h"
#include "placement/plan_removal.h"
#include "placement/undo_commands.h"

#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

namespace korva {

namespace {

// Writes a record and moves the undo position on, so that consecutive room changes do not share
// one record.
constexpr int kPanelRoomRecords = kRoomUndoRecord | kRoomUndoAdvance;

// Places the unit as a part of the caller's action: the placing's own mark goes, and its first
// record tells that the lesson was placed again from the panel. No room is booked.
bool placeAsPartOfAction(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t unit, std::size_t slot)
{
    // The records of the placing follow this position, which is how the first of them is found
    // again below.
    const std::int32_t before = programState().UndoPosition;
    // The false lets a unit through whose weekly hours are already used up; PlaceUnit would
    // otherwise refuse it with a message.
    if (!PlaceUnit(plan, static_cast<std::int16_t>(entity), kind, static_cast<std::int32_t>(unit),
                   static_cast<std::uint8_t>(slot), false, 0, programState().Settings))
        return false;
    if (programState().UndoRing && programState().UndoPosition != before) {
        TUndoEintrag& first = programState().UndoRing->record(NextUndoPosition(before));
        // PlaceUnit has already closed its own action; here the enclosing UndoAction does the
        // closing, so the bit is cleared and the others are kept.
        first.Uinfo = static_cast<std::uint16_t>((first.Uinfo & ~kUndoAbschluss) | kUndoWiederverplant);
    }
    return true;
}

} // namespace

bool PlaceFromPanel(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t unit, std::size_t slot,
                    std::size_t room, std::size_t teacher)
{
    const UndoAction action;
    if (!placeAsPartOfAction(plan, kind, entity, unit, slot))
        return false;
    // The booking's outcome does not enter the result: true speaks for the lesson alone.
    if (room != 0)
        AssignRoomAtSlot(plan, room, teacher, slot, kRoomModeAdd, kPanelRoomRecords);
    action.commit();
    return true;
}

bool PlaceAfterUnitChange(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t unit, std::size_t slot,
                          std::size_t room, std::size_t teacher)
{
    const bool placed = unit != 0 && placeAsPartOfAction(plan, kind, entity, unit, slot);
    // The history is forgotten just below, so the booking writes no record.
    if (placed && room != 0)
        AssignRoomAtSlot(plan, room, teacher, slot, kRoomModeAdd, 0);
    // Happens even when nothing was placed, since the unit numbers had changed before the call.
    DropUndoHistory();
    return placed;
}

PlanCommandResult ReplaceEntryAtSlot(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t slot,
                                     std::size_t unit)
{
    const UndoAction action;
    PlanCommandResult result;
    result.done = DeletePlanEntry(plan, kind, static_cast<std::int32_t>(entity), kRemoveAllRooms, true, true,
                                  static_cast<std::uint8_t>(slot), 0);
    // A slot that could not be emptied gets no new unit. A refused placing does not reset done.
    if (result.done && unit != 0)
        placeAsPartOfAction(plan, kind, entity, unit, slot);
    result.changed = action.wroteRecords();
    action.commit();
    return result;
}

PlanCommandResult ChangeTeacherRoomAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room)
{
    const UndoAction action;
    PlanCommandResult result;
    const int first = GetTeacherRoom(plan, teacher, slot, 1);
    // Keeping the same room is no change: done and changed both stay false. The test for above 0
    // must precede the cast to an unsigned number.
    if (first > 0 && static_cast<std::size_t>(first) == room)
        return result;
    // Each change has its own record: the booking written over the removal's record would
    // lose the old room on undo.
    if (first > 0)
        RemoveTeacherRoomAtSlot(plan, teacher, slot, static_cast<std::size_t>(first), true, kPanelRoomRecords);
    if (room != 0)
        AssignRoomAtSlot(plan, room, teacher, slot, kRoomModeAdd, kPanelRoomRecords);
    result.done = true;
    result.changed = action.wroteRecords();
    action.commit();
    return result;
}

PlanCommandResult AddTeacherRoomAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room,
                                       bool freeTeacher, bool freeRoom)
{
    const UndoAction action;
    PlanCommandResult result;
    // Both removals come before the booking, because the booking adds to what is there and does
    // not replace it.
    if (freeTeacher)
        RemoveTeacherRoomsAtSlot(plan, teacher, slot, kPanelRoomRecords);
    if (freeRoom)
        ClearRoomAtSlot(plan, room, slot, true, kPanelRoomRecords);
    // If the booking returns 0 after a removal wrote records, done is false while changed is true.
    result.done = AssignRoomAtSlot(plan, room, teacher, slot, kRoomModeAdd, kPanelRoomRecords) != 0;
    result.changed = action.wroteRecords();
    action.commit();
    return result;
}

PlanCommandResult RemoveTeacherRoomBooking(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room)
{
    const UndoAction action;
    RemoveTeacherRoomAtSlot(plan, teacher, slot, room, true, kPanelRoomRecords);
    PlanCommandResult result;
    result.changed = action.wroteRecords();
    // A removal that wrote no record counts as not done.
    result.done = result.changed;
    action.commit();
    return result;
}

} // namespace korva
