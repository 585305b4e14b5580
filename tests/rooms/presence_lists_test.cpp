/*
 * Checks the lists used for planning presence hours: which teachers suit a slot, which slots suit
 * a teacher, which exchanges between two teachers pay off and how urgent a slot is. Demand is
 * entered in SlotVorgaben, SetPresence fills it, and the lists and balances are derived from both.
 * An exchange found by the search is also carried out, to show that it describes a real change of
 * the plan.
 */
#include "rooms/presence_lists.h"
#include "rooms/presence_assignment.h"

#include "supervision_fixture.h"

using namespace supervision_testing;

namespace {

class PresenceLists : public SupervisionSchool {};

} // namespace

TEST_F(PresenceLists, CandidatesAreFreeTeachersBestFirst)
{
    const std::size_t s = slot(1, 4);
    p.SlotVorgaben[s].Bedarf = 1;
    p.Lehrer[3]->Plan[s] = -1; // BAU is blocked there
    const std::vector<PresenceCandidate> list = CollectPresenceCandidates(p, s, -100000);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].teacher, 1u) << "MUE teaches that morning, SCH has no lesson at all";
    EXPECT_GE(list[0].rating, list[1].rating);
    // The last argument is the lowest rating accepted. With 0 at most one candidate may remain, as
    // SCH has no lesson that day and rates far below.
    EXPECT_TRUE(CollectPresenceCandidates(p, s, 0).size() <= 1u);
    // Slot 0 is no slot and gives an empty list.
    EXPECT_TRUE(CollectPresenceCandidates(p, 0, -100000).empty());

    const std::vector<PresenceCandidate> slots = CollectTeacherPresenceSlots(p, 1);
    ASSERT_EQ(slots.size(), 1u) << "only slots in demand";
    EXPECT_EQ(slots[0].slot, s);
}

TEST_F(PresenceLists, HoldersAndBalance)
{
    const std::size_t s = slot(1, 4);
    p.SlotVorgaben[s].Bedarf = 2;
    ASSERT_TRUE(SetPresence(p, 1, s));
    // Each short name is followed by a blank, the last one too.
    EXPECT_EQ(ListPresenceTeachers(p, s), "MUE ");
    const PresenceBalance b = GetPresenceDemandAndCapacity(p);
    // Two are wanted and MUE holds one, so one is open.
    EXPECT_EQ(b.openDemand, 1);
    EXPECT_EQ(b.capacity, 5) << "2 + 2 + 2 less MUE's one hour";
    EXPECT_EQ(GetMinPresenceWeight(p), 1);
    p.SlotVorgaben[s].Bedarf = 0;
    // Without any demand there is no weight to take the minimum of, and 10000 is returned in its
    // place.
    EXPECT_EQ(GetMinPresenceWeight(p), 10000);
}

TEST_F(PresenceLists, ASingleExchangeCarriesItsGainAndCanBeCarriedOut)
{
    const std::size_t s = slot(1, 4), t = slot(2, 1);
    ASSERT_TRUE(SetPresence(p, 1, s));
    ASSERT_TRUE(SetPresence(p, 2, t));
    // The search starts from MUE's hour at s and finds SCH's hour at t as the one partner.
    const std::vector<PresenceExchange> list = CollectPresenceExchanges(p, 1, s);
    ASSERT_EQ(list.size(), 1u);
    const PresenceExchange& e = list[0];
    EXPECT_EQ(e.teacherB, 2u);
    EXPECT_EQ(e.slotT, t);
    EXPECT_EQ(e.gain, PresenceExchangeGain(e));
    EXPECT_EQ(p.Lehrer[1]->Plan[s], roomsServices().PresenceSpecialHour) << "the plan ends as it was";
    EXPECT_EQ(p.Lehrer[2]->Plan[t], roomsServices().PresenceSpecialHour);

    ASSERT_TRUE(PerformPresenceExchange(p, e));
    EXPECT_EQ(p.Lehrer[1]->Plan[t], roomsServices().PresenceSpecialHour);
    EXPECT_EQ(p.Lehrer[2]->Plan[s], roomsServices().PresenceSpecialHour);
    EXPECT_EQ(p.Lehrer[1]->Plan[s], 0);
    // After the exchange e describes a state that no longer exists, as MUE is not at s any more,
    // so it must be refused.
    EXPECT_FALSE(PerformPresenceExchange(p, e)) << "stale: nothing changes";
    EXPECT_EQ(p.Lehrer[1]->Plan[t], roomsServices().PresenceSpecialHour);
}

TEST(PresenceExchangeGain, SameDirectionCountsDoubleAndSmallMixedChangesAreDamped)
{
    struct Case {
        int aAtS, aAtT, bAtT, bAtS, gain;
    };
    // A's change is aAtT - aAtS and B's is bAtS - bAtT. In the first case both gain, 10 and 4, and
    // the sum 14 is doubled to 28. In the second, integer division turns 3/5 and -1/5 into 0 each.
    const Case cases[] = {
        {0, 10, 0, 4, 28},   // both gain
        {0, 3, 1, 0, 0},     // A +3, B -1, both ratings positive: 3/5 + (-1)/5
        {0, 30, 10, 0, 4},   // A +30, B -10: 6 - 2
        {0, -5, 0, 10, 5},   // a negative new rating: not damped (-5 + 10)
    };
    for (const Case& c : cases) {
        korva::PresenceExchange e;
        e.aAtS = c.aAtS;
        e.aAtT = c.aAtT;
        e.bAtT = c.bAtT;
        e.bAtS = c.bAtS;
        EXPECT_EQ(korva::PresenceExchangeGain(e), c.gain) << c.aAtT << " " << c.bAtS;
    }
}

TEST_F(PresenceLists, UrgencyOfAFullSlotAndTeacherListsCountingAlikeEntries)
{
    // All three teachers teach Tuesday period 1, so each of them is a candidate for the period
    // right after it.
    for (std::size_t t = 1; t <= 3; ++t)
        p.Lehrer[t]->Plan[slot(2, 1)] = 1;
    const std::size_t s = slot(2, 2), u = slot(2, 3);
    p.SlotVorgaben[s].Bedarf = 1;
    p.SlotVorgaben[u].Bedarf = 1;
    PresencePlanningLists lists;
    BuildAllPresenceLists(p, lists);
    ASSERT_EQ(lists.bySlot[s].size(), 3u);
    const std::vector<PresenceCandidate>& own = lists.byTeacher[1];
    ASSERT_FALSE(own.empty());
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_GE(own[i].extra, static_cast<int>(i)) << "position plus the alike entries after it";
    EXPECT_GT(RatePresenceSlotUrgency(p, lists, s, -5).urgency, -10000);
    ASSERT_TRUE(SetPresence(p, 1, s));
    // The lists are not rebuilt after the presence is set; the urgency is worked out afresh from
    // the plan, where one held hour now meets the demand of 1, and is also stored in the lists.
    EXPECT_EQ(RatePresenceSlotUrgency(p, lists, s, -5).urgency, -10000) << "held reaches the demand";
    EXPECT_EQ(lists.urgency[s], -10000);
}
