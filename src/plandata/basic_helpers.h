#pragma once
// Small string, number, time and path helpers used throughout both programs.
// All texts are Windows-1252 byte strings.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

// --- numbers ---
int32_t IntMin(int32_t a, int32_t b);
int32_t IntMax(int32_t a, int32_t b);
// high when value > high (tested first), else low when value < low, else value.
int32_t ClampInt(int32_t value, int32_t low, int32_t high);

// The standard integer conversion: leading blanks, optional sign, decimal digits or "$" and
// hexadecimal digits; nothing may follow. Out of the 32-bit range counts as no number.
std::optional<int32_t> TryParseInteger(std::string_view text);
int32_t ParseInteger(std::string_view text, int32_t fallback);

// "" for 0, else the decimal text.
std::string IntToTextOrEmpty(int32_t value);
// A value counted in thousandths: 12500 -> "12,500", 45 -> "0,045".
std::string FormatThousandths(int32_t thousandths);
// "true" or "false".
std::string BoolToText(bool value);

// --- texts ---
// a..z and the umlauts ä, ö, ü upper-cased; every other character (ß too) unchanged.
std::string UpperCaseGerman(std::string_view text);
char UpperCaseGermanChar(char c);

// Cut to abs(width) characters, or filled with blanks up to it: on the left for width > 0,
// on the right for width < 0; "" for width 0.
std::string PadToWidth(std::string_view text, int32_t width);
// Leading and trailing spaces removed (only the space character).
std::string TrimBlanks(std::string_view text);
// Every space removed.
std::string RemoveBlanks(std::string_view text);
// Every occurrence replaced in one pass from left to right; replaced text is not searched
// again, so a replacement that contains the searched text is fine. An empty search changes nothing.
std::string ReplaceAllText(std::string_view text, std::string_view search, std::string_view replacement);

// Key for sorting and matching person names: small umlauts and ß spelled out, titles and
// forms of address ("Dr. ", "von ", "Fr.", "Hr.", "Frau ", "Herr ") removed. Case-sensitive.
std::string MakeNameSortKey(std::string_view name);

// The n-th field (1-based) of the text split at `separator`; "" when there are fewer fields.
// With `removeQuotes` every double quote is taken out of the field.
std::string GetDelimitedField(std::string_view text, int n, bool removeQuotes, std::string_view separator);
// Field n at ";" with the quotes removed.
std::string GetSemicolonField(std::string_view text, int n);

// Week types: bit 0 = "A" ... bit 15 = "P".
std::string FormatWeekLetters(uint16_t weeks);
uint16_t ParseWeekLetters(std::string_view text); // letters in any case, others ignored

// Teacher functions (TLehrer.Funktion): 1 "D", 2 "P", 4 "S", 8 "R".
std::string FormatTeacherGroupFlags(uint16_t funktion);
uint16_t ParseTeacherGroupFlags(std::string_view text); // any case

// --- clock times and dates ---
// Minutes after midnight as "h:mm" (480 -> "8:00").
std::string FormatClockTime(int32_t minutes);
// "h:mm" -> minutes; a text without ":" counts as hours; a part that is no number counts 0.
int32_t ParseClockTime(std::string_view text);
// True for "h:mm" or "hh:mm" with hours 0-23 and minutes 0-59.
bool IsValidClockTime(std::string_view text);

// "d.m." without leading zeros.
std::string FormatDayMonth(const std::chrono::year_month_day& date);
// "d.m.yy".
std::string FormatShortDate(const std::chrono::year_month_day& date);
// The week of a day number (whole days from 30.12.1899): the week holding 4 January is week 1,
// counted on from its Monday; the days before it in January give 0, as does a day number
// outside 31.12.1899 .. 31.12.9999.
int GetWeekNumber(int32_t date);

// --- paths ---
// `path` relative to the folder `base` when both lie on the same drive ("C:\..."; compared
// without regard to case) or both are POSIX paths ("/..."; compared exactly); otherwise the
// expanded path. One "..\" (or "../") for each folder of the base left over; the base must
// end with its separator for its last folder to count. Relative inputs are expanded against
// the current folder.
std::string MakeRelativePath(std::string_view path, std::string_view base);

} // namespace korva
