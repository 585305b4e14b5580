// Unit and class records in the cases their rules single out.

#include "pool_fixture.h"

#include "support/scripted_dialogs.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_lifecycle.h"

using namespace korva;
using namespace pool_testing;

namespace {

class RecordTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        programState().PoolSetzTests = SetzTest::Klassen | SetzTest::Lehrer;
        programState().Settings.mitlbew = false;
        programState().Settings.mitvbew = false;
    }

    void build(std::uint8_t kind, std::initializer_list<std::size_t> units, std::initializer_list<std::size_t> classes)
    {
        TAuswahlMenge u;
        TAuswahlMenge k;
        for (std::size_t n : units)
            IncludeSetMember(n, u);
        for (std::size_t n : classes)
            IncludeSetMember(n, k);
        f.plan().LeiteinheitenZahl = f.plan().EinheitenZahl;
        bool problems = false;
        ASSERT_TRUE(pool.BuildPool(f.plan(), u, problems, 0, kind, k, AutomaticRulesOf(programState())));
    }

    testing_support::CoupledPlan f;
};

} // namespace

TEST_F(RecordTest, SecondBlockAvoidsTheDaysNextToTheFirstOneCyclically)
{
    // Four hours in blocks of two, one block on Monday 1-2: Tuesday and Friday (after Friday
    // comes Monday) lose 20 against Wednesday and Thursday.
    const std::size_t k = f.klasse("5a");
    const std::size_t u = f.unit(f.teacher("T"), k, f.subject("M"), 4);
    f.plan().Einheiten[u]->Blockgroesse = 2;
    f.plan().Einheiten[u]->MaxProTag = 2;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, f.slot(1, 1), 2));
    build(2, {u}, {});
    const TUeRec& r = *pool.UnitRecord(u);
    const auto rating = [&](int day) {
        const std::size_t i = r.FindSlotIndex(f.slot(day, 3));
        EXPECT_NE(i, 0u) << day;
        return i ? r.Kandidaten[i].Bewertung : 0;
    };
    EXPECT_EQ(rating(2), rating(3) - 20);
    EXPECT_EQ(rating(5), rating(4) - 20);
    EXPECT_EQ(rating(3), rating(4));
    EXPECT_EQ(r.PossibilitiesOnDay(1), 0); // Monday has its two hours
}

TEST_F(RecordTest, FullyPlacedUnitKeepsItsSlotsInFoundOrderWithoutUrgency)
{
    const std::size_t k = f.klasse("5a");
    const std::size_t u = f.unit(f.teacher("T"), k, f.subject("M"), 1);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, f.slot(3, 3), 1));
    build(2, {u}, {});
    const TUeRec& r = *pool.UnitRecord(u);
    EXPECT_EQ(r.OffeneStunden, 0);
    EXPECT_EQ(r.Dringlichkeit, 0);
    ASSERT_GT(r.Kandidatenzahl, 1);
    // Found day by day, period by period (a day's afternoon before the next morning).
    const auto order = [&](std::size_t i) {
        const std::size_t s = static_cast<std::size_t>(r.Kandidaten[i].Slot);
        return f.plan().SlotTag[s] * 100 + f.plan().SlotStunde[s];
    };
    for (std::size_t i = 2; i <= r.Kandidatenzahl; ++i)
        EXPECT_LT(order(i - 1), order(i));
    // Not urgent: the step choice of a unit pool finds nothing.
    std::uint16_t klasse = 0, unit = 0;
    std::uint8_t slot = 0;
    EXPECT_FALSE(pool.SelectNextPlacement(klasse, unit, 1, slot));
}

TEST_F(RecordTest, RatingThresholdKeepsOnlySlotsWithinIt)
{
    programState().Settings.mitvbew = true;
    const std::size_t k = f.klasse("5a");
    const std::size_t u = f.unit(f.teacher("T"), k, f.subject("M"), 3);
    f.plan().Faecher[f.plan().Einheiten[u]->Fach]->Fachflags = 2; // a subject whose spread counts
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, f.slot(1, 1), 1));
    placementServices().PoolBewertungsgrenze = 0;
    build(2, {u}, {});
    const TUeRec& strict = *pool.UnitRecord(u);
    const std::size_t strictCount = CountSlotSetMembers(strict.Moeglich, 1, 144);
    for (std::size_t s = 1; s <= f.plan().SlotZahl; ++s) {
        if (!strict.IsSlotPossible(s))
            continue;
        EXPECT_EQ(strict.Bew[s].Wert[bew::Verteilung], 0) << s;
    }
    ASSERT_TRUE(pool.ClosePool());
    placementServices().PoolBewertungsgrenze = -6;
    build(2, {u}, {});
    EXPECT_GE(CountSlotSetMembers(pool.UnitRecord(u)->Moeglich, 1, 144), strictCount);
}

TEST_F(RecordTest, UnitPoolProposesTheMostUrgentUnitAtItsBestSlot)
{
    const std::size_t k = f.klasse("5a");
    const std::size_t easy = f.unit(f.teacher("T1"), k, f.subject("M"), 1);
    const std::size_t tight = f.unit(f.teacher("T2"), k, f.subject("D"), 2);
    // T2 may teach on Monday and Tuesday mornings only: 2 possible hours for 2 open ones.
    for (std::size_t s = 1; s <= f.plan().SlotZahl; ++s)
        if (f.plan().SlotTag[s] > 2 || s > f.plan().MorgenSlotZahl)
            f.plan().Lehrer[f.plan().Einheiten[tight]->Lehrer]->Plan[s] = -1;
    build(2, {easy, tight}, {});
    EXPECT_EQ(pool.UrgentList()[1], tight);
    EXPECT_EQ(pool.UrgentList()[2], easy);
    std::uint16_t klasse = 0, unit = 0;
    std::uint8_t slot = 0;
    ASSERT_TRUE(pool.SelectNextPlacement(klasse, unit, 1, slot));
    EXPECT_EQ(unit, tight);
    EXPECT_EQ(slot, pool.UnitRecord(tight)->Kandidaten[1].Slot);
    EXPECT_EQ(pool.ProposedUnit(), tight);
    const std::size_t candidates = pool.UnitRecord(tight)->Kandidatenzahl;
    EXPECT_TRUE(pool.SelectNextPlacement(klasse, unit, candidates, slot));
    EXPECT_FALSE(pool.SelectNextPlacement(klasse, unit, candidates + 1, slot));
    // Two open hours on two days, each with one compulsory hour.
    EXPECT_EQ(pool.UnitRecord(tight)->Pflicht[1], 1);
    EXPECT_EQ(pool.UnitRecord(tight)->Pflicht[3], 0);
}

TEST_F(RecordTest, ClassRecordVariants)
{
    struct Case {
        const char* name;
        std::uint16_t target;
        std::uint16_t flags;
        std::size_t compulsory; // compulsory slots
        std::size_t edges;      // members of the edge set
        int surplus;
        int budget;
    };
    // Two days of three morning periods, period 3 the edge period; three units of two hours.
    const std::vector<Case> cases = {
        {"free slots equal the hours: all compulsory, no edge", 6, 0, 6, 0, 0, 0},
        {"one to spare: periods 1-2 compulsory, the edges stay", 5, 0, 4, 2, 1, 1},
        {"gaps allowed in the morning: nothing compulsory, budget = hours - free afternoons", 5, 0x200, 0, 2, 0, 5},
    };
    for (const Case& c : cases) {
        testing_support::CoupledPlan g;
        tdaten2& p = g.plan();
        UseSmallWeek(p, 2, 3);
        const std::size_t k = g.klasse("5a");
        std::vector<std::size_t> units;
        for (const char* t : {"T1", "T2", "T3"})
            units.push_back(g.unit(g.teacher(t), k, g.subject(t), 2));
        p.LeiteinheitenZahl = p.EinheitenZahl;
        p.Klassen[k]->Zieldeputat = c.target;
        p.Klassen[k]->Klassenflags = c.flags;
        programState().Kernstundengrenze = 3;
        TAuswahlMenge set;
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        TAuswahlMenge classes;
        IncludeSetMember(k, classes);
        bool problems = false;
        Tpool local;
        ASSERT_TRUE(local.BuildPool(p, set, problems, 0, 0, classes, AutomaticRulesOf(programState()))) << c.name;
        const TKlRec& r = *local.ClassRecord(k);
        EXPECT_EQ(CountSlotSetMembers(r.Pflichtmenge, 1, 6), c.compulsory) << c.name;
        EXPECT_EQ(CountSlotSetMembers(r.Rand, 1, 6), c.edges) << c.name;
        EXPECT_EQ(r.Ueberschuss, c.surplus) << c.name;
        EXPECT_EQ(r.Randbudget, c.budget) << c.name;
        local.ClosePool();
    }
}

TEST_F(RecordTest, LunchWindowRunsFromTheEarliestStartToTheLatestPlusTheLongestBreak)
{
    // Default week: the morning ends after period 6, so the break may begin at 6 or 7.
    const std::size_t k = f.klasse("5a");
    f.plan().Klassen[k]->MittagspauseMax = 0;
    testing_support::ScriptedDialogs dialogs; // a class without units cannot be filled
    dialogs.answer(platform::Button::Ok, "Probleme beim Setzen");
    build(0, {}, {k});
    const TKlRec& r = *pool.ClassRecord(k);
    for (int day = 1; day <= 5; ++day) {
        EXPECT_FALSE(IsSetMember(f.slot(day, 5), r.Mittagsfenster)) << day;
        EXPECT_TRUE(IsSetMember(f.slot(day, 6), r.Mittagsfenster)) << day;
        EXPECT_TRUE(IsSetMember(f.slot(day, 7), r.Mittagsfenster)) << day;
        EXPECT_FALSE(IsSetMember(f.slot(day, 8), r.Mittagsfenster)) << day;
    }
    f.plan().Klassen[k]->MittagspauseMax = 1;
    pool.ClassRecord(k)->ComputeLunchWindow();
    EXPECT_TRUE(IsSetMember(f.slot(2, 8), r.Mittagsfenster));
}

TEST_F(RecordTest, SameDayConditionReservesTheDayOfThePlacedPartner)
{
    // German and maths of 5a must fall on the same day; German is placed on Wednesday.
    tdaten2& p = f.plan();
    const std::size_t k = f.klasse("5a");
    const std::size_t german = f.unit(f.teacher("T1"), k, f.subject("D"), 2);
    const std::size_t maths = f.unit(f.teacher("T2"), k, f.subject("M"), 2);
    ASSERT_TRUE(AllocCondition(p, 1));
    p.BedingungenZahl = 1;
    TBedingung& condition = *p.Bedingungen[1];
    condition.Art = 4;
    condition.Gewicht = 5;
    condition.Einheiten[1] = static_cast<std::uint16_t>(german);
    condition.Einheiten[2] = static_cast<std::uint16_t>(maths);
    p.Einheiten[german]->Bedingung = 1;
    p.Einheiten[maths]->Bedingung = 1;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, german, f.slot(3, 2), 1));
    build(2, {german, maths}, {});
    pool.RecalculatePossibilities();
    const TUeRec& m = *pool.UnitRecord(maths);
    EXPECT_EQ(m.Tagesreservierung[3], 1);
    EXPECT_EQ(m.Pflicht[3], 1);
    EXPECT_EQ(m.Tagesreservierung[2], 0);
    // German itself has a lesson that day and gets no reservation.
    EXPECT_EQ(pool.UnitRecord(german)->Tagesreservierung[3], 0);
}

TEST_F(RecordTest, OnlySlotOfADayIsForcedWhenTheHoursAreTight)
{
    // Two hours, at most one a day; the teacher is free only on Monday 1 and Tuesday 1-2.
    const std::size_t k = f.klasse("5a");
    const std::size_t u = f.unit(f.teacher("T"), k, f.subject("M"), 2);
    TLehrer& t = *f.plan().Lehrer[f.plan().Einheiten[u]->Lehrer];
    for (std::size_t s = 1; s <= f.plan().SlotZahl; ++s)
        t.Plan[s] = -1;
    for (std::size_t s : {f.slot(1, 1), f.slot(2, 1), f.slot(2, 2)})
        t.Plan[s] = 0;
    build(2, {u}, {});
    const TUeRec& r = *pool.UnitRecord(u);
    EXPECT_EQ(r.MoeglicheStunden, 2);
    EXPECT_EQ(r.Pflicht[1], 1);
    EXPECT_EQ(r.Pflicht[2], 1);
    EXPECT_EQ(r.Pflicht[3], 0);
    EXPECT_TRUE(IsSetMember(f.slot(1, 1), r.Zwang));
    EXPECT_FALSE(IsSetMember(f.slot(2, 1), r.Zwang));
    EXPECT_EQ(CountSlotSetMembers(r.Zwang, 1, 144), 1u);
}

TEST_F(RecordTest, SlotCoveredOnlyByAnEarlierBlockIsNotForcedItself)
{
    // One day of three periods, all to be filled: A (one hour) may go to 1 or 2, the double
    // block B only to 2-3. Slot 1 has A alone and is forced; slot 3 can only be covered by B
    // started at 2, so B ends up first at slot 2 and slot 3 itself is never forced.
    tdaten2& p = f.plan();
    UseSmallWeek(p, 1, 3);
    const std::size_t k = f.klasse("5a");
    const std::size_t a = f.unit(f.teacher("TA"), k, f.subject("D"), 1);
    const std::size_t b = f.unit(f.teacher("TB"), k, f.subject("M"), 2);
    p.Einheiten[b]->Blockgroesse = 2;
    p.Einheiten[b]->MaxProTag = 2;
    p.Lehrer[p.Einheiten[a]->Lehrer]->Plan[3] = -1;
    p.Lehrer[p.Einheiten[b]->Lehrer]->Plan[1] = -1;
    p.Klassen[k]->Zieldeputat = 3;
    build(0, {a, b}, {k});
    const TKlRec& r = *pool.ClassRecord(k);
    ASSERT_FALSE(pool.UnitRecord(b)->IsSlotPossible(3));
    EXPECT_EQ(r.Anzahl[3], 0);
    EXPECT_EQ(r.Blockanzahl[3], 1);
    EXPECT_TRUE(IsSetMember(1, r.Zwang));
    EXPECT_FALSE(IsSetMember(3, r.Zwang));
    EXPECT_EQ(r.GetPossibleUnitAt(2, 1), b);
    EXPECT_EQ(r.Probleme.Anzahl, 0);
}

TEST_F(RecordTest, ThePlanViewsSeeTheClassRecordsPossibleUnitsAndThePooledUnits)
{
    // The info list of the main plan window asks through the views' interface: what it is told
    // must be the class record's own list at each slot, and the list of pool units the pooled set.
    tdaten2& p = f.plan();
    UseSmallWeek(p, 1, 3);
    const std::size_t k = f.klasse("5a");
    const std::size_t a = f.unit(f.teacher("TA"), k, f.subject("D"), 1);
    const std::size_t b = f.unit(f.teacher("TB"), k, f.subject("M"), 2);
    p.Einheiten[b]->Blockgroesse = 2;
    p.Einheiten[b]->MaxProTag = 2;
    p.Lehrer[p.Einheiten[a]->Lehrer]->Plan[3] = -1;
    p.Lehrer[p.Einheiten[b]->Lehrer]->Plan[1] = -1;
    p.Klassen[k]->Zieldeputat = 3;
    build(0, {a, b}, {k});
    const TKlRec& r = *pool.ClassRecord(k);
    const PlanGridPool& view = pool;
    EXPECT_TRUE(view.HasClassRecord(static_cast<int>(k)));
    EXPECT_FALSE(view.HasClassRecord(0));
    EXPECT_EQ(view.PossibleUnitCount(static_cast<int>(k), 1), 1);
    EXPECT_EQ(view.PossibleUnitAt(static_cast<int>(k), 1, 1), static_cast<int>(a));
    EXPECT_EQ(view.PossibleUnitAt(static_cast<int>(k), 2, 1), static_cast<int>(b));
    for (int slot = 1; slot <= 3; ++slot) {
        const std::size_t s = static_cast<std::size_t>(slot);
        ASSERT_EQ(view.PossibleUnitCount(static_cast<int>(k), slot), r.Anzahl[s]) << slot;
        for (int i = 1; i <= r.Anzahl[s] + 1; ++i)
            EXPECT_EQ(view.PossibleUnitAt(static_cast<int>(k), slot, i), r.GetPossibleUnitAt(s, static_cast<std::size_t>(i)));
    }
    EXPECT_EQ(view.PossibleUnitAt(static_cast<int>(k), 1, 0), 0);
    EXPECT_TRUE(IsSetMember(a, view.Units()));
    EXPECT_TRUE(IsSetMember(b, view.Units()));
}
