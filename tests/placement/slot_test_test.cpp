/*
 * Checks TestUnitAtSlot, which says whether a unit may stand in a slot and answers with a word of
 * problem bits, 0 meaning no objection. Some rules report only if their bit is among the tests
 * asked for, others apply without being asked or follow the settings passed in. Problems found in
 * one unit of a coupling count for the whole coupling, and the classes, teachers and pupils
 * concerned are listed in a TProblemFeld. Each case arranges a small plan, often changes one thing
 * per table row, and compares the whole word, so an extra bit fails as well.
 */
#include "placement/slot_test.h"

#include "plandata/lesson_forms.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"

#include "placing_fixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace korva;
using placing_testing::TwoClassSchoolTest;

namespace {

// Mr A teaches maths in 5a, Ms B German in 5b; the two sport units of C (5a) and D (5b) are
// coupled.
class SlotTestTest : public TwoClassSchoolTest {
protected:
    // Several cases call this again after giving f a new plan. It must therefore fetch each number
    // afresh and hand out the same ones every time, because their tables have already copied unit
    // numbers.
    void SetUp() override
    {
        TwoClassSchoolTest::SetUp();
        maths = f.subject("M");
        german = f.subject("D");
        sport = f.subject("Sp");
        m = f.unit(a, k5a, maths, 4);
        g = f.unit(b, k5b, german, 4);
        s1 = f.unit(c, k5a, sport);
        s2 = f.unit(d, k5b, sport);
        f.couple({s1, s2});
    }
    // Runs the test with the program's own settings. The details of the call are left in feld, so
    // they have to be read before the next call.
    TSetzProbleme test(std::size_t u, std::size_t s, TSetzTestFlags tests, bool stopAtFirst = false)
    {
        return TestUnitAtSlot(plan(), stopAtFirst, tests, static_cast<std::int32_t>(u), static_cast<std::uint8_t>(s), feld,
                              false, programState().Settings);
    }
    // One pupil, in the maths unit and in the sport unit coupled with s1.
    bool givePupilMathsAndSport()
    {
        if (!plan().Schueler.append(plan().SchuelerZahl))
            return false;
        // Takes s2 and not s1: when s1 is tested, the pupil can only be found by way of the
        // coupling.
        for (std::size_t u : {m, s2}) {
            TPersonenliste* list = plan().Personenlisten.append(plan().PersonenlistenZahl);
            list->Art = 1;
            IncludeSetMember(1, list->Menge);
            // The count passed to append has gone up by then, so it is the number of the list just
            // added.
            unit(u).Schuelerliste = plan().PersonenlistenZahl;
        }
        return true;
    }
    TProblemFeld feld;
    std::size_t maths = 0, german = 0, sport = 0;
    std::size_t m = 0, g = 0, s1 = 0, s2 = 0;
};

TEST_F(SlotTestTest, AnInvalidCallGivesAllBitsAndLeavesTheFieldCleared)
{
    struct Case {
        const char* name;
        std::int32_t unit;
        std::size_t slot;
    };
    const std::vector<Case> cases = {
        {"unit 0", 0, 1},
        {"a negative unit", -3, 1},
        {"slot 0", 1, 0},
        {"a unit beyond the table", 99, 1},
        {"a slot beyond the week", 1, 120},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Filled by hand before the call, so that the empty field afterwards is the work of the
        // call and not its initial state.
        feld.Eintraege.push_back({1, 1});
        IncludeSetMember(1, feld.Klassen);
        IncludeSetMember(1, feld.Schueler);
        EXPECT_EQ(TestUnitAtSlot(plan(), false, programState().SetzTests, k.unit, static_cast<std::uint8_t>(k.slot), feld, false, programState().Settings),
                  kInvalidSlotTest);
        // Converted from -1, the value has each bit set, so a caller that looks for just one
        // problem bit also sees an invalid call as refused.
        EXPECT_EQ(kInvalidSlotTest, static_cast<TSetzProbleme>(-1));
        EXPECT_TRUE(feld.Eintraege.empty());
        EXPECT_TRUE(IsSetEmpty(feld.Klassen));
        EXPECT_TRUE(IsSetEmpty(feld.Schueler));
    }
}

TEST_F(SlotTestTest, WithoutTestsOnlyTheRulesThatAlwaysApplyReport)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::size_t unit;
        int day, period;
        TSetzProbleme expected;
    };
    // The test word is 0 for all rows. A double at period 5 covers 5 and 6 and fits; at 6 it would
    // need period 7 in the afternoon, and at 10 the day has ended. The busy teacher gives 0
    // because nobody asked for that test.
    const std::vector<Case> cases = {
        {"a double starting in the day's last morning period runs into the afternoon",
         [&] { unit(m).Blockgroesse = 2; }, m, 1, 6, SetzTest::Block},
        {"a double in the last two morning periods fits", [&] { unit(m).Blockgroesse = 2; }, m, 1, 5, 0},
        {"a double starting in the day's last period has no second period", [&] { unit(m).Blockgroesse = 2; }, m, 1, 10,
         SetzTest::Block},
        {"a locked class", [&] { plan().schoolClass(k5a)->Plan[slot(2, 3)] = kEintragBlockiert; }, m, 2, 3, SetzTest::Klassen},
        {"a busy teacher is not looked at", [&] { place(f.unit(a, k5b, german), slot(2, 3)); }, m, 2, 3, 0},
        {"a consecutive-days rule of 3 always applies",
         [&] {
             // With two hours a week and one of them on Tuesday, Monday is a neighbouring day and
             // is refused even though the test word is 0.
             unit(m).Wochenstunden = 2;
             unit(m).Folgetage = 3;
             place(m, slot(2, 1));
         },
         m, 1, 3, SetzTest::Folgetage},
        {"a consecutive-days rule of 1 only with its test", [&] { place(m, slot(2, 1)); unit(m).Wochenstunden = 2; }, m, 1,
         3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every row needs a plan without the entries of the row before. The lambdas refer to the
        // fixture's members, so they see the numbers of the new plan when they run.
        f = testing_support::CoupledPlan();
        SetUp();
        k.arrange();
        EXPECT_EQ(test(k.unit, slot(k.day, k.period), 0), k.expected);
    }
}

TEST_F(SlotTestTest, ThreeSinglesOfAConsecutiveDaysRuleMakeNoRunOfThreeDays)
{
    // With three hours, two neighbouring days are still allowed and only a run of three is
    // refused. Placed on 1 and 3, day 2 closes the gap and fails, while day 5 passes; days 1, 2
    // and 4 contain no such run either.
    struct Case {
        int placed1, placed2, tried; // days, Monday 1
        bool refused;
    } const cases[] = {
        {1, 2, 3, true},  {2, 3, 1, true},  {2, 3, 4, true},  {1, 3, 2, true},  {3, 4, 5, true},
        {4, 5, 3, true},  {1, 2, 4, false}, {1, 3, 5, false}, {1, 2, 5, false}, {2, 4, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "placed on " << k.placed1 << " and " << k.placed2 << ", tried " << k.tried);
        f = testing_support::CoupledPlan();
        SetUp();
        unit(m).Wochenstunden = 3;
        unit(m).Folgetage = 3;
        place(m, slot(k.placed1, 5));
        place(m, slot(k.placed2, 5));
        EXPECT_EQ(test(m, slot(k.tried, 5), SetzTest::Folgetage), k.refused ? SetzTest::Folgetage : 0);
    }
}

TEST_F(SlotTestTest, AFullyPlacedUnitIsRefusedOnlyByTheWeeklyHoursTest)
{
    struct Case {
        int placed;
        TSetzTestFlags tests;
        TSetzProbleme expected;
    };
    // The unit has four hours a week, so 4 placed is full and 3 leaves one open. The last row asks
    // for the usual tests and stops at the first problem, and the weekly hours are what it
    // reports.
    const std::vector<Case> cases = {
        {4, SetzTest::Wochenstunden, SetzTest::Wochenstunden},
        {4, 0, 0},
        {3, SetzTest::Wochenstunden, 0},
        {4, programState().SetzTests, SetzTest::Wochenstunden},
    };
    for (const Case& k : cases) {
        // Sets only the counter and places nothing, so no other rule can find a lesson to object
        // to.
        unit(m).Verplant = static_cast<std::uint8_t>(k.placed);
        EXPECT_EQ(test(m, slot(3, 2), k.tests, true), k.expected) << k.placed << " placed, tests " << k.tests;
    }
}

TEST_F(SlotTestTest, TeachersAndClassesOfTheWholeCouplingMustBeFree)
{
    // This one lesson occupies both the teacher and the class of the coupled unit, while C and 5a,
    // which belong to s1 itself, stay free.
    place(f.unit(d, k5b, german), slot(1, 2)); // D teaches 5b at Monday 2

    const TSetzProbleme r = test(s1, slot(1, 2), SetzTest::Klassen | SetzTest::Lehrer);
    EXPECT_EQ(r, SetzTest::Klassen | SetzTest::Lehrer) << "5b and D, both of the coupled unit";
    EXPECT_TRUE(IsSetMember(d, feld.Lehrer));
    EXPECT_FALSE(IsSetMember(c, feld.Lehrer));
    EXPECT_TRUE(IsSetMember(k5b, feld.Klassen));
    EXPECT_FALSE(IsSetMember(k5a, feld.Klassen));

    // Both problems exist, but only the class bit comes back: classes are looked at before
    // teachers, and the search ends there.
    EXPECT_EQ(test(s1, slot(1, 2), SetzTest::Klassen | SetzTest::Lehrer, true), SetzTest::Klassen)
        << "stopping at the first problem";
    EXPECT_EQ(test(s1, slot(1, 3), SetzTest::Klassen | SetzTest::Lehrer), 0);
}

TEST_F(SlotTestTest, AFixedFreeDayOfAnyTeacherOfTheCouplingRefusesThatDayAlone)
{
    const int days = plan().TageZahl;
    // The Wednesday rows need a third day to exist.
    ASSERT_GE(days, 3);
    struct Case {
        const char* what;
        std::size_t teacher;
        std::uint8_t freeDays; // bit d-1: day d
        std::size_t unit;
    };
    // Bit d - 1 stands for day d, so 0x04 is day 3. In a week of five days, Monday and the last
    // day together give 0x01 | 0x10, which is 0x11.
    const Case cases[] = {
        {"Monday", a, 0x01, m},
        {"Wednesday", a, 0x04, m},
        {"the week's last day", a, static_cast<std::uint8_t>(1u << (days - 1)), m},
        {"Monday and the last day", a, static_cast<std::uint8_t>(0x01 | 1u << (days - 1)), m},
        {"the coupled unit's teacher", d, 0x04, s1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        plan().teacher(k.teacher)->FesteFreieTage = k.freeDays;
        for (int day = 1; day <= days; ++day) {
            const bool free = (k.freeDays >> (day - 1)) & 1u;
            EXPECT_EQ(test(k.unit, slot(day, 2), SetzTest::FreieTage), free ? SetzTest::FreieTage : 0) << "day " << day;
        }
        EXPECT_EQ(test(k.unit, slot(1, 2), SetzTest::Klassen | SetzTest::Lehrer), 0) << "only with its test";
        // Cleared so that the next row is refused for its own free days only; the rows share one
        // plan.
        plan().teacher(k.teacher)->FesteFreieTage = 0;
    }
}

// 5b runs on a second time grid whose Monday period 2 is late enough to overlap period 3.
TEST_F(SlotTestTest, ATeacherBusyInRealTimeIsNotFree)
{
    for (int grid = 0; grid <= 1; ++grid)
        ASSERT_TRUE(CreateTimeGrid(plan(), grid));
    // Read as minutes of the day, 550 to 595 is 9:10 to 9:55. That overlaps the lesson placed
    // below at 9:30 to 10:15 by 25 minutes, although the two have different period numbers.
    TZeitrasterSlot& late = plan().timeGrid(1)->Slots[slot(1, 2)];
    late.Beginn = 550;
    late.Ende = 595;
    plan().schoolClass(k5b)->Zeitraster = 1;
    CheckClassTimeGrids(plan());
    // The overlaps are worked out from the times in the grids, so this has to come after the times
    // are changed.
    ComputeTimeGridOverlaps(plan());
    place(m, slot(1, 3)); // A in 5a, 9:30-10:15
    const std::size_t lateUnit = f.unit(a, k5b, german);
    // Makes sure the arrangement is right first: the teacher's state must already show the clash
    // in real time before the slot test is asked about it.
    ASSERT_EQ(GetTeacherSlotState(plan(), a, static_cast<int>(lateUnit), slot(1, 2)), 2);

    // The real-time bit is added to the teacher bit without being asked for, which tells this
    // clash from one in the same period.
    EXPECT_EQ(test(lateUnit, slot(1, 2), SetzTest::Lehrer), SetzTest::Lehrer | SetzProblem::Echtzeit);
    EXPECT_TRUE(IsSetMember(a, feld.Lehrer));
    EXPECT_EQ(test(lateUnit, slot(2, 2), SetzTest::Lehrer), 0) << "Tuesday runs on time";
}

TEST_F(SlotTestTest, APseudoLessonBlocksTheClassOnlyWithItsTest)
{
    place(m, slot(1, 1));
    unit(m).Flags |= 0x80;
    // A teacher of her own for the second lesson, so that only the class can collide.
    const std::size_t e = f.teacher("E");
    const std::size_t other = f.unit(e, k5a, german);
    EXPECT_EQ(test(other, slot(1, 1), SetzTest::Klassen), 0);
    // The pseudo test has no answer bit of its own here; it makes the class test count the lesson,
    // and the class bit is what comes back.
    EXPECT_EQ(test(other, slot(1, 1), SetzTest::Klassen | SetzTest::PseudoBelegt), SetzTest::Klassen);
}

// The neighbour of a day's last morning period is its first afternoon period, not the next
// day's first period (which carries the following slot number).
TEST_F(SlotTestTest, LessonFormMarksLookAtTheNeighbouringPeriodsOfTheSameDay)
{
    struct Case {
        const char* name;
        int placedDay, placedPeriod;
        TSetzProbleme expected;
    };
    const std::vector<Case> cases = {
        {"the unit on the next day's first period", 2, 1, 0},
        {"the unit in the single period after", 1, 7, SetzProblem::EinzelDoppel},
    };
    // The trap this case is about: the slot number after Monday 6 is Tuesday 1, so adding 1 to a
    // slot does not lead to Monday 7.
    ASSERT_EQ(slot(1, 6) + 1, slot(2, 1));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        f = testing_support::CoupledPlan();
        SetUp();
        plan().schoolClass(k5a)->Stundenformen[1][7] = kFormEinzel;
        // The mark on period 6 is derived from the form of period 7, so it has to be brought up to
        // date before the slot test reads it.
        UpdateClassLessonFormFlags(plan());
        ASSERT_TRUE(plan().schoolClass(k5a)->Stundenformen[1][6] & kFormBeforeSingle);
        place(m, slot(k.placedDay, k.placedPeriod));
        EXPECT_EQ(test(m, slot(1, 6), 0), k.expected);
    }
}

TEST_F(SlotTestTest, DayRulesCountTheUnitsHoursOnTheSlotsDay)
{
    // A subject is the bit with its own number, so maths must be below 32 to be set in the first
    // word this way.
    plan().subject(german)->Kollisionsfaecher.words[0] |= 1u << maths;
    struct Case {
        const char* name;
        std::size_t unit;
        int day, period;
        TSetzTestFlags tests;
        TSetzProbleme expected;
    };
    // Maths stands on Monday 1; German of 5a (added below) excludes maths.
    const std::size_t e = f.teacher("E");
    const std::size_t g5a = f.unit(e, k5a, german);
    place(m, slot(1, 1));
    // With one maths hour on Monday 1, period 3 is a second hour on that day and period 2 also
    // touches the first, which makes a double. Each row asks for one test only, so the rules do
    // not mix.
    const std::vector<Case> cases = {
        {"a second maths hour on Monday", m, 1, 3, SetzTest::StundenProTag, SetzTest::StundenProTag},
        {"a maths hour on Tuesday", m, 2, 3, SetzTest::StundenProTag, 0},
        {"German on the day of maths", g5a, 1, 4, SetzTest::Ausschlussfaecher, SetzTest::Ausschlussfaecher},
        {"German on another day", g5a, 2, 4, SetzTest::Ausschlussfaecher, 0},
        {"a second hour makes a double, and none is allowed", m, 1, 2, SetzTest::ZuvieleDoppel, SetzTest::ZuvieleDoppel},
    };
    for (const Case& k : cases)
        EXPECT_EQ(test(k.unit, slot(k.day, k.period), k.tests), k.expected) << k.name;
    // The same slot as in the last row is now accepted, since the one double it makes is within
    // the limit.
    unit(m).MaxDoppelstunden = 1;
    EXPECT_EQ(test(m, slot(1, 2), SetzTest::ZuvieleDoppel), 0) << "one double allowed";
}

// A unit of five hours that needs exactly two days with several hours, at most two hours a
// day: a lesson is too few doubles once the open hours can no longer make the missing days.
TEST_F(SlotTestTest, TooFewDoublesWhenTheOpenHoursCanNoLongerMakeTheMinimum)
{
    struct Period {
        int day, period;
    };
    struct Case {
        const char* name;
        std::vector<Period> placed;
        Period probe;
        TSetzProbleme expected;
    };
    // What counts is the hours left after the probe against the doubles still missing. A third
    // single leaves 5 - 3 = 2 hours for two doubles and passes; a fourth leaves 1 for two and
    // fails. A third hour beside a double adds no second day with several hours, so that fails as
    // well.
    const std::vector<Case> cases = {
        {"the first hour", {}, {1, 1}, 0},
        {"a third single with two hours left for the second double", {{1, 1}, {2, 1}}, {3, 1}, 0},
        {"the last hour beside a single makes the second double", {{1, 1}, {1, 2}, {2, 1}, {3, 1}}, {2, 2}, 0},
        {"the last hour on a new day: one double only", {{1, 1}, {1, 2}, {2, 1}, {3, 1}}, {4, 1}, SetzTest::ZuwenigDoppel},
        {"the last hour beside the double it already has", {{1, 1}, {1, 2}, {2, 1}, {3, 1}}, {1, 3}, SetzTest::ZuwenigDoppel},
        {"a fifth single day: no double left to make", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {5, 1}, SetzTest::ZuwenigDoppel},
        {"a fourth single day leaves one hour for two doubles", {{1, 1}, {2, 1}, {3, 1}}, {4, 1}, SetzTest::ZuwenigDoppel},
        {"a double beside a single", {{1, 1}, {2, 1}, {3, 1}}, {1, 2}, 0},
    };
    const std::size_t e = f.teacher("E");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The row's index goes into the subject name, Z0, Z1 and so on, so each row has a subject
        // and a unit of its own and no hours are carried over.
        const std::size_t u = f.unit(e, k5b, f.subject(std::string("Z") + std::to_string(&k - cases.data())), 5);
        unit(u).MinDoppelstunden = 2;
        unit(u).MaxDoppelstunden = 2;
        unit(u).MaxProTag = 2;
        unit(u).Blockgroesse = 1;
        for (const Period& at : k.placed)
            place(u, slot(at.day, at.period));
        EXPECT_EQ(test(u, slot(k.probe.day, k.probe.period), SetzTest::ZuwenigDoppel), k.expected);
        // The rows share class 5b and teacher E, so the slots must be free again for the next one.
        for (const Period& at : k.placed)
            RemoveUnitFromSlot(plan(), u, slot(at.day, at.period));
    }
}

TEST_F(SlotTestTest, ConditionsBetweenUnitsCountFromTheirWeight)
{
    TBedingung* cond = plan().Bedingungen.append(plan().BedingungenZahl);
    // Both units name condition 1, the one just added, which ties them together; the rows below
    // rewrite its kind and weight in place.
    unit(m).Bedingung = 1;
    unit(g).Bedingung = 1;
    place(g, slot(1, 2));
    struct Case {
        std::uint16_t kind;
        int weight;
        int day, period;
        TSetzProbleme expected;
    };
    // German stays at Monday 2 throughout. Kind 5 objects to Monday 2 but not to Monday 3, kind 7
    // objects to Monday 5 but not to Tuesday. A weight counts from 3 upwards whatever its sign.
    const std::vector<Case> cases = {
        {5, 3, 1, 2, SetzTest::Bedingungen}, // not simultaneous
        {5, 3, 1, 3, 0},
        {5, 2, 1, 2, 0},                    // weighs too little for the slot test
        {5, -3, 1, 2, SetzTest::Bedingungen}, // the magnitude counts
        {7, 3, 1, 5, SetzTest::Bedingungen}, // different days
        {7, 3, 2, 5, 0},
        {1, 3, 1, 3, 0}, // simultaneous: no slot test of its own
    };
    for (const Case& k : cases) {
        cond->Art = k.kind;
        cond->Gewicht = k.weight;
        EXPECT_EQ(test(m, slot(k.day, k.period), SetzTest::Bedingungen), k.expected)
            << "kind " << k.kind << " weight " << k.weight << " at " << k.day << "/" << k.period;
    }
}

TEST_F(SlotTestTest, PupilsOfTheCouplingMayHaveNoOtherLessonThen)
{
    ASSERT_TRUE(givePupilMathsAndSport());
    place(m, slot(1, 1));
    EXPECT_EQ(test(s1, slot(1, 1), 0), 0) << "pupil collisions are off";
    // The test word stays 0 in all three calls, so this setting alone decides whether pupils are
    // looked at.
    programState().Settings.Schuelerkoll = true;
    EXPECT_EQ(test(s1, slot(1, 1), 0), SetzProblem::Schueler) << "the pupil of the coupled unit has maths";
    EXPECT_TRUE(IsSetMember(1, feld.Schueler));
    EXPECT_EQ(test(s1, slot(1, 2), 0), 0);
}

// The automatic runs by the settings it was given when its pool was made: the slot test must
// follow the settings it is handed, whatever the program's own settings say meanwhile.
TEST_F(SlotTestTest, TheSettingsGivenRuleAndNotTheProgramsOwn)
{
    // The pupil of the coupled sport unit has maths at (1, 1).
    ASSERT_TRUE(givePupilMathsAndSport());
    // Maths in blocks of two with one hour open: placed once more, it writes a whole block of
    // two only when units may be placed more often than their hours.
    unit(m).Blockgroesse = 2;
    // Three of the four hours are placed, which leaves one. In the last morning period a block of
    // two would reach into the afternoon, but the single open hour fits.
    for (int day : {1, 2, 3})
        place(m, slot(day, 1));
    ASSERT_EQ(unit(m).Verplant, 3);
    const int morningEnd = plan().Tage[4].Vormittagsende;
    ASSERT_NE(slot(4, morningEnd), 0u);

    struct Case {
        const char* name;
        // A pointer to member lets a row name its switch, so the loop can set the same one in both
        // sets of settings.
        bool ProgramSettings::*setting;
        std::size_t unit;
        std::size_t slot;
        TSetzProbleme whenOn;
    };
    const std::vector<Case> cases = {
        {"pupil collisions", &ProgramSettings::Schuelerkoll, s1, slot(1, 1), SetzProblem::Schueler},
        {"placing more often", &ProgramSettings::Zuoft, m, slot(4, morningEnd), SetzTest::Block},
    };
    for (const Case& k : cases) {
        for (const bool given : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << (given ? " on" : " off") << " in the settings given");
            ProgramSettings settings = programState().Settings;
            settings.*k.setting = given;
            // The program's own switch is set to the opposite of the one handed over, so code that
            // read the wrong settings would give the opposite answer in each round.
            programState().Settings.*k.setting = !given;
            const TSetzProbleme expected = given ? k.whenOn : 0;
            // Masked with the row's bit, so the comparison depends on the rule in question and not
            // on others that apply without being asked.
            EXPECT_EQ(TestUnitAtSlot(plan(), false, 0, static_cast<std::int32_t>(k.unit),
                                     static_cast<std::uint8_t>(k.slot), feld, false, settings) & k.whenOn,
                      expected);
            // The yes-or-no form has to follow the settings it is given in the same way, and it
            // refuses exactly when the switch is on.
            EXPECT_EQ(CanPlaceUnitAtSlot(plan(), 0, static_cast<std::int32_t>(k.unit), static_cast<std::uint8_t>(k.slot),
                                         settings),
                      !given);
        }
    }
}

} // namespace
