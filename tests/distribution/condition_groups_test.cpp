/*
 * Creates condition groups and checks their rules, their members, the slot test and their state.
 * Membership is kept on two sides: a unit's Bedingung holds the number of its group, and the
 * group's Einheiten lists one entry for each coupling, up to six. Adding or removing a unit
 * changes both, and coupled units move together. The placed lessons decide whether a group's rule
 * is kept, and the slot test uses the same groups to refuse a placement.
 */
#include "distribution_fixture.h"

#include "distribution/condition_groups.h"

#include "placement/slot_test.h"

#include "plandata/plan_lifecycle.h"

#include <string>
#include <vector>

namespace distribution_testing {
namespace {

using platform::Button;

class ConditionGroupTest : public DistributionTest {
protected:
    // A group of the kind holding the units (their rings join too).
    std::size_t group(int kind, std::initializer_list<std::size_t> units, int weight = 3)
    {
        TAuswahlMenge set;
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        EXPECT_TRUE(CreateConditionGroup(plan(), set, kind, weight));
        // A new group takes the next number, so the count is also the number of the group just
        // made.
        return plan().BedingungenZahl;
    }
    std::vector<std::uint16_t> entries(std::size_t g) const
    {
        const TBedingung& c = *f.plan().condition(g);
        // The entries count from 1, so the element at index 0 is skipped.
        return {c.Einheiten.begin() + 1, c.Einheiten.end()};
    }
    std::vector<std::uint16_t> unitGroups()
    {
        std::vector<std::uint16_t> out;
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            out.push_back(unit(u).Bedingung);
        return out;
    }
};

struct Placement {
    std::size_t unit;
    int day;
    int period;
};
// A unit appears in placed once for each of its lessons, so one member may hold several slots.
struct JudgeCase {
    const char* name;
    int kind;
    std::vector<std::size_t> members;
    std::vector<Placement> placed;
    bool satisfied;
};

// The rule of each kind against the lessons already placed; unplaced lessons never count.
TEST_F(ConditionGroupTest, EachKindJudgesThePlacedLessons)
{
    // Some cases mark the edges of a rule. A fixed sequence fails when its first member lies in
    // period 10, since no period follows. Friday and Monday, days 5 and 1, are not following days.
    // With three members kind 8 judges nothing, so even days 1, 2 and 3 pass.
    const std::vector<JudgeCase> cases = {
        {"nothing placed, simultaneous", 1, {1, 2}, {}, true},
        {"nothing placed, sequence", 2, {1, 2}, {}, true},
        {"simultaneous, together", 1, {1, 2}, {{1, 1, 1}, {2, 1, 1}}, true},
        {"simultaneous, one slot holds only the first", 1, {1, 2}, {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 1, 2}},
         false},
        {"simultaneous, only one member placed at all", 1, {1, 2}, {{1, 1, 1}}, false},
        {"fixed sequence kept", 2, {1, 2, 3}, {{1, 1, 2}, {2, 1, 3}, {3, 1, 4}}, true},
        {"fixed sequence turned round", 2, {1, 2}, {{2, 1, 2}, {1, 1, 3}}, false},
        {"fixed sequence, first in the last period", 2, {1, 2}, {{1, 1, 10}}, false},
        {"variable sequence, either order", 3, {1, 2}, {{2, 1, 3}, {1, 1, 4}}, true},
        {"variable sequence, double period then the other", 3, {1, 2}, {{1, 1, 3}, {1, 1, 4}, {2, 1, 5}}, true},
        {"variable sequence, a gap between", 3, {1, 2}, {{1, 1, 3}, {2, 1, 5}}, false},
        {"variable sequence, two in one period", 3, {1, 2}, {{1, 1, 3}, {2, 1, 3}}, false},
        {"same day", 4, {1, 2}, {{1, 1, 1}, {2, 1, 5}}, true},
        {"same day, Tuesday holds only the first", 4, {1, 2}, {{1, 1, 1}, {1, 2, 1}, {2, 1, 3}}, false},
        {"not simultaneous, apart", 5, {1, 2}, {{1, 1, 1}, {2, 1, 2}}, true},
        {"not simultaneous, together", 5, {1, 2}, {{1, 1, 1}, {2, 1, 1}}, false},
        {"not in consecutive periods, apart", 6, {1, 2}, {{1, 1, 1}, {2, 1, 3}}, true},
        {"not in consecutive periods, side by side", 6, {1, 2}, {{1, 1, 1}, {2, 1, 2}}, false},
        {"different days", 7, {1, 2}, {{1, 1, 1}, {2, 2, 1}}, true},
        {"different days, both on Monday", 7, {1, 2}, {{1, 1, 1}, {2, 1, 4}}, false},
        {"no following days, Monday and Wednesday", 8, {1, 2}, {{1, 1, 1}, {2, 3, 1}}, true},
        {"no following days, Tuesday and Monday", 8, {1, 2}, {{1, 2, 1}, {2, 1, 1}}, false},
        {"no following days, last and first day", 8, {1, 2}, {{1, 5, 1}, {2, 1, 1}}, true},
        {"no following days judges only pairs", 8, {1, 2, 3}, {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}}, true},
        {"a kind without rule", 9, {1, 2}, {{1, 1, 1}, {2, 1, 1}}, true},
    };
    for (const JudgeCase& c : cases) {
        // Each case starts from a new plan, and SetUp runs again to fill it. Lessons and groups of
        // the case before are gone, so the group made next is number 1 again.
        f = testing_support::CoupledPlan();
        SetUp();
        TAuswahlMenge set;
        for (std::size_t u : c.members)
            IncludeSetMember(u, set);
        ASSERT_TRUE(CreateConditionGroup(plan(), set, c.kind, 3));
        for (const Placement& p : c.placed)
            place(p.unit, p.day, p.period);
        EXPECT_EQ(IsConditionGroupSatisfied(plan(), 1), c.satisfied) << c.name;
    }
}

TEST_F(ConditionGroupTest, KindsAndWeightsHaveTheirTexts)
{
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"", "??"},
        {"Gleichzeitig", "gl.zeitig"},
        {"Feste Folge     (max 5)", "fixe Folge"},
        {"Variable Folge (max 4)", "var. Folge"},
        {"Am gleichen Tag", "gl. Tag"},
        {"Nicht gleichzeitig", "nicht gl.zeitig"},
        {"Nicht aufeinanderfolgende Stunden", "nicht in Folge"},
        {"Verschiedene Tage", "nicht gl. Tag"},
        {"Keine Folgetage (2 Einh.)", "keine Folgetage"},
    };
    for (int k = 0; k <= 8; ++k) {
        EXPECT_EQ(ConditionKindText(k), kinds[static_cast<std::size_t>(k)].first) << k;
        EXPECT_EQ(ConditionKindShortText(k), kinds[static_cast<std::size_t>(k)].second) << k;
    }
    EXPECT_EQ(ConditionKindShortText(9), "??");
    EXPECT_EQ(ConditionWeightText(0), "Nicht beachten");
    EXPECT_EQ(ConditionWeightText(-2), "Sehr erw\xFCnscht") << "a file may hold negative weights";
    EXPECT_EQ(ConditionWeightText(3), "Muss erf\xFCllt werden");
}

// Which placements the slot test refuses once a unit belongs to a group of the kind; the other
// member lies on Monday, period 2. Weights below 3 leave the slot test alone.
TEST_F(ConditionGroupTest, TheSlotTestFollowsTheGroupOfTheUnit)
{
    struct Case {
        int kind;
        int weight;
        int day;
        int period;
        bool allowed;
    };
    // Unit 2 is tried at the given slot while unit 1 lies on day 1, period 2. Kind 5 refuses that
    // same slot at weight 3 and allows it at weight 2. Kind 2 wants unit 2 after unit 1, so period
    // 3 passes and period 1 does not. Kind 8 refuses Tuesday and allows Wednesday.
    const std::vector<Case> cases = {
        {5, 3, 1, 2, false}, {5, 3, 1, 3, true}, {5, 2, 1, 2, true},  {7, 3, 1, 5, false},
        {7, 3, 2, 2, true},  {4, 3, 1, 6, true},  {8, 3, 2, 1, false}, {8, 3, 3, 1, true},
        {2, 3, 1, 3, true},  {2, 3, 1, 1, false}, {1, 3, 1, 2, true},
        {0, 3, 1, 2, true},
        // The first member has hours left that may still go to Tuesday.
        {4, 3, 2, 2, true},
    };
    for (const Case& c : cases) {
        f = testing_support::CoupledPlan();
        SetUp();
        group(c.kind, {1, 2}, c.weight);
        place(1, 1, 2);
        EXPECT_EQ(CheckUnitConditionAtSlot(plan(), SetzTest::Bedingungen, 2, 3,
                                           static_cast<std::uint8_t>(f.slot(c.day, c.period)), programState().Settings),
                  c.allowed)
            << "kind " << c.kind << " weight " << c.weight << " day " << c.day << " period " << c.period;
    }
}

TEST_F(ConditionGroupTest, ANewGroupIsNamedByItsNumberAndTakesCoupledUnitsTogether)
{
    EXPECT_EQ(group(2, {3, 5}), 1u);
    const TBedingung& c = *plan().condition(1);
    EXPECT_EQ(c.Name.str(), "B1");
    EXPECT_EQ(c.Art, 2);
    EXPECT_EQ(c.Gewicht, 3);
    // Entries fill from the front, and 0 marks a free place among the six.
    EXPECT_EQ(entries(1), (std::vector<std::uint16_t>{3, 5, 0, 0, 0, 0})) << "one entry for the coupling";
    EXPECT_EQ(unitGroups(), (std::vector<std::uint16_t>{0, 0, 1, 0, 1, 1})) << "the coupled unit 6 joined with 5";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ConditionGroupTest, AUnitOfAnotherGroupJoinsOnlyWhenTheUserAgrees)
{
    group(1, {1, 2});
    // The answers are used in the order of the questions: No for unit 1, Yes for unit 2. Unit 3 is
    // in no group and raises no question. Unit 1 therefore stays in group 1, and units 2 and 3
    // form group 2.
    dialogs.answer(Button::No, "ist bereits in der Gruppe B1 enhtalten!\rDennoch in die neue Gruppe aufnehmen?");
    dialogs.answer(Button::Yes, "Dennoch");
    group(4, {1, 2, 3});
    EXPECT_EQ(unitGroups(), (std::vector<std::uint16_t>{1, 2, 2, 0, 0, 0}));
    EXPECT_EQ(entries(1), (std::vector<std::uint16_t>{1, 0, 0, 0, 0, 0})) << "the old group lost unit 2";
    EXPECT_EQ(entries(2), (std::vector<std::uint16_t>{2, 3, 0, 0, 0, 0}));
}

TEST_F(ConditionGroupTest, AFullTableRefusesANewGroup)
{
    // Only the counter is raised, without making any groups, because the count alone decides
    // whether the table is full.
    plan().BedingungenZahl = static_cast<std::uint16_t>(kMaxConditionGroups);
    dialogs.answer(Button::Ok, "Zu viele Bedingungen f\xFCr U-Einheiten");
    EXPECT_FALSE(CreateEmptyConditionGroup(plan()));
    EXPECT_EQ(plan().BedingungenZahl, kMaxConditionGroups);
}

TEST_F(ConditionGroupTest, ASeventhCouplingTakesTheSixthEntryAndAllStayMembers)
{
    for (int i = 0; i < 5; ++i)
        f.unit(f.teacher("X" + std::to_string(i)), 1, 1, 1);
    ReorderUnitsByCoupling(plan());
    // Five units join the six of the fixture, which makes 11. Units 5 and 6 share one lead unit,
    // so there are 10.
    ASSERT_EQ(plan().LeiteinheitenZahl, 10);
    const std::size_t g = group(1, {});
    // Units 1, 2, 3, 4 and 7 fill five places and 8 takes the sixth, which 9 then takes over. Unit
    // 8 stays a member through its Bedingung although no entry names it, so the entries alone do
    // not give the full membership.
    for (std::size_t u : {1, 2, 3, 4, 7, 8, 9})
        AddUnitToConditionGroup(plan(), u, g);
    EXPECT_EQ(entries(g), (std::vector<std::uint16_t>{1, 2, 3, 4, 7, 9}));
    for (std::size_t u : {1, 2, 3, 4, 7, 8, 9})
        EXPECT_EQ(unit(u).Bedingung, g) << u;
    AddUnitToConditionGroup(plan(), 2, g);
    EXPECT_EQ(entries(g), (std::vector<std::uint16_t>{1, 2, 3, 4, 7, 9})) << "a member's coupling is listed once";
}

TEST_F(ConditionGroupTest, LeavingAGroupRebuildsItsEntriesInTheirOrder)
{
    const std::size_t g = group(2, {3, 1, 5});
    // The order of a fixed sequence is that of the entries, set by the window.
    plan().condition(g)->Einheiten = {0, 5, 3, 1, 0, 0, 0};
    // Removing 6 also frees 5, the unit that stood for their coupling in the entries. The rest
    // keep the order 3, 1 and are not sorted by number, since a fixed sequence depends on that
    // order.
    RemoveUnitFromConditionGroup(plan(), 6);
    EXPECT_EQ(unitGroups(), (std::vector<std::uint16_t>{1, 0, 1, 0, 0, 0})) << "unit 6 took its coupling along";
    EXPECT_EQ(entries(g), (std::vector<std::uint16_t>{3, 1, 0, 0, 0, 0}));
    // A member missing from the entries is appended by its lead unit.
    unit(2).Bedingung = static_cast<std::uint16_t>(g);
    // The membership was written straight into the unit, so the entries do not know it until they
    // are rebuilt. Unit 2 then follows the entries already there.
    RebuildConditionGroupEntries(plan(), g);
    EXPECT_EQ(entries(g), (std::vector<std::uint16_t>{3, 1, 2, 0, 0, 0}));
    // The last two arguments are the unit and the number of entries to look at. With the entries
    // 3, 1, 2, unit 1 is found among the first two and unit 2 is not.
    EXPECT_TRUE(IsCoupledWithGroupEntry(plan(), g, 1, 2));
    EXPECT_FALSE(IsCoupledWithGroupEntry(plan(), g, 2, 2)) << "only the first n entries count";
    EXPECT_FALSE(IsCoupledWithGroupEntry(plan(), 0, 1, 6));
}

TEST_F(ConditionGroupTest, StateBitsTellTheRuleAndHowFarTheMembersArePlaced)
{
    using namespace condition_state;
    group(5, {1, 2});
    group(1, {3, 4});
    place(1, 1, 1);
    place(1, 1, 2);
    place(1, 1, 3);
    place(2, 1, 3);
    place(3, 2, 1);
    UpdateConditionGroupStates(plan());
    // Unit 1 has its 3 hours placed and counts as complete; unit 2 has one lesson and counts as
    // partial. Both lie in period 3 on day 1, which breaks kind 5.
    EXPECT_EQ(plan().condition(1)->Zustand, Broken | SomeComplete | SomePartial);
    // Unit 3 is partly placed and unit 4 not at all. Kind 1 is broken because nothing stands
    // beside the lesson of unit 3.
    EXPECT_EQ(plan().condition(2)->Zustand, Broken | SomePartial | SomeUnplaced);
    plan().condition(1)->Zustand = 0;
    EXPECT_EQ(ComputeConditionGroupState(plan(), 1, false), Broken | SomeComplete | SomePartial);
    EXPECT_EQ(plan().condition(1)->Zustand, 0) << "without store the record stays";
    // There is no group 3, so the state is 0 even when storing is asked for.
    EXPECT_EQ(ComputeConditionGroupState(plan(), 3, true), 0);
}

TEST_F(ConditionGroupTest, DeletingAllGroupsFreesEveryUnit)
{
    group(1, {1, 2});
    group(4, {3, 5});
    DeleteAllConditionGroups(plan());
    EXPECT_EQ(plan().BedingungenZahl, 0);
    // The record itself is released, not just left behind the count, and the units, including 6,
    // which joined through 5, lose their group number.
    EXPECT_FALSE(plan().Bedingungen[1]);
    EXPECT_EQ(unitGroups(), (std::vector<std::uint16_t>(6, 0)));
}

// Both units of one coupling count, so a group of one coupling is needed; a group with a single
// plain unit is not.
TEST_F(ConditionGroupTest, AGroupOfOneCouplingIsStillNeeded)
{
    group(1, {5});
    group(1, {1});
    // The result is a set of group numbers. Group 1 was given only unit 5 but holds 6 as well,
    // which makes two members; group 2 holds unit 1 alone.
    const TAuswahlMenge unneeded = CollectUnneededConditionGroups(plan(), 0);
    EXPECT_FALSE(IsSetMember(1, unneeded));
    EXPECT_TRUE(IsSetMember(2, unneeded));
}

} // namespace
} // namespace distribution_testing
