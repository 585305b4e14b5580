// Class leaders: hours in a class group of partial classes, the candidate tables, the exchange
// chains of leaderships with their texts, values and cancelling, and their automatic use.

#include "coupled_plan_fixture.h"

#include "distribution/class_leader_candidates.h"
#include "distribution/distribution_services.h"
#include "plandata/hour_counts.h"
#include "plandata/tdaten2.h"

#include "planfile/plan_loading.h"

#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace korva;

// The chosen classes, free teachers and subjects sit in distributionServices(), which outlives a
// test. SetUp fills the three sets so that no selection narrows the hours, and TearDown resets
// them so that nothing set here reaches the next test.
class ClassLeaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillSet(distributionServices().K2Klassen);
        FillSet(distributionServices().K2LehrerFrei);
        FillSet(distributionServices().K2Faecher);
        m = f.subject("M");
    }
    void TearDown() override { ResetDistributionServices(); }
    tdaten2& plan() { return f.plan(); }

    testing_support::ScriptedDialogs dialogs;
    testing_support::CoupledPlan f;
    std::size_t m = 0;
};

// The candidate tables are the teachers whose least hours over the class group reach the
// minimum, as asked one teacher and class at a time: on the example school, with a subject set
// that leaves some lessons out.
TEST(ClassLeaderTables, EveryCandidateIsWhatTheGroupsLeastHoursSay)
{
    tdaten2 plan;
    ASSERT_TRUE(ReadPlanFile(plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL", nullptr));
    FillSet(distributionServices().K2Klassen);
    FillSet(distributionServices().K2LehrerFrei);
    ClearSet(distributionServices().K2Faecher);
    // Only the odd subject numbers 1, 3, 5 and so on join the set, so lessons in the even ones
    // must not add to a teacher's hours.
    for (std::size_t s = 1; s <= plan.FaecherZahl; s += 2)
        IncludeSetMember(s, distributionServices().K2Faecher);
    for (const int minimum : {1, 3}) {
        SCOPED_TRACE(minimum);
        BuildClassLeaderCandidates(plan, minimum);
        int candidates = 0;
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
                int hours = 0;
                // The && chain compares hours only after the query has succeeded. A pseudo class
                // may have no candidate, however many hours are taught in it.
                const bool candidate = !(plan.schoolClass(k)->Klassenflags & ClassFlag::Pseudo) && GetMinClassLeaderHours(plan, t, k, hours) && hours >= minimum;
                const auto& list = distributionServices().ClassCandidates[k];
                const auto found = std::find_if(list.begin(), list.end(), [&](const ClassLeaderCandidate& c) { return c.entity == t; });
                // Comparing the two truth values catches both mistakes: a teacher missing from the
                // table and one who should not be in it.
                EXPECT_EQ(found != list.end(), candidate) << plan.schoolClass(k)->Kuerzel.str() << " " << plan.teacher(t)->Kuerzel.str();
                if (candidate && found != list.end()) {
                    EXPECT_EQ(found->hours, hours);
                    ++candidates;
                }
            }
        // If no teacher qualified, the comparisons above would agree on empty tables, so the count
        // shows that they held something.
        EXPECT_GT(candidates, 0);
    }
    // A plain TEST has no TearDown, so the shared sets are reset by hand.
    ResetDistributionServices();
}

TEST_F(ClassLeaders, HoursInAClassGroupAreTheSmallestOverItsPartialClasses)
{
    const std::size_t main = f.klasse("5a", 5);
    const std::size_t part1 = f.klasse("5a1", 5);
    const std::size_t part2 = f.klasse("5a2", 5);
    // Stammklasse makes 5a1 and 5a2 parts of 5a. The units go to the parts; 5a itself gets none.
    plan().schoolClass(part1)->Stammklasse = static_cast<std::uint16_t>(main);
    plan().schoolClass(part2)->Stammklasse = static_cast<std::uint16_t>(main);
    const std::size_t x = f.teacher("X");
    f.unit(x, part1, m, 4);
    const std::size_t second = f.unit(x, part2, m, 4);
    RecountAllHours(plan());
    int hours = 0;
    ASSERT_TRUE(GetMinClassLeaderHours(plan(), x, main, hours));
    // X teaches 4 hours in 5a1 and 4 in 5a2, so the smallest is 4. A sum would give 8, and
    // counting the empty 5a would give 0.
    EXPECT_EQ(hours, 4) << "the main class without lessons of its own does not limit it";
    BuildClassLeaderCandidates(plan(), 1);
    ASSERT_EQ(distributionServices().ClassCandidates[main].size(), 1u);
    EXPECT_EQ(distributionServices().ClassCandidates[main][0].entity, x);
    EXPECT_EQ(distributionServices().ClassCandidates[main][0].hours, 4);
    EXPECT_EQ(distributionServices().TeacherClasses[x].size(), 3u);
    // Building again replaces the earlier tables: 4 hours fall short of 5, so the entry found a
    // moment ago must be gone.
    BuildClassLeaderCandidates(plan(), 5);
    EXPECT_TRUE(distributionServices().ClassCandidates[main].empty()) << "below the minimum hours";

    // Once the second unit is Y's, X keeps 4 hours in 5a1 and none in 5a2. One part without him
    // rules out the whole group, so 5a1 loses its candidate as well.
    plan().unit(second)->Lehrer = static_cast<std::uint16_t>(f.teacher("Y"));
    RecountAllHours(plan());
    EXPECT_FALSE(GetMinClassLeaderHours(plan(), x, main, hours)) << "nothing in 5a2: no candidate";
    BuildClassLeaderCandidates(plan(), 1);
    EXPECT_TRUE(distributionServices().ClassCandidates[main].empty());
    EXPECT_TRUE(distributionServices().ClassCandidates[part1].empty());
    EXPECT_TRUE(distributionServices().TeacherClasses[x].empty());
}

TEST_F(ClassLeaders, AParallelLessonOfAnotherTeacherDoesNotCount)
{
    const std::size_t k = f.klasse("7a", 7);
    const std::size_t x = f.teacher("X");
    const std::size_t y = f.teacher("Y");
    const std::size_t a = f.unit(x, k, m, 3);
    const std::size_t b = f.unit(y, k, f.subject("Re"), 3);
    f.unit(x, k, f.subject("D"), 2);
    RecountAllHours(plan());
    int hours = 0;
    EXPECT_TRUE(TeacherHoursInClass(plan(), x, k, distributionServices().K2Faecher, hours));
    EXPECT_EQ(hours, 5);
    // Coupling sets X's 3 hours of M parallel to Y's Re. They drop out and the 2 hours of D
    // remain, so 5 becomes 2. No recount comes between, so the query has to notice the coupling
    // itself.
    f.couple({a, b});
    EXPECT_TRUE(TeacherHoursInClass(plan(), x, k, distributionServices().K2Faecher, hours));
    EXPECT_EQ(hours, 2);
}

// c1 is led by L, who teaches 2 hours there and 4 in c2; N teaches 5 hours in c1 and leads
// nothing; c2 has no leader.
class LeaderChains : public ClassLeaders {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because it fills the sets and finds the subject m used
        // by the units below.
        ClassLeaders::SetUp();
        c1 = f.klasse("c1", 6);
        c2 = f.klasse("c2", 6);
        l = f.teacher("L");
        n = f.teacher("N");
        f.unit(l, c1, m, 2);
        f.unit(l, c2, m, 4);
        f.unit(n, c1, f.subject("D"), 5);
        RecountAllHours(plan());
        plan().schoolClass(c1)->Klassenleiter = static_cast<std::uint16_t>(l);
    }
    std::size_t c1 = 0, c2 = 0, l = 0, n = 0;
};

TEST_F(LeaderChains, ChainsAreSortedByValueAndDescribed)
{
    std::vector<std::string> lines;
    // The longer chain moves L from c1 to the open c2 and lets N take c1. The figures in brackets
    // match the hours gained: L's 4 against nobody's in c2, and N's 5 against L's 2 in c1, which
    // is 3. The values are twice their sums, 14 and 6.
    SearchClassLeaderChains(plan(), 1, 0, 3, 1, &lines, 4, true, 1);
    ASSERT_EQ(ClassLeaderChainCount(), 2u);
    EXPECT_EQ(lines, (std::vector<std::string>{"Wert:14  c2(1) <- L <4>  c1(1) <- N <3>  ",
                                               "Wert:6  c1(1) <- N <3>  "}));
    // Raising the last argument to 10 drops the chain worth 6 and keeps the one worth 14.
    SearchClassLeaderChains(plan(), 1, 0, 3, 1, &lines, 4, true, 10);
    EXPECT_EQ(lines, std::vector<std::string>{"Wert:14  c2(1) <- L <4>  c1(1) <- N <3>  "});
    // Naming c1 instead of 0 leaves only the chain that begins with c1.
    SearchClassLeaderChains(plan(), 1, c1, 3, 1, &lines, 4, true, 1);
    EXPECT_EQ(lines, std::vector<std::string>{"Wert:6  c1(1) <- N <3>  "});
}

TEST_F(LeaderChains, ForSecondLeadersAFirstLeaderTakesNoPart)
{
    std::vector<std::string> lines;
    SearchClassLeaderChains(plan(), 2, 0, 3, 1, &lines, 4, true, 1);
    // The blank after L keeps a longer short name that starts with L from matching.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<- L "), std::string::npos) << line;
    EXPECT_FALSE(lines.empty());
}

TEST_F(LeaderChains, TheCancelButtonStopsTheSearchAtOnce)
{
    int polls = 0;
    // With an interval of zero the poll need not wait for time to pass. It sets the cancel flag on
    // its first call, so a second poll would mean that the search went on.
    SearchEvents events([&] { ++polls; distributionServices().KLKettenAbbruch = true; }, std::chrono::milliseconds(0));
    SearchClassLeaderChains(plan(), 1, 0, 3, 1, nullptr, 4, true, 1, events);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(ClassLeaderChainCount(), 0u);
}

TEST_F(LeaderChains, ApplyingImprovesUntilNothingIsGained)
{
    // The chain worth 14 is carried out: N takes c1 and L goes to c2. No chain is left afterwards,
    // which is why the count is 0.
    ApplyClassLeaderChains(plan(), 1);
    EXPECT_EQ(plan().schoolClass(c1)->Klassenleiter, n);
    EXPECT_EQ(plan().schoolClass(c2)->Klassenleiter, l);
    EXPECT_EQ(ClassLeaderChainCount(), 0u);
    ApplyClassLeaderChains(plan(), 1);
    EXPECT_EQ(plan().schoolClass(c1)->Klassenleiter, n) << "already the best leaders: no change";
    EXPECT_EQ(plan().schoolClass(c2)->Klassenleiter, l);
    EXPECT_EQ(GetClassLeaderShortName(plan(), c1, 1), "N");
    EXPECT_EQ(GetClassLeaderShortName(plan(), c1, 2), "");
}

} // namespace
