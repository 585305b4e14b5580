/*
 * Checks the rules behind the time setting page: how a chosen option turns one TimeSetting into
 * the next, how a setting is shown, and how a unit's double-period parameters follow the wish for
 * one day. A setting pairs a flag word with a value read according to the flag: a day mask with
 * 0x100, a period mask with 0x80, a filter number with 0x400. The choosing functions return a new
 * setting, while AdjustUnitForSameDay changes the unit in the plan itself.
 */
#include "distribution_fixture.h"

#include "distribution/time_setting_page_logic.h"

#include "plandata/time_setting_texts.h"

#include <string>
#include <vector>

namespace distribution_testing {
namespace {

using TimeSettingPageTest = DistributionTest;

// How the options of the page change a setting.
TEST_F(TimeSettingPageTest, OptionsChangeFlagsAndValue)
{
    struct Case {
        const char* name;
        TimeSetting before;
        TimeSetting after;
    };
    const TimeSetting edge{0x20, 0};
    const TimeSetting days{0x100, 0b101};
    // The calls run while the table is built, so after already holds the result. Taking 0x4 from
    // 0x105 leaves 0x101 and the day mask 0b101; an edge period or a filter pushes the other bits
    // out.
    const std::vector<Case> cases = {
        {"morning over an edge period", edge, TickTimeSettingBit(edge, 0x1, true)},
        {"morning over certain days", days, TickTimeSettingBit(days, 0x1, true)},
        {"afternoon off again", {0x105, 0b101}, TickTimeSettingBit({0x105, 0b101}, 0x4, false)},
        {"certain days keep the combinable bits", {0x3, 0}, ChooseCertainDays({0x3, 0}, 0b10)},
        {"an edge period drops everything", {0x103, 9}, ChooseEdgePeriod(false)},
        {"edge period at noon", {}, ChooseEdgePeriod(true)},
        {"a filter", {0x1, 0}, ChooseTimeFilter({0x1, 0}, 4)},
        {"no filter chosen", {0x1, 0}, ChooseTimeFilter({0x1, 0}, 0)},
    };
    // Matched to cases by position, so a new case needs its result at the same index.
    const std::vector<TimeSetting> expected = {{0x1, 0},     {0x101, 0b101}, {0x101, 0b101}, {0x103, 0b10},
                                               {0x20, 0},    {0x40, 0},      {0x400, 4},     {0x1, 0}};
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].after, expected[i]) << cases[i].name;
}

TEST_F(TimeSettingPageTest, ChoosingEveryPeriodIsStoredWithAHint)
{
    std::string message;
    EXPECT_EQ(ChooseCertainPeriods(plan(), 0b11, message), (TimeSetting{0x80, 0b11}));
    EXPECT_EQ(message, "");
    // One bit per period, the lowest for the first: six periods a day would give 0x3F.
    const std::uint16_t all = static_cast<std::uint16_t>((1u << plan().StundenProTag) - 1);
    EXPECT_EQ(ChooseCertainPeriods(plan(), all, message), (TimeSetting{0x80, all}));
    EXPECT_EQ(message, "Die ausgew\xE4hlte Zeitvorgabe stellt keine\rEinschr\xE4nkung dar.\r\r"
                       "Es sollte besser die Option KEINE VORGABE\rgew\xE4hlt werden!");
}

TEST_F(TimeSettingPageTest, ThePageShowsOptionsAndDetails)
{
    // Tage counts from 1 while the mask starts at bit 0, so 0b101 means days 1 and 3.
    const std::string mo = plan().Tage[1].Name.str();
    const std::string mi = plan().Tage[3].Name.str();
    TimeSettingView v = ShowTimeSetting(plan(), {0, 0});
    EXPECT_TRUE(v.none);
    v = ShowTimeSetting(plan(), {0x109, 0b101});
    EXPECT_TRUE(v.morning && v.sameDay && !v.afternoon && !v.none);
    EXPECT_EQ(v.exclusive, 0x100);
    EXPECT_EQ(v.detail, "M\xF6gl.Tage: " + mo + " " + mi);
    EXPECT_EQ(v.text, FormatTimeSetting(plan(), 0x109, 0b101));
    v = ShowTimeSetting(plan(), {0x80, 0b110});
    EXPECT_EQ(v.exclusive, 0x80);
    EXPECT_EQ(v.detail, "M\xF6gl.Stunden: 2 3");
    v = ShowTimeSetting(plan(), {0x400, 3});
    EXPECT_EQ(v.exclusive, 0) << "a filter the plan does not have";
}

TEST_F(TimeSettingPageTest, AllOnOneDayAdjustsTheDoubleParametersOfAUnit)
{
    // The unit has 3 weekly hours. Held on one day they make one double period and one single one,
    // hence 3 per day and exactly one double; flag 0x02 gives way to 0x08.
    unit(1).Setzflags = 0x02;
    EXPECT_EQ(AdjustUnitForSameDay(plan(), 1, true), "Die Doppelstundenparameter wurden entsprechend angepasst!");
    EXPECT_EQ(unit(1).MaxProTag, 3);
    EXPECT_EQ(unit(1).MinDoppelstunden, 1);
    EXPECT_EQ(unit(1).MaxDoppelstunden, 1);
    EXPECT_EQ(unit(1).Setzflags, 0x08);
    EXPECT_EQ(AdjustUnitForSameDay(plan(), 1, false), "Passen Sie die Doppelstundenparamter richtig an!");
    unit(2).Wochenstunden = 1;
    const TEinheit before = unit(2);
    EXPECT_EQ(AdjustUnitForSameDay(plan(), 2, true), "");
    EXPECT_EQ(unit(2), before) << "a unit of one hour keeps its parameters";
}

} // namespace
} // namespace distribution_testing
