/*
 * Checks small helpers for numbers, texts, week letters, clock times, dates and relative paths,
 * mostly through tables of inputs and expected results whose loops print the failing input. The
 * tests share no state and need no order; only the one with relative paths depends on its
 * surroundings, namely the current folder. German letters are written as single-byte hex escapes,
 * so the expected texts do not depend on the encoding of the source.
 */
#include "plandata/basic_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
using namespace std::chrono;

// The small umlauts E4, F6 and FC become C4, D6 and DC, one byte for one byte. Sharp s, DF, has no
// capital in this character set and stays, so the length does not change.
TEST(UpperCaseGerman, UpperCasesLettersAndUmlautsButNotSharpS)
{
    EXPECT_EQ(UpperCaseGerman("m\xFCller \xE4\xF6\xFC\xDF 5a"), "M\xDCLLER \xC4\xD6\xDC\xDF 5A");
    EXPECT_EQ(UpperCaseGerman(""), "");
}

TEST(Numbers, ClampTestsHighFirstAndMinMaxPick)
{
    EXPECT_EQ(ClampInt(5, 0, 10), 5);
    EXPECT_EQ(ClampInt(-3, 0, 10), 0);
    EXPECT_EQ(ClampInt(12, 0, 10), 10);
    // Testing the low bound first would turn this 5 into 10, so callers with crossed bounds depend
    // on the order.
    EXPECT_EQ(ClampInt(5, 10, 0), 0); // crossed bounds: high wins for a value above it
    EXPECT_EQ(IntMin(-2, 3), -2);
    EXPECT_EQ(IntMax(-2, 3), 3);
}

TEST(Numbers, IntegerConversionAcceptsOnlyWholeNumbers)
{
    // The 99 is the fallback passed in and marks a rejected text. A dollar sign starts a hex
    // number, which may use all 32 bits, so $FFFFFFFF gives -1, while the decimal 2147483648 is
    // out of range. A blank in front is accepted, one behind is not.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42", 42}, {"-7", -7}, {"+8", 8}, {" 5", 5}, {"$1F", 31}, {"$FFFFFFFF", -1},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", 99}, {"12a", 99}, {"", 99}, {"-", 99}, {"$", 99}, {"5 ", 99}, {"1.5", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInteger(c.text, 99), c.expected) << c.text;
}

TEST(Numbers, TextForms)
{
    EXPECT_EQ(IntToTextOrEmpty(0), "");
    EXPECT_EQ(IntToTextOrEmpty(-12), "-12");
    // The value counts thousandths, so 12500 splits into 12 and 500. The part after the comma
    // keeps three digits, which turns 45 into 0,045.
    EXPECT_EQ(FormatThousandths(12500), "12,500");
    EXPECT_EQ(FormatThousandths(45), "0,045");
    EXPECT_EQ(FormatThousandths(0), "0,000");
    EXPECT_EQ(FormatThousandths(-1500), "-1,500");
    EXPECT_EQ(BoolToText(true), "true");
    EXPECT_EQ(BoolToText(false), "false");
}

TEST(Texts, PadToWidthCutsOrFillsOnTheSideOfTheSign)
{
    // A positive width fills on the left, a negative one on the right. Cutting ignores the sign
    // and keeps the beginning, so abcdef gives abc for both 3 and -3.
    struct Case {
        const char* text;
        int32_t width;
        const char* expected;
    } cases[] = {
        {"abc", 5, "  abc"}, {"abc", -5, "abc  "}, {"abcdef", -3, "abc"}, {"abcdef", 3, "abc"},
        {"abc", 0, ""}, {"abc", 3, "abc"}, {"", 2, "  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadToWidth(c.text, c.width), c.expected) << c.text << " " << c.width;
}

TEST(Texts, BlanksAreOnlySpaces)
{
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    // A tab is no blank: it stops the trimming in front, and only the space at the end goes.
    EXPECT_EQ(TrimBlanks("\ta "), "\ta");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(RemoveBlanks(" a b\tc "), "ab\tc");
}

TEST(Texts, ReplaceAllTextMakesOnePassAndEnds)
{
    // The search goes on behind the inserted text. Replacing a by aa in aa therefore ends with
    // four letters instead of finding its own output for ever. An empty search text changes
    // nothing.
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aa", "a", "aa", "aaaa"}, // the replacement holds the searched text
        {"xaxa", "xa", "a", "aa"}, // a new occurrence made by the cut stays
        {"abc", "", "z", "abc"},
        {"abc", "abc", "", ""},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAllText(c.text, c.search, c.replacement), c.expected) << c.text;
}

TEST(Texts, NameSortKeySpellsOutSmallUmlautsAndDropsTitles)
{
    // Only small umlauts and sharp s are spelled out; capital umlauts stay. Titles are matched
    // with their case, so dr. Kurz keeps its dr. The literal for Strasse is split because the hex
    // escape would otherwise swallow the following e as another digit.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Dr. M\xFCller", "Mueller"},
        {"Frau von L\xF6we", "Loewe"},
        {"M\xDCLLER", "M\xDCLLER"},
        {"Herr Stra\xDF" "e", "Strasse"},
        {"Hr.Meier", "Meier"},
        {"DDr. r. X", "X"}, // a title that appears only once the first is gone goes too
        {"dr. Kurz", "dr. Kurz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeNameSortKey(c.name), c.expected) << c.name;
}

TEST(Texts, DelimitedFields)
{
    // Fields count from 1. A number of 0 or one past the end gives the same empty text as an empty
    // field, so the result alone cannot tell them apart.
    EXPECT_EQ(GetSemicolonField("a;\"b\";c", 2), "b");
    EXPECT_EQ(GetSemicolonField("a;\"b\";c", 4), "");
    EXPECT_EQ(GetSemicolonField("a;\"b\";c", 0), "");
    EXPECT_EQ(GetSemicolonField("a;;c", 2), "");
    EXPECT_EQ(GetSemicolonField("a;b;", 3), "");
    // With false as the third argument the quotes stay, whereas GetSemicolonField removes them.
    EXPECT_EQ(GetDelimitedField("x::\"y\"::z", 2, false, "::"), "\"y\"");
    EXPECT_EQ(GetDelimitedField("x::y::z", 3, false, "::"), "z");
    EXPECT_EQ(GetDelimitedField("xyz", 1, false, ""), "xyz");
}

TEST(Texts, WeekLettersAndTeacherFlagsRoundTrip)
{
    // Bit 0 is A and bit 15 is P, so 0x0005, bits 0 and 2, reads AC.
    EXPECT_EQ(FormatWeekLetters(0x0005), "AC");
    EXPECT_EQ(FormatWeekLetters(0x8000), "P");
    EXPECT_EQ(FormatWeekLetters(0), "");
    // Order and case do not matter, and characters outside A to P are skipped: c gives 4, a gives
    // 1 and p gives 0x8000, together 0x8005.
    EXPECT_EQ(ParseWeekLetters("ca p-Z"), 0x8005);
    for (uint32_t weeks : {0u, 1u, 0x1234u, 0xFFFFu})
        EXPECT_EQ(ParseWeekLetters(FormatWeekLetters(static_cast<uint16_t>(weeks))), weeks);

    // The bits 1, 2, 4 and 8 stand for D, P, S and R and are written in that order; higher bits
    // are ignored.
    EXPECT_EQ(FormatTeacherGroupFlags(1 | 4 | 8), "DSR");
    EXPECT_EQ(FormatTeacherGroupFlags(0xF0), "");
    EXPECT_EQ(ParseTeacherGroupFlags("rp"), 2 | 8);
    EXPECT_EQ(ParseTeacherGroupFlags("DPSR"), 15);
}

TEST(ClockTimes, FormatAndParse)
{
    EXPECT_EQ(FormatClockTime(480), "8:00");
    EXPECT_EQ(FormatClockTime(425), "7:05");
    EXPECT_EQ(FormatClockTime(0), "0:00");
    EXPECT_EQ(FormatClockTime(1439), "23:59");

    // Parsing is lenient: an unreadable or missing part counts as 0, and minutes may exceed 59. Of
    // 1599 only the first three digits are read, giving 480 + 159 = 639.
    struct Case {
        const char* text;
        int32_t minutes;
    } cases[] = {
        {"7:5", 425}, {"8", 480}, {":30", 30}, {"08:15", 495}, {"x:15", 15}, {"8:xx", 480},
        {"8:1599", 480 + 159}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseClockTime(c.text), c.minutes) << c.text;
}

TEST(ClockTimes, ValidTimesAreHoursAndTwoDigitMinutes)
{
    for (const char* ok : {"8:00", "08:00", "0:00", "23:59", "7:05"})
        EXPECT_TRUE(IsValidClockTime(ok)) << ok;
    // The check is stricter than the parser: 8:5 and :30 can be parsed but are not valid here.
    for (const char* bad : {"24:00", "8:60", "8:5", "800", "", ":30", "123:00", "8:00 ", "a:00", "-1:00"})
        EXPECT_FALSE(IsValidClockTime(bad)) << bad;
}

TEST(Dates, ShortForms)
{
    EXPECT_EQ(FormatDayMonth(2024y / 3 / 5), "5.3.");
    EXPECT_EQ(FormatDayMonth(2024y / 12 / 24), "24.12.");
    // Day and month carry no leading zero, but the year keeps two digits, so 2009 ends in 09.
    EXPECT_EQ(FormatShortDate(2024y / 3 / 5), "5.3.24");
    EXPECT_EQ(FormatShortDate(2009y / 11 / 30), "30.11.09");
}

TEST(RelativePath, DrivePathsCompareWithoutRegardToCase)
{
    // Whatever follows the last backslash of the base counts as a file name, so C:\Schule without
    // a final one means the folder C:\. Dots are resolved before comparing, and umlauts match
    // regardless of case too. Without a common drive the full path comes back.
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"C:\\Schule\\2024\\plan.bal", "c:\\SCHULE\\", "2024\\plan.bal"},
        {"c:\\schule\\2024\\plan.bal", "C:\\Schule\\", "2024\\plan.bal"},
        {"C:\\Schule\\plan.bal", "C:\\Schule\\", "plan.bal"},
        {"C:\\Daten\\plan.bal", "C:\\Schule\\Korva\\", "..\\..\\Daten\\plan.bal"},
        {"C:\\Schule\\plan.bal", "C:\\Schule", "Schule\\plan.bal"}, // base without final "\"
        {"D:\\Schule\\plan.bal", "C:\\Schule\\", "D:\\Schule\\plan.bal"},
        {"C:\\Schule\\.\\a\\..\\plan.bal", "C:\\Schule\\", "plan.bal"},
        {"C:\\\xC4mter\\x.bal", "C:\\\xE4mter\\", "x.bal"},
        {"C:\\Schule\\plan.bal", "/home/schule/", "C:\\Schule\\plan.bal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRelativePath(c.path, c.base), c.expected) << c.path << " from " << c.base;
}

TEST(RelativePath, PosixPathsUseSlashesAndExactCase)
{
    // Here home/Schule and home/schule are different folders, so the result climbs one level and
    // names the folder again.
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/home/schule/2024/plan.bal", "/home/schule/", "2024/plan.bal"},
        {"/home/daten/plan.bal", "/home/schule/korva/", "../../daten/plan.bal"},
        {"/home/Schule/plan.bal", "/home/schule/", "../Schule/plan.bal"},
        {"/home/schule/./a/../plan.bal", "/home/schule/", "plan.bal"},
        {"/plan.bal", "/", "plan.bal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRelativePath(c.path, c.base), c.expected) << c.path << " from " << c.base;
}

TEST(RelativePath, RelativeInputIsExpandedAgainstTheCurrentFolder)
{
    const std::string cwd = std::filesystem::current_path().string();
    // The slash added to the current folder makes its last part a folder instead of a file name.
    EXPECT_EQ(MakeRelativePath("sub/plan.bal", cwd + "/"), "sub/plan.bal");
    EXPECT_EQ(MakeRelativePath("plan.bal", "C:\\Schule\\"), cwd + "/plan.bal");
}

// The week number holds over the whole range of dates the day numbers reach: the first day
// (31.12.1899, day 1) and the last (31.12.9999) have their weeks; outside it there is none.
TEST(Dates, TheWeekNumberAtBothEndsOfTheDateRange)
{
    // Day 0 is 30.12.1899, so 31.12.1899 gets 1 and 1.1.1900 gets 2.
    const auto dayNumber = [](int y, unsigned m, unsigned d) {
        return static_cast<std::int32_t>((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1899} / December / 30}).count());
    };
    struct Case {
        std::int32_t date;
        int week;
    };
    // A week belongs to the year of its Thursday. The one starting on Monday 27.12.9999 has its
    // Thursday on 30.12. and is therefore still week 52. The result 0 is no week number and marks
    // a date outside the range.
    const Case cases[] = {
        {dayNumber(1899, 12, 31), 52}, // day 1, a Sunday
        {dayNumber(1900, 1, 1), 1},
        {dayNumber(9999, 12, 27), 52}, // the last Monday
        {dayNumber(9999, 12, 31), 52}, // the last day, a Friday
        {0, 0},
        {dayNumber(9999, 12, 31) + 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetWeekNumber(c.date), c.week) << c.date;
}
