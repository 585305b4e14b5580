/*
 * Checks the decisions behind the plan windows without opening one: the slot a request takes, the
 * plan a cell of the substitution grid leads to, the plans that follow from it, and the tabs. A
 * plan is named by a kind and a number, where kind 1 is a class, 2 a teacher, 3 a room and 0 no
 * plan. The slot test needs only its table, while the others work on the example day.
 */
#include "substdialogs/plan_window_logic.h"

#include "dialog_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

using Slots = std::array<PlanSlotState, kExtraPlanSlots + 1>;

// Slots count from 1, so index 0 stays unused and the array has one element more than there are
// slots. Slots not listed keep the zero state, which counts as free.
Slots slots(std::initializer_list<int> taken)
{
    Slots s{};
    for (int t : taken)
        s[static_cast<std::size_t>(t)] = PlanSlotState::Visible;
    return s;
}

class PlanWindows : public ::testing::Test, public ExampleDay {};

} // namespace

TEST(PlanWindowSlots, TheRequestGoesToTheLastOrTheFirstFreeSlot)
{
    struct Case {
        const char* what;
        Slots state;
        int last;
        bool further;
        int slot;
    };
    // With 1 and 3 taken, a further window gets 2, the lowest free slot. Without that wish the
    // last used slot is taken again, or slot 1 when there is none.
    const Case cases[] = {
        {"nothing open", slots({}), 0, false, 1},
        {"the last used window again", slots({1, 2}), 2, false, 2},
        {"a further window", slots({1, 2}), 2, true, 3},
        {"a gap is filled first", slots({1, 3}), 3, true, 2},
        {"all five taken: slot 6", slots({1, 2, 3, 4, 5}), 5, true, 6},
        {"all six taken: slot 6 again", slots({1, 2, 3, 4, 5, 6}), 6, true, 6},
        {"a hidden window counts as taken", [] { Slots s = slots({}); s[1] = PlanSlotState::Hidden; return s; }(), 0,
         true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseExtraPlanSlot(c.state, c.last, c.further), c.slot) << c.what;
    EXPECT_FALSE(OpensFurtherWindow(PlanCommand::Previous));
    EXPECT_FALSE(OpensFurtherWindow(PlanCommand::Button));
    EXPECT_TRUE(OpensFurtherWindow(PlanCommand::Coupling));
}

TEST_F(PlanWindows, ACellNamesThePlanOfItsColumn)
{
    const std::size_t e = lessonOf("Web", "Mo 3");
    ASSERT_NE(e, 0u);
    TVertretungseintrag& x = day().Eintraege[e];
    // Set before the table below is built, because its rows copy the substitute's number.
    x.Vertreter = static_cast<std::uint16_t>(teacher("Mey"));
    struct Case {
        char code;
        PlanCommand command;
        int kind;
        std::size_t number;
    };
    // The column 'T' names no plan of its own, so the command decides: Coupling takes the
    // substitute, ClassesOfTeacher the absent teacher.
    const Case cases[] = {
        {'K', PlanCommand::Previous, 1, x.Klasse},
        {'L', PlanCommand::Further, 2, x.Lehrer},
        {'l', PlanCommand::Button, 2, x.Vertreter},
        {'R', PlanCommand::Previous, 3, x.Raum},
        {'T', PlanCommand::Previous, 0, 0},
        {'T', PlanCommand::Coupling, 2, x.Vertreter},
        {'L', PlanCommand::Coupling, 2, x.Lehrer},
        {'T', PlanCommand::TeachersOfClass, 1, x.Klasse},
        {'T', PlanCommand::ClassesOfTeacher, 2, x.Lehrer},
        {'l', PlanCommand::ClassesOfTeacher, 2, x.Vertreter},
    };
    for (const Case& c : cases) {
        const PlanChoice p = PlanOfSubstitutionCell(day(), e, c.code, c.command);
        // A lesson without a room, say, has number 0, and then kind 0 is expected as well.
        EXPECT_EQ(p.kind, c.number ? c.kind : 0) << c.code << int(c.command);
        EXPECT_EQ(p.number, c.number) << c.code << int(c.command);
        EXPECT_EQ(p.entry, e);
    }
    // The teachers of a class are its further tabs.
    const PlanChoice klass{1, x.Klasse, e};
    const auto teachers = FollowUpPlans(ctx(), day(), klass, PlanCommand::TeachersOfClass);
    ASSERT_FALSE(teachers.empty());
    for (const auto& [kind, number] : teachers) {
        EXPECT_EQ(kind, 2);
        EXPECT_TRUE(DoesTeacherTeachClass(*day().Plan, number, x.Klasse));
    }
}

TEST_F(PlanWindows, TabsHoldEachPlanOnceAndKeepTheLastOne)
{
    PlanTabs tabs(*day().Plan);
    EXPECT_EQ(tabs.add(2, teacher("Bau")), 0);
    EXPECT_EQ(tabs.add(2, teacher("Bau")), 0) << "no second tab of a plan";
    EXPECT_EQ(tabs.add(1, 1), 1);
    // Class 1 already has tab 1, so only 2 and 3 are added, as tabs 2 and 3, which makes four with
    // Bau's.
    EXPECT_EQ(tabs.addSet(1, {3, 1, 2}), 3) << "the tab of the highest number";
    EXPECT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs.tabs()[0].text, "Bau");
    EXPECT_TRUE(tabs.remove(0));
    tabs.cutToOne();
    EXPECT_EQ(tabs.size(), 1u);
    EXPECT_FALSE(tabs.remove(0)) << "the last tab stays";
    const std::size_t teachers = day().Plan->LehrerZahl;
    // Stepping wraps at both ends: forward from the last teacher to 1, back from 1 to the last.
    EXPECT_EQ(StepPlanNumber(*day().Plan, 2, teachers, true), 1u);
    EXPECT_EQ(StepPlanNumber(*day().Plan, 2, 1, false), teachers);
    EXPECT_EQ(StepPlanNumber(*day().Plan, 2, 4, true), 5u);
}
