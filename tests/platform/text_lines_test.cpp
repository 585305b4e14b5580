#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::EmptyLastLine;
using platform::LineEnds;

namespace {

std::vector<std::string> linesOf(std::string_view text, LineEnds ends, EmptyLastLine last)
{
    const std::vector<std::string_view> views = platform::splitLines(text, ends, last);
    return {views.begin(), views.end()};
}

} // namespace

TEST(TextLines, EachLineEndEndsOneLineAndAnEmptyRestIsNoLine)
{
    using L = std::vector<std::string>;
    const std::string nul("a\0b", 3);
    struct Case {
        const char* name;
        std::string text;
        L any;     // every CR LF, LF and lone CR ends a line
        L lfOnly;  // only LF ends a line, a CR at the end of a line is dropped
    } cases[] = {
        {"empty text", "", {}, {}},
        {"no line end", "abc", {"abc"}, {"abc"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}, {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}, {"a\rb"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, {"a", "b", "c\rd"}},
        {"last line without end", "a\r\nb", {"a", "b"}, {"a", "b"}},
        {"empty lines inside", "a\n\n\r\nb", {"a", "", "", "b"}, {"a", "", "", "b"}},
        {"only line ends", "\r\n\n", {"", ""}, {"", ""}},
        {"CR then CR LF", "a\r\r\n", {"a", ""}, {"a\r"}},
        {"LF then CR", "a\n\rb", {"a", "", "b"}, {"a", "\rb"}},
        {"lone CR at the end", "a\r", {"a"}, {"a"}},
        {"NUL stays in the line", nul + "\r\n" + nul, {nul, nul}, {nul, nul}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(c.text, LineEnds::Any, EmptyLastLine::Drop), c.any);
        EXPECT_EQ(linesOf(c.text, LineEnds::Lf, EmptyLastLine::Drop), c.lfOnly);
        // Kept, the empty rest after the last line end is one more line; a text that ends
        // inside a line has no such rest.
        L any = c.any, lfOnly = c.lfOnly;
        const bool endsInLine = !c.text.empty() && c.text.back() != '\n' && c.text.back() != '\r';
        if (!endsInLine)
            any.emplace_back();
        if (c.text.empty() || c.text.back() == '\n')
            lfOnly.emplace_back();
        EXPECT_EQ(linesOf(c.text, LineEnds::Any, EmptyLastLine::Keep), any);
        EXPECT_EQ(linesOf(c.text, LineEnds::Lf, EmptyLastLine::Keep), lfOnly);
    }
}

TEST(TextLines, LinesAreViewsIntoTheText)
{
    const std::string text = "eins\r\nzwei";
    const std::vector<std::string_view> lines = platform::splitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].data(), text.data());
    EXPECT_EQ(lines[1].data(), text.data() + 6);
}
