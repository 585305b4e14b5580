/*
 * Checks that scrambled texts read back unchanged, that the stored form keeps to its letters and
 * lengths, and that damaged forms give an empty text. Reading needs the same key number and mode
 * as writing; mode 0 also depends on the installation key text, which is shared state, while mode
 * 1 does not. The last test covers the checksum line added to a text.
 */
#include "plandata/scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace korva;

namespace {

bool onlyStoredLetters(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'q'; });
}

} // namespace

TEST(Scrambler, EveryByteAtEveryPositionComesBackUnderEveryKey)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    for (int mode : {0, 1}) {
        for (int32_t keyNumber : {0, 1, -1, 123456}) {
            // Steps of 17 rotate the 256 byte values through 16 starting points, the zero byte
            // included. Cutting to 255 gives the longest text the form holds.
            for (size_t shift = 0; shift < 256; shift += 17) {
                std::string text = all.substr(shift) + all.substr(0, shift);
                text.resize(255);
                const std::string stored = ScrambleText(keyNumber, mode, text);
                EXPECT_TRUE(onlyStoredLetters(stored));
                EXPECT_EQ(UnscrambleText(keyNumber, mode, stored), text) << mode << " " << keyNumber;
            }
        }
    }
}

TEST(Scrambler, StoredLengthDependsOnTheTextLength)
{
    struct Case {
        size_t length;
        size_t minLetters;
        size_t maxLetters;
    } cases[] = {{0, 6, 84}, {1, 8, 84}, {39, 82, 84}, {40, 84, 84}, {50, 104, 104}, {255, 514, 514}};
    // From 40 characters on the length is fixed at 2 * (length + 2): 40 gives 84 and 255 gives
    // 514. Shorter texts vary up to 84, which is why each is scrambled 50 times.
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        for (int round = 0; round < 50; ++round) {
            const std::string stored = ScrambleText(0, 1, text);
            EXPECT_GE(stored.size(), c.minLetters) << c.length;
            EXPECT_LE(stored.size(), c.maxLetters) << c.length;
            EXPECT_EQ(UnscrambleText(0, 1, stored), text);
        }
    }
}

TEST(Scrambler, SameTextScramblesDifferentlyEachTime)
{
    std::set<std::string> seen;
    for (int round = 0; round < 20; ++round) {
        const std::string stored = ScrambleText(0, 0, "Bemerkung");
        EXPECT_EQ(UnscrambleText(0, 0, stored), "Bemerkung");
        seen.insert(stored);
    }
    // Chance repeats are allowed; one difference is enough. Stored forms can therefore not be
    // compared to find out whether two texts are equal.
    EXPECT_GT(seen.size(), 1u);
}

TEST(Scrambler, TheFixedKeyDoesNotDependOnTheInstallation)
{
    const std::string plan = ScrambleText(0, 1, "Sch\xFC" "lername");
    const std::string local = ScrambleText(0, 0, "Sch\xFC" "lername");
    SetInstallationKeyText("andere Schule");
    EXPECT_EQ(UnscrambleText(0, 1, plan), "Sch\xFC" "lername");
    EXPECT_NE(UnscrambleText(0, 0, local), "Sch\xFC" "lername");
    // The mode 0 text becomes readable again only under the key text it was written with.
    SetInstallationKeyText("korva2 Arbeitsplatz");
    EXPECT_EQ(UnscrambleText(0, 0, local), "Sch\xFC" "lername");
}

TEST(Scrambler, InvalidStoredFormsGiveAnEmptyText)
{
    const std::string good = ScrambleText(0, 1, "abc");
    // An empty text also reads back as empty, so the result alone does not tell it from a damaged
    // form.
    std::string zeroLength = ScrambleText(0, 1, "");
    const char* bad[] = {"", "a", "abc", "aaaaa", "zzzz", "qbqbqb", "AAAAAA", "a a a "};
    for (const char* s : bad)
        EXPECT_EQ(UnscrambleText(0, 1, s), "") << s;
    EXPECT_EQ(UnscrambleText(0, 1, good.substr(0, good.size() - 1)), "");
    EXPECT_EQ(UnscrambleText(0, 1, good.substr(0, 8)), ""); // length value beyond the values left
    EXPECT_EQ(UnscrambleText(0, 1, zeroLength), "");
}

TEST(Scrambler, OverlongTextsAreCutToWhatTheFormHolds)
{
    const std::string text(300, 'y');
    const std::string stored = ScrambleText(0, 1, text);
    EXPECT_TRUE(onlyStoredLetters(stored));
    EXPECT_EQ(UnscrambleText(0, 1, stored), text.substr(0, 255));
}

TEST(Scrambler, ChecksumLineSkipsLineBreaks)
{
    // Line breaks stay in the text but do not enter the sum, so both texts get the same number.
    std::string a = "ab\r\nc";
    std::string b = "abc";
    AppendChecksumLine(a);
    AppendChecksumLine(b);
    // h = ((97 * 2 + 98) * 2 + 99) = 683
    EXPECT_EQ(a, "ab\r\nc;HSH;683;\r\n");
    EXPECT_EQ(b, "abc;HSH;683;\r\n");

    // With a doubling at each of 1000 bytes the sum would outgrow any integer type, so it has to
    // be kept below the modulus.
    std::string big(1000, '\xFF');
    AppendChecksumLine(big);
    const std::string tail = big.substr(1000);
    // Five characters, ";HSH;", come before the number, and stoll stops at the semicolon after it.
    const long long h = std::stoll(tail.substr(5));
    EXPECT_GE(h, 0);
    EXPECT_LT(h, static_cast<long long>(kChecksumModulus));
}
