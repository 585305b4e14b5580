#pragma once
// Undo as the windows' logic sees it: the position an action or a window starts from, whether
// anything was written since, taking back to it, forgetting the history when unit numbers
// change, and the lesson stack's marks and records. The ring's records and marks themselves are
// written and read only here and in the placement commands, never by a window's logic.

#include <cstdint>
#include <vector>

namespace korva {

struct tdaten2;

// The position of the newest record: where a window or an action starts.
std::int32_t UndoPositionNow();
// Whether records were written since `position` (false without a ring).
bool UndoWrittenSince(std::int32_t position);

// Takes back the newest action when something was written since `position`; true when it did.
bool UndoNewestActionSince(tdaten2& plan, std::int32_t position);
// Takes back every action written since `position`, newest first, and never one before it;
// true when something was written since.
bool UndoEverythingSince(tdaten2& plan, std::int32_t position);

// Forgets every record: after units were created, deleted, coupled or renumbered the records
// would name the wrong units.
void DropUndoHistory();

// While the lesson stack is open every removal and placement record carries the stack mark.
void MarkRecordsForLessonStack(bool open);

// One record written while the stack was open.
struct LessonStackRecord {
    bool removal = false;     // a lesson or entry taken out
    bool placement = false;   // a lesson or entry placed
    bool blockStart = false;  // the first period of its block
    bool placedAgain = false; // a removal whose lesson was placed again in the same action
    std::int32_t entry = 0;   // the unit (> 0) or the code of a special entry
    std::uint8_t slot = 0;
    std::int32_t planKind = 0;  // special entries: the kind of plan that held it
    std::int32_t planIndex = 0; // and its class, teacher or room
};
// The stack-marked records written since `position`, oldest first (at most one turn of the ring).
std::vector<LessonStackRecord> LessonStackRecordsSince(std::int32_t position);

} // namespace korva
