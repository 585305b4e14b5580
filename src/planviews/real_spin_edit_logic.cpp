/*
 * Turns the text of a number field into a double and back, and steps the value. ParseGermanReal
 * rebuilds the text in C notation for std::from_chars; formatting goes the other way, with
 * std::to_chars first and the program's decimal separator put in last. Read and Step return
 * numbers that may lie outside the limits; Format applies Limit itself.
 */
#include "planviews/real_spin_edit_logic.h"

#include "plandata/format_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace korva {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "1.5e+20" in C notation to "1,5E+20" in the program's.
std::string germanNotation(std::string text)
{
    for (char& c : text) {
        if (c == '.')
            c = programState().Formats.DecimalSeparator;
        else if (c == 'e')
            c = 'E';
    }
    return text;
}

// Looks for "." and "e", so it has to run before germanNotation: "1.500e+20" gives "1.5e+20",
// "2.000e+15" gives "2e+15". Without a point nothing is cut, or "100" would shrink to "1".
std::string trimMantissaZeros(std::string text)
{
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const std::string exponent = e == std::string::npos ? std::string() : text.substr(e);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    return mantissa + exponent;
}

// Locale-free conversions: the C library would follow the machine's number format.
std::string toChars(double value, std::chars_format format, int precision)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

std::string generalForm(double value)
{
    std::string text = toChars(value, std::chars_format::general, 15);
    // The exponent without "+" and leading zeros: "1E20", "1,5E-7".
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        std::string exponent = text.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
            exponent.erase(0, 1);
        // For an exponent of zeros alone find_first_not_of gives npos; the minimum with size - 1
        // then keeps one digit.
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = text.substr(0, e) + "e" + (negative ? "-" : "") + exponent;
    }
    return germanNotation(text);
}

} // namespace

std::optional<double> ParseGermanReal(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string c;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        c += text[i++];
    // Counts the digits on both sides of the separator, so "1," and ",5" are numbers while "-" or
    // a lone separator is not.
    int digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        c += text[i++];
        ++digits;
    }
    if (i < text.size() && text[i] == programState().Formats.DecimalSeparator) {
        c += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            c += text[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        c += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            c += text[i++];
        int exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            c += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    // std::from_chars accepts a leading "-" but no "+". c is not empty here, as at least one digit
    // was read.
    const char* begin = c.data() + (c[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, c.data() + c.size(), value);
    // A number too large for a double, such as "1E400", ends here as nullopt.
    if (error != std::errc() || end != c.data() + c.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double RealSpinValue::Read(std::string_view text) const
{
    return ParseGermanReal(text).value_or(MinValue);
}

double RealSpinValue::Limit(double value) const
{
    if (value < MinValue)
        return MinValue;
    if (value > MaxValue)
        return MaxValue;
    return value;
}

std::string RealSpinValue::Format(double value) const
{
    value = Limit(value);
    if (Dezimalen < 0)
        return generalForm(value);
    const int precision = std::clamp(MaxLength < 1 ? 10 : MaxLength, 1, 18);
    // Rounds to the significant digits first and to the decimals afterwards. With precision 10 and
    // two decimals, 1234.5678 becomes "1.234567800e+03", is read back and shows as "1234,57".
    const std::string scientific = toChars(value, std::chars_format::scientific, precision - 1);
    double rounded = 0;
    std::from_chars(scientific.data(), scientific.data() + scientific.size(), rounded);
    if (rounded == 0)
        rounded = 0; // no "-0,0"
    // Tests the rounded value: at precision 10, 9999999999.7 rounds up to ten digits too many for
    // the fixed form and shows as "1E+10".
    if (std::fabs(rounded) >= std::pow(10.0, precision))
        return germanNotation(trimMantissaZeros(scientific));
    return germanNotation(toChars(rounded, std::chars_format::fixed, std::min(Dezimalen, 30)));
}

double RealSpinValue::Step(double value, bool up) const
{
    // With increment 0.5, 1.3 gives 2.6, rounded to 3 steps: up leads to 2.0, down to 1.0. An
    // increment of 0 makes n infinite or NaN, and the plain sum below leaves the value as it is.
    const double n = value / Increment;
    // Below this bound a double holds whole numbers exactly, so adding one step is not lost.
    if (std::isfinite(n) && std::fabs(n) < 9.0e15) {
        const double steps = std::nearbyint(n);
        return Increment * (steps + (up ? 1 : -1));
    }
    return up ? value + Increment : value - Increment;
}

bool RealSpinValue::IsValidChar(char key) const
{
    // Where char is signed, codes above 127 are negative and would pass as control characters
    // without the cast.
    const unsigned char c = static_cast<unsigned char>(key);
    const bool control = c < 32;
    if (!EditorEnabled)
        return control && c != 13 && c != 8;
    return isDigit(key) || key == '+' || key == '-' || key == 'E' || key == 'e' || key == programState().Formats.DecimalSeparator
        || (control && c != 13);
}

} // namespace korva
