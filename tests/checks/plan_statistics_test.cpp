/*
 * Checks the statistics of a plan in two ways. A whole example plan is read from disk and its
 * figures are compared with totals the test counts by another route, from the units and from the
 * slots; the small school of the fixture gives figures that can be worked out by hand. The grids
 * are addressed by row and column and hold text, so numbers are compared as strings, while the
 * counts per slot are numeric and indexed by day and then period. The chosen sets and the window
 * variant decide what enters a figure.
 */
#include "checks/plan_statistics.h"

#include "checks_fixture.h"

#include "planfile/plan_loading.h"

#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/unit_counts.h"
#include "plandata/slot_access.h"
#include "support/test_paths.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

namespace checks_testing {
namespace {

// Returns null when the plan cannot be read, so the caller must check the result.
// FileErrorQuestion is program-wide: it is off just for the read and put back before the outcome
// is tested, so the failing path restores it too.
std::unique_ptr<tdaten2> exampleSchool()
{
    auto plan = std::make_unique<tdaten2>();
    const bool asked = programState().FileErrorQuestion;
    programState().FileErrorQuestion = false;
    const bool read = ReadPlanFile(*plan, std::filesystem::path(testing_support::examplesDir()) / "Lindenpark.BAL", nullptr);
    programState().FileErrorQuestion = asked;
    if (!read)
        return nullptr;
    RecountAllHours(*plan);
    return plan;
}

// The example school counted a second way: per lesson unit rather than per teacher plan, so a
// slip in the teacher-plan walk or in the day/period mapping shows up as a difference.
TEST(PlanStatisticsExample, HoursAndLessonsPerSlotMatchAnIndependentCount)
{
    testing_support::ScriptedDialogs dialogs;
    auto owned = exampleSchool();
    ASSERT_TRUE(owned);
    const tdaten2& plan = *owned;
    const StatisticsSets sets = AllStatisticsSets(plan);

    // Teacher hours: the load weight of every unit that counts for its teacher, leaving out the
    // supervised second units.
    unsigned teacherHours = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (CountsForTeacher(plan, u) && !(plan.unit(u)->Flags & 0x200))
            teacherHours += plan.unit(u)->LehrerDeputat;
    const TotalStatistics totals = ComputeTotalStatistics(plan, sets);
    EXPECT_GT(teacherHours, 0u);
    EXPECT_EQ(totals.teacherPlanned, teacherHours);
    const StatGrid bySubject = TeacherHoursGrid(plan, sets, 0, StatisticsWindow::Statistics);
    EXPECT_EQ(bySubject.at(1, 1), std::to_string(teacherHours)) << "the SUMME row adds up the subjects";

    // Lessons per slot: each (teacher, slot) pair holding a unit, found from the slot side.
    DayPeriodGrid<unsigned> expected{};
    unsigned placed = 0;
    // Positive plan entries are unit numbers and special hours are negative, hence the test for
    // values above 0. Two teachers of a coupling in the same slot add 2.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (slots::teacherEntryValue(plan, t, s) > 0) {
                ++expected[plan.SlotTag[s]][plan.SlotStunde[s]];
                ++placed;
            }
    EXPECT_GT(placed, 0u);
    const auto counts = CountLessonsPerSlot(plan, sets, 1, 2, StatisticsWindow::Statistics);
    EXPECT_EQ(counts, expected);
    const StatGrid grid = LessonsPerSlotGrid(plan, counts, 1);
    // Days run down the rows of this grid, and its last row carries the sum over the whole week.
    EXPECT_EQ(grid.at(grid.rows - 1, 1), std::to_string(placed));
    EXPECT_EQ(grid.at(1, 0), "Montag");

    // Rooms: free means no recorded occupant.
    const StatGrid rooms = RoomStatisticsGrid(plan, sets, StatisticsWindow::Statistics);
    // Counted for the first slot alone, which is enough to compare one cell. In the room grid
    // periods run down and days across, the other way round than in the lessons grid.
    std::size_t free = 0;
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (const TRaumbelegung* b = slots::roomOccupation(plan, r, 1); !b || b->Lehrer <= 0)
            ++free;
    EXPECT_EQ(rooms.at(plan.SlotStunde[1], plan.SlotTag[1]), std::to_string(free));
    EXPECT_EQ(rooms.at(0, 0), std::to_string(plan.RaeumeZahl) + " R.");
}

class PlanStatisticsTest : public ChecksTest {
protected:
    // The recount after placing keeps the placed hours current for the grids. A failed ASSERT_TRUE
    // leaves just this helper, not the calling test.
    void place(std::size_t u, int day, int period)
    {
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, f.slot(day, period), 1));
        RecountPlacedHours(plan());
    }
};

TEST_F(PlanStatisticsTest, TeacherHoursBySubjectGroupAndYearLevel)
{
    const std::size_t k8a = f.klasse("8a", 8);
    const std::size_t sPh = f.subject("Ph");
    f.unit(tB, k8a, sPh, 5);
    // D leads a group holding D and Ph; the group row stays although D itself is filtered out.
    plan().subject(sD)->Fachgruppe = static_cast<std::uint16_t>(sD);
    plan().subject(sPh)->Fachgruppe = static_cast<std::uint16_t>(sD);
    ReorderUnitsByCoupling(plan());
    // With the load weight set to the weekly hours, the expected figures can be read off the
    // units: M has 4 + 4 + 1 = 9.
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        unit(u).LehrerDeputat = unit(u).Wochenstunden;
    RecountAllHours(plan());
    place(1, 1, 1);
    StatisticsSets sets = AllStatisticsSets(plan());
    ExcludeSetMember(sD, sets.subjects);

    const StatGrid subjects = TeacherHoursGrid(plan(), sets, 0, StatisticsWindow::Analysis);
    ASSERT_EQ(subjects.rows, 2u + 3u); // M, Sp, Ph
    EXPECT_EQ(subjects.at(2, 0), "M");
    EXPECT_EQ(subjects.at(2, 1), "9");
    // Column 1 holds the planned hours and column 2 the placed ones, here the single M lesson
    // placed above.
    EXPECT_EQ(subjects.at(2, 2), "1");
    EXPECT_EQ(subjects.at(1, 1), std::to_string(9 + 4 + 5));

    const StatGrid groups = TeacherHoursGrid(plan(), sets, 1, StatisticsWindow::Analysis);
    ASSERT_EQ(groups.rows, 2u + 3u); // M, D (group D+Ph), Sp
    EXPECT_EQ(groups.at(3, 0), "D");
    // The group row adds D itself (3 + 2) and Ph (5), although D is excluded from the chosen
    // subjects.
    EXPECT_EQ(groups.at(3, 1), std::to_string(3 + 2 + 5));

    const StatGrid levels = TeacherHoursGrid(plan(), sets, 2, StatisticsWindow::Statistics);
    ASSERT_EQ(levels.cols, 4u);
    EXPECT_EQ(levels.at(0, 2), "7");
    EXPECT_EQ(levels.at(0, 3), "8");
    EXPECT_EQ(levels.at(4, 3), "5"); // Ph in year 8
    EXPECT_EQ(levels.at(1, 1), std::to_string(9 + 4 + 5));

    HideSubjectsWithoutLessons(plan(), sets, true);
    TAuswahlMenge none{};
    // Without a chosen teacher no subject has lessons, so the second call empties the subject set.
    // The grid keeps its heading row and its sum row.
    sets.teachers = none;
    HideSubjectsWithoutLessons(plan(), sets, true);
    EXPECT_EQ(TeacherHoursGrid(plan(), sets, 0, StatisticsWindow::Analysis).rows, 2u);
}

TEST_F(PlanStatisticsTest, PupilChoiceAndTheTwoCountingVariants)
{
    struct Case {
        std::uint16_t flags;
        bool item0, item1, item2;
    };
    // 0x100 shuts a unit out of item 0 and 0x200 out of item 1, while item 2 lets these cases
    // through. Bit 0x1 lifts the effect of 0x100, as the last case shows.
    for (const Case& c : std::vector<Case>{{0, true, true, true},
                                           {0x100, false, true, true},
                                           {0x200, true, false, true},
                                           {0x101, true, true, true}}) {
        TEinheit e;
        e.Flags = c.flags;
        EXPECT_EQ(PassesPupilChoice(e, 0), c.item0) << c.flags;
        EXPECT_EQ(PassesPupilChoice(e, 1), c.item1) << c.flags;
        EXPECT_EQ(PassesPupilChoice(e, 2), c.item2) << c.flags;
    }
    // Unit 1 has no pupils: the analysis window does not count it, the statistics window does.
    unit(1).Schuelerzahl = 0;
    unit(3).Schuelerzahl = 12;
    place(1, 1, 1);
    place(3, 1, 2);
    const StatisticsSets sets = AllStatisticsSets(plan());
    const auto analysis = CountLessonsPerSlot(plan(), sets, 1, 2, StatisticsWindow::Analysis);
    const auto statistics = CountLessonsPerSlot(plan(), sets, 1, 2, StatisticsWindow::Statistics);
    EXPECT_EQ(analysis[1][1], 0u);
    EXPECT_EQ(statistics[1][1], 1u);
    EXPECT_EQ(analysis[1][2], 1u);
    // The third argument selects what is counted: 1 gives the single lesson above, 2 gives the 12
    // pupils of unit 3.
    EXPECT_EQ(CountLessonsPerSlot(plan(), sets, 2, 2, StatisticsWindow::Statistics)[1][2], 12u);
    EXPECT_THAT(LessonsAtDayPeriod(plan(), sets, 2, 2, 1, 2), ::testing::ElementsAre(::testing::EndsWith(" 12")));
    EXPECT_TRUE(LessonsAtDayPeriod(plan(), sets, 1, 2, 6, 1).empty()) << "no slot on Saturday";
}

TEST_F(PlanStatisticsTest, RoomGridFreeRoomsAndShares)
{
    const std::size_t r1 = f.room("R1");
    f.room("R2");
    place(1, 1, 1);
    ASSERT_EQ(AssignRoomAtSlot(plan(), r1, unit(1).Lehrer, f.slot(1, 1), 0, 0), 1);
    StatisticsSets sets = AllStatisticsSets(plan());
    // Two rooms at two slots make four places. R1 is taken at the first slot, so 1 + 2 = 3 places
    // are free, which gives the 75% below.
    sets.slotSet = slotsOf({{1, 1}, {1, 2}});
    const StatGrid g = RoomStatisticsGrid(plan(), sets, StatisticsWindow::Analysis);
    EXPECT_EQ(g.at(0, 0), "frei");
    EXPECT_EQ(g.at(1, 1), "1");
    EXPECT_EQ(g.at(2, 1), "2");
    const std::size_t periods = plan().StundenProTag;
    EXPECT_EQ(g.at(periods + 2, 1), "2 R\xE4ume");
    EXPECT_EQ(g.at(periods + 3, 1), "75% frei");
    EXPECT_EQ(g.at(periods + 4, 1), "") << "no afternoon slot chosen";

    // With no room chosen, headings and labels stay blank as well as the figures.
    sets.rooms = TAuswahlMenge{};
    const StatGrid empty = RoomStatisticsGrid(plan(), sets, StatisticsWindow::Statistics);
    for (const std::string& cell : empty.cells)
        EXPECT_EQ(cell, "");
}

} // namespace
} // namespace checks_testing
