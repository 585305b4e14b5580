/*
 * Builds binary plan files of both generations in memory from one sample school, reads them with
 * ReadBinaryPlan and compares the result with an expected plan. One test takes that plan from
 * BuildExpectedPlan. The other takes it from a text fixture and first sends the binary plan
 * through the text writer and reader. An empty string from DescribePlanDifferences means the plans
 * agree. Program-wide state is reset around each test, but the cases within a test share the plan
 * objects.
 */
#include "binary_plan_encoder.h"
#include "binary_sample_school.h"
#include "plan_compare.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "planfile/binary_common.h"
#include "planfile/binary_gen1.h"
#include "planfile/binary_gen2.h"
#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"
#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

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
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }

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
        // Reading version 150 is expected to raise a dialog naming the version, so an Ok is
        // scripted for it; version 2520 gets none.
        if (c.generation == 1)
            dialogs.answer(Button::Ok, "Dateiversion 150");
        // The second case reads into the plan that the first one filled, so the read has to
        // replace the earlier content. A failed ASSERT leaves the whole test, and the remaining
        // case is then not tried.
        ASSERT_TRUE(ReadBinaryPlan(c.bytes, *plan, error)) << error;
        school::BuildExpectedPlan(*expected, c.generation);
        EXPECT_EQ(planfile_tests::DescribePlanDifferences(*expected, *plan), "");
    }
}

// The text fixtures hold the same schools as plan files. The text reader derives counts,
// pupil sums and the time grid afresh, so the binary plan is compared as the text format
// records it: written and read back, it must equal the fixture read.
TEST_F(BinaryPlanTest, BothGenerationsGiveThePlanOfTheEquivalentTextFile)
{
    struct Case {
        const char* fixture;
        std::string bytes;
        int generation;
    };
    const Case cases[] = {
        {"binary_school_gen1.BAL", enc::Encode(school::Gen1(150)), 1},
        {"binary_school_gen2.BAL", enc::Encode(school::Gen2(2520)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        {
            ScriptedDialogs dialogs;
            if (c.generation == 1)
                dialogs.answer(Button::Ok, "Dateiversion");
            ASSERT_TRUE(ReadBinaryPlan(c.bytes, *plan, error)) << error;
        }
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanTextFile(*expected, testing_support::fixturesDir() + "/planfile/" + c.fixture, &messages));
        // front() is evaluated only when the check fails, so it is not called on an empty list.
        EXPECT_TRUE(messages.empty()) << messages.front();

        auto reread = std::make_unique<tdaten2>();
        const std::string text = BuildPlanText(*plan, CurrentPlanFileSettings());
        ASSERT_TRUE(ReadPlanText(*reread, text, &messages));
        EXPECT_EQ(planfile_tests::DescribePlanDifferences(*expected, *reread), "");
    }
}

} // namespace
