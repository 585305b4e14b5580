/*
 * Loads the example plan and checks that it reads without messages, has the expected size, is
 * mostly placed and has no room with more than one occupant in a slot. The plan's lists count from
 * 1, so the loops start there and include the last number.
 */
#include "planfile/plan_loading.h"

#include "plandata/tdaten2.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace korva;

namespace {

const std::filesystem::path kExampleSchoolPlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

} // namespace

TEST(ExampleSchool, ReadsWithoutAComplaintAndIsMostlyPlaced)
{
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(*plan, kExampleSchoolPlan, &messages));
    // front() is evaluated only when the check fails, that is when a message exists.
    EXPECT_TRUE(messages.empty()) << messages.front();

    EXPECT_EQ(plan->KlassenZahl, 25); // 24 classes and the clubs' pseudo class
    EXPECT_EQ(plan->LehrerZahl, 50);
    EXPECT_EQ(plan->FaecherZahl, 20);
    EXPECT_EQ(plan->RaeumeZahl, 15);
    EXPECT_GE(plan->EinheitenZahl, 600);
    EXPECT_LE(plan->EinheitenZahl, 800);
    EXPECT_GE(plan->KopplungenZahl, 100);

    int hours = 0, placed = 0;
    std::set<std::uint16_t> rings;
    for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
        const TEinheit& e = *plan->Einheiten[u];
        // Each coupling ring counts once.
        if (e.Kopplung != 0 && !rings.insert(e.Kopplung).second)
            continue;
        hours += e.Wochenstunden;
        placed += e.Verplant;
    }
    // Multiplied out to stay in whole numbers: more than 85 percent must be placed, so 600 hours
    // would need at least 511.
    EXPECT_GT(placed * 100, hours * 85) << placed << " of " << hours;

    for (std::size_t r = 1; r <= plan->RaeumeZahl; ++r)
        for (std::size_t slot = 1; slot <= plan->SlotZahl; ++slot)
            EXPECT_LE(plan->Raeume[r]->Belegung[slot].Anzahl, 1) << "room " << r << " slot " << slot;
}
