// The class pool on a hand-built class: the possible units per slot, their order and the
// choice of the most pressing free slot, each value computed by hand beside the case.

#include "pool_fixture.h"

#include "plandata/time_wishes.h"

using namespace korva;
using namespace pool_testing;

namespace {

// Two days of three morning periods: slots 1-3 Monday, 4-6 Tuesday. Class 5a has to place 5
// hours: A (teacher T1, 2 hours), B (T2, 2 hours, T2 blocked on Monday 2), C (T3, 1 hour).
// The earliest period that may stay free is 3, so slots 3 and 6 are the edge slots.
class SmallClassPool : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        tdaten2& p = f.plan();
        UseSmallWeek(p, 2, 3);
        ASSERT_EQ(p.SlotZahl, 6);
        const std::size_t t1 = f.teacher("T1");
        const std::size_t t2 = f.teacher("T2");
        const std::size_t t3 = f.teacher("T3");
        k = f.klasse("5a");
        a = f.unit(t1, k, f.subject("D"), 2);
        b = f.unit(t2, k, f.subject("M"), 2);
        c = f.unit(t3, k, f.subject("E"), 1);
        p.LeiteinheitenZahl = p.EinheitenZahl;
        p.Klassen[k]->Zieldeputat = 5;
        p.Lehrer[t2]->Plan[2] = -1;
        programState().Kernstundengrenze = 3;
        // Ratings of the teacher plans and the distribution off: the hand computation below
        // then has only the terms of the class record.
        programState().Settings.mitlbew = false;
        programState().Settings.mitvbew = false;
        programState().PoolSetzTests = SetzTest::Klassen | SetzTest::Lehrer;
        for (std::size_t s = 1; s <= 6; ++s)
            ASSERT_EQ(GetEffectiveTimeWish(p, 1, k, p.SlotStunde[s], p.SlotTag[s]), 0);
        TAuswahlMenge units;
        TAuswahlMenge classes;
        for (std::size_t u : {a, b, c})
            IncludeSetMember(u, units);
        IncludeSetMember(k, classes);
        bool problems = true;
        ASSERT_TRUE(pool.BuildPool(p, units, problems, 0, 0, classes, AutomaticRulesOf(programState())));
        EXPECT_FALSE(problems);
        record = pool.ClassRecord(k);
        ASSERT_NE(record, nullptr);
    }

    std::vector<std::size_t> unitsAt(std::size_t slot) const
    {
        std::vector<std::size_t> list;
        for (std::size_t i = 1; i <= record->Anzahl[slot]; ++i)
            list.push_back(record->GetPossibleUnitAt(slot, i));
        return list;
    }

    testing_support::CoupledPlan f;
    std::size_t k = 0, a = 0, b = 0, c = 0;
    TKlRec* record = nullptr;
};

} // namespace

TEST_F(SmallClassPool, UnitRecordsCountTheirPossibilities)
{
    // A: every slot, one block start a day (at most one hour a day): 2 possible hours for 2
    // open ones, so each day must take one (compulsory) and the free-slot term is 9 (index
    // 2 - 2 = 0); nothing placed adds 1: urgency 10. B alike without Monday 2. C: 2 possible
    // hours for 1 open one: index 1, term 4, urgency 5, no compulsory day.
    const TUeRec& A = *pool.UnitRecord(a);
    const TUeRec& B = *pool.UnitRecord(b);
    const TUeRec& C = *pool.UnitRecord(c);
    EXPECT_EQ(A.MoeglicheStunden, 2);
    EXPECT_EQ(B.MoeglicheStunden, 2);
    EXPECT_EQ(C.MoeglicheStunden, 2);
    EXPECT_EQ(A.Dringlichkeit, 10);
    EXPECT_EQ(B.Dringlichkeit, 10);
    EXPECT_EQ(C.Dringlichkeit, 5);
    EXPECT_EQ(A.Pflicht[1] + A.Pflicht[2], 2);
    EXPECT_EQ(C.Pflicht[1] + C.Pflicht[2], 0);
    EXPECT_FALSE(B.IsSlotPossible(2));
    EXPECT_EQ(B.PossibilitiesOnDay(1), 2);
    // Candidate ratings: +10 for a period without a placed hour, +2 for period 3. The
    // exchange sort puts the two period-3 slots first: A 3, 6, 1, 4, 5, 2.
    const std::vector<int> expected = {3, 6, 1, 4, 5, 2};
    for (std::size_t i = 1; i <= 6; ++i)
        EXPECT_EQ(A.Kandidaten[i].Slot, expected[i - 1]) << i;
    EXPECT_EQ(A.BesterSlot[1], 3);
    EXPECT_EQ(A.FruehesterSlot[1], 1);
}

TEST_F(SmallClassPool, ClassRecordSplitsCompulsoryAndEdgeSlots)
{
    // 6 free slots for 5 hours: one may stay free per day, so periods 1 and 2 are compulsory
    // (4 slots) and the edge slots 3 and 6 stay; the surplus is 6 - 5 = 1.
    EXPECT_EQ(record->ZuSetzen, 5);
    EXPECT_EQ(record->Pflichtzahl, 4);
    for (std::size_t s : {1u, 2u, 4u, 5u})
        EXPECT_TRUE(IsSetMember(s, record->Pflichtmenge)) << s;
    EXPECT_TRUE(IsSetMember(3, record->Rand));
    EXPECT_TRUE(IsSetMember(6, record->Rand));
    EXPECT_EQ(record->Ueberschuss, 1);
    EXPECT_EQ(record->PflichtAmTag[1], 2); // A and B must go to Monday
    EXPECT_EQ(record->Anzahl[2], 2);        // B's teacher is blocked there
    EXPECT_EQ(CountSlotSetMembers(record->Moeglich, 1, 144), 6u);
    EXPECT_EQ(record->Probleme.Anzahl, 0);
}

TEST_F(SmallClassPool, UnitsAtASlotFollowTheirRatings)
{
    const TUeRec& A = *pool.UnitRecord(a);
    const int g = A.Gewicht / 5; // the same for all three units: one teacher, one class each
    ASSERT_EQ(pool.UnitRecord(b)->Gewicht / 5, g);
    ASSERT_EQ(pool.UnitRecord(c)->Gewicht / 5, g);
    struct Case {
        std::size_t slot;
        std::vector<std::size_t> order;
        std::vector<int> ratings; // in the order of `order`, without the weight term g
        const char* hand;
    };
    const std::vector<Case> cases = {
        {1, {b, a, c}, {21, -7, -16},
         "B: urgency 10 halved (slot 1 is 5th of its candidates) x3 = 15, block 3, earliest slot of a "
         "compulsory day +3 -> 21. A: 10 div 3 (3 possibilities that day) x3 = 9, B squeezed (12), block 3, "
         "earliest +3, forces C at 2 and B at 3: -10 -> -7. C: 5 div 3 x3 = 3, -12, block 3, forces A at 2 and "
         "B at 3: -10 -> -16"},
        {2, {a, c}, {12, 6}, "A: 9 + block 3 = 12; C: 3 + 3 = 6"},
        {3, {b, a, c}, {33, 11, -4},
         "B: best slot of Monday, 10 x3 + 3 = 33. A: 30 - 12 + 3, forces C at 2 and B at 1: -10 -> 11. "
         "C: 15 - 12 + 3 - 10 = -4"},
        {4, {b, a, c}, {15, 15, 1},
         "A and B: 3 x3 + 3 + earliest +3 = 15, equal at an even slot: exchanged. C: 3 + 3, and with its "
         "one open hour on Tuesday it leaves Monday 2 to A alone (type 4): -5 -> 1"},
        {5, {a, b, c}, {12, 12, 1}, "A and B: 9 + 3 = 12, equal at an odd slot: kept. C: 6 - 5 = 1"},
        {6, {b, a, c}, {33, 33, 13},
         "A and B: best slot of Tuesday, 30 + 3 = 33, even slot: exchanged. C: 15 + 3 - 5 = 13"},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(unitsAt(cs.slot), cs.order) << "slot " << cs.slot << ": " << cs.hand;
        for (std::size_t i = 0; i < cs.order.size(); ++i)
            EXPECT_EQ(pool.UnitRecord(cs.order[i])->Bew[cs.slot].Wert[bew::Klassenfolge], cs.ratings[i] + g)
                << "slot " << cs.slot << ", position " << i + 1 << ": " << cs.hand;
    }
}

TEST_F(SmallClassPool, BestFreeSlotIsTheMostPressingCompulsorySlot)
{
    struct Case {
        std::size_t slot;
        std::int32_t value;
        const char* hand;
    };
    // Compulsory slots: 10 (fewer compulsory slots than hours), +10 (e = 0), +35 - 10 x n;
    // edge slots: 5 (a morning slot that may stay free).
    const std::vector<Case> cases = {
        {1, 25, "10 + 10 + 35 - 30"}, {2, 35, "10 + 10 + 35 - 20: only A and C fit"},
        {3, 5, "edge slot"},          {4, 25, "10 + 10 + 35 - 30"},
        {5, 25, "10 + 10 + 35 - 30"}, {6, 5, "edge slot"},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(record->RateFreeSlot(cs.slot), cs.value) << "slot " << cs.slot << ": " << cs.hand;
    std::uint8_t slot = 0;
    std::int32_t value = 0;
    ASSERT_TRUE(record->FindBestFreeSlot(slot, value));
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(value, 35);
    // The step choice takes the first unit of that slot.
    std::uint16_t klasse = static_cast<std::uint16_t>(k);
    std::uint16_t unit = 0;
    ASSERT_TRUE(pool.SelectNextPlacement(klasse, unit, 1, slot));
    EXPECT_EQ(unit, a);
    EXPECT_EQ(slot, 2);
    ASSERT_TRUE(pool.SelectNextPlacement(klasse, unit, 2, slot));
    EXPECT_EQ(unit, c);
    EXPECT_FALSE(pool.SelectNextPlacement(klasse, unit, 3, slot));
    EXPECT_EQ(pool.ProposedUnit(), a);
    EXPECT_EQ(pool.ProposedSlot(), 2);
}

TEST_F(SmallClassPool, ForcedConsequencesListWhatAPlacementWouldForce)
{
    // A at Monday 1: slot 2 then holds only C (type 3, A may not come twice a day), and B,
    // with two Monday possibilities and a compulsory hour there, must take Monday 3 (type 2).
    std::vector<TZwangseintrag> entries;
    std::uint16_t count = 0;
    record->RateForcedConsequences(1, 0, false, count, static_cast<std::uint16_t>(a), &entries);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(entries[0].Slot, 2);
    EXPECT_EQ(entries[0].Einheit, c);
    EXPECT_EQ(entries[0].Typ, 3);
    EXPECT_EQ(entries[1].Slot, 3);
    EXPECT_EQ(entries[1].Einheit, b);
    EXPECT_EQ(entries[1].Typ, 2);
}

TEST_F(SmallClassPool, NoHoursToPlaceGivesNoSlot)
{
    record->ZuSetzen = 0;
    std::uint8_t slot = 9;
    std::int32_t value = 0;
    EXPECT_FALSE(record->FindBestFreeSlot(slot, value));
    EXPECT_EQ(slot, 0);
}

TEST_F(SmallClassPool, ConflictCounterAddsItsFifth)
{
    // A counter adds its fifth, truncated toward zero: -7 takes 1 from slot 2 (35 - 1 = 34),
    // 56 lifts slot 1 by 11 (25 + 11 = 36), which now wins.
    record->Konflikte[2] = -7;
    record->Konflikte[1] = 56;
    std::uint8_t slot = 0;
    std::int32_t value = 0;
    ASSERT_TRUE(record->FindBestFreeSlot(slot, value));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(value, 36);
}
