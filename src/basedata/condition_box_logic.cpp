/*
 * Turns the units marked in the base-data editor into a condition group, and opens the conditions
 * window for one unit. Both work through hooks held in one variable here and do nothing until
 * these are installed. The marks are checked first, with the plan untouched; then the group is
 * appended, typed, filled and tested.
 */
#include "basedata/condition_box_logic.h"

#include "placement/condition_groups.h"

#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"

#include <set>
#include <vector>

namespace korva {

namespace {

ConditionGroupHooks installedHooks;

} // namespace

ConditionGroupHooks SetConditionGroupHooks(const ConditionGroupHooks& hooks)
{
    const ConditionGroupHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
}

const ConditionGroupHooks& conditionGroupHooks() { return installedHooks; }

bool ConditionGroupsAvailable()
{
    return installedHooks.createEmptyGroup != nullptr && installedHooks.addUnitToGroup != nullptr;
}

int ConditionKindOfBoxItem(int item)
{
    static constexpr int kinds[] = {0, 1, 3, 4, 5, 6, 7, 8};
    // Kind 2 has no item, so item 2 gives 3 and item 7 gives 8; the range test also keeps the
    // index inside the table.
    return item >= 1 && item <= 7 ? kinds[item] : 0;
}

ConditionBoxResult MakeConditionGroupOfMarkedUnits(tdaten2& plan, const TAuswahlMenge& marks, int item)
{
    ConditionBoxResult result;
    const int kind = ConditionKindOfBoxItem(item);
    if (kind == 0 || !ConditionGroupsAvailable())
        return result;
    std::vector<std::size_t> units;
    std::set<std::uint16_t> couplings;
    std::size_t rings = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !IsSetMember(u, marks))
            continue;
        if (const TBedingung* b = plan.condition(e->Bedingung)) {
            result.message = FormatUnitText(plan, static_cast<int>(u)) + " ist bereits in der Gruppe " + b->Name.str() +
                             " enthalten!\rDas Bearbeiten von Gruppen ist hier nicht m\xF6glich!";
            return result;
        }
        units.push_back(u);
        // An uncoupled unit is a ring of its own, a coupled one counts when its number is new:
        // couplings 0, 5, 5 make two rings, while 5, 5 make one and are refused.
        if (e->Kopplung == 0 || couplings.insert(e->Kopplung).second)
            ++rings;
    }
    if (rings < 2) {
        result.message = "Es m\xFCssen mindestens zwei Einheiten (Kopplungen) markiert sein!";
        return result;
    }
    if (!installedHooks.createEmptyGroup(plan))
        return result;
    // The hook appends at the end, so the count read after the call is the new group's number.
    const std::size_t group = plan.BedingungenZahl;
    TBedingung* b = plan.condition(group);
    if (!b)
        return result;
    b->Art = static_cast<std::uint16_t>(kind);
    for (std::size_t u : units)
        installedHooks.addUnitToGroup(plan, u, group);
    result.group = group;
    if (!IsConditionGroupSatisfied(plan, group))
        result.message = "Hinweis:\rDie Bedingung wird von den bereits verplanten Einheiten\rnicht erf\xFCllt!";
    return result;
}

bool ShowConditionsOfUnit(tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || installedHooks.showGroup == nullptr)
        return false;
    // A group number beyond the plan's count is passed as 0, so none is chosen.
    installedHooks.showGroup(plan, e->Bedingung <= plan.BedingungenZahl ? e->Bedingung : 0);
    return true;
}

} // namespace korva
