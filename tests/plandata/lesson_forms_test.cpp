/*
 * Exercises the marks that reserve periods of a class week for single or double lessons, and the
 * separate rule about long afternoons. Tests write marks into a class, let
 * UpdateClassLessonFormFlags derive the neighbour bits, and then query units that were placed by
 * slot number. The derive step has to follow the last mark, because a mark also changes the bits
 * of the periods beside it. Slots 1 to 30 are periods 1 to 6 of the five days; from 31 on, each
 * day has four afternoon slots.
 */
#include "plandata/lesson_forms.h"

#include "plandata/program_state.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "plan_fixtures.h"
#include "ring_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korva;
using plan_fixtures::AddUnit;
using ring_fixtures::Couple;
using ring_fixtures::Place;

namespace {

constexpr std::uint32_t E = kFormEinzel;
constexpr std::uint32_t D = kFormDoppel;

class LessonForms : public ::testing::Test {
protected:
    // Settings get a reset of their own beside ResetProgramState, here and in TearDown, so that a
    // value such as LangerNachmittag = 8 cannot reach another test.
    void SetUp() override
    {
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        plan_fixtures::AddClasses(p, {"5a", "5b"});
        plan_fixtures::AddTeachers(p, {"T1", "T2", "T3"});
        plan_fixtures::AddSubjects(p, {"Ph", "Ku"});
        p.Faecher[1]->Fachflags = 2; // demanding
    }
    void TearDown() override
    {
        ResetProgramState();
        programState().Settings = ProgramSettings{};
    }
    // Periods count from 1, so byPeriod[0] lands in entry 1. Periods beyond the list keep their
    // marks, and no neighbour bits are derived here.
    void marks(std::size_t klasse, std::size_t day, std::vector<std::uint32_t> byPeriod)
    {
        for (std::size_t i = 0; i < byPeriod.size(); ++i)
            p.Klassen[klasse]->Stundenformen[day][i + 1] = byPeriod[i];
    }
    // Skips the unused entry 0, so the result lines up with the list given to marks().
    std::vector<std::uint32_t> entries(std::size_t klasse, std::size_t day, std::size_t periods) const
    {
        const auto& row = p.Klassen[klasse]->Stundenformen[day];
        return std::vector<std::uint32_t>(row.begin() + 1, row.begin() + 1 + periods);
    }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Bound to *plan, so it must stay declared after plan: members are initialised in declaration
    // order.
    tdaten2& p = *plan;
};

} // namespace

// Expected bits: 0x400 on a D that opens a pair, 0x100 on the D that closes it, 0x800 when the
// next period is E, 0x200 when the previous one is. Pairs form from the left, so in D D D the
// third D opens a new pair although nothing follows.
TEST_F(LessonForms, NeighbourBitsPairDoubleMarksAndFrameSingleMarks)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> marks;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"D D E D", {D, D, E, D, 0}, {D | 0x400, D | 0x100 | 0x800, E, D | 0x400 | 0x200, 0}},
        {"D D D", {D, D, D, 0}, {D | 0x400, D | 0x100, D | 0x400, 0}},
        {"E first", {E, 0, 0}, {E, 0x200, 0}},
        {"E E", {0, E, E, 0}, {0x800, E | 0x800, E | 0x200, 0x200}},
        {"stale bits go", {0x400 | 0x800, 0x100, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks(1, 2, c.marks);
        UpdateClassLessonFormFlags(p);
        EXPECT_EQ(entries(1, 2, c.expected.size()), c.expected);
    }
    // A D after a period without slot opens a pair of its own.
    p.Stundenart[3][3] = kStundenartUnbenutzt;
    // The period type has just changed, so the slots are renumbered before the marks are
    // evaluated.
    RenumberSlots(p);
    marks(2, 3, {0, D, 0, D});
    UpdateClassLessonFormFlags(p);
    EXPECT_EQ(entries(2, 3, 4), (std::vector<std::uint32_t>{0, D | 0x400, 0, D | 0x400}));
}

TEST_F(LessonForms, AMarkedDoubleNeedsItsPartnerAndASingleMustStayAlone)
{
    // 5a: D D on Monday periods 1-2 (slots 1, 2), E E on periods 4-5 (slots 4, 5), D on Friday
    // periods 6 and 7 (slots 30 and 47: not neighbouring slot numbers).
    marks(1, 1, {D, D, 0, E, E});
    // Set directly, because marks() would start at period 1 again and overwrite the whole morning.
    p.Klassen[1]->Stundenformen[5][6] = D;
    p.Klassen[1]->Stundenformen[5][7] = D;
    UpdateClassLessonFormFlags(p);
    AddUnit(p, 1, 2, 1); // unit 1 in 5b, coupled with unit 2 in 5a
    AddUnit(p, 2, 1, 1);
    Couple(p, {1, 2});
    // Unit 1 belongs to 5b, which has no marks; the value comes from 5a through unit 2. Unit 9
    // does not exist and yields 0.
    EXPECT_EQ(GetCouplingLessonFormMarks(p, 1, 1), D | 0x400) << "the ring's classes count";
    EXPECT_EQ(GetCouplingLessonFormMarks(p, 9, 1), 0);

    Place(p, 1, 1);
    EXPECT_TRUE(ViolatesLessonFormMark(p, 1, 1)) << "partner slot 2 is empty";
    EXPECT_FALSE(ViolatesLessonFormMark(p, 1, 2)) << "slot 2 completes the double";
    EXPECT_FALSE(ViolatesLessonFormMark(p, 1, 47)) << "Friday 7's partner is slot 30, not the Thursday slot 46";
    Place(p, 1, 2);
    EXPECT_FALSE(ViolatesLessonFormMark(p, 1, 1));
    EXPECT_FALSE(ViolatesLessonFormMark(p, 1, 2));

    EXPECT_FALSE(ViolatesLessonFormMark(p, 1, 4));
    Place(p, 1, 5);
    EXPECT_TRUE(ViolatesLessonFormMark(p, 1, 4)) << "two single periods next to each other";
    // Period 3 carries the bit 0x800, since period 4 is E, and the unit stands in slot 2. Without
    // an E or D of its own this is no violation.
    EXPECT_FALSE(ViolatesLessonFormMark(p, 1, 3)) << "no mark there";
    EXPECT_FALSE(ViolatesLessonFormMark(p, 1, 30)) << "slot 31 is Monday: no partner on the same day";
}

TEST_F(LessonForms, CheckingAUnitAgainstTheMarksOfItsClass)
{
    marks(1, 1, {D, D, E, 0});
    UpdateClassLessonFormFlags(p);
    const std::uint16_t u = AddUnit(p, 1, 1, 1);
    const std::uint16_t other = AddUnit(p, 2, 1, 2);
    struct Case {
        const char* name;
        int maxDoubles, block;
        std::vector<std::size_t> placedAt, otherAt;
        std::size_t slot;
        int expected;
    };
    // Monday is D D E and then unmarked. A double is refused when the quota is used up (slots 7
    // and 8 already form one on Tuesday) or when another lesson of the class holds the partner
    // slot. An E is refused for block size 2 or beside a lesson of the same unit.
    const Case cases[] = {
        {"no doubles allowed", 0, 1, {}, {}, 1, kFormProblemDouble},
        {"double allowed, partner free", 1, 1, {}, {}, 1, 0},
        {"partner after taken by another lesson", 1, 1, {}, {2}, 1, kFormProblemPairEnd},
        {"partner before taken by another lesson", 1, 1, {}, {1}, 2, kFormProblemPairStart},
        {"placed next to it already", 1, 1, {2}, {}, 1, 0},
        {"already a double on another day", 1, 1, {7, 8}, {}, 1, kFormProblemDouble},
        {"single period of a block unit", 1, 2, {}, {}, 3, kFormProblemSingle},
        {"single period next to the unit", 1, 1, {2}, {}, 3, kFormProblemSingle},
        {"single period alone", 1, 1, {}, {}, 3, 0},
        {"no mark", 0, 1, {}, {}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both units share class 5a, so its plan and both teachers' plans are emptied to keep
        // cases independent.
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            p.Lehrer[1]->Plan[s] = p.Lehrer[2]->Plan[s] = 0;
            p.Klassen[1]->Plan[s] = 0;
        }
        p.Einheiten[u]->MaxDoppelstunden = static_cast<std::uint8_t>(c.maxDoubles);
        p.Einheiten[u]->Blockgroesse = static_cast<std::uint8_t>(c.block);
        for (std::size_t s : c.placedAt)
            Place(p, u, s);
        for (std::size_t s : c.otherAt)
            Place(p, other, s);
        EXPECT_EQ(CheckUnitLessonFormMarks(p, u, c.slot), c.expected);
    }
    EXPECT_EQ(CheckUnitLessonFormMarks(p, 99, 1), 0);
}

TEST_F(LessonForms, HoursPerDayAndNeighbouringPlacements)
{
    const std::uint16_t u = AddUnit(p, 1, 1, 1);
    for (std::size_t s : {1, 3, 7, 8, 31})
        Place(p, u, s); // Monday 1, 3, 7; Tuesday 1, 2
    EXPECT_EQ(CountUnitHoursOnDay(p, 1, u), 3);
    EXPECT_EQ(CountUnitHoursOnDay(p, 2, u), 2);
    EXPECT_EQ(CountUnitHoursOnDay(p, 3, u), 0);
    EXPECT_EQ(CountUnitHoursOnDay(p, 1, -1), 0);
    // Day 0 leaves no day out, giving Monday (3 hours) and Tuesday (2). Leaving out day 2 keeps
    // Monday alone.
    EXPECT_EQ(CountDaysWithSeveralHours(p, 0, u), 2);
    EXPECT_EQ(CountDaysWithSeveralHours(p, 2, u), 1);

    EXPECT_TRUE(IsUnitPlacedNextTo(p, 2, u)) << "Monday 2 lies between 1 and 3";
    EXPECT_FALSE(IsUnitPlacedNextTo(p, 5, u));
    EXPECT_TRUE(IsUnitPlacedNextTo(p, 9, u)) << "Tuesday 3 follows Tuesday 2";
    EXPECT_TRUE(IsUnitPlacedNextTo(p, 32, u)) << "Monday 8 follows Monday 7 (slot 31)";
    p.Einheiten[u]->Setzflags = 8;
    EXPECT_TRUE(IsUnitPlacedNextTo(p, 5, u)) << "with T anywhere on the day";
    EXPECT_FALSE(IsUnitPlacedNextTo(p, 13, u));

    const std::uint16_t v = AddUnit(p, 2, 2, 2);
    Couple(p, {u, v});
    // Written into the class plan alone, since the check is about classes, not teachers.
    p.Klassen[2]->Plan[33] = static_cast<std::int16_t>(v); // 5b has Monday period 9
    EXPECT_TRUE(AreCouplingClassesBusyFrom(p, v, 1, 9));
    EXPECT_FALSE(AreCouplingClassesBusyFrom(p, v, 1, 10));
    EXPECT_FALSE(AreCouplingClassesBusyFrom(p, v, 7, 1));
}

// Where a unit has lessons on two consecutive days, the earlier day must not have a long afternoon
// for the class. Monday and Tuesday with a long Monday is refused; Tuesday and Wednesday fails
// only if Tuesday is long.
TEST_F(LessonForms, TheLongAfternoonRule)
{
    programState().Settings.LangerNachmittag = 8;
    const std::uint16_t u = AddUnit(p, 1, 1, 1);
    const std::uint16_t busy = AddUnit(p, 2, 1, 2);
    p.Einheiten[u]->Wochenstunden = 3;
    // Slots: Monday 1 = 1, Tuesday 1 = 7, Wednesday 1 = 13, Thursday 1 = 19; period 8 of day d
    // is slot 32 + 4 (d - 1).
    auto longAfternoon = [&](std::size_t day) { p.Klassen[1]->Plan[32 + 4 * (day - 1)] = static_cast<std::int16_t>(busy); };
    struct Case {
        const char* name;
        std::vector<std::size_t> placed;
        std::vector<std::size_t> longDays;
        std::size_t from;
        // When adding, the target slot is already among the placed lessons and from is 0. When
        // moving, the target is not yet entered, and a lesson at from no longer counts: leaving
        // the long Monday for Tuesday is allowed.
        bool adding;
        std::size_t to;
        bool allowed;
    };
    const Case cases[] = {
        {"added next to a long Monday", {1, 7}, {1}, 0, true, 7, false},
        {"added next to a normal Monday", {1, 7}, {}, 0, true, 7, true},
        {"added before the unit's day after, itself long", {7, 13}, {2}, 0, true, 7, false},
        {"added, not the whole block on the day", {1, 7, 8}, {1}, 0, true, 7, true},
        {"moved within the day", {1, 13}, {1}, 8, false, 7, true},
        {"moved next to a long Monday from Wednesday", {1, 13}, {1}, 13, false, 7, false},
        {"moved from the long Monday itself", {1, 19}, {1}, 1, false, 7, true},
        {"moved onto a day that holds it already", {1, 7}, {1}, 13, false, 8, true},
        {"moved next to a unit on Wednesday, Tuesday long", {1, 13}, {2}, 19, false, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            p.Lehrer[1]->Plan[s] = p.Klassen[1]->Plan[s] = 0;
        p.Einheiten[u]->Verplant = 0;
        for (std::size_t s : c.placed)
            Place(p, u, s);
        for (std::size_t d : c.longDays)
            longAfternoon(d);
        EXPECT_EQ(CheckLongAfternoonRule(p, u, c.from, c.adding, c.to), c.allowed);
    }

    // Exemptions: a 4-hour unit, a unit placed once, a subject of low demand, and no subject.
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        p.Lehrer[1]->Plan[s] = p.Klassen[1]->Plan[s] = 0;
    p.Einheiten[u]->Verplant = 0;
    for (std::size_t s : {1, 7})
        Place(p, u, s);
    longAfternoon(1);
    // The baseline must be refused, otherwise the exemptions below would pass without proving
    // anything.
    ASSERT_FALSE(CheckLongAfternoonRule(p, u, 0, true, 7));
    p.Einheiten[u]->Wochenstunden = 4;
    EXPECT_TRUE(CheckLongAfternoonRule(p, u, 0, true, 7));
    p.Einheiten[u]->Wochenstunden = 3;
    // Slots 1 and 7 stay filled and only the counter drops, so this exemption depends on Verplant,
    // not on the plan.
    p.Einheiten[u]->Verplant = 1;
    EXPECT_TRUE(CheckLongAfternoonRule(p, u, 0, true, 7));
    p.Einheiten[u]->Verplant = 2;
    p.Faecher[1]->Fachflags = 0;
    EXPECT_TRUE(CheckLongAfternoonRule(p, u, 0, true, 7));
    p.Faecher[1]->Fachflags = 2;
    // Only subjects 1 and 2 exist. Subject 1 is demanding again by now, so the missing subject
    // alone lifts the rule.
    p.Einheiten[u]->Fach = 9;
    EXPECT_TRUE(CheckLongAfternoonRule(p, u, 0, true, 7));
}
