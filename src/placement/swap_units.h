#pragma once
// Exchanging the lessons of two slots of one class or teacher plan. A coupled lesson takes its
// other classes with it, so the set of classes tested grows until it is closed over the
// couplings. The exchange is one undo action.

#include "placement/slot_test.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Can the lessons of the classes trade places between the two slots? The plan is read; the
// lessons that would leave a slot are set aside for the moment of each test and put back.
bool CanSwapClassSlots(tdaten2& plan, std::size_t slotA, TSetzTestFlags tests, TAuswahlMenge classes,
                       std::size_t slotB);
// planKind 1 class plan, 2 teacher plan; unitAtA the plan's entry at slotA.
bool CanSwapLessons(tdaten2& plan, std::uint8_t planKind, std::size_t planIndex, std::size_t slotA, std::size_t slotB,
                    std::int32_t unitAtA);
// Carries the exchange out as one action; false leaves the plan as it was.
bool SwapTwoLessons(tdaten2& plan, std::uint8_t planKind, std::size_t planIndex, std::size_t slotA, std::size_t slotB);
// Places one lesson of an exchange as a re-placement inside the larger action; closeGroup
// marks the action when something was written.
bool PlaceSwappedLesson(tdaten2& plan, std::int32_t unit, std::size_t slot, bool closeGroup, std::size_t planIndex,
                        std::uint8_t planKind);

} // namespace korva
