/*
 * Cuts a text into views in one forward pass, copying no bytes, so the caller must keep the text
 * alive as long as the lines.
 */
#include "platform/text_lines.h"

namespace platform {

std::vector<std::string_view> splitLines(std::string_view text, LineEnds ends, EmptyLastLine last)
{
    std::vector<std::string_view> lines;
    const char* breaks = ends == LineEnds::Any ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(breaks, start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (ends == LineEnds::Lf && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
        // CR LF counts as one line end: "a\r\nb" gives two lines, while "a\n\rb" gives three, the
        // middle one empty.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    if (last == EmptyLastLine::Keep)
        lines.push_back(text.substr(text.size()));
    return lines;
}

} // namespace platform
