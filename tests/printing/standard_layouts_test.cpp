#include "printing/standard_layouts.h"

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/layout_file.h"
#include "printing/page_renderer.h"
#include "printing/recording_canvas.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

class StandardLayouts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, examples() / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    static std::filesystem::path examples() { return std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples"; }
    static inline std::unique_ptr<tdaten2> plan;
};

// Every class gets its sheet, headed by its name, its lessons with subject and teacher.
TEST_F(StandardLayouts, ClassPlansOfTheExampleSchool)
{
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
    PrintRun run{*plan};
    RecordingCanvas canvas;
    SetDefaultPageMetrics();
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 500);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.sheets, plan->KlassenZahl);
    EXPECT_TRUE(result.message.empty());
    const std::vector<std::string> texts = canvas.texts();
    const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("Klasse " + plan->schoolClass(1)->Kuerzel.str()));
    EXPECT_TRUE(has(plan->Tage[1].Kuerzel.str()));
    // The school's title of the school data heads every sheet.
    ASSERT_FALSE(plan->PlanTitel1.empty());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), plan->PlanTitel1), plan->KlassenZahl);
    const tkla2& first = *plan->schoolClass(1);
    for (std::size_t s = 1; s <= plan->SlotZahl; ++s)
        if (first.Plan[s] > 0) {
            const TEinheit& u = *plan->unit(static_cast<std::size_t>(first.Plan[s]));
            EXPECT_TRUE(has(plan->subject(u.Fach)->Kuerzel.str() + " " + plan->teacher(u.Lehrer)->Kuerzel.str()));
            break;
        }
}

// A teacher's plan is headed with the teacher's name, as a plan on the wall wants it.
TEST_F(StandardLayouts, TeacherPlansAreHeadedWithTheName)
{
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('l', layout));
    PrintRun run{*plan};
    RecordingCanvas canvas;
    SetDefaultPageMetrics();
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 500);
    EXPECT_TRUE(result.finished);
    const std::vector<std::string> texts = canvas.texts();
    const TLehrer& first = *plan->teacher(1);
    const std::string name = first.Vorname.str() + " " + first.Name.str();
    EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
}

// The layouts shipped with the example school are the standard ones.
TEST_F(StandardLayouts, ShippedLayoutFilesAreTheStandardOnes)
{
    for (const auto& [letter, file] : {std::pair{'k', "Klassenplan.ft"}, std::pair{'l', "Lehrerplan.ft"}, std::pair{'r', "Raumplan.ft"}}) {
        tdruckformat2 made, shipped;
        ASSERT_TRUE(MakeStandardPlanLayout(letter, made));
        ASSERT_TRUE(std::filesystem::exists(examples() / file)) << file;
        ASSERT_TRUE(LoadPrintLayout(*plan, shipped, examples() / file)) << file;
        EXPECT_EQ(made.Count, shipped.Count) << file;
        for (int i = 1; i <= made.Count; ++i)
            EXPECT_TRUE(*made.element(i) == *shipped.element(i)) << file << " element " << i;
    }
    tdruckformat2 none;
    EXPECT_FALSE(MakeStandardPlanLayout('x', none));
}

} // namespace
