// Program texts are Windows-1252 bytes, written in the sources as "\xE4" escapes. A raw "ä"
// typed into a literal is two UTF-8 bytes and shows as "Ã¤" in every window, message and file.
// Qt takes UTF-8 where it asks for it, so a literal handed straight to QStringLiteral,
// QString::fromUtf8 (or our cp1252::fromUtf8), tr, or written with a u8/u/U/L prefix may hold
// UTF-8; so may the elements of a `const char* name[]` that the same file reads only through
// fromUtf8(name[...]). Tests are not scanned: they write UTF-8 file contents on purpose.

#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Literal {
    std::size_t line = 0;
    std::string_view text;   // with its quotes and prefix
    std::string_view prefix; // u8, u, U, L, R, u8R ...
    std::size_t begin = 0;   // offset of the prefix (or the quote)
};

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The string and character literals of a C++ source, comments skipped.
std::vector<Literal> literalsOf(std::string_view src)
{
    std::vector<Literal> out;
    std::size_t line = 1;
    std::size_t i = 0;
    const std::size_t n = src.size();
    auto count = [&](std::size_t from, std::size_t to) { line += std::count(src.begin() + from, src.begin() + to, '\n'); };
    while (i < n) {
        const char c = src[i];
        if (src.substr(i, 2) == "//") {
            const std::size_t end = std::min(src.find('\n', i), n);
            i = end;
            continue;
        }
        if (src.substr(i, 2) == "/*") {
            const std::size_t close = src.find("*/", i + 2);
            const std::size_t end = close == std::string_view::npos ? n : close + 2;
            count(i, end);
            i = end;
            continue;
        }
        if (isIdentifierChar(c)) {
            // An identifier or a number (with digit separators); a literal prefix when a quote follows.
            std::size_t end = i;
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            while (end < n && (isIdentifierChar(src[end]) || (number && (src[end] == '\'' || src[end] == '.'))))
                ++end;
            const std::string_view word = src.substr(i, end - i);
            const bool prefix = !number && end < n && (src[end] == '"' || src[end] == '\'') &&
                                (word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                                 word == "u8R" || word == "uR" || word == "UR" || word == "LR");
            if (!prefix) {
                i = end;
                continue;
            }
            const std::size_t start = i;
            i = end;
            if (word.back() == 'R' && src[i] == '"') {
                const std::size_t open = src.find('(', i);
                const std::string delimiter = ")" + std::string(src.substr(i + 1, open - i - 1)) + "\"";
                const std::size_t close = src.find(delimiter, open);
                const std::size_t stop = close == std::string_view::npos ? n : close + delimiter.size();
                out.push_back({line, src.substr(start, stop - start), word, start});
                count(i, stop);
                i = stop;
                continue;
            }
            // fall through to the quoted literal below with the prefix kept
            const char quote = src[i];
            std::size_t j = i + 1;
            while (j < n && src[j] != quote && src[j] != '\n')
                j += src[j] == '\\' ? 2 : 1;
            out.push_back({line, src.substr(start, std::min(j + 1, n) - start), word, start});
            i = std::min(j + 1, n);
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && src[j] != c && src[j] != '\n')
                j += src[j] == '\\' ? 2 : 1;
            out.push_back({line, src.substr(i, std::min(j + 1, n) - i), {}, i});
            i = std::min(j + 1, n);
            continue;
        }
        if (c == '\n')
            ++line;
        ++i;
    }
    return out;
}

bool hasHighByte(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The identifier that ends the text (after trailing blanks), e.g. "fromUtf8" of "QString::fromUtf8".
std::string_view lastIdentifier(std::string_view s)
{
    s = trimRight(s);
    std::size_t b = s.size();
    while (b > 0 && isIdentifierChar(s[b - 1]))
        --b;
    return s.substr(b);
}

bool takesUtf8(std::string_view function)
{
    return function == "QStringLiteral" || function == "fromUtf8" || function == "tr" || function == "QT_TR_NOOP";
}

// True when the literal at `begin`, possibly after other literals it is joined with, is the
// first argument of a function that takes UTF-8.
bool isUtf8Argument(std::string_view src, const std::vector<Literal>& all, std::size_t index)
{
    std::size_t k = index;
    std::string_view before = trimRight(src.substr(0, all[k].begin));
    // "a" "b": adjacent literals form one.
    while (k > 0 && !before.empty() && before.back() == all[k - 1].text.back() &&
           all[k - 1].begin + all[k - 1].text.size() == before.size()) {
        --k;
        before = trimRight(src.substr(0, all[k].begin));
    }
    if (before.empty() || before.back() != '(')
        return false;
    return takesUtf8(lastIdentifier(before.substr(0, before.size() - 1)));
}

// True when the literal stands in the braced initializer of an array `name[...] = {` that the
// file reads only as fromUtf8(name[...]).
bool isInUtf8Array(std::string_view src, std::size_t begin)
{
    int depth = 0;
    for (std::size_t p = begin; p-- > 0;) {
        if (src[p] == '}')
            ++depth;
        else if (src[p] == '{' && depth-- == 0) {
            std::string_view head = trimRight(src.substr(0, p));
            if (!head.empty() && head.back() == '=')
                head = trimRight(head.substr(0, head.size() - 1));
            if (head.empty() || head.back() != ']')
                return false;
            const std::size_t open = head.rfind('[');
            if (open == std::string_view::npos)
                return false;
            const std::string_view name = lastIdentifier(head.substr(0, open));
            return !name.empty() && src.find("fromUtf8(" + std::string(name) + "[") != std::string_view::npos;
        }
    }
    return false;
}

// Line numbers of the literals whose non-ASCII bytes would reach a Windows-1252 text.
std::vector<std::size_t> faultyLiteralLines(std::string_view src)
{
    std::vector<std::size_t> lines;
    const std::vector<Literal> all = literalsOf(src);
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Literal& l = all[k];
        if (!hasHighByte(l.text))
            continue;
        const bool unicodePrefix = l.prefix == "u8" || l.prefix == "u" || l.prefix == "U" || l.prefix == "L" ||
                                   l.prefix == "u8R" || l.prefix == "uR" || l.prefix == "UR" || l.prefix == "LR";
        if (unicodePrefix || isUtf8Argument(src, all, k) || isInUtf8Array(src, l.begin))
            continue;
        lines.push_back(l.line);
    }
    return lines;
}

TEST(SourceTexts, TheRuleTellsUtf8ConsumersFromWindows1252Texts)
{
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::size_t> faulty;
    };
    const Case cases[] = {
        {"a raw umlaut in a plain text", "std::string e = \"gro\xC3\x9F\";", {1}},
        {"the same as an escape", "std::string e = \"gro\\xDF\";", {}},
        {"joined to a plain text", "return name +\n \" hat zu wenig Pl\xC3\xA4tze (nur \";", {2}},
        {"in a comment", "// gro\xC3\x9F\n/* gr\xC3\xB6\xC3\x9F" "er */ int x;", {}},
        {"handed to QStringLiteral", "w->setText(QStringLiteral(\"R\xC3\xA4ume\"));", {}},
        {"handed to fromUtf8, joined", "QString::fromUtf8(\"a\"\n  \"R\xC3\xA4ume\")", {}},
        {"a second argument is no UTF-8 argument", "f(QStringLiteral(\"a\"), \"R\xC3\xA4ume\")", {1}},
        {"with a unicode prefix", "auto a = u8\"\xC3\xA4\"; auto b = u\"\xC3\xA4\";", {}},
        {"a raw literal", "auto a = R\"x(\xC3\xA4)x\";", {1}},
        {"a character literal", "char c = '\xC3\xA4';", {1}},
        {"digit separators are no literals", "int n = 1'000; auto s = \"\xC3\xA4\";", {1}},
        {"an array read through fromUtf8",
         "const char* tips[] = {\"a\", \"Lehrkr\xC3\xA4" "fte\"};\nb->setToolTip(QString::fromUtf8(tips[m]));", {}},
        {"an array read otherwise",
         "const char* tips[] = {\"Lehrkr\xC3\xA4" "fte\"};\nb->setToolTip(q(tips[m]));", {1}},
        {"a quote inside a character literal", "char q = '\"'; auto s = \"\xC3\xA4\";", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(faultyLiteralLines(c.source), c.faulty);
    }
}

TEST(SourceTexts, NoUtf8BytesInWindows1252Literals)
{
    const fs::path root = testing_support::sourceDir();
    std::ostringstream faults;
    std::size_t files = 0;
    for (const char* top : {"src", "apps", "tools", "bench"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root / top, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const fs::path& p = it->path();
            if (!it->is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h"))
                continue;
            std::ifstream in(p, std::ios::binary);
            const std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++files;
            for (std::size_t line : faultyLiteralLines(src))
                faults << fs::relative(p, root).string() << ":" << line << "\n";
        }
    }
    EXPECT_GT(files, 100u) << "the sources were not found under " << root;
    EXPECT_EQ(faults.str(), "") << "write these texts with \\x escapes (Windows-1252)";
}

} // namespace
