/*
 * Decides and carries out what dragging, marking and the cell menu do in the class, teacher and
 * room plans. The Decide functions only read the plan and name an action; the acting functions
 * check their input again, ask where something would be lost and pass the change to the placement
 * commands. A cell is given by kind, entity and slot. Its entry is a unit in class and teacher
 * plans but a teacher in room plans; 0 is empty, -1 a lock and a smaller number a special hour.
 * Changes to couplings or teachers drop the undo history.
 */
#include "plannerui/collective_plan_logic.h"

#include "basedata/couplings.h"
#include "basedata/replace_units.h"

#include "rooms/room_suitability.h"

#include "placement/panel_commands.h"
#include "placement/placement_services.h"
#include "placement/plan_commands.h"
#include "placement/slot_test.h"
#include "placement/swap_units.h"
#include "placement/undo_commands.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdlib>

namespace korva::collective {

namespace {

constexpr int ClassKind = 1;
constexpr int TeacherKind = 2;
constexpr int RoomKind = 3;

// Slots count from 1. Callers cast the slot to an unsigned index right afterwards, so zero and
// negative slots have to be stopped here.
bool validSlot(const tdaten2& plan, int slot)
{
    return slot >= 1 && slot <= plan.SlotZahl;
}

// Cuts the short name to 5 characters for messages and menu lines; a missing room gives an empty
// text.
std::string roomName(const tdaten2& plan, int room)
{
    const TRaum* r = plan.room(static_cast<std::size_t>(room));
    return r ? r->Kuerzel.str().substr(0, 5) : std::string();
}

// A kind other than class or teacher is treated as a room, and just that branch cuts the name to 5
// characters. Callers cut teacher names themselves where the message needs it.
std::string shortName(const tdaten2& plan, int kind, int entity)
{
    if (kind == ClassKind) {
        const tkla2* c = plan.schoolClass(static_cast<std::size_t>(entity));
        return c ? c->Kuerzel.str() : std::string();
    }
    if (kind == TeacherKind) {
        const TLehrer* t = plan.teacher(static_cast<std::size_t>(entity));
        return t ? t->Kuerzel.str() : std::string();
    }
    return roomName(plan, entity);
}

std::string unitText(const tdaten2& plan, int unit)
{
    return FormatUnitText(plan, unit);
}

// A negative number is raised to 0 before the cast, which would otherwise turn it into a huge
// index.
std::string teacherFamilyName(const tdaten2& plan, int teacher)
{
    const TLehrer* t = plan.teacher(static_cast<std::size_t>(std::max(0, teacher)));
    return t ? t->Name.str() : std::string();
}

// Tells a lesson unit from an empty cell, a lock or a special hour. The sign is tested first, so
// the cast sees a positive number.
bool isUnit(const tdaten2& plan, int entry)
{
    return entry > 0 && plan.unit(static_cast<std::size_t>(entry)) != nullptr;
}

// The questions before a lesson's booking moves into a room: unsuitable for the lesson, taken
// by a teacher, locked or given to a special hour. False on the first No.
bool roomUseAgreed(const tdaten2& plan, int room, int slot, int unit, bool askOccupant)
{
    const auto s = static_cast<std::size_t>(slot);
    const std::string name = roomName(plan, room);
    const char* tail = "!\r\rDennoch verwenden?";
    // Suitability can be judged only for a real unit; with unit 0 or a special hour this question
    // is left out.
    if (isUnit(plan, unit) && GetRoomProblems(plan, 4, static_cast<std::size_t>(room), unit, s, false) != 0 &&
        !ConfirmYesNo("Der Raum " + name + " ist f\xFCr " + unitText(plan, unit) + " nicht geeignet.\r\rDennoch verwenden?"))
        return false;
    // The first occupant decides which of the next questions comes: above 0 a teacher, -1 a lock,
    // below -1 a special hour, 0 none of them.
    const int e = GetRoomOccupant(plan, static_cast<std::size_t>(room), s, 1);
    // AssignRoomToTeacherAtSlot passes false here because it names the occupants in a question of
    // its own. The questions on a lock or a special hour are put in both cases.
    if (askOccupant && e > 0 && !ConfirmYesNo("Der Raum " + name + " ist " + shortName(plan, TeacherKind, e) + " belegt" + tail))
        return false;
    if (e == -1 && !ConfirmYesNo("Der Raum " + name + " ist gesperrt" + tail))
        return false;
    if (e < -1 && !ConfirmYesNo("Der Raum " + name + " ist mit einer Sonderstunde belegt" + tail))
        return false;
    return true;
}

} // namespace

// Membership is tested over the whole coupling ring, so a coupled unit belongs to the plan of each
// class and each teacher in the ring. A room kind gives false, since rooms are not part of a ring.
bool UnitBelongsToPlan(const tdaten2& plan, int unit, int kind, int entity)
{
    if (unit < 1 || entity < 1)
        return false;
    if (kind == ClassKind)
        return DoesRingContainClass(plan, static_cast<std::size_t>(entity), static_cast<std::size_t>(unit));
    if (kind == TeacherKind)
        return DoesRingContainTeacher(plan, static_cast<std::size_t>(entity), static_cast<std::size_t>(unit));
    return false;
}

// Tells from the keys whether leaving the source cell begins a drag. Each key pattern asks for the
// least its drop action needs, so a drag that can lead nowhere does not start.
bool DragMayStart(const DropKeys& keys, const TCellRef& source, const TCellRef& mouse)
{
    // Empty cells and places outside the slots have nothing to drag.
    if (source.slot < 1 || source.entry == 0)
        return false;
    // The cell is compared by grid column and row, the plan by kind and entity, so two different
    // cells can still lie in the same plan.
    const bool sameCell = mouse.col == source.col && mouse.row == source.row;
    const bool samePlan = mouse.kind == source.kind && mouse.entity == source.entity;
    const bool unitOutsideRooms = source.entry > 0 && source.kind != RoomKind;
    // Ctrl alone replaces a teacher, which needs a lesson unit and a plan other than the one it
    // comes from.
    if (keys.ctrlOnly())
        return unitOutsideRooms && !samePlan;
    // Alt alone couples two units, so another cell of the same plan will do as well.
    if (keys.altOnly())
        return unitOutsideRooms && !sameCell;
    // Ctrl+Alt exchanges two slots of one plan; the mouse must therefore be over a different slot
    // of that plan.
    if (keys.ctrlAlt())
        return samePlan && mouse.slot >= 1 && mouse.slot != source.slot;
    return !sameCell;
}

// Maps keys, dragged cell and target cell to one action without changing the plan. The order of
// the tests matters: rooms and negative entries are settled first, so the key branches below deal
// with a lesson unit in a class or teacher plan.
DropAction DecideGridDrop(const tdaten2& plan, const DropKeys& keys, const TCellRef& dragged, const TCellRef& target)
{
    // Kind or slot 0 on either side means that there is no plan cell to take from or drop on.
    if (dragged.kind == 0 || dragged.slot == 0 || target.kind == 0 || target.slot == 0)
        return DropAction::Refused;
    // Dropping a cell back on itself has its own result, so a caller can tell it from a refused
    // drop.
    if (dragged.kind == target.kind && dragged.entity == target.entity && dragged.slot == target.slot)
        return DropAction::SameCell;
    const bool samePlan = dragged.kind == target.kind && dragged.entity == target.entity;
    // A room booking goes only to another room at the same slot.
    if (dragged.kind == RoomKind || target.kind == RoomKind) {
        if (dragged.kind != RoomKind || target.kind != RoomKind || target.slot != dragged.slot || samePlan)
            return DropAction::Refused;
        if (dragged.entry <= 0)
            return DropAction::Refused;
        return keys.ctrlAlt() ? DropAction::DirectSwap : DropAction::Move;
    }
    // Locks and special hours may change their slot within their own plan and nothing else. Ctrl
    // and Alt refuse them; Shift makes no difference.
    if (dragged.entry < 0)
        return samePlan && !keys.ctrl && !keys.alt ? DropAction::Move : DropAction::Refused;
    if (dragged.entry == 0)
        return DropAction::Refused;
    const auto unit = static_cast<std::size_t>(dragged.entry);
    if (keys.ctrlAlt()) {
        // The target may be empty, but a lock or special hour there refuses the exchange.
        if (!samePlan || target.entry < 0)
            return DropAction::Refused;
        // Two units of one coupling cannot change places with each other, as they belong to the
        // same ring.
        if (target.entry > 0 && AreInSameCoupling(plan, unit, static_cast<std::size_t>(target.entry)))
            return DropAction::Refused;
        return DropAction::DirectSwap;
    }
    // Coupling needs a unit in the target cell, from another ring and with no teacher in common,
    // since a teacher would otherwise stand in the joined ring twice.
    if (keys.altOnly())
        return target.entry > 0 && !AreInSameCoupling(plan, unit, static_cast<std::size_t>(target.entry)) &&
                       !RingsShareTeacher(plan, unit, static_cast<std::size_t>(target.entry))
                   ? DropAction::Couple
                   : DropAction::Refused;
    // The target is a teacher plan, so target.entity is the new teacher. The teacher the unit
    // already has is refused.
    if (keys.ctrlOnly())
        return target.kind == TeacherKind && plan.unit(unit) && plan.unit(unit)->Lehrer != target.entity
                   ? DropAction::ReplaceTeacher
                   : DropAction::Refused;
    // The target may be another plan than the source as long as the ring belongs to it. A unit
    // coupled over classes 3 and 4 can go from the plan of 3 to a slot in the plan of 4, but not
    // into the plan of 5.
    if (!UnitBelongsToPlan(plan, dragged.entry, target.kind, target.entity))
        return DropAction::Refused;
    // In another plan Shift is ignored and the drop is a plain move.
    if (keys.shift && samePlan)
        return DropAction::MoveSearch;
    return DropAction::Move;
}

// Carries out a plain move. For a room target the slot stays and the room changes; for the other
// kinds the slot changes. A No to one of the questions ends the move before the plan is touched.
bool MoveCellEntry(tdaten2& plan, const TCellRef& dragged, const TCellRef& target)
{
    if (!validSlot(plan, dragged.slot) || !validSlot(plan, target.slot))
        return false;
    if (target.kind == RoomKind) {
        // DecideGridDrop already refuses different slots for rooms; the test stays here because
        // this function takes its cells from the caller as they are.
        if (target.slot != dragged.slot) {
            ShowPlainMessage("Fehler bei Drag&Drop, ungleiche Zeiten");
            return false;
        }
        // In a room plan the entry is the teacher who holds the booking, not a unit.
        const int d = dragged.entry;
        const auto slot = static_cast<std::size_t>(target.slot);
        const int e = GetRoomOccupant(plan, static_cast<std::size_t>(target.entity), slot, 1);
        const std::string room = roomName(plan, target.entity);
        const char* tail = "!\r\rDennoch verwenden?";
        // The teacher's lesson in this slot is what the new room has to suit. With no teacher it
        // is 0, which leaves out the suitability question.
        const int lesson = d > 0 ? GetTeacherUnitAt(plan, static_cast<std::size_t>(d), slot) : 0;
        if (!roomUseAgreed(plan, target.entity, target.slot, lesson, true))
            return false;
        // The question about the occupant named just the first one, so a room with several
        // bookings needs a further agreement.
        const bool several = GetRoomOccupantCount(plan, static_cast<std::size_t>(target.entity), slot) > 1;
        if (several && !ConfirmYesNo("Der Raum " + room + " ist mehrfach belegt" + tail))
            return false;
        // A teacher who holds several rooms in this slot moves just the dragged booking, which the
        // user has to confirm.
        const bool teacherHoldsSeveral = d > 0 && GetTeacherRoomCount(plan, static_cast<std::size_t>(d), slot) > 1;
        if (teacherHoldsSeveral && !ConfirmYesNo("Die Lehrkraft " + shortName(plan, TeacherKind, d).substr(0, 5) +
                                                 " belegt mehrere R\xE4ume!\r\rDennoch verschieben?"))
            return false;
        if (d <= 0)
            return false;
        // The last argument is true as soon as the target room has an entry or the teacher holds
        // more than one room, which are the cases asked about above.
        return MoveRoomBooking(plan, static_cast<std::size_t>(d), slot, static_cast<std::size_t>(dragged.entity),
                               static_cast<std::size_t>(target.entity), e != 0 || several || teacherHoldsSeveral)
            .changed;
    }
    if (dragged.entry > 0)
        return MoveLessonWhenRemoved(plan, static_cast<std::uint8_t>(target.kind),
                                     static_cast<std::size_t>(target.entity), dragged.entry,
                                     static_cast<std::size_t>(dragged.slot), static_cast<std::size_t>(target.slot));
    // A lock or special hour moves within its own plan: out of the old slot, into the new one.
    if (dragged.kind != target.kind || dragged.entity != target.entity || dragged.entry == 0)
        return false;
    return MoveSpecialEntry(plan, static_cast<std::uint8_t>(target.kind), static_cast<std::size_t>(target.entity),
                            dragged.entry, static_cast<std::size_t>(dragged.slot),
                            static_cast<std::size_t>(target.slot));
}

// Exchanges two cells: for rooms two rooms in one slot, for classes and teachers two slots in one
// plan. The dragged cell must hold a positive entry; the target may be empty.
bool SwapCellEntries(tdaten2& plan, const TCellRef& dragged, const TCellRef& target)
{
    if (dragged.kind != target.kind || dragged.entry <= 0 || !validSlot(plan, dragged.slot))
        return false;
    if (dragged.kind == RoomKind) {
        if (target.slot != dragged.slot || target.entity == dragged.entity)
            return false;
        const auto slot = static_cast<std::size_t>(dragged.slot);
        // The occupant is read from the plan and not from the target cell. An empty room gives 0,
        // and a negative entry is raised to 0 below, because the cast would make a huge teacher
        // number of it.
        const int other = GetRoomOccupant(plan, static_cast<std::size_t>(target.entity), slot, 1);
        return SwapRoomsAtSlot(plan, static_cast<std::size_t>(std::max(0, other)),
                               static_cast<std::size_t>(dragged.entry), true, slot,
                               static_cast<std::size_t>(dragged.entity), static_cast<std::size_t>(target.entity))
            .changed;
    }
    // Lessons change places within one plan only, so here the entity must match and both slots
    // must exist.
    if (dragged.entity != target.entity || !validSlot(plan, target.slot))
        return false;
    return SwapTwoLessons(plan, static_cast<std::uint8_t>(dragged.kind), static_cast<std::size_t>(dragged.entity),
                          static_cast<std::size_t>(target.slot), static_cast<std::size_t>(dragged.slot));
}

// Takes the dragged entry out of its cell without a question of its own.
bool RemoveDraggedEntry(tdaten2& plan, const TCellRef& dragged)
{
    if (!validSlot(plan, dragged.slot) || dragged.entry == 0)
        return false;
    if (dragged.kind == RoomKind)
        return ClearRoomOccupant(plan, static_cast<std::size_t>(dragged.entity), static_cast<std::size_t>(dragged.slot),
                                 false)
            .changed;
    // The entry is read before and after the command. A removal counts as done only when the
    // command reports a change and the cell itself shows something else, so a change elsewhere in
    // the plan is not enough.
    const int before = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(dragged.slot), dragged.kind,
                                            static_cast<std::size_t>(dragged.entity));
    const PlanCommandResult r = RemoveEntryAt(plan, static_cast<std::uint8_t>(dragged.kind),
                                              static_cast<std::size_t>(dragged.entity),
                                              static_cast<std::size_t>(dragged.slot));
    return r.changed && before != GetEntityEntryAtSlot(plan, static_cast<std::size_t>(dragged.slot), dragged.kind,
                                                       static_cast<std::size_t>(dragged.entity));
}

// Empties a cell after asking. The entry is read from the plan at the time of the call, and an
// empty cell returns false before a question appears.
bool DeleteCellEntry(tdaten2& plan, int kind, int entity, int slot, bool ask)
{
    if (!validSlot(plan, slot) || entity < 1)
        return false;
    const auto s = static_cast<std::size_t>(slot);
    const int e = GetEntityEntryAtSlot(plan, s, kind, static_cast<std::size_t>(entity));
    if (kind == RoomKind) {
        // Several bookings change just the wording: the whole occupancy goes in either case, and
        // the question says so.
        const bool several = GetRoomOccupantCount(plan, static_cast<std::size_t>(entity), s) > 1;
        const std::string room = roomName(plan, entity);
        const std::string prefix =
            several ? "Der Raum " + room + " ist " + FormatSlotLabel(plan, s) + " mehrfach belegt.\r" : std::string();
        if (e == 0)
            return false;
        // A lock is removed without a question, since no booking is lost with it.
        if (ask && e != -1 &&
            !ConfirmYesNo(prefix + "Die " + (several ? "gesamte " : "") + "Belegung des Raums " + room + " " +
                          FormatSlotLabel(plan, s) + " wirklich l\xF6schen ?"))
            return false;
        return ClearRoomOccupant(plan, static_cast<std::size_t>(entity), s, true).changed;
    }
    if (e == 0)
        return false;
    // The same rule as for rooms: a lock goes at once, while lessons and special hours need a Yes.
    if (ask && e != -1 &&
        !ConfirmYesNo("Die Stunde " + FormatSlotLabel(plan, s) + " " + FormatUnitText(plan, e) + " wirklich l\xF6schen ?"))
        return false;
    return RemoveEntryAt(plan, static_cast<std::uint8_t>(kind), static_cast<std::size_t>(entity), s).changed;
}

// Puts a lock into a cell of a class, teacher or room plan. False means that the cell was locked
// already, the user said No or the lock could not be set.
bool LockCell(tdaten2& plan, int kind, int entity, int slot, bool ask)
{
    if (!validSlot(plan, slot) || entity < 1 || kind < ClassKind || kind > RoomKind)
        return false;
    const auto s = static_cast<std::size_t>(slot);
    const int e = GetEntityEntryAtSlot(plan, s, kind, static_cast<std::size_t>(entity));
    // Locking twice would change nothing, so this returns before a question is put.
    if (e == -1)
        return false;
    if (kind == RoomKind) {
        if (!plan.room(static_cast<std::size_t>(entity)))
            return false;
        const std::string room = roomName(plan, entity);
        const std::string label = FormatSlotLabel(plan, s);
        const bool several = GetRoomOccupantCount(plan, static_cast<std::size_t>(entity), s) > 1;
        const std::string prefix = several ? "Der Raum " + room + " ist " + label + " mehrfach belegt.\r" : std::string();
        // A booking by a teacher needs a Yes. With `ask` off nobody can give it, so the booked
        // room stays as it is.
        if (e > 0 && (!ask || !ConfirmYesNo(prefix + "Den Raum " + room + " " + label + " wirklich l\xF6schen und sperren?")))
            return false;
        // Every user gives the room up, then the lock is written; undo takes both back.
        return LockRoomAtSlot(plan, static_cast<std::size_t>(entity), s).done;
    }
    // Without `ask` an occupied cell is left alone, as nobody could agree. Placing the lock then
    // asks, as every placing does, before it takes the lesson out.
    if (e != 0 && (!ask || !ConfirmYesNo("Die Stunde " + FormatSlotLabel(plan, s) + "  " + FormatUnitText(plan, e) +
                                          " wirklich sperren ?")))
        return false;
    return BlockSlot(plan, static_cast<std::uint8_t>(kind), static_cast<std::size_t>(entity), s).changed;
}

// Fixing applies to lesson units, so room plans, empty cells, locks and special hours return
// false.
bool ToggleFixCell(tdaten2& plan, int kind, int entity, int slot)
{
    if (kind != ClassKind && kind != TeacherKind)
        return false;
    const int e = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(std::max(0, slot)), kind,
                                       static_cast<std::size_t>(entity));
    if (e < 1)
        return false;
    return FixLessons(plan, static_cast<std::uint8_t>(kind), static_cast<std::size_t>(entity),
                      static_cast<std::size_t>(slot), 1);
}

// Derives from the marks what the button can do with them. Two marks in class 3 at slots 5 and 9
// mean a lesson swap; one in class 3 and one in the plan of teacher 8 mean coupling, and so do
// three or more marks.
int MarkMode(const std::vector<TMarkEntry>& marks)
{
    // Fewer than two marks give their own count, 0 or 1, as the mode.
    if (marks.size() < 2)
        return static_cast<int>(marks.size());
    if (marks.size() == 2) {
        // The first mark is enough to tell a room swap, because MarkRefusal lets no other kind
        // join a room mark.
        if (marks[0].kind == RoomKind)
            return MarkRoomSwap;
        if (marks[0].kind == marks[1].kind && marks[0].entity == marks[1].entity && marks[0].slot != marks[1].slot)
            return MarkLessonSwap;
    }
    return MarkCouple;
}

// Checks a cell against the marks already set. An empty text means that it may be marked; another
// text is the reason against it. The first mark fixes the sort of marking and the second one
// decides between swapping and coupling.
std::string MarkRefusal(const std::vector<TMarkEntry>& marks, const TCellRef& cell)
{
    // Locks, special hours and empty cells have no positive entry and cannot be marked.
    if (cell.slot < 1 || cell.entry < 1)
        return "Das Markieren ist hier nicht m\xF6glich";
    if (marks.empty())
        return {};
    for (const TMarkEntry& m : marks)
        if (m.kind == cell.kind && m.entity == cell.entity && m.slot == cell.slot)
            return "Die Stunde ist bereits markiert.";
    const TMarkEntry& first = marks.front();
    // Room marks come in pairs at the same slot, as a room swap exchanges two rooms within one
    // slot.
    if (first.kind == RoomKind) {
        if (marks.size() >= 2)
            return "Sie m\xFCssen zuerst eine Markierung l\xF6schen.";
        if (cell.kind == RoomKind)
            return cell.slot == first.slot ? std::string() : "Bei Raummarkierungen m\xFCssen die Stunden gleich sein.";
        return "Raummarkierungen und Markierungen in anderen Planarten k\xF6nnen nicht kombiniert werden.";
    }
    if (cell.kind == RoomKind)
        return "Raumstunden und Klassen/Lehrerplanstunden k\xF6nnen nicht\r gleichzeitig markiert werden.";
    // After one class or teacher mark both ways are open: a second one in the same plan makes a
    // swap, one in another plan makes a coupling.
    if (marks.size() == 1)
        return {};
    // Two marks in one plan already form a complete swap, so a third has no place.
    if (marks[0].kind == marks[1].kind && marks[0].entity == marks[1].entity)
        return marks.size() == 2 ? "Sie m\xFCssen zuerst eine Markierung l\xF6schen." : "-";
    // From here on the marks are for coupling, where each plan may take part once.
    for (const TMarkEntry& m : marks)
        if (m.kind == cell.kind && m.entity == cell.entity)
            return "Lehrer oder Klasse sind schon f\xFCr das Koppeln markiert";
    return {};
}

// Modes 0 and 1, with fewer than two marks, fall to the default and give an empty look.
MarkButtonLook MarkButtonFor(int mode)
{
    switch (mode) {
    case MarkRoomSwap:
        return {true, "Raumtausch", "Raumbelegungen tauschen", 0x00FF00FF};
    case MarkLessonSwap:
        return {true, "Stundentausch", "Markierte Stunden tauschen", 0x00CB8DCB};
    case MarkCouple:
        return {true, "Koppeln", "Markierte Einheiten koppeln", 0x00F258D8};
    default:
        return {};
    }
}

bool SwapMarkedLessons(tdaten2& plan, const std::vector<TMarkEntry>& marks)
{
    // The mode is tested first: it proves that there are exactly two marks, both in one plan, so
    // marks[0] and marks[1] may be used below.
    if (MarkMode(marks) != MarkLessonSwap)
        return false;
    return SwapTwoLessons(plan, static_cast<std::uint8_t>(marks[0].kind), static_cast<std::size_t>(marks[0].entity),
                          static_cast<std::size_t>(marks[1].slot), static_cast<std::size_t>(marks[0].slot));
}

bool SwapMarkedRooms(tdaten2& plan, const std::vector<TMarkEntry>& marks)
{
    // MarkMode looks at the kind of the first mark alone, so the second mark and the equal slots
    // are tested here. The mode stands first because it guarantees that marks[1] exists.
    if (MarkMode(marks) != MarkRoomSwap || marks[1].kind != RoomKind || marks[0].slot != marks[1].slot)
        return false;
    const auto slot = static_cast<std::size_t>(marks[0].slot);
    // The occupants are read afresh, so a booking changed since the marking is taken as it is now.
    // The rooms are passed crosswise to the teachers: `a` sits in the first marked room and the
    // second room is named first, the same order as in SwapCellEntries.
    const int a = GetRoomOccupant(plan, static_cast<std::size_t>(marks[0].entity), slot, 1);
    const int b = GetRoomOccupant(plan, static_cast<std::size_t>(marks[1].entity), slot, 1);
    return SwapRoomsAtSlot(plan, static_cast<std::size_t>(std::max(0, a)), static_cast<std::size_t>(std::max(0, b)),
                           true, slot, static_cast<std::size_t>(marks[1].entity),
                           static_cast<std::size_t>(marks[0].entity))
        .changed;
}

// Builds the menu of a cell: a heading, the commands that fit its entry, then either the single
// bookings of a shared room or the open units of the class or teacher. Record kind 0 is a heading,
// 1 an open unit, 3 a command and 4 a single booking; PopupItemColour goes by the same numbers.
std::vector<TPopupItemInfo> BuildCellPopupItems(const tdaten2& plan, int kind, int entity, int slot, bool marked,
                                                std::uint32_t testFlags)
{
    std::vector<TPopupItemInfo> items;
    if (!validSlot(plan, slot) || entity < 1 || kind < 1 || kind > 3)
        return items;
    const auto s = static_cast<std::size_t>(slot);
    // Items beyond kMaxPopupItems are silently dropped, so what is added first has priority. Each
    // item carries the cell's kind, entity and slot and can be carried out without looking the
    // cell up again.
    auto add = [&](int recordKind, int entry, int action, std::string text, int placeable = 0) {
        if (items.size() < kMaxPopupItems)
            items.push_back({recordKind, entry, placeable, kind, entity, slot, action, std::move(text)});
    };
    const std::string label = FormatSlotShortLabel(plan, s);
    const std::string blanks = "    ";
    if (kind == RoomKind) {
        const int o = GetRoomOccupant(plan, static_cast<std::size_t>(entity), s, 1);
        add(0, o, PopupNone, roomName(plan, entity) + " " + label);
        if (o != 0)
            add(3, o, PopupDelete, blanks + "Raumbelegung l\xF6schen");
        // A locked cell offers no second lock, though it can still be deleted.
        if (o != -1)
            add(3, o, PopupLock, blanks + "sperren");
        if (o > 0)
            add(3, o, PopupMark, blanks + (marked ? "Markierung aufheben (F7)" : "F\xFCr Raumtausch markieren (F7)"));
        const int n = GetRoomOccupantCount(plan, static_cast<std::size_t>(entity), s);
        // With one booking the delete command above is enough. With several, each teacher gets a
        // line, so one booking can go while the others stay.
        if (n > 1) {
            add(0, 0, PopupNone, "- Einzelne Raumbelegungen l\xF6schen - ");
            for (int i = 1; i <= n; ++i) {
                const int t = GetRoomOccupant(plan, static_cast<std::size_t>(entity), s, i);
                if (t > 0)
                    add(4, t, PopupRemoveRoomOccupant,
                        shortName(plan, TeacherKind, t) + " " +
                            FormatUnitText(plan, GetTeacherUnitAt(plan, static_cast<std::size_t>(t), s)));
            }
        }
        return items;
    }
    const int u = GetEntityEntryAtSlot(plan, s, kind, static_cast<std::size_t>(entity));
    // A lesson is named by its unit; an empty, locked or special cell is named by the class or
    // teacher of the plan.
    std::string heading = (u >= 1 ? FormatUnitText(plan, u) : shortName(plan, kind, entity)) + " " + label;
    if (heading == "leer")
        heading = "     ";
    add(0, u, PopupNone, heading);
    if (u != 0)
        add(3, u, PopupDelete, blanks + "l\xF6schen");
    if (u != -1)
        add(3, u, PopupLock, blanks + "sperren");
    if (u > 0) {
        add(3, u, PopupFix,
            blanks + (IsUnitFixedAtSlot(plan, static_cast<std::size_t>(u), s) ? "Fixierung aufheben" : "fixieren"));
        add(3, u, PopupRoom, blanks + "Raum \xE4ndern");
        add(3, u, PopupSwapPossibilities, blanks + "Tauschm\xF6glichkeiten anzeigen");
        add(3, u, PopupSubstitutes, blanks + "Ersatzlehrkr\xE4" "fte anzeigen");
        // Decoupling is offered only when the ring holds a second teacher, so that somebody is
        // left to teach the rest.
        if (RingHasOtherTeacher(plan, u))
            add(3, u, PopupDecouple, blanks + "Lehrkraft abkoppeln");
        if (CouplingOfUnit(plan, static_cast<std::size_t>(u)) != 0)
            add(3, u, PopupCouplingPlans, blanks + "Pl\xE4ne der Kopplung anzeigen");
        add(3, u, PopupMark, blanks + (marked ? "Markierung aufheben (F7)" : "markieren (F7)"));
    } else if (u < -1 && std::abs(u) != 6 && std::abs(u) != 7 && std::abs(u) != 8 && std::abs(u) != 11) {
        // A special hour may have a room too, except for the codes -6, -7, -8 and -11, which get
        // no room command.
        add(3, u, PopupRoom, blanks + "Raum \xE4ndern");
    }
    bool headed = false;
    // The loop also ends when the menu is full, which saves the placement test for units that
    // could not be shown.
    for (std::size_t unit = 1; unit <= plan.LeiteinheitenZahl && items.size() < kMaxPopupItems; ++unit) {
        if (!CollectivePlanModel::HasOpenHours(plan, unit) ||
            !UnitBelongsToPlan(plan, static_cast<int>(unit), kind, entity))
            continue;
        // The heading waits for the first matching unit, so a plan without open units does not get
        // an empty section.
        if (!headed) {
            add(0, 0, PopupRoom, "- offene Einheiten - ");
            headed = true;
        }
        // A unit that cannot be placed here still gets its line; the flag just changes its colour.
        const bool placeable =
            CanPlaceUnitAtSlot(plan, testFlags, static_cast<std::int32_t>(unit), static_cast<std::uint8_t>(slot), programState().Settings);
        add(1, static_cast<int>(unit), PopupPlaceUnit, FormatUnitText(plan, static_cast<int>(unit)), placeable ? 1 : 0);
    }
    return items;
}

// Joins the ring of the dragged unit to that of the target. The tests that can refuse come before
// the question, so the user is not asked about a coupling that is impossible.
bool CoupleDroppedUnit(tdaten2& plan, int targetUnit, int draggedUnit)
{
    if (!isUnit(plan, targetUnit) || !isUnit(plan, draggedUnit))
        return false;
    const auto target = static_cast<std::size_t>(targetUnit);
    const auto dragged = static_cast<std::size_t>(draggedUnit);
    if (AreInSameCoupling(plan, target, dragged)) {
        ShowPlainMessage(unitText(plan, draggedUnit) +
                         " ist schon in der Kopplung/Einheit enthalten\rDas Ankoppeln ist hier nicht m\xF6glich");
        return false;
    }
    // This tests the two units against each other; a false result ends the drop without a further
    // message from here.
    if (!CheckCouplingCompatible(plan, dragged, target))
        return false;
    if (!ConfirmYesNo("Soll die Einheit " + unitText(plan, draggedUnit) + " wirklich an " + unitText(plan, targetUnit) +
                      " gekoppelt werden?"))
        return false;
    if (!CoupleUnitRings(plan, target, dragged))
        return false;
    // The units are put into coupling order first and the undo history is dropped afterwards, so
    // no step recorded before the coupling can run on the changed order.
    ReorderUnitsByCoupling(plan);
    DropUndoHistory();
    return true;
}

// Gives the unit another teacher after a question. The unit and both rings stay coupled as they
// are, so unlike coupling and decoupling this needs no reordering of the units.
bool ReplaceTeacherByDrop(tdaten2& plan, int unit, int targetTeacher)
{
    if (!isUnit(plan, unit) || !plan.teacher(static_cast<std::size_t>(std::max(0, targetTeacher))))
        return false;
    const auto u = static_cast<std::size_t>(unit);
    const int own = plan.unit(u)->Lehrer;
    if (own == targetTeacher)
        return false;
    if (!ConfirmYesNo("Soll die Lehrkraft " + shortName(plan, TeacherKind, own).substr(0, 5) + " in " +
                      unitText(plan, unit) + " wirklich durch " + shortName(plan, TeacherKind, targetTeacher) +
                      " ersetzt werden?"))
        return false;
    // A teacher who already teaches in this ring would stand in it twice, so the replacement is
    // refused even after a Yes.
    if (DoesRingContainTeacher(plan, static_cast<std::size_t>(targetTeacher), u)) {
        ShowPlainMessage(teacherFamilyName(plan, targetTeacher) +
                         " ist schon in der Kopplung/Einheit enthalten\rDas Ersetzen ist hier nicht m\xF6glich");
        return false;
    }
    if (!ReplaceUnitTeacherKeepingSpecialHours(plan, u, static_cast<std::size_t>(targetTeacher), true))
        return false;
    // Dropped after success only; a refused or failed replacement keeps the undo steps.
    DropUndoHistory();
    return true;
}

// Takes the unit's teacher out of the coupling. A unit without a coupling returns at once, as
// there is nothing to leave.
bool DecoupleTeacherByDrop(tdaten2& plan, int unit)
{
    if (!isUnit(plan, unit) || CouplingOfUnit(plan, static_cast<std::size_t>(unit)) == 0)
        return false;
    if (!ConfirmYesNo("Soll die Lehrkraft " + unitText(plan, unit) + " wirklich abgekoppelt werden?"))
        return false;
    // The call reports through `remaining`, and 0 means that nothing was decoupled. The plan is
    // then neither reordered nor the undo history dropped.
    std::size_t remaining = 0;
    DecoupleTeacherFromCoupling(plan, static_cast<std::size_t>(unit), false, 0, remaining);
    if (remaining == 0)
        return false;
    ReorderUnitsByCoupling(plan);
    DropUndoHistory();
    return true;
}

// Decides what an item dragged from the list does on a cell. The sense of item.value depends on
// the list: negative is a lock or special hour, positive is a teacher in the room list and a unit
// otherwise.
ListDropAction DecideListDrop(const tdaten2& plan, const DropKeys& keys, const ListItem& item, const TCellRef& target)
{
    if (item.value == 0 || target.kind < ClassKind || target.kind > RoomKind || target.entity < 1 ||
        !validSlot(plan, target.slot))
        return ListDropAction::Refused;
    // Alt couples a unit from the list to the unit in the cell. Room items and room cells are
    // refused because their positive numbers are teachers and would be mistaken for units.
    if (keys.altOnly())
        return isUnit(plan, item.value) && item.kind != RoomKind && target.entry > 0 && target.kind != RoomKind &&
                       !AreInSameCoupling(plan, static_cast<std::size_t>(item.value),
                                          static_cast<std::size_t>(target.entry))
                   ? ListDropAction::Couple
                   : ListDropAction::Refused;
    if (item.value < 0) {
        // A lock or special hour goes only into a plan of the kind its list is for, so one from
        // the class list is refused on a teacher plan.
        if (target.kind != item.kind)
            return ListDropAction::Refused;
        return keys.f5 ? ListDropAction::PlaceForAll : ListDropAction::Place;
    }
    // In the room list the value is a teacher, who gets the room of the target cell.
    if (item.kind == RoomKind)
        return target.kind == RoomKind && plan.teacher(static_cast<std::size_t>(item.value)) ? ListDropAction::AssignRoom
                                                                                             : ListDropAction::Refused;
    return target.kind != RoomKind && UnitBelongsToPlan(plan, item.value, target.kind, target.entity)
               ? ListDropAction::Place
               : ListDropAction::Refused;
}

bool PlaceListEntry(tdaten2& plan, int entry, int slot, int entity, int kind)
{
    if (entry == 0 || !validSlot(plan, slot))
        return false;
    // A unit is placed through its own class, so the entity and kind passed in are overwritten.
    // Dropped on a teacher plan, a unit of class 3 is therefore placed as an entry of class 3. For
    // a negative entry the passed plan is used.
    if (entry > 0) {
        const TEinheit* e = plan.unit(static_cast<std::size_t>(entry));
        if (!e)
            return false;
        entity = e->Klasse;
        kind = ClassKind;
    }
    if (kind < ClassKind || kind > RoomKind || entity < 1)
        return false;
    return PlaceEntryAsAction(plan, static_cast<std::uint8_t>(kind), static_cast<std::size_t>(entity), entry,
                              static_cast<std::size_t>(slot))
        .changed;
}

bool PlaceSpecialHourForAll(tdaten2& plan, int slot, int kind, int code, const std::vector<int>& entities)
{
    // Only negative codes, that is locks and special hours, may go into many plans at once; a unit
    // belongs to its own ring.
    if (code >= 0 || !validSlot(plan, slot))
        return false;
    return PlaceSpecialHourInPlans(plan, static_cast<std::uint8_t>(kind), entities, code,
                                   static_cast<std::size_t>(slot))
        .changed;
}

// Books a room for the lesson a teacher gives in this slot. Two things can be in the way, the
// room's present users and the teacher's other rooms, and a single question settles both.
bool AssignRoomToTeacherAtSlot(tdaten2& plan, int slot, int teacher, int room)
{
    if (!validSlot(plan, slot) || !plan.teacher(static_cast<std::size_t>(std::max(0, teacher))) ||
        !plan.room(static_cast<std::size_t>(std::max(0, room))))
        return false;
    const auto s = static_cast<std::size_t>(slot);
    const auto t = static_cast<std::size_t>(teacher);
    const auto r = static_cast<std::size_t>(room);
    // A room booking hangs on the teacher's lesson, so without a lesson in this slot there is
    // nothing to book for.
    const int u = GetTeacherUnitAt(plan, t, s);
    if (u <= 0) {
        ShowPlainMessage("Die Lehrkraft " + shortName(plan, TeacherKind, teacher).substr(0, 5) + " hat " +
                         FormatSlotShortLabel(plan, s) + " keinen Unterricht.");
        return false;
    }
    // False leaves out the question on the occupant, which the conflict question below covers with
    // the full list of users.
    if (!roomUseAgreed(plan, room, slot, u, false))
        return false;
    const bool occupied = GetRoomOccupant(plan, r, s, 1) != 0;
    bool freeTeacher = false;
    bool freeRoom = false;
    const bool holdsRooms = GetTeacherRoomCount(plan, t, s) > 0;
    // When the room is empty and the teacher has no room yet, no question is put and both flags
    // stay false, as there is nothing to free.
    if (occupied || holdsRooms) {
        const std::string label = FormatSlotShortLabel(plan, s);
        const std::string name = roomName(plan, room);
        const std::string family = teacherFamilyName(plan, teacher);
        std::string question;
        if (occupied)
            question += label + "   " + name + " ist belegt durch " + FormatRoomOccupantsAtSlot(plan, r, s, "|");
        if (holdsRooms)
            question += "\r" + label + "   " + family + " belegt " + FormatTeacherRoomsAtSlot(plan, t, s, false);
        // Without a question handler the answer is 0, which frees both sides.
        const int answer = placementServices().roomConflictQuestion
                               ? placementServices().roomConflictQuestion(plan, label + ": Belegen von " + name + " durch " + family,
                                                      question, t, r, s)
                               : 0;
        if (answer < 0)
            return false;
        // A set bit means keep: bit 1 leaves the room's present users in it, bit 2 leaves the
        // teacher's other rooms. Answer 0 frees both, 1 frees the teacher's other rooms but keeps
        // the room's users, and 3 frees nothing.
        freeTeacher = !(answer & 2);
        freeRoom = !(answer & 1);
    }
    return AddTeacherRoomAtSlot(plan, t, s, r, freeTeacher, freeRoom).changed;
}

std::string PlaceForAllCaption(const tdaten2& plan, int kind, int code, int slot)
{
    // The code is negated to index Sonderstunden, so -3 reads entry 3. Codes from 0 up or beyond
    // the table give an empty caption.
    if (code >= 0 || -code > static_cast<int>(kMaxSonderstunden))
        return {};
    // The literal is cut after the escape because the "f" that follows is a hex digit and would be
    // read as part of it.
    const char* kinds = kind == ClassKind ? "Klassen" : kind == TeacherKind ? "Lehrkr\xE4" "fte" : "R\xE4ume";
    return std::string(plan.Sonderstunden[static_cast<std::size_t>(-code)].Kuerzel) + " f\xFCr alle angezeigten " +
           kinds + " " + FormatSlotShortLabel(plan, static_cast<std::size_t>(std::max(0, slot))) + " verplanen";
}

// Couples the marked units together with the whole rings they already belong to, so no existing
// coupling is torn apart. Marks on units 5 and 9, where 5 is coupled with 6, give the set {5, 6,
// 9} with 9 as the last unit.
bool CoupleMarkedUnits(tdaten2& plan, const std::vector<TMarkEntry>& marks)
{
    TAuswahlMenge units{};
    std::size_t last = 0;
    for (const TMarkEntry& m : marks)
        if (isUnit(plan, m.entry)) {
            ForEachRingUnit(plan, static_cast<std::size_t>(m.entry), [&](std::size_t u) { IncludeSetMember(u, units); });
            last = static_cast<std::size_t>(m.entry);
        }
    // `last` stays 0 when none of the marks holds a unit that still exists, and nothing is coupled
    // then.
    if (last == 0 || !CoupleUnits(plan, units, true, false, last))
        return false;
    ReorderUnitsByCoupling(plan);
    DropUndoHistory();
    return true;
}

// Gathers the objections to a room swap into one question. With the setting off, or with no
// objection, the swap counts as agreed.
bool RoomSwapAgreed(const tdaten2& plan, int room1, int room2, int slot)
{
    if (!programState().Settings.Raumtausch)
        return true;
    std::string text;
    // Pass 1 looks at the lesson in room1 that would move into room2, pass 2 at the opposite
    // direction. A room without a teacher's lesson is skipped.
    for (int pass = 1; pass <= 2; ++pass) {
        const int a = pass == 1 ? room1 : room2;
        const int b = pass == 1 ? room2 : room1;
        const int occupant = GetRoomOccupant(plan, static_cast<std::size_t>(a), static_cast<std::size_t>(slot), 1);
        const int u = occupant > 0 ? GetTeacherUnitAt(plan, static_cast<std::size_t>(occupant), static_cast<std::size_t>(slot)) : 0;
        const TEinheit* e = u > 0 ? plan.unit(static_cast<std::size_t>(u)) : nullptr;
        if (!e)
            continue;
        // A lesson that has its present room entered as the fixed room would lose it by the swap.
        if (e->Raum == a)
            text += roomName(plan, a) + " ist als Fixraum f\xFCr " + unitText(plan, u) + " eingetragen.\r";
        const TRaum* other = plan.room(static_cast<std::size_t>(b));
        // Compares the seats of the new room with the pupils of the lesson: 25 seats for 28 pupils
        // give a line, 28 for 28 do not.
        if (other && other->Platzzahl < e->Schuelersumme)
            text += "Der Raum " + roomName(plan, b) + " besitzt nur " + std::to_string(other->Platzzahl) +
                    " Pl\xE4tze statt der ben\xF6tigten " + std::to_string(e->Schuelersumme) +
                    (pass == 1 ? "\r" : "\r\r");
    }
    return text.empty() || ConfirmYesNo(text + "Den Tausch dennoch ausf\xFChren?");
}

// Lists the slots with which the given slot of a class could be exchanged. Other kinds, an unknown
// class and a cell with a lock or special hour give an empty list.
std::vector<int> CollectSwapSlots(tdaten2& plan, int kind, int entity, int slot)
{
    std::vector<int> slots;
    if (kind != ClassKind || !plan.schoolClass(static_cast<std::size_t>(std::max(0, entity))) || !validSlot(plan, slot))
        return slots;
    const int entry = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(slot), kind, static_cast<std::size_t>(entity));
    if (entry < 0)
        return slots;
    // A coupled lesson moves for all classes of its ring, so the exchange is tested for the whole
    // set. An empty cell involves just the class itself.
    TAuswahlMenge classes{};
    if (entry > 0)
        ForEachRingUnit(plan, static_cast<std::size_t>(entry),
                        [&](std::size_t u) { IncludeSetMember(plan.unit(u)->Klasse, classes); });
    else
        IncludeSetMember(static_cast<std::size_t>(entity), classes);
    // The rules that count over the day or the week do not stop an exchange; teachers must be free.
    const TSetzTestFlags tests = (programState().SetzTests & ~TSetzTestFlags{0x00805903}) | SetzTest::Lehrer;
    for (int i = 1; i <= plan.SlotZahl; ++i) {
        if (i == slot)
            continue;
        const int there = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(i), kind, static_cast<std::size_t>(entity));
        // Exchanging an empty cell with another cell that holds no lesson would achieve nothing,
        // so such slots are left out.
        if (entry <= 0 && there <= 0)
            continue;
        if (CanSwapClassSlots(plan, static_cast<std::size_t>(slot), tests, classes, static_cast<std::size_t>(i)))
            slots.push_back(i);
    }
    return slots;
}

// Finds the slots in which the unit's teacher gives a lesson of the same coupling. Other units of
// that ring count too, not just the unit asked about.
std::vector<int> CouplingSlotsOfTeacher(const tdaten2& plan, int unit)
{
    std::vector<int> slots;
    if (!isUnit(plan, unit))
        return slots;
    const std::size_t teacher = plan.unit(static_cast<std::size_t>(unit))->Lehrer;
    for (int s = 1; s <= plan.SlotZahl; ++s) {
        const int v = GetTeacherUnitAt(plan, teacher, static_cast<std::size_t>(s));
        if (v > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(v), static_cast<std::size_t>(unit)))
            slots.push_back(s);
    }
    return slots;
}

// Starts from the teachers who are not shown yet and strikes out whoever is taken in one of the
// coupling's slots. A single clash is enough, since a substitute has to cover them all. With no
// placed slots the first set stays whole.
TAuswahlMenge FreeSubstituteTeachers(const tdaten2& plan, int unit, const TAuswahlMenge& shownTeachers)
{
    TAuswahlMenge candidates{};
    if (!isUnit(plan, unit))
        return candidates;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (!IsSetMember(t, shownTeachers))
            IncludeSetMember(t, candidates);
    for (int s : CouplingSlotsOfTeacher(plan, unit))
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const int there = GetTeacherUnitAt(plan, t, static_cast<std::size_t>(s));
            // A lesson or a lock rules the teacher out; a special hour, below -1, does not.
            if (there > 0 || there == -1)
                ExcludeSetMember(t, candidates);
        }
    return candidates;
}

// Visits the whole ring, and once a different teacher is found the result stays true. A unit that
// is not coupled gives false.
bool RingHasOtherTeacher(const tdaten2& plan, int unit)
{
    if (!isUnit(plan, unit))
        return false;
    const std::size_t own = plan.unit(static_cast<std::size_t>(unit))->Lehrer;
    bool other = false;
    ForEachRingUnit(plan, static_cast<std::size_t>(unit),
                    [&](std::size_t u) { other = other || plan.unit(u)->Lehrer != own; });
    return other;
}

Color PopupItemColour(const TPopupItemInfo& item, bool selected)
{
    // The colours are written blue, green, red from the high byte down: Yellow, 0x0000FFFF, has
    // full green and red and no blue.
    constexpr Color SkyBlue = 0x00F0CAA6, MedGray = 0x00A4A0A0, Commands = 0x00C2C2C2, Yellow = 0x0000FFFF,
                    Silver = 0x00C0C0C0;
    if (selected)
        return SkyBlue;
    // The selection was handled above and overrides the kinds. Record kind 3, the commands, takes
    // the default.
    switch (item.recordKind) {
    case 0:
        return MedGray;
    case 1:
        return item.placeable == 1 ? Yellow : Silver;
    case 4:
        return Silver;
    default:
        return Commands;
    }
}

// Places an open unit from the cell menu. As in PlaceListEntry it goes in through the unit's own
// class, whichever plan the menu was opened on.
bool PlaceUnitAtSlot(tdaten2& plan, int unit, int slot)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(0, unit)));
    if (!e || !validSlot(plan, slot))
        return false;
    return PlaceEntryAsAction(plan, ClassKind, e->Klasse, unit, static_cast<std::size_t>(slot)).changed;
}

// Ends the booking of one teacher in the room and leaves the other users in it, whereas
// DeleteCellEntry clears the room for the slot.
bool RemoveRoomOccupantAt(tdaten2& plan, int room, int teacher, int slot)
{
    if (!validSlot(plan, slot) || room < 1 || teacher < 1)
        return false;
    return RemoveTeacherRoomBooking(plan, static_cast<std::size_t>(teacher), static_cast<std::size_t>(slot),
                                    static_cast<std::size_t>(room))
        .changed;
}

} // namespace korva::collective
