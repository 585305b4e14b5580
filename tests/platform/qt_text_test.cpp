/*
 * Checks the conversions between Windows-1252 bytes, UTF-8, code points and QString. Round trips
 * cover every byte, and fixed pairs catch two errors that would cancel out in a round trip. Input
 * without a Windows-1252 byte must turn into "?".
 */
#include "platform/cp1252.h"
#include "platform/qt_text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp1252, EveryByteSurvivesTheTripThroughUtf8AndQString)
{
    std::string all;
    // The counter is an int because an unsigned char never reaches 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(cp1252::fromUtf8(cp1252::toUtf8(all)), all);
    EXPECT_EQ(fromQString(toQString(all)), all);
    EXPECT_EQ(toQString(all).size(), 256);
}

TEST(Cp1252, MapsTheSpecialCharacters)
{
    struct Case {
        unsigned char byte;
        char32_t unicode;
    };
    // Windows-1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D; mapping them to the
    // same number keeps the round trip lossless.
    const Case cases[] = {
        {0x80, 0x20AC}, {0x84, 0x201E}, {0x93, 0x201C}, {0x9F, 0x0178}, {0xE4, 0x00E4},
        {0xDF, 0x00DF}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x9D, 0x009D}, {0x41, 0x0041},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252::toUnicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(cp1252::fromUnicode(c.unicode), c.byte) << int(c.byte);
    }
    EXPECT_EQ(cp1252::toUtf8("M\xFC" "ller \x80"), "M\xC3\xBCller \xE2\x82\xAC");
}

TEST(Cp1252, UnmappableAndBrokenUtf8BecomeTheReplacement)
{
    EXPECT_EQ(cp1252::fromUtf8("a\xE4\xB8\xAD" "b"), "a?b");       // CJK character
    EXPECT_EQ(cp1252::fromUtf8("a\xC3"), "a?");                     // cut sequence
    EXPECT_EQ(cp1252::fromUtf8("\xFF\xC3\xA4"), "?\xE4");           // stray byte, then ä
    EXPECT_EQ(cp1252::fromUtf8("\xF0\x9F\x98\x80x"), "?x");         // emoji
    EXPECT_EQ(fromQString(QString::fromUtf8("\xE4\xB8\xAD")), "?");
}
