/*
 * Rates how urgently a unit has to be placed, given the slots still open to it, and checks the
 * rating together with the sets of forced and possible slots. Each case builds a new plan, places
 * some hours, locks the class everywhere else and reopens the listed periods. The same rating is
 * then requested with the slots supplied and through GetUnitPlannability, and all three results
 * have to agree.
 */
#include "placement/plannability.h"

#include "plandata/plan_changes.h"

#include "placing_fixture.h"

#include <string>
#include <vector>

using namespace korva;
using placing_testing::PlacingTest;

namespace {

struct DayPeriod {
    int day, period;
};

class PlannabilityTest : public PlacingTest {};

TEST_F(PlannabilityTest, UrgencyFollowsThePossibleSlotsDayByDay)
{
    struct Case {
        const char* name;
        int hours, maxDoubles, maxPerDay, concentration;
        std::vector<DayPeriod> placed, open;
        std::int32_t expected;
        std::vector<DayPeriod> forced;
    };
    // Two hours at one a day need two days; with just Monday and Tuesday open, both slots are
    // forced. With two hours allowed a day and Monday 4 open as well, there is a choice and
    // nothing is forced.
    const std::vector<Case> cases = {
        {"three days needed, two possible", 3, 0, 1, 0, {}, {{1, 3}, {2, 3}}, kUnitNotPlaceable, {}},
        {"every possible day needed", 2, 0, 1, 0, {}, {{1, 3}, {2, 3}}, 200, {{1, 3}, {2, 3}}},
        {"exactly as many usable slots as open blocks", 2, 1, 1, 0, {}, {{1, 3}, {2, 3}}, 280, {{1, 3}, {2, 3}}},
        {"one usable slot to spare", 2, 1, 2, 0, {}, {{1, 3}, {1, 4}, {2, 3}}, 30, {}},
        {"all hours placed", 2, 0, 1, 0, {{1, 1}, {2, 1}}, {{3, 3}}, 0, {}},
        {"only late periods for a demanding subject", 4, 0, 1, 3, {}, {{1, 5}, {2, 5}, {3, 5}, {4, 5}}, 400,
         {{1, 5}, {2, 5}, {3, 5}, {4, 5}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The framework calls SetUp once per test, so a new plan for each case needs this second
        // call by hand.
        f = testing_support::CoupledPlan();
        SetUp();
        const std::size_t t = f.teacher("A");
        const std::size_t c = f.klasse("5a");
        const std::size_t s = f.subject("M");
        plan().subject(s)->Fachflags = static_cast<std::uint16_t>(k.concentration);
        const std::size_t u = f.unit(t, c, s, k.hours);
        unit(u).MaxDoppelstunden = static_cast<std::uint8_t>(k.maxDoubles);
        unit(u).MaxProTag = static_cast<std::uint8_t>(k.maxPerDay);
        for (const DayPeriod& dp : k.placed)
            ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, slot(dp.day, dp.period), 1));
        // The class is locked wherever the unit is neither placed nor free to go.
        for (std::size_t n = 1; n <= plan().SlotZahl; ++n)
            if (classEntry(c, n) == 0)
                plan().schoolClass(c)->Plan[n] = kEintragBlockiert;
        for (const DayPeriod& dp : k.open)
            plan().schoolClass(c)->Plan[slot(dp.day, dp.period)] = 0;

        TSlotSet forced, possible;
        EXPECT_EQ(RateUnitPlannability(plan(), u, false, forced, possible), k.expected);
        TSlotSet expectedForced;
        for (const DayPeriod& dp : k.forced)
            IncludeSetMember(slot(dp.day, dp.period), expectedForced);
        EXPECT_EQ(forced, expectedForced);
        if (k.placed.empty()) {
            TSlotSet expectedPossible;
            for (const DayPeriod& dp : k.open)
                IncludeSetMember(slot(dp.day, dp.period), expectedPossible);
            EXPECT_EQ(possible, expectedPossible);
        }

        // With true the set is input: the rating uses it as given and has to leave it unchanged.
        TSlotSet again = possible, forcedAgain;
        EXPECT_EQ(RateUnitPlannability(plan(), u, true, forcedAgain, again), k.expected) << "with the given slots";
        EXPECT_EQ(again, possible);
        TSlotSet viaGet;
        EXPECT_EQ(GetUnitPlannability(plan(), u, viaGet), k.expected);
    }
}

} // namespace
