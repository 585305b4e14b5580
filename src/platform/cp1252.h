#pragma once
// Windows-1252 text, as the plan and settings files hold it. Every one of the 256 byte values
// maps to one Unicode character and back, so any byte string survives a trip through the UI.

#include <string>
#include <string_view>

namespace platform::cp1252 {

char32_t toUnicode(unsigned char byte);

// The byte for a character, or -1 when Windows-1252 has none.
int fromUnicode(char32_t ch);

std::string toUtf8(std::string_view text);

// Characters Windows-1252 cannot hold become `replacement`; broken UTF-8 sequences too.
std::string fromUtf8(std::string_view utf8, char replacement = '?');

// The UTF-8 byte-order mark, which some editors put before the text.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
bool hasUtf8Bom(std::string_view bytes);
std::string_view stripUtf8Bom(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

} // namespace platform::cp1252
