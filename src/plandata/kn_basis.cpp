/*
 * Upper-cases single-byte German text; the string version works on a copy, character by character.
 */
#include "plandata/kn_basis.h"

namespace korva {

char UpperCaseGermanChar(char c)
{
    // Where char is signed, ä is negative, so without the cast no umlaut case would match.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    switch (b) {
    case 228: return static_cast<char>(196); // ä
    case 246: return static_cast<char>(214); // ö
    case 252: return static_cast<char>(220); // ü
    default: return c;
    }
}

std::string UpperCaseGerman(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = UpperCaseGermanChar(c);
    return out;
}

} // namespace korva
