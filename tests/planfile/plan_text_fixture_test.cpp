/*
 * Reads a small plan file from the fixtures folder, compares chosen values with what is known of
 * its content, then saves the plan and loads it into a second one. The first half catches misread
 * fields, the second catches values that the writer or the reader loses on the way.
 */
#include "planfile_test_support.h"

#include "planfile/plan_text_writer.h"

#include "plandata/tdaten2.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

class PlanFileFixture : public PlanFileTest {};

// A small plan file written by hand: short lines that leave fields to their defaults, a
// coupling, a partial week on Wednesday, an afternoon lesson.
TEST_F(PlanFileFixture, AHandWrittenFileReadsWithoutProblems)
{
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanTextFile(*plan, testing_support::fixturesDir() + "/planfile/realschule.BAL", &messages));
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    EXPECT_EQ(plan->PlanTitel1, "Realschule Nord");
    EXPECT_EQ(plan->TageZahl, 3);
    EXPECT_EQ(plan->StundenProTag, 7);
    // Three days of seven periods would make 21 slots; two periods of the partial week have none.
    // Slot numbers therefore come from slotAt and not from a multiplication.
    EXPECT_EQ(plan->SlotZahl, 19);
    EXPECT_EQ(plan->MorgenSlotZahl, 15);
    ASSERT_EQ(plan->LehrerZahl, 2);
    EXPECT_EQ(plan->Lehrer[1]->Bemerkung, "Elternzeit ab M\xE4rz");
    EXPECT_EQ(plan->Lehrer[2]->UPZ, 26);
    EXPECT_EQ(plan->Klassen[1]->Klassenraum, 1);
    EXPECT_EQ(plan->Klassen[1]->SchuelerzahlMaennlich, 13);
    const std::size_t mo6 = plan->slotAt(1, 6);
    EXPECT_EQ(plan->Lehrer[2]->Plan[mo6], 4) << "the coupled unit of the other teacher";
    EXPECT_EQ(plan->Klassen[2]->Plan[mo6], 4) << "an afternoon lesson";
    EXPECT_EQ(plan->Einheiten[3]->Verplant, 1);
    // A positive entry is a unit's number, a negative one a special hour, so -21 is special hour
    // 21 and 0 means free.
    EXPECT_EQ(plan->Lehrer[2]->Plan[plan->slotAt(3, 5)], -21);
    EXPECT_EQ(plan->Klassen[2]->Plan[plan->slotAt(2, 5)], -21);
    EXPECT_EQ(plan->Klassen[2]->Plan[plan->slotAt(2, 6)], 0) << "free: the file names no special hour there";
    EXPECT_EQ(plan->Raeume[1]->Belegung[1].Lehrer, 1);
    EXPECT_EQ(plan->Einheiten[2]->Raum, 2);
    EXPECT_EQ(plan->SchuelerZahl, 2);
    EXPECT_EQ(plan->Schueler[2]->Geschlecht, 2);

    // Saved and loaded again, the plan keeps every value.
    testing_support::TempDir dir;
    ASSERT_TRUE(WritePlanTextFile(*plan, dir / "neu.BAL", PlanFileSettings{false, false, true, 5}));
    auto again = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanTextFile(*again, dir / "neu.BAL", &messages));
    // The casts limit the comparison to the fields of the common base PlanRecordFields.
    EXPECT_TRUE(static_cast<const PlanRecordFields&>(*plan) == static_cast<const PlanRecordFields&>(*again));
}

} // namespace
} // namespace planfile_tests
