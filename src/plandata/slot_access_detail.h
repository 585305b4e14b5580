#pragma once
// Day and period of a slot and the slot of a (day, period), for the plan-data operations: a
// slot beyond the plan or a damaged day or period number reads as 0 and is never followed.

#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <cstddef>

namespace korva::detail {

// Day and period of a slot; 0 for no slot.
inline std::size_t slotDay(const tdaten2& plan, std::size_t slot)
{
    const std::size_t day = plan.isValidSlot(slot) && slot <= kMaxSlots ? plan.SlotTag[slot] : 0;
    return day <= kMaxTage ? day : 0;
}

inline std::size_t slotPeriod(const tdaten2& plan, std::size_t slot)
{
    const std::size_t period = plan.isValidSlot(slot) && slot <= kMaxSlots ? plan.SlotStunde[slot] : 0;
    return period <= kMaxStunden ? period : 0;
}

// The slot of (day, period) when it is a slot of this plan; 0 otherwise.
inline std::size_t validSlotAt(const tdaten2& plan, std::size_t day, std::size_t period)
{
    return period <= kMaxStunden ? slots::slotOf(plan, day, static_cast<int>(period)) : 0;
}

} // namespace korva::detail
