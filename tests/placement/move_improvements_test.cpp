// The improvement searches: the candidate list keeps the best moves in descending order, the
// searches on the example school find only moves that are allowed and better, and a search the
// planner cancels leaves the plan and the search settings as they were.

#include "placement/move_improvements.h"

#include "placement/move_chain_search.h"
#include "placement/move_proposal_logic.h"
#include "placement/placement_services.h"
#include "placement/plan_commands.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"

#include "planfile/plan_loading.h"
#include "plandata/coupling_rings.h"
#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/undo_ring.h"

#include "platform/events.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace korva;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

// Feeds 230 different gains into one list, then a candidate better than all of them and finally
// one that only equals the worst. Entries are numbered from 1, and their order is checked after
// Sortieren has run.
TEST(ImprovementListTest, KeepsTheBestTwoHundredInDescendingOrder)
{
    tdaten2 plan;
    tlverbesserungen list(plan, 1);
    // Gains 1..230 in a scrambled order: every overflow drops the ten weakest.
    std::vector<std::int32_t> gains;
    // 97 and 230 share no divisor, so the remainders of g * 97 hit each value from 0 to 229 once
    // and the gains are 1 to 230 without repeats. The first three are 98, 195 and 62; the top gain
    // 230 comes at g = 147 and the lowest, 1, comes last.
    for (std::int32_t g = 1; g <= 230; ++g)
        gains.push_back((g * 97) % 230 + 1);
    for (const std::int32_t g : gains) {
        // Hinzufuegen takes no argument but reads the candidate from aktuell, so aktuell must be
        // filled before each call. The order is kind, subject, gain, from, to.
        list.aktuell = {kImproveTeacher, 1, g, 1, 2};
        list.Hinzufuegen();
    }
    list.Sortieren();
    // An upper limit instead of an exact count, because an overflow removes several entries at
    // once and the final count depends on when the last one happened.
    ASSERT_LE(list.count(), kMaxImprovements);
    EXPECT_EQ(list.candidate(1).gain, 230);
    EXPECT_EQ(list.bestGain(), 230);
    for (std::size_t i = 2; i <= list.count(); ++i)
        EXPECT_GE(list.candidate(i - 1).gain, list.candidate(i).gain);
    // The candidate that met the full list is the one stored, not an entry the sort moved.
    list.aktuell = {kImproveUnit, 7, 1000, 3, 4};
    // 1000 tops the earlier gains, so this candidate must come out first. Its subject 7 and from 3
    // differ from the 1 and 1 of the others, which shows that the whole record was stored and
    // sorted, not just its gain.
    list.Hinzufuegen();
    list.Sortieren();
    EXPECT_EQ(list.candidate(1).gain, 1000);
    EXPECT_EQ(list.candidate(1).subject, 7);
    EXPECT_EQ(list.candidate(1).from, 3);

    // A weak candidate meeting a full list is dropped.
    while (list.count() < kMaxImprovements) {
        // Each pass adds one entry while there is room, so the loop ends exactly at the limit.
        list.aktuell = {kImproveTeacher, 1, 500, 1, 2};
        list.Hinzufuegen();
    }
    // The border case: a gain that only equals the worst is not good enough to get in. The
    // unchanged count also shows that no block of weak entries was dropped to make room for it.
    const std::int32_t worst = list.worstGain();
    list.aktuell = {kImproveTeacher, 1, worst, 1, 2};
    list.Hinzufuegen();
    EXPECT_EQ(list.count(), kMaxImprovements);
}

// Loads the example school anew for each test and resets the program-wide state that the searches
// share, so a test may change the plan and the settings without affecting the next one.
class ImprovementExampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owned = std::make_unique<tdaten2>();
        programState().FileErrorQuestion = false;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a plan
        // that was not read completely.
        ASSERT_TRUE(ReadPlanFile(plan(), std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                                 nullptr));
        // The hour counts and slot sets are worked out from the plan, so both calls have to follow
        // the loading.
        RecountAllHours(plan());
        BuildTimeSettingSlotSets(plan());
        ASSERT_TRUE(CreateUndoRing());
        moveChainSearch() = MoveChainSearch{};
        programState().MoveSearchActive = false;
    }
    // The tests install window callbacks that capture their local variables by reference, so these
    // must not stay registered once the test has ended.
    void TearDown() override
    {
        // The services and with them a fresh move-chain search.
        ResetPlacementServices();
        // The cancel test installs a handler that sets SucheAbbrechen; if it stayed, it could stop
        // a search in a later test.
        platform::setPendingEventsHandler(nullptr);
        programState().MoveSearchActive = false;
    }
    tdaten2& plan() { return *owned; }

    // The teacher with the most improving moves of the example school.
    std::size_t teacherWithCandidates(std::size_t& found)
    {
        // One load serves the whole loop, since collecting candidates leaves the plan unchanged.
        LoadMoveSearchSets(plan());
        std::size_t best = 0;
        found = 0;
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t) {
            tlverbesserungen list(plan(), static_cast<std::int32_t>(t));
            list.LehrerVerbesserungen(t);
            // Strictly greater, so the first teacher wins a tie and a teacher without candidates
            // is not chosen.
            if (list.count() > found) {
                found = list.count();
                best = t;
            }
        }
        // Stays 0 if no teacher has a candidate. Teachers are numbered from 1, so callers must
        // check found before using the result.
        return best;
    }

    std::unique_ptr<tdaten2> owned;
};

TEST_F(ImprovementExampleTest, TeacherCandidatesAreBetterAllowedMovesOfTheTeachersLessons)
{
    std::size_t found = 0;
    const std::size_t teacher = teacherWithCandidates(found);
    ASSERT_GT(found, 0u) << "the example school has teachers whose plans a single move improves";
    const auto before = CopyOf(plan());
    tlverbesserungen list(plan(), static_cast<std::int32_t>(teacher));
    // The test does not call Sortieren itself: the order checked below must come from
    // LehrerVerbesserungen.
    list.LehrerVerbesserungen(teacher);
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "collecting only rates";
    for (std::size_t i = 1; i <= list.count(); ++i) {
        const Verbesserungskandidat& c = list.candidate(i);
        SCOPED_TRACE(testing::Message() << "candidate " << i);
        EXPECT_EQ(c.kind, kImproveTeacher);
        EXPECT_GT(c.gain, 0);
        // The source slot must hold a lesson of this teacher; the check for a positive unit also
        // protects the cast to std::size_t below.
        const int unit = GetTeacherUnitAt(plan(), teacher, c.from);
        ASSERT_GT(unit, 0);
        EXPECT_TRUE(CanMoveSingleHourUnit(plan(), static_cast<std::size_t>(unit), c.from, c.to));
        if (i > 1) {
            EXPECT_GE(list.candidate(i - 1).gain, c.gain);
        }
    }
}

TEST_F(ImprovementExampleTest, AnOccupiedClassSlotHasNoSolutionAndSaysSo)
{
    std::size_t klasse = 0, busy = 0;
    // The inner break leaves only the slot loop; the busy == 0 condition then ends the class loop
    // as well.
    for (std::size_t k = 1; k <= plan().KlassenZahl && busy == 0; ++k)
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
            if (plan().schoolClass(k)->Plan[s] > 0) {
                klasse = k;
                busy = s;
                break;
            }
    ASSERT_NE(busy, 0u);
    tlverbesserungen list(plan(), 0);
    list.KlassenstundeLoesungen(klasse, busy);
    EXPECT_EQ(list.count(), 0u);
    // Class 0, slot 0, a class number beyond the maximum and a slot one past the last: each must
    // leave the list empty instead of indexing outside the plan.
    for (const auto& bad : {std::pair<std::size_t, std::size_t>{0, 1}, {klasse, 0}, {kMaxKlassen + 5, 1},
                           {klasse, std::size_t{plan().SlotZahl} + 1}}) {
        list.KlassenstundeLoesungen(bad.first, bad.second);
        EXPECT_EQ(list.count(), 0u);
    }

    testing_support::ScriptedDialogs dialogs;
    int windowRuns = 0;
    // Counts how often the window is opened. With nothing to propose, the planner gets just the
    // message.
    placementServices().moveProposalWindow = [&](tdaten2&, std::int64_t) { ++windowRuns; };
    // \xE4 is the Latin-1 byte for the umlaut; the escape ends there because the following g is
    // not a hex digit. The answer must be scripted before the search shows its message.
    dialogs.answer(platform::Button::Ok, "Keine geeigneten Vorschl\xE4ge gefunden");
    SearchClassSlotSolution(plan(), klasse, busy);
    EXPECT_EQ(windowRuns, 0);
    EXPECT_FALSE(programState().MoveSearchActive);
}

TEST_F(ImprovementExampleTest, AFreeClassSlotIsOfferedTheClassesLessons)
{
    // Take one lesson out so that its class has a free slot and the unit an open hour.
    std::size_t klasse = 0, freed = 0;
    for (std::size_t k = 1; k <= plan().KlassenZahl && freed == 0; ++k)
        for (std::size_t s = 1; s <= plan().MorgenSlotZahl; ++s) {
            const int u = plan().schoolClass(k)->Plan[s];
            // Source and target are the same slot, which asks whether the unit may stand where it
            // already is. A unit failing this could not be offered its old slot again.
            if (u > 0 && CanMoveSingleHourUnit(plan(), static_cast<std::size_t>(u), s, s)) {
                klasse = k;
                freed = s;
                break;
            }
        }
    ASSERT_NE(freed, 0u);
    // Read before the removal, which takes the unit out of this slot.
    const std::int32_t unit = plan().schoolClass(klasse)->Plan[freed];
    ASSERT_TRUE(RemoveEntryAt(plan(), 1, klasse, freed).changed);
    LoadMoveSearchSets(plan());
    tlverbesserungen list(plan(), 0);
    list.KlassenstundeLoesungen(klasse, freed);
    bool offered = false;
    for (std::size_t i = 1; i <= list.count(); ++i) {
        // Each candidate must lead into the freed slot. A from of 0 means that an open hour is
        // placed rather than a lesson moved.
        EXPECT_EQ(list.candidate(i).to, freed);
        offered = offered || (list.candidate(i).from == 0 &&
                              AreInSameCoupling(plan(), static_cast<std::size_t>(list.candidate(i).subject),
                                                static_cast<std::size_t>(unit)));
    }
    EXPECT_TRUE(offered) << "the unit just taken out (or its coupling) may go back";
}

TEST_F(ImprovementExampleTest, ACancelledSearchLeavesPlanAndSettingsAsTheyWere)
{
    std::size_t found = 0;
    const std::size_t teacher = teacherWithCandidates(found);
    ASSERT_GT(found, 0u);
    // Starts at 0 so that a nonzero value seen in the window proves that the teacher search
    // switched it on itself.
    moveChainSearch().Verschiebeparameter.LStartFrei = 0;
    moveChainSearch().Verschiebeparameter.KStartFrei = 1;
    moveChainSearch().Verschiebeparameter.KurzGewicht = 9;
    const TVerschiebeParameter settings = moveChainSearch().Verschiebeparameter;
    programState().AutosaveErlaubt = true;
    const auto before = CopyOf(plan());

    testing_support::ScriptedDialogs dialogs;
    int queued = 0;
    bool activeInWindow = false, teacherStartInWindow = false;
    // Runs in place of the window in the middle of ProposeTeacherPlanImprovements, so it sees the
    // queue and the settings as the search has prepared them.
    placementServices().moveProposalWindow = [&](tdaten2& p, std::int64_t ms) {
        queued = moveChainSearch().KnotenZahl;
        activeInWindow = programState().MoveSearchActive;
        teacherStartInWindow = moveChainSearch().Verschiebeparameter.LStartFrei != 0;
        EXPECT_GT(ms, 0) << "the improvements are a best-proposal search";
        // The planner clicks "Abbrechen" while the search runs and closes the window.
        platform::setPendingEventsHandler([] { moveChainSearch().SucheAbbrechen = true; });
        MoveProposalSession session;
        // ASSERT_TRUE needs a function returning void, which this lambda is. A failure leaves only
        // the lambda, and the checks after the search still run.
        ASSERT_TRUE(session.Init(p, TKettenknoten{}, 0, ms));
        if (!session.Continue(p))
            dialogs.answer(platform::Button::Ok, "Keine geeigneten Vorschl\xE4ge gefunden");
        moveChainSearch().Verschiebeparameter.MaxStufen = 4; // a change made meanwhile does not outlive the search
        session.Close(p);
    };
    ProposeTeacherPlanImprovements(plan(), teacher);
    EXPECT_GT(queued, 0);
    EXPECT_TRUE(activeInWindow);
    EXPECT_TRUE(teacherStartInWindow) << "teacher improvements keep the teacher's first period free";
    EXPECT_FALSE(programState().MoveSearchActive);
    // Covers the three values set above, the start setting switched by the search and the
    // MaxStufen changed in the window.
    EXPECT_TRUE(moveChainSearch().Verschiebeparameter == settings);
    EXPECT_EQ(moveChainSearch().KnotenMax, 0);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(ImprovementExampleTest, MorningOnlyQueuesNoAfternoonMove)
{
    std::size_t found = 0;
    const std::size_t teacher = teacherWithCandidates(found);
    ASSERT_GT(found, 0u);
    moveChainSearch().Verschiebeparameter.NurVormittag = 1;
    std::vector<std::pair<int, int>> roots;
    placementServices().moveProposalWindow = [&](tdaten2&, std::int64_t) {
        // Nodes and their links are numbered from 1, so link[1] is the first move of each queued
        // chain.
        for (std::int32_t i = 1; i <= moveChainSearch().KnotenZahl; ++i)
            roots.emplace_back(moveChainSearch().Kettenknoten[static_cast<std::size_t>(i)].link[1].from,
                               moveChainSearch().Kettenknoten[static_cast<std::size_t>(i)].link[1].to);
        moveChainSearch().SuchErgebnis = 2;
    };
    tlverbesserungen search(plan(), static_cast<std::int32_t>(teacher));
    search.Vorschlagen(kImproveTeacher, static_cast<std::int32_t>(teacher), 0);
    for (const auto& [from, to] : roots) {
        // Morning slots are numbered up to MorgenSlotZahl, so both ends of the move have to stay
        // within that limit.
        EXPECT_LE(from, plan().MorgenSlotZahl);
        EXPECT_LE(to, plan().MorgenSlotZahl);
    }
}

} // namespace
