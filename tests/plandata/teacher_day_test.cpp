/*
 * Checks what is worked out from a teacher's day: breaks between periods, partners of double
 * lessons, gaps, the first and last lesson, and whether the way between two rooms can be managed.
 * Plans come from CoupledPlan, which creates teachers, classes, subjects and rooms and turns day
 * and period into a slot. The gap tests write lessons straight into the teacher's plan, while
 * others place them through PlaceCouplingBlockWithUndo. The location tests also change the shared
 * program state and set it back at their end.
 */
#include "plandata/teacher_day.h"

#include "plandata/plan_changes.h"
#include "plandata/program_settings.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::CopyOf;
using testing_support::CoupledPlan;
using testing_support::PlanDifferences;

namespace {

TEST(Breaks, ABreakLiesBetweenPeriodsWhateverTheirOrder)
{
    CoupledPlan f;
    f.plan().Tage[1].Pausen = 1u << 3; // a break before period 4
    struct Case {
        int a, b;
        bool breakBetween;
    };
    // Bit n of Pausen marks the break after period n, so bit 3 lies between 3 and 4. The pair 2-6
    // spans it, 1-3 ends before it and 4-6 starts after it.
    for (const Case& c : std::vector<Case>{{3, 4, true}, {4, 3, true}, {3, 3, false}, {1, 3, false}, {2, 6, true}, {4, 6, false}})
        EXPECT_EQ(HasMainGridBreakBetween(f.plan(), 1, c.a, c.b), c.breakBetween) << c.a << "-" << c.b;
    // Day 0 does not exist and therefore has no breaks.
    EXPECT_FALSE(HasMainGridBreakBetween(f.plan(), 0, 3, 4));
}

TEST(DoubleLessons, ThePartnerSlotRespectsBreaksWhenAsked)
{
    CoupledPlan f;
    const std::size_t u = f.unit(f.teacher("A"), f.klasse("5a"), f.subject("M"));
    // The block of two fills Monday 2 and 3, so each of these slots is the partner of the other.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, f.slot(1, 2), 2));
    EXPECT_EQ(FindDoubleLessonPartnerSlot(f.plan(), u, f.slot(1, 3), false), static_cast<int>(f.slot(1, 2)));
    EXPECT_EQ(FindDoubleLessonPartnerSlot(f.plan(), u, f.slot(1, 2), false), static_cast<int>(f.slot(1, 3)));
    f.plan().Tage[1].Pausen = 1u << 2; // a break after period 2
    // The break now separates the two halves. With the last argument true they no longer count as
    // a double lesson, and 0 means no partner.
    EXPECT_EQ(FindDoubleLessonPartnerSlot(f.plan(), u, f.slot(1, 3), true), 0);
    EXPECT_EQ(FindDoubleLessonPartnerSlot(f.plan(), u, f.slot(1, 2), true), 0);
    EXPECT_EQ(FindDoubleLessonPartnerSlot(f.plan(), u, 0, false), 0);
}

// Holds one teacher with one unit. Gaps depend on which periods are taken, so the same unit can
// stand in all of them.
class TeacherGaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = f.teacher("A");
        lesson = f.unit(t, f.klasse("5a"), f.subject("M"), 20);
    }
    // Adds to the entries already there, so lessons set by an earlier call in the same test stay.
    // Only the teacher's plan is written, not the plan of the class.
    void lessonsAt(int day, std::initializer_list<int> periods)
    {
        for (int p : periods)
            f.plan().teacher(t)->Plan[f.slot(day, p)] = static_cast<std::int16_t>(lesson);
    }
    CoupledPlan f;
    std::size_t t = 0, lesson = 0;
};

// Morning and afternoon are judged separately. Monday 3 lies between the lessons in 2 and 5, and
// Tuesday 8 between 7 and 9, while a free period at the edge of its half day has no lesson on one
// side.
TEST_F(TeacherGaps, AFreePeriodBetweenLessonsOfAHalfDayIsAGap)
{
    lessonsAt(1, {2, 5});
    EXPECT_TRUE(IsTeacherGapAtSlot(f.plan(), t, f.slot(1, 3)));
    EXPECT_FALSE(IsTeacherGapAtSlot(f.plan(), t, f.slot(1, 1))) << "the first period never";
    EXPECT_FALSE(IsTeacherGapAtSlot(f.plan(), t, f.slot(1, 6))) << "the end of the morning never";
    EXPECT_FALSE(IsTeacherGapAtSlot(f.plan(), t, f.slot(1, 2))) << "a lesson is no gap";

    lessonsAt(2, {7, 9});
    EXPECT_TRUE(IsTeacherGapAtSlot(f.plan(), t, f.slot(2, 8)));
    EXPECT_FALSE(IsTeacherGapAtSlot(f.plan(), t, f.slot(2, 7)));
}

TEST_F(TeacherGaps, GapStatisticsCountSingleDoubleAndLongerGaps)
{
    // Period 2 is a single gap, and 4 with 5 is one double gap, which makes three gap periods in
    // all.
    lessonsAt(1, {1, 3, 6}); // free in 2, 4, 5; special hour 0 counts free periods as gaps
    const TeacherGapCounts counts = ComputeTeacherGapCounts(f.plan(), t);
    EXPECT_EQ(counts.single, 1);
    EXPECT_EQ(counts.doubles, 1);
    EXPECT_EQ(counts.longer, 0);
    EXPECT_EQ(counts.periods, 3);

    lessonsAt(2, {1, 6});
    EXPECT_EQ(ComputeTeacherGapCounts(f.plan(), t).longer, 1) << "four free periods between";

    // The flags of special hour 0 decide whether a free period counts, so clearing them removes
    // the gaps although the lessons are unchanged.
    f.plan().Sonderstunden[0].Flags = 0; // free periods neutral
    EXPECT_EQ(ComputeTeacherGapCounts(f.plan(), t).periods, 0);
}

TEST_F(TeacherGaps, SwappingTwoEntriesIsMeasuredAndPutBack)
{
    lessonsAt(1, {1, 2, 4});
    const auto before = CopyOf(f.plan());
    // Lessons in 1, 2 and 4 leave a gap in 3. Moving the lesson from 4 to 3 closes it, which gives
    // a change of -1.
    EXPECT_EQ(ComputeSwapGapChange(f.plan(), t, f.slot(1, 4), f.slot(1, 3)), -1);
    // The swap is carried out in the plan itself to measure it, so the comparison with the copy
    // proves that both entries were put back.
    EXPECT_EQ(PlanDifferences(f.plan(), *before), "");
    EXPECT_EQ(ComputeSwapGapChange(f.plan(), 99, 1, 2), 0);
}

TEST_F(TeacherGaps, FirstAndLastMorningLessonsOfADay)
{
    lessonsAt(3, {2, 4, 8});
    EXPECT_EQ(FindTeacherFirstPeriodOfDay(f.plan(), t, 3), 2);
    EXPECT_EQ(FindTeacherLastPeriodOfDay(f.plan(), t, 3), 4) << "only the morning counts";
    // A day without lessons gives 0, and so does day 9, which is outside the week.
    EXPECT_EQ(FindTeacherFirstPeriodOfDay(f.plan(), t, 4), 0);
    EXPECT_EQ(FindTeacherLastPeriodOfDay(f.plan(), t, 9), 0);
}

TEST(Locations, DistancesDecideWhetherATeacherCanChangeRooms)
{
    CoupledPlan f;
    // The distance is the difference of the two locations: from N it is 70 to Mi, 120 to F and 190
    // to W. Each falls into a different band of the limits.
    const std::size_t near = f.room("N", 10), middle = f.room("Mi", 80), far = f.room("F", 130), distant = f.room("W", 200);
    f.plan().Tage[1].Pausen = 1u << 2; // a break before period 3
    struct Case {
        std::size_t a, b;
        int pa, pb;
        bool ok;
    };
    // The further apart the rooms, the more must lie between the lessons: nothing, then a break,
    // then a whole period, and in the last band no pause is enough.
    const std::vector<Case> cases = {
        {near, near, 1, 2, true},      // below the first limit
        {near, middle, 1, 2, false},   // below the second: only over a break
        {near, middle, 2, 3, true},
        {near, far, 1, 2, false},      // below the third: periods apart
        {near, far, 1, 3, true},
        {near, distant, 1, 5, false},  // beyond the third: never
        {near, 0, 1, 2, true},         // no room, no test
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckRoomLocationDistance(f.plan(), c.a, c.b, 1, c.pa, c.pb, programState().Settings), c.ok) << c.a << "/" << c.b << " " << c.pa;
}

TEST(Locations, TheLimitsOfTheSettingsGivenDecideNotTheProgramsOwn)
{
    CoupledPlan f;
    const std::size_t near = f.room("N", 10), far = f.room("F", 130);
    ProgramSettings wide;
    wide.Lagegrenze1 = wide.Lagegrenze2 = wide.Lagegrenze3 = 300;
    const ProgramSettings standard;
    // The program's own settings are made the opposite of those passed in. A function that read
    // the global ones would fail both checks.
    programState().Settings = standard;
    EXPECT_TRUE(CheckRoomLocationDistance(f.plan(), near, far, 1, 1, 2, wide)) << "120 apart is near by the wide limits";
    programState().Settings = wide;
    EXPECT_FALSE(CheckRoomLocationDistance(f.plan(), near, far, 1, 1, 2, standard)) << "and needs periods apart by the standard ones";
    // Program state outlives the test, so the wide limits must not reach the tests that follow.
    programState().Settings = ProgramSettings{};
}

TEST(Locations, TheChecksAreOnOnlyWhenSomeHomeRoomLiesFarEnough)
{
    CoupledPlan f;
    const std::size_t k = f.klasse("5a");
    f.plan().schoolClass(k)->Klassenraum = static_cast<std::uint16_t>(f.room("R", 40));
    UpdateLocationCheckFlag(f.plan());
    EXPECT_FALSE(programState().LocationChecksActive);
    EXPECT_EQ(GetClassHomeRoomLocation(f.plan(), k), 40);

    const std::size_t k2 = f.klasse("5b");
    f.plan().schoolClass(k2)->Klassenraum = static_cast<std::uint16_t>(f.room("Far", 160));
    // The flag is not kept up to date by itself; it has to be computed again after a home room
    // changes. With rooms at 40 and 160 it turns on.
    UpdateLocationCheckFlag(f.plan());
    EXPECT_TRUE(programState().LocationChecksActive);

    const std::size_t t = f.teacher("A");
    const std::size_t here = f.unit(t, k, f.subject("M")), there = f.unit(t, k2, f.subject("D"));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), there, f.slot(1, 2), 1));
    // The other lesson is in period 2. Period 3 follows it directly and is refused, while period 4
    // leaves period 3 free for the way.
    EXPECT_FALSE(CheckTeacherLocationChanges(f.plan(), t, here, 1, 3, 1, programState().Settings)) << "120 apart needs a free period";
    EXPECT_TRUE(CheckTeacherLocationChanges(f.plan(), t, here, 1, 4, 1, programState().Settings));
    EXPECT_EQ(GetMaxCouplingLocationDistance(f.plan(), f.plan().schoolClass(k)->Klassenraum, there), 120);
    // The flag is shared program state and is switched off again for later tests.
    programState().LocationChecksActive = false;
}

} // namespace
