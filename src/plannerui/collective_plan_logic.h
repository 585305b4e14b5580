#pragma once
// What the collective plan decides when the user edits it: which operation a drop means by the
// keys held, the plan changes of a drop or a cell command (each one undo action, through the
// plan commands), the rules of marking cells and the items of a cell's context menu.

#include "plannerui/collective_plan_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::collective {

// The keys held at a drop; AltGr counts as Ctrl and Alt together.
struct DropKeys {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool f5 = false;
    bool ctrlOnly() const { return ctrl && !alt; }
    bool altOnly() const { return alt && !ctrl; }
    bool ctrlAlt() const { return ctrl && alt; }
};

enum class DropAction {
    Refused,        // the target does not take the drag
    SameCell,       // dropped where it came from
    Couple,         // Alt: couple the two units
    ReplaceTeacher, // Ctrl: the target teacher takes the lesson over
    DirectSwap,     // Ctrl+Alt: the two lessons change places
    MoveSearch,     // Shift: a move-chain search from source to target
    Move,           // no key: the lesson or room booking moves
};

// Whether a drag from `source` begins with the mouse over `mouse` and the keys held: with Ctrl
// only once the mouse has left the source's plan, with Ctrl+Alt on another slot of the same
// plan, otherwise on any other cell; Ctrl or Alt alone need a unit outside a room plan.
bool DragMayStart(const DropKeys& keys, const TCellRef& source, const TCellRef& mouse);
// Whether a lesson unit belongs to the class or teacher plan (a class or teacher of its ring).
bool UnitBelongsToPlan(const tdaten2& plan, int unit, int kind, int entity);
// What a drag from the grid, dropped on `target` with the keys, means.
DropAction DecideGridDrop(const tdaten2& plan, const DropKeys& keys, const TCellRef& dragged, const TCellRef& target);

// The plain move of a dragged lesson or room booking; false (and the plan as it was) when it
// is refused. One undo action.
bool MoveCellEntry(tdaten2& plan, const TCellRef& dragged, const TCellRef& target);
// The direct exchange of two lessons of one plan, or of two rooms' bookings at one slot.
bool SwapCellEntries(tdaten2& plan, const TCellRef& dragged, const TCellRef& target);
// A lesson dragged back into the open-units list: taken out of the plan (a room booking is
// given up). One undo action.
bool RemoveDraggedEntry(tdaten2& plan, const TCellRef& dragged);

// Alt: couples the dragged unit to the target's unit after the checks and the question; the
// teaching distribution changes, so the undo ring is emptied on success.
bool CoupleDroppedUnit(tdaten2& plan, int targetUnit, int draggedUnit);
// Ctrl: the target teacher takes the unit over (after the question); empties the undo ring on
// success.
bool ReplaceTeacherByDrop(tdaten2& plan, int unit, int targetTeacher);
// Alt into the list: the unit's teacher leaves the coupling (after the question); empties the
// undo ring when the coupling changed.
bool DecoupleTeacherByDrop(tdaten2& plan, int unit);

// An item of the open-units list: the kind of the list's plan and the item's value (a unit,
// a teacher in a room's list, a special hour as its negative number).
struct ListItem {
    std::int32_t kind = 0;
    std::int32_t value = 0;
};
enum class ListDropAction {
    Refused,
    Couple,          // Alt: couple the list's unit to the target's unit
    Place,           // a unit or special hour goes into the target plan
    PlaceForAll,     // F5 with a special hour: into every shown plan of the kind
    AssignRoom,      // a teacher of a room's list gets the target room
};
ListDropAction DecideListDrop(const tdaten2& plan, const DropKeys& keys, const ListItem& item, const TCellRef& target);
// Places a unit (into its class's plan) or a special entry (into the plan kind/entity) at the
// slot; one undo action.
bool PlaceListEntry(tdaten2& plan, int entry, int slot, int entity, int kind);
// The special hour at the slot in each of the plans (entities of one kind); one undo action.
bool PlaceSpecialHourForAll(tdaten2& plan, int slot, int kind, int code, const std::vector<int>& entities);
// The teacher's lesson at the slot gets the room, after the questions; one undo action.
bool AssignRoomToTeacherAtSlot(tdaten2& plan, int slot, int teacher, int room);
// The caption of the list's popup item for a special hour at the slot.
std::string PlaceForAllCaption(const tdaten2& plan, int kind, int code, int slot);

// Cell commands on a plan cell; `ask` puts the question before a change.
bool DeleteCellEntry(tdaten2& plan, int kind, int entity, int slot, bool ask);
bool LockCell(tdaten2& plan, int kind, int entity, int slot, bool ask);
// Fixes a lesson of a class or teacher cell, or releases it when it is fixed.
bool ToggleFixCell(tdaten2& plan, int kind, int entity, int slot);

// One mark, in marking order.
struct TMarkEntry {
    std::int32_t kind = 0;
    std::int32_t entity = 0;
    std::int32_t slot = 0;
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::int32_t entry = 0;
    Color colour = 0x00FF00FF;
    bool operator==(const TMarkEntry&) const = default;
};
inline constexpr int MarkRoomSwap = 100;
inline constexpr int MarkLessonSwap = 200;
inline constexpr int MarkCouple = 300;
// 0 or 1 for so many marks; else what the mark button would carry out.
int MarkMode(const std::vector<TMarkEntry>& marks);
// Why the cell cannot be marked; empty when it can. A refusal without a message is "-".
std::string MarkRefusal(const std::vector<TMarkEntry>& marks, const TCellRef& cell);
// The action button: caption, hint and colour of the marks for the mode.
struct MarkButtonLook {
    bool visible = false;
    std::string caption;
    std::string hint;
    Color colour = 0;
};
MarkButtonLook MarkButtonFor(int mode);
// Couples the rings of every marked lesson; the undo ring is emptied on success.
bool CoupleMarkedUnits(tdaten2& plan, const std::vector<TMarkEntry>& marks);
// The warnings before two rooms' bookings at the slot change places (fixed rooms, seats), as
// one question; true when there is nothing to warn of or the user goes on.
bool RoomSwapAgreed(const tdaten2& plan, int room1, int room2, int slot);
// Carries out a lesson swap of two marks (one undo action); other modes are not handled here.
bool SwapMarkedLessons(tdaten2& plan, const std::vector<TMarkEntry>& marks);
// Two room marks at one slot: the bookings of the two rooms change places (one undo action).
bool SwapMarkedRooms(tdaten2& plan, const std::vector<TMarkEntry>& marks);

// The items of a cell's context menu.
enum PopupAction : std::int32_t {
    PopupNone = 0,
    PopupDelete = 1,
    PopupLock = 2,
    PopupFix = 3,
    PopupRoom = 4,
    PopupSwapPossibilities = 5,
    PopupSubstitutes = 6,
    PopupMark = 7,
    PopupDecouple = 8,
    PopupCouplingPlans = 9,
    PopupPlaceUnit = 20,
    PopupRemoveRoomOccupant = 21,
};
struct TPopupItemInfo {
    std::int32_t recordKind = 0; // 0 heading, 1 open unit, 3 command, 4 room occupant
    std::int32_t entry = 0;
    std::int32_t placeable = 0;
    std::int32_t kind = 0;
    std::int32_t entity = 0;
    std::int32_t slot = 0;
    std::int32_t action = PopupNone;
    std::string text;
    bool operator==(const TPopupItemInfo&) const = default;
};
inline constexpr std::size_t kMaxPopupItems = 200;
// `marked` tells whether the cell carries a mark; testFlags are the window's slot tests.
std::vector<TPopupItemInfo> BuildCellPopupItems(const tdaten2& plan, int kind, int entity, int slot, bool marked,
                                                std::uint32_t testFlags);
// The slots to which the lesson of a class cell could trade places (the class's and its
// coupling's lessons go the other way); empty for other cells.
std::vector<int> CollectSwapSlots(tdaten2& plan, int kind, int entity, int slot);
// The teachers not shown who are free at every slot where the unit's teacher holds the
// unit's coupling (no lesson, no lock there).
TAuswahlMenge FreeSubstituteTeachers(const tdaten2& plan, int unit, const TAuswahlMenge& shownTeachers);
// The slots at which the unit's teacher holds a lesson of the unit's coupling.
std::vector<int> CouplingSlotsOfTeacher(const tdaten2& plan, int unit);
// Whether the unit's ring holds a unit of another teacher (its teacher can be decoupled).
bool RingHasOtherTeacher(const tdaten2& plan, int unit);
// Background of a popup item: selected, heading, command, open unit (placeable or not),
// room occupant.
Color PopupItemColour(const TPopupItemInfo& item, bool selected);

// Places a unit of the menu's open units at the slot; one undo action.
bool PlaceUnitAtSlot(tdaten2& plan, int unit, int slot);
// Gives up the teacher's booking of the room at the slot; one undo action.
bool RemoveRoomOccupantAt(tdaten2& plan, int room, int teacher, int slot);

} // namespace korva::collective
