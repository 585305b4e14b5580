#pragma once
// Deleting condition groups (`TBedingung`, "Einheitengruppen") with the renumbering of the
// units that refer to them, and removing the groups that fewer than two units still use.
// Every plan load ends by removing those groups.

#include "plandata/auswahlmenge.h"

#include <cstddef>

namespace korva {

struct tdaten2;

// Copies group `source` (name included) onto `target`: units of the target lose their group,
// units of the source now refer to the target. The source record stays as it was.
void MoveConditionGroup(tdaten2& plan, std::size_t source, std::size_t target);
// Deletes one group; the later groups move down by one number with their units. Group 0 and
// numbers beyond the count do nothing.
void DeleteConditionGroup(tdaten2& plan, std::size_t group);
// Deletes every group in the set, from the highest number down.
void DeleteConditionGroups(tdaten2& plan, const TAuswahlMenge& groups);
// The groups other than `keep` that fewer than two lesson units refer to (coupled units
// counted one by one).
TAuswahlMenge CollectUnneededConditionGroups(const tdaten2& plan, std::size_t keep);
// Deletes those groups; with `ask` only after the user agreed to the list. Always true.
bool RemoveUnusedConditionGroups(tdaten2& plan, std::size_t keep, bool ask);

} // namespace korva
