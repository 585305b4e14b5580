/*
 * Carries out the editing commands on class, teacher and room plans: placing, moving, removing,
 * blocking and fixing entries, and booking rooms. A command checks its input, then leaves the
 * writing to the removal, placing and room functions, often inside an UndoAction whose outcome
 * comes back as done and changed. The undo ring and its position are shared state: an action is
 * marked by kUndoAbschluss on its first record, so a command of several steps must clear the marks
 * of its later steps to be undone as one. Moves remove first and place second, and roll the
 * removal back when placing fails.
 */
#include "placement/plan_commands.h"

#include "placement/place_unit.h"
#include "placement/placement_services.h"
#include "placement/plan_removal.h"

#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <string>

namespace korva {

namespace {

constexpr std::uint8_t ClassPlan = 1;
constexpr std::uint8_t TeacherPlan = 2;
constexpr std::uint8_t RoomPlan = 3;

// Room plans are left out because their entries are teachers, not units or special hours, so the
// time grid and the move commands do not apply to them.
bool isClassOrTeacher(std::uint8_t kind)
{
    return kind == ClassPlan || kind == TeacherPlan;
}

// The class or teacher the plan shows exists.
bool entityExists(const tdaten2& plan, std::uint8_t kind, std::size_t index)
{
    // A kind other than class or teacher gives false, so callers that passed this test may treat
    // "not a class" as "teacher".
    return kind == ClassPlan ? plan.schoolClass(index) != nullptr : kind == TeacherPlan && plan.teacher(index) != nullptr;
}

// Slots count from 1; 0 is no slot of the plan and fails here.
bool inPlan(const tdaten2& plan, std::size_t slot)
{
    return slot >= 1 && slot <= plan.SlotZahl;
}

// Narrows to the byte the removal and placing functions take. A value above 255 would wrap (256
// becomes 0), so callers test the slot against the plan first.
std::uint8_t slot8(std::size_t slot)
{
    return static_cast<std::uint8_t>(slot);
}

// Indices up to 32767 keep their value in this narrowing.
std::int16_t index16(std::size_t index)
{
    return static_cast<std::int16_t>(index);
}

// The first record of what was written after ring position p.
TUndoEintrag& recordAfter(std::int32_t p)
{
    // Meaningful only when the ring exists and something was written after p; otherwise this is a
    // record of another action. Callers test both before they change its flags.
    return programState().UndoRing->record(NextUndoPosition(p));
}

// Runs one change as an undo action of its own and tells whether it wrote records.
template <typename Change>
PlanCommandResult asOneAction(Change&& change)
{
    // Opened before the change runs, so that its start is the ring position just before the first
    // new record.
    const UndoAction action;
    PlanCommandResult result;
    result.done = change();
    // Kept apart from done: a command can succeed without writing a record, for example when it
    // clears an empty range.
    result.changed = action.wroteRecords();
    action.commit();
    return result;
}

} // namespace

// Tests the entry against the time grid as if the target slot were already free, and lets the user
// accept a collision. True also means "nothing to test": grid switched off, a room plan, or a slot
// outside the plan.
bool TimeGridAllowsEntry(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t entry, std::size_t slot)
{
    if (!plan.ZeitrasterAktiv || !isClassOrTeacher(kind) || !inPlan(plan, slot))
        return true;
    // Units are tested in both plans, codes below -1 only in teacher plans. An empty entry (0),
    // the code -1 and special hours in a class plan pass untested.
    if (!(entry > 0 || (entry < -1 && kind == TeacherPlan)))
        return true;
    // The lesson at the target makes way for the check only: its removal is an action of its
    // own, taken back whole before anything else is written.
    const UndoAction makeWay;
    DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, true, true, slot8(slot), 0);
    makeWay.commit();
    // A unit is tested over its whole block: block size 2 tests two periods, while a block size of
    // 0 still tests one. Special hours count as one period.
    const int length = entry > 0 ? std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(entry))) : 1;
    const std::size_t teacher = kind == TeacherPlan ? index : 0;
    bool allowed = CheckTimeGridConflicts(plan, teacher, entry, length, plan.SlotStunde[slot], plan.SlotTag[slot]);
    if (!allowed)
        allowed = ConfirmYesNo("Zeitraster-Stundenkollision\rDennoch fortsetzen");
    // Taken back when the answer is yes too, since the real placing does its own removal and must
    // find the plan unchanged.
    if (makeWay.wroteRecords())
        makeWay.rollback(plan);
    return allowed;
}

// Places a unit or special hour that comes from outside the plan, so no removal goes before it;
// the time grid is asked first and its refusal ends the command with the plan as it was.
bool PlaceEntryFromList(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t entry, std::size_t slot,
                        bool refuseFull)
{
    if (!inPlan(plan, slot))
        return false;
    // The plan grid fills this before a drop. No drop happened here, so problems left from an
    // earlier one must not be taken for the state before this placing.
    placementServices().RegelnVorher = 0;
    if (!TimeGridAllowsEntry(plan, kind, index, entry, slot))
        return false;
    return PlaceUnit(plan, index16(index), kind, entry, slot8(slot), refuseFull, 1, programState().Settings);
}

// Books a room through PlaceUnit with the roles turned round: the room is the plan's index and the
// teacher is the entry.
bool PlaceRoomForTeacher(tdaten2& plan, std::size_t teacher, std::size_t room, std::size_t slot)
{
    if (!inPlan(plan, slot))
        return false;
    const int own = GetTeacherUnitAt(plan, teacher, slot);
    // Special hours are stored as negative codes, and the set counts them one higher than the
    // table: code -3 is looked up as member 4, its short name in Sonderstunden[3]. Units and empty
    // slots skip this test.
    if (own < 0 && !IsSetMember(static_cast<std::size_t>(-own) + 1, programState().RoomableSpecialHours)) {
        ShowPlainMessage("Der Sonderstunde " + std::string(plan.Sonderstunden[static_cast<std::size_t>(-own)].Kuerzel) +
                         " kann kein Raum zugeordnet werden");
        return false;
    }
    return PlaceUnit(plan, index16(room), RoomPlan, static_cast<std::int32_t>(teacher), slot8(slot), false, 1, programState().Settings);
}

// Moves or copies a lesson. The removal and the placing are separate actions at first, so that the
// start of each is known when their marks are joined at the end; a copy skips the removal and
// ignores the from slot.
bool MoveLesson(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t unit, std::size_t from,
                std::size_t to, bool copy)
{
    if (!isClassOrTeacher(kind) || !inPlan(plan, to) || (!copy && !inPlan(plan, from)))
        return false;
    const UndoAction move;
    if (!copy) {
        DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, true, true, slot8(from), 0);
        // Closed before the placing action opens, so the removal's records lie in front of
        // placing.start().
        move.commit();
    }
    const UndoAction placing;
    bool placed = false;
    // Asked only after the removal, so that the lesson cannot collide with itself at its old
    // place.
    if (TimeGridAllowsEntry(plan, kind, index, unit, to)) {
        placementServices().RegelnVorher = 0;
        // A copy is passed as refuseFull, a move is not.
        placed = PlaceUnit(plan, index16(index), kind, unit, slot8(to), copy, 1, programState().Settings);
    }
    if (!placed) {
        if (move.wroteRecords())
            move.rollback(plan);
        return false;
    }
    // Removal and placing are one action: the placing's own mark goes, the removal's first
    // record tells that its lesson was placed again. A copy removed nothing and keeps its
    // mark, or undo would take the action before it back too.
    if (programState().UndoRing && move.start() != placing.start()) {
        // Different starts prove that the removal wrote at least one record, so
        // recordAfter(move.start()) is really the removal's.
        if (placing.wroteRecords())
            recordAfter(placing.start()).Uinfo &= static_cast<std::uint16_t>(~kUndoAbschluss);
        recordAfter(move.start()).Uinfo |= kUndoWiederverplant;
    }
    return true;
}

// MoveLesson does not look at the result of its removal; this variant does, by a trial. It removes
// the lesson, checks that the slot no longer holds the unit, takes the trial back and only then
// starts the real move.
bool MoveLessonWhenRemoved(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t unit, std::size_t from,
                           std::size_t to)
{
    if (!isClassOrTeacher(kind) || !inPlan(plan, to) || !inPlan(plan, from) || unit < 1)
        return false;
    const UndoAction removal;
    const bool removed =
        DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, true, true, slot8(from), 0);
    // A removal that reports success is not enough: the unit may still stand in the slot, and then
    // moving it would double it.
    if (!removed || GetEntityEntryAtSlot(plan, from, kind, index) == unit) {
        if (removal.wroteRecords())
            removal.rollback(plan);
        return false;
    }
    // MoveLesson removes the lesson again itself, so the trial must leave neither a gap in the
    // plan nor records of its own.
    if (removal.wroteRecords())
        removal.rollback(plan);
    return MoveLesson(plan, kind, index, unit, from, to, false);
}

PlanCommandResult PlaceEntryAsAction(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t entry,
                                     std::size_t slot)
{
    PlanCommandResult result = asOneAction([&] { return PlaceEntryFromList(plan, kind, index, entry, slot, false); });
    // Records left by a refused placing do not count as a change.
    result.changed = result.done && result.changed;
    return result;
}

// Places one special hour in several plans as one undo step. Done is true as soon as one plan
// accepted it; plans that refuse do not stop the others.
PlanCommandResult PlaceSpecialHourInPlans(tdaten2& plan, std::uint8_t kind, const std::vector<int>& indices,
                                          std::int32_t code, std::size_t slot)
{
    if (code >= 0 || !inPlan(plan, slot))
        return {};
    PlanCommandResult result = asOneAction([&] {
        const std::int32_t start = programState().UndoPosition;
        bool placed = false;
        for (int index : indices) {
            const std::int32_t before = programState().UndoPosition;
            // The call stands left of the || so that it still runs for the remaining plans after
            // one has succeeded.
            placed = PlaceEntryFromList(plan, kind, static_cast<std::size_t>(index), code, slot, false) || placed;
            // Each placing marks itself as an action; all of them together are one.
            if (programState().UndoRing && before != start && programState().UndoPosition != before)
                recordAfter(before).Uinfo &= static_cast<std::uint16_t>(~kUndoAbschluss);
        }
        return placed;
    });
    result.changed = result.done && result.changed;
    return result;
}

// Moves a special hour as one action. Unlike MoveLesson it stops when nothing was removed, and it
// commits the removal's action last, once the placing's own mark is gone.
bool MoveSpecialEntry(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t code, std::size_t from,
                      std::size_t to)
{
    if (!isClassOrTeacher(kind) || !inPlan(plan, from) || !inPlan(plan, to) || code >= 0)
        return false;
    const UndoAction move;
    const bool removed =
        DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, true, true, slot8(from), 0);
    const UndoAction placing;
    // The order matters: without a successful removal the placing is not tried, so the code cannot
    // end up in both slots.
    if (!removed || !PlaceEntryFromList(plan, kind, index, code, to, false)) {
        if (move.wroteRecords())
            move.rollback(plan);
        return false;
    }
    // The placing marked itself; the move is one action from the removal on.
    if (programState().UndoRing && placing.start() != move.start() && placing.wroteRecords())
        recordAfter(placing.start()).Uinfo &= static_cast<std::uint16_t>(~kUndoAbschluss);
    move.commit();
    return true;
}

PlanCommandResult RemoveEntryAt(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot)
{
    if (!inPlan(plan, slot))
        return {};
    return asOneAction([&] {
        return DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, true, true, slot8(slot), 0);
    });
}

// Blocking uses PlaceUnit like a lesson, with the blocked code as the entry, but without the
// time-grid question.
PlanCommandResult BlockSlot(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot)
{
    if (!inPlan(plan, slot))
        return {};
    return asOneAction([&] { return PlaceUnit(plan, index16(index), kind, kEintragBlockiert, slot8(slot), false, 0, programState().Settings); });
}

void ClearSlotRange(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t first, std::size_t last,
                    std::size_t day)
{
    asOneAction([&] {
        // An empty range, such as 5 to 4, clears nothing.
        if (first <= last)
            ClearPlanSlots(plan, kind, index, first, last, day, false, false);
        return true;
    });
}

// Locks the empty slots from start to the end of the week, or frees the blocked ones. Only entries
// equal to wanted are touched: with 0, 12, 0 in slots 1 to 3, locking from 1 blocks slots 1 and 3
// and keeps unit 12.
void LockFreeSlotsFrom(tdaten2& plan, std::uint8_t kind, std::size_t index, int start, bool lock)
{
    const int wanted = lock ? 0 : kEintragBlockiert;
    asOneAction([&] {
        // A start of 0 or below begins at slot 1.
        for (int s = std::max(1, start); s <= plan.SlotZahl; ++s)
            if (GetEntityEntryAtSlot(plan, static_cast<std::size_t>(s), kind, index) == wanted)
                DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, !lock, true, slot8(s),
                                lock ? kEintragBlockiert : 0);
        return true;
    });
}

void LockDayOfSlot(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot)
{
    if (!inPlan(plan, slot))
        return;
    asOneAction([&] {
        LockFreeSlotsOfDay(plan, plan.SlotTag[slot], kind, index);
        return true;
    });
}

// With what 1 the lesson in the slot is toggled, so a fixed one is released; with 2 the whole plan
// is fixed and the slot is ignored. Other values do nothing and give false.
bool FixLessons(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot, int what)
{
    if (!entityExists(plan, kind, index))
        return false;
    const bool classes = kind == ClassPlan;
    if (what == 1) {
        if (!inPlan(plan, slot))
            return false;
        const bool fixed = classes ? IsClassLessonFixed(plan, index, slot) : IsTeacherLessonFixed(plan, index, slot);
        if (classes)
            fixed ? UnfixClassLessonAtSlot(plan, index, slot) : FixClassLessonAtSlot(plan, index, slot);
        else
            fixed ? UnfixTeacherLessonAtSlot(plan, index, slot) : FixTeacherLessonAtSlot(plan, index, slot);
        return true;
    }
    if (what == 2) {
        classes ? FixClassPlan(plan, index) : FixTeacherPlan(plan, index);
        return true;
    }
    return false;
}

bool UnfixLessons(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot, int what)
{
    // Comes before the existence test because it releases the lessons of all plans and needs no
    // valid kind or index.
    if (what == 3) {
        UnfixAllLessons(plan);
        return true;
    }
    if (!entityExists(plan, kind, index))
        return false;
    const bool classes = kind == ClassPlan;
    // A slot outside the plan falls through to the final false.
    if (what == 1 && inPlan(plan, slot)) {
        classes ? UnfixClassLessonAtSlot(plan, index, slot) : UnfixTeacherLessonAtSlot(plan, index, slot);
        return true;
    }
    if (what == 2) {
        classes ? UnfixClassPlan(plan, index) : UnfixTeacherPlan(plan, index);
        return true;
    }
    return false;
}

// The meaning of chosen depends on the plan: in class and teacher plans it is the entry to place,
// in a room plan the teacher who gets the room.
PlanCommandResult PlaceMenuChoice(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t chosen,
                                  std::size_t slot)
{
    if (!inPlan(plan, slot))
        return {};
    if (isClassOrTeacher(kind))
        return asOneAction([&] { return PlaceUnit(plan, index16(index), kind, chosen, slot8(slot), true, 1, programState().Settings); });
    const auto teacher = static_cast<std::size_t>(chosen);
    if (kind != RoomPlan || !plan.teacher(teacher))
        return {};
    // A room needs a real unit here; an empty slot (0) and special or blocked codes (negative)
    // both end in the message.
    if (GetTeacherUnitAt(plan, teacher, slot) <= 0) {
        ShowPlainMessage(std::string(plan.teacher(teacher)->Kuerzel) + " hat " + FormatSlotShortLabel(plan, slot) +
                         "  keinen Unterricht!");
        return {};
    }
    return asOneAction([&] {
        const int flags = kRoomUndoRecord | kRoomUndoAdvance;
        // The conflict is settled before the booking, as it decides which occupants and rooms
        // stay; -1 means cancelled, and the new room is then not booked.
        if (ResolveRoomBookingConflict(plan, teacher, index, flags, slot) == -1)
            return false;
        AssignRoomAtSlot(plan, index, teacher, slot, kRoomModeAdd, flags);
        return true;
    });
}

PlanCommandResult LockRoomAtSlot(tdaten2& plan, std::size_t room, std::size_t slot)
{
    return asOneAction([&] { return WriteSpecialEntryWithUndo(plan, RoomPlan, room, slot, kEintragBlockiert); });
}

// Empties the room in the slot, or takes out just its first occupant.
PlanCommandResult ClearRoomOccupant(tdaten2& plan, std::size_t room, std::size_t slot, bool allOccupants)
{
    if (room == 0 || !inPlan(plan, slot))
        return {};
    const int flags = kRoomUndoRecord | kRoomUndoAdvance;
    return asOneAction([&] {
        if (allOccupants) {
            ClearRoomAtSlot(plan, room, slot, true, flags);
        } else {
            // A positive occupant is a teacher and loses only this room; a negative one is a
            // special entry of the room itself and is cleared there. With 0 nothing is written, so
            // done is true and changed false.
            const int occupant = GetRoomOccupant(plan, room, slot, 1);
            if (occupant > 0)
                RemoveTeacherRoomAtSlot(plan, static_cast<std::size_t>(occupant), slot, room, true, flags);
            else if (occupant < 0)
                ClearRoomAtSlot(plan, room, slot, false, flags);
        }
        return true;
    });
}

// Teacher1 leaves room1 for room2 and teacher2 the other way; note that room2 comes before room1
// in the parameters. Teacher 0 stands for nobody: with teacher1 5 in room 10, teacher2 0 and room2
// 11, teacher 5 goes to 11 and room 10 gets no new user.
PlanCommandResult SwapRoomsAtSlot(tdaten2& plan, std::size_t teacher1, std::size_t teacher2, bool withUndo,
                                  std::size_t slot, std::size_t room2, std::size_t room1)
{
    if (room1 == 0 || room2 == 0 || !inPlan(plan, slot) || !plan.room(room1) || !plan.room(room2))
        return {};
    const int flags = withUndo ? kRoomUndoRecord | kRoomUndoAdvance : 0;
    const auto swap = [&] {
        // Both rooms are given up first, so that neither teacher holds three rooms on the way
        // and each room is free for its new user.
        if (teacher1 != 0)
            RemoveTeacherRoomAtSlot(plan, teacher1, slot, room1, true, flags);
        if (teacher2 != 0)
            RemoveTeacherRoomAtSlot(plan, teacher2, slot, room2, true, flags);
        if (teacher1 != 0)
            AssignRoomAtSlot(plan, room2, teacher1, slot, 3, flags);
        if (teacher2 != 0)
            AssignRoomAtSlot(plan, room1, teacher2, slot, 3, flags);
        return true;
    };
    // No action is opened without undo, and changed stays false although the rooms were swapped:
    // it speaks of undo records only.
    if (!withUndo)
        return {swap(), false};
    return asOneAction(swap);
}

PlanCommandResult MoveRoomBooking(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t from,
                                  std::size_t to, bool addRoom)
{
    if (teacher == 0 || !plan.teacher(teacher) || !inPlan(plan, slot) || !plan.room(from) || !plan.room(to))
        return {};
    const int flags = kRoomUndoRecord | kRoomUndoAdvance;
    return asOneAction([&] {
        RemoveTeacherRoomAtSlot(plan, teacher, slot, from, true, flags);
        // Done reports the booking of the new room, not the removal before it.
        return AssignRoomAtSlot(plan, to, teacher, slot, addRoom ? 3 : 0, flags) != 0;
    });
}

// Empties every slot of one plan inside a single action, so one undo brings the whole plan back.
// Rooms take the first branch because their occupants are cleared by the room functions.
PlanCommandResult ClearWholePlan(tdaten2& plan, std::uint8_t kind, std::size_t index)
{
    if (kind == RoomPlan) {
        if (!plan.room(index))
            return {};
        return asOneAction([&] {
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                ClearRoomAtSlot(plan, index, s, true, kRoomUndoRecord | kRoomUndoAdvance);
            return true;
        });
    }
    if (!entityExists(plan, kind, index))
        return {};
    return asOneAction([&] {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, true, true, slot8(s), 0);
        return true;
    });
}

// Unlike LockFreeSlotsFrom this also takes lessons out, so that the whole week ends up blocked;
// room plans are refused by the existence test.
PlanCommandResult LockWholePlan(tdaten2& plan, std::uint8_t kind, std::size_t index)
{
    if (!entityExists(plan, kind, index))
        return {};
    return asOneAction([&] {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            // Taking a lesson out writes no new entry; the second call locks the slot now free.
            const auto lock = [&] {
                return DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kRemoveAllRooms, false, true,
                                       slot8(s), kEintragBlockiert);
            };
            if (lock())
                lock();
        }
        return true;
    });
}

// Adds the source's locks to the chosen classes and removes none. Only empty target slots change:
// with the source blocked in slots 1 and 2 and a target holding 0 and 12 there, only slot 1
// becomes blocked. It writes straight into the plans, without undo records.
void CopyClassLocks(tdaten2& plan, std::size_t source, const TAuswahlMenge& classes)
{
    const tkla2* from = plan.schoolClass(source);
    if (!from)
        return;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        tkla2* target = plan.schoolClass(k);
        if (k == source || !target || !IsSetMember(k, classes))
            continue;
        // Slot 0 is left out, and the loop stops at the shorter of the two plans.
        for (std::size_t s = 1; s <= plan.SlotZahl && s < from->Plan.size() && s < target->Plan.size(); ++s)
            if (from->Plan[s] == kEintragBlockiert && target->Plan[s] == 0)
                target->Plan[s] = kEintragBlockiert;
    }
}

// Blocks the slot again for the classes of all units in the coupling ring, but only where it is
// empty; a class that has an entry there keeps it. Like CopyClassLocks it writes no undo records.
void RelockStartSlotOfCoupling(tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (!plan.isValidSlot(slot))
        return;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        tkla2* k = plan.schoolClass(plan.unit(r)->Klasse);
        if (k && slot < k->Plan.size() && k->Plan[slot] == 0)
            k->Plan[slot] = kEintragBlockiert;
    });
}

} // namespace korva
