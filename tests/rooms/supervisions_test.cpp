/*
 * Checks how supervision times get their clock values and how duties are tied to times.
 * SetSupervisionTimeFromPeriod derives begin and end from a period and a position,
 * InsertSupervisionTime adds a time and renumbers the duties' references, and
 * ConvertSupervisionTimes repairs loaded data that has bad clocks or duties without a time. The
 * helpers fill the tables directly, so a test can set up values that need repair. Clock values are
 * minutes since midnight.
 */
#include "rooms/supervisions.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace korva;

namespace {

// The position of a time or duty relative to its period: 0 before, 1 during, 2 after.
constexpr std::uint8_t kLageVor = 0, kLageIn = 1, kLageNach = 2;

// The default week: period p from 8:00 + 45 (p - 1) minutes, no breaks; Monday period p is
// slot p, Tuesday period 3 is slot 9.
class SupervisionTimes : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    std::size_t addTime(const char* name, std::uint8_t position, std::uint8_t period, std::uint16_t begin = 0,
                        std::uint16_t end = 0)
    {
        // Storage for the next entry has to exist before the count is raised and the entry is
        // filled. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(AllocSupervisionTime(p, std::size_t{p.AufsichtszeitenZahl} + 1));
        TAufsichtszeit& z = *p.Aufsichtszeiten[++p.AufsichtszeitenZahl];
        z.Name = name;
        z.Lage = position;
        z.Stunde = period;
        z.Beginn = begin;
        z.Ende = end;
        return p.AufsichtszeitenZahl;
    }
    std::size_t addDuty(std::uint8_t slot, std::uint8_t position, std::uint16_t time = 0)
    {
        TAufsicht& a = p.Aufsichten[++p.AufsichtenZahl];
        // Clears what the entry may have held before. Time 0 means that the duty has no time yet.
        a = TAufsicht{};
        a.Slot = slot;
        a.Lage = position;
        a.Zeit = time;
        return p.AufsichtenZahl;
    }
    // Widened to int so that a pair compares directly with the expected literals.
    std::pair<int, int> times(std::size_t z) const { return {p.Aufsichtszeiten[z]->Beginn, p.Aufsichtszeiten[z]->Ende}; }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

} // namespace

TEST_F(SupervisionTimes, ClockTimesFollowThePeriodAndThePosition)
{
    p.Stunden[5].Beginn = 700; // a break of 40 minutes before period 5 (period 4 ends at 660)
    struct Case {
        const char* name;
        std::uint8_t position, period;
        std::pair<int, int> expected;
    };
    // Period 2 starts at 480 + 45 = 525 and ends at 570. Where no break adjoins, 15 minutes are
    // used: 570 to 585 after period 2, and 930 to 945 after period 10, which ends at 480 + 450 =
    // 930.
    const Case cases[] = {
        {"before period 1: the 15 minutes before it", kLageVor, 1, {465, 480}},
        {"before period 5: the break", kLageVor, 5, {660, 700}},
        {"during period 2", kLageIn, 2, {525, 570}},
        {"after period 4: the break", kLageNach, 4, {660, 700}},
        {"after period 2 without break", kLageNach, 2, {570, 585}},
        {"after the last period", kLageNach, 10, {930, 945}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1 and 2 are placeholders that no case expects, so a time left uncomputed would show.
        const std::size_t z = addTime("t", c.position, c.period, 1, 2);
        SetSupervisionTimeFromPeriod(p, z);
        EXPECT_EQ(times(z), c.expected);
    }
    const std::size_t odd = addTime("t", 7, 2, 1, 2);
    SetSupervisionTimeFromPeriod(p, odd);
    EXPECT_EQ(times(odd), (std::pair<int, int>{1, 2})) << "another position keeps its times";
    // Periods count from 1, so period 0 gives nothing to compute from and the old values stay.
    const std::size_t noPeriod = addTime("t", kLageIn, 0, 1, 2);
    SetSupervisionTimeFromPeriod(p, noPeriod);
    EXPECT_EQ(times(noPeriod), (std::pair<int, int>{1, 2}));
    // An unknown time number has to be ignored; the test only needs the call to return.
    SetSupervisionTimeFromPeriod(p, 99);
}

TEST_F(SupervisionTimes, InsertingATimeMovesTheLaterTimesAndTheirDuties)
{
    // Zeit1 and Zeit3 leave Zeit2 as the first free name, which the inserted time takes although
    // it stands first in the table.
    addTime("Zeit1", kLageNach, 2, 570, 585);
    addTime("Zeit3", kLageNach, 4, 660, 675);
    // The duty uses time 2. Inserting at 1 moves that time to 3, and the duty's reference has to
    // follow.
    const std::size_t duty = addDuty(4, kLageNach, 2);
    ASSERT_TRUE(InsertSupervisionTime(p, 1));
    EXPECT_EQ(p.AufsichtszeitenZahl, 3);
    const TAufsichtszeit& fresh = *p.Aufsichtszeiten[1];
    EXPECT_EQ(fresh.Name, "Zeit2");
    EXPECT_EQ(fresh.Lage, kLageVor);
    EXPECT_EQ(fresh.Stunde, 1);
    EXPECT_EQ(times(1), (std::pair<int, int>{465, 480}));
    EXPECT_EQ(p.Aufsichtszeiten[3]->Name, "Zeit3");
    EXPECT_EQ(p.Aufsichten[duty].Zeit, 3);
    EXPECT_FALSE(InsertSupervisionTime(p, 5)) << "beyond count + 1";
    while (p.AufsichtszeitenZahl < 100)
        ASSERT_TRUE(InsertSupervisionTime(p, std::size_t{p.AufsichtszeitenZahl} + 1));
    // Position 1 is valid, so it is the full table of 100 that refuses. The duty still names time
    // 3: a refused insertion must not shift references.
    EXPECT_FALSE(InsertSupervisionTime(p, 1));
    EXPECT_EQ(p.Aufsichten[duty].Zeit, 3);
    // The last argument is a time left out of the search, so a time does not clash with its own
    // name; 0 leaves none out. Case matters.
    EXPECT_TRUE(SupervisionTimeNameExists(p, "Zeit3", 1));
    EXPECT_FALSE(SupervisionTimeNameExists(p, "Zeit3", 3));
    EXPECT_FALSE(SupervisionTimeNameExists(p, "zeit3", 0));
}

TEST_F(SupervisionTimes, LoadedTimesWithoutValidClockTimesAreRepaired)
{
    const std::size_t unset = addTime("a", kLageIn, 3, 0, 0);
    // 1500 lies beyond the 1440 minutes of a day, so both values are computed anew from period 2.
    const std::size_t beyond = addTime("b", kLageNach, 2, 1500, 600);
    // The begin of 700 is usable and stays; only the end before it is replaced, by 700 + 15 = 715.
    const std::size_t reversed = addTime("c", kLageIn, 3, 700, 650);
    const std::size_t fine = addTime("d", kLageIn, 3, 600, 640);
    ConvertSupervisionTimes(p);
    EXPECT_EQ(times(unset), (std::pair<int, int>{570, 615}));
    EXPECT_EQ(times(beyond), (std::pair<int, int>{570, 585}));
    EXPECT_EQ(times(reversed), (std::pair<int, int>{700, 715}));
    EXPECT_EQ(times(fine), (std::pair<int, int>{600, 640}));
}

TEST_F(SupervisionTimes, DutiesWithoutTimeGetTheTimeNamedAfterTheirPeriod)
{
    // "Vor 5. Std." exists at period 5 of another position: the duty moves to its period.
    const std::size_t before5 = addTime("Vor 5. Std.", kLageVor, 5, 660, 705);
    const std::size_t afterMonday3 = addDuty(3, kLageNach);
    const std::size_t afterTuesday3 = addDuty(9, kLageNach);
    const std::size_t duringMonday2 = addDuty(2, kLageIn);
    const std::size_t toExisting = addDuty(10, kLageVor); // Tuesday 4, named "Vor 4. Std."
    // The time keeps period 5 but now bears the name made for a duty before period 4. The search
    // goes by name, so the Tuesday period 4 duty finds it and moves from slot 10 to 11.
    p.Aufsichtszeiten[before5]->Name = "Vor 4. Std.";
    // Slot 200 lies outside the week; the duty is put into slot 1 and gets a new time for period
    // 1.
    const std::size_t offTheWeek = addDuty(200, kLageVor);
    // A duty that already has a time is left alone, even though its position differs from that of
    // the time.
    const std::size_t keeps = addDuty(5, kLageNach, before5);

    ConvertSupervisionTimes(p);

    // One time existed and three were made, in the order of the duties that needed them: after
    // period 3, during period 2 and before period 1.
    EXPECT_EQ(p.AufsichtszeitenZahl, 4);
    const TAufsichtszeit& nach3 = *p.Aufsichtszeiten[2];
    EXPECT_EQ(nach3.Name, "Nach 3. Std.");
    EXPECT_EQ(nach3.Lage, kLageNach);
    EXPECT_EQ(nach3.Stunde, 3);
    EXPECT_EQ(times(2), (std::pair<int, int>{615, 630}));
    EXPECT_EQ(p.Aufsichten[afterMonday3].Zeit, 2);
    EXPECT_EQ(p.Aufsichten[afterTuesday3].Zeit, 2) << "the time made for the first duty is found again";
    EXPECT_EQ(p.Aufsichtszeiten[3]->Name, "2. Std.");
    EXPECT_EQ(p.Aufsichten[duringMonday2].Zeit, 3);
    EXPECT_EQ(times(3), (std::pair<int, int>{525, 570}));
    EXPECT_EQ(p.Aufsichten[toExisting].Zeit, before5);
    EXPECT_EQ(p.Aufsichten[toExisting].Slot, 11) << "Tuesday period 5, the time's period";
    EXPECT_EQ(p.Aufsichtszeiten[4]->Name, "Vor 1. Std.");
    EXPECT_EQ(p.Aufsichten[offTheWeek].Slot, 1);
    EXPECT_EQ(p.Aufsichten[offTheWeek].Zeit, 4);
    EXPECT_EQ(p.Aufsichten[keeps].Zeit, before5);
    EXPECT_EQ(p.Aufsichten[keeps].Slot, 5);
}

TEST_F(SupervisionTimes, WithTheTimeTableFullADutyTakesAMatchingTimeOrTheLast)
{
    // Fills all 100 places. Number 40 alone lies after period 3; the others lie during period 1.
    for (int n = 1; n <= 100; ++n)
        addTime(("T" + std::to_string(n)).c_str(), n == 40 ? kLageNach : kLageIn, n == 40 ? 3 : 1, 500, 510);
    // Slot 9 is Tuesday period 3, so position and period match time 40. The duty before period 4
    // matches nothing and, as no time can be added, falls back to number 100.
    const std::size_t matching = addDuty(9, kLageNach);
    const std::size_t other = addDuty(4, kLageVor);
    ConvertSupervisionTimes(p);
    EXPECT_EQ(p.AufsichtszeitenZahl, 100);
    EXPECT_EQ(p.Aufsichten[matching].Zeit, 40);
    EXPECT_EQ(p.Aufsichten[other].Zeit, 100);
}
