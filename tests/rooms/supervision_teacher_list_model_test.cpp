/*
 * Checks the list that compares teachers by their supervision load: the rating of each teacher,
 * the text of a row, the order by rating and the editing of the maximum. Ranking yields teacher
 * and rating pairs in number order; sorting rearranges these pairs, and row building turns one
 * into text. The switch together in the global settings changes how the maximum is shown, rated
 * and stored, so most tests run with both values. Expected ratings are computed from the settings
 * rather than written as fixed numbers.
 */
#include "rooms/supervision_teacher_list_model.h"

#include "rooms/duty_grid_model.h"

#include "supervision_fixture.h"

#include <set>

using namespace supervision_testing;

namespace {

class SupervisionTeacherList : public SupervisionSchool {
protected:
    void SetUp() override
    {
        // The base fixture creates the teachers, so it has to run before they are renamed. Teacher
        // 3 gets hours but no family name, which the row test needs.
        SupervisionSchool::SetUp();
        p.Lehrer[1]->Name = "M\xFCller";
        p.Lehrer[2]->Name = "Schmidt";
        p.Lehrer[1]->Wochenstunden = 24;
        p.Lehrer[2]->Wochenstunden = 18;
        p.Lehrer[3]->Wochenstunden = 12;
    }
    int rating(std::size_t teacher) const { return RateTeacherSupervisionTotals(p, teacher); }
};

} // namespace

TEST_F(SupervisionTeacherList, TheRatingCountsLeadershipManagementHeldDutiesAndAFullMaximum)
{
    // Without a lesson neither neighbour is known, which every teacher pays for once.
    const int base = -roomsServices().SupervisionSettings.beforeOrAfter;
    EXPECT_EQ(rating(1), base);

    // The class names its leader by teacher number, so the bonus reaches teacher 1 although
    // nothing in the teacher's own record changes.
    p.Klassen[1]->Klassenleiter = 1;
    EXPECT_EQ(rating(1), base + roomsServices().SupervisionSettings.classLeader);
    p.Lehrer[2]->Funktion = 1;
    EXPECT_EQ(rating(2), base + roomsServices().SupervisionSettings.management);

    duty(1, 1, 1, 3);
    duty(1, 1, 2, 3);
    EXPECT_EQ(rating(3), base + 2 * roomsServices().SupervisionSettings.dutyCount);
    // Here reaching the maximum already counts as too many: two of three duties add only their own
    // points, the third adds tooMany as well.
    duty(1, 1, 3, 3);
    EXPECT_EQ(rating(3), base + 3 * roomsServices().SupervisionSettings.dutyCount + roomsServices().SupervisionSettings.tooMany)
        << "three of three duties reach the maximum";

    // Rated together, the presence hours count as duties and raise the maximum.
    roomsServices().SupervisionSettings.together = true;
    EXPECT_EQ(rating(3), base + 3 * roomsServices().SupervisionSettings.dutyCount) << "three of five";
    EXPECT_EQ(rating(99), -32768);
}

TEST_F(SupervisionTeacherList, RowsShowNameHoursOrLeadershipHeldOfMaximumAndTheDuties)
{
    p.Klassen[1]->Klassenleiter = 2;
    const std::size_t monday = duty(2, 1, 1, 1);
    const std::size_t tuesday = duty(1, 2, 2, 1);
    const std::size_t noSlot = duty(1, 1, 3, 1);
    // Cleared after creation, so the duty stays in the teacher's list but has no day to show.
    p.Aufsichten[noSlot].Slot = 0;
    // Held counts weight, not entries: 1 + 2 + 1 = 4, hence 4/3 for three duties. Shared with two
    // presence hours, the maximum reads 5.
    p.Aufsichten[tuesday].Anzahl = 2;

    const std::vector<SupervisionTeacherRank> ranking = RankSupervisionTeachers(p);
    ASSERT_EQ(ranking.size(), 3u);
    for (std::size_t i = 0; i < ranking.size(); ++i)
        EXPECT_EQ(ranking[i].teacher, i + 1) << "number order";

    struct Case {
        std::size_t teacher;
        bool together;
        const char* name;
        const char* held;
    } cases[] = {
        {1, false, "M\xFC" "ller 24", "4/3"},
        {2, false, "Schmidt (KL)", "0/3"},
        {3, false, "BAU 12", "0/3"}, // no family name: the short name stands in
        {1, true, "M\xFC" "ller 24", "4/5"},
    };
    for (const Case& c : cases) {
        roomsServices().SupervisionSettings.together = c.together;
        // The rating is taken from the pair passed in and not computed again, so -7 appears as it
        // is.
        const SupervisionTeacherRow row = BuildSupervisionTeacherRow(p, {c.teacher, -7});
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.held, c.held) << c.name << " together " << c.together;
        EXPECT_EQ(row.rating, "-7");
        // A row has a cell for each possible position, even for teachers without duties; unused
        // cells hold empty text.
        EXPECT_EQ(row.duties.size(), kMaxTeacherDuties);
    }
    const SupervisionTeacherRow row = BuildSupervisionTeacherRow(p, {1, 0});
    EXPECT_EQ(row.duties[0], DutyDayAndText(p, monday));
    EXPECT_EQ(row.duties[1], DutyDayAndText(p, tuesday));
    EXPECT_EQ(row.duties[2], FormatSupervisionText(p, noSlot)) << "no day without a slot";
    EXPECT_EQ(row.duties[3], "");
}

TEST_F(SupervisionTeacherList, SortingByRatingPutsTheBestFirstAndShufflesEqualOnes)
{
    // Teachers 1 and 3 tie at -5, behind 4 with 7 and 2 with 3.
    const std::vector<SupervisionTeacherRank> ranking{{1, -5}, {2, 3}, {3, -5}, {4, 7}};
    std::set<std::size_t> thirds;
    // Fixed seeds make the runs repeatable. With a fair shuffle, the chance that 40 seeds put the
    // same one of two equal teachers first is about 2 in 2^40.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::vector<SupervisionTeacherRank> sorted = ranking;
        std::mt19937 random{seed};
        SortSupervisionRankingByRating(sorted, random);
        ASSERT_EQ(sorted[0].teacher, 4u);
        ASSERT_EQ(sorted[1].teacher, 2u);
        ASSERT_EQ(sorted[2].rating, -5);
        ASSERT_EQ(sorted[3].rating, -5);
        thirds.insert(sorted[2].teacher);
    }
    EXPECT_EQ(thirds, (std::set<std::size_t>{1, 3})) << "either of the equal ones may come first";
}

TEST_F(SupervisionTeacherList, OnlyANumberFromZeroToTenBecomesTheMaximum)
{
    p.Lehrer[1]->MaxVerfuegungsstunden = 2;
    // In text with a slash, the part after it counts, so 3/7 gives 7, and blanks around a number
    // are ignored. When rated together, the entered number includes the two presence hours: 5
    // stores 5 - 2 = 3, and 1 would give -1, which becomes 0.
    struct Case {
        const char* text;
        bool together;
        bool taken;
        int maximum;
    } cases[] = {
        {"5", false, true, 5},    {"0", false, true, 0},    {"10", false, true, 10},
        {"3/7", false, true, 7},  {" 4 ", false, true, 4},  {"11", false, false, 3},
        {"-1", false, false, 3},  {"", false, false, 3},    {"x", false, false, 3},
        {"4a", false, false, 3},  {"3/", false, false, 3},  {"5", true, true, 3},
        {"1", true, true, 0}, // the presence hours take more than the whole: at least 0
    };
    for (const Case& c : cases) {
        // Back to 3 for each case, so a refused text must leave 3. Entering 5 in shared mode also
        // ends at 3, which is why the returned value is tested as well.
        p.Lehrer[1]->MaxAufsichten = 3;
        roomsServices().SupervisionSettings.together = c.together;
        EXPECT_EQ(SetSupervisionMaximumFromText(p, 1, c.text), c.taken) << '"' << c.text << '"';
        EXPECT_EQ(p.Lehrer[1]->MaxAufsichten, c.maximum) << '"' << c.text << '"';
    }
    EXPECT_FALSE(SetSupervisionMaximumFromText(p, 9, "3")) << "no such teacher";
}
