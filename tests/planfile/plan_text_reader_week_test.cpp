/*
 * Checks how the lines for days, periods, time grids, titles, noon, schools and wish tables build
 * the frame of the week in a tdaten2. ReadLines feeds the lines to the plan and returns the result
 * with its messages. The expectations cover values taken straight from a line and also the repairs
 * made afterwards, such as removing repeated names, moving overlapping periods and creating absent
 * time grids. Slot numbers depend on the days and period kinds that remain after these repairs.
 */
#include "plan_builder.h"
#include "planfile_test_support.h"

#include "plandata/tdaten2.h"

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

class PlanFileWeekLines : public PlanFileTest {
protected:
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

// S1 ends before it starts, S2 gives a bare hour and S3 has no times, so this small week also
// exercises the repair of times.
const std::string kWeek[] = {
    "\"T1\",\"Mo\",\"Montag\",\"VVVVVVNNXX\",\"..P\"",
    "\"T2\",\"Di\",\"Dienstag\",\"VVVVVVvnNN\"",
    "\"S1\",\"1\",\"erste\",\"8:00\",\"7:50\"",
    "\"S2\",\"2\",,\"8\"",
    "\"S3\",\"3\"",
};

TEST_F(PlanFileWeekLines, DaysAndPeriodsComeFromTheirLines)
{
    auto r = ReadLines(*plan, {kWeek[0], kWeek[1], kWeek[2], kWeek[3], kWeek[4], "\"K1\",\"5a\""});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty()) << r.joined();
    // Index 0 is a filler, as periods count from 1. V reads as 1, N as 2 and X as 128, and period
    // 11, beyond the ten letters, is 128 as well.
    const std::uint8_t monday[] = {0, 1, 1, 1, 1, 1, 1, 2, 2, 128, 128, 128};
    for (std::size_t p = 1; p <= 11; ++p)
        EXPECT_EQ(plan->Stundenart[1][p], monday[p]) << p;
    // Lower-case letters are kinds of their own: v gives 5 and n gives 6, not the 1 and 2 of V and
    // N.
    EXPECT_EQ(plan->Stundenart[2][7], 5);
    EXPECT_EQ(plan->Stundenart[2][8], 6);
    // Bit 0 belongs to the first character, so the P in third place of ..P sets 0x4.
    EXPECT_EQ(plan->Tage[1].Pausen, 0x4u);
    EXPECT_EQ(plan->Tage[2].Name, "Dienstag");
    EXPECT_EQ(plan->TageZahl, 2);
    EXPECT_EQ(plan->StundenProTag, 10) << "the kinds give periods 4..10 slots, nameless without S lines";
    EXPECT_EQ(plan->Stunden[4].Kuerzel, "");
    // The end of a period is after its start.
    EXPECT_EQ(plan->Stunden[1].Beginn, 480);
    // The end 7:50 lies before the start 8:00, so it becomes 480 + 45 = 525 minutes after
    // midnight.
    EXPECT_EQ(plan->Stunden[1].Ende, 525);
    EXPECT_EQ(plan->Stunden[2].Beginn, 525) << "moved behind period 1 by the repair at the end";
    EXPECT_EQ(plan->Stunden[1].Name, "erste");
}

// Each case goes into the same plan and looks only for its own message. The texts are compared as
// they stand: two spaces appear where an empty name was inserted, and T3Leeres has no space after
// the tag.
TEST_F(PlanFileWeekLines, BadNumbersAndEmptyNamesAreReported)
{
    struct Case {
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"\"T7\",\"So\"", "T7 Ung\xFCltige Tagnummer"},
        {"\"T0\",\"So\"", "T0 Ung\xFCltige Tagnummer"},
        {"\"Tx\",\"So\"", "Tx Ung\xFCltige Tagnummer"},
        {"\"T3\",,\"Mittwoch\",\"VV\"", "T3Leeres Tagk\xFCrzel  wird ignoriert"},
        {"\"S25\",\"25\"", "S25 Ung\xFCltige Stundennummer"},
        {"\"S2\"", "S2 Leeres Stundenk\xFCrzel  unbedingt eingeben!"},
        {"\"TR71\"", "TR71 Ung\xFCltige Tagnummer"},
        {"\"TR19\"", "TR19 Ung\xFCltige Zeitrasternummer"},
        {"\"TR1\"", "TR1 Ung\xFCltige Zeitrasternummer"},
        {"\"E6\",\"X\"", "E6 Ung\xFCltige Schulnummer"},
        {"\"E2\"", "E2 Kein Schulsymbol"},
        {"\"Q1\"", "Q1 Ung\xFCltiges Planrasterk\xFCrzel "},
    };
    for (const Case& c : cases) {
        auto r = ReadLines(*plan, {c.line});
        EXPECT_TRUE(HasMessage(r.messages, c.message)) << c.line << ": " << r.joined();
    }
}

// The second period named 1 and the second day named Mo are removed, and later ones move up.
// Monday and Wednesday each had four periods and lose one, which leaves 2 * 3 = 6 slots.
TEST_F(PlanFileWeekLines, DuplicateNamesOfPeriodsAndDaysAreRemoved)
{
    auto r = ReadLines(*plan, {"\"T1\",\"Mo\",,\"VVVV\"", "\"T2\",\"Mo\",,\"VVV\"", "\"T3\",\"Mi\",,\"VVVV\"",
                               "\"S1\",\"1\"", "\"S2\",\"1\"", "\"S3\",\"3\"", "\"S4\",\"4\""});
    EXPECT_TRUE(HasMessage(r.messages, "Stundenk\xFCrzel 1 kommt mehrfach vor und wird entfernt"));
    EXPECT_TRUE(HasMessage(r.messages, "Tagk\xFCrzel Mo kommt mehrfach vor und wird entfernt"));
    EXPECT_EQ(plan->StundenProTag, 3);
    EXPECT_EQ(plan->Stunden[2].Kuerzel, "3");
    EXPECT_EQ(plan->TageZahl, 2);
    EXPECT_EQ(plan->Tage[2].Kuerzel, "Mi");
    EXPECT_EQ(plan->Stundenart[2][4], 128) << "Wednesday has three periods left";
    EXPECT_EQ(plan->SlotZahl, 6);
}

// The highest day number sets TageZahl, so Wednesday and Thursday exist without a name. Only the
// three given days have slots, two each, and slotAt returns 0 for the others.
TEST_F(PlanFileWeekLines, DaysMissingBetweenGivenOnesHaveNoSlots)
{
    auto r = ReadLines(*plan, {"\"T1\",\"Mo\",,\"VV\"", "\"T2\",\"Di\",,\"VV\"", "\"T5\",\"Fr\",,\"VV\"", "\"S1\",\"1\"",
                               "\"S2\",\"2\""});
    EXPECT_TRUE(r.messages.empty()) << r.joined();
    EXPECT_EQ(plan->TageZahl, 5);
    EXPECT_EQ(plan->Tage[3].Kuerzel, "");
    EXPECT_EQ(plan->slotAt(3, 1), 0);
    EXPECT_EQ(plan->SlotZahl, 6);
}

// The first digit of a TR tag is the day and the second the grid, so TR13 fills Monday of grid 3.
// Grid 0 takes its times from the T line instead.
TEST_F(PlanFileWeekLines, TimeGridsAreCreatedByTheirLines)
{
    auto r = ReadLines(*plan, {"\"T1\",\"Mo\",,\"VVV\",,\"8:05-8:50|-|9:40-|\"", "\"S1\",\"1\",,\"8:00\",\"8:45\"",
                               "\"S2\",\"2\",,\"8:50\",\"9:35\"", "\"S3\",\"3\",,\"9:40\",\"10:25\"",
                               "\"TR13\",\"P.P\",\"9:00-9:45|9:50-10:35|10:40-11:25|\""});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(plan->ZeitrasterMax, 3);
    for (int g = 0; g <= 3; ++g)
        EXPECT_NE(plan->timeGrid(g), nullptr) << "missing grids are created at the end: " << g;
    const TZeitraster& g0 = *plan->Zeitraster[0];
    // Times are minutes after midnight: 8:05 is 8 * 60 + 5 = 485. The lone - keeps the place of
    // period 2, so 9:40 reaches Slots[3] as 580.
    EXPECT_EQ(g0.Slots[1].Beginn, 485);
    EXPECT_EQ(g0.Slots[1].Ende, 530);
    EXPECT_EQ(g0.Slots[3].Beginn, 580);
    const TZeitraster& g3 = *plan->Zeitraster[3];
    EXPECT_EQ(g3.Slots[2].Beginn, 590);
    // P.P marks the first and third place, 0x1 + 0x4 = 0x5.
    EXPECT_EQ(g3.Pausen[1], 0x5u);
}

TEST_F(PlanFileWeekLines, HeaderLinesFillTitlesFlagsWishTablesNoonAndSchools)
{
    const std::string longText(120, 'x');
    auto r = ReadLines(*plan, {"\"W\",\"ignored\",\"Titel 1\",\"Titel 2\",\"" + longText + "\"", "\"WI\",\"Info\"",
                               "\"MP\"", "\"E1\",\"G\",\"Gym\",\"Gymnasium\",\"1234567\"", "\"E2\",\"R\"",
                               "\"Q1\",\"frueh\",\"9x\"", "\"Q9\",\"frueh\"", "\"Q2\",\"spaet\""});
    EXPECT_EQ(plan->PlanTitel1, "Titel 1");
    // Of the 120 characters 80 are kept; the school number 1234567 is likewise cut to six digits.
    EXPECT_EQ(plan->PlanText, std::string(80, 'x'));
    EXPECT_EQ(plan->PlanInfo, "Info");
    // This value lives in the global program state, not in the plan. An MP line without values
    // sets it to 5.
    EXPECT_EQ(programState().Kernstundengrenze, 5);
    EXPECT_EQ(plan->MittagspauseMin, 0);
    EXPECT_EQ(plan->MittagspauseMax, 0);
    EXPECT_EQ(plan->SchulenZahl, 2);
    EXPECT_EQ(plan->Schulen[1].Nummer, "123456");
    EXPECT_EQ(plan->Schulen[2].Zeichen, "R");
    EXPECT_EQ(plan->ZeitwunschtabellenZahl, 2);
    EXPECT_TRUE(HasMessage(r.messages, "Q9 Ung\xFCltiges Planrasterk\xFCrzel frueh"));
    // Each character of a Q line is one period: the 9 is taken over, the x becomes 0, and periods
    // beyond the text get 3.
    EXPECT_EQ(plan->Zeitwunschtabellen[1].Werte[plan->slotAt(1, 1)], 9);
    EXPECT_EQ(plan->Zeitwunschtabellen[1].Werte[plan->slotAt(1, 2)], 0) << "a non-digit";
    EXPECT_EQ(plan->Zeitwunschtabellen[1].Werte[plan->slotAt(1, 3)], 3);

    // Reads into the same plan again, so the new MP values must replace the 5, 0 and 0 of the
    // first reading.
    r = ReadLines(*plan, {"\"MP\",\"4\",\"x\",\"8\"", "\"WP\",\"2\",\"1\""});
    EXPECT_EQ(programState().Kernstundengrenze, 4);
    EXPECT_EQ(plan->MittagspauseMin, 6) << "present but no number";
    EXPECT_EQ(plan->MittagspauseMax, 8);
}

} // namespace
} // namespace planfile_tests
