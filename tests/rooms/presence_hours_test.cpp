#include "rooms/presence_hours.h"

#include "rooms/supervisions.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

namespace {

// MUE teaches Monday periods 2 and 4; SCH teaches Monday periods 1 to 3; both may hold two
// presence hours.
class PresenceHours : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        roomsServices().SupervisionSettings = SupervisionRules{};
        roomsServices().PresenceRating = PresenceWeights{};
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (std::size_t t = 1; t <= 2; ++t)
            p.Lehrer[t]->MaxVerfuegungsstunden = 2;
        for (int period : {2, 4})
            p.Lehrer[1]->Plan[slot(1, period)] = 1;
        for (int period : {1, 2, 3})
            p.Lehrer[2]->Plan[slot(1, period)] = 1;
        RecountPresences(p);
    }
    void TearDown() override
    {
        roomsServices().TeacherPresenceWeight.clear();
        ResetProgramState();
    }
    std::size_t slot(std::size_t day, int period) const { return p.slotAt(day, static_cast<std::size_t>(period)); }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

} // namespace

TEST_F(PresenceHours, SettingAndRemovingKeepCountsAndWeights)
{
    EXPECT_FALSE(SetPresence(p, 1, slot(1, 2))) << "a lesson holds the slot";
    p.SlotVorgaben[slot(1, 3)].Gewicht = 2;
    p.SlotVorgaben[slot(1, 3)].Bedarf = 2;
    EXPECT_EQ(GetOpenPresenceWeight(p), 4);
    ASSERT_TRUE(SetPresence(p, 1, slot(1, 3)));
    EXPECT_EQ(p.Lehrer[1]->Plan[slot(1, 3)], roomsServices().PresenceSpecialHour);
    EXPECT_EQ(roomsServices().TeacherPresenceWeight[1], 2);
    EXPECT_EQ(p.SlotVorgaben[slot(1, 3)].Zaehler, 1);
    EXPECT_EQ(GetPresenceCapacity(p, 1), 0);
    EXPECT_EQ(GetOpenPresenceWeight(p), 2);
    RemovePresence(p, 1, slot(1, 3));
    EXPECT_EQ(p.Lehrer[1]->Plan[slot(1, 3)], 0);
    EXPECT_EQ(roomsServices().TeacherPresenceWeight[1], 0);
    EXPECT_EQ(p.SlotVorgaben[slot(1, 3)].Zaehler, 0);
}

TEST_F(PresenceHours, RatingPrefersGapsAndPunishesDistance)
{
    struct Case {
        std::size_t teacher;
        int period;
        int rating;
    };
    // MUE, two lessons: +5 for each lesson fewer than 3. Period 3 fills the gap between 2 and 4
    // (both neighbours are lessons: +10); period 1 lies one before the first lesson (-5).
    // SCH, period 4 right after the last lesson (period 4 is before the morning's end: -5).
    p.Tage[1].Vormittagsende = 6;
    for (const Case c : {Case{1, 3, 10 + 5}, Case{1, 1, -5 + 5}, Case{2, 4, -5}, Case{1, 2, -100000}})
        EXPECT_EQ(RatePresenceSlot(p, c.teacher, slot(1, c.period)), c.rating) << c.teacher << " " << c.period;
    EXPECT_EQ(RatePresenceSlot(p, 1, slot(2, 1)), -10000) << "no lessons that day";
}

TEST_F(PresenceHours, TheBestTeacherIsChosenNotTheLastAcceptable)
{
    TAuswahlMenge both{};
    IncludeSetMember(1, both);
    IncludeSetMember(2, both);
    // Monday 5: MUE right after its last lesson (-5 + 5), SCH two after (-40).
    p.Tage[1].Vormittagsende = 6;
    EXPECT_EQ(FindBestPresenceTeacher(p, slot(1, 5), both, -1000), 1u);
    EXPECT_EQ(FindBestPresenceTeacher(p, slot(1, 5), both, 10), 0u) << "nobody reaches the minimum";
    ASSERT_TRUE(SetPresence(p, 1, slot(1, 5)));
    EXPECT_EQ(RatePresence(p, 1, slot(1, 5)), 0) << "the teacher's own hour does not count against it";
    EXPECT_EQ(p.Lehrer[1]->Plan[slot(1, 5)], roomsServices().PresenceSpecialHour);
}
