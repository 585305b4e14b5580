/*
 * Checks that a plan counts as changed only while it differs from the state last marked unchanged,
 * so putting the old title back clears the change, and marking the plan again sets a new baseline.
 */
#include "plannerui/plan_change_state.h"

#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

TEST(PlanChangeState, EveryChangeCountsUntilTheNextSaveAndATakenBackChangeCountsAsNone)
{
    auto plan = std::make_unique<tdaten2>();
    MarkPlanUnchanged(*plan);
    EXPECT_FALSE(PlanHasChanges(*plan));

    plan->PlanTitel1 = "Schuljahr 2026/27";
    EXPECT_TRUE(PlanHasChanges(*plan));
    plan->PlanTitel1 = "";
    EXPECT_FALSE(PlanHasChanges(*plan)) << "back as it was on disk";

    plan->PlanTitel1 = "Schuljahr 2026/27";
    MarkPlanUnchanged(*plan); // saved
    EXPECT_FALSE(PlanHasChanges(*plan));
    plan->PlanTitel2 = "2. Halbjahr";
    EXPECT_TRUE(PlanHasChanges(*plan));
}
