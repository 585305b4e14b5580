/*
 * Checks the program version as a number, as text and in the header line of plan files, and the
 * German form of a file date.
 */
#include "plannerui/program_version.h"

#include "planfile/plan_text_format.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>

using namespace korva;

TEST(ProgramVersion, NumberAndTextOfTheFourParts)
{
    struct Case {
        ProgramFileVersion version;
        std::uint16_t number;
        const char* text;
    };
    // The number is the first part * 1000 + the second * 10 + the third: 2, 13, 0 gives 2000 + 130
    // + 0 = 2130. The fourth part has no effect.
    const Case cases[] = {
        {{2, 0, 17, 5}, 2017, "2.0.17"},
        {{2, 13, 0, 0}, 2130, "2.13.0"},
        {{1, 2, 3, 99}, 1023, "1.2.3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionNumberOf(c.version), c.number) << c.text;
        EXPECT_EQ(VersionTextOf(c.version), c.text);
    }
}

TEST(ProgramVersion, TheProgramCarriesTheProjectVersion)
{
    ProgramFileVersion version;
    ASSERT_TRUE(GetProgramFileVersion(version));
    EXPECT_EQ(ProgramVersionText(), VersionTextOf(version));
    EXPECT_EQ(ProgramVersionNumber(), VersionNumberOf(version));
    EXPECT_EQ(ProgramFileDateText().size(), 10u); // dd.mm.yyyy of the test program itself
    // The plan file header carries the program's version divided by 10.
    EXPECT_EQ(PlanFileVersionNumber(), ProgramVersionNumber() / 10);
    EXPECT_EQ(PlanFileHeaderLine().substr(kPlanFileHeader.size()),
              std::to_string(ProgramVersionNumber() / 10) + std::string(kPlanFileHeaderEnd));
}

TEST(ProgramVersion, FileDateInGermanShortFormat)
{
    testing_support::TempDir dir;
    const auto file = dir / "korva2";
    testing_support::writeFile(file, "x");
    std::tm local{};
    local.tm_year = 2024 - 1900;
    // Months count from 0, so 2 is March, the 03 of the expected text.
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    // A value of -1 lets mktime work out whether summer time applies on that day.
    local.tm_isdst = -1;
    const timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);

    EXPECT_EQ(FileDateText(file), "05.03.2024");
    EXPECT_EQ(FileDateText(dir / "missing"), "");
}
