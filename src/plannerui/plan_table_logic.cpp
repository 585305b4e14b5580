/*
 * Turns delete, lock, set, move, swap and undo requests on a plan table into placement commands on
 * the table's plan, and returns whether something changed. Delete and lock act on the marked row
 * as a whole if there is one, else on the given cell. Moves and swaps first ask the table whether
 * the cells or marks allow them, and may put a question to the user before the plan is touched.
 * Undo and reset reach back only to the table's UndoStart position.
 */
#include "plannerui/plan_table_logic.h"

#include "plannerui/plan_table_model.h"

#include "placement/plan_commands.h"
#include "placement/undo_commands.h"

#include "plandata/entity_kinds.h"
#include "plandata/message_boxes.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <string>

namespace korva {

namespace {

// Kinds of a row or entity, a different numbering from table.Kind(): a table of kind 3 still has
// its rows tested against RoomRow.
constexpr int ClassRow = 1, TeacherRow = 2, RoomRow = 3;

auto k8(int kind)
{
    return static_cast<std::uint8_t>(kind);
}

auto n(int number)
{
    return static_cast<std::size_t>(number);
}

// The marked row, when there is one.
const PlanTableRow* markedRow(const PlanTableModel& table)
{
    const int marked = table.MarkedRow();
    // MarkedRow counts from 1 and Rows() from 0, so marked row 1 is Rows()[0]; 0 or a number
    // beyond RowCount gives null.
    return marked >= 1 && marked <= table.RowCount() ? &table.Rows()[n(marked - 1)] : nullptr;
}

std::string rowName(const PlanTableModel& table, const PlanTableRow& row)
{
    return GetEntityShortName(table.plan(), row.kind, row.entity);
}

} // namespace

bool DeleteInPlanTable(PlanTableModel& table, int kind, int entity, int slot)
{
    if (const PlanTableRow* row = markedRow(table)) {
        // Copied because the pointer leads into the table's own rows, and ClearRowMark runs before
        // kind and entity are last used. The mark is gone even when the user answers No.
        const PlanTableRow whole = *row;
        table.ClearRowMark();
        if (!ConfirmYesNo(rowName(table, whole) + " wirklich ganz l\xF6schen?"))
            return false;
        return ClearWholePlan(table.plan(), whole.kind, whole.entity).changed;
    }
    return DeleteCellInPlanTable(table, kind, entity, slot);
}

bool DeleteCellInPlanTable(PlanTableModel& table, int kind, int entity, int slot)
{
    if (entity <= 0 || slot <= 0)
        return false;
    if (kind == RoomRow)
        return ClearRoomOccupant(table.plan(), n(entity), n(slot), true).changed;
    if (kind != ClassRow && kind != TeacherRow)
        return false;
    return RemoveEntryAt(table.plan(), k8(kind), n(entity), n(slot)).changed;
}

bool DeleteShownRoomUser(PlanTableModel& table, int room, int slot)
{
    // Room and slot must be positive here: they are not checked, and the cast to size_t would turn
    // -1 into a huge index.
    return ClearRoomOccupant(table.plan(), n(room), n(slot), false).changed;
}

bool LockInPlanTable(PlanTableModel& table, int kind, int entity, int slot)
{
    if (const PlanTableRow* row = markedRow(table)) {
        const PlanTableRow whole = *row;
        table.ClearRowMark();
        if (!ConfirmYesNo(rowName(table, whole) + " wirklich sperren?"))
            return false;
        return LockWholePlan(table.plan(), whole.kind, whole.entity).changed;
    }
    // Unlike the cell deletion, all three row kinds share one command, so a single range test
    // covers them.
    if (entity <= 0 || slot <= 0 || kind < ClassRow || kind > RoomRow)
        return false;
    return BlockSlot(table.plan(), k8(kind), n(entity), n(slot)).changed;
}

bool SetInPlanTable(PlanTableModel& table, int kind, int entity, int slot, std::int32_t value)
{
    // A negative value is accepted for class and teacher rows but not for rooms; 0 means nothing
    // was chosen.
    if (value == 0 || entity <= 0 || slot <= 0 || (value < 0 && kind == RoomRow))
        return false;
    table.ClearRowMark();
    return PlaceMenuChoice(table.plan(), k8(kind), n(entity), value, n(slot)).changed;
}

bool PlanTableAcceptsDrop(const PlanTableModel& table, int fromCol, int fromRow, int toCol, int toRow)
{
    int s = 0, kind = 0, entity = 0;
    // The second call overwrites the results of the first, so the kind tested below is that of the
    // target cell.
    if (!table.EvaluateCell(fromCol, fromRow, s, kind, entity) || !table.EvaluateCell(toCol, toRow, s, kind, entity))
        return false;
    if (fromCol == toCol && fromRow == toRow)
        return false;
    switch (table.Kind()) {
    case 1:
    case 2:
    case 4:
    case 5: return fromRow == toRow;
    // Rooms change within one slot column: from column 4, row 2 to column 4, row 5 is accepted if
    // row 5 is a room row, while column 5 is refused.
    case 3: return fromCol == toCol && kind == RoomRow;
    default: return false;
    }
}

bool MoveInPlanTable(PlanTableModel& table, int fromCol, int fromRow, int toCol)
{
    // With fromRow given as both rows, a table of kind 3 can't pass: it needs equal columns, and
    // that would be the same cell.
    if (!PlanTableAcceptsDrop(table, fromCol, fromRow, toCol, fromRow))
        return false;
    int from = 0, kind = 0, entity = 0;
    table.EvaluateCell(fromCol, fromRow, from, kind, entity);
    const int to = table.SlotOfColumn(toCol);
    if (kind != ClassRow && kind != TeacherRow)
        return false;
    const int entry = GetEntityEntryAtSlot(table.plan(), n(from), kind, n(entity));
    if (entry == 0 || to == 0)
        return false;
    // The results of the move calls are not used; a move counts as done when the undo record has
    // grown past this position.
    const std::int32_t before = UndoPositionNow();
    // A lesson that cannot be taken out must not be placed a second time.
    if (entry > 0)
        MoveLessonWhenRemoved(table.plan(), k8(kind), n(entity), entry, n(from), n(to));
    else
        MoveLesson(table.plan(), k8(kind), n(entity), entry, n(from), n(to), false);
    return UndoWrittenSince(before);
}

bool RoomSwapAgreed(const PlanTableModel& table, int room1, int room2, int slot)
{
    const tdaten2& plan = table.plan();
    std::string text;
    // Pass 1 checks the occupant of room1 against room2, pass 2 the reverse, and the objections of
    // both are gathered into one question.
    for (int pass = 1; pass <= 2; ++pass) {
        const int a = pass == 1 ? room1 : room2;
        const int b = pass == 1 ? room2 : room1;
        const int occupant = GetRoomOccupant(plan, n(a), n(slot), 1);
        if (occupant <= 0)
            continue;
        // The occupant is a teacher number; the unit comes from that teacher's entry at the same
        // slot.
        const int u = GetEntityEntryAtSlot(plan, n(slot), TeacherRow, n(occupant));
        const TEinheit* e = u > 0 ? plan.unit(n(u)) : nullptr;
        if (!e)
            continue;
        if (e->Raum == n(a))
            text += GetEntityShortName(plan, k8(RoomRow), n(a)) + " ist als Fixraum f\xFCr " + FormatUnitText(plan, u) +
                    " eingetragen.\r";
        const TRaum* target = plan.room(n(b));
        // For example, 25 places against a Schuelersumme of 28 adds a line; equal numbers do not.
        if (target && target->Platzzahl < e->Schuelersumme)
            text += "Der Raum " + GetEntityShortName(plan, k8(RoomRow), n(b)) + " besitzt nur " +
                    std::to_string(target->Platzzahl) + " Pl\xE4tze statt der ben\xF6tigten " +
                    std::to_string(e->Schuelersumme) + (pass == 1 ? "\r" : "\r\r");
    }
    return text.empty() || ConfirmYesNo(text + "Den Tausch dennoch ausf\xFChren?");
}

bool SwapRoomsInPlanTable(PlanTableModel& table, int shown1, int shown2)
{
    if (!table.MaySwapRooms())
        return false;
    // Both marks are read only after MaySwapRooms agreed, and the slot of the first serves for
    // both rooms.
    const PlanTableMark first = table.Marks()[0];
    const PlanTableMark second = table.Marks()[1];
    const int slot = first.slot;
    if (programState().Settings.Raumtausch && !RoomSwapAgreed(table, first.entity, second.entity, slot))
        return false;
    // The rooms are passed crosswise, second before first, while shown1 and shown2 keep their
    // order; negative shown values become 0.
    const PlanCommandResult result =
        SwapRoomsAtSlot(table.plan(), n(std::max(shown1, 0)), n(std::max(shown2, 0)), true, n(slot),
                        n(second.entity), n(first.entity));
    table.ClearMarks();
    table.ClearRowMark();
    return result.changed;
}

bool MoveRoomInPlanTable(PlanTableModel& table, int fromCol, int fromRow, int toRow, int shown, bool multiple)
{
    if (table.Kind() != 3 || !PlanTableAcceptsDrop(table, fromCol, fromRow, fromCol, toRow))
        return false;
    int slot = 0, kind = 0, from = 0, to = 0;
    table.EvaluateCell(fromCol, fromRow, slot, kind, from);
    table.EvaluateCell(fromCol, toRow, slot, kind, to);
    // The drop check looked only at the kind of the target row, so the source row is tested here.
    if (table.RowOfGridRow(fromRow)->kind != RoomRow)
        return false;
    const tdaten2& plan = table.plan();
    const int occupant = GetRoomOccupant(plan, n(to), n(slot), 1);
    std::string why;
    // A locked room or one with a special hour raises the question even when multiple is set; a
    // teacher's booking does so only without it.
    if (occupant == -1)
        why = " ist gesperrt!";
    else if (occupant < -1)
        why = " ist mit einer Sonderstunde belegt!";
    else if (occupant > 0 && !multiple)
        why = " ist " + GetEntityShortName(plan, k8(TeacherRow), n(occupant)) + " belegt!";
    if (!why.empty() &&
        !ConfirmYesNo("Der Raum " + GetEntityShortName(plan, k8(RoomRow), n(to)) + why + "\r\rDennoch verwenden?"))
        return false;
    // With no shown user there is no booking to move, so the target room is cleared at this slot
    // instead.
    if (shown <= 0)
        return ClearRoomOccupant(table.plan(), n(to), n(slot), true).changed;
    return MoveRoomBooking(table.plan(), n(shown), n(slot), n(from), n(to), multiple).changed;
}

bool UndoInPlanTable(PlanTableModel& table)
{
    // When nothing could be undone, the marks stay as they are.
    if (!UndoNewestActionSince(table.plan(), table.UndoStart()))
        return false;
    table.ClearMarks();
    table.ClearRowMark();
    return true;
}

bool ResetPlanTable(PlanTableModel& table)
{
    // Tested before the question, so the user is not asked when there is nothing to take back.
    if (!UndoWrittenSince(table.UndoStart()))
        return false;
    if (!ConfirmYesNo("Wirklich alles r\xFC" "ckg\xE4ngig machen?"))
        return false;
    UndoEverythingSince(table.plan(), table.UndoStart());
    table.ClearMarks();
    table.ClearRowMark();
    return true;
}

} // namespace korva
