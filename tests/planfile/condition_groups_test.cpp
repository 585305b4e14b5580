/*
 * Exercises DeleteConditionGroup and RemoveUnusedConditionGroups, the latter with and without
 * asking the user. Each test fills a small plan through build(), runs the call, and compares two
 * views of the outcome: the names of the groups left, in order, and the group number of every
 * unit. Both must agree, because removing a group shifts the later ones down while the units refer
 * to groups by number.
 */
#include "planfile_test_support.h"

#include "planfile/condition_groups.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;
using platform::Button;

class ConditionGroupsTest : public PlanFileTest {
protected:
    // Groups "G1".."Gn"; `members[u - 1]` is the group of unit u (0 none).
    void build(std::size_t groups, std::vector<std::uint16_t> members)
    {
        // Starts each call from a reset plan, which lets a test build several times in a loop.
        InitPlanData(*plan);
        for (std::uint16_t group : members)
            plan->Einheiten[AppendLessonUnit(*plan)]->Bedingung = group;
        for (std::size_t g = 1; g <= groups; ++g) {
            ASSERT_TRUE(AllocCondition(*plan, g));
            plan->Bedingungen[g]->Name = "G" + std::to_string(g);
            // Marks the record with its first number, so a test can tell which record ended up in
            // a place; the units' own Bedingung is set separately above.
            plan->Bedingungen[g]->Einheiten[1] = static_cast<std::uint16_t>(g);
        }
        plan->BedingungenZahl = static_cast<std::uint16_t>(groups);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (std::size_t g = 1; g <= plan->BedingungenZahl; ++g)
            out.push_back(plan->Bedingungen[g]->Name.str());
        return out;
    }
    std::vector<std::uint16_t> unitGroups() const
    {
        std::vector<std::uint16_t> out;
        for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u)
            out.push_back(plan->Einheiten[u]->Bedingung);
        return out;
    }

    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

TEST_F(ConditionGroupsTest, DeletingAGroupMovesTheLaterOnesDownWithTheirUnitsAndNames)
{
    build(4, {1, 2, 3, 4, 4, 2});
    DeleteConditionGroup(*plan, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"G1", "G3", "G4"}));
    // Units 2 and 6 lose their group (0), unit 3 goes from 3 to 2, and units 4 and 5 go from 4 to
    // 3.
    EXPECT_EQ(unitGroups(), (std::vector<std::uint16_t>{1, 0, 2, 3, 3, 0}));
    EXPECT_EQ(plan->Bedingungen[2]->Einheiten[1], 3) << "the record moved whole";
    EXPECT_FALSE(plan->Bedingungen[4]);
}

TEST_F(ConditionGroupsTest, GroupsThatFewerThanTwoUnitsUseAreRemovedExceptTheOneKept)
{
    struct Case {
        const char* name;
        std::size_t keep;
        std::vector<std::string> groupsLeft;
        std::vector<std::uint16_t> unitGroupsLeft;
    };
    // Group 1 has two units (counted one by one, coupled or not), 2 one, 3 none, 4 three.
    const Case cases[] = {
        {"nothing kept", 0, {"G1", "G4"}, {1, 1, 0, 2, 2, 2}},
        {"group 3 kept", 3, {"G1", "G3", "G4"}, {1, 1, 0, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(4, {1, 1, 2, 4, 4, 4});
        EXPECT_TRUE(RemoveUnusedConditionGroups(*plan, c.keep, false));
        EXPECT_EQ(names(), c.groupsLeft);
        EXPECT_EQ(unitGroups(), c.unitGroupsLeft);
    }
}

TEST_F(ConditionGroupsTest, AskingListsTheGroupsAndNoKeepsThem)
{
    // Two units use group 1, none group 2 and one group 3, so groups 2 and 3 are offered for
    // removal.
    build(3, {1, 1, 3});
    const std::string question = "Die folgenden Einheitengruppen werden nicht mehr ben\xF6tigt:\r\rNr. 2  G2\r"
                                 "Nr. 3  G3\r\rSollen sie gel\xF6scht werden?";
    dialogs.answer(Button::No, question);
    EXPECT_TRUE(RemoveUnusedConditionGroups(*plan, 0, true));
    EXPECT_EQ(plan->BedingungenZahl, 3);
    // The No left the plan as it was, so the same question must come again.
    dialogs.answer(Button::Yes, question);
    EXPECT_TRUE(RemoveUnusedConditionGroups(*plan, 0, true));
    EXPECT_EQ(names(), std::vector<std::string>{"G1"});
    EXPECT_EQ(unitGroups(), (std::vector<std::uint16_t>{1, 1, 0}));
}

} // namespace
} // namespace planfile_tests
