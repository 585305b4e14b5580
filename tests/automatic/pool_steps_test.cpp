// Steps, backtracking, resets, forced placements and the automatic run of the pool engine.

#include "pool_fixture.h"

#include "automatic/automatic_run.h"
#include "plandata/form_messages.h"
#include "platform/form_registry.h"

#include "support/scripted_dialogs.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"

using namespace korva;
using namespace pool_testing;

namespace {

TAuswahlMenge openUnits(const tdaten2& plan)
{
    TAuswahlMenge set;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (plan.Einheiten[u]->Verplant < plan.Einheiten[u]->Wochenstunden && !IsPseudoUnit(plan, u))
            IncludeSetMember(u, set);
    return set;
}

// The example school as a plan that has a complete timetable: every unit wants the hours it
// has placed; then every lesson of class 5a is taken out again.
std::unique_ptr<tdaten2> SolvableExampleSchool()
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    // The generator also places doubles of units allowed one hour a day: their rules follow
    // what it placed.
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        TEinheit& e = *p.Einheiten[u];
        e.Wochenstunden = e.Verplant;
        e.MaxProTag = std::max<std::uint8_t>(e.MaxProTag, 2);
        e.MaxDoppelstunden = std::max<std::uint8_t>(e.MaxDoppelstunden, static_cast<std::uint8_t>(e.Verplant / 2));
    }
    programState().Settings.mitlbew = false;
    programState().Settings.mitvbew = false;
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        if (const std::int16_t entry = p.Klassen[1]->Plan[s]; entry > 0)
            RemoveUnitFromSlot(p, static_cast<std::size_t>(entry), s);
    RecountAllHours(p);
    // The generator placed the school by these tests alone; the pool's default rules (hours per
    // day, doubles) refuse some of its own lessons.
    programState().PoolSetzTests = SetzTest::Klassen | SetzTest::Lehrer | SetzTest::Raeume;
    return plan;
}

// What the records of an open pool say is possible, to compare with a full recalculation.
struct Possibilities {
    std::vector<TSlotSet> units;
    std::vector<std::vector<std::uint16_t>> classes;
    bool operator==(const Possibilities&) const = default;
};

Possibilities Snapshot(const Tpool& pool, const tdaten2& plan)
{
    Possibilities p;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        p.units.push_back(pool.UnitRecord(u) ? pool.UnitRecord(u)->Moeglich : TSlotSet{});
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        std::vector<std::uint16_t> lists;
        if (const TKlRec* r = pool.ClassRecord(k))
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                std::vector<std::uint16_t> at(r->Liste[s].begin() + 1, r->Liste[s].begin() + 1 + r->Anzahl[s]);
                std::sort(at.begin(), at.end());
                lists.insert(lists.end(), at.begin(), at.end());
                lists.push_back(0);
            }
        p.classes.push_back(lists);
    }
    return p;
}

} // namespace

TEST_F(SmallClass, ForcedPlacementFillsTheOnlySlotOfAUnit)
{
    ASSERT_TRUE(build(0));
    ASSERT_TRUE(IsSetMember(3, pool.UnitRecord(art)->Zwang));
    pool.Automatikzustand = automatik::Leerlauf; // forced placements are recorded for a run
    EXPECT_TRUE(pool.ApplyForcedPlacements());
    EXPECT_EQ(f.plan().Klassen[k]->Plan[3], static_cast<std::int16_t>(art));
    EXPECT_EQ(f.plan().Einheiten[art]->Verplant, 1);
    ASSERT_EQ(pool.CurrentStepForcedCount(), 1u);
    EXPECT_EQ(pool.CurrentStepForced(1).Einheit, art);
    EXPECT_EQ(pool.CurrentStepForced(1).Slot, 3);
    // The records follow: slot 3 is taken for the others.
    EXPECT_FALSE(pool.UnitRecord(d)->IsSlotPossible(3));
    pool.Automatikzustand = 0;
}

TEST_F(SmallClass, ThePoolProtocolListSeesTheForcedHourWithItsSlot)
{
    // The plan window's pool protocol lists the forced placements of the last step through the
    // views' interface.
    ASSERT_TRUE(build(0));
    pool.Automatikzustand = automatik::Leerlauf;
    ASSERT_TRUE(pool.ApplyForcedPlacements());
    const PlanGridPool& view = pool;
    const std::vector<PlanGridPool::Placing> placings = view.Placings();
    EXPECT_TRUE(std::any_of(placings.begin(), placings.end(), [&](const PlanGridPool::Placing& p) {
        return p.inUse && p.state == 2 && p.unit == static_cast<int>(art) && p.slot == 3;
    }));
    pool.Automatikzustand = 0;
}

TEST_F(SmallClass, RunPutsTheStartForcingsOnAStartLevelAndCompletesTheClass)
{
    ASSERT_TRUE(build(0));
    {
        TAutomatikLauf run(pool);
        run.StartRun(kErsterStart);
        EXPECT_EQ(run.State(), automatik::Komplett);
        ASSERT_GE(pool.StackDepth(), 2);
        const TStufe& start = pool.StackEntry(1);
        EXPECT_EQ(start.Einheit, 0);
        ASSERT_EQ(start.Zwangzahl, 1);
        EXPECT_EQ(start.Zwang[1].Einheit, art);
        EXPECT_EQ(pool.StartLevel(), 1);
        EXPECT_TRUE(pool.IsPoolComplete(static_cast<std::uint16_t>(k)));
    }
    EXPECT_EQ(pool.Automatikzustand, 0);
    EXPECT_EQ(f.plan().Einheiten[d]->Verplant, 4);
    EXPECT_EQ(f.plan().Einheiten[m]->Verplant, 4);
}

TEST_F(SmallClass, FullyPlacedClassPoolIsReportedCompleteAndAsksToClose)
{
    tdaten2& p = f.plan();
    std::size_t s = 1;
    for (std::size_t u : {d, m})
        for (int h = 0; h < 4; ++h, ++s)
            ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, u, s == 3 ? ++s : s, 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, art, 3, 1));
    RecountAllHours(p);
    ASSERT_TRUE(build(0));
    // The plans are drawn with the result before the message about it appears.
    struct RefreshRecorder : platform::Form {
        std::vector<std::string>* events = nullptr;
        void formMessage(platform::FormMessage& message) override
        {
            if (message.number == MsgPlaeneRefresh)
                events->push_back("refresh");
        }
    };
    std::vector<std::string> events;
    RefreshRecorder plans;
    plans.events = &events;
    testing_support::ScriptedDialogs dialogs;
    dialogs.otherwise(
        [&](const platform::Message& m) {
            events.push_back(m.text);
            return platform::Button::Ok;
        },
        {});
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "refresh");
    EXPECT_EQ(events[1], "Der Pool ist komplett verplant");
    EXPECT_EQ(run.State(), automatik::Komplett);
    EXPECT_TRUE(run.ClosePoolRequested());
    EXPECT_EQ(pool.StackDepth(), 0);
}

TEST_F(SmallClass, BacktrackOneLevelUndoesTwoAndPlacesTheLowerOnesNextSlot)
{
    ASSERT_TRUE(build(1));
    const TUeRec& r = *pool.UnitRecord(d);
    ASSERT_GE(r.Kandidatenzahl, 2);
    const int first = r.Kandidaten[1].Slot;
    const int second = r.Kandidaten[2].Slot;
    ASSERT_TRUE(pool.PlaceAsStep(static_cast<int>(k), static_cast<int>(d), first));
    const std::int32_t afterFirst = programState().UndoPosition;
    const int mSlot = pool.UnitRecord(m)->Kandidaten[1].Slot;
    ASSERT_TRUE(pool.PlaceAsStep(static_cast<int>(k), static_cast<int>(m), mSlot));
    ASSERT_EQ(pool.StackDepth(), 2);
    EXPECT_NE(programState().UndoPosition, afterFirst);
    EXPECT_TRUE(pool.Backtrack(-1));
    ASSERT_EQ(pool.StackDepth(), 1);
    EXPECT_EQ(pool.StackEntry(1).Einheit, static_cast<std::int32_t>(d));
    EXPECT_EQ(pool.StackEntry(1).Slot, second);
    EXPECT_EQ(f.plan().Einheiten[m]->Verplant, 0);
    EXPECT_EQ(f.plan().Einheiten[d]->Verplant, 1);
    EXPECT_EQ(f.plan().Klassen[k]->Plan[static_cast<std::size_t>(second)], static_cast<std::int16_t>(d));
    // The tried pair of the lower level is known in either order.
    EXPECT_FALSE(pool.IsSequenceEntryKnown(1, static_cast<std::uint16_t>(second), static_cast<std::int32_t>(m),
                                           static_cast<std::int32_t>(d), static_cast<std::uint16_t>(mSlot)));
}

TEST_F(SmallClass, AFullStackRefusesTheNextStepAndPlacesNothing)
{
    ASSERT_TRUE(build(1));
    for (std::size_t i = 0; i < kMaxStufen; ++i)
        ASSERT_TRUE(pool.PushStep(static_cast<std::uint16_t>(k), 0, 0, 0, 0, 0, programState().UndoPosition));
    EXPECT_FALSE(pool.PushStep(static_cast<std::uint16_t>(k), 0, 0, 0, 0, 0, programState().UndoPosition));
    const std::int32_t before = programState().UndoPosition;
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Weitere Schritte sind nicht m\xF6glich");
    EXPECT_FALSE(pool.PlaceAsStep(static_cast<int>(k), static_cast<int>(d), 1));
    EXPECT_EQ(programState().UndoPosition, before);
    EXPECT_EQ(f.plan().Einheiten[d]->Verplant, 0);
    EXPECT_EQ(pool.StackDepth(), kMaxStufen);
}

TEST_F(SmallClass, AnIncompleteRunNamesWhatIsLeftResetsThePoolAndItsBestStateComesBack)
{
    tdaten2& p = f.plan();
    ASSERT_TRUE(build(1));
    const std::int32_t poolStart = pool.PoolStartMark();
    // A step by hand before the automatic: the reset takes it back, the best state holds it.
    ASSERT_TRUE(pool.PlaceAsStep(static_cast<int>(k), static_cast<int>(d), 1));
    // Art now wants two hours but its teacher is free at one slot only: no run can complete.
    p.Einheiten[art]->Wochenstunden = 2;
    pool.RecalculatePossibilities();
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Es wurde keine komplette Verplanung gefunden.\r"
                                         "Zur Analyse k\xF6nnten Sie vor dem Start des automatischen\r"
                                         "Setzens das Protokoll aktivieren.\r");
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    EXPECT_EQ(run.State(), automatik::Leerlauf);
    const CompletionResult& result = run.LastCompletion();
    ASSERT_EQ(result.leftovers.size(), 1u);
    EXPECT_EQ(result.leftovers[0].unit, art);
    EXPECT_EQ(result.leftovers[0].hours, 1);
    EXPECT_NE(result.leftovers[0].reason.find("Sperrzeiten lockern"), std::string::npos) << result.leftovers[0].reason;
    // Back to the pool start, the hand step with the rest.
    EXPECT_EQ(programState().UndoPosition, poolStart);
    EXPECT_EQ(pool.StackDepth(), 0);
    EXPECT_EQ(p.Einheiten[d]->Verplant, 0);
    EXPECT_EQ(p.Einheiten[m]->Verplant, 0);
    EXPECT_EQ(p.Einheiten[art]->Verplant, 0);
    ASSERT_TRUE(run.ReplayListIsBestState());
    // The steps with the slots they had: the hand step first.
    ASSERT_EQ(pool.ReplayList.size(), 8u);
    EXPECT_EQ(pool.ReplayList[0], (TWiederholEintrag{1, static_cast<std::int32_t>(d)}));

    // "Liste verplanen" brings the best state back as it was, without searching again.
    run.RunReplayList();
    EXPECT_EQ(run.State(), automatik::Unterbrochen);
    EXPECT_EQ(p.Einheiten[d]->Verplant, 4);
    EXPECT_EQ(p.Einheiten[m]->Verplant, 4);
    EXPECT_EQ(p.Einheiten[art]->Verplant, 1);
    EXPECT_EQ(p.Klassen[k]->Plan[1], static_cast<std::int16_t>(d));
    EXPECT_EQ(run.Caption(), "Beste gefundene Verplanung: 1 offene Einheiten (1 Stunde)");

    // "Suche fortsetzen" ends by itself, says so and resets again; the best state still comes
    // back.
    run.SetSearchLimits(2, 0.5);
    dialogs.answer(platform::Button::Ok, "Es wurde keine komplette Verplanung gefunden.");
    run.Continue();
    EXPECT_EQ(run.State(), automatik::Leerlauf);
    EXPECT_EQ(p.Einheiten[d]->Verplant, 0);
    EXPECT_EQ(programState().UndoPosition, poolStart);
    ASSERT_TRUE(run.ReplayListIsBestState());
    run.RunReplayList();
    EXPECT_EQ(p.Einheiten[d]->Verplant + p.Einheiten[m]->Verplant + p.Einheiten[art]->Verplant, 9);
}

TEST_F(SmallClass, ALessonDraggedIntoAPossibleSlotOfAFullyPlacedUnitTakesThatSlotAway)
{
    // Maths wants one hour and has it at Monday 1; its record still lists the class's free
    // slots. German dragged from Monday 2 to Wednesday 1 must take Wednesday 1 from maths.
    tdaten2& p = f.plan();
    p.Einheiten[m]->Wochenstunden = 1;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, m, 1, 1));
    RecountAllHours(p);
    ASSERT_TRUE(build(0));
    ASSERT_NE(pool.UnitRecord(m), nullptr);
    ASSERT_TRUE(IsSetMember(5, pool.UnitRecord(m)->Moeglich));
    InstallPoolEngine(&pool);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, d, 2, 1));
    pool.NotePlanChange(0, static_cast<int>(d), 2, 0);
    RemoveUnitFromSlot(p, d, 2);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, d, 5, 1));
    pool.NotePlanChange(static_cast<int>(d), static_cast<int>(d), 5, 2);
    EXPECT_FALSE(IsSetMember(5, pool.UnitRecord(m)->Moeglich));
    const Possibilities incremental = Snapshot(pool, p);
    pool.RecalculatePossibilities();
    EXPECT_TRUE(incremental == Snapshot(pool, p));
    InstallPoolEngine(nullptr);
    EXPECT_TRUE(pool.ClosePool());
}

TEST_F(PoolTest, IncrementalUpdatesGiveWhatAFullRecalculationGives)
{
    auto plan = SolvableExampleSchool();
    tdaten2& p = *plan;
    bool problems = false;
    {
        // Every open lesson of 5a has a legal place: the build shows no problem.
        testing_support::ScriptedDialogs dialogs;
        ASSERT_TRUE(pool.BuildPool(p, openUnits(p), problems, 0, 2, TAuswahlMenge{}, AutomaticRulesOf(programState())));
        EXPECT_FALSE(problems);
    }
    InstallPoolEngine(&pool);
    const auto expectExact = [&](const char* change) {
        const Possibilities incremental = Snapshot(pool, p);
        pool.RecalculatePossibilities();
        EXPECT_TRUE(incremental == Snapshot(pool, p)) << change;
    };
    for (int i = 0; i < 4; ++i) {
        std::uint16_t u = 0;
        for (std::size_t j = 1; j <= 200 && u == 0; ++j)
            if (const TUeRec* c = pool.UnitRecord(pool.UrgentList()[j]); c && c->Kandidatenzahl >= 1)
                u = pool.UrgentList()[j];
        ASSERT_NE(u, 0);
        pool.PlaceAsStep(0, u, pool.UnitRecord(u)->Kandidaten[1].Slot);
        expectExact("step");
    }
    pool.UndoStepAndRefresh(p, 0);
    expectExact("undo");
    // A lesson taken out through the placing layer.
    const TStufe top = pool.StackEntry(pool.StackDepth());
    RemoveUnitFromSlot(p, static_cast<std::size_t>(top.Einheit), top.Slot);
    placementServices().poolNotePlanChange(p, static_cast<std::size_t>(top.Einheit), top.Slot);
    expectExact("removal");
    // A lesson dragged to another slot of its candidates.
    std::uint16_t v = 0;
    for (std::size_t i = 1; i <= 200 && v == 0; ++i)
        if (const TUeRec* c = pool.UnitRecord(pool.UrgentList()[i]); c && c->Kandidatenzahl >= 2 && c->BlockSize() == 1)
            v = pool.UrgentList()[i];
    ASSERT_NE(v, 0);
    const TUeRec& r = *pool.UnitRecord(v);
    ASSERT_GE(r.Kandidatenzahl, 2);
    const std::size_t from = static_cast<std::size_t>(r.Kandidaten[1].Slot);
    const std::size_t to = static_cast<std::size_t>(r.Kandidaten[2].Slot);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, v, from, 1));
    pool.NotePlanChange(0, static_cast<int>(v), static_cast<int>(from), 0);
    expectExact("placing by hand");
    RemoveUnitFromSlot(p, v, from);
    if (PlaceCouplingBlockWithUndo(p, v, to, 1)) {
        pool.ClearStepStack();
        pool.NotePlanChange(static_cast<int>(v), static_cast<int>(v), static_cast<int>(to), static_cast<int>(from));
        expectExact("drag");
    }
    InstallPoolEngine(nullptr);
    EXPECT_TRUE(pool.ClosePool());
}

namespace {

// The class plan of 5a as the run left it.
std::vector<std::int16_t> ClassWeek(const tdaten2& p, std::size_t k)
{
    return std::vector<std::int16_t>(p.Klassen[k]->Plan.begin() + 1, p.Klassen[k]->Plan.begin() + 1 + p.SlotZahl);
}

} // namespace

TEST_F(SmallClass, RestartFromALevelSearchesOnFromItsNextAlternative)
{
    ASSERT_TRUE(build(0));
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    ASSERT_EQ(run.State(), automatik::Komplett);
    ASSERT_GE(pool.StackDepth(), pool.StartLevel() + 3u);
    const std::size_t level = pool.StartLevel() + 2u;
    const TStufenStapel first = pool.Stack();
    run.RestartFromLevel(level);
    // The search completed again with another placement at or below the chosen level; the
    // start entry of the run stays.
    EXPECT_EQ(run.State(), automatik::Komplett);
    EXPECT_EQ(pool.StackEntry(1), first[1]);
    bool moved = false;
    for (std::size_t l = pool.StartLevel() + 1u; l <= level; ++l)
        moved = moved || pool.StackEntry(l).Einheit != first[l].Einheit || pool.StackEntry(l).Slot != first[l].Slot;
    EXPECT_TRUE(moved);
    EXPECT_EQ(f.plan().Einheiten[d]->Verplant, 4);
    EXPECT_EQ(f.plan().Einheiten[m]->Verplant, 4);
    // A level above the stack changes nothing.
    const std::vector<std::int16_t> week = ClassWeek(f.plan(), k);
    run.RestartFromLevel(pool.StackDepth() + 1u);
    EXPECT_EQ(ClassWeek(f.plan(), k), week);
}

TEST_F(SmallClass, RecalledListPlacesItsLevelsAgainAndNamesThoseThatNoLongerFit)
{
    ASSERT_TRUE(build(0));
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    ASSERT_EQ(run.State(), automatik::Komplett);
    const TAblauf_Speicher stored = StoreCurrentList(pool, "Nr 1");
    const std::vector<std::int16_t> complete = ClassWeek(f.plan(), k);
    testing_support::ScriptedDialogs dialogs;
    run.Restart();
    pool.TakeBackTo(pool.AutomaticStartMark(), pool.RunMark());
    ASSERT_LT(f.plan().Einheiten[d]->Verplant, 4);

    EXPECT_TRUE(run.RecallList(stored).empty());
    EXPECT_EQ(ClassWeek(f.plan(), k), complete);
    EXPECT_EQ(pool.StackDepth(), stored.Anzahl);
    EXPECT_EQ(run.Caption(), "Setzliste Nr 1");
    // Each recalled level is one undo group: taking the top level back removes its step only.
    const TStufe top = pool.StackEntry(pool.StackDepth());
    ASSERT_GT(top.Einheit, 0);
    pool.TakeBackToLevel(pool.StackDepth() - 1u);
    EXPECT_EQ(f.plan().Klassen[k]->Plan[top.Slot], 0);
    EXPECT_EQ(f.plan().Einheiten[static_cast<std::size_t>(top.Einheit)]->Verplant, 3);

    // A list naming a unit the plan does not have: that level is reported, the others placed.
    TAblauf_Speicher damaged = stored;
    damaged.Eintraege[pool.StartLevel() + 1u].Einheit = 999;
    const std::vector<std::string> failed = run.RecallList(damaged);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], "Setzung  " + std::to_string(pool.StartLevel() + 1u) + "  ist nicht m\xF6glich!");
    EXPECT_EQ(pool.StackDepth(), stored.Anzahl);
    // The empty emergency list recalls nothing.
    TAblauf_Speicher empty;
    empty.Anzahl = -1;
    const std::vector<std::int16_t> before = ClassWeek(f.plan(), k);
    EXPECT_TRUE(run.RecallList(empty).empty());
    EXPECT_EQ(ClassWeek(f.plan(), k), before);
}

TEST_F(SmallClass, ReplayListRunsAgainWithSwappedUnits)
{
    ASSERT_TRUE(build(0));
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    ASSERT_EQ(run.State(), automatik::Komplett);
    run.BuildReplayList();
    const std::vector<TWiederholEintrag> list = pool.ReplayList;
    // Every hour above the start entry: German and maths four each (art was forced at start).
    ASSERT_EQ(list.size(), 8u);
    for (const TWiederholEintrag& e : list)
        EXPECT_NE(e.Einheit, static_cast<std::int32_t>(art));
    // The first German and the first maths entry change places.
    std::size_t first = 0;
    while (list[first].Einheit != list[0].Einheit)
        ++first;
    std::size_t other = 0;
    while (list[other].Einheit == list[0].Einheit)
        ++other;
    EXPECT_FALSE(run.SwapReplayEntries(first, list.size()));
    ASSERT_TRUE(run.SwapReplayEntries(first, other));
    EXPECT_EQ(pool.ReplayList[first].Einheit, list[other].Einheit);
    EXPECT_EQ(pool.ReplayList[first].Slot, list[first].Slot);

    run.RunReplayList();
    EXPECT_EQ(run.State(), automatik::Komplett);
    EXPECT_FALSE(pool.ReplaySwitch);
    EXPECT_EQ(f.plan().Klassen[k]->Plan[static_cast<std::size_t>(list[first].Slot)], list[other].Einheit);
    EXPECT_EQ(f.plan().Klassen[k]->Plan[static_cast<std::size_t>(list[other].Slot)], list[first].Einheit);
    EXPECT_EQ(f.plan().Einheiten[d]->Verplant, 4);
    EXPECT_EQ(f.plan().Einheiten[m]->Verplant, 4);
}

TEST_F(SmallClass, SwapChainMovesReplayEntriesOnlyWhenEveryMoveHasOne)
{
    ASSERT_TRUE(build(0));
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    run.BuildReplayList();
    const std::vector<TWiederholEintrag> list = pool.ReplayList;
    ASSERT_GE(list.size(), 2u);
    const TKettenzug good{list[0].Einheit, static_cast<std::uint8_t>(list[0].Slot), 9};
    // Art was forced at the start: no replay entry holds it.
    const TKettenzug stranger{static_cast<std::int32_t>(art), 3, 10};
    std::vector<std::size_t> moved;
    std::string message;
    EXPECT_FALSE(run.TakeOverSwapChain({good, stranger}, moved, message));
    EXPECT_TRUE(message.starts_with("Die Verplanung "));
    EXPECT_TRUE(message.ends_with(" geh\xF6rt nicht zur Poolverplanung.\rDeshalb kann der Tauschvorschlag nicht "
                                  "\xFC" "bertragen werden!"));
    EXPECT_EQ(pool.ReplayList, list);
    EXPECT_TRUE(moved.empty());

    // Two moves in a ring: each is matched against the list as it was.
    const TKettenzug back{list[1].Einheit, static_cast<std::uint8_t>(list[1].Slot),
                          static_cast<std::uint8_t>(list[0].Slot)};
    const TKettenzug on{list[0].Einheit, static_cast<std::uint8_t>(list[0].Slot),
                        static_cast<std::uint8_t>(list[1].Slot)};
    ASSERT_TRUE(run.TakeOverSwapChain({on, back}, moved, message));
    EXPECT_EQ(moved, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(pool.ReplayList[0].Slot, list[1].Slot);
    EXPECT_EQ(pool.ReplayList[1].Slot, list[0].Slot);
}

TEST_F(SmallClass, ChangesAreThePlacementsTheStoredListDidNotMake)
{
    ASSERT_TRUE(build(0));
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    TAblauf_Speicher shorter = StoreCurrentList(pool, "kurz");
    EXPECT_TRUE(ChangedPlacements(pool, shorter).empty());
    const TStufe& top = pool.StackEntry(pool.StackDepth());
    shorter.Anzahl -= 1;
    const auto changed = ChangedPlacements(pool, shorter);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first, top.Einheit);
    EXPECT_EQ(changed[0].second, top.Slot);
}

TEST_F(SmallClass, ListPlanCellsShowTheWeekAStoredListLeaves)
{
    ASSERT_TRUE(build(0));
    TAutomatikLauf run(pool);
    run.StartRun(kErsterStart);
    const TAblauf_Speicher stored = StoreCurrentList(pool, "Nr 1");
    const std::vector<std::int16_t> storedWeek = ClassWeek(f.plan(), k);
    run.RestartFromLevel(pool.StartLevel() + 2u);
    ASSERT_EQ(run.State(), automatik::Komplett);
    TAblauf_Speicher working;
    SnapshotCurrentList(pool, working);
    // The working list is the plan record itself.
    EXPECT_TRUE(ListPlanCells(f.plan(), working, working, 1, k).empty());
    std::vector<std::int16_t> week = ClassWeek(f.plan(), k);
    ASSERT_NE(week, storedWeek);
    for (const auto& [slot, unit] : ListPlanCells(f.plan(), working, stored, 1, k))
        week[slot - 1] = static_cast<std::int16_t>(unit);
    EXPECT_EQ(week, storedWeek);
    // The German teacher's plan: exactly the German hours of the stored run.
    const std::size_t teacher = f.plan().Einheiten[d]->Lehrer;
    std::size_t german = 0;
    for (const auto& [slot, unit] : ListPlanCells(f.plan(), working, stored, 2, teacher)) {
        EXPECT_TRUE(unit == 0 || unit == static_cast<std::int32_t>(d));
        german += unit == static_cast<std::int32_t>(d);
    }
    EXPECT_EQ(german, 4u);
}

// The run's protocol lines and messages: each names the hours and what the planner can do.
TEST(AutomaticRunTexts, NameTheHoursAndWhatToChange)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"retried, one hour", ForcedPlacementsRetriedLine(1), {"blieben 1 Stunde offen", "ohne sie noch einmal"}},
        {"retried, hours", ForcedPlacementsRetriedLine(3), {"blieben 3 Stunden offen"}},
        {"fewer without", FewerHoursWithoutForcedLine(7, 9),
         {"nur 7 statt 9 Stunden gesetzt", "\"Suche fortsetzen\"", "Sperrzeiten der Einheiten mit Zwangssetzungen lockern"}},
        {"incomplete", IncompleteRunMessage(1, {"8 von 9 offenen Stunden gefunden", "Nicht gesetzt: X"}),
         {"Es wurde keine komplette Verplanung gefunden.\rZur Analyse k\xF6nnten Sie vor dem Start des automatischen\r"
          "Setzens das Protokoll aktivieren.\r\rOffen blieben 1 Stunde:\rNicht gesetzt: X\r",
          "\"Liste verplanen\"", "\"Suche fortsetzen\""}},
        {"incomplete on time", IncompleteRunMessage(2, {"7 von 9 offenen Stunden gefunden"}, 60),
         {"\rDie Suche endete nach ihrer Laufzeit von 60 s.\rOffen blieben 2 Stunden:"}},
        {"incomplete on a short time", IncompleteRunMessage(2, {"7 von 9 offenen Stunden gefunden"}, 0.5),
         {"Laufzeit von 0,5 s."}},
        {"full stack", FullStackText(),
         {std::to_string(kMaxStufen) + " Stufen", "\"Setzungen \xFC" "bernehmen und Pool schlie\xDF" "en\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& part : c.parts)
            EXPECT_NE(c.text.find(part), std::string::npos) << c.text;
        EXPECT_EQ(c.text.find(" 1 Stunden"), std::string::npos) << c.text;
    }
    // Beyond sixteen lines every further unit is still named, its reason left to the protocol.
    std::vector<std::string> many{"20 von 40 offenen Stunden gefunden"};
    for (int i = 1; i <= 20; ++i)
        many.push_back("Nicht gesetzt: U" + std::to_string(i) + " (" + (i % 2 ? "1 Stunde" : "2 Stunden") + "): Grund " +
                       std::to_string(i));
    const std::string text = IncompleteRunMessage(20, many);
    for (int i = 1; i <= 15; ++i)
        EXPECT_NE(text.find(many[static_cast<std::size_t>(i)] + "\r"), std::string::npos) << i;
    EXPECT_NE(text.find("\rAu\xDF" "erdem nicht gesetzt (die Gr\xFC" "nde stehen im Protokoll): U16 (2 Stunden), "
                        "U17 (1 Stunde), U18 (2 Stunden), U19 (1 Stunde), U20 (2 Stunden)\r"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Grund 16"), std::string::npos);
}
