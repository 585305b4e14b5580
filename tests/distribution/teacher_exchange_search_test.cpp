// The searches of the teacher exchange: direct swap partners with their collisions and allowed
// special hours, replacement teachers, exchange chains with their limits and the cancel button,
// and carrying out a chain.

#include "coupled_plan_fixture.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_exchange_search.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

// Three teachers with one one-hour unit each in their own class: u1 (T1) on Monday 1, u2 (T2)
// on Tuesday 1, u3 (T3) on Wednesday 1. T1 has a two-hour lesson on Tuesday 1 and T3 one on
// Monday 1, so no two of them can swap directly, but T2 can take u1, T3 u2 and T1 u3.
class TeacherExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The undo store outlives a single test, so an entry left by an earlier one must not be
        // taken back here.
        ClearTeacherAssignmentUndo();
        subject = f.subject("M");
        // Index 0 of the arrays stays unused, so t[1], k[1] and u[1] belong to T1 and 0 can go on
        // meaning "none".
        for (int i = 1; i <= 3; ++i) {
            t[i] = f.teacher("T" + std::to_string(i));
            k[i] = f.klasse("k" + std::to_string(i), 5);
        }
        u[1] = f.unit(t[1], k[1], subject, 1);
        u[2] = f.unit(t[2], k[2], subject, 1);
        u[3] = f.unit(t[3], k[3], subject, 1);
        const std::size_t other = f.subject("D");
        // These two units have two hours but only one is placed. That one blocks T1 on Tuesday 1
        // and T3 on Monday 1.
        y1 = f.unit(t[1], f.klasse("k4", 5), other, 2);
        y3 = f.unit(t[3], f.klasse("k5", 5), other, 2);
        place(u[1], 1, 1);
        place(u[2], 2, 1);
        place(u[3], 3, 1);
        place(y1, 2, 1);
        place(y3, 1, 1);
        // Must come after the units and placements, since place() does not touch the teachers'
        // totals. The chain test compares those totals before and after a swap.
        RecountAllHours(plan());
        RecountAllPlacedHours(plan());
        params.specialHours = DefaultExchangeSpecialHours();
        // Full sets mean that no subject, class or teacher is filtered out, so the results depend
        // on the timetable alone.
        FillSet(params.subjects);
        FillSet(params.classes);
        FillSet(params.teachers);
    }
    // The chains found and the cancel flag live in the shared services, so they are reset before
    // the next test.
    void TearDown() override { ResetDistributionServices(); }
    tdaten2& plan() { return f.plan(); }
    // Enters the lesson in the plan of its teacher and of its class and counts it in Verplant; the
    // three have to agree. It does not look whether the slot is taken, so an earlier entry would
    // be overwritten.
    void place(std::size_t unit, int day, int period)
    {
        TEinheit& e = *plan().unit(unit);
        plan().teacher(e.Lehrer)->Plan[f.slot(day, period)] = static_cast<std::int16_t>(unit);
        plan().schoolClass(e.Klasse)->Plan[f.slot(day, period)] = static_cast<std::int16_t>(unit);
        ++e.Verplant;
    }
    // A positive value is a unit number, 0 an empty slot, and negative values are special hours.
    std::int16_t cell(std::size_t teacher, int day, int period) const
    {
        return f.plan().teacher(teacher)->Plan[f.slot(day, period)];
    }
    // Works on a copy, so a test can change limits without touching params. The start unit and its
    // teacher are set together because they have to match.
    TeacherExchangeParams startingAt(std::size_t unit)
    {
        TeacherExchangeParams p = params;
        p.startUnit = unit;
        p.teacher = plan().unit(unit)->Lehrer;
        return p;
    }
    // Lists the members from 1 to last in ascending order, so the expected vectors must be written
    // in unit or teacher order.
    std::vector<std::size_t> members(const TAuswahlMenge& set, std::size_t last) const
    {
        std::vector<std::size_t> out;
        for (std::size_t n = 1; n <= last; ++n)
            if (IsSetMember(n, set))
                out.push_back(n);
        return out;
    }

    // Declared before the plan, so the scripted dialogs are set up first and destroyed after it.
    testing_support::ScriptedDialogs dialogs;
    testing_support::CoupledPlan f;
    std::size_t subject = 0;
    std::size_t t[4]{}, k[4]{}, u[4]{};
    std::size_t y1 = 0, y3 = 0;
    TeacherExchangeParams params;
};

TEST_F(TeacherExchange, DirectSwapPartnersCountTheCollisionsOfBothSides)
{
    TAuswahlMenge units;
    TeacherExchangeParams p = startingAt(u[1]);
    p.hours = 1;
    FindExchangeCandidateUnits(plan(), p, units);
    EXPECT_TRUE(members(units, plan().EinheitenZahl).empty()) << "T2 can take u1, but T1 is busy at u2's slot";

    // Each partner costs exactly one collision: for u2 T1 is busy on Tuesday 1, for u3 T3 is busy
    // on Monday 1. A limit of 1 therefore lets both in.
    p.allowedCollisions = 1;
    FindExchangeCandidateUnits(plan(), p, units);
    EXPECT_EQ(members(units, plan().EinheitenZahl), (std::vector<std::size_t>{u[2], u[3]}));

    // Once T1's lesson on Tuesday is gone, u2 is a clean partner.
    plan().teacher(t[1])->Plan[f.slot(2, 1)] = 0;
    // Back at 0, u3 drops out again because T3 still has its own lesson on Monday 1.
    p.allowedCollisions = 0;
    FindExchangeCandidateUnits(plan(), p, units);
    EXPECT_EQ(members(units, plan().EinheitenZahl), std::vector<std::size_t>{u[2]});
}

TEST_F(TeacherExchange, OnlyAllowedSpecialHoursCountAsFree)
{
    plan().teacher(t[1])->Plan[f.slot(2, 1)] = -4; // the office hour instead of the lesson
    TAuswahlMenge units;
    TeacherExchangeParams p = startingAt(u[1]);
    p.hours = 1;
    FindExchangeCandidateUnits(plan(), p, units);
    EXPECT_EQ(members(units, plan().EinheitenZahl), std::vector<std::size_t>{u[2]});

    // The value -6 is not among the default special hours, so the slot counts as busy until it is
    // allowed.
    plan().teacher(t[1])->Plan[f.slot(2, 1)] = -6;
    FindExchangeCandidateUnits(plan(), p, units);
    EXPECT_TRUE(members(units, plan().EinheitenZahl).empty());
    // The set member is one more than the size of the plan value: member 7 admits -6. Only the
    // copy p is changed, params keeps the defaults.
    IncludeSetMember(7, p.specialHours);
    FindExchangeCandidateUnits(plan(), p, units);
    EXPECT_EQ(members(units, plan().EinheitenZahl), std::vector<std::size_t>{u[2]});

    // The third argument is a unit whose own lesson is disregarded. T1 is busy on Monday 1 with
    // u1, but counts as free there once u1 is the lesson to be given away.
    EXPECT_TRUE(IsTeacherFreeForExchange(plan(), t[1], 0, f.slot(4, 1), params.specialHours));
    EXPECT_FALSE(IsTeacherFreeForExchange(plan(), t[1], 0, f.slot(1, 1), params.specialHours));
    EXPECT_TRUE(IsTeacherFreeForExchange(plan(), t[1], u[1], f.slot(1, 1), params.specialHours));
}

TEST_F(TeacherExchange, ReplacementTeachersAreFreeAtTheStartSlots)
{
    TAuswahlMenge teachers;
    // At the start slot, Monday 1, T2 is free and T3 is teaching. The start teacher is not offered
    // as his own replacement, not even with a collision allowed below.
    ReplacementTeachers(plan(), startingAt(u[1]), teachers);
    EXPECT_EQ(members(teachers, plan().LehrerZahl), std::vector<std::size_t>{t[2]});
    TeacherExchangeParams p = startingAt(u[1]);
    p.allowedCollisions = 1;
    ReplacementTeachers(plan(), p, teachers);
    EXPECT_EQ(members(teachers, plan().LehrerZahl), (std::vector<std::size_t>{t[2], t[3]}));
}

TEST_F(TeacherExchange, ChainsCloseAtTheStartTeacherWithinTheLevels)
{
    TeacherExchangeParams p = startingAt(u[1]);
    // Levels is the greatest number of lessons in a chain, so 2 admits direct swaps only. The
    // search still returns true when it finds nothing.
    p.levels = 2;
    ASSERT_TRUE(SearchExchangeChains(plan(), p));
    EXPECT_TRUE(distributionServices().LehrerTauschketten.empty()) << "no direct swap";

    p.levels = 3;
    std::vector<std::string> heard;
    // The callback hears each chain as it is found. The empty braces stand for default search
    // events, without a cancel poll.
    ASSERT_TRUE(SearchExchangeChains(plan(), p, {}, [&](const TTauschkette& c) {
        heard.push_back(FormatSwapChain(plan(), c));
    }));
    ASSERT_EQ(distributionServices().LehrerTauschketten.size(), 1u);
    const TTauschkette& chain = distributionServices().LehrerTauschketten[0];
    // Steps count from 1. Each step names a lesson and the teacher who takes it, and the last one
    // points back to u1, which closes the ring.
    ASSERT_EQ(chain.Schritte, 3);
    EXPECT_EQ(chain.Schritt[1].Einheit, u[1]);
    EXPECT_EQ(chain.Schritt[1].Lehrer, t[2]);
    EXPECT_EQ(chain.Schritt[2].Lehrer, t[3]);
    EXPECT_EQ(chain.Schritt[3].Lehrer, t[1]);
    EXPECT_EQ(chain.Schritt[3].Naechste, u[1]);
    const std::string text = "Start: " + FormatUnitText(plan(), static_cast<int>(u[1])) + " -> T2 - " +
                             FormatUnitText(plan(), static_cast<int>(u[2])) + "   -> T3 - " +
                             FormatUnitText(plan(), static_cast<int>(u[3])) + "   -> T1";
    EXPECT_EQ(FormatSwapChain(plan(), chain), text);
    EXPECT_EQ(heard, std::vector<std::string>{text});

    // With a collision allowed both direct swaps appear beside two chains of three.
    p.allowedCollisions = 1;
    // The new search replaces the old list, so the reference chain must not be used from here on.
    // The second chain of three gives u1 to T3, u3 to T2 and u2 to T1. It has two collisions, T3
    // on Monday and T1 on Tuesday, yet passes with a limit of 1, so in a chain the limit holds for
    // each handover and not for the sum.
    ASSERT_TRUE(SearchExchangeChains(plan(), p));
    std::size_t swaps = 0;
    for (const TTauschkette& c : distributionServices().LehrerTauschketten)
        swaps += c.Schritte == 2 ? 1 : 0;
    EXPECT_EQ(swaps, 2u);
    EXPECT_EQ(distributionServices().LehrerTauschketten.size(), 4u);
}

TEST_F(TeacherExchange, TheCancelButtonStopsTheSearchAtOnce)
{
    TeacherExchangeParams p = startingAt(u[1]);
    p.allowedCollisions = 1;
    p.levels = 8;
    int polls = 0;
    // An interval of 0 ms lets the poll run at the first opportunity, and the poll itself sets the
    // flag as the button would. One poll and no chain prove that the search stopped there; being
    // cancelled still returns true.
    SearchEvents events([&] { ++polls; distributionServices().TauschkettenAbbruch = true; }, std::chrono::milliseconds(0));
    ASSERT_TRUE(SearchExchangeChains(plan(), p, events));
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(distributionServices().LehrerTauschketten.empty());

    // A search that is not cancelled clears the flag of the last one.
    ASSERT_TRUE(SearchExchangeChains(plan(), p));
    EXPECT_FALSE(distributionServices().LehrerTauschketten.empty());
}

TEST_F(TeacherExchange, CarryingOutAChainMovesEveryLessonAndIsUndoneWhole)
{
    TeacherExchangeParams p = startingAt(u[1]);
    ASSERT_TRUE(SearchExchangeChains(plan(), p));
    ASSERT_EQ(distributionServices().LehrerTauschketten.size(), 1u);
    // A full copy of the plan, because the undo at the end has to restore every field and not just
    // the lessons.
    const auto before = testing_support::CopyOf(plan());
    // The answer has to be queued before the call that asks the question.
    dialogs.answer(platform::Button::Yes, "Tausch ausf\xFChren?");
    ASSERT_TRUE(ExecuteExchangeChain(plan(), distributionServices().LehrerTauschketten[0], params.specialHours));
    EXPECT_EQ(plan().unit(u[1])->Lehrer, t[2]);
    EXPECT_EQ(plan().unit(u[2])->Lehrer, t[3]);
    EXPECT_EQ(plan().unit(u[3])->Lehrer, t[1]);
    EXPECT_EQ(cell(t[2], 1, 1), static_cast<std::int16_t>(u[1]));
    // Each lesson keeps its day and period and only changes the teacher's row, so the old
    // teacher's slot must become empty.
    EXPECT_EQ(cell(t[2], 2, 1), 0);
    EXPECT_EQ(cell(t[3], 2, 1), static_cast<std::int16_t>(u[2]));
    EXPECT_EQ(cell(t[1], 3, 1), static_cast<std::int16_t>(u[3]));
    EXPECT_EQ(cell(t[1], 1, 1), 0);
    // T1's own Tuesday lesson is no part of the chain and stays.
    EXPECT_EQ(cell(t[1], 2, 1), static_cast<std::int16_t>(y1));
    // Everyone gives away one hour and takes one, so the totals end where they began.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(plan().unit(u[i])->Verplant, 1) << i;
        EXPECT_EQ(plan().teacher(t[i])->Wochenstunden, before->teacher(t[i])->Wochenstunden) << i;
        EXPECT_EQ(plan().teacher(t[i])->VerplanteStunden, before->teacher(t[i])->VerplanteStunden) << i;
    }
    // One undo takes back all three changes together.
    ASSERT_TRUE(UndoLastTeacherAssignment(plan()));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(TeacherExchange, ALessonWhoseNewTeacherIsBusyLeavesThePlanAfterTheQuestion)
{
    TeacherExchangeParams p = startingAt(u[1]);
    p.levels = 2;
    p.allowedCollisions = 1;
    ASSERT_TRUE(SearchExchangeChains(plan(), p));
    // With a collision allowed there are two direct swaps; this picks the one giving u1 to T3, who
    // is teaching on Monday 1. The pointer leads into the shared list and is good only until the
    // next search.
    const TTauschkette* withT3 = nullptr;
    for (const TTauschkette& c : distributionServices().LehrerTauschketten)
        if (c.Schritt[1].Lehrer == t[3])
            withT3 = &c;
    ASSERT_NE(withT3, nullptr);
    const auto before = testing_support::CopyOf(plan());
    // Answering No gives up the whole chain, including the half that would have fitted, and the
    // question names the lesson with its day.
    dialogs.answer(platform::Button::No, "gel\xF6scht werden");
    EXPECT_FALSE(ExecuteExchangeChain(plan(), *withT3, params.specialHours));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    EXPECT_NE(dialogs.messages().back().text.find(FormatUnitText(plan(), static_cast<int>(u[1])) + "  Mo"),
              std::string::npos);

    // With Yes the unit still goes to T3, but its placed hour is dropped: Verplant falls to 0 and
    // the class slot is emptied. The other half, u3 to T1, keeps its place on Wednesday.
    dialogs.answer(platform::Button::Yes, "gel\xF6scht werden");
    ASSERT_TRUE(ExecuteExchangeChain(plan(), *withT3, params.specialHours));
    EXPECT_EQ(plan().unit(u[1])->Lehrer, t[3]);
    EXPECT_EQ(plan().unit(u[1])->Verplant, 0);
    EXPECT_EQ(cell(t[3], 1, 1), static_cast<std::int16_t>(y3)) << "T3's own lesson stays";
    EXPECT_EQ(plan().schoolClass(k[1])->Plan[f.slot(1, 1)], 0);
    EXPECT_EQ(cell(t[1], 3, 1), static_cast<std::int16_t>(u[3]));
}

TEST_F(TeacherExchange, RatingChangesLeaveThePlanAsItWas)
{
    const auto before = testing_support::CopyOf(plan());
    TSlotSet slots;
    IncludeSetMember(f.slot(4, 5), slots);
    // The ratings themselves are ignored here; what counts is that working them out leaves no
    // trace in the plan.
    RatingChangeForUnitAt(plan(), t[1], UnitSlots(plan(), u[1]), u[2], slots);
    RatingChangeForSwap(plan(), t[2], u[2], u[1]);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    // With no slots on either side nothing changes, so the rating change is 0.
    EXPECT_EQ(RatingChangeForUnitAt(plan(), t[1], TSlotSet{}, u[1], TSlotSet{}), 0);
}

} // namespace

namespace {

// 33 teachers with a one-hour lesson each at a slot of its own: anyone can take anyone's lesson,
// so there are far more than enough chains of three.
TEST(TeacherExchangeLimits, TheChainSearchStopsAfterItsLastChain)
{
    testing_support::ScriptedDialogs dialogs;
    testing_support::CoupledPlan f;
    const std::size_t subject = f.subject("M");
    std::vector<std::size_t> units;
    for (int i = 0; i < 33; ++i) {
        const std::size_t t = f.teacher("T" + std::to_string(i));
        const std::size_t k = f.klasse("k" + std::to_string(i), 5);
        const std::size_t u = f.unit(t, k, subject, 1);
        // Ten periods a day: i = 0 gives day 1 period 1, i = 32 gives day 4 period 3. No slot
        // occurs twice, so no swap can collide.
        const std::size_t s = f.slot(1 + i / 10, 1 + i % 10);
        f.plan().teacher(t)->Plan[s] = static_cast<std::int16_t>(u);
        f.plan().schoolClass(k)->Plan[s] = static_cast<std::int16_t>(u);
        f.plan().unit(u)->Verplant = 1;
        units.push_back(u);
    }
    TeacherExchangeParams p;
    p.startUnit = units[0];
    p.teacher = f.plan().unit(units[0])->Lehrer;
    p.specialHours = DefaultExchangeSpecialHours();
    FillSet(p.subjects);
    FillSet(p.classes);
    FillSet(p.teachers);
    p.levels = 2;
    ASSERT_TRUE(SearchExchangeChains(f.plan(), p));
    EXPECT_EQ(distributionServices().LehrerTauschketten.size(), 32u) << "one direct swap with every other teacher";
    // Two further teachers in either order give 32 * 31 = 992 possible chains of three, besides
    // the 32 direct swaps. The search has to end exactly at the limit.
    p.levels = 3;
    ASSERT_TRUE(SearchExchangeChains(f.plan(), p));
    EXPECT_EQ(distributionServices().LehrerTauschketten.size(), kMaxExchangeChains);
    // This test has no fixture to reset the services, so it empties the shared list itself.
    distributionServices().LehrerTauschketten.clear();
}

} // namespace
