/*
 * Supplies stateless conversions between numbers, times, dates, names and paths and their text
 * forms. Most formatting and parsing functions come in pairs, with the parsers accepting looser
 * input than the formatters write. Texts are handled byte by byte, so the umlaut handling depends
 * on the single-byte encoding. MakeRelativePath is the one with several stages: it expands both
 * paths, checks that they are comparable, and then strips their common folders. Relative paths
 * depend on the process's current folder.
 */
#include "plandata/basic_helpers.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace korva {

int32_t IntMin(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int32_t IntMax(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    if (value > high)
        return high;
    if (value < low)
        return low;
    return value;
}

// The sign comes before the "$", so "-$10" is -16. Trailing blanks make the text invalid, as does
// a sign or "$" without digits.
std::optional<int32_t> TryParseInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Hexadecimal covers all 32 bits ("$FFFFFFFF" = -1); decimal must fit the signed range.
    const int64_t limit = hex ? 0xFFFFFFFFll : (negative ? 0x80000000ll : 0x7FFFFFFFll);
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Checking after every digit keeps the 64-bit value from overflowing, however long the
        // text is. The limit for negative decimals is one higher, so "-2147483648" is accepted.
        if (value > limit)
            return std::nullopt;
    }
    // The 32 bits are reinterpreted before the sign is applied, so "-$FFFFFFFF" gives 1.
    if (hex)
        value = static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ParseInteger(std::string_view text, int32_t fallback)
{
    return TryParseInteger(text).value_or(fallback);
}

std::string IntToTextOrEmpty(int32_t value)
{
    return value == 0 ? std::string() : std::to_string(value);
}

std::string FormatThousandths(int32_t thousandths)
{
    // The wider type lets the smallest 32-bit value be negated. The sign is written separately
    // because -45 has a whole part of 0, which would lose it: the result is "-0,045".
    const int64_t v = thousandths;
    const int64_t a = v < 0 ? -v : v;
    std::string frac = std::to_string(a % 1000);
    frac.insert(0, 3 - frac.size(), '0');
    return (v < 0 ? "-" : "") + std::to_string(a / 1000) + "," + frac;
}

std::string BoolToText(bool value)
{
    return value ? "true" : "false";
}

char UpperCaseGermanChar(char c)
{
    // Where char is signed, the umlaut bytes are negative and would not match the cases below
    // without this conversion.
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

std::string PadToWidth(std::string_view text, int32_t width)
{
    // Widened so that the smallest 32-bit width can be negated. "R12" becomes "  R12" for width 5
    // and "R12  " for width -5.
    const int64_t w64 = width;
    const size_t w = static_cast<size_t>(w64 < 0 ? -w64 : w64);
    if (text.size() >= w)
        return std::string(text.substr(0, w));
    const std::string fill(w - text.size(), ' ');
    return width > 0 ? fill + std::string(text) : std::string(text) + fill;
}

std::string TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    // Covers both an empty text and one made only of blanks.
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string RemoveBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

std::string ReplaceAllText(std::string_view text, std::string_view search, std::string_view replacement)
{
    // An empty search text would be found at the same position forever, and the loop would not
    // end.
    if (search.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(search, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + search.size();
    }
    out.append(text.substr(pos));
    return out;
}

namespace {

// Removes `search` until it no longer occurs, as repeated searches from the start would. An
// earlier occurrence can only arise across the cut, so the search resumes just before it.
void removeUntilGone(std::string& text, std::string_view search)
{
    size_t from = 0;
    for (;;) {
        const size_t hit = text.find(search, from);
        if (hit == std::string::npos)
            return;
        text.erase(hit, search.size());
        // A new match across the cut can begin at most size - 1 characters before it: after a hit
        // at 10 with three characters, the search resumes at 8. Near the start it resumes at 0,
        // since the unsigned subtraction would wrap.
        from = hit >= search.size() ? hit - search.size() + 1 : 0;
    }
}

} // namespace

// Umlauts are replaced first, then each title is removed in list order wherever it occurs, not
// only at the front. "Dr. von Groß" becomes "Dr. von Gross", then "von Gross", then "Gross".
std::string MakeNameSortKey(std::string_view name)
{
    std::string key = ReplaceAllText(name, "\xE4", "ae");
    key = ReplaceAllText(key, "\xF6", "oe");
    key = ReplaceAllText(key, "\xFC", "ue");
    key = ReplaceAllText(key, "\xDF", "ss");
    for (std::string_view title : {"Dr. ", "von ", "Fr.", "Hr.", "Frau ", "Herr "})
        removeUntilGone(key, title);
    return key;
}

std::string GetDelimitedField(std::string_view text, int n, bool removeQuotes, std::string_view separator)
{
    if (n < 1)
        return {};
    std::string_view field;
    // With no separator the whole text counts as field 1.
    if (separator.empty()) {
        if (n != 1)
            return {};
        field = text;
    } else {
        size_t start = 0;
        // Skips n - 1 separators. For field 2 of "a;b;c" the start moves to 2 and the next
        // separator is at 3, which leaves "b".
        for (int i = 1; i < n; ++i) {
            const size_t hit = text.find(separator, start);
            if (hit == std::string_view::npos)
                return {};
            start = hit + separator.size();
        }
        const size_t end = text.find(separator, start);
        field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    }
    std::string out(field);
    // Quotes are removed only after the split, so they do not protect a separator between them.
    if (removeQuotes)
        out.erase(std::remove(out.begin(), out.end(), '"'), out.end());
    return out;
}

std::string GetSemicolonField(std::string_view text, int n)
{
    return GetDelimitedField(text, n, true, ";");
}

std::string FormatWeekLetters(uint16_t weeks)
{
    std::string out;
    for (int bit = 0; bit < 16; ++bit) {
        if (weeks & (1u << bit))
            out += static_cast<char>('A' + bit);
    }
    return out;
}

// Order and repetition do not matter: "ca" and "ACC" both give 5, which FormatWeekLetters writes
// as "AC".
uint16_t ParseWeekLetters(std::string_view text)
{
    uint16_t weeks = 0;
    for (char c : text) {
        const char u = UpperCaseGermanChar(c);
        if (u >= 'A' && u <= 'P')
            weeks |= static_cast<uint16_t>(1u << (u - 'A'));
    }
    return weeks;
}

namespace {
// The table order is the order of the letters in the output, and both directions use the same
// table. Other bits are dropped when formatting: 5 gives "DS", and so does 21.
constexpr struct {
    uint16_t bit;
    char letter;
} kTeacherFlags[] = {{1, 'D'}, {2, 'P'}, {4, 'S'}, {8, 'R'}};
} // namespace

std::string FormatTeacherGroupFlags(uint16_t funktion)
{
    std::string out;
    for (const auto& f : kTeacherFlags) {
        if (funktion & f.bit)
            out += f.letter;
    }
    return out;
}

// A letter counts wherever it stands in the text, so separators and order are irrelevant: "s, d"
// gives 5.
uint16_t ParseTeacherGroupFlags(std::string_view text)
{
    const std::string upper = UpperCaseGerman(text);
    uint16_t funktion = 0;
    for (const auto& f : kTeacherFlags) {
        if (upper.find(f.letter) != std::string::npos)
            funktion |= f.bit;
    }
    return funktion;
}

// The sign is taken off first so that the remainder stays positive: -75 gives "-1:15".
std::string FormatClockTime(int32_t minutes)
{
    const int64_t m = minutes;
    const int64_t a = m < 0 ? -m : m;
    std::string mm = std::to_string(a % 60);
    if (mm.size() < 2)
        mm.insert(0, 1, '0');
    return (m < 0 ? "-" : "") + std::to_string(a / 60) + ":" + mm;
}

// "7:45" gives 465 and "7" gives 420. At most three characters after the colon are read as
// minutes.
int32_t ParseClockTime(std::string_view text)
{
    const size_t colon = text.find(':');
    int64_t minutes;
    if (colon == std::string_view::npos) {
        minutes = int64_t{ParseInteger(text, 0)} * 60;
    } else {
        minutes = int64_t{ParseInteger(text.substr(0, colon), 0)} * 60
            + ParseInteger(text.substr(colon + 1, 3), 0);
    }
    // The sum is built in 64 bits because a large hour number times 60 exceeds 32 bits; such
    // values end at the nearest limit.
    return static_cast<int32_t>(std::clamp<int64_t>(minutes, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool IsValidClockTime(std::string_view text)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t colon = text.find(':');
    // This also rejects a text without a colon, because npos is neither 1 nor 2.
    if (colon != 1 && colon != 2)
        return false;
    // Exactly two minute digits must follow, so "9:05" fits with its length of 4. The digit
    // arithmetic below relies on this check and on the loop after it.
    if (text.size() != colon + 3)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != colon && !digit(text[i]))
            return false;
    }
    const int hours = colon == 1 ? text[0] - '0' : (text[0] - '0') * 10 + (text[1] - '0');
    const int mins = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
    return hours <= 23 && mins <= 59;
}

std::string FormatDayMonth(const std::chrono::year_month_day& date)
{
    return std::to_string(static_cast<unsigned>(date.day())) + "."
        + std::to_string(static_cast<unsigned>(date.month())) + ".";
}

std::string FormatShortDate(const std::chrono::year_month_day& date)
{
    const int year = static_cast<int>(date.year());
    // The second remainder keeps the value within 0 to 99 for negative years too: -1 gives 99.
    const int yy = ((year % 100) + 100) % 100;
    return FormatDayMonth(date) + (yy < 10 ? "0" : "") + std::to_string(yy);
}

int GetWeekNumber(int32_t date)
{
    using namespace std::chrono;
    constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};
    constexpr int32_t kLastDay = (sys_days{year{9999} / December / 31} - kDayZero).count();
    if (date < 1 || date > kLastDay)
        return 0;
    // Day number 2 is Monday, 1 January 1900, hence the + 5. The outer remainder handles negative
    // numbers, which occur: day 1 lies in 1899, whose 4 January is day -360.
    const auto mondayOf = [](int32_t day) { return day - (((day + 5) % 7 + 7) % 7); };
    const year_month_day ymd{kDayZero + days{date}};
    const int32_t fourth = (sys_days{ymd.year() / January / 4} - kDayZero).count();
    const int32_t first = mondayOf(fourth);
    const int32_t monday = mondayOf(date);
    // Weeks are counted within the date's own calendar year, so late December never becomes week 1
    // of the next: 31 December 2024 gives 53. 1 January 2021 gives 0, because its Monday lies
    // before that of 4 January.
    return monday < first ? 0 : (monday - first) / 7 + 1;
}

namespace {

// The drive letter and colon are enough; no separator has to follow.
bool isDrivePath(std::string_view p)
{
    return p.size() >= 2 && p[1] == ':'
        && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// "X:" followed by the folders with "." and ".." resolved; a trailing separator is kept.
std::string expandDrivePath(std::string_view p)
{
    std::string rest(p.substr(2));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::vector<std::string> parts;
    size_t start = 0;
    bool endsInFolder = false;
    // The bound includes the end of the text, so a trailing separator yields one last empty part,
    // which sets endsInFolder.
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string part = rest.substr(start, end - start);
        endsInFolder = part.empty() || part == "." || part == "..";
        if (part == "..") {
            // A ".." at the root of the drive has nothing to remove and is ignored.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out(p.substr(0, 2));
    out += '\\';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '\\';
        out += parts[i];
    }
    // The root already ends in its separator and must not get a second one.
    if (endsInFolder && !parts.empty())
        out += '\\';
    return out;
}

// Drive paths are resolved textually, without asking the file system. Empty texts and those
// starting with a backslash stay as they are, as does a path that cannot be made absolute.
std::string expandPath(std::string_view p)
{
    if (p.empty() || isDrivePath(p) || p.front() == '\\')
        return isDrivePath(p) ? expandDrivePath(p) : std::string(p);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(p), ec);
    if (ec)
        return std::string(p);
    return full.lexically_normal().string();
}

// Drops the leading folders that path and base share, then climbs out of what is left of the
// base. `fold` makes the comparison case-blind the way drive paths are.
std::string relativeRest(std::string path, std::string base, char sep, bool fold)
{
    for (;;) {
        const size_t ps = path.find(sep);
        const size_t bs = base.find(sep);
        // The last part of the path has no separator after it, so the file name is never stripped.
        if (ps == std::string::npos || bs == std::string::npos)
            break;
        const std::string head = path.substr(0, ps + 1);
        if ((fold ? UpperCaseGerman(head) : head) != base.substr(0, bs + 1))
            break;
        path.erase(0, ps + 1);
        base.erase(0, bs + 1);
    }
    std::string out;
    const auto levels = std::count(base.begin(), base.end(), sep);
    for (long i = 0; i < levels; ++i) {
        out += "..";
        out += sep;
    }
    return out + path;
}

} // namespace

std::string MakeRelativePath(std::string_view path, std::string_view base)
{
    const std::string full = expandPath(path);
    const std::string fullBase = expandPath(base);
    if (isDrivePath(full) && isDrivePath(fullBase)) {
        const std::string upperBase = UpperCaseGerman(fullBase);
        // No relative path leads from one drive to another, so the expanded path is returned.
        if (full.size() <= 2 || upperBase.size() <= 2 || UpperCaseGermanChar(full[0]) != upperBase[0])
            return full;
        return relativeRest(full.substr(2), upperBase.substr(2), '\\', true);
    }
    if (!full.empty() && full.front() == '/' && !fullBase.empty() && fullBase.front() == '/')
        return relativeRest(full, fullBase, '/', false);
    return full;
}

} // namespace korva
