#pragma once
// What the planner's double clicks, drop-down lists, calendar and context menus do to the entries
// of the day grids, the room conflict with its solutions, the check of the day's substitutes
// after the absences may have changed, and the moving of grid columns. Plain logic beside
// day_grids_model; the window asks through `SubstituteAsk`.

#include "substui/day_grids_model.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;

// --- double clicks ---
// What the window shows after a double click on a cell.
enum class CellPopup { None, DropDown, Calendar, Comments };
struct DoubleClickResult {
    CellPopup popup = CellPopup::None;
    bool changed = false;
};
// A double click into the absence grid: the selection window for classes, teachers and rooms
// (a set of them with `multiple`: every further member gets an absence of its own right after
// the entry, with the same periods), the period choice, the marks; for the code lists, the
// dates and the comments the popup the window opens. Cells with a lock reason do nothing.
DoubleClickResult DoubleClickAbsenceCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code,
                                         bool multiple, SubstituteAsk& ask);
// A double click into a key cell of the substitution grid (class, absent teacher, room, period
// or slot, subject) or a mark; the dates of the permanent plan ask for the calendar.
DoubleClickResult DoubleClickSubstitutionCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code,
                                              SubstituteAsk& ask);

// --- the drop-down `Grundbox` of the absence grid ---
// Tag 1 class-absence modes, 2 absence reasons, 4 fine reasons; 0 and no texts when the cell
// has no list.
struct AbsenceDropDown {
    int tag = 0;
    std::vector<std::string> texts;
    int selected = -1;
};
AbsenceDropDown AbsenceDropDownFor(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code);
// Stores the picked item (-1 none picked) as one undo step.
void ApplyAbsenceDropDown(SubstContext& ctx, TTagesplan& day, std::size_t entry, int tag, int index);

// --- the calendar `Kalender` ---
// The tag a grid gives the calendar: the row in the low word, the kind in the high word (1 first
// and 2 last day of an absence row, 5 and 6 of a substitution row).
std::uint32_t CalendarTag(int row, int kind);
// Stores the calendar's date into the entry the tag names (a substitution row counts after the
// absence rows); the other date follows so that the range stays whole. True when it changed.
bool ApplyCalendarDate(SubstContext& ctx, TTagesplan& day, std::uint32_t tag, std::int32_t date);

// The date range of a permanent-plan entry copied to the partners of its relocation chain, which
// live in the same record.
void SyncRelocationPartnerDates(TTagesplan& day, std::size_t entry);

// --- break marks of an absence (context menu of the period column) ---
// Whether the absence includes the break before (or after) its periods.
bool IncludesBreak(const TTagesplan& day, std::size_t entry, bool before);
void ToggleBreakMark(TTagesplan& day, std::size_t entry, bool before);

// --- moving a column of a grid layout ---
// The code (and its width) at `from` moves to `to`; the codes between shift by one.
void MoveLayoutColumn(std::string& codes, std::vector<std::int16_t>& widths, int from, int to);

// --- room conflicts ---
struct RoomConflict {
    std::size_t entry = 0;
    std::size_t room = 0;
    // Who holds the room in the timetable at the slot: a teacher, -1 blocked, another negative
    // value -n special hour n, 0 nobody.
    int occupant = 0;
    // The entry of the day that already has the room as substitute room in the slot.
    std::size_t otherEntry = 0;
    int status = 0;
    std::string caption; // the room's short name
    std::string text;
    std::vector<std::string> items;
};
RoomConflict BuildRoomConflict(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t room);
// Item 1 puts the room in: the other entry of the slot loses it, or the lesson held there gets a
// room change entry of its own. False when nothing changed.
bool ApplyRoomConflictChoice(SubstContext& ctx, TTagesplan& day, const RoomConflict& conflict, int item);
// A typed or chosen substitute room: a room that is not free goes through the conflict.
void SetEntrySubstituteRoom(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t room,
                            SubstituteAsk& ask);

// --- the substitutes of the day checked again ---
// Every substitute teacher who is no longer free for his entry (and is not joined to a lesson he
// holds anyway) is taken out and his conflict shown; an "anstelle Klasse " substitution whose
// freed lesson is gone becomes extra work; a substitute room that is no longer free goes through
// the room conflict.
void CheckSubstituteConflicts(SubstContext& ctx, TTagesplan& day, SubstituteAsk& ask);

// --- the warning summary "&Warnungen" ---
std::string SubstituteWarningsSummary(SubstContext& ctx, const TTagesplan& day);

} // namespace korva
