#pragma once
// Bounds-checked reading of the per-slot plans for the plan-data operations: a number outside
// its table, or a slot beyond the plan or the array, reads as 0 and is never followed.

#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>

namespace korva::detail {

template <class T>
inline T slotValue(const SlotArray<T>& values, std::size_t slot)
{
    return slot >= 1 && slot < values.size() ? values[slot] : T{};
}

inline std::int16_t teacherEntry(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* t = plan.teacher(teacher);
    return t && plan.isValidSlot(slot) ? slotValue(t->Plan, slot) : std::int16_t{0};
}

inline std::int16_t classEntry(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const tkla2* c = plan.schoolClass(klasse);
    return c && plan.isValidSlot(slot) ? slotValue(c->Plan, slot) : std::int16_t{0};
}

// Day and period of a slot; 0 for no slot.
inline std::size_t slotDay(const tdaten2& plan, std::size_t slot)
{
    return plan.isValidSlot(slot) ? plan.SlotTag[slot] : 0;
}

inline std::size_t slotPeriod(const tdaten2& plan, std::size_t slot)
{
    return plan.isValidSlot(slot) ? plan.SlotStunde[slot] : 0;
}

// The slot of (day, period) when it is a slot of this plan; 0 otherwise.
inline std::size_t validSlotAt(const tdaten2& plan, std::size_t day, std::size_t period)
{
    const std::size_t s = plan.slotAt(day, period);
    return plan.isValidSlot(s) ? s : 0;
}

} // namespace korva::detail
