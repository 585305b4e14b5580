#include "plan_builder.h"
#include "large_plan.h"
#include "plan_compare.h"
#include "planfile_test_support.h"

#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/globals.h"
#include "plandata/program_state.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

PlanFileSettings plainSettings()
{
    PlanFileSettings settings;
    settings.scrambleRemarks = false;
    settings.scramblePupilNames = false;
    settings.writePupils = true;
    settings.coreHourLimit = 4;
    return settings;
}

class PlanFileRoundTrip : public PlanFileTest {};

TEST_F(PlanFileRoundTrip, AFullPlanReadsBackEqualAndWritesTheSameBytes)
{
    auto original = std::make_unique<tdaten2>();
    BuildFullPlan(*original);
    const std::string first = BuildPlanText(*original, plainSettings());

    auto copy = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*copy, first, &messages));
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    EXPECT_EQ(DescribePlanDifferences(*original, *copy), "");
    EXPECT_EQ(Kernstundengrenze, 4);

    const std::string second = BuildPlanText(*copy, plainSettings());
    EXPECT_EQ(first, second);
}

TEST_F(PlanFileRoundTrip, APlanAtTheCapacitiesReadsBackEqual)
{
    auto original = std::make_unique<tdaten2>();
    BuildLargePlan(*original);
    ASSERT_EQ(original->EinheitenZahl, 2047);
    ASSERT_EQ(original->SlotZahl, 144);
    std::size_t filled = 0;
    for (std::size_t t = 1; t <= original->LehrerZahl; ++t)
        for (std::size_t s = 1; s <= original->SlotZahl; ++s)
            filled += original->Lehrer[t]->Plan[s] != 0;
    EXPECT_GT(filled, 30000u) << "most teacher slots hold a lesson";

    const std::string first = BuildPlanText(*original, plainSettings());
    auto copy = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*copy, first, &messages));
    EXPECT_TRUE(messages.empty()) << messages.size() << " messages, first: " << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(DescribePlanDifferences(*original, *copy), "");
    EXPECT_EQ(BuildPlanText(*copy, plainSettings()), first);
}

} // namespace
} // namespace planfile_tests
