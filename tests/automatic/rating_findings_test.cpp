// What the automatic weighs once a plan is complete: the findings of the plan tests
// "Verletzung von Vorgaben" and "Aufeinanderfolgende Tage", counted as the plan tests window
// counts them, and what the search leaves of them on a whole school.

#include "pool_fixture.h"

#include "automatic/automatic_rules.h"
#include "automatic/completion_search.h"
#include "automatic/rating_findings.h"

#include "checks/plan_tests.h"
#include "checks/test_report.h"
#include "plantool/placed_plan_check.h"

#include "planfile/plan_loading.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"

#include "support/temp_dir.h"

#include <filesystem>

using namespace korva;

namespace {

std::filesystem::path SourceFile(const std::string& relative)
{
    return std::filesystem::path(testing_support::sourceDir()) / relative;
}

// The plan file read, with its placements taken out when `empty` is set.
std::unique_ptr<tdaten2> ReadSchool(const std::filesystem::path& file, bool empty, const testing_support::TempDir& dir)
{
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    if (!ReadPlanFile(*plan, pool_testing::CopyPlanFile(file, dir.path(), empty), &messages))
        return nullptr;
    RecountAllHours(*plan);
    return plan;
}

// The plan tests' counts; the supervisions' block of the teachers' rules is left out, since no
// lesson changes it.
FindingCounts PlanTestCounts(tdaten2& plan)
{
    TAuswahlMenge everyTeacher;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        IncludeSetMember(t, everyTeacher);
    TestResult rules;
    RunPlanTest(plan, PlanTest::TeacherRules, everyTeacher, rules);
    FindingCounts counts;
    bool heading = false;
    bool supervisions = false;
    for (const std::string& line : rules.lines) {
        if (line.empty()) {
            heading = true;
            continue;
        }
        if (heading) {
            supervisions = line.rfind("Zu viele Aufsichten", 0) == 0;
            heading = false;
            continue;
        }
        counts.teacherRules += supervisions ? 0 : 1;
    }
    TestResult days;
    RunPlanTest(plan, PlanTest::ConsecutiveDays, TAuswahlMenge{}, days);
    counts.consecutiveDays = static_cast<int>(days.count);
    return counts;
}

TAuswahlMenge OpenUnits(const tdaten2& plan)
{
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (!IsPseudoUnit(plan, u) && plan.Einheiten[u]->Wochenstunden > plan.Einheiten[u]->Verplant)
            IncludeSetMember(u, units);
    return units;
}

class PlanTestFindings : public pool_testing::PoolTest {};

} // namespace

// The costs count exactly what the plan tests find, in the example school and in schools the
// automatic placed.
TEST_F(PlanTestFindings, TheFindingsAreThoseThePlanTestsCount)
{
    testing_support::TempDir dir;
    for (const char* school : {"examples/Lindenpark.BAL", "bench/automatic/Gymnasium.BAL", "bench/automatic/Gymnasium-teilzeit.BAL"}) {
        SCOPED_TRACE(school);
        auto plan = ReadSchool(SourceFile(school), false, dir);
        ASSERT_TRUE(plan);
        for (int placed = 0; placed < 2; ++placed) {
            const FindingCounts expected = PlanTestCounts(*plan);
            const FindingCounts counted = RatingFindings(*plan, programState().Settings).total();
            EXPECT_EQ(counted.teacherRules, expected.teacherRules);
            EXPECT_EQ(counted.consecutiveDays, expected.consecutiveDays);
            EXPECT_GT(expected.teacherRules + expected.consecutiveDays, 0) << "the school shows no finding to count";
            // Then with its open hours placed by the search (whatever it reaches in a second).
            CompletionSettings settings;
            settings.tests = CompletionTests(AutomaticRulesOf(programState()));
            settings.seconds = 1;
            settings.keepInPlan = true;
            SearchCompletion(*plan, OpenUnits(*plan), settings);
        }
        FreePlanData(*plan);
    }
}

// A lesson moved is weighed again: the kept costs follow the plan as the caller tells of each move.
TEST_F(PlanTestFindings, TheKeptCostsFollowEachMoveTheyAreToldOf)
{
    testing_support::TempDir dir;
    auto plan = ReadSchool(SourceFile("bench/automatic/Gymnasium.BAL"), false, dir);
    ASSERT_TRUE(plan);
    RatingFindings kept(*plan, programState().Settings);
    const FindingCounts before = kept.total();
    // Empty every teacher's plan on Monday and Tuesday: kept costs would still see the old days.
    std::vector<std::size_t> teachers;
    std::vector<std::size_t> classes;
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
        teachers.push_back(t);
    for (std::size_t k = 1; k <= plan->KlassenZahl; ++k)
        classes.push_back(k);
    for (std::size_t s = 1; s <= plan->SlotZahl; ++s)
        if (plan->SlotTag[s] <= 2)
            for (std::size_t u = 1; u <= plan->LeiteinheitenZahl; ++u)
                if (IsUnitPlacedAt(*plan, u, s))
                    RemoveUnitFromSlot(*plan, u, s);
    for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u)
        kept.changed(teachers, classes, u);
    const FindingCounts after = kept.total();
    const FindingCounts fresh = RatingFindings(*plan, programState().Settings).total();
    EXPECT_EQ(after.teacherRules, fresh.teacherRules);
    EXPECT_EQ(after.consecutiveDays, fresh.consecutiveDays);
    EXPECT_NE(after.consecutiveDays, before.consecutiveDays);
    FreePlanData(*plan);
}

// The generated Gymnasium placed whole by the search: before the search weighed them, its
// plans held 9 to 12 teachers breaking their rules and 94 to 99 units on consecutive days, and
// its teachers 363 free periods between their lessons.
TEST_F(PlanTestFindings, TheSearchLeavesFewFindingsOnAWholeSchool)
{
    testing_support::TempDir dir;
    auto plan = ReadSchool(SourceFile("bench/automatic/Gymnasium.BAL"), true, dir);
    ASSERT_TRUE(plan);
    const TAuswahlMenge units = OpenUnits(*plan);
    CompletionSettings settings;
    settings.tests = CompletionTests(AutomaticRulesOf(programState()));
    settings.seconds = 600; // the search's own work limit ends it, not the clock
    settings.keepInPlan = true;
    const CompletionResult result = SearchCompletion(*plan, units, settings);
    ASSERT_EQ(result.placedHours, result.openHours);
    EXPECT_EQ(result.gaps, 0);
    const plantool::PlacedPlanReport report = plantool::CheckPlacedPlan(*plan);
    EXPECT_TRUE(report.problems.empty()) << plantool::FormatPlacedPlanReport(*plan, report);
    EXPECT_TRUE(report.classGaps.empty());
    const FindingCounts counts = PlanTestCounts(*plan);
    EXPECT_LE(counts.teacherRules, 1);
    EXPECT_LE(counts.consecutiveDays, 10);
    // The rest of the work closes teachers' free periods: no more than the placing alone left
    // (363), where moving lessons for the findings alone had left 486.
    int gaps = 0;
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
        const TeacherGapCount count = CountTeacherGaps(*plan, t);
        gaps += (plan->Lehrer[t]->Flags & 0x1) != 0 ? count.gapHours2 : count.gapHours1;
    }
    EXPECT_LE(gaps, 363);
    FreePlanData(*plan);
}
