/*
 * Decides whether the lessons now placed in the plan keep one condition group's rule. The group is
 * first reduced to a list of member units, and a missing group or an empty list passes at once.
 * The week is then walked day by day through a small read-only view that turns a day and period
 * into a slot, and the first breach found ends the test.
 */
#include "placement/condition_groups.h"

#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <vector>

namespace korva {

namespace {

std::vector<std::size_t> members(const tdaten2& plan, const TBedingung& c, std::size_t group)
{
    std::vector<std::size_t> list;
    // The order is the rule here, so units are taken from Einheiten as listed, from index 1, and
    // couplings are not merged. Numbers without a unit drop out and the rest close up.
    if (c.Art == 2) {
        for (std::size_t i = 1; i < c.Einheiten.size(); ++i)
            if (plan.unit(c.Einheiten[i]))
                list.push_back(c.Einheiten[i]);
        return list;
    }
    // One unit per coupling, in ascending unit number.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Bedingung != group)
            continue;
        // If units 4 and 9 share a coupling, only 4 is kept; otherwise one coupled lesson would
        // count as two members in the tests below.
        if (std::none_of(list.begin(), list.end(), [&](std::size_t m) { return slots::sameCoupling(plan, m, u); }))
            list.push_back(u);
    }
    return list;
}

struct Week {
    const tdaten2& plan;
    int days() const { return static_cast<int>(std::min<std::size_t>(plan.TageZahl, kMaxTage)); }
    int periods() const { return static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden)); }
    std::size_t slot(int d, int p) const
    {
        // Slot 0 means there is none. The sequence checks ask for periods past the end of the day,
        // so the upper bound has to be tested here.
        return d >= 1 && p >= 1 && p <= static_cast<int>(kMaxStunden) ? plan.slotAt(static_cast<std::size_t>(d), static_cast<std::size_t>(p)) : 0;
    }
    bool at(std::size_t unit, int d, int p) const
    {
        const std::size_t s = slot(d, p);
        return s != 0 && IsUnitPlacedAt(plan, unit, s);
    }
    bool onDay(std::size_t unit, int d) const
    {
        return d >= 1 && d <= days() && IsUnitPlacedOnDay(plan, unit, static_cast<std::size_t>(d));
    }
    int countAt(const std::vector<std::size_t>& m, int d, int p) const
    {
        return static_cast<int>(std::count_if(m.begin(), m.end(), [&](std::size_t u) { return at(u, d, p); }));
    }
    int countOnDay(const std::vector<std::size_t>& m, int d) const
    {
        return static_cast<int>(std::count_if(m.begin(), m.end(), [&](std::size_t u) { return onDay(u, d); }));
    }
};

bool variableSequenceDayOk(const Week& w, const std::vector<std::size_t>& m, int d)
{
    const int n = static_cast<int>(m.size());
    int p = 1;
    // Stops at the first period holding a member, or at the last usable period of the day when
    // there is none.
    for (;; ++p) {
        if (w.countAt(m, d, p) > 0 || p >= w.periods() || w.slot(d, p + 1) == 0)
            break;
    }
    const int here = w.countAt(m, d, p);
    if (here >= 2)
        return false;
    if (here == 0)
        return true;
    // With three members and the first in period 2, periods 2, 3 and 4 must each hold exactly one;
    // a run reaching past the last period fails.
    for (int q = p; q < p + n; ++q)
        if (q > w.periods() || w.slot(d, q) == 0 || w.countAt(m, d, q) != 1)
            return false;
    return true;
}

} // namespace

bool IsConditionGroupSatisfied(const tdaten2& plan, std::size_t group)
{
    const TBedingung* c = plan.condition(group);
    if (!c)
        return true;
    const std::vector<std::size_t> m = members(plan, *c, group);
    const int n = static_cast<int>(m.size());
    if (n == 0)
        return true;
    const Week w{plan};
    for (int d = 1; d <= w.days(); ++d) {
        switch (c->Art) {
        case 1:
        case 5:
        case 6:
            for (int p = 1; p <= w.periods(); ++p) {
                const int k = w.countAt(m, d, p);
                // With three members, 0 or 3 in a period pass, 1 or 2 fail.
                if (c->Art == 1 && k > 0 && k < n)
                    return false;
                if (c->Art == 5 && k > 1)
                    return false;
                // Not in consecutive periods: no two different members side by side.
                if (c->Art == 6 && k > 0 && p < w.periods())
                    for (std::size_t a : m)
                        for (std::size_t b : m)
                            if (a != b && w.at(a, d, p) && w.at(b, d, p + 1))
                                return false;
            }
            break;
        case 2:
            for (int p = 1; p <= w.periods(); ++p) {
                if (!w.at(m[0], d, p))
                    continue;
                // The first member is the anchor: if it stands in period 4, the second must stand
                // in 5 and the third in 6.
                for (int k = 2; k <= n; ++k)
                    if (!w.at(m[static_cast<std::size_t>(k - 1)], d, p + k - 1))
                        return false;
            }
            break;
        case 3:
            if (!variableSequenceDayOk(w, m, d))
                return false;
            break;
        case 4: {
            const int k = w.countOnDay(m, d);
            if (k > 0 && k < n)
                return false;
            break;
        }
        case 7:
            if (w.countOnDay(m, d) > 1)
                return false;
            break;
        case 8:
            // Each day is compared with the day before in both orders, so day 1 has nothing to
            // compare.
            if (n == 2 && d >= 2 &&
                ((w.onDay(m[0], d) && w.onDay(m[1], d - 1)) || (w.onDay(m[1], d) && w.onDay(m[0], d - 1))))
                return false;
            break;
        default:
            return true;
        }
    }
    return true;
}

} // namespace korva
