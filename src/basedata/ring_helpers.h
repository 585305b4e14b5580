#pragma once
// Two small questions about a coupling ring that the base-data operations ask again and again.

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

#include <cstddef>

namespace korva::ring {

// The teacher's cell at the slot holds a lesson of the unit's coupling.
inline bool teacherHoldsCoupling(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t slot)
{
    const int entry = GetTeacherUnitAt(plan, teacher, slot);
    return entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

// The unit whose successor the unit is; the unit itself when it is alone.
inline std::size_t predecessor(const tdaten2& plan, std::size_t unit)
{
    std::size_t last = unit;
    ForEachRingUnit(plan, unit, [&](std::size_t u) { last = u; });
    return last;
}

} // namespace korva::ring
