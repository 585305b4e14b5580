/*
 * Turns plans into text in memory and reads them back, to show that the text writer and reader fit
 * together. Each test builds a plan, reads its text into an empty one and writes that copy again.
 * Comparing the plans finds members that were lost or changed on the way, while comparing the two
 * texts finds differences in what the writer makes of the copy. The plans are a full one, one at
 * the capacities and one with clock times that meet at breaks.
 */
#include "plan_builder.h"
#include "large_plan.h"
#include "plan_compare.h"
#include "planfile_test_support.h"

#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/program_state.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

// Fixed settings keep the texts independent of the program-wide ones. Each plan is written twice
// with them, so a difference between the texts comes from the plan and not from the settings.
PlanFileSettings plainSettings()
{
    PlanFileSettings settings;
    settings.scrambleRemarks = false;
    settings.scramblePupilNames = false;
    settings.writePupils = true;
    // This limit is no member of the plan: the reader stores it in
    // programState().Kernstundengrenze, where the first test checks it apart from the plan
    // comparison.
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
    EXPECT_EQ(programState().Kernstundengrenze, 4);

    const std::string second = BuildPlanText(*copy, plainSettings());
    EXPECT_EQ(first, second);
}

TEST_F(PlanFileRoundTrip, APlanAtTheCapacitiesReadsBackEqual)
{
    auto original = std::make_unique<tdaten2>();
    BuildLargePlan(*original);
    // If the builder ever fell short of these sizes, the test would stop here instead of passing
    // on a smaller plan.
    ASSERT_EQ(original->EinheitenZahl, 2047);
    ASSERT_EQ(original->SlotZahl, 144);
    // Counts the teacher slots that hold a lesson, so a large but nearly empty plan cannot pass.
    // With 144 slots each, more than 30000 filled ones take at least 209 teachers.
    std::size_t filled = 0;
    for (std::size_t t = 1; t <= original->LehrerZahl; ++t)
        for (std::size_t s = 1; s <= original->SlotZahl; ++s)
            filled += original->Lehrer[t]->Plan[s] != 0;
    EXPECT_GT(filled, 30000u) << "most teacher slots hold a lesson";

    const std::string first = BuildPlanText(*original, plainSettings());
    auto copy = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*copy, first, &messages));
    // Prints the number of messages and only the first, as a plan of this size could bring up
    // thousands.
    EXPECT_TRUE(messages.empty()) << messages.size() << " messages, first: " << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(DescribePlanDifferences(*original, *copy), "");
    EXPECT_EQ(BuildPlanText(*copy, plainSettings()), first);
}

// Periods that meet at a marked break (8:45-9:30 | 9:30-10:15) are a plan as the user keeps it:
// reading it back must not move a start by a minute, in the main grid or in another one.
TEST_F(PlanFileRoundTrip, ClockTimesAtBreaksReadBackToTheMinute)
{
    struct Case {
        const char* what;
        int grid;                   // the grid given times of its own
        const char* times[5];       // its periods 1 to 5 on every day
    };
    const Case cases[] = {
        {"main grid as the period table", 0, {"8:00-8:45", "8:45-9:30", "9:30-10:15", "10:15-11:00", "11:00-11:45"}},
        {"main grid with times of its own", 0, {"7:50-8:35", "8:45-9:30", "9:30-10:15", "10:30-11:00", "11:00-11:45"}},
        {"second grid", 1, {"8:15-9:00", "9:00-9:30", "9:30-10:15", "10:15-11:00", "11:00-11:30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto original = std::make_unique<tdaten2>();
        // The default week: 8:00-8:45, 8:45-9:30, 9:30-10:15, 10:15-11:00, 11:00-11:45 ...
        for (std::size_t d = 1; d <= original->TageZahl; ++d)
            original->Tage[d].Pausen = (1u << 2) | (1u << 4); // breaks before periods 3 and 5
        // In the rows for the main grid c.grid is 0 as well, so the second call asks for a grid
        // that is already there and must still return true.
        ASSERT_TRUE(CreateTimeGrid(*original, 0));
        ASSERT_TRUE(CreateTimeGrid(*original, c.grid));
        TZeitraster& grid = *original->timeGrid(c.grid);
        for (std::size_t d = 1; d <= original->TageZahl; ++d)
            for (std::size_t p = 1; p <= 5; ++p) {
                const std::string_view range = c.times[p - 1];
                // "8:45-9:30" has its dash at index 4: the four characters before it are the
                // start, those after it the end.
                const std::size_t dash = range.find('-');
                grid.Slots[original->slotAt(d, p)].Beginn = static_cast<std::uint16_t>(ParseClockTime(range.substr(0, dash)));
                grid.Slots[original->slotAt(d, p)].Ende = static_cast<std::uint16_t>(ParseClockTime(range.substr(dash + 1)));
            }
        // Has to come after the loop above, which changes the times this works from.
        ComputeTimeGridOverlaps(*original);
        const std::string first = BuildPlanText(*original, plainSettings());

        auto copy = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanText(*copy, first, &messages));
        EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        // The period table is kept apart from the grids. In the second row the main grid starts at
        // 7:50 while period 1 of the table stays at 8:00, and reading must not mix the two.
        for (std::size_t p = 1; p <= original->StundenProTag; ++p) {
            EXPECT_EQ(copy->Stunden[p].Beginn, original->Stunden[p].Beginn) << "period " << p;
            EXPECT_EQ(copy->Stunden[p].Ende, original->Stunden[p].Ende) << "period " << p;
        }
        // Grids count from 0 and slots from 1. The main grid is compared in the row for the second
        // grid too, so times that slip from one into the other are noticed.
        for (int g = 0; g <= original->ZeitrasterMax; ++g)
            for (std::size_t s = 1; s <= original->SlotZahl; ++s) {
                ASSERT_NE(copy->timeGrid(g), nullptr);
                // Compared as clock texts, so a failure shows times of day and not bare numbers.
                EXPECT_EQ(FormatClockTime(copy->timeGrid(g)->Slots[s].Beginn), FormatClockTime(original->timeGrid(g)->Slots[s].Beginn))
                    << "grid " << g << " slot " << s;
                EXPECT_EQ(FormatClockTime(copy->timeGrid(g)->Slots[s].Ende), FormatClockTime(original->timeGrid(g)->Slots[s].Ende))
                    << "grid " << g << " slot " << s;
            }
        EXPECT_EQ(BuildPlanText(*copy, plainSettings()), first);
    }
}

} // namespace
} // namespace planfile_tests
