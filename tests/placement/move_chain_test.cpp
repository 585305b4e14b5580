// The move-chain search on small plans built so that a lesson fits only through a chain of a
// known length: the chain found, its cost, carrying it out and taking it back, and that every
// search that is not carried out leaves the plan exactly as it was.

#include "placement/move_chain_search.h"
#include "placement/move_chain_driver.h"
#include "placement/move_proposal_logic.h"
#include "placement/placement_services.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_state.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/selection_sets.h"
#include "plandata/supervision_duties.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include "platform/events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korva;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

// Builds small plans in which a wanted placement needs a known chain of moves, and compares the
// plan after each search with a copy taken before it. Lessons go through f into the plan, the
// limits of a search into the global moveChainSearch(), and a found chain comes back in work.
// CheckChainRooms puts that chain into the plan; after it, ApplyChainProposal carries it out or
// RevertChainFromPlan takes it back. Because the search state and programState() are global, each
// test starts and ends with them reset.
class MoveChainTest : public placing_testing::PlacingTest {
protected:
    void SetUp() override
    {
        PlacingTest::SetUp();
        // A fresh object keeps bans, kept proposals and weights of the test before from steering
        // this one.
        moveChainSearch() = MoveChainSearch{};
        // Only the length of a chain counts, unless a test weighs more.
        TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
        // With both rating weights at 0 a cost can be stated exactly: one per link, -50 for a
        // finished chain and -200 for an open lesson that gets placed. Three links then cost 3 -
        // 50 - 200 = -247.
        p.LPlanGewicht = 0;
        p.VBewGewicht = 0;
        p.KurzGewicht = 1;
        p.SchnellGewicht = 1;
        subject = f.subject("M");
    }
    void TearDown() override
    {
        // A handler left installed would abort the searches of later tests, and MainIniFile must
        // not outlast the ini object that a test owns.
        moveChainSearch() = MoveChainSearch{};
        platform::setPendingEventsHandler(nullptr);
        programState().MainIniFile = nullptr;
        PlacingTest::TearDown();
    }

    // Every graded class may be moved; new slots only among the first `count` periods of Monday.
    void allowSlots(int count)
    {
        // Without a settings file this takes the graded classes the plan has at this moment, so a
        // class whose lessons may move must exist before the call.
        LoadMoveSearchSets(plan());
        ClearSet(moveChainSearch().Zielslots);
        for (int p = 1; p <= count; ++p)
            IncludeSetMember(slot(1, p), moveChainSearch().Zielslots);
    }

    // Places a single hour and writes undo records, which is why the plans clear the ring once
    // they are built. A failed assertion leaves this helper but not the calling test.
    void place(std::size_t u, std::size_t s) { ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, s, 1)); }

    // A lesson of the teacher that nothing may move, at each of the slots.
    void blockTeacher(std::size_t teacher, const std::vector<std::size_t>& at)
    {
        // With no slots, neither class nor unit is created. This happens in the one-move plan,
        // where L1's teacher has no slot left to block.
        if (at.empty())
            return;
        // A class per teacher keeps these lessons from clashing with the tested class or with each
        // other.
        const std::size_t k = f.klasse("b" + std::to_string(teacher), 7);
        const std::size_t u = f.unit(teacher, k, subject, static_cast<int>(at.size()));
        for (const std::size_t s : at) {
            place(u, s);
            // Grade 7 makes the class movable by default, so the fixing is what holds the lesson
            // in its slot.
            FixUnitAtSlot(plan(), u, s);
        }
    }

    // Starts a search for the unit as the driver does and runs it to its end.
    bool search(std::size_t u, std::size_t from, std::size_t target, int mode = 0, std::int64_t ms = 0)
    {
        // A from slot of 0 means that the lesson is still open, a target of 0 that no slot is
        // asked for. Mode 0 returns true with a finished chain in work. Mode 1 gathers proposals
        // until ms has passed and returns false, so its result is read from the kept list.
        InitMoveChainSearch(plan());
        // The queue starts with one node, and the root is written to index 1; index 0 is not used.
        moveChainSearch().KnotenZahl = 1;
        InitMoveChainRoot(plan(), 1, u, from, 0, target);
        moveChainSearch().SuchErgebnis = 1;
        return RunMoveChainLoop(plan(), work, mode, 20, 150, ms);
    }

    std::vector<std::size_t> linkUnits() const
    {
        // Links are numbered from 1. A unit that moves two lessons appears twice.
        std::vector<std::size_t> out;
        for (std::size_t k = 1; k <= work.links; ++k)
            out.push_back(static_cast<std::size_t>(work.link[k].unit));
        return out;
    }

    std::size_t subject = 0;
    // The chain of the last search; read it after search() has returned true.
    TKettenknoten work{};
};

// Class 5a holds lessons L1..Ln; the new unit U of teacher A fits only at Monday 1, where L1
// stands. L1 can only go to the last slot, L2 (if any) from there one slot down, and so on,
// until the last lesson takes the free Monday 2. Every teacher is held by fixed lessons
// elsewhere, so the chain of n moves is the only way.
struct ChainPlan {
    std::size_t u = 0;
    std::vector<std::size_t> lessons;    // L1..Ln
    // Both run parallel to lessons: index j - 1 belongs to Lj.
    std::vector<std::size_t> from, to;   // their slots before and after
};

class MoveChainLengthTest : public MoveChainTest, public ::testing::WithParamInterface<int> {
protected:
    // Makes the chain unavoidable: n lessons stand in n + 1 allowed slots, the only gap is Monday
    // 2, and each teacher is free just where the lesson stands and where it has to go.
    ChainPlan build(int n)
    {
        ChainPlan c;
        const std::size_t k5a = f.klasse("5a", 5);
        const std::size_t a = f.teacher("A");
        auto s = [&](int i) { return slot(1, i); };
        c.u = f.unit(a, k5a, subject, 1);
        for (int j = 1; j <= n; ++j) {
            const std::size_t t = f.teacher("T" + std::to_string(j));
            const std::size_t l = f.unit(t, k5a, subject, 1);
            // For n = 3, L1 goes from Monday 1 to 4, L2 from 4 to 3 and L3 from 3 to 2; each goal
            // is the slot that the next lesson leaves.
            const std::size_t at = j == 1 ? s(1) : s(n + 3 - j);
            const std::size_t goal = j == 1 ? s(n + 1) : s(n + 2 - j);
            place(l, at);
            c.lessons.push_back(l);
            c.from.push_back(at);
            c.to.push_back(goal);
        }
        // Every allowed slot but Monday 1. Blocking teacher A at all of them leaves U that one
        // slot.
        std::vector<std::size_t> others;
        for (int i = 2; i <= n + 1; ++i)
            others.push_back(s(i));
        blockTeacher(a, others);
        // Leaves each lesson its own slot and its goal. For n = 3, T1 is blocked at Monday 2 and
        // 3, T2 at Monday 2 and T3 at Monday 4.
        for (int j = 1; j <= n; ++j) {
            std::vector<std::size_t> busy;
            for (const std::size_t o : others)
                if (o != c.to[j - 1] && o != c.from[j - 1])
                    busy.push_back(o);
            blockTeacher(plan().unit(c.lessons[j - 1])->Lehrer, busy);
        }
        // Building the plan went through the undo ring as well. After clearing it, the chain is
        // the one action that the ring holds when the test undoes.
        ClearUndoRing();
        allowSlots(n + 1);
        return c;
    }
};

// Follows one chain through its whole life: search, comparison with the links that build() laid
// out, carrying out, and undo. The plan is compared with the same copy after the search and after
// the undo.
TEST_P(MoveChainLengthTest, FindsTheOnlyChainCarriesItOutAndUndoesItAsOneAction)
{
    const int n = GetParam();
    const ChainPlan c = build(n);
    const auto before = CopyOf(plan());

    ASSERT_TRUE(search(c.u, 0, 0));
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "the search must leave no trial state behind";

    // The new lesson first, then every displaced lesson in the order the chain lifts them.
    std::vector<std::size_t> expected{c.u};
    expected.insert(expected.end(), c.lessons.begin(), c.lessons.end());
    EXPECT_EQ(linkUnits(), expected);
    ASSERT_TRUE(work.finished());
    // From 0 marks the lesson that had no slot before; the displaced ones carry their old slot.
    EXPECT_EQ(work.link[1].from, 0);
    EXPECT_EQ(work.link[1].to, slot(1, 1));
    for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(work.link[j + 1].from, c.from[j - 1]) << "link " << j + 1;
        EXPECT_EQ(work.link[j + 1].to, c.to[j - 1]) << "link " << j + 1;
    }
    // Length weight 1, a finished chain -50, a lesson that was not placed -200.
    EXPECT_EQ(work.cost, (n + 1) - 50 - 200);
    EXPECT_EQ(work.gapCount, 0);

    TKettenRaumErgebnis rooms;
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
    // The records of the action start one behind this position, so it has to be read before the
    // chain is carried out.
    const std::int32_t p0 = programState().UndoPosition;
    ApplyChainProposal(plan(), work, rooms);
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    EXPECT_EQ(unit(c.u).Verplant, 1);
    EXPECT_EQ(classEntry(plan().unit(c.u)->Klasse, slot(1, 1)), static_cast<int>(c.u));
    for (int j = 1; j <= n; ++j)
        EXPECT_EQ(teacherEntry(plan().unit(c.lessons[j - 1])->Lehrer, c.to[j - 1]), static_cast<int>(c.lessons[j - 1]));
    // n removals and n + 1 placements, the first carrying the action mark.
    EXPECT_EQ(CountUndoActionRecords(), 2 * n + 1);
    EXPECT_NE(programState().UndoRing->record(p0 + 1).Uinfo & kUndoAbschluss, 0);

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    EXPECT_EQ(PlanInconsistencies(plan()), "");
}

// The parameter counts the displaced lessons, so these chains have two, three and four links.
INSTANTIATE_TEST_SUITE_P(OneTwoThreeMoves, MoveChainLengthTest, ::testing::Values(1, 2, 3));

TEST_F(MoveChainTest, TakesTheShortestOfSeveralChains)
{
    // U fits only at Monday 1. L1 may then go straight to a free Monday 2 or 4, or displace L2
    // at Monday 3, which moves on in turn: the one-move chains are cheaper and come first.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t c = f.teacher("C");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    const std::size_t l1 = f.unit(b, k5a, subject, 1);
    const std::size_t l2 = f.unit(c, k5a, subject, 1);
    place(l1, slot(1, 1));
    place(l2, slot(1, 3));
    blockTeacher(a, {slot(1, 2), slot(1, 3), slot(1, 4)});
    ClearUndoRing();
    allowSlots(4);
    const auto before = CopyOf(plan());

    ASSERT_TRUE(search(u, 0, 0));
    // U and L1 alone cost 2 - 250 = -248. The way over Monday 3 needs L2 as a third link and costs
    // -247.
    EXPECT_EQ(work.links, 2);
    EXPECT_EQ(work.link[2].unit, static_cast<std::int32_t>(l1));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainTest, CostFollowsTeacherAndDistributionTerms)
{
    // Two moves with every weight at 1: the terms come from the teachers' ratings and the
    // units' grades with the chain, against their values before the search.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t c = f.teacher("C");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    const std::size_t l1 = f.unit(b, k5a, subject, 1);
    const std::size_t l2 = f.unit(c, k5a, subject, 1);
    place(l1, slot(1, 1));
    place(l2, slot(1, 3));
    // A is held at Monday 2 and 3 and B at Monday 2, so L1 can go only to Monday 3 and L2 from
    // there only to Monday 2. That fixes the chain at three links.
    blockTeacher(a, {slot(1, 2), slot(1, 3)});
    blockTeacher(b, {slot(1, 2)});
    ClearUndoRing();
    allowSlots(3);
    moveChainSearch().Verschiebeparameter.LPlanGewicht = 1;
    moveChainSearch().Verschiebeparameter.VBewGewicht = 1;
    // Teachers are numbered from 1, so element 0 stays unused. The ratings have to be taken before
    // the chain enters the plan.
    std::vector<std::int32_t> start(plan().LehrerZahl + 1);
    for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
        start[t] = EvaluateTeacherPlan(plan(), t, programState().Settings);
    std::vector<std::int16_t> gradeBefore;
    for (const std::size_t v : {u, l1, l2})
        gradeBefore.push_back(GradeUnitForChain(plan(), v));

    ASSERT_TRUE(search(u, 0, 0));
    ASSERT_EQ(work.links, 3);

    TKettenRaumErgebnis rooms;
    // Leaves the chain standing in the plan, so that the ratings and grades read below are those
    // with the chain.
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
    std::int64_t T = 0, N = 0;
    for (const std::size_t t : {a, b, c}) {
        const std::int64_t r = EvaluateTeacherPlan(plan(), t, programState().Settings), s = start[t];
        // This is r² - s², so the same rise weighs more for a teacher who is already rated high:
        // from 10 to 20 gives 300, from 50 to 60 gives 1100.
        const std::int64_t v = (r - s) * (r + s);
        // Two surcharges for teachers who get worse: 8000 once the rating is above 80, and 30
        // times the new rating if it rose by more than 30. From 50 to 90 this gives 5600 + 8000 +
        // 2700 = 16300.
        T += v + (r > 80 && r > s ? 8000 : 0) + (r > s + 30 ? r * 30 : 0);
        // The largest single change counts a second time, without its surcharges. Starting at 0,
        // it cannot lower the cost when every teacher improves.
        N = std::max(N, v);
    }
    std::int64_t D = 0, M = 0;
    std::size_t i = 0;
    for (const std::size_t v : {u, l1, l2}) {
        // The low three bits hold the grade. Both loops must go through the units in the same
        // order, as gradeBefore is read by position.
        const int after = GradeUnitForChain(plan(), v) & 7, was = gradeBefore[i++] & 7;
        D += after * after - was * was;
        M = std::max<std::int64_t>(M, after * after - was * was);
    }
    RevertChainFromPlan(plan(), work, rooms);
    // Sum first, then divide: whole-number division drops the remainder, so T = N = 300 gives 1200
    // / 256 = 4, while halves divided singly could lose more. The grade term works alike; D = M =
    // 5 gives 8000 / 256 = 31.
    const auto teacherTerm = static_cast<std::int32_t>((T + N) * 2 / 256);
    const auto distributionTerm = static_cast<std::int32_t>((D + M) * 800 / 256);
    EXPECT_EQ(work.teacherTerm, teacherTerm);
    EXPECT_EQ(work.distributionTerm, distributionTerm);
    EXPECT_EQ(work.cost, teacherTerm + distributionTerm + 3 - 50 - 200);
}

TEST_F(MoveChainTest, MovesAPlacedLessonToAWantedSlotWithItsRoom)
{
    // U stands at Monday 2 in its fixed room; dropped on Monday 1, where L1 stands, L1 must
    // make way, into the slot U leaves. Carrying out and undoing keeps rooms and their
    // occupation exact.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t r1 = f.room("R1");
    const std::size_t r2 = f.room("R2");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    const std::size_t l1 = f.unit(b, k5a, subject, 1);
    unit(u).Raum = static_cast<std::uint16_t>(r1);
    unit(l1).Raum = static_cast<std::uint16_t>(r2);
    place(u, slot(1, 2));
    AssignRoomAtSlot(plan(), r1, a, slot(1, 2), 0, 0);
    place(l1, slot(1, 1));
    AssignRoomAtSlot(plan(), r2, b, slot(1, 1), 0, 0);
    ClearUndoRing();
    allowSlots(3);
    // With Monday 3 closed to B, L1 can go only to Monday 2, the slot U leaves. This lesson writes
    // undo records too, so the ring is cleared again.
    blockTeacher(b, {slot(1, 3)});
    ClearUndoRing();
    const auto before = CopyOf(plan());

    ASSERT_TRUE(search(u, slot(1, 2), slot(1, 1)));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    ASSERT_EQ(work.links, 2);
    EXPECT_EQ(work.link[1].from, slot(1, 2));
    EXPECT_EQ(work.link[2].to, slot(1, 2));

    TKettenRaumErgebnis rooms;
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
    ApplyChainProposal(plan(), work, rooms);
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    EXPECT_EQ(GetTeacherRoom(plan(), a, slot(1, 1), 1), static_cast<int>(r1));
    EXPECT_EQ(GetTeacherRoom(plan(), b, slot(1, 2), 1), static_cast<int>(r2));
    // The room's own occupation must be emptied as well, not just the teacher's entry.
    EXPECT_EQ(plan().room(r1)->Belegung[slot(1, 2)].Lehrer, 0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainTest, FruitlessSearchEndsWithAnEmptyQueueAndTheSamePlan)
{
    // As the two-move plan, but the free slot at the end of the chain is blocked for the class.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t c = f.teacher("C");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    const std::size_t l1 = f.unit(b, k5a, subject, 1);
    const std::size_t l2 = f.unit(c, k5a, subject, 1);
    place(l1, slot(1, 1));
    place(l2, slot(1, 3));
    blockTeacher(a, {slot(1, 2), slot(1, 3)});
    blockTeacher(b, {slot(1, 2)});
    // L2 could have gone only to this slot, so the chain now has no end.
    plan().schoolClass(k5a)->Plan[slot(1, 2)] = kEintragBlockiert;
    ClearUndoRing();
    allowSlots(3);
    const auto before = CopyOf(plan());

    EXPECT_FALSE(search(u, 0, 0));
    // An empty queue tells a search that tried everything from one that was stopped early.
    EXPECT_EQ(moveChainSearch().KnotenZahl, 0);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainTest, AbortFromThePendingEventsStopsAtOnceAndLeavesThePlan)
{
    // A search with work left: the pending-events hook plays the user's abort click.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    // Five lessons fill the five allowed slots. A sixth cannot fit, so the search finds no chain
    // and still has work when the abort arrives.
    for (int p = 1; p <= 5; ++p) {
        const std::size_t t = f.teacher("T" + std::to_string(p));
        place(f.unit(t, k5a, subject, 1), slot(1, p));
    }
    ClearUndoRing();
    allowSlots(5);
    const auto before = CopyOf(plan());
    // At 1 the hook is called as early as the first step.
    moveChainSearch().NachrichtenTakt = 1;
    // Static, so that the handler can reach it without a capture; set to 0 separately because it
    // outlives a single run of the test.
    static int calls = 0;
    calls = 0;
    platform::setPendingEventsHandler([] {
        ++calls;
        moveChainSearch().SucheAbbrechen = true;
    });

    EXPECT_FALSE(search(u, 0, 0));
    EXPECT_EQ(calls, 1) << "the loop must stop after the step in which the abort arrived";
    EXPECT_TRUE(moveChainSearch().SucheAbbrechen);
    EXPECT_GT(moveChainSearch().KnotenZahl, 0) << "the queue survives for a later Fortsetzen";
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainTest, BestProposalModeKeepsCheapestChainsWithinTheTimeLimit)
{
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    const std::size_t l1 = f.unit(b, k5a, subject, 1);
    place(l1, slot(1, 1));
    blockTeacher(a, {slot(1, 2), slot(1, 3)});
    ClearUndoRing();
    allowSlots(3);
    const auto before = CopyOf(plan());
    static std::int64_t now = 0;
    now = 0;
    // A clock that advances by one at each reading makes the time limit independent of the
    // machine: a limit of 1000 is used up after about as many readings.
    moveChainSearch().ChainTicks = [] { return now++; };

    EXPECT_FALSE(search(u, 0, 0, 1, 0)) << "a time limit of 0 does no step";
    EXPECT_EQ(KeptProposalCount(), 0);
    // The return value stays false although chains were found. SuchErgebnis and the kept list
    // carry the result in this mode.
    EXPECT_FALSE(search(u, 0, 0, 1, 1000));
    EXPECT_EQ(moveChainSearch().SuchErgebnis, 2);
    // L1 to Monday 2 or to Monday 3: two proposals, cheapest first.
    ASSERT_EQ(KeptProposalCount(), 2);
    EXPECT_LE(KeptProposal(1).cost, KeptProposal(2).cost);
    EXPECT_EQ(KeptProposal(1).saved, 1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

// --- the fixed-room check ---

class MoveChainRoomTest : public MoveChainTest {
protected:
    // U (fixed room R1) fits only at Monday 1, where L1 stands; R1 is taken there by another
    // teacher's lesson that the chain does not touch.
    void build(int ringSize)
    {
        k5a = f.klasse("5a", 5);
        const std::size_t other = f.klasse("6a", 6);
        r1 = f.room("R1");
        std::vector<std::size_t> ring;
        // Each unit gets a teacher of its own who is blocked at Monday 2. With two allowed slots,
        // that leaves Monday 1 for the whole ring.
        for (int i = 1; i <= ringSize; ++i) {
            const std::size_t t = f.teacher("A" + std::to_string(i));
            const std::size_t k = i == 1 ? k5a : f.klasse("c" + std::to_string(i), 5);
            ring.push_back(f.unit(t, k, subject, 1));
            blockTeacher(t, {slot(1, 2)});
        }
        u = ring.front();
        if (ringSize > 1) {
            auto& items = ring;
            std::uint16_t number = 0;
            // AddCoupling fills in the number that the units then share. Ringnachfolger names the
            // next unit, and the remainder closes the ring: with nine units the last points to the
            // first.
            ASSERT_EQ(AddCoupling(plan(), number), 1);
            for (std::size_t i = 0; i < items.size(); ++i) {
                unit(items[i]).Kopplung = number;
                unit(items[i]).Ringnachfolger = static_cast<std::uint16_t>(items[(i + 1) % items.size()]);
            }
        }
        // The last unit of the ring holds the fixed room.
        unit(ring.back()).Raum = static_cast<std::uint16_t>(r1);
        const std::size_t b = f.teacher("B");
        l1 = f.unit(b, k5a, subject, 1);
        place(l1, slot(1, 1));
        const std::size_t z = f.teacher("Z");
        // This lesson keeps R1 occupied at Monday 1. It is fixed because 6a is graded, so a chain
        // could otherwise move it away and free the room.
        const std::size_t inRoom = f.unit(z, other, subject, 1);
        place(inRoom, slot(1, 1));
        FixUnitAtSlot(plan(), inRoom, slot(1, 1));
        AssignRoomAtSlot(plan(), r1, z, slot(1, 1), 0, 0);
        ClearUndoRing();
        allowSlots(2);
    }
    std::size_t k5a = 0, r1 = 0, u = 0, l1 = 0;
};

TEST_F(MoveChainRoomTest, ATakenFixedRoomIsRefusedWhateverTheOtherAllowances)
{
    struct Case {
        std::uint8_t fix, subjectRooms, teacherRooms;
        bool accepted;
    };
    // The row with both other allowances on is the one the earlier rule let through.
    for (const Case c : {Case{0, 0, 0, false}, Case{0, 1, 1, false}, Case{0, 1, 0, false}, Case{1, 0, 0, true},
                         Case{1, 1, 1, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.fix) << int(c.subjectRooms) << int(c.teacherRooms));
        // Each row gets a new plan, so the subject has to be created again in it, and build() sets
        // its unit numbers anew.
        f = testing_support::CoupledPlan{};
        subject = f.subject("M");
        build(1);
        moveChainSearch().Verschiebeparameter.FixraumFehlerErlaubt = c.fix;
        moveChainSearch().Verschiebeparameter.FachraumFehlerErlaubt = c.subjectRooms;
        moveChainSearch().Verschiebeparameter.LehrerraumFehlerErlaubt = c.teacherRooms;
        const auto before = CopyOf(plan());
        // Only the first allowance decides: 0/1/1 is refused, 1/0/0 is accepted.
        EXPECT_EQ(search(u, 0, 0), c.accepted);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
        FreeMoveChainSearch();
    }
}

TEST_F(MoveChainRoomTest, EveryUnitOfALargeCouplingIsLookedAt)
{
    // The ninth unit of the ring holds the fixed room: beyond the eight the earlier rule read.
    build(9);
    const auto before = CopyOf(plan());
    EXPECT_FALSE(search(u, 0, 0));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainRoomTest, TheMoveRequestReportsTheTakenFixedRoom)
{
    build(1);
    moveChainSearch().Verschiebeparameter.FachraumFehlerErlaubt = 1;
    moveChainSearch().Verschiebeparameter.LehrerraumFehlerErlaubt = 1;
    std::string texts, classes;
    std::uint8_t from2 = 0, to2 = 0;
    const auto before = CopyOf(plan());
    // The same rule at the check before a search: the taken room shows as KeinRaum, and the bit
    // goes once FixraumFehlerErlaubt is 1, although nothing in the plan has changed.
    const std::uint32_t bits = CheckMoveRequest(plan(), u, 0, texts, classes, from2, to2, slot(1, 1));
    EXPECT_NE(bits & MoveRequest::KeinRaum, 0u);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    moveChainSearch().Verschiebeparameter.FixraumFehlerErlaubt = 1;
    EXPECT_EQ(CheckMoveRequest(plan(), u, 0, texts, classes, from2, to2, slot(1, 1)) & MoveRequest::KeinRaum, 0u);
}

// --- the store ---

class MoveChainStoreTest : public MoveChainTest {
protected:
    // Nodes land at index 1, 2 and so on in the order of the costs, as long as the capacity lasts.
    // The tests rely on this when they name nodes by index.
    void fill(std::size_t capacity, const std::vector<std::int32_t>& costs)
    {
        InitMoveChainSearch(plan(), capacity);
        for (const std::int32_t c : costs) {
            TKettenknoten n{};
            n.cost = c;
            n.serial = ++moveChainSearch().KnotenNummer;
            EnqueueChainNode(n);
        }
    }
    std::vector<std::int32_t> queuedCosts() const
    {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 1; i <= moveChainSearch().KnotenZahl; ++i)
            out.push_back(moveChainSearch().Kettenknoten[static_cast<std::size_t>(i)].cost);
        return out;
    }
};

TEST_F(MoveChainStoreTest, PicksTheCheapestAndOfEqualCostTheHighestIndex)
{
    // Costs 5, 3, 7, 3 at index 1 to 4: the tie at 3 goes to index 4, the worst is index 3. Once
    // index 4 is marked as discarded, the next call removes it and returns index 2. An empty queue
    // gives 0.
    fill(100, {5, 3, 7, 3});
    EXPECT_EQ(FindBestChainNode(), 4);
    EXPECT_EQ(FindWorstChainNode(), 3);
    moveChainSearch().Kettenknoten[4].cost = kChainDiscarded;
    EXPECT_EQ(FindBestChainNode(), 2) << "the discarded node is removed on the way";
    EXPECT_EQ(queuedCosts(), (std::vector<std::int32_t>{5, 3, 7}));
    InitMoveChainSearch(plan(), 100);
    EXPECT_EQ(FindBestChainNode(), 0);
}

TEST_F(MoveChainStoreTest, AFullStoreKeepsOnlyCheaperChildren)
{
    // The store is full with three nodes. A child of cost 9 is not below the worst and is dropped;
    // one of cost 8 takes the place of the 9 at index 2.
    fill(3, {5, 9, 7});
    TKettenknoten child{};
    child.cost = 9;
    EnqueueChainNode(child);
    EXPECT_EQ(queuedCosts(), (std::vector<std::int32_t>{5, 9, 7})) << "not cheaper than the worst: lost";
    child.cost = 8;
    EnqueueChainNode(child);
    EXPECT_EQ(queuedCosts(), (std::vector<std::int32_t>{5, 8, 7}));
}

TEST_F(MoveChainStoreTest, SelectsTheCheapestNodesInRisingCostStableForTies)
{
    // The four cheapest are index 5 (cost 1), 2 and 4 (cost 2) and 1 (cost 4). Here the lower
    // index wins a tie, unlike in FindBestChainNode. The list counts from 1 and ends with a 0.
    fill(100, {4, 2, 9, 2, 1, 4});
    std::array<std::int32_t, 11> list{};
    SelectBestChainNodes(4, list);
    EXPECT_EQ((std::vector<std::int32_t>{list[1], list[2], list[3], list[4], list[5]}),
              (std::vector<std::int32_t>{5, 2, 4, 1, 0}));
}

TEST_F(MoveChainStoreTest, KeepsTheBestProposalsInRisingCost)
{
    fill(100, {});
    // After three insertions the list is 20, 40, 50. Then 10 pushes out 50, and 30 pushes out 40,
    // which leaves 10, 20, 30.
    for (const std::int32_t c : {50, 20, 40, 10, 30}) {
        TKettenknoten n{};
        n.cost = c;
        InsertBestChainProposal(n, 3);
    }
    ASSERT_EQ(KeptProposalCount(), 3);
    EXPECT_EQ(KeptProposal(1).cost, 10);
    EXPECT_EQ(KeptProposal(2).cost, 20);
    EXPECT_EQ(KeptProposal(3).cost, 30);
    TKettenknoten worse{};
    worse.cost = 30;
    InsertBestChainProposal(worse, 3);
    EXPECT_EQ(KeptProposal(3).cost, 30);
}

TEST_F(MoveChainStoreTest, SavingAProposalMakesRoomOrWarns)
{
    // Kept proposals and queued nodes share the capacity of two. The first save gives up the node
    // of cost 9, the second the node of cost 5; the third finds no queued node left to give up and
    // is refused with a message.
    fill(2, {5, 9});
    TKettenknoten shown{};
    shown.cost = 1;
    EXPECT_TRUE(SaveChainProposal(shown));
    EXPECT_EQ(queuedCosts(), (std::vector<std::int32_t>{5}));
    EXPECT_EQ(KeptProposal(1).saved, 1);
    EXPECT_TRUE(SaveChainProposal(shown));
    EXPECT_EQ(moveChainSearch().KnotenZahl, 0);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Kann nicht mehr gespeichert werden.");
    EXPECT_FALSE(SaveChainProposal(shown));
}

TEST_F(MoveChainStoreTest, DuplicatesOfAProposalAndBannedMovesLeaveTheQueue)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t u1 = f.unit(a, k, subject, 1);
    const std::size_t u2 = f.unit(a, k, subject, 1);
    InitMoveChainSearch(plan(), 100);
    auto chain = [&](std::size_t u, std::uint8_t from, std::uint8_t to) {
        TKettenknoten n{};
        n.links = 2;
        n.link[1] = {0, 1, 0, 0, static_cast<std::int32_t>(u1)};
        n.link[2] = {from, to, 0, 0, static_cast<std::int32_t>(u)};
        return n;
    };
    EnqueueChainNode(chain(u2, 1, 3));
    EnqueueChainNode(chain(u2, 1, 4));
    EnqueueChainNode(chain(u2, 1, 3));
    EnqueueChainNode(chain(u2, 1, 5));
    // A from slot of 0 bans the target from every start. Bans are numbered from 1, hence the
    // increment before use.
    moveChainSearch().Kettenverbote[++moveChainSearch().KettenverboteZahl] = {static_cast<std::int32_t>(u2), 0, 5};
    moveChainSearch().VerglichenStufen = 2;
    // Both nodes that move u2 from 1 to 3 equal the proposal in the two compared links, and the
    // node going to 5 meets the ban. Only the one going to 4 stays.
    DropNodesLikeProposal(plan(), chain(u2, 1, 3));
    ASSERT_EQ(moveChainSearch().KnotenZahl, 1);
    EXPECT_EQ(moveChainSearch().Kettenknoten[1].link[2].to, 4);
}

// --- settings and bans ---

TEST_F(MoveChainTest, BansAreByCouplingAndAnyFromSlotBansOnlyThatTarget)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t u1 = f.unit(a, k, subject, 1);
    const std::size_t u2 = f.unit(b, k, subject, 1);
    const std::size_t other = f.unit(b, k, subject, 1);
    f.couple({u1, u2});
    TKettenknoten n{};
    n.links = 2;
    n.link[1] = {3, 7, 0, 0, static_cast<std::int32_t>(u1)};
    n.link[2] = {4, 9, 0, 0, static_cast<std::int32_t>(u1)};
    ASSERT_TRUE(AddChainBan(n, 1, false));
    ASSERT_TRUE(AddChainBan(n, 2, true));
    struct Case {
        std::size_t unit, from, to;
        bool banned;
    };
    // The first ban holds for 3 to 7 alone, so 2 to 7 stays open; the second holds for target 9
    // from every start. Both reach u2 through the coupling, but not the uncoupled unit of the same
    // teacher.
    for (const Case c : {Case{u1, 3, 7, true}, Case{u2, 3, 7, true}, Case{u1, 2, 7, false}, Case{u1, 1, 9, true},
                         Case{u2, 8, 9, true}, Case{u1, 4, 8, false}, Case{other, 3, 7, false}})
        EXPECT_EQ(IsChainMoveBanned(plan(), c.unit, c.from, c.to), c.banned) << c.unit << " " << c.from << ">" << c.to;
    // Two bans exist already, so 28 more make 30. Equal bans are counted singly and not merged.
    for (int i = 3; i <= 30; ++i)
        ASSERT_TRUE(AddChainBan(n, 1, false));
    EXPECT_FALSE(AddChainBan(n, 1, false)) << "a 31st ban is refused";
    moveChainSearch().VerboteneLehrer = {};
    // The banned teacher gives only u2, yet u1 has to be in the set, because coupled lessons move
    // together.
    IncludeSetMember(b, moveChainSearch().VerboteneLehrer);
    plan().LeiteinheitenZahl = static_cast<std::uint16_t>(plan().EinheitenZahl);
    BuildBannedUnitSet(plan());
    EXPECT_TRUE(IsSetMember(u1, moveChainSearch().VerboteneEinheiten)) << "a banned teacher bans the whole coupling";
}

TEST_F(MoveChainTest, SearchSetsComeFromTheSettingsFileOrDefaultToGradedClasses)
{
    const std::size_t graded = f.klasse("5a", 5);
    const std::size_t course = f.klasse("K12", 12);
    // This flag keeps the class out of the default set although it has a grade.
    plan().schoolClass(course)->Klassenflags |= 0x40;
    const std::size_t noGrade = f.klasse("X", 0);
    programState().MainIniFile = nullptr;
    LoadMoveSearchSets(plan());
    EXPECT_TRUE(IsSetMember(graded, moveChainSearch().Verschiebeparameter.ErlaubteKlassen));
    EXPECT_FALSE(IsSetMember(course, moveChainSearch().Verschiebeparameter.ErlaubteKlassen));
    EXPECT_FALSE(IsSetMember(noGrade, moveChainSearch().Verschiebeparameter.ErlaubteKlassen));

    testing_support::TempDir dir;
    auto ini = tnewinifile::CreateEmpty(dir.path() / "korva0.ini");
    TAuswahlMenge classes{}, specials{};
    IncludeSetMember(noGrade, classes);
    // Special hours are stored in the set one higher than their number.
    IncludeSetMember(3 + 1, specials); // special hour 3
    plan().SonderstundenMax = 5;
    for (int i = 1; i <= 5; ++i)
        plan().Sonderstunden[i].Kuerzel = "S" + std::to_string(i);
    programState().MainIniFile = ini.get();
    moveChainSearch().Verschiebeparameter.ErlaubteKlassen = classes;
    moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden = specials;
    SaveMoveSearchSets(plan());
    // Emptied, so that the sets compared below can only have come from the file.
    moveChainSearch().Verschiebeparameter = TVerschiebeParameter{};
    programState().Settings.auchklzpruefen = true;
    LoadMoveSearchSets(plan());
    programState().MainIniFile = nullptr;
    EXPECT_EQ(moveChainSearch().Verschiebeparameter.ErlaubteKlassen, classes);
    EXPECT_EQ(moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden, specials);
    // Classes are stored by short name, each followed by a bar. X has no grade and is loaded all
    // the same: a stored set replaces the default.
    EXPECT_EQ(ini->ReadString("Verschieben", "ErlaubteKlassen", ""), "X|");
    EXPECT_EQ(moveChainSearch().Verschiebeparameter.NurFachraeume, 0);
}

TEST_F(MoveChainTest, MorningOnlyLeavesNoAfternoonSlotForAnyLink)
{
    // Morning slots are numbered first, so the two checks lie on either side of the boundary
    // between morning and afternoon.
    BuildTargetSlotSet(plan(), true);
    EXPECT_TRUE(IsTargetSlotAllowed(plan(), plan().MorgenSlotZahl));
    EXPECT_FALSE(IsTargetSlotAllowed(plan(), plan().MorgenSlotZahl + 1u));
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t u = f.unit(f.teacher("A"), k, subject, 1);
    LoadMoveSearchSets(plan());
    TKettenknoten n{};
    n.links = 1;
    n.link[1].unit = static_cast<std::int32_t>(u);
    TKettenZielpuffer marks{};
    MarkChainTargetSlots(plan(), n, marks);
    // Every afternoon slot must be ruled out here as well, since the marks decide where a link may
    // go.
    for (std::size_t s = plan().MorgenSlotZahl + 1u; s <= plan().SlotZahl; ++s)
        EXPECT_EQ(marks[s], kChainSlotImpossible) << s;
    EXPECT_EQ(marks[1], 0);
}

} // namespace

namespace {

TEST_F(MoveChainTest, ADoublePeriodMovesWithBothHoursAndIsTakenBackWhole)
{
    // 5a: the double D (B) at Monday 1-2, U (A) at Monday 3, X (C) at Monday 4. U dropped on
    // Monday 1 sends D to Monday 3-4 and X into the Monday 2 that D left.
    moveChainSearch().Verschiebeparameter.AuchDoppel = 1;
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t c = f.teacher("C");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    const std::size_t d = f.unit(b, k5a, subject, 2);
    const std::size_t x = f.unit(c, k5a, subject, 1);
    // The unit consists of exactly one double. MaxProTag has to be 2, or both hours could not lie
    // on one day.
    unit(d).Blockgroesse = 2;
    unit(d).MinDoppelstunden = unit(d).MaxDoppelstunden = 1;
    unit(d).MaxProTag = 2;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), d, slot(1, 1), 2));
    place(u, slot(1, 3));
    place(x, slot(1, 4));
    blockTeacher(b, {slot(1, 5)});
    ClearUndoRing();
    allowSlots(4);
    const auto before = CopyOf(plan());

    ASSERT_TRUE(search(u, slot(1, 3), slot(1, 1)));
    ASSERT_EQ(linkUnits(), (std::vector<std::size_t>{u, d, x}));
    EXPECT_EQ(work.link[2].from, slot(1, 1));
    EXPECT_EQ(work.link[2].from2, slot(1, 2));
    EXPECT_EQ(work.link[2].to, slot(1, 3));
    EXPECT_EQ(work.link[2].to2, slot(1, 4));
    EXPECT_EQ(work.link[3].to, slot(1, 2));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");

    TKettenRaumErgebnis rooms;
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
    const std::int32_t p0 = programState().UndoPosition;
    ApplyChainProposal(plan(), work, rooms);
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    int removals = 0, placements = 0;
    for (std::int32_t i = 1; i <= CountUndoActionRecords(); ++i) {
        // The low two bits of Uinfo tell the kind of record; other bits, such as the action mark,
        // must be masked off.
        removals += (programState().UndoRing->record(p0 + i).Uinfo & 3) == kUndoGeloescht;
        placements += (programState().UndoRing->record(p0 + i).Uinfo & 3) == kUndoVerplant;
    }
    // U and X move one hour each and D two, so 1 + 2 + 1 = 4 removals and as many placements.
    EXPECT_EQ(removals, 4);
    EXPECT_EQ(placements, 4);
    EXPECT_NE(programState().UndoRing->record(p0 + 1).Uinfo & kUndoAbschluss, 0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainTest, ASpecialHourInTheWayIsDisplacedOnlyWhenTheSearchMayDoSo)
{
    struct Case {
        bool displaceable;
        bool found;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.displaceable);
        f = testing_support::CoupledPlan{};
        subject = f.subject("M");
        plan().SonderstundenMax = 3;
        plan().Sonderstunden[3] = {"Konf", "Konferenz", kSonderL};
        const std::size_t k5a = f.klasse("5a", 5);
        const std::size_t a = f.teacher("A");
        const std::size_t u = f.unit(a, k5a, subject, 1);
        // A negative cell holds a special hour: -3 is the Konferenz entered as number 3. It stands
        // where the lesson has to go, as A is blocked at the other allowed slot.
        plan().teacher(a)->Plan[slot(1, 1)] = -3;
        blockTeacher(a, {slot(1, 2)});
        ClearUndoRing();
        allowSlots(2);
        // Added after allowSlots, because that call loads the search sets.
        if (c.displaceable)
            IncludeSetMember(3 + 1, moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden);
        const auto before = CopyOf(plan());
        ASSERT_EQ(search(u, 0, 0), c.found);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
        FreeMoveChainSearch();
        if (!c.found)
            continue;
        ASSERT_EQ(work.specialCount, 1);
        // The chain notes cell and teacher of the special hour it lifts; the cell then goes to the
        // lesson, and undo brings the -3 back.
        EXPECT_EQ(work.specials[1].cell, -3);
        EXPECT_EQ(work.specials[1].teacher, static_cast<std::int16_t>(a));
        TKettenRaumErgebnis rooms;
        ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
        ApplyChainProposal(plan(), work, rooms);
        EXPECT_EQ(teacherEntry(a, slot(1, 1)), static_cast<int>(u));
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
}

TEST_F(MoveChainTest, ALessonLeavesAGapOnlyInsideTheClassDay)
{
    // Periods 1..4 lie before the core-hour limit 5: taking a lesson out there always leaves a
    // gap. Later on it leaves one only between other lessons of the day.
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t t = f.teacher("A");
    const std::size_t lesson = f.unit(t, k, subject, 10);
    for (const int p : {1, 2, 3, 4, 5, 6, 8})
        place(lesson, slot(1, p));
    place(lesson, slot(2, 6));
    LoadMoveSearchSets(plan());
    struct Case {
        int day, period;
        bool gap;
    };
    // Monday holds periods 1 to 6 and 8, Tuesday only period 6. Without Monday 6 a hole opens
    // between 5 and 8; Monday 8 is the last lesson, Tuesday 6 the only one, and Monday 7 is empty
    // anyway.
    for (const Case c : {Case{1, 2, true}, Case{1, 6, true}, Case{1, 8, false}, Case{2, 6, false}, Case{1, 7, false}}) {
        TKettenknoten n{};
        // True means that the node may go on, whether or not a gap was noted; IsOpenGap tells the
        // two apart.
        EXPECT_TRUE(CheckGapAtSlot(plan(), k, slot(c.day, c.period), n));
        EXPECT_EQ(IsOpenGap(k, slot(c.day, c.period), n), c.gap) << c.day << "/" << c.period;
    }
    TKettenknoten full{};
    // 60 gaps fill the node's list, so the gap at period 2 finds no room.
    full.gapCount = 60;
    EXPECT_FALSE(CheckGapAtSlot(plan(), k, slot(1, 2), full)) << "a 61st gap refuses the child";
}

TEST_F(MoveChainTest, AChainLongerThanTheLimitIsNeverFinished)
{
    // Two moves need three links.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t c = f.teacher("C");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    place(f.unit(b, k5a, subject, 1), slot(1, 1));
    place(f.unit(c, k5a, subject, 1), slot(1, 3));
    blockTeacher(a, {slot(1, 2), slot(1, 3)});
    blockTeacher(b, {slot(1, 2)});
    ClearUndoRing();
    allowSlots(3);
    const auto before = CopyOf(plan());
    moveChainSearch().Verschiebeparameter.MaxStufen = 2;
    EXPECT_FALSE(search(u, 0, 0));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    // The same plan serves again, because the failed search left it unchanged. One link more is
    // enough: U, the lesson at Monday 1 and the one at Monday 3.
    moveChainSearch().Verschiebeparameter.MaxStufen = 3;
    EXPECT_TRUE(search(u, 0, 0));
    EXPECT_EQ(work.links, 3);
}

TEST_F(MoveChainTest, ChildThatBreaksTheDoubleCountIsNeverQueuedWhenItCounts)
{
    // W has no double allowed; moving its Tuesday lesson beside its Monday one would make one.
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t w = f.unit(f.teacher("B"), k, subject, 2);
    // Two hours a day are allowed, so that only the double count can refuse the move.
    unit(w).MaxProTag = 2;
    place(w, slot(1, 1));
    place(w, slot(2, 1));
    LoadMoveSearchSets(plan());
    const auto before = CopyOf(plan());
    for (const std::uint8_t doubleCount : {std::uint8_t{1}, std::uint8_t{0}}) {
        moveChainSearch().Verschiebeparameter.DoppelZahl = doubleCount;
        InitMoveChainSearch(plan());
        TKettenknoten parent{};
        parent.links = 1;
        parent.link[1] = {static_cast<std::uint8_t>(slot(2, 1)), 0, 0, 0, static_cast<std::int32_t>(w)};
        // Entered in the parent before it is copied, so that the child knows the unit as affected
        // too.
        AddAffectedUnit(plan(), parent, w);
        TKettenknoten child = parent;
        child.placed = 1;
        child.link[1].to = static_cast<std::uint8_t>(slot(1, 2));
        // The parent has to stand in the plan, with the Tuesday lesson lifted, while the child is
        // rated. The same parent must be taken out afterwards, or the plan would stay changed.
        ApplyChainForExpansion(plan(), parent);
        EXPECT_EQ(RateChainNode(plan(), child, 1, 0), doubleCount == 0) << int(doubleCount);
        RevertChainExpansion(plan(), parent);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
}

TEST_F(MoveChainTest, PlacingAnOpenLessonIsCheaperThanMovingAPlacedOne)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t open = f.unit(a, k, subject, 1);
    const std::size_t placed = f.unit(a, k, subject, 1);
    place(placed, slot(1, 3));
    LoadMoveSearchSets(plan());
    InitMoveChainSearch(plan());
    // Rates a finished chain of one link that takes the unit to Monday 1. It differs between the
    // two calls only in the unit and its from slot, where 0 means an open lesson.
    auto finishedOneLink = [&](std::size_t u, std::uint8_t from) {
        TKettenknoten n{};
        n.links = 1;
        n.link[1] = {from, 0, 0, 0, static_cast<std::int32_t>(u)};
        AddAffectedUnit(plan(), n, u);
        TKettenknoten child = n;
        child.placed = 1;
        child.link[1].to = static_cast<std::uint8_t>(slot(1, 1));
        ApplyChainForExpansion(plan(), n);
        EXPECT_TRUE(RateChainNode(plan(), child, 1, 0));
        RevertChainExpansion(plan(), n);
        EXPECT_EQ(child.openTerm, -50);
        return child.cost;
    };
    moveChainSearch().Verschiebeparameter.LPlanGewicht = 0;
    moveChainSearch().Verschiebeparameter.VBewGewicht = 0;
    // Length and the -50 for finishing are the same in both costs and cancel out, which leaves the
    // 200 that the open lesson is cheaper. The weights above are set before the lambda runs, so no
    // rating term disturbs this.
    EXPECT_EQ(finishedOneLink(placed, static_cast<std::uint8_t>(slot(1, 3))) - finishedOneLink(open, 0), 200);
}

} // namespace

namespace {

TEST_F(MoveChainTest, BansAndLinksReadAsTheProposalWindowListsThem)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t u = f.unit(f.teacher("Ab"), k, subject, 1);
    TKettenknoten n{};
    n.links = 1;
    n.link[1] = {static_cast<std::uint8_t>(slot(1, 1)), static_cast<std::uint8_t>(slot(2, 3)), 0, 0,
                 static_cast<std::int32_t>(u)};
    AddChainBan(n, 1, false);
    AddChainBan(n, 1, true);
    SetFixedLevels(n, 1);
    // The exact ban names its start, the general one shows Alle instead. Indices outside the list,
    // such as ban 3 or link 0, give an empty text.
    EXPECT_EQ(FormatChainBan(plan(), 1), "  5a   Ab Mo 1>Di 3");
    EXPECT_EQ(FormatChainBan(plan(), 2), "  5a   Ab Alle>Di 3");
    EXPECT_EQ(FormatChainBan(plan(), 3), "");
    EXPECT_EQ(FormatFixedLevel(plan(), 1), "  5a   Ab Mo 1>Di 3");
    EXPECT_EQ(FormatChainLink(plan(), n, 1), "   5a   Ab Mo 1 -> Di 3");
    EXPECT_EQ(FormatChainLink(plan(), n, 0), "");
}

TEST_F(MoveChainTest, TheMoveRequestNamesWhatStandsAgainstIt)
{
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t ungraded = f.klasse("X", 0);
    const std::size_t a = f.teacher("A");
    const std::size_t u = f.unit(a, k5a, subject, 2);
    const std::size_t fixedUnit = f.unit(f.teacher("F"), k5a, subject, 1);
    const std::size_t block = f.unit(f.teacher("G"), k5a, subject, 3);
    const std::size_t outside = f.unit(f.teacher("H"), ungraded, subject, 1);
    const std::size_t banned = f.unit(f.teacher("J"), k5a, subject, 1);
    unit(block).Blockgroesse = 3;
    // U holds Monday 1 and Tuesday 1. Going from Tuesday to Monday 3 would put two lessons on
    // Monday, whereas going from Monday 1 to Monday 3 leaves the day with one.
    place(u, slot(1, 1));
    place(u, slot(2, 1));
    place(fixedUnit, slot(1, 2));
    FixUnitAtSlot(plan(), fixedUnit, slot(1, 2));
    plan().schoolClass(k5a)->Plan[slot(1, 4)] = kEintragBlockiert;
    ClearUndoRing();
    LoadMoveSearchSets(plan());
    IncludeSetMember(banned, moveChainSearch().VerboteneEinheiten);
    using namespace MoveRequest;
    struct Case {
        const char* what;
        std::size_t unit, from, target;
        std::uint32_t has, hasNot;
        const char* text;
    };
    const std::size_t mo1 = slot(1, 1), mo3 = slot(1, 3), mo4 = slot(1, 4), di1 = slot(2, 1), di3 = slot(2, 3);
    for (const Case c : {
             Case{"no unit", 0, 0, mo3, KeineEinheit, ~KeineEinheit, ""},
             Case{"block of three", block, 0, mo3, Blockeinheit, ~Blockeinheit, ""},
             Case{"fixed start", fixedUnit, slot(1, 2), mo3, StartFixiert, 0, ""},
             Case{"class not allowed", outside, 0, mo3, KlasseAusgeschlossen, 0, ""},
             Case{"banned unit", banned, 0, mo3, Verboten, 0, ""},
             Case{"already at the target", u, di1, mo1, SchonAmZiel, 0, ""},
             Case{"class blocked at the target", u, mo1, mo4, KlasseGesperrt, TagVoll, "5a: Zielstunde nicht verf\xFC" "gbar\r"},
             Case{"day full on another day", u, di1, mo3, TagVoll, 0, "  Mal am "},
             Case{"same day never full", u, mo1, mo3, 0, TagVoll | SchonAmZiel, ""},
             Case{"start and target the same", u, mo1, mo1, 0, ZielProbleme | SchonAmZiel, ""},
             Case{"free target", u, di1, di3, 0, ~0u, ""},
         }) {
        std::string texts, classes;
        std::uint8_t from2 = 0, to2 = 0;
        // All bits of has must be set and none of hasNot; others are tolerated. The complement in
        // the first two rows therefore demands that no further problem is reported, and ~0u in the
        // last that there is none at all.
        const std::uint32_t bits = CheckMoveRequest(plan(), c.unit, c.from, texts, classes, from2, to2, c.target);
        EXPECT_EQ(bits & c.has, c.has) << c.what << " " << std::hex << bits;
        EXPECT_EQ(bits & c.hasNot, 0u) << c.what << " " << std::hex << bits;
        // An empty expected text is found in any string, so those rows check the bits alone.
        EXPECT_NE(texts.find(c.text), std::string::npos) << c.what << ": " << texts;
    }
}

TEST_F(MoveChainTest, TargetSlotsKeepTheDayRulesAndTheOpenGaps)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t w = f.unit(f.teacher("A"), k, subject, 3);
    unit(w).MaxProTag = 2;
    unit(w).MaxDoppelstunden = 1;
    place(w, slot(1, 1));
    place(w, slot(1, 2));
    const std::size_t other = f.unit(f.teacher("B"), k, subject, 1);
    place(other, slot(2, 5));
    ClearUndoRing();
    LoadMoveSearchSets(plan());
    BuildTargetSlotSet(plan(), false);
    TKettenknoten n{};
    n.links = 1;
    n.link[1].unit = static_cast<std::int32_t>(w);
    TKettenZielpuffer marks{};
    MarkChainTargetSlots(plan(), n, marks);
    // The third hour of W would exceed its two a day, so the free periods are ruled out along with
    // the taken ones.
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(marks[slot(1, p)], kChainSlotImpossible) << "Monday already holds the day's two hours, period " << p;
    EXPECT_EQ(marks[slot(2, 1)], 0);
    EXPECT_EQ(marks[slot(2, 5)], kChainSlotOccupied);

    // One open gap of the class and one link left: a free slot must be that gap.
    n.gapCount = 1;
    n.gaps[1] = {static_cast<std::int16_t>(k), static_cast<std::uint8_t>(slot(2, 3))};
    MarkChainTargetSlots(plan(), n, marks);
    EXPECT_EQ(marks[slot(2, 3)], 0);
    EXPECT_EQ(marks[slot(2, 4)], kChainSlotImpossible);
    // Going there displaces a lesson, which becomes a further link and may itself fill the gap.
    EXPECT_EQ(marks[slot(2, 5)], kChainSlotOccupied) << "an occupied slot keeps its chance";
    // Two open gaps and one link: no chain can close them.
    n.gapCount = 2;
    n.gaps[2] = {static_cast<std::int16_t>(k), static_cast<std::uint8_t>(slot(2, 4))};
    MarkChainTargetSlots(plan(), n, marks);
    for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
        EXPECT_EQ(marks[s], kChainSlotImpossible) << s;
}

} // namespace

namespace {

TEST_F(MoveChainTest, AUnitThatMustNotLieOnNeighbouringDaysNeverGetsThemFromOneChain)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t v = f.unit(f.teacher("A"), k, subject, 2);
    unit(v).Folgetage = 3;
    unit(v).MaxProTag = 2;
    place(v, slot(4, 1));
    ClearUndoRing();
    LoadMoveSearchSets(plan());
    BuildTargetSlotSet(plan(), false);
    InitMoveChainSearch(plan());
    // V's open lesson went to Monday 1; its Thursday lesson is the next link to place.
    TKettenknoten n{};
    n.links = 2;
    n.placed = 1;
    n.link[1] = {0, static_cast<std::uint8_t>(slot(1, 1)), 0, 0, static_cast<std::int32_t>(v)};
    n.link[2] = {static_cast<std::uint8_t>(slot(4, 1)), 0, 0, 0, static_cast<std::int32_t>(v)};
    const auto before = CopyOf(plan());
    // Puts the parent into the plan: Monday 1 is taken and the Thursday lesson lifted, so
    // Wednesday and Friday have no neighbour left.
    ApplyChainForExpansion(plan(), n);
    struct Case {
        int day;
        bool child;
    };
    // Tuesday lies next to the Monday that the same chain has just filled, so no child may be
    // queued. A longer queue shows that one was.
    for (const Case c : {Case{2, false}, Case{3, true}, Case{5, true}}) {
        const std::int32_t queued = moveChainSearch().KnotenZahl;
        ExpandChainAtSlot(plan(), n, slot(c.day, 2));
        EXPECT_EQ(moveChainSearch().KnotenZahl > queued, c.child) << "day " << c.day;
    }
    RevertChainExpansion(plan(), n);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

} // namespace

namespace {

TEST_F(MoveChainTest, ASupervisionDuringTheSlotIsGivenUpAndComesBackWithUndo)
{
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t a = f.teacher("A");
    const std::size_t u = f.unit(a, k5a, subject, 1);
    plan().AufsichtenZahl = 1;
    plan().Aufsichten[1].Lage = kAufsichtIn;
    plan().Aufsichten[1].Slot = static_cast<std::uint8_t>(slot(1, 1));
    // Enters the teacher in the duty and the duty in the teacher's cell; a chain has to lift and
    // restore both.
    ASSERT_TRUE(AssignSupervision(plan(), 1, a));
    ASSERT_EQ(teacherEntry(a, slot(1, 1)), kEintragPraesenz);
    blockTeacher(a, {slot(1, 2)});
    ClearUndoRing();
    allowSlots(2);
    // Supervision uses the same offset of one as the special hours, counted from the negated cell
    // value.
    IncludeSetMember(-kEintragPraesenz + 1, moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden);
    const auto before = CopyOf(plan());

    ASSERT_TRUE(search(u, 0, 0));
    ASSERT_EQ(work.specialCount, 1);
    EXPECT_EQ(work.specials[1].kind, kChainSpecialTeacher | kChainSpecialDuty);
    EXPECT_EQ(work.specials[1].duty, 1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");

    TKettenRaumErgebnis rooms;
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
    EXPECT_EQ(plan().Aufsichten[1].Lehrer, 0) << "the duty is given up while the proposal is shown";
    RevertChainFromPlan(plan(), work, rooms);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    RevertChainFromPlan(plan(), work, rooms);
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "a second take-out changes nothing";

    // The chain was taken out above, so it must be put into the plan again before it can be
    // carried out.
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
    ApplyChainProposal(plan(), work, rooms);
    EXPECT_EQ(teacherEntry(a, slot(1, 1)), static_cast<int>(u));
    EXPECT_EQ(plan().Aufsichten[1].Lehrer, 0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

} // namespace

namespace {

TEST_F(MoveChainTest, TwoLessonsOfOneUnitUnderADoubleBothMoveOn)
{
    // The double U (A) fits only at Monday 1-2, where X (B) has two single lessons. Each of them
    // must become a link of its own; neither may be lost under the double.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t outside = f.klasse("z", 0); // not movable by any chain
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t u = f.unit(a, k5a, subject, 2);
    unit(u).Blockgroesse = 2;
    unit(u).MaxProTag = 2;
    unit(u).MinDoppelstunden = unit(u).MaxDoppelstunden = 1;
    const std::size_t x = f.unit(b, k5a, subject, 2);
    // X may have both hours on one day, even side by side, so its day rules do not stop the two
    // lessons from staying on Monday.
    unit(x).MaxProTag = 2;
    unit(x).MaxDoppelstunden = 1;
    place(x, slot(1, 1));
    place(x, slot(1, 2));
    const std::size_t busy = f.unit(a, outside, subject, 1);
    place(busy, slot(1, 3));
    ClearUndoRing();
    allowSlots(5);
    const auto before = CopyOf(plan());

    ASSERT_TRUE(search(u, 0, 0));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    // X appears twice, once for each lesson under the double; with one link its other hour would
    // have been overwritten.
    EXPECT_EQ(linkUnits(), (std::vector<std::size_t>{u, x, x}));
    TKettenRaumErgebnis rooms;
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));
    ApplyChainProposal(plan(), work, rooms);
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    EXPECT_EQ(unit(x).Verplant, 2);
    EXPECT_EQ(unit(u).Verplant, 2);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainTest, AFixedLessonUnderTheSecondHourOfADoubleStaysWhereItIs)
{
    // The double U fits at Monday 1-2 only by pushing aside B's fixed lesson at Monday 2,
    // which would find a place at Monday 3; A is held at Monday 3 by a lesson no chain moves.
    const std::size_t k5a = f.klasse("5a", 5);
    const std::size_t outside = f.klasse("z", 0);
    const std::size_t a = f.teacher("A");
    const std::size_t b = f.teacher("B");
    const std::size_t u = f.unit(a, k5a, subject, 2);
    unit(u).Blockgroesse = 2;
    unit(u).MaxProTag = 2;
    unit(u).MinDoppelstunden = unit(u).MaxDoppelstunden = 1;
    const std::size_t fixedLesson = f.unit(b, k5a, subject, 1);
    place(fixedLesson, slot(1, 2));
    FixUnitAtSlot(plan(), fixedLesson, slot(1, 2));
    // Class z has no grade, so this lesson stays in place without being fixed.
    place(f.unit(a, outside, subject, 1), slot(1, 3));
    ClearUndoRing();
    allowSlots(3);
    const auto before = CopyOf(plan());
    EXPECT_FALSE(search(u, 0, 0));
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}


// The plan of TakesTheShortestOfSeveralChains, for the driver: U of teacher A fits only at
// Monday 1, where L1 stands; L1 may go on to a free Monday 2 or 4.
class MoveChainDriverTest : public MoveChainTest {
protected:
    // Sets no search limits: RunMoveChainSearch is called without them, whereas the tests that
    // call StartMoveChainSearch directly load the sets themselves first.
    void SetUp() override
    {
        MoveChainTest::SetUp();
        const std::size_t k5a = f.klasse("5a", 5);
        const std::size_t a = f.teacher("A");
        u = f.unit(a, k5a, subject, 1);
        l1 = f.unit(f.teacher("B"), k5a, subject, 1);
        const std::size_t l2 = f.unit(f.teacher("C"), k5a, subject, 1);
        place(l1, slot(1, 1));
        place(l2, slot(1, 3));
        blockTeacher(a, {slot(1, 2), slot(1, 3), slot(1, 4)});
        ClearUndoRing();
    }
    void TearDown() override
    {
        // The installed window refers to this fixture and must be gone before the fixture is
        // destroyed.
        ResetPlacementServices();
        MoveChainTest::TearDown();
    }
    // A proposal window whose planner carries out the first proposal (or, with carryOut false,
    // closes it), and notes what the program state was while it was open.
    void installWindow(bool carryOut)
    {
        // Runs the queue that the driver has filled. A time limit above 0 selects mode 1,
        // otherwise the first chain found is taken, checked for rooms and then carried out or
        // reverted.
        placementServices().moveProposalWindow = [this, carryOut](tdaten2& p, std::int64_t ms) {
            ++windowRuns;
            activeInWindow = programState().MoveSearchActive;
            kStartInWindow = moveChainSearch().Verschiebeparameter.KStartFrei;
            TKettenknoten proposal{};
            if (moveChainSearch().KnotenZahl > 0 && RunMoveChainLoop(p, proposal, ms > 0 ? 1 : 0, 20, 150, ms)) {
                TKettenRaumErgebnis rooms;
                if (CheckChainRooms(p, proposal, rooms, false)) {
                    // Reports that a proposal was shown; without it the driver tells the planner
                    // that nothing was found.
                    moveChainSearch().SuchErgebnis = 2;
                    if (carryOut)
                        ApplyChainProposal(p, proposal, rooms);
                    else
                        RevertChainFromPlan(p, proposal, rooms);
                }
            }
        };
    }
    std::size_t u = 0, l1 = 0;
    int windowRuns = 0;
    bool activeInWindow = false;
    // 0xFF means that no window has run, so it cannot be mistaken for the switch values 0 and 1.
    std::uint8_t kStartInWindow = 0xFF;
};

TEST_F(MoveChainDriverTest, ADropCarriesOutTheChosenChainAndRestoresTheSearchState)
{
    testing_support::ScriptedDialogs dialogs;
    installWindow(true);
    // These values differ from those of the fixture, and autosave starts switched off, so a driver
    // that set defaults instead of putting back what it found would be noticed.
    moveChainSearch().Verschiebeparameter.KurzGewicht = 7;
    moveChainSearch().Verschiebeparameter.KStartFrei = 1;
    programState().AutosaveErlaubt = false;
    const auto untouched = CopyOf(plan());

    EXPECT_FALSE(RunMoveChainSearch(plan(), u, 0, 0));
    EXPECT_EQ(windowRuns, 1);
    EXPECT_TRUE(activeInWindow) << "the plan grids must report slots while the window is open";
    EXPECT_FALSE(programState().MoveSearchActive);
    EXPECT_FALSE(programState().AutosaveErlaubt);
    EXPECT_EQ(moveChainSearch().Verschiebeparameter.KurzGewicht, 7);
    EXPECT_EQ(moveChainSearch().Verschiebeparameter.KStartFrei, 1);
    EXPECT_EQ(moveChainSearch().KnotenMax, 0) << "the store lives only during the search";
    EXPECT_EQ(unit(u).Verplant, 1) << "the placed hours are counted again after a search of an open lesson";
    EXPECT_EQ(dialogs.messages().size(), 0u);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *untouched), "") << "the chain is one undo action";
    EXPECT_EQ(PlanInconsistencies(plan()), "");
}

TEST_F(MoveChainDriverTest, ASearchThatShowsNothingSaysSoAndLeavesThePlan)
{
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Es wurde keine passende Verlegung gefunden!");
    // Every free slot of the class taken: U can only displace L1, and L1 has nowhere to go.
    const std::size_t k = plan().unit(u)->Klasse;
    // Fills every empty cell of the class on all days, before the copy is taken, so that the
    // blocks count as part of the plan.
    for (std::size_t p = 1; p <= plan().SlotZahl; ++p)
        if (plan().schoolClass(k)->Plan[p] == 0)
            plan().schoolClass(k)->Plan[p] = kEintragBlockiert;
    installWindow(true);
    const auto before = CopyOf(plan());
    RunMoveChainSearch(plan(), u, 0, 0);
    EXPECT_EQ(windowRuns, 1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainDriverTest, RefusalsAreShownTogetherAndNoSearchRuns)
{
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Die Startstunde ist fixiert.");
    installWindow(true);
    // A fixed start is a refusal, not a question, so the driver stops before the window opens.
    FixUnitAtSlot(plan(), l1, slot(1, 1));
    RunMoveChainSearch(plan(), l1, slot(1, 1), slot(1, 2));
    EXPECT_EQ(windowRuns, 0);
    EXPECT_EQ(moveChainSearch().SuchErgebnis, 0);

    // Several refusals in one message, in their fixed order, each on its own line.
    using namespace MoveRequest;
    // The flags are joined into one number, so the order of the sentences comes from the function
    // and not from the call.
    const std::string text =
        MoveRequestRefusals(plan(), SchonAmZiel | StartFixiert | Blockeinheit | Zeitvorgabe, u, 0, "");
    // The literals are split because a hex escape takes in every hex digit after it, and the
    // letter e is one.
    EXPECT_EQ(text, "Einheiten mit einer Blockgr\xF6\xDF" "e gr\xF6\xDF" "er als 2 k\xF6nnen nicht verschoben werden!\r\n"
                    "Die Startstunde ist fixiert.\r\n"
                    "Start- und Zielstunde haben die gleiche Unterrichtseinheit.\r\n")
        << "the time-setting refusal needs a target";
    EXPECT_EQ(MoveRequestRefusals(plan(), Nachmittag | Stundenform | Wege, u, 0, ""), "");
    EXPECT_EQ(MoveRequestQuestions(Wege | Nachmittag),
              "Die Zielstunde widerspricht dem Verbot des Unterrichts \r\n nach einem Tag mit Nachmittagsunterricht.\r\n"
              "Die Zielstunde w\xFCrde zu unzul\xE4ssig langen Wegen f\xFChren.\r\n");
}

TEST_F(MoveChainDriverTest, NoWindowMeansNoSearch)
{
    testing_support::ScriptedDialogs dialogs;
    const auto before = CopyOf(plan());
    // No window is installed in this test, and TearDown has dropped that of the test before.
    RunMoveChainSearch(plan(), u, 0, 0);
    EXPECT_EQ(moveChainSearch().SuchErgebnis, 0);
    EXPECT_FALSE(programState().MoveSearchActive);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(MoveChainDriverTest, AFullClassPlanAsksBeforeTheStartSlotMayBeTaken)
{
    // Every other slot of the class taken: keeping the start slot free is impossible.
    const std::size_t k = plan().unit(u)->Klasse;
    for (std::size_t p = 1; p <= plan().SlotZahl; ++p)
        if (plan().schoolClass(k)->Plan[p] == 0)
            plan().schoolClass(k)->Plan[p] = kEintragBlockiert;
    installWindow(false);
    LoadMoveSearchSets(plan());
    moveChainSearch().Verschiebeparameter.KStartFrei = 1;
    std::string texts, classes;
    std::uint8_t from2 = 0, to2 = 0;
    // If the plan did not count as full, the question would not come up and the two runs below
    // would prove nothing.
    if ((CheckMoveRequest(plan(), l1, slot(1, 1), texts, classes, from2, to2, 0) & MoveRequest::KlasseVoll) == 0) {
        FAIL() << "this plan does not count as full";
    }
    {
        // A block for each answer, so that one script ends before the next begins. After No the
        // window must not open.
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::No, "ist vollst\xE4ndig gef\xFCllt");
        StartMoveChainSearch(plan(), l1, slot(1, 1), 0, 0);
        EXPECT_EQ(windowRuns, 0);
        EXPECT_EQ(moveChainSearch().SuchErgebnis, 0) << "no 'nothing found' message may follow";
    }
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Yes, "Soll eine Belegung der Klassenstartstunde erlaubt sein ?");
        StartMoveChainSearch(plan(), l1, slot(1, 1), 0, 0);
        EXPECT_EQ(windowRuns, 1);
        // Yes allows the class's start slot by switching KStartFrei from 1 to 0 for the search.
        EXPECT_EQ(kStartInWindow, 0);
    }
}

// Outside the test, so that the clock function can read it without a capture. It stands still
// unless the test sets it.
std::int64_t fakeNow = 0;

TEST_F(MoveChainDriverTest, TheProposalSessionShowsTheChainInThePlanAndTakesItOutUnlessCarriedOut)
{
    testing_support::ScriptedDialogs dialogs;
    moveChainSearch().ChainTicks = [] { return fakeNow; };
    fakeNow = 1000;
    const auto before = CopyOf(plan());
    for (const bool carryOut : {false, true}) {
        SCOPED_TRACE(carryOut ? "carried out" : "cancelled");
        MoveProposalSession session;
        // Both start with the opposite of what is expected, so a Cancel that is not reached fails
        // the checks.
        bool closedEarly = true, closedLate = false;
        placementServices().moveProposalWindow = [&](tdaten2& p, std::int64_t ms) {
            ASSERT_TRUE(session.Init(p, TKettenknoten{}, 0, ms));
            EXPECT_FALSE(session.canExecute()) << "nothing to carry out before the first proposal";
            // Searches up to the next proposal and leaves it standing in the plan, which is why
            // the plan differs from the copy until Cancel or Execute settles it.
            ASSERT_TRUE(session.Continue(p));
            ASSERT_TRUE(session.hasLinks());
            EXPECT_EQ(session.StatusText(), "Aktueller Vorschlag ");
            EXPECT_NE(PlanDifferences(p, *before), "") << "the shown chain stands in the plan";
            EXPECT_TRUE(session.canSave());
            session.Save();
            EXPECT_FALSE(session.canSave());
            EXPECT_EQ(session.KeptCaption(), "1 gesp. Vor.");
            if (carryOut) {
                session.Execute(p);
            } else {
                // The second argument is the time of the click: 100 after the proposal merely
                // stops, 600 closes the window.
                closedEarly = session.Cancel(p, fakeNow + 100);
                closedLate = session.Cancel(p, fakeNow + 600);
            }
            session.Close(p);
        };
        LoadMoveSearchSets(plan());
        BuildTargetSlotSet(plan(), false);
        StartMoveChainSearch(plan(), u, 0, 0, 0);
        EXPECT_EQ(moveChainSearch().SuchErgebnis, 2);
        if (carryOut) {
            EXPECT_TRUE(moveChainSearch().VorschlagAusgefuehrt);
            // RunMoveChainSearch recounts after the search of an open lesson; here
            // StartMoveChainSearch is called directly, so the test does it.
            RecountPlacedHours(plan());
            EXPECT_EQ(unit(u).Verplant, 1);
            EXPECT_EQ(PlanInconsistencies(plan()), "");
            UndoLastStep(plan(), -1);
        } else {
            EXPECT_FALSE(closedEarly) << "a click within half a second of a proposal only stops";
            EXPECT_TRUE(closedLate);
        }
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
}

TEST(MoveProposalLogicTest, RecallCyclesThroughKeptProposalsAndRatingsGetTheirSymbols)
{
    struct Recall {
        std::int32_t index, kept;
        bool browse;
        std::int32_t next;
    };
    // Index 0 is the current proposal, kept ones count from 1. Normal recall passes through 0
    // again after the last one (2 of 2 gives 0), browsing skips it and starts over at 1.
    for (const Recall r : {Recall{0, 2, false, 1}, Recall{1, 2, false, 2}, Recall{2, 2, false, 0},
                           Recall{2, 2, true, 1}, Recall{1, 3, true, 2}, Recall{0, 0, false, 0}})
        EXPECT_EQ(NextKeptIndex(r.index, r.kept, r.browse), r.next) << r.index << "/" << r.kept << " " << r.browse;
    struct Symbol {
        std::int32_t d;
        const char* text;
    };
    // Each step is tested at both ends: 3 to 5, 6 to 10, 11 to 15 and from 16 on, with -2 to 2
    // left blank. A rise in the rating is a worsening and shows minus signs; a fall mirrors the
    // same limits with plus signs. All symbols are three characters wide, so columns line up.
    for (const Symbol c : {Symbol{16, "---"}, Symbol{15, "-- "}, Symbol{11, "-- "}, Symbol{10, " - "},
                           Symbol{6, " - "}, Symbol{5, "(-)"}, Symbol{3, "(-)"}, Symbol{2, "   "},
                           Symbol{-2, "   "}, Symbol{-3, "(+)"}, Symbol{-5, "(+)"}, Symbol{-6, " + "},
                           Symbol{-10, " + "}, Symbol{-11, "++ "}, Symbol{-15, "++ "}, Symbol{-16, "+++"}})
        EXPECT_EQ(TeacherChangeSymbol(c.d), c.text) << c.d;
}

} // namespace
