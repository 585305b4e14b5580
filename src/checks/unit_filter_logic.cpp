/*
 * Picks lesson units by set membership and hour range, and turns dialog state into values the
 * caller can use. PresetSingleChoice fills the sets of a UnitFilterChoice, FilterLessonUnits runs
 * the plan's units against them, and LowestUnitOf takes one unit from a set such as the result.
 * Nothing here changes the plan.
 */
#include "checks/unit_filter_logic.h"

#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

TAuswahlMenge FilterLessonUnits(const tdaten2& plan, const UnitFilterChoice& filter)
{
    TAuswahlMenge result{};
    const std::size_t count = std::min<std::size_t>(plan.EinheitenZahl, kMaxEinheiten);
    for (std::size_t u = 1; u <= count; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Klasse == 0 || e->Lehrer == 0 || e->Fach == 0)
            continue;
        if (!IsSetMember(e->Klasse, filter.classes) || !IsSetMember(e->Lehrer, filter.teachers) ||
            !IsSetMember(e->Fach, filter.subjects))
            continue;
        if (e->Wochenstunden < filter.minHours || e->Wochenstunden > filter.maxHours)
            continue;
        IncludeSetMember(u, result);
    }
    return result;
}

void PresetSingleChoice(const tdaten2& plan, std::size_t unit, UnitFilterChoice& filter)
{
    // Emptied first, so a missing unit leaves three empty sets that match nothing; the hour range
    // stays as it was.
    filter.classes = {};
    filter.teachers = {};
    filter.subjects = {};
    if (const TEinheit* e = unit ? plan.unit(unit) : nullptr) {
        if (e->Klasse)
            IncludeSetMember(e->Klasse, filter.classes);
        if (e->Lehrer)
            IncludeSetMember(e->Lehrer, filter.teachers);
        if (e->Fach)
            IncludeSetMember(e->Fach, filter.subjects);
    }
}

std::size_t LowestUnitOf(const tdaten2& plan, const TAuswahlMenge& units)
{
    const std::size_t count = std::min<std::size_t>(plan.EinheitenZahl, kMaxEinheiten);
    for (std::size_t u = 1; u <= count; ++u)
        if (IsSetMember(u, units))
            return u;
    return 0;
}

WishMeasure ReadWishMeasure(bool ticked, int comparison, int value)
{
    WishMeasure m;
    m.comparison = comparison;
    m.value = value;
    // An unused measure still carries the raw numbers, so callers must test use: ticked with
    // comparison -1 gives false.
    m.use = ticked && comparison >= 0 && comparison <= 2 && value >= 0 && value <= 3;
    return m;
}

} // namespace korva
