#pragma once
// Checks beside the slot test: the room check of a lesson block (finding, and in placing modes
// booking, a room for every teacher of the coupling), and the weekly rules of a unit after it
// was placed. The German texts of their results are in problem_texts.h.

#include "placement/slot_test.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct ProgramSettings;
struct tdaten2;

// Modes of the room check: 12 and 15 only test (no texts, nothing booked); every other mode
// books the rooms it finds, with undo records, and writes the problem texts.
inline constexpr std::uint8_t kRoomCheckTest = 12;
inline constexpr std::uint8_t kRoomCheckSwapTest = 15;

// The rooms for the unit's block of blockLength periods from the slot: one problem entry per
// distinct teacher of the ring. True when every entry found its rooms. Room sizes, teacher
// rooms, subject rooms and home rooms count as the settings given say.
bool CheckPlacementRooms(tdaten2& plan, std::size_t unit, std::size_t slot, TDynIntArr2& entries, std::string& text,
                         std::uint8_t mode, std::uint8_t blockLength, const ProgramSettings& settings);
// The same in test mode on a plan that must not change.
bool TestPlacementRooms(const tdaten2& plan, std::size_t unit, std::size_t slot, TDynIntArr2& entries,
                        std::uint8_t blockLength, const ProgramSettings& settings);

// The room check with the unit's block size: mode 10 books, any other mode only tests. The
// union of the entries' problems when the check fails (also stored in problems), else 0.
TSetzProbleme CollectPlacementProblems(tdaten2& plan, std::uint8_t mode, std::size_t slot, TSetzProbleme& problems,
                                       TDynIntArr2& entries, std::size_t unit, const ProgramSettings& settings);
TSetzProbleme CollectPlacementProblems(const tdaten2& plan, std::uint8_t mode, std::size_t slot,
                                       TSetzProbleme& problems, TDynIntArr2& entries, std::size_t unit,
                                       const ProgramSettings& settings);

// 1 when the unit has a subject-room group none of whose rooms seats its pupils.
int IsSubjectRoomGroupTooSmall(const tdaten2& plan, std::size_t unit);
// The unit's teacher has a room group none of whose rooms seats the unit's pupils.
bool IsTeacherRoomGroupTooSmall(const tdaten2& plan, std::size_t unit);

// The weekly rules of the unit as it is placed now, the long afternoons and building locations
// as the settings given set them; slot 0 means all days.
TSetzProbleme CheckUnitDistributionRules(const tdaten2& plan, std::size_t unit, std::size_t slot,
                                         const ProgramSettings& settings);

} // namespace korva
