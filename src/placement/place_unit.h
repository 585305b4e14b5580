#pragma once
// Placing by a user action: a lesson unit with its whole coupling, a special entry or a room
// booking goes into a slot of the open plan. What is in the way is removed first, rooms are
// booked and checked, free days and weekly rules looked at, the user is asked when something
// is in conflict, and everything is one undo action: a refused placement leaves the plan as it
// was.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct ProgramSettings;
struct tdaten2;
struct TUndoEintrag;

// Modes of `PlaceUnitBlock`.
inline constexpr std::uint8_t kPlaceByHand = 2;
inline constexpr std::uint8_t kPlacePool = 4;
inline constexpr std::uint8_t kPlaceSwapStep = 10;
inline constexpr std::uint8_t kPlaceForced = 13;
inline constexpr std::uint8_t kPlaceSwapTest = 15;

// planKind 1 class plan, 2 teacher plan, 3 room plan; planIndex the class, teacher or room.
// unit > 0 a lesson unit, unit <= 0 that special entry; for a room plan unit is the teacher who
// gets room planIndex (roomMode 0 replaces the teacher's rooms there, other values add the room).
// refuseFull refuses a unit whose hours are all placed, unless the settings given allow placing
// more often. True when the placement stands.
bool PlaceUnit(tdaten2& plan, std::int16_t planIndex, std::uint8_t planKind, std::int32_t unit, std::uint8_t slot,
               bool refuseFull, std::int16_t roomMode, const ProgramSettings& settings);

// The core of placing: writes the coupling into the block, books and checks rooms and free days
// and asks when needed, the rooms and weekly rules as the settings given say. p0 is the ring
// position at the start of the caller's action; modes 4, 10 and 15 leave the action mark to the
// caller, mode 4 shows no dialog. False after taking back everything since p0.
bool PlaceUnitBlock(tdaten2& plan, std::size_t unit, std::size_t slot, std::uint8_t blockLength, std::int32_t p0,
                    std::uint8_t mode, bool skipFreeDays, const ProgramSettings& settings);

// Clears what occupies the target slots (asking unless silent) and gives the block length (cut
// to the open hours unless the settings given allow placing more often). False after taking its
// own deletions back.
bool PrepareTargetSlots(tdaten2& plan, std::int16_t planIndex, std::uint8_t planKind, std::int16_t roomMode,
                        bool silent, int& blockLength, std::uint8_t slot, std::int32_t unit,
                        const ProgramSettings& settings);

// The room becomes the teacher's room at the slot, recorded; the caller closes the action.
void BookRoomForTeacherAtSlot(tdaten2& plan, std::size_t room, std::size_t teacher, std::size_t slot);
// Before the room is booked for the teacher's lesson: asks when the teacher already holds a
// room there or the room is taken, and frees what the answer does not keep. The answer's bits
// (1 keep the room's occupants, 2 keep the teacher's rooms), 0 when nothing had to be asked,
// -1 when cancelled.
int ResolveRoomBookingConflict(tdaten2& plan, std::size_t teacher, std::size_t room, int undoFlags, std::size_t slot);

// 0 nothing to do; 1 the teacher's remaining free days are exactly the needed ones (days gets
// them); 2 the needed free days can no longer be kept.
std::uint8_t CheckTeacherFreeDays(const tdaten2& plan, std::size_t teacher, TAuswahlMenge& days);

// The conflict dialog: the lessons removed since p0 and, unless checksPassed, the lines of text.
// True when "Dennoch ausführen" was chosen.
bool ShowPlacementConflicts(const tdaten2& plan, std::size_t slot, std::size_t unit, const std::string& text,
                            bool checksPassed, std::int32_t p0);
// One line of the conflict dialog for a removal record.
std::string DescribeConflictEntry(const tdaten2& plan, const TUndoEintrag& record);

// Every teacher of the unit's ring loses its free-day marks on the day, each with a removal record.
void ClearFreeDayMarksOfRing(tdaten2& plan, std::size_t unit, std::size_t day);

} // namespace korva
