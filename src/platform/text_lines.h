#pragma once
// One way to cut a file's text into lines, for every reader of line files.

#include <string_view>
#include <vector>

namespace platform {

// Which bytes end a line.
enum class LineEnds {
    Any, // CR LF, LF and a lone CR
    Lf,  // LF only; a CR at the end of a line is dropped, a CR elsewhere stays in it
};

// Whether the empty rest after the last line end (and an empty text) counts as a line.
enum class EmptyLastLine { Drop, Keep };

// The lines of `text` without their line ends, as views into `text`. A last line without a line
// end counts; bytes other than the line ends (a NUL too) stay as they are.
std::vector<std::string_view> splitLines(std::string_view text, LineEnds ends = LineEnds::Any,
                                         EmptyLastLine last = EmptyLastLine::Drop);

} // namespace platform
