/*
 * Formats numbers and dates as text with the separators and date patterns held in the shared
 * program state, where SetGermanFormats puts the defaults. Short and long dates differ only in the
 * pattern they pass to FormatDate, which reads it run by run. Month names are fixed German texts
 * in a single-byte encoding.
 */
#include "plandata/format_settings.h"

#include <cmath>
#include <cstdio>

namespace korva {

namespace {

const char* const kLongMonths[12] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const kShortMonths[12] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                      "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

std::string twoDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

void SetGermanFormats()
{
    // Replaces the whole record, so any setting changed earlier is lost.
    programState().Formats = FormatSettings{};
}

std::string FormatNumber(double value, int decimals, bool thousands)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 18)
        decimals = 18;
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    // Large enough for the longest finite double: 309 digits, a sign, the point and 18 decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text(buf);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    // -0,00 is shown as 0,00.
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (thousands) {
        // Works from the right on digits without a sign, so 1234567 is split before 567 and then
        // before 234, and -123456 gets no separator behind the minus.
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<std::size_t>(i), 1, programState().Formats.ThousandSeparator);
    }
    std::string out = negative && !zero ? "-" : "";
    out += whole;
    if (!fraction.empty())
        out += programState().Formats.DecimalSeparator + fraction;
    return out;
}

std::string FormatDate(std::string_view pattern, int year, int month, int day)
{
    std::string out;
    const bool monthOk = month >= 1 && month <= 12;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        std::size_t run = 1;
        // Setting bit 0x20 ignores the case of letters, so "dD" is one run of two.
        while (i + run < pattern.size() && (pattern[i + run] | 0x20) == (c | 0x20))
            ++run;
        switch (c | 0x20) {
        case 'd':
            out += run >= 2 ? twoDigits(day) : std::to_string(day);
            break;
        case 'm':
            // A month outside 1..12 gives an empty name, but its number is still printed as it is.
            if (run >= 4)
                out += monthOk ? kLongMonths[month - 1] : "";
            else if (run == 3)
                out += monthOk ? kShortMonths[month - 1] : "";
            else
                out += run == 2 ? twoDigits(month) : std::to_string(month);
            break;
        case 'y':
            // The second remainder keeps two digits for negative years: -5 gives 95.
            out += run >= 3 ? std::to_string(year) : twoDigits(((year % 100) + 100) % 100);
            break;
        default:
            // Other characters are copied one at a time; without this reset two blanks in a row
            // would shrink to one.
            run = 1;
            out += c == '/' ? programState().Formats.DateSeparator : c;
            break;
        }
        i += run;
    }
    return out;
}

std::string FormatShortDateText(int year, int month, int day)
{
    return FormatDate(programState().Formats.ShortDateFormat, year, month, day);
}

std::string FormatLongDateText(int year, int month, int day)
{
    return FormatDate(programState().Formats.LongDateFormat, year, month, day);
}

} // namespace korva
