#pragma once
// Couplings and placed lessons built in code for the plan-data tests.

#include "plandata/coupling_rings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace ring_fixtures {

using namespace korva;

// Puts the units into a new coupling, linked in the given order; the coupling's number.
inline std::uint16_t Couple(tdaten2& plan, std::initializer_list<std::uint16_t> units)
{
    std::uint16_t coupling = 0;
    EXPECT_EQ(AddCoupling(plan, coupling), 1);
    const std::vector<std::uint16_t> ring(units);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        plan.Einheiten[ring[i]]->Kopplung = coupling;
        plan.Einheiten[ring[i]]->Ringnachfolger = ring[(i + 1) % ring.size()];
    }
    return coupling;
}

// Places the unit's whole ring at the slot: every ring unit in its teacher's and class's plan.
inline void Place(tdaten2& plan, std::uint16_t unit, std::size_t slot)
{
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        TEinheit& e = *plan.Einheiten[u];
        plan.Lehrer[e.Lehrer]->Plan[slot] = static_cast<std::int16_t>(u);
        plan.Klassen[e.Klasse]->Plan[slot] = static_cast<std::int16_t>(u);
        ++e.Verplant;
    });
}

// Every unit lies on exactly one ring whose units carry one coupling number, 0 only for a ring
// of one.
inline ::testing::AssertionResult RingsAreConsistent(const tdaten2& plan)
{
    std::vector<int> ringOf(plan.EinheitenZahl + 1, 0);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        if (ringOf[u] != 0)
            continue;
        std::size_t steps = 0;
        std::size_t v = u;
        do {
            const TEinheit* e = plan.unit(v);
            if (!e)
                return ::testing::AssertionFailure() << "ring of " << u << " leaves the table at " << v;
            if (ringOf[v] != 0)
                return ::testing::AssertionFailure() << "unit " << v << " lies on two rings";
            if (e->Kopplung != plan.Einheiten[u]->Kopplung)
                return ::testing::AssertionFailure() << "ring of " << u << " mixes couplings at " << v;
            ringOf[v] = static_cast<int>(u);
            v = e->Ringnachfolger;
            ++steps;
        } while (v != u && steps <= plan.EinheitenZahl);
        if (v != u)
            return ::testing::AssertionFailure() << "ring of " << u << " does not come back";
        if ((steps == 1) != (plan.Einheiten[u]->Kopplung == 0))
            return ::testing::AssertionFailure() << "unit " << u << ": coupling number and ring size disagree";
    }
    return ::testing::AssertionSuccess();
}

} // namespace ring_fixtures
