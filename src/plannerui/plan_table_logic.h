#pragma once
// What the plan table decides when it is edited: which plan-changing command a delete, lock,
// set, move or undo of a cell or a marked row runs, and the questions before the whole-row
// commands. Every change goes through placement/plan_commands (one undo action each) or the
// undo ring, on the open plan the table reads; the table never writes a cell itself. Each
// function tells whether the plan changed, so that the window announces it.

#include <cstdint>

namespace korva {

class PlanTableModel;

// "Löschen": with a marked row the whole row after the question, else the cell's entry (a
// room cell: the room at the slot, of every user).
bool DeleteInPlanTable(PlanTableModel& table, int kind, int entity, int slot);
// "Stunde löschen" of the context menu: the cell only, whatever row is marked.
bool DeleteCellInPlanTable(PlanTableModel& table, int kind, int entity, int slot);
// "Nur die gezeigte Raumbelegung löschen": takes the room from the shown teacher only.
bool DeleteShownRoomUser(PlanTableModel& table, int room, int slot);
// " - sperren": with a marked class or teacher row every slot of it after the question, else
// the cell.
bool LockInPlanTable(PlanTableModel& table, int kind, int entity, int slot);
// A choice of the setting menu: a unit or special hour into a class or teacher cell, a room to
// the chosen teacher's lesson in a room cell.
bool SetInPlanTable(PlanTableModel& table, int kind, int entity, int slot, std::int32_t value);

// Whether a cell dragged from (fromCol, fromRow) may be dropped on (toCol, toRow): along its
// row in tables of classes or teachers, within its column onto a room row in room tables,
// never in the table of a coupling's classes and teachers.
bool PlanTableAcceptsDrop(const PlanTableModel& table, int fromCol, int fromRow, int toCol, int toRow);
// Moves the lesson or entry of the dragged cell along its row to the slot of the drop column.
bool MoveInPlanTable(PlanTableModel& table, int fromCol, int fromRow, int toCol);

// The room-swap tests: a room that is the fixed room of the lesson leaving it, or too few seats
// in the room a lesson moves into, is put to the user as a question. True when nothing was
// found or the user agrees.
bool RoomSwapAgreed(const PlanTableModel& table, int room1, int room2, int slot);
// "Tausch": the two marked room cells of one slot exchange their rooms; shown1 and shown2 are
// the teachers the marked cells show (0 or below for a free, locked or special-hour cell). The
// tests run while the program's room-swap setting is on. The marks are cleared after a swap.
bool SwapRoomsInPlanTable(PlanTableModel& table, int shown1, int shown2);
// A room booking dragged in a room table to another room of its slot; shown is the teacher the
// dragged cell shows. A locked, specially used or (in single occupancy) occupied target room is
// asked about first. Single occupancy makes the target room the teacher's only room, multiple
// occupancy adds it; a dragged cell without a teacher frees the target room.
bool MoveRoomInPlanTable(PlanTableModel& table, int fromCol, int fromRow, int toRow, int shown, bool multiple);

// "Undo": the newest action since the table opened; nothing when there is none.
bool UndoInPlanTable(PlanTableModel& table);
// "Reset": after the question, everything the ring recorded since the table opened.
bool ResetPlanTable(PlanTableModel& table);

} // namespace korva
