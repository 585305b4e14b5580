/*
 * Checks the search for another lesson that a teacher has with given classes, on the day of an
 * entry or on a nearby one. The fixture adds a second unit for 5a, so that the substitute of the
 * asked entry has such lessons on Monday and Tuesday. One function looks on a single weekday given
 * as an offset, the other steps from lesson to lesson and keeps its position in the caller's
 * variables. A third decides whether dropping a lesson would leave the classes a gap.
 */
#include "subst_fixture.h"

#include "plandata/auswahlmenge.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

// Has to be the weekday that the tests address as day 2 in slot(2, period).
const std::int32_t kTuesdayDate = Date(2024, 3, 12);

// Sch also teaches 5a (subject D) on Monday period 5 and Tuesday period 6; the asked entry is
// Mei's 5a lesson in Monday period 1, which Sch substitutes.
class InsteadLessons : public SubstTest {
protected:
    InsteadLessons()
    {
        // One unit is placed in both slots, so the two lessons share teacher, class and subject.
        extra = AppendLessonUnit(plan());
        plan().Einheiten[extra]->Lehrer = 2;
        plan().Einheiten[extra]->Klasse = 1;
        plan().Einheiten[extra]->Fach = 2;
        PlaceUnit(plan(), extra, slot(1, 5));
        PlaceUnit(plan(), extra, slot(2, 6));
        fiveA.Klassen[1] = 1;
        fiveA.Anzahl = 1;
    }
    std::size_t slot(std::size_t day, std::size_t period) { return plan().slotAt(day, period); }
    std::size_t addEntry(TTagesplan& d)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Lehrer = 1;
        e.Klasse = 1;
        e.Slot = 1;
        e.Einheit = 1;
        e.Vertreter = 2;
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }

    // Index of the added unit, kept because the holiday test places it a third time.
    std::uint16_t extra = 0;
    TKlassenliste fiveA;
};

// 5a has a lesson in Tuesday period 6, so dropping period 4 leaves a gap while dropping period 6
// does not. The same period 4 is accepted once the class is in year 11.
TEST_F(InsteadLessons, LeavesNoGapForClasses)
{
    auto d = newDay(kTuesdayDate);
    struct Case {
        const char* name;
        std::size_t period;
        std::uint16_t year;
        bool noGap;
    };
    const Case cases[] = {
        {"early period", 2, 5, true},
        {"later lesson follows", 4, 5, false},
        {"last lesson", 6, 5, true},
        {"classes may always drop", 4, 11, true},
    };
    for (const Case& c : cases) {
        plan().Klassen[1]->Jahrgangsstufe = c.year;
        EXPECT_EQ(LeavesNoGapForClasses(ctx, *d, fiveA, slot(2, c.period)), c.noGap) << c.name;
    }
}

TEST_F(InsteadLessons, FindInsteadLessonOnDay)
{
    DayHandle mon = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(mon);
    const std::size_t e = addEntry(*mon);
    struct Case {
        const char* name;
        int offset;
        std::size_t teacher;
        // With last at 8 and first at 1, teacher 2 gets his period 6, the last lesson of 5a on
        // Tuesday. Teacher 1 has only the early one in period 2, so setting first to 0 leaves her
        // with none.
        int last, first;
        bool morningDuty; // 5a in "VormittagPflicht"
        std::size_t expected; // 0: none
    };
    const Case cases[] = {
        {"last lesson of the same day", 0, 2, 8, 1, false, slot(1, 5)},
        {"last lesson of the next day", 1, 2, 8, 1, false, slot(2, 6)},
        {"teacher without such a lesson", 1, 3, 8, 1, false, 0},
        {"first lesson of the next day", 1, 1, 8, 1, false, slot(2, 2)},
        {"first lessons not wanted", 1, 1, 8, 0, false, 0},
        {"first lesson looked for first", 1, 1, 0, 4, false, slot(2, 2)},
        {"morning lessons banned", 1, 2, 8, 1, true, 0},
    };
    for (const Case& c : cases) {
        // The list stays in the context between cases, so it is emptied before each one.
        ctx.Stundenplaene[0].Listen[ListSet::VormittagPflicht] = {};
        if (c.morningDuty)
            IncludeSetMember(1, ctx.Stundenplaene[0].Listen[ListSet::VormittagPflicht]);
        std::size_t found = 0;
        bool gap = true;
        // The day offset travels in the high byte: 1 becomes 0x0100.
        const auto offset = static_cast<std::uint16_t>(static_cast<std::uint8_t>(c.offset) << 8);
        const bool ok = FindInsteadLessonOnDay(ctx, *mon, e, offset, fiveA, c.last, c.first, found, c.teacher, gap);
        EXPECT_EQ(ok, c.expected != 0) << c.name;
        if (ok) {
            EXPECT_EQ(found, c.expected) << c.name;
            EXPECT_FALSE(gap) << c.name;
        }
    }
}

// Position and offset are both input and output: at 0 starts from the entry, and any other value
// continues from there. The steps lead from Monday period 5 (offset 0) to Tuesday period 6 (offset
// 1) and back.
TEST_F(InsteadLessons, StepToAdjacentClassLesson)
{
    DayHandle mon = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(mon);
    const std::size_t e = addEntry(*mon);
    bool edge = false;
    int offset = 0;
    std::size_t at = 0;
    ASSERT_TRUE(StepToAdjacentClassLesson(ctx, *mon, e, true, fiveA, edge, offset, at));
    EXPECT_EQ(at, slot(1, 5));
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(edge) << "5a has nothing after period 5 on Monday";
    ASSERT_TRUE(StepToAdjacentClassLesson(ctx, *mon, e, true, fiveA, edge, offset, at));
    EXPECT_EQ(at, slot(2, 6));
    EXPECT_EQ(offset, 1);
    // Going back from Tuesday over the day end reaches Monday again.
    ASSERT_TRUE(StepToAdjacentClassLesson(ctx, *mon, e, false, fiveA, edge, offset, at));
    EXPECT_EQ(at, slot(1, 5));
    EXPECT_EQ(offset, 0);

    // A moved-away lesson is passed over.
    TVertretungseintrag moved;
    ResetDayEntry(ctx, moved);
    moved.Lehrer = 2;
    moved.Klasse = 1;
    moved.Slot = static_cast<std::uint16_t>(slot(1, 5));
    moved.Flags = 4;
    moved.VerlegtNach = 0x0104;
    AddSubstitutionEntry(ctx, *mon, moved);
    // Starts over from the entry; offset is already 0 again from the step back. With the Monday
    // lesson moved away, the first hit is now Tuesday.
    at = 0;
    ASSERT_TRUE(StepToAdjacentClassLesson(ctx, *mon, e, true, fiveA, edge, offset, at));
    EXPECT_EQ(at, slot(2, 6));
    EXPECT_EQ(offset, 1);

    // Classes no lesson of the substitute has: nothing within the week.
    TKlassenliste other;
    other.Klassen[1] = 3;
    other.Anzahl = 1;
    at = 0;
    EXPECT_FALSE(StepToAdjacentClassLesson(ctx, *mon, e, true, other, edge, offset, at));
    EXPECT_EQ(at, 0u);
}

TEST_F(InsteadLessons, OffsetsCountTimetableWeekdaysAndTheSteppingPassesOverHolidays)
{
    // Tuesday is a holiday; Sch teaches 5a on Wednesday in period 4 as well.
    PlaceUnit(plan(), extra, slot(3, 4));
    ctx.Schuljahr.von = kMonday - 10;
    ctx.Schuljahr.bis = kMonday + 60;
    // A holiday of a single day. The holiday set is built from these ranges, so it must be rebuilt
    // after they change.
    ctx.Schuljahr.Fvon[1] = ctx.Schuljahr.Fbis[1] = kTuesdayDate;
    BuildHolidaySet(ctx.Schuljahr);
    DayHandle mon = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(mon);
    const std::size_t e = addEntry(*mon);

    std::size_t found = 0;
    bool gap = true;
    // 0x0200 means two weekdays on. The holiday on Tuesday still counts as one of them, so the
    // search lands on Wednesday.
    ASSERT_TRUE(FindInsteadLessonOnDay(ctx, *mon, e, 0x0200, fiveA, 8, 1, found, 2, gap));
    EXPECT_EQ(found, slot(3, 4)) << "two weekdays on is Wednesday, holiday or not";

    bool edge = false;
    int offset = 0;
    std::size_t at = 0;
    ASSERT_TRUE(StepToAdjacentClassLesson(ctx, *mon, e, true, fiveA, edge, offset, at));
    EXPECT_EQ(at, slot(1, 5));
    // The step skips the lesson on Tuesday, yet offset grows from 0 to 2, since it counts weekdays
    // and not school days.
    ASSERT_TRUE(StepToAdjacentClassLesson(ctx, *mon, e, true, fiveA, edge, offset, at));
    EXPECT_EQ(at, slot(3, 4)) << "Tuesday's lesson falls on the holiday";
    EXPECT_EQ(offset, 2);
    ASSERT_TRUE(StepToAdjacentClassLesson(ctx, *mon, e, false, fiveA, edge, offset, at));
    EXPECT_EQ(at, slot(1, 5)) << "back over the holiday to Monday";
    EXPECT_EQ(offset, 0);
}

} // namespace
