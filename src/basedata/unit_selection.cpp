/*
 * Decides which lesson units a list shows, in which order, and keeps marks and saved selections
 * attached to the right units. One shared set of filters feeds the test that `BuildUnitRowList`
 * applies to each unit, and the sorting works on the resulting numbers. Coupled units are linked
 * in a ring by their successor field, which the marking and the coupling list follow. Tidying the
 * plan changes unit numbers, so the map it returns has to be applied to every saved selection and
 * mark set before they are used again.
 */
#include "basedata/unit_selection.h"

#include "basedata/renumbering.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <unordered_map>

namespace korva {

namespace {

UnitFilterSets makeFullSets()
{
    UnitFilterSets sets;
    FillSet(sets.classes);
    FillSet(sets.teachers);
    FillSet(sets.subjects);
    return sets;
}

UnitFilterSets g_filters = makeFullSets();

} // namespace

// Callers get the shared object itself, so a change made through the reference is seen by all of
// them. A reset assigns to the same object, which keeps such references valid.
UnitFilterSets& unitFilterSets()
{
    return g_filters;
}

void ResetUnitFilterSets()
{
    g_filters = makeFullSets();
}

void SetUnitStartFilters(const tdaten2& plan, std::size_t unit, bool allSubjects, UnitFilterSets& filters)
{
    // A missing unit leaves the caller's filters as they were.
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    const UnitFilterSets full = makeFullSets();
    ClearSet(filters.classes);
    ClearSet(filters.teachers);
    IncludeSetMember(e->Klasse, filters.classes);
    IncludeSetMember(e->Lehrer, filters.teachers);
    if (allSubjects) {
        filters.subjects = full.subjects;
    } else {
        ClearSet(filters.subjects);
        IncludeSetMember(e->Fach, filters.subjects);
    }
    // Coupled units often differ in class or teacher and would fail the sets, so the coupling
    // admits them separately. An uncoupled unit stores 0 here, which switches that off.
    filters.coupling = e->Kopplung;
}

// Only kind 0 looks at the filters; the other kinds test a property of the unit itself. Kind 3
// uses 0x300, the bits of kinds 1 and 2 together, so either one is enough. An unknown kind admits
// nothing.
bool IsUnitAdmitted(const tdaten2& plan, std::size_t unit, int kind, const UnitFilterSets& filters)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || unit > plan.EinheitenZahl)
        return false;
    switch (kind) {
    case 0:
        // The test for 0 matters: without it, every uncoupled unit would match an unset coupling
        // filter.
        if (filters.coupling != 0 && e->Kopplung == filters.coupling)
            return true;
        return IsSetMember(e->Lehrer, filters.teachers) && IsSetMember(e->Klasse, filters.classes) &&
               IsSetMember(e->Fach, filters.subjects);
    case 1: return (e->Flags & 0x200) != 0;
    case 2: return (e->Flags & 0x100) != 0;
    case 3: return (e->Flags & 0x300) != 0;
    case 4: return (e->Flags & 0x01) != 0;
    case 5: return (e->Flags & 0x40) != 0;
    case 6: return (e->Flags & 0x20) != 0;
    case 7: return e->PoolIgnorieren != 0;
    case 8: return (e->Flags & 0x80) != 0;
    case 9: return e->Perioden != 0;
    default: return false;
    }
}

std::vector<std::uint16_t> BuildUnitRowList(const tdaten2& plan, int kind, const UnitFilterSets& filters)
{
    std::vector<std::uint16_t> rows;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (IsUnitAdmitted(plan, u, kind, filters))
            rows.push_back(static_cast<std::uint16_t>(u));
    return rows;
}

// Compares three fields in the order the key selects and decides at the first difference. With key
// 1, class 5 comes before class 9, and both come before a unit whose class is 0.
bool UnitRowBefore(const tdaten2& plan, std::size_t x, std::size_t y, int key)
{
    const TEinheit* a = plan.unit(x);
    const TEinheit* b = plan.unit(y);
    // A missing record sorts behind an existing one, and two missing ones count as equal.
    if (!a || !b)
        return a != nullptr;
    auto fields = [key](const TEinheit& e) -> std::array<std::uint16_t, 3> {
        switch (key) {
        case 2: return {e.Lehrer, e.Klasse, e.Fach};
        case 3: return {e.Fach, e.Klasse, e.Lehrer};
        default: return {e.Klasse, e.Fach, e.Lehrer};
        }
    };
    const auto fa = fields(*a), fb = fields(*b);
    for (std::size_t i = 0; i < 3; ++i) {
        if (fa[i] == fb[i])
            continue;
        // An unset field sorts behind every number.
        if (fb[i] == 0)
            return true;
        if (fa[i] == 0)
            return false;
        return fa[i] < fb[i];
    }
    // Equal units must give false in both directions, since the standard sort requires a strict
    // order.
    return false;
}

void SortUnitRows(const tdaten2& plan, std::vector<std::uint16_t>& rows, int key)
{
    std::erase_if(rows, [&](std::uint16_t u) { return u == 0 || u > plan.EinheitenZahl || !plan.unit(u); });
    // Equal units keep their number order, so that the list does not shuffle between refills.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::uint16_t x, std::uint16_t y) { return UnitRowBefore(plan, x, y, key); });
}

std::vector<std::uint16_t> CouplingRowList(const tdaten2& plan, const TAuswahlMenge& couplings, int key)
{
    std::vector<std::uint16_t> rows;
    // Only the lead units at the front of the plan are searched for the start of a ring, so a
    // coupling without a unit there contributes no rows. This relies on the order that
    // `TidyLessonUnits` produces.
    const std::size_t leads = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    for (std::size_t k = 1; k <= plan.KopplungenZahl; ++k) {
        if (!IsSetMember(k, couplings))
            continue;
        std::size_t lead = 0;
        for (std::size_t u = 1; u <= leads && lead == 0; ++u)
            if (const TEinheit* e = plan.unit(u); e && e->Kopplung == k)
                lead = u;
        if (lead == 0)
            continue;
        std::vector<std::uint16_t> ring;
        std::size_t u = lead;
        // The walk normally ends back at the lead unit. A missing successor also ends it, and the
        // size limit stops a ring that never returns to its start.
        do {
            ring.push_back(static_cast<std::uint16_t>(u));
            u = plan.unit(u)->Ringnachfolger;
        } while (u != lead && plan.unit(u) && ring.size() <= plan.EinheitenZahl);
        SortUnitRows(plan, ring, key);
        rows.insert(rows.end(), ring.begin(), ring.end());
    }
    return rows;
}

void ToggleUnitMark(const tdaten2& plan, TAuswahlMenge& marks, std::size_t unit)
{
    if (!IsUnitComplete(plan, unit))
        return;
    // The new state is decided once, from the unit that was chosen, and then given to the whole
    // ring. If unit 4 is unmarked and its partner 9 is marked, both are marked afterwards.
    const bool mark = !IsSetMember(unit, marks);
    std::size_t u = unit;
    std::size_t steps = 0;
    do {
        AssignSetMember(u, marks, mark);
        u = plan.unit(u)->Ringnachfolger;
    } while (u != unit && plan.unit(u) && ++steps <= plan.EinheitenZahl);
}

std::size_t CountMarkedUnits(const tdaten2& plan, const TAuswahlMenge& marks)
{
    return CountSetMembers(marks, 1, plan.EinheitenZahl);
}

UnitNumberMap TidyLessonUnits(tdaten2& plan)
{
    // The unit records are owned by the table and move with their numbers, so a record's
    // address names the unit through every deletion and exchange below.
    std::unordered_map<const TEinheit*, std::uint16_t> before;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u))
            before.emplace(e, static_cast<std::uint16_t>(u));
    // The map is indexed by old numbers, so its size has to be taken before any deletion lowers
    // the count.
    const std::size_t oldCount = plan.EinheitenZahl;

    for (std::size_t u = plan.EinheitenZahl; u >= 1; --u)
        if (!IsUnitComplete(plan, u))
            DeleteLessonUnit(plan, u, true);
    // Deleting units can leave a coupling with too few members, so this follows the deletions and
    // precedes the reordering.
    RemoveUnusedCouplings(plan);
    ReorderUnitsByCoupling(plan);

    // Entries start at 0, and a deleted unit is not found again and keeps that value. If the
    // second of four units goes and the others keep their order, the map is 0, 1, 0, 2, 3. The
    // stored addresses are only compared here and not followed.
    UnitNumberMap map(oldCount + 1, 0);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const auto it = before.find(plan.unit(u)); it != before.end())
            map[it->second] = static_cast<std::uint16_t>(u);
    return map;
}

void SavedUnitSelection::save(const tdaten2& plan, const std::vector<std::uint16_t>& rows)
{
    m_units.clear();
    for (std::uint16_t u : rows)
        if (IsUnitComplete(plan, u))
            m_units.push_back(u);
}

std::vector<std::uint16_t> SavedUnitSelection::restore(const tdaten2& plan) const
{
    std::vector<std::uint16_t> rows;
    // Completeness is tested again because units may have changed since saving. The saved list
    // itself stays untouched.
    for (std::uint16_t u : m_units)
        if (IsUnitComplete(plan, u))
            rows.push_back(u);
    return rows;
}

// Keeps the saved order and not the order of the new numbers. A number beyond the map is dropped
// like a deleted unit.
void SavedUnitSelection::renumber(const UnitNumberMap& map)
{
    std::vector<std::uint16_t> units;
    for (std::uint16_t u : m_units)
        if (u < map.size() && map[u] != 0)
            units.push_back(map[u]);
    m_units = std::move(units);
}

void RenumberUnitSet(TAuswahlMenge& set, const UnitNumberMap& map)
{
    // A second set is needed because old and new numbers overlap. If 1 and 2 change places and
    // only 1 is marked, writing in place would mark 2 and then read it as an old mark.
    TAuswahlMenge renumbered;
    ClearSet(renumbered);
    for (std::size_t u = 1; u < map.size(); ++u)
        if (map[u] != 0 && IsSetMember(u, set))
            IncludeSetMember(map[u], renumbered);
    set = renumbered;
}

} // namespace korva
