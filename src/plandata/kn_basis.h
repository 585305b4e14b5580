#pragma once
// Small string, number, time and path helpers used throughout both programs.
// All texts are Windows-1252 byte strings.

#include <string>
#include <string_view>

namespace korva {

// a..z and the umlauts ä, ö, ü upper-cased; every other character (ß too) unchanged.
std::string UpperCaseGerman(std::string_view text);
char UpperCaseGermanChar(char c);

} // namespace korva
