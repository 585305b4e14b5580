#include "exchange_admin/exchange_encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace korva::exchange;

TEST(ExchangeIdentifiers, ControlCharactersAreFoundAndNamed)
{
    using namespace std::string_literals;
    struct Case {
        std::string identifier;
        std::size_t at;
        std::string problem;
    };
    const Case cases[] = {
        {"M\xFCl", std::string::npos, ""},
        {"", std::string::npos, ""},
        {"A B~", std::string::npos, ""},
        {"AB\0"s, 2, "K\xFCrzel \"AB?\" enth\xE4lt an Stelle 3 ein Steuerzeichen (Code 0)"},
        {"\tX", 0, "K\xFCrzel \"?X\" enth\xE4lt an Stelle 1 ein Steuerzeichen (Code 9)"},
        {"X\r\n", 1, "K\xFCrzel \"X??\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 13)"},
        {"Ma\x7F", 2, "K\xFCrzel \"Ma?\" enth\xE4lt an Stelle 3 ein Steuerzeichen (Code 127)"},
        {"\x1F", 0, "K\xFCrzel \"?\" enth\xE4lt an Stelle 1 ein Steuerzeichen (Code 31)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(FindControlCharacter(c.identifier), c.at);
        EXPECT_EQ(ControlCharacterProblem(c.identifier), c.problem);
    }
    // Windows-1252 letters above 127 are no control characters, whatever their code.
    for (int b = 0x80; b <= 0xFF; ++b)
        EXPECT_FALSE(IsControlCharacter(static_cast<char>(b))) << b;
    EXPECT_EQ(ControlCharacterProblem("L\0"s, "Lehrerk\xFCrzel"),
              "Lehrerk\xFCrzel \"L?\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 0)");
}
