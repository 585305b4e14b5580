#pragma once
// The marks of an interactive plan grid's slots, worked out from the plan: where the selected
// lesson could trade places, which slots a unit's subject rooms leave free, which slots a
// teacher already holds. A mark per slot (1..144); the grid paints them (see PaintSlotMarks).

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

using SlotMarks = std::array<std::int16_t, 145>;

// The periods after `slot` on its day, count - 1 of them, get the mark.
void MarkFollowingPeriods(const tdaten2& plan, SlotMarks& marks, int slot, int count, std::int16_t mark);

// Swap marks of a class (kind 1) or teacher (kind 2) plan for `unit` at `slot`: -1 on the
// unit's own slot, 5 on each slot it can trade places with and, for a double, 8 on the period
// after such a slot. `result` gets the slots that name a lesson to trade with.
void ComputeSwapMarks(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t unit, int slot,
                      std::uint32_t setzTests, SlotMarks& marks, TSlotSet& result);

// The test bits the swap marks use instead of the program's: without the class, separated
// doubles, doubles at the morning's end, too many doubles, weekly hours and consecutive days
// tests, with the teacher test.
std::uint32_t SwapMarkTests(std::uint32_t setzTests);

// 7 where a room of the unit's subject-room group is free and large enough, 6 where one is free.
void ComputeRoomMarks(const tdaten2& plan, std::int32_t unit, SlotMarks& marks);

// 1 on the teacher's lessons (all, or those of unitFilter's coupling) and on the special hours
// that take a room.
void MarkOccupiedSlots(const tdaten2& plan, int teacher, std::int32_t unitFilter, SlotMarks& marks);

} // namespace korva
