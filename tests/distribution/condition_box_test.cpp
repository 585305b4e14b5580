/*
 * Turns marked units into condition groups as the base-data editor does and opens the conditions
 * window on a unit's group. The editor side calls the group operations through a table of hooks,
 * which SetUp installs and TearDown puts back to the earlier one. The hook for the window only
 * records the group number in shownGroups. MakeConditionGroupOfMarkedUnits returns a group number,
 * 0 when nothing was made, and a message for the user.
 */
#include "distribution_fixture.h"

#include "basedata/condition_box_logic.h"

#include "distribution/condition_groups.h"

#include <string>
#include <vector>

namespace distribution_testing {
namespace {

// The base-data editor reaches the condition groups through the hooks the program installs;
// these tests install the real operations.
class ConditionBoxTest : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ConditionGroupHooks hooks;
        hooks.createEmptyGroup = &CreateEmptyConditionGroup;
        hooks.addUnitToGroup = &AddUnitToConditionGroup;
        hooks.showGroup = [](tdaten2&, std::size_t group) { shownGroups.push_back(group); };
        // The hooks are shared by the whole program, so the earlier ones are kept for TearDown.
        previous = SetConditionGroupHooks(hooks);
        shownGroups.clear();
    }
    void TearDown() override { SetConditionGroupHooks(previous); }

    static TAuswahlMenge marks(std::initializer_list<std::size_t> units)
    {
        TAuswahlMenge set{};
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        return set;
    }

    ConditionGroupHooks previous;
    // The list is static so that the lambda in SetUp can reach it without a capture. It therefore
    // outlives a test, and SetUp clears it.
    static inline std::vector<std::size_t> shownGroups;
};

TEST_F(ConditionBoxTest, TheItemsMakeTheirKinds)
{
    // The items skip kind 2, so item 2 makes kind 3 and item 7 makes kind 8. Items 0 and 8 lie
    // outside the choices and give 0.
    const int kinds[] = {0, 1, 3, 4, 5, 6, 7, 8, 0};
    for (int item = 0; item <= 8; ++item)
        EXPECT_EQ(ConditionKindOfBoxItem(item), kinds[item]) << item;
    for (int item = 1; item <= 7; ++item) {
        SCOPED_TRACE(item);
        const ConditionBoxResult made = MakeConditionGroupOfMarkedUnits(plan(), marks({1, 2}), item);
        ASSERT_EQ(made.group, plan().BedingungenZahl);
        // Unplaced lessons break no rule, so nothing needs saying.
        EXPECT_EQ(made.message, "");
        EXPECT_EQ(plan().condition(made.group)->Art, ConditionKindOfBoxItem(item));
        EXPECT_EQ(unit(1).Bedingung, made.group);
        EXPECT_EQ(unit(2).Bedingung, made.group);
        // Units 1 and 2 must be free again, since a unit that is already in a group would be
        // refused for the next item.
        DeleteAllConditionGroups(plan());
    }
}

TEST_F(ConditionBoxTest, ACouplingCountsAsOneUnit)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> marked;
        bool made;
    };
    // Units 5 and 6 form one coupling. Marked together they count as one and fall short of two;
    // with unit 1 added they count as two, whether one or both of them are marked.
    const std::vector<Case> cases = {
        {"nothing marked", {}, false},
        {"one unit", {3}, false},
        {"both units of one coupling", {5, 6}, false},
        {"a coupling and a unit", {5, 6, 1}, true},
        {"one unit of a coupling and a unit", {6, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAuswahlMenge set{};
        for (std::size_t u : c.marked)
            IncludeSetMember(u, set);
        const ConditionBoxResult made = MakeConditionGroupOfMarkedUnits(plan(), set, 1);
        EXPECT_EQ(made.group != 0, c.made);
        EXPECT_EQ(plan().BedingungenZahl, c.made ? 1 : 0);
        if (!c.made) {
            EXPECT_EQ(made.message, "Es m\xFCssen mindestens zwei Einheiten (Kopplungen) markiert sein!");
        } else { // the whole ring joins
            // In the last case only unit 6 is marked, yet unit 5 must belong to the group too.
            EXPECT_EQ(unit(5).Bedingung, made.group);
        }
        DeleteAllConditionGroups(plan());
    }
}

TEST_F(ConditionBoxTest, AUnitOfAGroupIsRefusedAndAGroupThePlanBreaksIsNoted)
{
    const ConditionBoxResult first = MakeConditionGroupOfMarkedUnits(plan(), marks({1, 2}), 1);
    ASSERT_EQ(first.group, 1u);
    const std::string name = plan().condition(1)->Name.str();
    // Unit 2 already belongs to the first group. The refusal covers the whole request, so unit 3,
    // which was free, stays without a group.
    const ConditionBoxResult again = MakeConditionGroupOfMarkedUnits(plan(), marks({2, 3}), 2);
    EXPECT_EQ(again.group, 0u);
    EXPECT_NE(again.message.find(" ist bereits in der Gruppe " + name + " enthalten!\rDas Bearbeiten von Gruppen ist hier nicht m\xF6glich!"),
              std::string::npos)
        << again.message;
    EXPECT_EQ(plan().BedingungenZahl, 1);
    EXPECT_EQ(unit(3).Bedingung, 0);

    // Units 3 and 4 stand at different periods: "Gleichzeitig" is made, with the note.
    place(3, 1, 1);
    place(4, 1, 2);
    // The note does not prevent the group: it is made as number 2 although the lessons lie in
    // periods 1 and 2.
    const ConditionBoxResult broken = MakeConditionGroupOfMarkedUnits(plan(), marks({3, 4}), 1);
    EXPECT_EQ(broken.group, 2u);
    EXPECT_EQ(broken.message, "Hinweis:\rDie Bedingung wird von den bereits verplanten Einheiten\rnicht erf\xFCllt!");
    // "Am gleichen Tag" holds for them.
    DeleteAllConditionGroups(plan());
    // Item 3 makes kind 4. Both lessons lie on day 1, so the rule is kept and no note appears.
    EXPECT_EQ(MakeConditionGroupOfMarkedUnits(plan(), marks({3, 4}), 3).message, "");
}

TEST_F(ConditionBoxTest, WithoutTheHooksNothingHappens)
{
    // An empty table replaces the hooks from SetUp; TearDown still restores the earlier ones.
    SetConditionGroupHooks({});
    EXPECT_FALSE(ConditionGroupsAvailable());
    EXPECT_EQ(MakeConditionGroupOfMarkedUnits(plan(), marks({1, 2}), 1).group, 0u);
    EXPECT_EQ(plan().BedingungenZahl, 0);
    EXPECT_FALSE(ShowConditionsOfUnit(plan(), 1));
}

TEST_F(ConditionBoxTest, TheConditionsWindowOpensOnTheUnitsGroup)
{
    ASSERT_EQ(MakeConditionGroupOfMarkedUnits(plan(), marks({5, 1}), 1).group, 1u);
    // Unit 6 was not marked but joined through its coupling with 5, so it opens group 1. Unit 3
    // has no group and opens the window with 0, while unit 99 does not exist and leaves no record.
    EXPECT_TRUE(ShowConditionsOfUnit(plan(), 6));
    EXPECT_TRUE(ShowConditionsOfUnit(plan(), 3));
    EXPECT_FALSE(ShowConditionsOfUnit(plan(), 99));
    EXPECT_EQ(shownGroups, (std::vector<std::size_t>{1, 0}));
}

} // namespace
} // namespace distribution_testing
