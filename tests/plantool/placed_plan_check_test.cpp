#include "plantool/placed_plan_check.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_reader.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::plantool;

namespace {

namespace fs = std::filesystem;

class PlacedPlanCheckTest : public ::testing::Test {
public: // the damage cases below reach in
    void load(const fs::path& file)
    {
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, file, &messages));
        ASSERT_TRUE(messages.empty()) << testing::PrintToString(messages);
        RecountAllHours(*plan);
    }
    void loadFixture(const char* name) { load(fs::path(testing_support::fixturesDir()) / "plantool" / name); }

    std::size_t unitOf(const char* teacher, const char* klasse, const char* subject) const
    {
        for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
            const TEinheit& e = *plan->unit(u);
            if (plan->teacher(e.Lehrer)->Kuerzel.view() == teacher && plan->schoolClass(e.Klasse)->Kuerzel.view() == klasse &&
                plan->subject(e.Fach)->Kuerzel.view() == subject)
                return u;
        }
        ADD_FAILURE() << "no unit " << teacher << " " << klasse << " " << subject;
        return 0;
    }
    std::size_t classNumber(const char* name) const
    {
        for (std::size_t k = 1; k <= plan->KlassenZahl; ++k)
            if (plan->schoolClass(k)->Kuerzel.view() == name)
                return k;
        return 0;
    }
    std::size_t roomNumber(const char* name) const
    {
        for (std::size_t r = 1; r <= plan->RaeumeZahl; ++r)
            if (plan->room(r)->Kuerzel.view() == name)
                return r;
        return 0;
    }
    std::size_t slot(std::size_t day, std::size_t period) const { return plan->slotAt(day, period); }

    // The problem lines of the report: what follows the class table and the teacher table, without
    // the heading of the list.
    std::string problemLines(const PlacedPlanReport& report) const
    {
        const std::string text = FormatPlacedPlanReport(*plan, report);
        const std::size_t tables = text.find("\n\n", text.find("\n\n") + 2);
        const std::string rest = text.substr(tables + 2);
        return rest.find(" im gesetzten Plan (") == std::string::npos ? rest : rest.substr(rest.find('\n') + 1);
    }

    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

// The check takes each lesson out of one working copy and puts it back; it must find what a
// fresh copy of the whole plan for each lesson finds, and end with the copy equal to the plan.
TEST_F(PlacedPlanCheckTest, TakingEachLessonOutAndBackFindsWhatAFreshCopyFindsAndChangesNothing)
{
    load(fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL");
    PlacedLessonTester tester;
    ASSERT_TRUE(tester.start(*plan));
    int lessons = 0;
    for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u)
        for (std::size_t s = 1; s <= plan->SlotZahl; ++s) {
            if (GetTeacherUnitAt(*plan, plan->unit(u)->Lehrer, s) != static_cast<int>(u))
                continue;
            TDynIntArr2 entries;
            const TSetzProbleme found = tester.test(u, {s}, entries);

            auto fresh = std::make_unique<tdaten2>();
            ASSERT_TRUE(CopyPlanData(*plan, *fresh));
            RemoveUnitFromSlot(*fresh, u, s);
            TProblemFeld feld;
            const TSetzProbleme expected = TestUnitAtSlot(*fresh, false, PlacedPlanTests(), static_cast<std::int32_t>(u),
                                                          static_cast<std::uint8_t>(s), feld, false, programState().Settings);
            ASSERT_EQ(found, expected) << "unit " << u << " slot " << s;
            ASSERT_EQ(entries, feld.Eintraege) << "unit " << u << " slot " << s;
            ++lessons;
        }
    EXPECT_GT(lessons, 500);
    EXPECT_TRUE(static_cast<const PlanRecordFields&>(tester.working()) == static_cast<const PlanRecordFields&>(*plan));
}

TEST_F(PlacedPlanCheckTest, AUnitPlacedInBlocksIsTestedBlockByBlock)
{
    loadFixture("clean.BAL");
    // Hub's maths stands at Monday 1 and 2; as one block of two it breaks nothing.
    plan->unit(unitOf("Hub", "7a", "M"))->Blockgroesse = 2;
    const PlacedPlanReport report = CheckPlacedPlan(*plan);
    EXPECT_EQ(problemLines(report), "Keine Kollisionen und keine Regelverst\xF6\xDF" "e im gesetzten Plan.\n");
}

// Kra's physics has two hours and one double, so reading the file makes it a block of two; it
// stands as single lessons on Tuesday 2 and Wednesday 4, and Kra's conference follows on
// Wednesday 5. Each single lesson breaks its block, but neither collides with anything, the
// conference included.
TEST_F(PlacedPlanCheckTest, ALessonShorterThanItsBlockBreaksTheBlockAndCollidesWithNothingBesideIt)
{
    loadFixture("split_double.BAL");
    ASSERT_EQ(plan->unit(unitOf("Kra", "7b", "Ph"))->Blockgroesse, 2);
    const PlacedPlanReport report = CheckPlacedPlan(*plan);
    EXPECT_EQ(problemLines(report), "Di 2  Kra 7b Ph: Blockeigenschaften verletzt, Zu wenig Doppelst.\n"
                                    "Mi 4  Kra 7b Ph: Blockeigenschaften verletzt, Zu wenig Doppelst.\n");
    for (const PlacedProblem& p : report.problems) {
        EXPECT_FALSE(p.isCollision());
        EXPECT_TRUE(p.problems & SetzTest::Block);
    }
    // Placed as a double, the same lessons are clean.
    const std::size_t ph = unitOf("Kra", "7b", "Ph");
    RemoveUnitFromSlot(*plan, ph, slot(3, 4));
    PlacePlanEntryFromFile(*plan, static_cast<int>(ph), slot(2, 1), 0, 1);
    RecountAllHours(*plan);
    EXPECT_EQ(problemLines(CheckPlacedPlan(*plan)), "Keine Kollisionen und keine Regelverst\xF6\xDF" "e im gesetzten Plan.\n");
}

// Damage that only a binary file or a fault can bring: the reader of text files refuses it.
TEST_F(PlacedPlanCheckTest, ClassesAndRoomsTakenOrBlockedUnderALessonAreCollisions)
{
    struct Case {
        const char* name;
        std::function<void(PlacedPlanCheckTest&)> damage;
        const char* lines;
    };
    const Case cases[] = {
        {"the class holds another lesson",
         [](PlacedPlanCheckTest& t) {
             t.plan->schoolClass(t.classNumber("7b"))->Plan[t.slot(2, 3)] =
                 static_cast<std::int16_t>(t.unitOf("Kra", "7b", "Sp"));
         },
         "Di 3  Kra 7b Ph: Klasse nicht frei\n"},
        {"the class is blocked",
         [](PlacedPlanCheckTest& t) { t.plan->schoolClass(t.classNumber("7b"))->Plan[t.slot(2, 3)] = kEintragBlockiert; },
         "Di 3  Kra 7b Ph: Klasse nicht frei\n"},
        {"the room is blocked",
         [](PlacedPlanCheckTest& t) { t.plan->room(t.roomNumber("Phy"))->Belegung[t.slot(2, 3)].Lehrer = -1; },
         "Di 3  Kra 7b Ph: Raum Phy gesperrt oder durch Sonderstunde belegt, Fixer Raum f\xFCr Unt.Einheit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadFixture("clean.BAL");
        c.damage(*this);
        const PlacedPlanReport report = CheckPlacedPlan(*plan);
        EXPECT_EQ(problemLines(report), c.lines);
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_TRUE(report.problems[0].isCollision());
        EXPECT_FALSE(report.problems[0].isRuleProblem());
        for (const EntityLine& line : report.classes)
            EXPECT_EQ(line.collisions, plan->schoolClass(line.number)->Kuerzel.view() == "7b" ? 1 : 0);
        for (const EntityLine& line : report.teachers)
            EXPECT_EQ(line.collisions, plan->teacher(line.number)->Kuerzel.view() == "Kra" ? 1 : 0);
    }
}

} // namespace
