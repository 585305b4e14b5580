#pragma once
// Text encodings of the files other school programs exchange with us. Every reader and writer
// of those files goes through here, so that the policy for a broken byte is the same everywhere.
// Texts in memory are Windows-1252.

#include "platform/cp1252.h"

#include <string>
#include <string_view>
#include <vector>

namespace korva::exchange {

enum class TextEncoding {
    Windows1252, // the Windows ANSI code page, byte for byte
    Utf8,        // UTF-8, a leading byte-order mark is skipped
};

// True when the text begins with the UTF-8 byte-order mark.
inline bool HasUtf8Bom(std::string_view bytes) { return platform::cp1252::hasUtf8Bom(bytes); }
inline std::string_view StripUtf8Bom(std::string_view bytes) { return platform::cp1252::stripUtf8Bom(bytes); }

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
inline bool IsValidUtf8(std::string_view bytes) { return platform::cp1252::isValidUtf8(bytes); }

// One UTF-8 line in Windows-1252. A line that is not valid UTF-8 gives an empty line (a file
// written in the ANSI code page thus loses exactly the lines with umlauts, never more); letters
// Windows-1252 has no byte for become their nearest letter (a dotless i "i", L with stroke "L",
// s cedilla "s"), any other such character '?'. `adjusted` tells whether either happened.
std::string Utf8LineToCp1252(std::string_view line, bool* adjusted = nullptr);

// Splits a whole file into lines (CR LF, LF or a lone CR end a line; a last line without end
// counts) and decodes each by the encoding. For UTF-8 a leading byte-order mark is dropped.
std::vector<std::string> DecodeLines(std::string_view bytes, TextEncoding encoding);
// As above, and the numbers (1-based) of the lines that are no valid UTF-8 and so read as
// empty go to `undecodable`. Windows-1252 has a character for every byte and loses no line.
std::vector<std::string> DecodeLines(std::string_view bytes, TextEncoding encoding,
                                     std::vector<std::size_t>& undecodable);
// As above, and the numbers (1-based) of the UTF-8 lines in which a character had to become its
// nearest letter or '?' go to `adjusted`.
std::vector<std::string> DecodeLines(std::string_view bytes, TextEncoding encoding,
                                     std::vector<std::size_t>& undecodable, std::vector<std::size_t>& adjusted);
// What the user reads about such lines: how many, their numbers (the first ten), the
// encoding tried, and which one the file is probably in. Empty when there are none. `file`
// is the name shown, Windows-1252.
std::string UndecodableLinesMessage(std::string_view file, const std::vector<std::size_t>& lines, TextEncoding tried);

// Windows-1252 text for a file: as it stands, or as UTF-8 with or without byte-order mark.
std::string EncodeText(std::string_view cp1252Text, TextEncoding encoding, bool withBom = false);

// Identifiers (short names, keys) taken over from another program must hold no control
// character (codes 0 to 31 and 127): a NUL or a line break in a short name would reach the
// plan file and the grids unseen. Every import refuses such an identifier with this check.
bool IsControlCharacter(char c);
// Position (0-based) of the first control character, npos when the text has none.
std::size_t FindControlCharacter(std::string_view identifier);
// Why the identifier is refused, in German, e.g. `Lehrerk\xFCrzel "AB?" enth\xE4lt an Stelle 3
// ein Steuerzeichen (Code 0)`; the control characters are shown as '?'. Empty when the
// identifier holds none. `what` names the identifier ("K\xFCrzel" when empty).
std::string ControlCharacterProblem(std::string_view identifier, std::string_view what = {});

} // namespace korva::exchange
