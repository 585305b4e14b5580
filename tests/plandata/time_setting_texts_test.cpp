/*
 * Checks the short and the long text of a time setting, given as a flag word and a value, against
 * a table. The expected slot labels and day names are read from the plan, so the table does not
 * depend on their wording.
 */
#include "coupled_plan_fixture.h"

#include "plandata/auswahlmenge.h"
#include "plandata/time_setting_texts.h"
#include "plandata/week_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace korva;

// On the default week (Montag..Freitag, periods named 1..10) with time filter 1 holding the
// slots Monday 1 and Tuesday 2.
TEST(TimeSettingTexts, ShortAndLongFormOfEveryFlag)
{
    testing_support::CoupledPlan f;
    tdaten2& plan = f.plan();
    plan.ZeitfilterZahl = 1;
    IncludeSetMember(f.slot(1, 1), plan.Zeitfilter[1]);
    IncludeSetMember(f.slot(2, 2), plan.Zeitfilter[1]);
    const std::string mo1 = FormatSlotShortLabel(plan, f.slot(1, 1));
    const std::string di2 = FormatSlotShortLabel(plan, f.slot(2, 2));
    const std::string mo = plan.Tage[1].Name.str();
    const std::string mi = plan.Tage[3].Name.str();
    ASSERT_FALSE(mo.empty());

    struct Case {
        std::uint16_t flags;
        // Read according to the flags: a bit mask from bit 0 for periods and days (0b101 is days 1
        // and 3), a slot number for 0x200, a filter number for 0x400.
        std::uint16_t value;
        std::string brief;
        std::string full;
    };
    // An exclusive flag is accepted on its own: 0x60 sets two and gives no text. Filter 5 exceeds
    // ZeitfilterZahl, so its short form still shows the number while the long one is empty.
    const std::vector<Case> cases = {
        {0, 7, "", ""},
        {0x8, 0, "=", "Alle am gleichen Tag"},
        {0x1, 0, "V", " Vormittag"},
        {0x5, 0, "VN", " Vormittag Nachmittag"},
        {0xF, 0, "=VMN", "Alle am gleichen Tag Vormittag Mittag Nachmittag"},
        {0x101, 0b101, "VTg", " Vormittag " + mo + " " + mi},
        // With one of the combinable flags the exclusive kinds are left out of the texts.
        {0x21, 0, "V", " Vormittag"},
        {0x20, 0, "Rand", "Randstunde"},
        {0x40, 0, "RandM", "Randstunde mittags"},
        {0x80, 0b11, "Std", "Stundenvorgabe:  1 2"},
        {0x100, 0b100, "Tg", "Bestimmte Tage: " + mi},
        {0x200, static_cast<std::uint16_t>(f.slot(2, 2)), di2, "Feste Stunde: " + di2},
        {0x200, 0, "", "Feste Stunde: "},
        {0x400, 1, "Fil1", "Filter Nr. 1 " + mo1 + " " + di2},
        {0x400, 5, "Fil5", ""},
        {0x60, 0, "", ""},
        {0x10, 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimeSettingShort(plan, c.flags, c.value), c.brief) << std::hex << c.flags;
        EXPECT_EQ(FormatTimeSetting(plan, c.flags, c.value), c.full) << std::hex << c.flags;
    }
}

} // namespace
