#include "binary_plan_encoder.h"
#include "binary_sample_school.h"
#include "plan_compare.h"

#include "plandata/globals.h"
#include "plandata/tdaten2.h"
#include "planfile/binary_common.h"
#include "planfile/binary_gen1.h"
#include "planfile/binary_gen2.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace korva;
namespace enc = binary_plan_encoder;
namespace school = binary_sample_school;
using platform::Button;
using testing_support::ScriptedDialogs;

class BinaryPlanTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPlanDataGlobals(); }
    void TearDown() override { ResetPlanDataGlobals(); }

    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    std::unique_ptr<tdaten2> expected = std::make_unique<tdaten2>();
    std::string error;
};

TEST_F(BinaryPlanTest, BothGenerationsConvertTheSchoolTheyDescribe)
{
    struct Case {
        const char* name;
        std::string bytes;
        int generation;
        unsigned version;
    };
    const Case cases[] = {
        {"first generation", enc::Encode(school::Gen1(150)), 1, 150},
        {"second generation", enc::Encode(school::Gen2(2520)), 2, 2520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        if (c.generation == 1)
            dialogs.answer(Button::Ok, "Dateiversion 150");
        ASSERT_TRUE(ReadBinaryPlan(c.bytes, *plan, error)) << error;
        school::BuildExpectedPlan(*expected, c.generation);
        EXPECT_EQ(plan_compare::DescribeDifferences(*expected, *plan), "");
    }
}

} // namespace
