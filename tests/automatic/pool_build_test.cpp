// Building, querying and closing a pool, and keeping it current after a change.

#include "pool_fixture.h"

#include "placement/placement_services.h"

#include "support/scripted_dialogs.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/entity_texts.h"
#include "plandata/week_grid.h"

#include <set>

using namespace korva;
using namespace pool_testing;

namespace {

// The base units whose ring reaches the class, as a class pool takes them.
TAuswahlMenge unitsOfClass(const tdaten2& plan, std::size_t klasse)
{
    TAuswahlMenge set;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (DoesRingContainClass(plan, klasse, u))
            IncludeSetMember(u, set);
    return set;
}

// Two classes 5a and 5b on a week of five days with two morning periods (slots 1-10, Monday
// 1 and 2 first): religion coupled across both (K in 5a, Ev in 5b), German of 5a and maths of
// 5b alone. Both classes may have gaps in the morning, so that 6 hours in 10 slots are no
// problem of the pool.
class TwoClassPlan : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        tdaten2& p = f.plan();
        UseSmallWeek(p, 5, 2);
        k5a = f.klasse("5a");
        k5b = f.klasse("5b");
        p.Klassen[k5a]->Klassenflags = 0x200;
        p.Klassen[k5b]->Klassenflags = 0x200;
        const std::size_t rk = f.unit(f.teacher("R1"), k5a, f.subject("K"), 2);
        d5a = f.unit(f.teacher("D1"), k5a, f.subject("D"), 4);
        m5b = f.unit(f.teacher("M1"), k5b, f.subject("M"), 4);
        const std::size_t rev = f.unit(f.teacher("R2"), k5b, f.subject("Ev"), 2);
        f.couple({rk, rev});
        ReorderUnitsByCoupling(p);
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            if (p.Einheiten[u]->Kopplung != 0)
                religion = u;
        second = p.Einheiten[religion]->Ringnachfolger;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u) {
            if (p.Einheiten[u]->Fach == p.Einheiten[d5a]->Fach && p.Einheiten[u]->Kopplung == 0)
                d5a = u;
        }
        RecountAllHours(p);
        p.Klassen[k5a]->Zieldeputat = 6;
        p.Klassen[k5b]->Zieldeputat = 6;
        programState().PoolSetzTests = SetzTest::Klassen | SetzTest::Lehrer;
        programState().Settings.mitlbew = false;
        programState().Settings.mitvbew = false;
    }

    bool build(std::uint8_t kind, const TAuswahlMenge& units, const TAuswahlMenge& classes, std::uint16_t options = 0)
    {
        bool problems = false;
        return pool.BuildPool(f.plan(), units, problems, options, kind, classes, AutomaticRulesOf(programState()));
    }

    testing_support::CoupledPlan f;
    std::size_t k5a = 0, k5b = 0, d5a = 0, m5b = 0, religion = 0, second = 0;
};

} // namespace

TEST_F(PoolTest, ExampleSchoolPoolOffersExactlyTheSlotsOfTheSlotTest)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    // Class 5a loses its lessons; every class gets its weekly hours as target.
    const std::size_t k = 1;
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        if (const std::int16_t entry = p.Klassen[k]->Plan[s]; entry > 0)
            RemoveUnitFromSlot(p, static_cast<std::size_t>(entry), s);
    RecountAllHours(p);
    for (std::size_t c = 1; c <= p.KlassenZahl; ++c)
        p.Klassen[c]->Zieldeputat = p.Klassen[c]->Deputatstunden;
    programState().Settings.mitlbew = false; // no rating threshold: the slot test alone decides
    programState().Settings.mitvbew = false;
    // Every lesson of 5a has a legal place in the example school: the build reports nothing.
    testing_support::ScriptedDialogs dialogs;
    bool problems = false;
    ASSERT_TRUE(pool.BuildPool(p, unitsOfClass(p, k), problems, 0, 0, setOf({k}), AutomaticRulesOf(programState())));
    EXPECT_FALSE(problems);
    ASSERT_TRUE(programState().PoolAktiv);
    ASSERT_GT(pool.UnitRecordCount(), 5u);
    std::size_t checked = 0;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u) {
        const TUeRec* r = pool.UnitRecord(u);
        if (!r || r->OffeneStunden <= 0)
            continue;
        ++checked;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const std::size_t d = p.SlotTag[s];
            // Afternoons only while every class and teacher of the ring may take one more.
            const bool expected = CanPlaceUnitAtSlot(p, programState().PoolSetzTests, static_cast<std::int32_t>(u),
                                                     static_cast<std::uint8_t>(s), programState().Settings) &&
                                  (s <= p.MorgenSlotZahl || RingMayUseAfternoon(p, u, d));
            EXPECT_EQ(r->IsSlotPossible(s), expected) << "unit " << u << ", slot " << s;
            EXPECT_EQ(IsSetMember(s, r->Moeglich), expected) << "unit " << u << ", slot " << s;
        }
    }
    EXPECT_GT(checked, 5u);
    // The class record offers a free slot only units that may start there.
    const TKlRec& record = *pool.ClassRecord(k);
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        for (std::size_t i = 1; i <= record.Anzahl[s]; ++i)
            EXPECT_TRUE(pool.UnitRecord(record.GetPossibleUnitAt(s, i))->IsSlotPossible(s));
    EXPECT_TRUE(pool.ClosePool()); // before the plan goes
}

TEST_F(TwoClassPlan, EmptyUnitSetStillOpensAPool)
{
    ASSERT_TRUE(build(0, TAuswahlMenge{}, TAuswahlMenge{}));
    EXPECT_TRUE(programState().PoolAktiv);
    EXPECT_EQ(pool.UnitRecordCount(), 0u);
    EXPECT_EQ(pool.ProposedUnit(), 0);
}

TEST_F(TwoClassPlan, IgnoredUnitGetsNoRecordAndNoMark)
{
    f.plan().Einheiten[d5a]->PoolIgnorieren = 1;
    ASSERT_TRUE(build(2, unitsOfClass(f.plan(), k5a), TAuswahlMenge{}));
    EXPECT_NE(pool.UnitRecord(religion), nullptr);
    EXPECT_EQ(pool.UnitRecord(d5a), nullptr);
    EXPECT_FALSE(IsSetMember(d5a, pool.ChosenUnits()));
    EXPECT_EQ(f.plan().Einheiten[d5a]->Poolstatus, 0);
}

TEST_F(TwoClassPlan, CouplingRingSharesItsMarksAndOnlyTheLeadHasARecord)
{
    ASSERT_TRUE(build(1, setOf({religion}), TAuswahlMenge{}));
    const tdaten2& p = f.plan();
    EXPECT_EQ(p.Einheiten[religion]->Poolstatus, p.Einheiten[second]->Poolstatus);
    EXPECT_EQ(p.Einheiten[religion]->Poolstatus & 3, 3);
    EXPECT_NE(pool.UnitRecord(religion), nullptr);
    EXPECT_TRUE(pool.IsUnitInPool(static_cast<int>(religion), 2));
    EXPECT_FALSE(pool.IsUnitInPool(static_cast<int>(second), 2));
    EXPECT_TRUE(pool.IsUnitInPoolViaCoupling(static_cast<int>(second), 2));
    // Without option bit 1 a unit pool keeps no class records.
    EXPECT_EQ(pool.ClassRecordCount(), 0u);
    EXPECT_FALSE(pool.IsClassInPool(k5a, 0));
    // The grids' query answers for the lead unit.
    EXPECT_TRUE(pool.IsSlotAllowedForPoolUnit(static_cast<int>(second), 1));
}

TEST_F(TwoClassPlan, DependentUnitsAndClassesComeWithTheOptions)
{
    ASSERT_TRUE(build(1, setOf({d5a}), TAuswahlMenge{}, kPoolOptionDependentUnits | kPoolOptionDependentClasses));
    // Religion shares class 5a with German: dependent (mark 4); maths of 5b shares nothing.
    EXPECT_NE(pool.UnitRecord(religion), nullptr);
    EXPECT_EQ(pool.UnitRecord(religion)->Poolmarke, 4);
    EXPECT_TRUE(pool.IsUnitInPool(static_cast<int>(religion), 4));
    EXPECT_EQ(pool.UnitRecord(m5b), nullptr);
    // German (4) and religion (2) fill 5a's 6 weekly hours: its class record is taken in.
    EXPECT_EQ(pool.HoursAfterPool(k5a), 6);
    EXPECT_TRUE(pool.IsClassInPool(k5a, 8));
    EXPECT_FALSE(pool.IsClassInPool(k5a, 2));
}

TEST_F(TwoClassPlan, DailyEdgeCapFollowsTheMorningSlotsToSpare)
{
    tdaten2& p = f.plan();
    ASSERT_EQ(p.MorgenSlotZahl, 10);
    struct Case {
        std::uint16_t weeklyHours;
        int cap;
    };
    for (const Case c : {Case{10, 2}, Case{12, 2}, Case{9, 1}, Case{5, 2}}) {
        p.Klassen[k5a]->Wochenstunden = c.weeklyHours;
        ASSERT_TRUE(build(0, unitsOfClass(p, k5a), setOf({k5a})));
        EXPECT_EQ(pool.ClassRecord(k5a)->RandProTag, c.cap) << c.weeklyHours;
        ASSERT_TRUE(pool.ClosePool());
    }
}

TEST_F(TwoClassPlan, ClosingFreesFreePeriodMarksAndClearsEveryMark)
{
    tdaten2& p = f.plan();
    ASSERT_TRUE(build(0, unitsOfClass(p, k5a), setOf({k5a})));
    p.Klassen[k5a]->Plan[3] = -2;
    pool.Automatikzustand = 1;
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Zuerst die Automatik beenden");
    EXPECT_FALSE(pool.ClosePool());
    EXPECT_TRUE(programState().PoolAktiv);
    pool.Automatikzustand = 0;
    ASSERT_TRUE(pool.ClosePool());
    EXPECT_FALSE(programState().PoolAktiv);
    EXPECT_EQ(p.Klassen[k5a]->Plan[3], 0);
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        EXPECT_EQ(p.Einheiten[u]->Poolstatus, 0) << u;
    EXPECT_EQ(pool.UnitRecord(d5a), nullptr);
}

TEST_F(TwoClassPlan, ConfirmDiscardPoolAsksOnlyWhenAPoolIsOpen)
{
    automaticServices().Pool = &pool;
    EXPECT_TRUE(ConfirmDiscardPool());
    ASSERT_TRUE(build(0, unitsOfClass(f.plan(), k5a), setOf({k5a})));
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Cancel, "Es existiert bereits ein Pool aus Einheiten!");
    EXPECT_FALSE(ConfirmDiscardPool());
    EXPECT_TRUE(programState().PoolAktiv);
    dialogs.answer(platform::Button::Yes, "Soll dieser gel\xF6scht werden?");
    EXPECT_TRUE(ConfirmDiscardPool());
    EXPECT_FALSE(programState().PoolAktiv);
    automaticServices().Pool = nullptr;
}

TEST_F(TwoClassPlan, PartitionsOfTwoClassesWithAJoiningCoupling)
{
    tdaten2& p = f.plan();
    TAuswahlMenge units = unitsOfClass(p, k5a);
    UniteSets(units, unitsOfClass(p, k5b), units);
    ASSERT_TRUE(build(0, units, setOf({k5a, k5b})));
    ASSERT_EQ(pool.ChosenClassCount(), 2u);
    // Groups: religion reaches both classes (sorted first), German only 5a, maths only 5b.
    ASSERT_EQ(pool.ClassGroupCount(), 3u);
    EXPECT_EQ(pool.ClassGroup(1).Klassenzahl, 2);
    EXPECT_TRUE(IsSetMember(religion, pool.ClassGroup(1).Einheiten));
    // Partitions: the joint group alone, and the two single-class groups together.
    ASSERT_EQ(pool.PartitionCount(), 2u);
    EXPECT_TRUE(IsSetMember(religion, pool.Partition(1).Einheiten));
    EXPECT_FALSE(IsSetMember(d5a, pool.Partition(1).Einheiten));
    EXPECT_TRUE(IsSetMember(d5a, pool.Partition(2).Einheiten));
    EXPECT_TRUE(IsSetMember(m5b, pool.Partition(2).Einheiten));
    EXPECT_EQ(pool.Partition(1).MinStunden, 2);
    // Religion placed at slot 1: only the joint partition is left there, so German may not go
    // to slot 1 any more, but still to slot 2.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, religion, 1, 1));
    pool.RecalculatePossibilities();
    EXPECT_FALSE(IsSetMember(2, pool.SlotPartitions(1)));
    EXPECT_FALSE(pool.UnitRecord(d5a)->IsSlotPossible(1));
    EXPECT_TRUE(pool.UnitRecord(d5a)->IsSlotPossible(2));
    // The analysis of German at slot 1 names the reason no single test gives.
    EXPECT_TRUE(pool.IsCombinatorialProblem(static_cast<int>(d5a), 1));
    EXPECT_FALSE(pool.IsCombinatorialProblem(static_cast<int>(d5a), 2));
}

// The records offer slots by the rules the pool was built with: a pupil shared by German of
// 5a and maths of 5b keeps German off maths's slot only where those rules test pupils,
// whatever the program's settings say before or after the build.
TEST_F(TwoClassPlan, RecordsTestPupilCollisionsByThePoolsRules)
{
    tdaten2& p = f.plan();
    ASSERT_NE(p.Schueler.append(p.SchuelerZahl), nullptr);
    for (std::size_t u : {d5a, m5b}) {
        TPersonenliste* list = p.Personenlisten.append(p.PersonenlistenZahl);
        ASSERT_NE(list, nullptr);
        list->Art = 1;
        IncludeSetMember(1, list->Menge);
        p.Einheiten[u]->Schuelerliste = static_cast<std::uint16_t>(p.PersonenlistenZahl);
    }
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, m5b, 1, 1));
    for (const bool tested : {true, false}) {
        SCOPED_TRACE(tested ? "the rules test pupils" : "the rules do not test pupils");
        AutomaticRules rules = AutomaticRulesOf(programState());
        rules.Schuelerkoll = tested;
        programState().Settings.Schuelerkoll = !tested;
        bool problems = false;
        ASSERT_TRUE(pool.BuildPool(p, unitsOfClass(p, k5a), problems, 0, 0, setOf({k5a}), rules));
        ASSERT_NE(pool.UnitRecord(d5a), nullptr);
        EXPECT_EQ(pool.UnitRecord(d5a)->IsSlotPossible(1), !tested);
        EXPECT_TRUE(pool.UnitRecord(d5a)->IsSlotPossible(2));
        programState().Settings.Schuelerkoll = tested;
        pool.RecalculatePossibilities();
        EXPECT_EQ(pool.UnitRecord(d5a)->IsSlotPossible(1), !tested) << "after the settings changed";
        ASSERT_TRUE(pool.ClosePool());
    }
}

TEST_F(TwoClassPlan, OneChosenClassHasNoPartitions)
{
    ASSERT_TRUE(build(0, unitsOfClass(f.plan(), k5a), setOf({k5a})));
    EXPECT_EQ(pool.PartitionCount(), 0u);
    EXPECT_TRUE(pool.IsSlotAllowedByPartitions(d5a, 1));
    EXPECT_FALSE(pool.IsCombinatorialProblem(static_cast<int>(d5a), 1));
}

TEST_F(TwoClassPlan, RemovalThroughThePlacingLayerReachesThePool)
{
    tdaten2& p = f.plan();
    ASSERT_TRUE(build(0, unitsOfClass(p, k5a), setOf({k5a})));
    InstallPoolEngine(&pool);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, d5a, 7, 1));
    pool.RecalculatePossibilities();
    EXPECT_EQ(pool.UnitRecord(d5a)->OffeneStunden, 3);
    EXPECT_FALSE(pool.UnitRecord(d5a)->IsSlotPossible(7));
    RemoveUnitFromSlot(p, d5a, 7);
    ASSERT_NE(placementServices().poolNotePlanChange, nullptr);
    placementServices().poolNotePlanChange(p, d5a, 7);
    EXPECT_EQ(pool.UnitRecord(d5a)->OffeneStunden, 4);
    EXPECT_TRUE(pool.UnitRecord(d5a)->IsSlotPossible(7));
    ASSERT_NE(placementServices().reportPoolProblem, nullptr);
    placementServices().reportPoolProblem(p, 18, 1);
    ASSERT_EQ(pool.CurrentProblems().Anzahl, 1);
    EXPECT_EQ(pool.CurrentProblems().Eintraege[1].Art, 18);
    EXPECT_EQ(pool.CurrentProblems().Eintraege[1].Ort, 1);
    InstallPoolEngine(nullptr);
    EXPECT_EQ(placementServices().poolNotePlanChange, nullptr);
    EXPECT_EQ(placementServices().reportPoolProblem, nullptr);
}

TEST_F(TwoClassPlan, ChangeWhileNoPoolIsOpenIsIgnored)
{
    bool problems = true;
    pool.NotePlanChange(d5a, 0, 1, problems, false, 0, 1);
    EXPECT_FALSE(problems);
    EXPECT_EQ(pool.UnitRecord(d5a), nullptr);
}

TEST_F(TwoClassPlan, ListOfPossibleUnitsKeepsTheLastAtTheLimit)
{
    tdaten2& p = f.plan();
    const std::size_t t = f.teacher("X");
    std::vector<std::size_t> units;
    for (int i = 0; i < 5; ++i)
        units.push_back(f.unit(t, k5a, f.subject("S" + std::to_string(i)), 1));
    ReorderUnitsByCoupling(p);
    automaticServices().Pool = &pool; // no pool open: the slot test decides
    std::vector<std::uint16_t> list;
    std::size_t extra = 9;
    ListPossibleUnitsAtSlot(p, 2, t, 3, list, extra, false, 1);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(extra, 0u);
    std::vector<std::size_t> ofTeacher;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        if (p.Einheiten[u]->Lehrer == t)
            ofTeacher.push_back(u);
    ASSERT_EQ(ofTeacher.size(), 5u);
    EXPECT_EQ(list[3], ofTeacher[4]);
    automaticServices().Pool = nullptr;
}

TEST(PoolProblems, TextsOfTheProblemKinds)
{
    testing_support::CoupledPlan f;
    tdaten2& p = f.plan();
    const std::size_t k = f.klasse("7b");
    const std::size_t u = f.unit(f.teacher("Mei"), k, f.subject("M"), 3);
    const std::string unit = FormatUnitText(p, static_cast<int>(u));
    struct Case {
        TPoolProblem entry;
        std::string text;
    };
    // The engine's own text first, then what the planner can change.
    const std::vector<Case> cases = {
        {{1, static_cast<std::uint16_t>(u), 0, 3, 1, 0},
         "Zu wenig Setzm\xF6gl. f\xFCr " + unit + " : nur 1 statt 3. Sperrzeiten von Klasse, Lehrer oder Raum lockern "
         "oder die Stundenzahl der Einheit verringern."},
        {{12, 0, static_cast<std::uint16_t>(k), 2, 3, 5},
         "7b : Zu wenig M\xF6glichkeiten (Einheiten) f\xFCr Di : nur 3 statt 5. Sperrzeiten der Klasse oder der Lehrer "
         "an diesem Tag lockern."},
        {{13, 0, static_cast<std::uint16_t>(k), 1, 0, 0},
         "7b : Keine Einheit f\xFCr Mo1 gefunden. Die Stunde f\xFCr die Klasse sperren oder die Sperrzeiten der Lehrer "
         "lockern."},
        // The edge count comes first ("nur"), the hours that stay free second.
        {{14, 0, static_cast<std::uint16_t>(k), 3, 1, 0},
         "7b : Zu wenig Randstundenmgl. : nur 1 statt 3. Das Zieldeputat der Klasse (" +
             std::to_string(p.Klassen[k]->Zieldeputat) + ") oder ihre erlaubten Stunden (Sperren, L\xFC" "cken) \xE4ndern."},
        {{15, 0, static_cast<std::uint16_t>(k), 1, 0, 0},
         "7b : Keine Einheit f\xFCr Mo1 nach erzwungenen Setzungen. Erzwungene Setzungen zur\xFC" "cknehmen oder "
         "Sperrzeiten lockern."},
        {{16, 0, static_cast<std::uint16_t>(k), 0, 0, 1},
         "7b Randstundenproblem nach erzwungenen Setzungen: " + FormatSlotLabel(p, 1) +
             ". Erzwungene Setzungen zur\xFC" "cknehmen oder das Zieldeputat der Klasse \xE4ndern."},
        {{17, static_cast<std::uint16_t>(u), 0, 0, 0, 0},
         unit + " nach erzwungenen Setzungen nicht verplanbar. Erzwungene Setzungen zur\xFC" "cknehmen oder Sperrzeiten "
         "lockern."},
        {{19, 0, static_cast<std::uint16_t>(k), 1, 6, 4},
         "7b : Zu viele Pflichtstunden von Einheiten f\xFCr Mo :Pflichtstunden: 6 offen 4. Sperrzeiten der Klasse an "
         "diesem Tag lockern oder Pflichtstunden auf andere Tage legen."},
        {{20, 0, static_cast<std::uint16_t>(k), 3, 0, 0},
         "7b Mittagspause am Mittwoch nicht m\xF6glich! Die Mittagspause der Klasse oder ihre Sperrzeiten an diesem Tag "
         "\xE4ndern."},
        {{21, 0, static_cast<std::uint16_t>(k), 3, 0, 0},
         "7b Mittagspause am Mittwoch nach erzwungenen Setzungen nicht m\xF6glich! Erzwungene Setzungen zur\xFC" "cknehmen "
         "oder die Mittagspause der Klasse \xE4ndern."},
        {{22, static_cast<std::uint16_t>(u), 0, 0, 0, 0},
         unit + "  Bedingung zw. Einheiten nicht erf\xFCllbar. Die Bedingung der Einheit \xE4ndern oder aufheben."},
        {{99, 0, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPoolProblem(p, c.entry), c.text) << c.entry.Art;
}

TEST_F(TwoClassPlan, ProblemListHoldsThirtyButCountersStillRise)
{
    ASSERT_TRUE(build(0, unitsOfClass(f.plan(), k5a), setOf({k5a})));
    TPoolProblemListe<kCurrentPoolProblems> list;
    TKlRec& record = *pool.ClassRecord(k5a);
    const std::int32_t before = record.Konflikte[4];
    for (int i = 0; i < 31; ++i)
        pool.AddPoolProblemEntry(list, 13, 0, k5a, 4, 0, 0);
    EXPECT_EQ(list.Anzahl, 30);
    EXPECT_EQ(record.Konflikte[4], before + 31 * programState().Settings.Konfl_std);
    // Kind 12 names a day and raises every slot of it: Wednesday 1 and 2.
    const std::int32_t wednesday = record.Konflikte[f.slot(3, 2)];
    pool.AddPoolProblemEntry(list, 12, 0, k5a, 3, 0, 0);
    EXPECT_EQ(record.Konflikte[f.slot(3, 1)], programState().Settings.Konfl_tag);
    EXPECT_EQ(record.Konflikte[f.slot(3, 2)], wednesday + programState().Settings.Konfl_tag);
}

TEST_F(PoolTest, TooManyPartitionsLeaveTheSlotsFree)
{
    // Twelve classes, a coupling for every pair of them and a lesson of each class alone:
    // the ways to cover all twelve classes by disjoint groups run into the hundred thousands.
    testing_support::CoupledPlan f;
    tdaten2& p = f.plan();
    UseSmallWeek(p, 5, 3);
    std::vector<std::size_t> classes;
    for (int i = 0; i < 12; ++i)
        classes.push_back(f.klasse("K" + std::to_string(i)));
    const std::size_t subject = f.subject("F");
    for (std::size_t a = 0; a < classes.size(); ++a)
        for (std::size_t b = a + 1; b < classes.size(); ++b)
            f.couple({f.unit(f.teacher("A" + std::to_string(a) + "_" + std::to_string(b)), classes[a], subject, 1),
                      f.unit(f.teacher("B" + std::to_string(a) + "_" + std::to_string(b)), classes[b], subject, 1)});
    for (std::size_t k : classes)
        f.unit(f.teacher("E" + std::to_string(k)), k, subject, 1);
    ReorderUnitsByCoupling(p);
    TAuswahlMenge units;
    TAuswahlMenge chosen;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        IncludeSetMember(u, units);
    for (std::size_t k : classes) {
        IncludeSetMember(k, chosen);
        p.Klassen[k]->Zieldeputat = 12;
        p.Klassen[k]->Klassenflags = 0x200;
    }
    programState().PoolSetzTests = SetzTest::Klassen | SetzTest::Lehrer;
    programState().Settings.mitlbew = false;
    programState().Settings.mitvbew = false;
    bool problems = false;
    ASSERT_TRUE(pool.BuildPool(p, units, problems, 0, 0, chosen, AutomaticRulesOf(programState())));
    EXPECT_EQ(pool.ChosenClassCount(), 12u);
    EXPECT_EQ(pool.ClassGroupCount(), 66u + 12u);
    EXPECT_TRUE(pool.PartitionSearchCut());
    EXPECT_EQ(pool.PartitionCount(), 0u);
    // Without a complete list of partitions nothing is narrowed: every unit keeps every slot.
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        EXPECT_EQ(CountSlotSetMembers(pool.UnitRecord(u)->Moeglich, 1, 144), 15u) << u;
    EXPECT_TRUE(pool.ClosePool());
}

TEST_F(PoolTest, RatingsLeaveThePlanAsItWas)
{
    // With both ratings on, every possible slot of every unit was tried in the plan's own
    // cells: afterwards every plan cell and placed count is as before.
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    const std::size_t k = 3;
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        if (const std::int16_t entry = p.Klassen[k]->Plan[s]; entry > 0)
            RemoveUnitFromSlot(p, static_cast<std::size_t>(entry), s);
    RecountAllHours(p);
    p.Klassen[k]->Zieldeputat = p.Klassen[k]->Deputatstunden;
    auto before = testing_support::CopyOf(p);
    testing_support::ScriptedDialogs dialogs; // every lesson of the class has a legal place
    bool problems = false;
    ASSERT_TRUE(pool.BuildPool(p, unitsOfClass(p, k), problems, 0, 0, setOf({k}), AutomaticRulesOf(programState())));
    ASSERT_GT(pool.UnitRecordCount(), 5u);
    bool rated = false;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && !rated; ++u)
        if (const TUeRec* r = pool.UnitRecord(u))
            for (std::size_t s = 1; s <= p.SlotZahl && !rated; ++s)
                rated = r->Bew[s].Wert[bew::Gesamt] != 0;
    EXPECT_TRUE(rated);
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        EXPECT_EQ(p.Lehrer[t]->Plan, before->Lehrer[t]->Plan) << "teacher " << t;
    for (std::size_t c = 1; c <= p.KlassenZahl; ++c)
        EXPECT_EQ(p.Klassen[c]->Plan, before->Klassen[c]->Plan) << "class " << c;
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
        EXPECT_EQ(p.Einheiten[u]->Verplant, before->Einheiten[u]->Verplant) << "unit " << u;
    EXPECT_TRUE(pool.ClosePool());
}

TEST_F(TwoClassPlan, PlacingAPoolUnitByHandIsOneUndoableStep)
{
    tdaten2& p = f.plan();
    ASSERT_TRUE(build(0, unitsOfClass(p, k5a), setOf({k5a})));
    const std::int32_t p0 = programState().UndoPosition;
    ASSERT_TRUE(pool.IsSlotAllowedForPoolUnit(static_cast<int>(d5a), 3));
    EXPECT_TRUE(pool.PlaceAsStep(static_cast<int>(k5a), static_cast<int>(d5a), 3));
    EXPECT_EQ(p.Einheiten[d5a]->Verplant, 1);
    EXPECT_EQ(p.Klassen[k5a]->Plan[3], static_cast<std::int16_t>(d5a));
    // The records took the lesson in: one hour less open, slot 3 taken.
    EXPECT_EQ(pool.UnitRecord(d5a)->OffeneStunden, 3);
    EXPECT_FALSE(pool.UnitRecord(d5a)->IsSlotPossible(3));
    EXPECT_EQ(pool.ClassRecord(k5a)->Anzahl[3], 0);
    EXPECT_EQ(pool.ClassRecord(k5a)->ZuSetzen, 5);
    EXPECT_NE(programState().UndoPosition, p0);
    // Undo through the pool: the lesson goes and the records offer slot 3 again.
    pool.UndoStepAndRefresh(p, static_cast<std::uint16_t>(k5a));
    EXPECT_EQ(programState().UndoPosition, p0);
    EXPECT_EQ(p.Klassen[k5a]->Plan[3], 0);
    EXPECT_EQ(p.Einheiten[d5a]->Verplant, 0);
    EXPECT_EQ(pool.UnitRecord(d5a)->OffeneStunden, 4);
    EXPECT_TRUE(pool.UnitRecord(d5a)->IsSlotPossible(3));
    EXPECT_GT(pool.ClassRecord(k5a)->Anzahl[3], 0);
}
