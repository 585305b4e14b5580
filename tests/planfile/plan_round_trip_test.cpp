#include "plan_builder.h"
#include "plan_compare.h"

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

TEST(PlanFileRoundTrip, AFullPlanReadsBackEqualAndWritesTheSameBytes)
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

} // namespace
} // namespace planfile_tests
