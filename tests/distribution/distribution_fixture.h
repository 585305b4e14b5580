#pragma once
// A small week (the default one: 5 days of 10 periods) with four teachers in one class, a
// coupling of two further units, and placing that writes a unit's whole ring into the teachers'
// and classes' plans.

#include "coupled_plan_fixture.h"

#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace distribution_testing {

using namespace korva;

class DistributionTest : public ::testing::Test {
protected:
    tdaten2& plan() { return f.plan(); }
    TEinheit& unit(std::size_t n) { return *plan().unit(n); }

    // Units 1..4 uncoupled (teachers A..D, 3, 2, 2, 2 hours), units 5 and 6 one coupling.
    void SetUp() override
    {
        const std::size_t k = f.klasse("7a", 7);
        const std::size_t sub = f.subject("M");
        int hours[] = {3, 2, 2, 2};
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i)
            f.unit(f.teacher(names[i]), k, sub, hours[i]);
        const std::size_t e = f.unit(f.teacher("E"), k, f.subject("Sp"), 2);
        const std::size_t g = f.unit(f.teacher("G"), f.klasse("7b", 7), f.subject("Sp"), 2);
        f.couple({e, g});
        ReorderUnitsByCoupling(plan());
    }
    void place(std::size_t u, int day, int period)
    {
        const std::size_t slot = f.slot(day, period);
        ForEachRingUnit(plan(), u, [&](std::size_t r) {
            TEinheit& e = *plan().unit(r);
            plan().teacher(e.Lehrer)->Plan[slot] = static_cast<std::int16_t>(r);
            plan().schoolClass(e.Klasse)->Plan[slot] = static_cast<std::int16_t>(r);
            ++e.Verplant;
        });
    }

    testing_support::ScriptedDialogs dialogs;
    testing_support::CoupledPlan f;
};

} // namespace distribution_testing
