#pragma once
// The encodings a text plan file arrives in. The planner writes Windows-1252; an editor or
// another program may have saved the same text as UTF-8, with or without a byte-order mark,
// and that text is read as UTF-8. What cannot be a plan's text is refused with its cause.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct PlanTextDecoding {
    std::string text;           // Windows-1252
    std::string refusal;        // why the bytes are no plan text (German, Windows-1252); empty when they are
    bool utf8 = false;          // the bytes were UTF-8
    std::size_t unmappable = 0; // UTF-8 characters Windows-1252 has no byte for, read as '?'
};

// UTF-8 is taken when the bytes begin with its mark, or when they hold a byte above 127 and
// are well-formed UTF-8 (a Windows-1252 umlaut before a plain letter never is). UTF-16 is
// refused.
PlanTextDecoding DecodePlanText(std::string_view bytes);

// Why the first line is not the plan file's header: a NUL in it, or another text.
std::string PlanHeaderRefusal(std::string_view firstLine);

// Why a file of `size` bytes is not read as a plan; empty when it is small enough.
std::string PlanFileSizeRefusal(std::uintmax_t size, std::uintmax_t maxBytes);

// The note for the reader's messages when UTF-8 characters had no Windows-1252 byte.
std::string UnmappableCharactersMessage(std::size_t count);

} // namespace korva
