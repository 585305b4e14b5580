/*
 * Runs the automatic room stages on a plan read from an example file and measures the outcome with
 * two counters: problems that name a room, and lessons that have no room. The plan is stripped of
 * its rooms first, so the drop in roomless lessons can be compared with the bookings the stages
 * report.
 */
#include "plantool/placed_plan_check.h"

#include "rooms/automatic_rooms_logic.h"

#include "planfile/plan_loading.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::plantool;

namespace {

int roomClashes(const tdaten2& plan)
{
    int clashes = 0;
    // Problems with room 0 are skipped, so a problem that concerns no room does not count as a
    // clash.
    for (const PlacedProblem& p : CheckPlacedPlan(plan).problems)
        if (p.room != 0)
            ++clashes;
    return clashes;
}

int roomlessHours(const tdaten2& plan)
{
    int open = 0;
    // Teachers and slots are numbered from 1, so both loops include their upper bound.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (GetTeacherUnitAt(plan, t, s) > 0 && GetTeacherRoomCount(plan, t, s) == 0)
                ++open;
    return open;
}

} // namespace

// Every stage in the window's order on the example school with its rooms taken away first: lessons
// get rooms, and no room ends up with two lessons or in a blocked slot.
TEST(RoomDistributionExample, EveryStageOnTheExampleSchoolBooksNoRoomTwice)
{
    testing_support::ScriptedDialogs dialogs;
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             &messages));
    RecountAllHours(*plan);
    ASSERT_TRUE(CreateUndoRing());
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan->SlotZahl; ++s)
            RemoveTeacherRoomsAtSlot(*plan, t, s, 0);
    ASSERT_EQ(roomClashes(*plan), 0);
    const int before = roomlessHours(*plan);
    // Without an open lesson the stages would have nothing to book and the comparison at the end
    // would prove nothing.
    ASSERT_GT(before, 0);

    const RoomStageChoices choices = DefaultRoomStageChoices(*plan);
    int booked = 0;
    for (const int stage : kRoomStageButtonOrder) {
        std::vector<std::string> lines;
        // A stage's lines count as bookings, one per line, only if it succeeds and its first line
        // holds the arrow.
        if (RunRoomStage(*plan, stage, choices, lines) && lines.front().find(" --> ") != std::string::npos)
            booked += static_cast<int>(lines.size());
        EXPECT_EQ(roomClashes(*plan), 0) << "after stage " << stage;
    }
    // The school's rooms are all subject rooms, so the subject-room stage does the work.
    EXPECT_GT(booked, 0);
    // Each booking must close exactly one open hour: with 10 open before and 7 booked, 3 must
    // remain.
    EXPECT_EQ(roomlessHours(*plan), before - booked);
    EXPECT_TRUE(ListMultiplyBookedRooms(*plan).empty());
    EXPECT_TRUE(CheckRoomConsistency(*plan, false, "", 1));
    EXPECT_EQ(CountUndoActionRecords(), 0) << "the stages leave no undo step";
    FreeUndoRing();
}
