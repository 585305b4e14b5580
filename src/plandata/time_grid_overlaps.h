#pragma once
// Real-time overlaps between time grids. Classes on different grids share the slot numbers but
// not the clock, so a teacher or room can clash in real time at different slots. Times are
// minutes after midnight; a range is packed into 32 bits, the start in the low and the end in
// the high 16 bits, and 10000 (start 10000, end 0) means free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr std::uint32_t kFreeTimeRange = 10000;

inline std::uint32_t PackTimeRange(std::uint16_t start, std::uint16_t end)
{
    return static_cast<std::uint32_t>(start) | static_cast<std::uint32_t>(end) << 16;
}
inline std::uint16_t TimeRangeStart(std::uint32_t range) { return static_cast<std::uint16_t>(range & 0xFFFF); }
inline std::uint16_t TimeRangeEnd(std::uint32_t range) { return static_cast<std::uint16_t>(range >> 16); }
// start(a) < end(b) and start(b) < end(a); a free or empty range overlaps nothing.
bool RangesOverlap(std::uint32_t a, std::uint32_t b);

// Deletes grid n (not grid 0) after the user agreed; classes on it go to grid 0 and the
// higher grids move down by one. True when deleted.
bool DeleteTimeGrid(tdaten2& plan, int grid);
// Classes on a missing grid go to grid 0 (with a message each); sets `ZeitrasterAktiv`.
void CheckClassTimeGrids(tdaten2& plan);
// Lists (and with correct, mends) start times before the previous end and empty periods.
void CheckTimeGridTimes(tdaten2& plan, int grid, bool correct, std::vector<std::string>* lines);
// Mends only what makes a grid unusable (a start before the previous end, an empty period);
// periods that meet at a marked break keep their times, so that a plan file reads back as written.
void RepairTimeGridTimes(tdaten2& plan, int grid);
void ComputeTimeGridOverlaps(tdaten2& plan);
// Slot a in grid g and slot b in grid h lie on the same day, at different periods, and
// overlap in real time.
bool DoTimeGridSlotsOverlap(const tdaten2& plan, std::size_t slotA, int gridG, int gridH, std::size_t slotB);

// Grid of the class of the teacher's lesson (the room's first occupant's lesson) at the slot;
// -1 when there is none.
int GetTeacherSlotTimeGrid(const tdaten2& plan, std::size_t teacher, std::size_t slot);
int GetRoomSlotTimeGrid(const tdaten2& plan, std::size_t room, std::size_t slot);

// True when all classes of the unit's ring start and end the periods at the same real times;
// gridMask gets the bit of every grid used.
bool CheckCouplingTimeGrids(const tdaten2& plan, std::size_t unit, std::size_t day, std::uint32_t& gridMask,
                            int length, int start);
// True when placing the unit (or special hour, x < 0) at day, start..start+length-1 causes no
// real-time clash for the teachers involved.
bool CheckTimeGridConflicts(const tdaten2& plan, std::size_t teacher, int x, int length, int start,
                            std::size_t day);
bool CheckRoomTimeGridConflict(const tdaten2& plan, std::size_t room, int unit, int length, int start,
                               std::size_t day);
// Type 0: a break in the grid of any ring unit's class; 1: in every one; 2: in grid x.
bool HasBreakBetween(const tdaten2& plan, std::size_t day, int periodA, int periodB, int type, int x);

std::uint32_t GetTeacherSlotTimeRange(const tdaten2& plan, std::size_t teacher, std::size_t slot,
                                      bool presenceFree);
std::uint32_t GetRoomSlotTimeRange(const tdaten2& plan, std::size_t room, std::size_t slot);
// False for 0, -1, -2, -3, -8, -10 and -11.
bool IsLessonEntry(const tdaten2& plan, int entry);
// Bit 0: the teacher (room) is in use at the slot; bit 1: placing the unit there clashes in
// real time. The room state is 4 for room or slot 0.
int GetTeacherSlotState(const tdaten2& plan, std::size_t teacher, int unit, std::size_t slot);
int GetRoomSlotState(const tdaten2& plan, std::size_t room, int unit, std::size_t slot);
// "8:05-8:50" in the grid of the unit's class; "" for grid 0 or a missing grid.
std::string FormatUnitGridTime(const tdaten2& plan, std::size_t unit, std::size_t slot);

// What the plan grids draw into a teacher (kind 2) or room (kind 3) cell: the grid-mismatch
// bar and an arrow towards each neighbouring period that overlaps in real time.
struct TimeOverlapArrow {
    int direction = 0;       // the caller's direction bits and 9 (previous) or 6 (next); 0 none
    std::uint32_t color = 0; // 0x00BBGGRR
    bool strong = false;     // both entries are lessons of units
};
struct TimeOverlapMarks {
    bool mismatchBar = false;
    TimeOverlapArrow previous;
    TimeOverlapArrow next;
};
// allArrows is the setting AllePfeile (section "Anzeige"): weak arrows are shown too.
TimeOverlapMarks ComputeTimeOverlapMarks(const tdaten2& plan, std::size_t slot, int kind, std::size_t index,
                                         int directions, bool allArrows);

} // namespace korva
