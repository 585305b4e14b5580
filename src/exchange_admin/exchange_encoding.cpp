/*
 * Converts text between file encodings and the Windows-1252 used in memory, and words the messages
 * for lines and identifiers that cannot be taken over. Reading runs from the DecodeLines
 * overloads, the shorter ones passing throwaway lists to the longest, through the line split to
 * Utf8LineToCp1252, which swaps in near letters before the actual conversion. The line numbers
 * gathered on the way are what UndecodableLinesMessage turns into text. Nothing is kept between
 * calls, and problems are reported through return values and out parameters.
 */
#include "exchange_admin/exchange_encoding.h"

#include "platform/cp1252.h"
#include "platform/text_lines.h"

#include <algorithm>

namespace korva::exchange {

namespace {

// The nearest letter of Latin Extended-A (U+0100..U+017F) for the letters Windows-1252 lacks;
// '.' where Windows-1252 has the letter itself or there is no near one.
constexpr std::string_view kNearestLatinA = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
                                            "GgGgHhHhIiIiIiIiIi..JjKkkLlLlLlL"
                                            "lLlNnNnNnn..OoOoOo..RrRrRrSsSsSs"
                                            "..TtTtTtUuUuUuUuUuUuWwYy.ZzZz..s";

// A result of '\0' means "no substitute", not a NUL character; the caller then keeps the original
// bytes.
char nearestLetter(char32_t cp)
{
    // The table holds one entry for each of the 128 code points in this range, so an entry added
    // or dropped would shift all later letters.
    if (cp >= 0x100 && cp < 0x180) {
        const char c = kNearestLatinA[cp - 0x100];
        return c == '.' ? '\0' : c;
    }
    switch (cp) {
    case 0x218: return 'S'; // comma below, as in Romanian
    case 0x219: return 's';
    case 0x21A: return 'T';
    case 0x21B: return 't';
    case 0x2010: case 0x2011: case 0x2012: case 0x2212: return '-';
    default: return '\0';
    }
}

} // namespace

std::string Utf8LineToCp1252(std::string_view line, bool* adjusted)
{
    if (adjusted)
        *adjusted = false;
    // The loop below takes sequence lengths from lead bytes without bounds checks, so it relies on
    // this test. `adjusted` stays false for a rejected line.
    if (!IsValidUtf8(line))
        return {};
    // Letters Windows-1252 has no byte for become their nearest letter (a Turkish dotless i an
    // "i"); what is left without one becomes '?'.
    std::string near;
    near.reserve(line.size());
    bool changed = false;
    for (std::size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The lead byte gives its payload bits and each following byte adds six: C5 82 gives 5,
        // then 5 * 64 + 2 = 0x142, which the table turns into "l".
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        if (const char c = nearestLetter(cp)) {
            near += c;
            changed = true;
        } else {
            near.append(line.substr(i, len));
        }
        i += len;
    }
    std::string out = platform::cp1252::fromUtf8(near, '?');
    // Question marks already in the text count on both sides, so only newly made ones make the
    // counts differ: "a?" stays unadjusted.
    if (adjusted)
        *adjusted = changed || std::count(out.begin(), out.end(), '?') != std::count(near.begin(), near.end(), '?');
    return out;
}

std::vector<std::string> DecodeLines(std::string_view bytes, TextEncoding encoding)
{
    std::vector<std::size_t> undecodable;
    return DecodeLines(bytes, encoding, undecodable);
}

std::vector<std::string> DecodeLines(std::string_view bytes, TextEncoding encoding, std::vector<std::size_t>& undecodable)
{
    std::vector<std::size_t> adjusted;
    return DecodeLines(bytes, encoding, undecodable, adjusted);
}

std::vector<std::string> DecodeLines(std::string_view bytes, TextEncoding encoding, std::vector<std::size_t>& undecodable,
                                     std::vector<std::size_t>& adjusted)
{
    if (encoding == TextEncoding::Utf8)
        bytes = StripUtf8Bom(bytes);
    std::vector<std::string> lines;
    for (const std::string_view raw : platform::splitLines(bytes)) {
        // The line is not stored yet, hence the + 1; after the push the size itself is the number.
        // A broken line is still stored as an empty one, so later numbers keep matching the file.
        if (encoding == TextEncoding::Utf8 && !IsValidUtf8(raw))
            undecodable.push_back(lines.size() + 1);
        bool changed = false;
        lines.push_back(encoding == TextEncoding::Utf8 ? Utf8LineToCp1252(raw, &changed) : std::string(raw));
        if (changed)
            adjusted.push_back(lines.size());
    }
    return lines;
}

std::string UndecodableLinesMessage(std::string_view file, const std::vector<std::size_t>& lines, TextEncoding tried)
{
    if (lines.empty())
        return {};
    const bool utf8 = tried == TextEncoding::Utf8;
    const std::string triedName = utf8 ? "UTF-8" : "Windows-1252 (ANSI)";
    const std::string otherName = utf8 ? "Windows-1252 (ANSI)" : "UTF-8";
    const std::string of = file.empty() ? std::string(" der Datei") : " von " + std::string(file);
    std::string text;
    if (lines.size() == 1) {
        // The message is Windows-1252, hence the escapes. A hex escape swallows every hex digit
        // after it, so a letter from a to f directly behind one needs a split literal.
        text = "Zeile " + std::to_string(lines.front()) + of + " ist kein g\xFCltiges " + triedName +
               " und wurde nicht gelesen.";
    } else {
        constexpr std::size_t kShown = 10;
        text = std::to_string(lines.size()) + " Zeilen" + of + " sind kein g\xFCltiges " + triedName +
               " und wurden nicht gelesen: Zeile ";
        for (std::size_t i = 0; i < lines.size() && i < kShown; ++i)
            text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
        // With 12 lines, ten numbers are listed, followed by " und 2 weitere".
        if (lines.size() > kShown)
            text += " und " + std::to_string(lines.size() - kShown) + " weitere";
        text += ".";
    }
    return text + " Die Datei ist vermutlich in " + otherName + " geschrieben.";
}

std::string EncodeText(std::string_view cp1252Text, TextEncoding encoding, bool withBom)
{
    // `withBom` has no effect here.
    if (encoding == TextEncoding::Windows1252)
        return std::string(cp1252Text);
    std::string out = withBom ? std::string(platform::cp1252::kUtf8Bom) : std::string();
    out += platform::cp1252::toUtf8(cp1252Text);
    return out;
}

bool IsControlCharacter(char c)
{
    // Where char is signed, an umlaut such as 0xE4 would be negative and pass as below 0x20
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

std::size_t FindControlCharacter(std::string_view identifier)
{
    for (std::size_t i = 0; i < identifier.size(); ++i)
        if (IsControlCharacter(identifier[i]))
            return i;
    return std::string_view::npos;
}

std::string ControlCharacterProblem(std::string_view identifier, std::string_view what)
{
    const std::size_t at = FindControlCharacter(identifier);
    if (at == std::string_view::npos)
        return {};
    std::string shown(identifier);
    for (char& c : shown)
        if (IsControlCharacter(c))
            c = '?';
    // The code is read from `identifier`, because the character in `shown` has already become '?'.
    return std::string(what.empty() ? std::string_view("K\xFCrzel") : what) + " \"" + shown + "\" enth\xE4lt an Stelle " +
           std::to_string(at + 1) + " ein Steuerzeichen (Code " +
           std::to_string(static_cast<unsigned char>(identifier[at])) + ")";
}

} // namespace korva::exchange
