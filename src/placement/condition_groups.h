#pragma once
// The test of a condition group between lesson units against the lessons placed in the plan,
// over the whole week. Lessons not yet placed are ignored; the group's weight is left to the
// caller.

#include <cstddef>

namespace korva {

struct tdaten2;

// True when the placed lessons keep the group's rule (kind 1 simultaneous, 2 fixed sequence,
// 3 variable sequence, 4 same day, 5 not simultaneous, 6 not in consecutive periods,
// 7 different days, 8 no following days for a group of two).
bool IsConditionGroupSatisfied(const tdaten2& plan, std::size_t group);

} // namespace korva
