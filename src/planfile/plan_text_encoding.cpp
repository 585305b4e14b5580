/*
 * Turns the raw bytes of a text plan file into Windows-1252 text and words the German refusals and
 * notes about such files. DecodePlanText first turns away UTF-16, then either converts UTF-8 or
 * copies the bytes unchanged. A refusal comes with an empty text, so a caller has to look at the
 * refusal first. The other functions keep no state and only build messages, themselves in
 * Windows-1252.
 */
#include "planfile/plan_text_encoding.h"

#include "planfile/plan_text_format.h"

#include "platform/cp1252.h"

#include <algorithm>

namespace korva {

namespace {

// A byte-order mark, or a text whose first characters each have a NUL beside them.
bool looksLikeUtf16(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    if (bytes.size() < 4)
        return false;
    // Two characters are enough to tell: a header beginning with "--" is 2D 00 2D 00 in
    // little-endian UTF-16.
    const bool littleEndian = bytes[0] != '\0' && bytes[1] == '\0' && bytes[2] != '\0' && bytes[3] == '\0';
    const bool bigEndian = bytes[0] == '\0' && bytes[1] != '\0' && bytes[2] == '\0' && bytes[3] != '\0';
    return littleEndian || bigEndian;
}

bool hasHighByte(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string megabytes(std::uintmax_t bytes)
{
    // Rounds up, so 1048577 bytes, one more than 1 MB, read as "2 MB".
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

} // namespace

PlanTextDecoding DecodePlanText(std::string_view bytes)
{
    PlanTextDecoding result;
    if (looksLikeUtf16(bytes)) {
        result.refusal = "Sie ist in UTF-16 gespeichert; eine Stundenplandatei muss in Windows-1252 (ANSI) oder "
                         "UTF-8 gespeichert sein";
        return result;
    }
    const bool marked = platform::cp1252::hasUtf8Bom(bytes);
    const std::string_view body = platform::cp1252::stripUtf8Bom(bytes);
    // Pure ASCII without a mark stays unflagged, as its bytes are the same in both encodings.
    result.utf8 = marked || (hasHighByte(body) && platform::cp1252::isValidUtf8(body));
    if (!result.utf8) {
        result.text.assign(bytes);
        return result;
    }
    result.text = platform::cp1252::fromUtf8(body, '?');
    // Question marks the file itself holds must not count: "a?" followed by one unmappable
    // character has two afterwards and one before, which gives 1.
    const auto questionMarks = [](std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '?')); };
    // Each character without a byte (and each broken sequence after a mark) became one '?'.
    result.unmappable = questionMarks(result.text) - questionMarks(body);
    return result;
}

std::string PlanHeaderRefusal(std::string_view firstLine)
{
    const std::size_t nul = firstLine.find('\0');
    if (nul != std::string_view::npos)
        return "Ihre erste Zeile enth\xE4lt an Stelle " + std::to_string(nul + 1) +
               " ein Nullzeichen; sie ist keine Textdatei";
    return "Ihre erste Zeile ist nicht die Kopfzeile einer Stundenplandatei (\"" +
           std::string(kPlanFileHeader) + "...\")";
}

std::string PlanFileSizeRefusal(std::uintmax_t size, std::uintmax_t maxBytes)
{
    if (size <= maxBytes)
        return {};
    // The literal is split after \xF6 because the "c" that follows would be taken as another hex
    // digit.
    return "Sie ist " + megabytes(size) + " gro\xDF; eine Stundenplandatei darf h\xF6" "chstens " + megabytes(maxBytes) +
           " gro\xDF sein";
}

std::string UnmappableCharactersMessage(std::size_t count)
{
    return "Die Datei ist in UTF-8 gespeichert: " + std::to_string(count) +
           " Zeichen ohne Entsprechung in Windows-1252 wurden als \"?\" gelesen.";
}

} // namespace korva
