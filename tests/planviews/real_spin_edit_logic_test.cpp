/*
 * Checks the number logic behind a spin field without creating a widget: reading German text,
 * stepping, limiting, formatting and filtering keys. A RealSpinValue is filled in the order
 * minimum, maximum, increment, decimals, maximum length, editor flag. Typed text goes through
 * Read, Step and Format in turn, while ParseGermanReal is tested alone for what it accepts.
 */
#include "planviews/real_spin_edit_logic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace korva;

TEST(RealSpinValue, StepsRoundToTheIncrementFirst)
{
    struct Case {
        double min, max, increment;
        int decimals;
        std::string text;
        std::string up, down;
    } cases[] = {
        {0, 10, 0.5, 1, "2,3", "3,0", "2,0"},
        {0, 10, 0.5, 1, "2,25", "2,5", "1,5"}, // 4.5 rounds to the even 4
        {1, 10, 1, 1, "abc", "2,0", "1,0"},
        {0, 10, 0, 1, "2,3", "2,3", "2,3"},
        {0, 0, 1, 1, "5", "0,0", "0,0"},
        {0, 10, 0.5, 1, "10", "10,0", "9,5"},
        {-5, 5, 0.25, 2, "-1,1", "-0,75", "-1,25"},
        {0, 1e20, 1, -1, "7", "8", "6"},
    };
    // "2,3" with increment 0.5 is 4.6 steps, rounded to 5; one up gives 6 steps or "3,0", one down
    // 4 steps or "2,0". The unreadable "abc" acts like the minimum 1, so stepping down stays
    // there.
    for (const Case& c : cases) {
        RealSpinValue v{c.min, c.max, c.increment, c.decimals, 0, true};
        EXPECT_EQ(v.Format(v.Step(v.Read(c.text), true)), c.up) << c.text;
        EXPECT_EQ(v.Format(v.Step(v.Read(c.text), false)), c.down) << c.text;
    }
}

TEST(RealSpinValue, ValuesAreLimitedThenFormatted)
{
    struct Case {
        double min, max;
        int decimals, maxLength;
        double value;
        std::string text;
    } cases[] = {
        {0, 0, 1, 0, 3.7, "0,0"},
        {0, 10, 1, 0, -2, "0,0"},
        {0, 10, 2, 0, 12, "10,00"},
        {0, 10, 0, 0, 2.5, "2"},
        {0, 100, -1, 0, 2.5, "2,5"},
        {0, 1e30, -1, 0, 1e20, "1E20"},
        {0, 1e30, 2, 0, 123456789012.0, "1,23456789E+11"},
        {0, 10, 3, 3, 1.23456, "1,230"},
        {5, 1, 1, 0, 3, "5,0"}, // the lower bound is tested first
    };
    // With three decimals and length 3, 1.23456 is first cut to the digits 1,23 and then padded to
    // "1,230".
    for (const Case& c : cases) {
        RealSpinValue v{c.min, c.max, 1, c.decimals, c.maxLength, true};
        EXPECT_EQ(v.Format(c.value), c.text) << c.value;
    }
}

TEST(RealSpinValue, ReadingTakesGermanNumbersOnly)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    } cases[] = {{"2,5", 2.5}, {" -3 ", -3.0}, {"+1,5e2", 150.0}, {"1E-2", 0.01}, {",5", 0.5},
                 {"2.5", std::nullopt}, {"1e", std::nullopt}, {"", std::nullopt}, {"1,2,3", std::nullopt},
                 {"e5", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseGermanReal(c.text), c.value) << c.text;
}

TEST(RealSpinValue, KeysThatCanBeTyped)
{
    RealSpinValue v;
    struct Case {
        char key;
        bool editor, editorOff;
    } cases[] = {{'5', true, false}, {',', true, false}, {'E', true, false}, {'-', true, false},
                 {'x', false, false}, {'.', false, false}, {'\r', false, false}, {'\b', true, false},
                 {'\x03', true, true}};
    // Switching the editor off also refuses digits and backspace; of these keys only '\x03' still
    // passes.
    for (const Case& c : cases) {
        v.EditorEnabled = true;
        EXPECT_EQ(v.IsValidChar(c.key), c.editor) << int(c.key);
        v.EditorEnabled = false;
        EXPECT_EQ(v.IsValidChar(c.key), c.editorOff) << int(c.key);
    }
}
