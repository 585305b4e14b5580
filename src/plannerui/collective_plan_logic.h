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
// Places a unit of the menu's open units at the slot; one undo action.
bool PlaceUnitAtSlot(tdaten2& plan, int unit, int slot);
// Gives up the teacher's booking of the room at the slot; one undo action.
bool RemoveRoomOccupantAt(tdaten2& plan, int room, int teacher, int slot);

} // namespace korva::collective
