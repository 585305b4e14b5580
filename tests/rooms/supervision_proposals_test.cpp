/*
 * Checks the operations that hand out and rearrange duties: exchanging two holders, giving the
 * next proposed duty, filling one break, and listing swaps and poorly placed duties. The fixture
 * offers three teachers and one place, and each test adds duties and lessons to build the
 * situation it needs. Results are read back from the plan as well as from the returned picks,
 * since the two must agree. The rules come from the global settings in roomsServices(), which
 * SetUp puts back to their defaults.
 */
#include "rooms/supervision_proposals.h"

#include "rooms/supervisions.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace korva;

namespace {

// Values for the Lage of a duty: 0 before the period, 1 during it, 2 after it.
constexpr std::uint8_t kProposalVor = 0, kProposalIn = 1, kProposalNach = 2;

// Three teachers with up to three duties each and one place.
class SupervisionProposals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global state is reset before the plan is filled. Teachers are numbered in the order
        // they are added, so MUE is 1, SCH 2 and BAU 3 in the tests below.
        ResetProgramState();
        roomsServices().SupervisionSettings = SupervisionRules{};
        for (const char* t : {"MUE", "SCH", "BAU"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (std::size_t t = 1; t <= 3; ++t)
            p.Lehrer[t]->MaxAufsichten = 3;
        ASSERT_TRUE(InsertSupervisionPlace(p, 1));
    }
    void TearDown() override { ResetProgramState(); }
    std::size_t slot(std::size_t day, std::size_t period) const { return p.slotAt(day, period); }
    std::size_t duty(std::size_t s, std::uint8_t position)
    {
        // Appends at count + 1, so the new count is also the number of the new duty. EXPECT is
        // used because ASSERT needs a function returning void.
        EXPECT_TRUE(InsertSupervisionDuty(p, std::size_t{p.AufsichtenZahl} + 1, nullptr));
        TAufsicht& a = p.Aufsichten[p.AufsichtenZahl];
        a.Slot = static_cast<std::uint8_t>(s);
        a.Lage = position;
        a.Ort = 1;
        return p.AufsichtenZahl;
    }
    // Must stay declared before p: members are initialised in declaration order, and p binds to
    // the object held here.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

} // namespace

TEST_F(SupervisionProposals, ExchangeSwapsTeachersOrLeavesBothAsTheyWere)
{
    const std::size_t a = duty(slot(1, 2), kProposalNach);
    const std::size_t b = duty(slot(2, 2), kProposalNach);
    ASSERT_TRUE(AssignSupervision(p, a, 1));
    ASSERT_TRUE(AssignSupervision(p, b, 2));
    EXPECT_TRUE(ExchangeSupervisionTeachers(p, a, b));
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 2);
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 1);

    // A duty during period 3 on Wednesday; MUE teaches then, so MUE cannot take it.
    const std::size_t during = duty(slot(3, 3), kProposalIn);
    ASSERT_TRUE(AssignSupervision(p, during, 3));
    // The lesson is entered after the first exchange, so it affects only the second one.
    p.Lehrer[1]->Plan[slot(3, 3)] = 1;
    const TLehrer mueBefore = *p.Lehrer[1];
    const TLehrer bauBefore = *p.Lehrer[3];
    // MUE holds b since the first exchange, so this would put MUE on duty during its own lesson.
    // BAU could take b, but half an exchange must not remain.
    EXPECT_FALSE(ExchangeSupervisionTeachers(p, b, during));
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 1);
    EXPECT_EQ(p.Aufsichten[during].Lehrer, 3);
    EXPECT_EQ(p.Lehrer[3]->Plan[slot(3, 3)], kEintragPraesenz) << "BAU keeps the presence mark";
    EXPECT_EQ(p.Lehrer[1]->Plan, mueBefore.Plan);
    EXPECT_EQ(p.Lehrer[3]->Plan, bauBefore.Plan);
}

TEST_F(SupervisionProposals, AProposalGivesAnOpenDutyAndNoneRemainsWhenAllAreTaken)
{
    const std::size_t d = duty(slot(1, 2), kProposalNach);
    SupervisionPick pick;
    ASSERT_TRUE(AssignNextSupervisionProposal(p, pick));
    EXPECT_EQ(pick.duty, d);
    EXPECT_EQ(p.Aufsichten[d].Lehrer, pick.teacher);
    // pick still names the duty of the first call, so the 0 below shows that a failed call clears
    // it.
    EXPECT_FALSE(AssignNextSupervisionProposal(p, pick));
    EXPECT_EQ(pick.duty, 0u);
}

TEST_F(SupervisionProposals, FillingABreakGivesEachTeacherOneDutyAtMost)
{
    for (int i = 0; i < 3; ++i)
        duty(slot(1, 2), kProposalNach);
    // With BAU out, two teachers face three duties of the same break. Each may hold three in all
    // but only one at a time, so two are given and one stays open.
    p.Lehrer[3]->MaxAufsichten = 0;
    roomsServices().SupervisionSettings.withZeroMaximum = false; // BAU cannot take any duty
    const std::vector<SupervisionPick> given = FillSupervisionBreak(p, slot(1, 2), kProposalNach);
    ASSERT_EQ(given.size(), 2u);
    EXPECT_NE(given[0].teacher, given[1].teacher);
    std::set<std::size_t> open;
    for (std::size_t d = 1; d <= 3; ++d)
        if (p.Aufsichten[d].Lehrer == 0)
            open.insert(d);
    EXPECT_EQ(open.size(), 1u);
}

TEST_F(SupervisionProposals, SwapListsKeepThePlanAndHonourTheLimit)
{
    const std::size_t a = duty(slot(1, 2), kProposalNach);
    const std::size_t b = duty(slot(2, 2), kProposalNach);
    ASSERT_TRUE(AssignSupervision(p, a, 1));
    ASSERT_TRUE(AssignSupervision(p, b, 2));
    p.Lehrer[2]->Plan[slot(2, 2)] = 1; // SCH teaches right before its duty: a good one to keep
    const TAuswahlMenge none{};
    EXPECT_TRUE(ListSupervisionSwaps(p, a, -5, none).empty()) << "SCH would lose more than 5 points";
    // The same swap passes once the limit allows a loss of up to 1000 points, so only the limit
    // kept it out above.
    const std::vector<SupervisionListEntry> loose = ListSupervisionSwaps(p, a, -1000, none);
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0].duty, b);
    // Building the list must not change the plan: both duties still have their first holders.
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 1);
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 2);
    // Both duties are listed, the worst placed first.
    const std::vector<SupervisionListEntry> poor = ListPoorSupervisions(p, none);
    ASSERT_EQ(poor.size(), 2u);
    EXPECT_EQ(poor[0].duty, a) << "MUE has no lesson near its duty";
}
