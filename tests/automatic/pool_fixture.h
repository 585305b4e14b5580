#pragma once
// Helpers of the pool tests: settings put back after each test, a week of a few morning
// periods, and the example school with open lessons.

#include "automatic/kn_aut1.h"

#include "placement/placement_state.h"
#include "placement/placing_state.h"
#include "placement/pool_settings.h"
#include "placement/slot_test.h"

#include "planfile/plan_loading.h"

#include "plandata/globals.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace pool_testing {

using namespace korva;

inline const std::filesystem::path kExamplePlan =
    std::filesystem::path(KORVA_FIXTURES) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Every program-wide value a pool reads or writes, back to its start value.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); ASSERT_TRUE(CreateUndoRing()); }
    void TearDown() override
    {
        if (PoolAktiv && pool.Plan())
            pool.ClosePool();
        FreeUndoRing();
        reset();
    }
    static void reset()
    {
        Settings = ProgramSettings();
        ResetProgramState();
        ResetPlacementState();
        ResetPlacingState();
        ResetPoolSettings();
        Pool = nullptr;
        PoolShownClass = nullptr;
    }

    Tpool pool;
};

// Cuts the default week down to `days` days of `periods` morning periods.
inline void UseSmallWeek(tdaten2& plan, std::size_t days, std::size_t periods)
{
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            plan.Stundenart[d][p] = d <= days && p <= periods ? kStundenartVormittag : kStundenartUnbenutzt;
    RenumberSlots(plan);
}

inline std::unique_ptr<tdaten2> LoadExampleSchool()
{
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    EXPECT_TRUE(ReadPlanFile(*plan, kExamplePlan, &messages));
    return plan;
}

} // namespace pool_testing
