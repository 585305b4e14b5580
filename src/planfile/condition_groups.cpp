/*
 * Keeps the group number stored in each unit in step with the table `plan.Bedingungen`, which runs
 * from 1 to `BedingungenZahl` while 0 in a unit means no group. A deletion is a chain of moves:
 * each later group is copied one place down together with its units, then the last slot is freed
 * and the count lowered. The clean-up first counts the units per group and passes the resulting
 * set to that deletion.
 */
#include "planfile/condition_groups.h"

#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"

#include <string>
#include <vector>

namespace korva {

void MoveConditionGroup(tdaten2& plan, std::size_t source, std::size_t target)
{
    if (source == target || source < 1 || target < 1 || source > plan.BedingungenZahl ||
        target > plan.BedingungenZahl)
        return;
    if (const TBedingung* from = plan.Bedingungen[source]) {
        TBedingung* to = plan.Bedingungen[target] ? plan.Bedingungen[target] : plan.Bedingungen.alloc(target);
        *to = *from;
    } else {
        // An empty source slot empties the target too, so a gap moves down like a record.
        plan.Bedingungen.reset(target);
    }
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* unit = plan.unit(u);
        if (!unit)
            continue;
        if (unit->Bedingung == target)
            unit->Bedingung = 0;
        else if (unit->Bedingung == source)
            unit->Bedingung = static_cast<std::uint16_t>(target);
    }
}

void DeleteConditionGroup(tdaten2& plan, std::size_t group)
{
    if (group < 1 || group > plan.BedingungenZahl)
        return;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* unit = plan.unit(u); unit && unit->Bedingung == group)
            unit->Bedingung = 0;
    // Ascending order lets each move land on a number already vacated. Deleting 2 of 4 turns units
    // of 2 to 0, then 3 into 2 and 4 into 3.
    for (std::size_t k = group + 1; k <= plan.BedingungenZahl; ++k)
        MoveConditionGroup(plan, k, k - 1);
    plan.Bedingungen.reset(plan.BedingungenZahl);
    --plan.BedingungenZahl;
}

void DeleteConditionGroups(tdaten2& plan, const TAuswahlMenge& groups)
{
    // Downwards, because a deletion renumbers the groups above it and would otherwise shift
    // members of the set not yet handled.
    for (std::size_t g = plan.BedingungenZahl; g >= 1; --g)
        if (IsSetMember(g, groups))
            DeleteConditionGroup(plan, g);
}

TAuswahlMenge CollectUnneededConditionGroups(const tdaten2& plan, std::size_t keep)
{
    std::vector<int> users(static_cast<std::size_t>(plan.BedingungenZahl) + 1, 0);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* unit = plan.unit(u); unit && unit->Bedingung >= 1 && unit->Bedingung <= plan.BedingungenZahl)
            ++users[unit->Bedingung];
    TAuswahlMenge unneeded;
    // A group with a single unit counts as unneeded too; deleting it sets that unit to 0.
    for (std::size_t g = 1; g <= plan.BedingungenZahl; ++g)
        if (g != keep && users[g] < 2)
            IncludeSetMember(g, unneeded);
    return unneeded;
}

bool RemoveUnusedConditionGroups(tdaten2& plan, std::size_t keep, bool ask)
{
    const TAuswahlMenge unneeded = CollectUnneededConditionGroups(plan, keep);
    if (IsSetEmpty(unneeded))
        return true;
    if (ask) {
        std::string list;
        for (std::size_t g = 1; g <= plan.BedingungenZahl; ++g)
            if (IsSetMember(g, unneeded)) {
                const TBedingung* c = plan.condition(g);
                list += "\rNr. " + std::to_string(g) + "  " + (c ? c->Name.str() : std::string());
            }
        if (!ConfirmYesNo("Die folgenden Einheitengruppen werden nicht mehr ben\xF6tigt:\r" + list +
                          "\r\rSollen sie gel\xF6scht werden?"))
            return true;
    }
    DeleteConditionGroups(plan, unneeded);
    return true;
}

} // namespace korva
