/*
 * Converts between Windows-1252 bytes and UTF-8 by way of Unicode code points. Decoding looks up
 * 0x80..0x9F in a table and takes the other bytes as they are; encoding searches the same table
 * backwards, so the two directions agree. The UTF-8 reader puts a replacement where it cannot
 * decode or encode and carries on, while the validator gives up on the whole text at the first
 * malformed sequence.
 */
#include "platform/cp1252.h"

#include <array>

namespace platform::cp1252 {
namespace {

// 0x80..0x9F; the five bytes Windows-1252 leaves undefined keep their C1 control code points.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough because table entries and plain bytes fit in 16 bits. 0x20AC comes out as
// E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

char32_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

int fromUnicode(char32_t ch)
{
    // U+0080..U+009F must go through the table: U+0081 is found there and gives 0x81, but U+0080
    // has no entry and gives -1.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == ch)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

std::string toUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string fromUtf8(std::string_view utf8, char replacement)
{
    std::string out;
    // Each round consumes at least one byte and writes exactly one, so the result never outgrows
    // this reservation.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            // A stray continuation byte or a lead from 0xF8 up costs one replacement and one byte.
            out.push_back(replacement);
            ++i;
            continue;
        }
        bool ok = true;
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= utf8.size()) {
                ok = false;
                break;
            }
            const auto next = static_cast<unsigned char>(utf8[i + j]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(replacement);
            // j counts the lead and the continuation bytes accepted so far, so reading resumes at
            // the byte that broke the sequence. E2 82 41 gives one replacement, then 'A'.
            i += j;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        const int byte = fromUnicode(cp);
        out.push_back(byte < 0 ? replacement : static_cast<char>(byte));
    }
    return out;
}

// substr shortens the count for short input, so fewer than three bytes simply compare unequal.
bool hasUtf8Bom(std::string_view bytes) { return bytes.substr(0, 3) == kUtf8Bom; }

std::string_view stripUtf8Bom(std::string_view bytes)
{
    return hasUtf8Bom(bytes) ? bytes.substr(3) : bytes;
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        // C0 and C1 could only begin overlong forms, and leads above F4 would pass U+10FFFF, so
        // they fall through to the refusal.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so this catches a sequence cut off by the
        // end before the loop reads past it.
        if (i + static_cast<std::size_t>(extra) >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong two-byte forms are already excluded by the lead range. E0 80 80 decodes to 0
        // and is refused here.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

} // namespace platform::cp1252
