// Week-distribution grades of one unit (teacher 1, class 1, subject 1) in the default week
// (5 days, MorgenStundenMax 6). The latest good period is u = 6 - rating, so rating 1 gives
// u = 5. S sums min(period, 6) over the placed hours, E is the earliest period, L the count.

#include "rating_fixtures.h"

#include "plandata/week_distribution.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace korva;
using rating_fixtures::RatingPlan;

// (day, period)
using Placement = std::vector<std::pair<std::size_t, std::size_t>>;

class WeekDistribution : public ::testing::Test {
protected:
    void SetUp() override { rating_fixtures::ResetRatingSettings(); }
    void TearDown() override { rating_fixtures::ResetRatingSettings(); }

    RatingPlan p;

    void prepare(int weeklyHours, int rating, int folgetage = 1)
    {
        TEinheit& u = *p.plan.Einheiten[1];
        u.Wochenstunden = static_cast<std::uint8_t>(weeklyHours);
        u.Folgetage = static_cast<std::uint8_t>(folgetage);
        p.plan.Faecher[1]->Fachflags = static_cast<std::uint16_t>(rating);
    }

    void place(std::size_t unit, const Placement& at)
    {
        for (const auto& [day, period] : at)
            p.teacher().Plan[p.plan.slotAt(day, period)] = static_cast<std::int16_t>(unit);
    }

    std::int32_t gradeOf(int weeklyHours, int rating, const Placement& at, int folgetage = 1)
    {
        std::fill(p.teacher().Plan.begin(), p.teacher().Plan.end(), std::int16_t{0});
        prepare(weeklyHours, rating, folgetage);
        place(1, at);
        return GetUnitDistributionGrade(p.plan, 1, programState().Settings);
    }
};

struct GradeCase {
    const char* name;
    int weeklyHours;
    int rating;
    Placement at;
    std::int32_t expected;
    int folgetage = 1;
};

TEST_F(WeekDistribution, GradesMatchHandComputedWeeks)
{
    const std::vector<GradeCase> cases = {
        // One hour, rating 1 (u = 5): 3 in period u + 1 (S = 6), 4 later (E > u + 1), else 0.
        {"one hour, period 1", 1, 1, {{1, 1}}, 0},
        {"one hour, period u", 1, 1, {{1, 5}}, 0},
        {"one hour, period u + 1", 1, 1, {{1, 6}}, 3},
        {"one hour, period 7", 1, 1, {{1, 7}}, 4},
        {"one hour, period 9", 1, 1, {{1, 9}}, 4},
        {"unrated subject", 1, 0, {{1, 9}}, 0},
        // Two hours with one placed: 2L <= H -> 0 wherever it lies.
        {"half placed", 2, 1, {{1, 9}}, 0},
        // Two hours: E < u -> 0; on neighbouring days (also Fri-Mon) plus Folgetage.
        {"two hours, apart", 2, 1, {{1, 1}, {3, 1}}, 0},
        {"two hours, next days", 2, 1, {{1, 1}, {2, 1}}, 1},
        {"two hours, Friday and Monday", 2, 1, {{1, 1}, {5, 1}}, 1},
        {"two hours, next days, Folgetage 2", 2, 1, {{1, 1}, {2, 1}}, 2, 2},
        // E = 6 > u: 3 unless S = 12 exceeds 2u + 2 = 12 (it does not).
        {"two hours, late", 2, 1, {{1, 6}, {3, 6}}, 3},
        // E = u = 5: S = 11 >= u + 6 -> 1; S = 10 -> 0.
        {"two hours at u and later", 2, 1, {{1, 5}, {3, 6}}, 1},
        {"two hours at u", 2, 1, {{1, 5}, {3, 5}}, 0},
        // Rating 3, u = 3: E = 4 > u and S = 9 > 2u + 2 = 8 -> 4.
        {"two hours, demanding, late", 2, 3, {{1, 4}, {3, 5}}, 4},
        // Three hours: E <= u: S - E - 2(u + 2) = 3 - 1 - 14 < 0 -> 0; E = u + 1, S = 3E -> 3; E = 7 -> 4.
        {"three hours early", 3, 1, {{1, 1}, {2, 1}, {3, 1}}, 0},
        {"three hours at u + 1", 3, 1, {{1, 6}, {3, 6}, {5, 6}}, 3},
        {"three hours late", 3, 1, {{1, 7}, {3, 7}, {5, 7}}, 4},
        // Four hours in periods 1-4: X = (10-1)*10 div 3 + 9 - 15 = 24 -> 0.
        {"four hours early", 4, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 0},
        // S = 17, E = 1: X = 160 div 3 - 6 = 47 -> 1; Lt = 3, 2*3 > 4 -> 2.
        {"four hours, some late", 4, 1, {{1, 1}, {2, 5}, {3, 5}, {4, 6}}, 2},
        // E = 6 > u with all four placed -> 4.
        {"four hours late", 4, 1, {{1, 6}, {2, 6}, {3, 7}, {4, 8}}, 4},
        // Three of four: E = 1, S = 6 + 5*0 + 5 = 11: X = 100 div 3 - 6 = 27 -> 0.
        {"four hours, three placed", 4, 1, {{1, 1}, {2, 2}, {3, 3}}, 0},
        // Five hours: X = 4*10 div 4 = 10 -> 0; all at period 4: E >= 4 -> 4.
        {"five hours early", 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0},
        {"five hours at period 4", 5, 1, {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}, 4},
    };
    for (const GradeCase& c : cases)
        EXPECT_EQ(gradeOf(c.weeklyHours, c.rating, c.at, c.folgetage), c.expected) << c.name;
}

TEST_F(WeekDistribution, CollectsTheFigures)
{
    // Mon 1 and Tue 5: S = 1 + 5, weights 4 + (-3), one late hour, neighbouring days.
    prepare(2, 1);
    place(1, {{1, 1}, {2, 5}});
    UnitDistributionStats st;
    EXPECT_EQ(CollectUnitDistributionStats(p.plan, 1, st, programState().Settings), 6);
    EXPECT_EQ(st.lessonCount, 2);
    EXPECT_EQ(st.earliestPeriod, 1);
    EXPECT_EQ(st.hours, 2);
    EXPECT_EQ(st.hourWeightSum, 1);
    EXPECT_EQ(st.lateCount, 1);
    EXPECT_EQ(st.daysWithRepeats, 0);
    EXPECT_TRUE(st.neighbourDays);

    programState().PeriodWeights[2][5] = 10;
    place(1, {{1, 2}});
    EXPECT_EQ(CollectUnitDistributionStats(p.plan, 1, st, programState().Settings), 8);
    EXPECT_EQ(st.hourWeightSum, 4 + 4 + 10);
    EXPECT_EQ(st.daysWithRepeats, 1);
    ResetPeriodWeights();
    EXPECT_EQ(programState().PeriodWeights[2][5], -3);
    EXPECT_EQ(programState().PeriodWeights[6][24], -8);

    EXPECT_EQ(CollectUnitDistributionStats(p.plan, 0, st, programState().Settings), 0);
    EXPECT_EQ(CollectUnitDistributionStats(p.plan, 99, st, programState().Settings), 0);
}

TEST_F(WeekDistribution, LongAfternoonBeforeTheNextLesson)
{
    // Rating 2 (u = 4), two hours on Mon 1 and Tue 1: neighbours give Folgetage 1. When the class
    // has a lesson on Mon at or after period LangerNachmittag (8), the long afternoon adds 1.
    programState().Settings.LangerNachmittag = 8;
    prepare(2, 2);
    place(1, {{1, 1}, {2, 1}});
    EXPECT_EQ(GetUnitDistributionGrade(p.plan, 1, programState().Settings), 1);
    p.plan.Klassen[1]->Plan[p.plan.slotAt(1, 8)] = 2;
    const UnitDistributionGrade g = GradeUnitWeekDistribution(p.plan, 1, false, programState().Settings);
    EXPECT_EQ(g.grade, 2);
    EXPECT_TRUE(g.longAfternoon);
    EXPECT_TRUE(g.neighbourDays);
}

TEST_F(WeekDistribution, SubjectGroupPartnersAreGradedTogether)
{
    // Subject 2 shares subject group 1 with subject 1; unit 3 is its unit of the same teacher
    // and class. With FGBew both are counted: H = 2 + 1, L = 2.
    plan_fixtures::AddSubjects(p.plan, {"MU"});
    p.plan.Faecher[1]->Fachgruppe = 1;
    p.plan.Faecher[2]->Fachgruppe = 1;
    const std::uint16_t partner = plan_fixtures::AddUnit(p.plan, 1, 1, 2);
    p.plan.Einheiten[partner]->Wochenstunden = 1;
    prepare(2, 1);
    place(1, {{1, 1}});
    place(partner, {{2, 1}});

    UnitDistributionGrade alone = GradeUnitWeekDistribution(p.plan, 1, false, programState().Settings);
    EXPECT_EQ(alone.hours, 2);
    EXPECT_EQ(alone.lessonCount, 1);
    programState().Settings.FGBew = true;
    UnitDistributionGrade together = GradeUnitWeekDistribution(p.plan, 1, false, programState().Settings);
    EXPECT_EQ(together.hours, 3);
    EXPECT_EQ(together.lessonCount, 2);
    // H = 3, L = 2: S - u - 6 = 2 - 11 < 0.
    EXPECT_EQ(together.grade, 0);
}

TEST_F(WeekDistribution, GradesByTheSettingsGiven)
{
    // The long afternoon of "LongAfternoonBeforeTheNextLesson" (LangerNachmittag 8, not 9) and
    // a subject-group partner on Wed that FGBew counts.
    plan_fixtures::AddSubjects(p.plan, {"MU"});
    p.plan.Faecher[1]->Fachgruppe = 1;
    p.plan.Faecher[2]->Fachgruppe = 1;
    const std::uint16_t partner = plan_fixtures::AddUnit(p.plan, 1, 1, 2);
    p.plan.Einheiten[partner]->Wochenstunden = 1;
    prepare(2, 2);
    place(1, {{1, 1}, {2, 1}});
    place(partner, {{3, 1}});
    p.plan.Klassen[1]->Plan[p.plan.slotAt(1, 8)] = 2;
    programState().Settings.LangerNachmittag = 8;
    rating_fixtures::ExpectRatingsFollowTheSettingsGiven(
        {{"LangerNachmittag", [](ProgramSettings& s) { s.LangerNachmittag = 9; }},
         {"FGBew", [](ProgramSettings& s) { s.FGBew = !s.FGBew; }}},
        [&](const ProgramSettings& s) {
            UnitDistributionStats st;
            CollectUnitDistributionStats(p.plan, 1, st, s);
            const UnitDistributionGrade g = GradeUnitWeekDistribution(p.plan, 1, false, s);
            bool longAfternoon = false, neighbours = false;
            std::int32_t old = 0, newGrade = 0, oldGrade = 0;
            const std::int32_t insert =
                RateUnitInsertDistribution(p.plan, 1, p.plan.slotAt(4, 2), true, longAfternoon, neighbours, old, s);
            const std::int32_t move =
                RateUnitMoveDistribution(p.plan, 1, p.plan.slotAt(2, 1), p.plan.slotAt(4, 2), newGrade, oldGrade, s);
            return std::vector<std::int32_t>{st.hours, st.lessonCount, st.longAfternoon, g.grade, g.hours,
                                             g.longAfternoon, GetUnitDistributionGrade(p.plan, 1, s), insert,
                                             longAfternoon, neighbours, old, move, newGrade, oldGrade};
        });
}

TEST_F(WeekDistribution, UnratedCouplingIsGradedOnlyWhenForced)
{
    prepare(1, 0);
    place(1, {{1, 9}});
    EXPECT_EQ(GradeUnitWeekDistribution(p.plan, 1, false, programState().Settings).lessonCount, 0);
    const UnitDistributionGrade forced = GradeUnitWeekDistribution(p.plan, 1, true, programState().Settings);
    EXPECT_EQ(forced.lessonCount, 1);
    EXPECT_EQ(forced.grade, 0);
}

TEST_F(WeekDistribution, InsertRatingLeavesThePlanUnchanged)
{
    prepare(1, 1);
    const auto before = p.teacher().Plan;
    bool longAfternoon = true;
    bool neighbours = true;
    std::int32_t old = 7;
    // Nothing placed (grade 0); period 7 would grade 4: 0 - 4.
    EXPECT_EQ(RateUnitInsertDistribution(p.plan, 1, p.plan.slotAt(1, 7), true, longAfternoon, neighbours, old, programState().Settings), -4);
    EXPECT_EQ(old, 0);
    EXPECT_FALSE(longAfternoon);
    EXPECT_FALSE(neighbours);
    // The passed old grade is taken as it is: 2 - 4.
    old = 2;
    EXPECT_EQ(RateUnitInsertDistribution(p.plan, 1, p.plan.slotAt(1, 7), false, longAfternoon, neighbours, old, programState().Settings), -2);
    EXPECT_EQ(RateUnitInsertDistribution(p.plan, 1, p.plan.slotAt(1, 1), true, longAfternoon, neighbours, old, programState().Settings), 0);
    EXPECT_EQ(RateUnitInsertDistribution(p.plan, 0, 1, true, longAfternoon, neighbours, old, programState().Settings), 0);
    EXPECT_EQ(RateUnitInsertDistribution(p.plan, 1, 0, true, longAfternoon, neighbours, old, programState().Settings), 0);
    EXPECT_EQ(p.teacher().Plan, before);

    // Two hours, Mon 1 placed: Tue 1 makes neighbouring days (grade 1, new flag); 0 - 1.
    prepare(2, 1);
    place(1, {{1, 1}});
    EXPECT_EQ(RateUnitInsertDistribution(p.plan, 1, p.plan.slotAt(2, 1), true, longAfternoon, neighbours, old, programState().Settings), -1);
    EXPECT_TRUE(neighbours);

    // A block of 2 from Mon 5 enters 5 and 6: E = u, S = 11 -> 1.
    std::fill(p.teacher().Plan.begin(), p.teacher().Plan.end(), std::int16_t{0});
    p.plan.Einheiten[1]->Blockgroesse = 2;
    EXPECT_EQ(RateUnitInsertDistribution(p.plan, 1, p.plan.slotAt(1, 5), true, longAfternoon, neighbours, old, programState().Settings), -1);
    EXPECT_EQ(p.teacher().Plan, before);
}

TEST_F(WeekDistribution, MoveRatingLeavesThePlanUnchanged)
{
    prepare(1, 1);
    const std::size_t late = p.plan.slotAt(1, 7);
    place(1, {{1, 7}});
    p.plan.Klassen[1]->Plan[late] = 1;
    const auto teacherBefore = p.teacher().Plan;
    const auto classBefore = p.plan.Klassen[1]->Plan;
    std::int32_t now = -1;
    std::int32_t old = -1;
    // From period 7 (grade 4) to period 2 (grade 0): 0 - 4.
    EXPECT_EQ(RateUnitMoveDistribution(p.plan, 1, late, p.plan.slotAt(1, 2), now, old, programState().Settings), -4);
    EXPECT_EQ(now, 0);
    EXPECT_EQ(old, 4);
    // Taken out only: nothing placed, 0 - 4; to the same slot: no change.
    EXPECT_EQ(RateUnitMoveDistribution(p.plan, 1, late, 0, now, old, programState().Settings), -4);
    EXPECT_EQ(RateUnitMoveDistribution(p.plan, 1, late, late, now, old, programState().Settings), 0);
    EXPECT_EQ(p.teacher().Plan, teacherBefore);
    EXPECT_EQ(p.plan.Klassen[1]->Plan, classBefore);
}

} // namespace
