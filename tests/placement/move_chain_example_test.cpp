// The move-chain search on the example school: lessons dropped on other slots. Every search
// leaves the plan as it was, and every proposal found is carried out consistently and taken
// back whole by one undo.

#include "placement/move_chain_search.h"

#include "placing_fixture.h"

#include "planfile/plan_loading.h"
#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/undo_ring.h"

#include "platform/events.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace korva;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

// Reads the example plan once and tries every seventh unit that is placed, until 24 searches have
// run. CheckMoveRequest sifts the drops, the chain search runs on the rest, and a found chain goes
// into the plan and out again. All rounds work on the same plan, so each has to end in the state
// it began with. This counter limits a single search: it is reset for each drop and counted up by
// the events handler.
int eventCalls = 0;

TEST(MoveChainExampleTest, DroppedLessonsLeaveThePlanOrMoveAsOneUndoableAction)
{
    auto owned = std::make_unique<tdaten2>();
    tdaten2& plan = *owned;
    // The switch is global, so its old value is kept and put back at the end; while it is off,
    // reading cannot stop at a question.
    const bool askedOnFileErrors = programState().FileErrorQuestion;
    programState().FileErrorQuestion = false;
    ASSERT_TRUE(ReadPlanFile(plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             nullptr));
    RecountAllHours(plan);
    BuildTimeSettingSlotSets(plan);
    ASSERT_TRUE(CreateUndoRing());
    moveChainSearch() = MoveChainSearch{};
    moveChainSearch().Verschiebeparameter.LPlanGewicht = 0; // the shortest chains first, so that proposals come quickly
    LoadMoveSearchSets(plan);
    BuildTargetSlotSet(plan, false);
    // A planner who gives up after a while.
    platform::setPendingEventsHandler([] {
        if (++eventCalls > 15)
            moveChainSearch().SucheAbbrechen = true;
    });
    const std::string inconsistenciesBefore = PlanInconsistencies(plan);
    const auto before = CopyOf(plan);

    int searched = 0, carriedOut = 0;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl && searched < 24; u += 7) {
        const int from = FindFirstSlotOfUnit(plan, u);
        if (from <= 0 || !IsUnitPlacedAt(plan, u, static_cast<std::size_t>(from)))
            continue;
        // Fourteen slots further on, wrapping within 1 to MorgenSlotZahl: with 30 morning slots, 5
        // leads to 19 and 20 leads to 4.
        const std::size_t target = (static_cast<std::size_t>(from) + 13) % plan.MorgenSlotZahl + 1;
        std::string texts, classes;
        std::uint8_t from2 = 0, to2 = 0;
        // These bits would merely put a question to the planner; a drop with another bit set is
        // skipped.
        const std::uint32_t questionsOnly = MoveRequest::Nachmittag | MoveRequest::Stundenform | MoveRequest::Wege;
        if ((CheckMoveRequest(plan, u, static_cast<std::size_t>(from), texts, classes, from2, to2, target) &
             ~questionsOnly) != 0)
            continue;
        SCOPED_TRACE(testing::Message() << "unit " << u << " from " << from << " to " << target);
        ++searched;
        eventCalls = 0;
        InitMoveChainSearch(plan);
        moveChainSearch().KnotenZahl = 1;
        InitMoveChainRoot(plan, 1, u, static_cast<std::size_t>(from), from2, target);
        TKettenknoten work{};
        const bool found = RunMoveChainLoop(plan, work, 0, 20, 150, 0);
        // A fatal check, because the next round would start from a changed plan.
        ASSERT_EQ(PlanDifferences(plan, *before), "");
        TKettenRaumErgebnis rooms;
        if (found && CheckChainRooms(plan, work, rooms, false)) {
            ++carriedOut;
            EXPECT_EQ(work.link[1].to, target);
            ApplyChainProposal(plan, work, rooms);
            EXPECT_TRUE(IsUnitPlacedAt(plan, u, target));
            // Compared with the state at the start, since the example plan may have
            // inconsistencies of its own.
            EXPECT_EQ(PlanInconsistencies(plan), inconsistenciesBefore);
            UndoLastStep(plan, -1);
            ASSERT_EQ(PlanDifferences(plan, *before), "");
        }
        FreeMoveChainSearch();
    }
    platform::setPendingEventsHandler(nullptr);
    FreeUndoRing();
    programState().FileErrorQuestion = askedOnFileErrors;
    moveChainSearch() = MoveChainSearch{};
    // Without these lower bounds the test would also pass if no drop were searched.
    EXPECT_GE(searched, 20);
    EXPECT_GE(carriedOut, 3) << "the example school offers chains for several of these drops";
}

} // namespace
