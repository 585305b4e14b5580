/*
 * Runs the swap chain search on a small hand-placed week and checks which chains it stores and how
 * they are carried out, undone, tried out, rated and sorted. A typical test places the week,
 * searches one class and looks a chain up in the global table by its exact steps. Settings, search
 * state and clock are globals shared with the code under test, so SetUp resets what the tests
 * change and TearDown puts the two hooks back. Chains and their steps count from 1, which leaves 0
 * free to mean "not found".
 */
#include "placement/move_chain_search.h"
#include "placement/swap_chain_eval.h"
#include "placement/swap_chain_search.h"

#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"

#include "platform/events.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"

#include <string>
#include <tuple>
#include <vector>

using namespace korva;
using placing_testing::PlacingTest;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// (unit, source, target) of one step.
using Step = std::tuple<int, int, int>;

// Class 5a with one-hour lessons of different teachers. Monday holds a at 1, b at 2, c at 3
// and fillers up to x at 6; Tuesday holds g1 at 1 and g at 2 and is free from 3 on. Teacher B
// also teaches 6a, which a test may place at Monday 1 to keep b from going there.
class SwapChainTest : public PlacingTest {
protected:
    void SetUp() override
    {
        PlacingTest::SetUp();
        programState().Settings.Schritte = 5;
        programState().Settings.LBmax = -80; // the limits are tested on their own; here they never bite
        programState().Settings.lbgrenze = 200;
        programState().Settings.vbmax = 4;
        // The search state is one global object. Without a fresh one, the mode, the gap flag or
        // the narrowed start slots of an earlier test would carry over into the next.
        swapChainSearch() = SwapChainSearch{};
        // Also global, and the time limit test leaves 5000 here. With 0 the searches run to their
        // end instead of being cut off by the clock.
        moveChainSearch().Verschiebeparameter.Suchzeit = 0;
        // Every slot may start a chain by default; tests that need a small, predictable table
        // clear this set and include single slots.
        FillSet(swapChainSearch().TauschStartslots);
        k5a = f.klasse("5a", 5);
        k6a = f.klasse("6a", 6);
        const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
        for (const char* n : names)
            teachers.push_back(f.teacher(n));
        const std::size_t subject = f.subject("M");
        auto lesson = [&](std::size_t teacher, std::size_t klasse) { return f.unit(teacher, klasse, subject, 1); };
        a = lesson(teachers[0], k5a);
        b = lesson(teachers[1], k5a);
        c = lesson(teachers[2], k5a);
        fill4 = lesson(teachers[3], k5a);
        fill5 = lesson(teachers[4], k5a);
        x = lesson(teachers[5], k5a);
        g1 = lesson(teachers[6], k5a);
        g = lesson(teachers[7], k5a);
        // Shares teacher B with b but belongs to 6a, so the two collide through the teacher and
        // not through the class.
        b6 = lesson(teachers[1], k6a);
    }
    void TearDown() override
    {
        // Handler and clock outlive the fixture object. Left in place, the abort test's handler
        // would keep counting and its clock would jump a second per reading in later tests.
        platform::setPendingEventsHandler(nullptr);
        moveChainSearch().ChainTicks = savedTicks;
        PlacingTest::TearDown();
    }
    // A failed ASSERT returns from this helper and not from the test that called it, so the
    // failure is recorded and the test body goes on.
    void place(std::size_t u, std::size_t s) { ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, s, 1)); }
    void placeWeek(bool keepBFromMonday1)
    {
        place(a, slot(1, 1));
        place(b, slot(1, 2));
        place(c, slot(1, 3));
        place(fill4, slot(1, 4));
        place(fill5, slot(1, 5));
        place(x, slot(1, 6));
        place(g1, slot(2, 1));
        place(g, slot(2, 2));
        if (keepBFromMonday1)
            place(b6, slot(1, 1));
        // Drops the undo steps of the placing itself, so a later undo can concern just what the
        // test did to the finished week.
        ClearUndoRing();
    }
    void search(std::size_t klasse)
    {
        // A run has a fixed order: begin it, compute the values of the unchanged plan, then
        // search. The chains' before values are later compared with those after the swap.
        BeginSwapSearchRun();
        ComputeSwapBeforeValues(plan());
        TAuswahlMenge classes{};
        IncludeSetMember(klasse, classes);
        SearchClassSwapChains(plan(), classes);
    }
    std::vector<Step> stepsOf(std::size_t n) const
    {
        std::vector<Step> out;
        // Steps are stored from index 1 up to and including steps, hence the <= here.
        for (std::size_t k = 1; k <= swapChainSearch().Tauschketten[n].steps; ++k)
            out.emplace_back(swapChainSearch().Tauschketten[n].step[k].unit, swapChainSearch().Tauschketten[n].step[k].source, swapChainSearch().Tauschketten[n].step[k].target);
        return out;
    }
    // Number of stored chains with exactly these steps.
    int count(const std::vector<Step>& steps) const
    {
        // Each comparison adds 0 or 1, so a chain stored twice gives 2. Tests that expect exactly
        // 1 therefore also catch duplicates.
        int n = 0;
        for (std::size_t i = 1; i <= swapChainSearch().TauschkettenZahl; ++i)
            n += stepsOf(i) == steps;
        return n;
    }
    std::size_t find(const std::vector<Step>& steps) const
    {
        for (std::size_t i = 1; i <= swapChainSearch().TauschkettenZahl; ++i)
            if (stepsOf(i) == steps)
                return i;
        // No chain has index 0, so this cannot be mistaken for a hit. Callers assert on it before
        // they index the table with the result.
        return 0;
    }
    Step step(std::size_t u, int d1, int p1, int d2, int p2) const
    {
        return {static_cast<int>(u), static_cast<int>(slot(d1, p1)), static_cast<int>(slot(d2, p2))};
    }

    std::size_t k5a = 0, k6a = 0, a = 0, b = 0, c = 0, fill4 = 0, fill5 = 0, x = 0, g1 = 0, g = 0, b6 = 0;
    std::vector<std::size_t> teachers;
    // Read while the fixture object is being built, which is before SetUp and the test body, so it
    // holds the clock that was in place before the test could replace it.
    ChainTickSource savedTicks = moveChainSearch().ChainTicks;
};

// The open chains push x out of Monday 6, the end of the day, and finish at Tuesday 3, the first
// free slot there. With x to Tuesday 2 and g from 2 to 3, for example, Monday runs from 1 to 5 and
// Tuesday from 1 to 3, both without a gap.
TEST_F(SwapChainTest, FindsClosedCyclesAndOpenChainsThatFreeTheStartSlot)
{
    placeWeek(false);
    // From two start slots only: every start slot would fill the table with cycles.
    programState().Settings.Schritte = 3;
    ClearSet(swapChainSearch().TauschStartslots);
    IncludeSetMember(slot(1, 1), swapChainSearch().TauschStartslots);
    IncludeSetMember(slot(1, 6), swapChainSearch().TauschStartslots);
    const auto before = CopyOf(plan());
    search(k5a);
    struct Case {
        const char* what;
        std::vector<Step> chain;
    };
    const std::vector<Case> cases = {
        {"two lessons trade places", {step(a, 1, 1, 1, 2), step(b, 1, 2, 1, 1)}},
        {"open chain of two frees Monday 6", {step(x, 1, 6, 2, 2), step(g, 2, 2, 2, 3)}},
        {"open chain of three frees Monday 6", {step(x, 1, 6, 2, 1), step(g1, 2, 1, 2, 2), step(g, 2, 2, 2, 3)}},
        {"one lesson into a free slot frees Monday 6", {step(x, 1, 6, 2, 3)}},
    };
    for (const Case& tc : cases)
        EXPECT_EQ(count(tc.chain), 1) << tc.what << ": found exactly once, from the earlier start slot";
    // Both slots of this cycle are start slots, so it could be reached from either side: as a then
    // x from Monday 1, or as x then a from Monday 6.
    EXPECT_EQ(count({step(a, 1, 1, 1, 6), step(x, 1, 6, 1, 1)}), 1);
    EXPECT_EQ(count({step(x, 1, 6, 1, 1), step(a, 1, 1, 1, 6)}), 0) << "the cycle is found from the earlier start slot only";
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "the search only reads the plan";
    EXPECT_FALSE(swapChainSearch().TauschSucheAbgebrochen);
}

// With b6 at Monday 1, B cannot take a's old place. The cycle has to go on through c, whose
// teacher is free there: a from 1 to 2, b from 2 to 3, c from 3 to 1.
TEST_F(SwapChainTest, ABusyTeacherMakesTheCycleLonger)
{
    placeWeek(true);
    search(k5a);
    EXPECT_EQ(count({step(a, 1, 1, 1, 2), step(b, 1, 2, 1, 3), step(c, 1, 3, 1, 1)}), 1);
    EXPECT_EQ(count({step(a, 1, 1, 1, 2), step(b, 1, 2, 1, 1)}), 0) << "B teaches 6a at Monday 1";
}

TEST_F(SwapChainTest, OpenChainsNeverLeaveAGapUnlessGapsAreAllowed)
{
    placeWeek(false);
    // Monday 3 cannot be emptied without a gap between 2 and 4.
    programState().Settings.Schritte = 1;
    // One step and one start slot leave little but single moves of c. Taking c away leaves Monday
    // with 1, 2, 4, 5 and 6.
    ClearSet(swapChainSearch().TauschStartslots);
    IncludeSetMember(slot(1, 3), swapChainSearch().TauschStartslots);
    search(k5a);
    EXPECT_EQ(count({step(c, 1, 3, 2, 3)}), 0);
    // Set before the run begins and still in force during the search, so the same move that was
    // refused above is now stored.
    swapChainSearch().TauschLueckenErlaubt = true;
    search(k5a);
    EXPECT_EQ(count({step(c, 1, 3, 2, 3)}), 1);
}

TEST_F(SwapChainTest, TheStepLimitBoundsEveryChain)
{
    placeWeek(false);
    programState().Settings.Schritte = 2;
    search(k5a);
    // Guards the loop below, which would pass without checking anything if the table were empty.
    ASSERT_GT(swapChainSearch().TauschkettenZahl, 0);
    for (std::size_t i = 1; i <= swapChainSearch().TauschkettenZahl; ++i)
        EXPECT_LE(swapChainSearch().Tauschketten[i].steps, 2);
    // This chain needs three moves. The first test finds it in the same week with a limit of 3, so
    // the limit of 2 is what keeps it out here.
    EXPECT_EQ(count({step(x, 1, 6, 2, 1), step(g1, 2, 1, 2, 2), step(g, 2, 2, 2, 3)}), 0);
}

TEST_F(SwapChainTest, AnAbortOrTheTimeLimitStopsTheSearchAndLeavesThePlanAsItWas)
{
    placeWeek(false);
    const auto before = CopyOf(plan());
    // Looks for pending events at every node, so the handler's call count and the node count go up
    // together: the third call sets the flag and the search ends at node 3.
    swapChainSearch().TauschNachrichtenTakt = 1;
    // Static so that a lambda without captures can reach it, and reset by assignment because a
    // static keeps its value if the test runs again in the same process.
    static int calls;
    calls = 0;
    platform::setPendingEventsHandler([] {
        if (++calls == 3)
            swapChainSearch().TauschSucheAbbrechen = true;
    });
    search(k5a);
    EXPECT_TRUE(swapChainSearch().TauschSucheAbgebrochen);
    EXPECT_EQ(swapChainSearch().TauschKnoten, 3u) << "the search stops at the check that saw the abort";
    EXPECT_EQ(PlanDifferences(plan(), *before), "");

    // A clock that moves a second per reading runs out of the five seconds after a few checks.
    platform::setPendingEventsHandler(nullptr);
    static std::int64_t now;
    now = 0;
    // Successive readings give 1000, 2000, 3000 and so on, so the limit of 5000 is used up after a
    // handful of nodes, independent of the machine's speed.
    moveChainSearch().ChainTicks = [] { return now += 1000; };
    moveChainSearch().Verschiebeparameter.Suchzeit = 5000;
    search(k5a);
    EXPECT_TRUE(swapChainSearch().TauschSucheAbgebrochen);
    EXPECT_LE(swapChainSearch().TauschKnoten, 5u);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(SwapChainTest, CarryingOutAChainIsOneUndoAction)
{
    placeWeek(true);
    search(k5a);
    // Each target is still held by the next lesson of the cycle when the chain starts: a goes to
    // b's slot, b to c's and c to a's.
    const std::size_t n = find({step(a, 1, 1, 1, 2), step(b, 1, 2, 1, 3), step(c, 1, 3, 1, 1)});
    ASSERT_NE(n, 0u);
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;

    ASSERT_TRUE(CarryOutSwapChain(plan(), swapChainSearch().Tauschketten[n], false, false));
    EXPECT_EQ(classEntry(k5a, slot(1, 2)), static_cast<int>(a));
    EXPECT_EQ(classEntry(k5a, slot(1, 3)), static_cast<int>(b));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), static_cast<int>(c));
    EXPECT_EQ(PlanInconsistencies(plan()), "");

    // One single undo has to bring back all three moves; if each step were recorded as an action
    // of its own, the plan would still differ from before.
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(SwapChainTest, FixedLessonsOfAChainAreUnfixedOnlyWhenTheUserAgrees)
{
    placeWeek(false);
    search(k5a);
    const std::size_t n = find({step(a, 1, 1, 1, 2), step(b, 1, 2, 1, 1)});
    ASSERT_NE(n, 0u);
    // Fixed after the search, so the chain is already in the table and meets the fixed lesson when
    // it is carried out.
    FixUnitAtSlot(plan(), b, slot(1, 2));
    const auto before = CopyOf(plan());
    {
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::No, "fixiert");
        EXPECT_FALSE(CarryOutSwapChain(plan(), swapChainSearch().Tauschketten[n], false, false));
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "fixiert");
    ASSERT_TRUE(CarryOutSwapChain(plan(), swapChainSearch().Tauschketten[n], false, false));
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), static_cast<int>(b));
    // Agreeing moves b to Monday 1 but does not fix it again at its new slot.
    EXPECT_FALSE(IsUnitFixedAtSlot(plan(), b, slot(1, 1)));
}

TEST_F(SwapChainTest, EvaluationFillsTheAfterValuesOnATrialCopyOnly)
{
    placeWeek(true);
    // A also teaches 6a at Monday 3: moving a from 1 to 2 closes A's gap.
    place(f.unit(teachers[0], k6a, f.subject("M"), 1), slot(1, 3));
    ClearUndoRing();
    TLehrer& teacherA = *plan().teacher(teachers[0]);
    // A has exactly two lessons, a and the one in 6a. The gap weight makes the free period between
    // them count in A's value.
    teacherA.Wochenstunden = 2;
    teacherA.Lueckengewicht = 10;
    programState().Settings.Schritte = 3;
    search(k5a);
    ASSERT_GT(swapChainSearch().TauschkettenZahl, 0);
    const auto before = CopyOf(plan());
    const std::int32_t position = programState().UndoPosition;

    // While a pool is open the evaluation must leave the after values at 0; the second call, with
    // the pool closed, fills them.
    programState().PoolAktiv = true;
    EvaluateSwapChains(plan());
    programState().PoolAktiv = false;
    for (std::size_t i = 1; i <= swapChainSearch().TauschkettenZahl; ++i)
        for (std::size_t t = 1; t < swapChainSearch().Tauschketten[i].teachers.size(); ++t)
            EXPECT_EQ(swapChainSearch().Tauschketten[i].teachers[t].after, 0) << "no trial runs while a pool is open";

    EvaluateSwapChains(plan());
    const std::size_t n = find({step(a, 1, 1, 1, 2), step(b, 1, 2, 1, 3), step(c, 1, 3, 1, 1)});
    ASSERT_NE(n, 0u);
    // Entry 0 is a placeholder, so a cycle of three teachers and three lessons gives size 4 in
    // both lists.
    ASSERT_EQ(swapChainSearch().Tauschketten[n].teachers.size(), 4u);
    ASSERT_EQ(swapChainSearch().Tauschketten[n].units.size(), 4u);
    const TTauschLehrer& first = swapChainSearch().Tauschketten[n].teachers[1];
    ASSERT_EQ(first.teacher, static_cast<std::int32_t>(teachers[0]));
    // Lower is better: the gap at Monday 2 is gone once a sits there next to the 6a lesson at 3.
    EXPECT_LT(first.after, first.before);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    EXPECT_EQ(programState().UndoPosition, position);
}

TEST_F(SwapChainTest, RatingSumsGradeProblemAndTeacherTerms)
{
    // 3 of 6 weekly hours placed is enough for a teacher to count in the rating, 2 of 6 is not:
    // the last case stays at 0 although the value goes from 40 to 100.
    TLehrer& teacher = *plan().teacher(teachers[0]);
    teacher.Wochenstunden = 6;
    teacher.VerplanteStunden = 3;
    TLehrer& idle = *plan().teacher(teachers[1]);
    idle.Wochenstunden = 6;
    idle.VerplanteStunden = 2;
    programState().Settings.LBmax = -10;
    struct Case {
        const char* what;
        std::vector<TTauschEinheit> units;
        std::vector<TTauschLehrer> teachers;
        std::int32_t rating;
    };
    const std::int32_t t0 = static_cast<std::int32_t>(teachers[0]);
    const std::int32_t t1 = static_cast<std::int32_t>(teachers[1]);
    // Units hold the unit, the grade before and after, then the problem bits before and after;
    // teachers hold the value before and after. Positive ratings mean an improvement, and opposite
    // changes offset each other: one problem gone and another new gives 0.
    const std::vector<Case> cases = {
        {"grade 3 to 1", {{1, 3, 1, 0, 0}}, {}, 24},
        {"grade 0 to 1", {{1, 0, 1, 0, 0}}, {}, -1},
        {"new single/double violation, gone condition violation", {{1, 0, 0, 0x200000, 0x400000}}, {}, 0},
        {"new long afternoon", {{1, 0, 0, 0, TSetzProbleme{2} << 32}}, {}, -10},
        {"gone long afternoon and consecutive days", {{1, 0, 0, (TSetzProbleme{2} << 32) | 0x800000, 0}}, {}, 10},
        {"double-period problem gone", {{1, 0, 0, 0x1000, 0}}, {}, 5},
        {"unchanged teacher at 40", {}, {{t0, 40, 40}}, -5},
        {"teacher better by 30 at 40", {}, {{t0, 40, 10}}, 10 - 0},
        {"teacher worse by 12 below 30", {}, {{t0, 20, 32}}, -2},
        {"teacher with few placed lessons", {}, {{t1, 40, 100}}, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        TTauscheintrag chain;
        // Puts an empty entry at index 0, since the rated entries begin at 1.
        chain.units.assign(1, {});
        chain.units.insert(chain.units.end(), tc.units.begin(), tc.units.end());
        chain.teachers.assign(1, {});
        chain.teachers.insert(chain.teachers.end(), tc.teachers.begin(), tc.teachers.end());
        RateSwapChain(plan(), chain);
        EXPECT_EQ(chain.rating, tc.rating);
    }
}

TEST_F(SwapChainTest, SortingByOrderOrByRating)
{
    ResetSwapChainTable();
    const std::int16_t orders[] = {3, 1, 2};
    const std::int32_t ratings[] = {5, -2, 9};
    for (std::size_t i = 0; i < 3; ++i) {
        swapChainSearch().Tauschketten[i + 1].order = orders[i];
        swapChainSearch().Tauschketten[i + 1].rating = ratings[i];
    }
    swapChainSearch().TauschkettenZahl = 3;
    // Mode 1 puts the highest rating first, so the orders now read 2, 3, 1. Mode 0 then sorts by
    // ascending order, which is therefore a real rearrangement and not a list already in place.
    SortSwapChains(1);
    EXPECT_EQ(swapChainSearch().Tauschketten[1].rating, 9);
    EXPECT_EQ(swapChainSearch().Tauschketten[2].rating, 5);
    EXPECT_EQ(swapChainSearch().Tauschketten[3].rating, -2);
    SortSwapChains(0);
    EXPECT_EQ(swapChainSearch().Tauschketten[1].order, 1);
    EXPECT_EQ(swapChainSearch().Tauschketten[2].order, 2);
    EXPECT_EQ(swapChainSearch().Tauschketten[3].order, 3);
}

TEST_F(SwapChainTest, TeacherModeMovesALessonIntoTheTeachersGap)
{
    // Teacher A has a gap at Monday 2, where 5a has D's lesson; A's lesson at 3 and D's trade.
    const std::size_t subject = f.subject("E");
    const std::size_t a1 = f.unit(teachers[0], k6a, subject, 1);
    const std::size_t a3 = f.unit(teachers[0], k5a, subject, 1);
    const std::size_t d2 = f.unit(teachers[3], k5a, subject, 1);
    place(a1, slot(1, 1));
    place(d2, slot(1, 2));
    place(a3, slot(1, 3));
    ClearUndoRing();
    // Has to be set before the run begins; the owner of a chain is then a teacher's number and not
    // a class's.
    swapChainSearch().TauschModus = kSwapTeacherMode;
    BeginSwapSearchRun();
    ComputeSwapBeforeValues(plan());
    SearchTeacherSwapChains(plan(), teachers[0]);
    BuildSwapChainDetails(plan());
    // Both lessons belong to 5a, so they can trade Monday 2 and 3 without changing the class's
    // day, while A's lessons move together to 1 and 2.
    const std::size_t n = find({step(a3, 1, 3, 1, 2), step(d2, 1, 2, 1, 3)});
    ASSERT_NE(n, 0u);
    EXPECT_EQ(swapChainSearch().Tauschketten[n].owner, static_cast<std::int16_t>(teachers[0]));

    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;
    ASSERT_TRUE(CarryOutSwapChain(plan(), swapChainSearch().Tauschketten[n], false, false));
    EXPECT_EQ(teacherEntry(teachers[0], slot(1, 2)), static_cast<int>(a3));
    EXPECT_EQ(teacherEntry(teachers[3], slot(1, 3)), static_cast<int>(d2));
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

} // namespace
