#pragma once
// Rooms at slots: a teacher's lesson at a slot uses up to four rooms (`TLehrer::Raeume`), and a
// room at a slot records its occupant and how many teachers use it (`TRaum::Belegung`). The
// changing operations keep both views in step and record every change in the undo ring when
// asked to.

#include "plandata/program_state.h"
#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

class tnewinifile;

// Undo flags of the changing operations.
inline constexpr int kRoomUndoRecord = 1;  // record undo entries (only while the ring exists)
inline constexpr int kRoomUndoAdvance = 2; // start a new record first
inline constexpr int kRoomUndoClose = 4;   // mark the operation as one action of its own

// Room-assignment modes: neither bit 1 nor bit 2 replaces the teacher's rooms; bit 1 or 2
// adds the room; bit 4 (replace only) leaves a teacher or room that is already in use alone.
inline constexpr int kRoomModeAdd = 1;
inline constexpr int kRoomModeAdd2 = 2;
inline constexpr int kRoomModeKeepUsed = 4;

// --- accessors ---
int GetTeacherRoomCount(const tdaten2& plan, std::size_t teacher, std::size_t slot);
// n = 0 gives the count.
int GetTeacherRoom(const tdaten2& plan, std::size_t teacher, std::size_t slot, int n);
int GetRoomOccupantCount(const tdaten2& plan, std::size_t room, std::size_t slot);
// n = 0 the user count; 1 the recorded occupant; n >= 2 the (n-1)-th other teacher using the
// room, in teacher order (0 when the recorded occupant is no teacher or there is none).
int GetRoomOccupant(const tdaten2& plan, std::size_t room, std::size_t slot, int n);
// Position 1..4 of the room in the teacher's list (the last when it occurs twice), 0 if absent.
int GetTeacherSlotRoomPosition(const tdaten2& plan, std::size_t teacher, std::size_t room, std::size_t slot);
bool IsRoomOfTeacherAtSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room);
int CountTeachersUsingRoomAtSlot(const tdaten2& plan, std::size_t room, std::size_t slot);
int FindOtherTeacherInRoomAtSlot(const tdaten2& plan, std::size_t room, std::size_t slot, std::size_t excludedTeacher);

// --- changing operations ---
// Replace mode: 1 when written, 0 when nothing changed. Add mode: the teacher's new room count,
// 0 when the teacher already uses the room or holds four rooms ("Zuviele Raumbelegungen für ").
int AssignRoomAtSlot(tdaten2& plan, std::size_t room, std::size_t teacher, std::size_t slot, int mode, int undoFlags);
// Assigns each room of the entry (positions 1..4 with a number above 0) while the teacher holds
// fewer than four rooms.
void AssignRoomsAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, const TRaumliste& rooms, int mode,
                       int undoFlags);
// Takes the room out of the teacher's list; with passOn the room's occupation follows
// (another user becomes the occupant, the user count falls).
void RemoveTeacherRoomAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room, bool passOn,
                             int undoFlags);
void RemoveTeacherRoomsAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, int undoFlags);
// Frees the room: its recorded occupant (or, with allUsers, every teacher using it) loses it;
// a blocked room or special entry is emptied.
void ClearRoomAtSlot(tdaten2& plan, std::size_t room, std::size_t slot, bool allUsers, int undoFlags);

// --- repair and diagnosis ---
// Every room's user count becomes the number of teacher lists naming it.
void RecountRoomOccupancy(tdaten2& plan);
// Every teacher's list becomes exactly the room whose recorded occupant the teacher is.
void RebuildTeacherRoomLists(tdaten2& plan);
// Checks both views against each other; true when nothing was found (and when active is 0).
// The report is shown when showResult is set or something was found.
bool CheckRoomConsistency(const tdaten2& plan, bool showResult, std::string_view context, int active);

// --- texts ---
std::string FormatTeacherRoomsAtSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot, bool withCount);
std::string FormatSlotRooms(const tdaten2& plan, const TRaumliste& rooms);
std::string FormatRoomOccupantsAtSlot(const tdaten2& plan, std::size_t room, std::size_t slot,
                                      std::string_view separator);

// --- special hours with room ---
// Builds `RoomableSpecialHours` and returns it.
TAuswahlMenge BuildRoomSpecialHourSet(const tdaten2& plan);
// Reads / writes "SonderMitRaum" of section "Verplanen" in the settings file.
void LoadSpecialHoursWithRoom(const tdaten2& plan, tnewinifile& ini);
void SaveSpecialHoursWithRoom(const tdaten2& plan, tnewinifile& ini);

} // namespace korva
