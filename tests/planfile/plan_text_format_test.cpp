/*
 * Checks the conversions between a plan's values and the short texts that stand for them in the
 * file: decimal numbers, the header line, break marks, time settings and the times of a time grid.
 * Where both directions exist, a value is formatted and parsed back. Other cases feed texts that
 * are malformed, too long or out of range, and expect a defined value each time. The last test
 * needs its steps in order, because each builds on the grid the one before has left.
 */
#include "planfile/plan_text_format.h"

#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/week_grid.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>

namespace korva {
namespace {

TEST(PlanTextFormat, ThousandthsReadWithCommaOrPoint)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Values are whole thousandths, so "12,5" gives 12500 and "0,0004" gives 0. A text that is no
    // number as a whole gives 0, as "1,2,3" does, and not the part that could be read. 99999999
    // times 1000 does not fit into 32 bits and stops at 2147483647.
    const Case cases[] = {
        {"12,500", 12500}, {"12.5", 12500}, {"12,5", 12500}, {"0,000", 0},  {"0,045", 45},
        {"-3,000", -3000}, {"26", 26000},   {" 1,25 ", 1250}, {"", 0},      {"abc", 0},
        {"1,2,3", 0},      {"0,0004", 0},   {"1e3", 1000000}, {"99999999", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseThousandths(c.text), c.value) << c.text;
}

TEST(PlanTextFormat, HeaderCarriesTheVersionNumber)
{
    const std::string line = PlanFileHeaderLine();
    // The constant part has a fixed length, so the version number begins right after 50
    // characters.
    EXPECT_EQ(kPlanFileHeader.size(), 50u);
    EXPECT_EQ(line.substr(0, 50), kPlanFileHeader);
    EXPECT_EQ(line.substr(50), std::to_string(PlanFileVersionNumber()) + " ---------- ");
}

TEST(PlanTextFormat, BreakMarksHoldOnePositionPerPeriod)
{
    EXPECT_EQ(FormatBreakMarks(0), std::string(24, '.'));
    // Bit 0 stands for period 1: 0x5 has bits 0 and 2 set and marks periods 1 and 3. Reading
    // "..P.xP" finds marks at 3 and 6, which is 4 + 32 = 0x24; the x counts as no mark.
    EXPECT_EQ(FormatBreakMarks(0x5), "P.P" + std::string(21, '.'));
    EXPECT_EQ(ParseBreakMarks("..P.xP"), 0x24u);
    EXPECT_EQ(ParseBreakMarks(FormatBreakMarks(0x00ABCDEF)), 0x00ABCDEFu);
    EXPECT_EQ(ParseBreakMarks(std::string(30, 'P')), 0x00FFFFFFu) << "24 periods at most";
}

TEST(PlanTextFormat, TimeSettingsTravelAsLettersAndDetails)
{
    auto plan = std::make_unique<tdaten2>(); // the default week: Mo..Fr, periods 1..10
    struct Case {
        std::uint16_t zeitvorgabe, wert;
        const char* letters;
        const char* details;
    };
    // In the T and S modes the value is a bit set: 0x5 names the first and third day, 0x6 the
    // periods 2 and 3. An empty set is still written as "S|", since S with no details at all is
    // dropped when read.
    const Case cases[] = {
        {0, 0, "", ""},
        {0x1 | 0x4, 0, "VN", ""},
        {0x100 | 0x2, 0x5, "MT", "T|Mo|Mi|"},
        {0x80, 0x6, "S", "S|2|3|"},
        {0x80, 0, "S", "S|"},
        {0x400, 7, "F", "Y7"},
        {0x20, 0, "R", ""},
        {0x40, 0, "r", ""},
        {0x8, 0, "E", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimeSettingLetters(c.zeitvorgabe), c.letters);
        EXPECT_EQ(FormatTimeSettingDetails(*plan, c.zeitvorgabe, c.wert), c.details);
        // Both start at 1, so a parser that left them untouched for a zero setting would be
        // noticed.
        std::uint16_t z = 1, w = 1;
        ParseTimeSetting(*plan, c.letters, c.details, z, w);
        EXPECT_EQ(z, c.zeitvorgabe) << c.letters << " " << c.details;
        EXPECT_EQ(w, c.wert) << c.letters << " " << c.details;
    }
}

TEST(PlanTextFormat, TimeSettingsWithoutFittingDetailsAreDropped)
{
    auto plan = std::make_unique<tdaten2>();
    struct Case {
        const char* letters;
        const char* details;
        std::uint16_t zeitvorgabe, wert;
    };
    // In "S|2|Xx|9|" periods 2 and 9 set bits 1 and 8, which is 2 + 256 = 0x102.
    const Case cases[] = {
        {"S", "", 0, 0},            // periods without details
        {"T", "", 0, 0},
        {"F", "", 0, 0},
        {"T", "S|1|", 0, 0},        // details of another mode
        {"F", "7", 0, 0},
        {"S", "S|2|Xx|9|", 0x80, 0x102},  // unknown names are skipped
        {"F", "Y99999", 0x400, 0xFFFF},   // clamped
        {"RS", "S|1|", 0x80, 0x1},        // the last stand-alone letter wins
        {"VN", "T|Mo|", 0x5, 0},          // details without a mode that needs them
    };
    for (const Case& c : cases) {
        std::uint16_t z = 1, w = 1;
        ParseTimeSetting(*plan, c.letters, c.details, z, w);
        EXPECT_EQ(z, c.zeitvorgabe) << c.letters << " " << c.details;
        EXPECT_EQ(w, c.wert) << c.letters << " " << c.details;
    }
}

TEST(PlanTextFormat, TimeGridTimesTextListsEveryPeriodOnlyWhenTimesDiffer)
{
    auto plan = std::make_unique<tdaten2>(); // default week: periods 1..10 from 8:00, 45 minutes
    EXPECT_EQ(FormatTimeGridDayTimes(*plan, 1, 0), "") << "no grid yet";
    ASSERT_TRUE(CreateTimeGrid(*plan, 0));
    EXPECT_EQ(FormatTimeGridDayTimes(*plan, 1, 0), "") << "the period times";

    // Period 1 set, period 2 skipped, only the start of period 3.
    ApplyTimeGridDayTimes(*plan, "8:05-8:50|-|9:40-|", 2, 0);
    const TZeitraster& grid = *plan->Zeitraster[0];
    // Times are minutes since midnight: 8:05 is 485 and 9:40 is 580. The skipped period 2 keeps
    // its usual start 8:45, or 525, and period 3 keeps its usual end.
    EXPECT_EQ(grid.Slots[plan->slotAt(2, 1)].Beginn, 485);
    EXPECT_EQ(grid.Slots[plan->slotAt(2, 1)].Ende, 530);
    EXPECT_EQ(grid.Slots[plan->slotAt(2, 2)].Beginn, 525);
    EXPECT_EQ(grid.Slots[plan->slotAt(2, 3)].Beginn, 580);
    EXPECT_EQ(grid.Slots[plan->slotAt(2, 3)].Ende, plan->Stunden[3].Ende);

    const std::string text = FormatTimeGridDayTimes(*plan, 2, 0);
    EXPECT_EQ(text.substr(0, 34), "8:05-8:50|8:45-9:30|9:40-10:15|10:");
    // One differing time is enough for all ten periods to be listed, each closed by a bar.
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 10);
    EXPECT_EQ(FormatTimeGridDayTimes(*plan, 3, 0), "") << "another day keeps the period times";

    // Periods without slot are written "-", and a grid beyond the highest one is not touched.
    plan->Stundenart[2][4] = kStundenartUnbenutzt;
    // The slots must be numbered anew after a period is taken out of the week, before anything
    // asks for them again.
    RenumberSlots(*plan);
    EXPECT_NE(FormatTimeGridDayTimes(*plan, 2, 0).find("|-|"), std::string::npos);
    ApplyTimeGridDayTimes(*plan, "9:00-9:45|", 2, 3);
    EXPECT_EQ(plan->timeGrid(3), nullptr);
}

} // namespace
} // namespace korva
