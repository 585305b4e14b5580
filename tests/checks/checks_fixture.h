#pragma once
// A small school for the wish, filter and unit-filter tests: the default week, classes 7a and
// 7b, teachers A, B, C and a coupling of two sports units, units renumbered so that the lead
// units come first.

#include "coupled_plan_fixture.h"

#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace checks_testing {

using namespace korva;

class ChecksTest : public ::testing::Test {
protected:
    tdaten2& plan() { return f.plan(); }
    TEinheit& unit(std::size_t n) { return *plan().unit(n); }

    // Units: 1 A/7a/M 4h, 2 B/7a/D 3h, 3 A/7b/M 4h, 4 C/7b/D 2h, 5 B/7b/M 1h; 6 and 7 are one
    // coupling (A/7a/Sp and C/7b/Sp, 2h).
    void SetUp() override
    {
        k7a = f.klasse("7a", 7);
        k7b = f.klasse("7b", 7);
        tA = f.teacher("A");
        tB = f.teacher("B");
        tC = f.teacher("C");
        sM = f.subject("M");
        sD = f.subject("D");
        sSp = f.subject("Sp");
        f.unit(tA, k7a, sM, 4);
        f.unit(tB, k7a, sD, 3);
        f.unit(tA, k7b, sM, 4);
        f.unit(tC, k7b, sD, 2);
        f.unit(tB, k7b, sM, 1);
        const std::size_t x = f.unit(tA, k7a, sSp, 2);
        const std::size_t y = f.unit(tC, k7b, sSp, 2);
        f.couple({x, y});
        ReorderUnitsByCoupling(plan());
    }
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge set{};
        for (std::size_t m : members)
            IncludeSetMember(m, set);
        return set;
    }
    static std::vector<std::size_t> membersOf(const TAuswahlMenge& set)
    {
        std::vector<std::size_t> out;
        for (std::size_t n = 1; n < TAuswahlMenge::kMembers; ++n)
            if (IsSetMember(n, set))
                out.push_back(n);
        return out;
    }
    TSlotSet slotsOf(std::initializer_list<std::pair<int, int>> dayPeriods)
    {
        TSlotSet set{};
        for (auto [d, p] : dayPeriods)
            IncludeSetMember(f.slot(d, p), set);
        return set;
    }

    testing_support::ScriptedDialogs dialogs;
    testing_support::CoupledPlan f;
    std::size_t k7a = 0, k7b = 0, tA = 0, tB = 0, tC = 0, sM = 0, sD = 0, sSp = 0;
};

} // namespace checks_testing
