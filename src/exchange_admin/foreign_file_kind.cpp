#include "exchange_admin/foreign_file_kind.h"

#include <algorithm>
#include <cctype>

namespace korva::exchange {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string_view skipBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\f");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// Text hardly holds control characters; binary data has one in about ten bytes. A stray one in
// a line of text is the reader's to name, so only a share of them in the head decides.
bool looksBinary(std::string_view head)
{
    const auto controls = std::count_if(head.begin(), head.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 32 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A;
    });
    return static_cast<std::size_t>(controls) * 20 > head.size();
}

} // namespace

namespace {

// Where an HTML page's markup begins, past a byte-order mark, blanks, an XML declaration and
// comments; empty when it is not reached in the head of the file.
std::string_view markupStart(std::string_view bytes)
{
    std::string_view text = bytes.substr(0, 4096);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (;;) {
        text = skipBlanks(text);
        std::string_view end;
        if (text.starts_with("<?"))
            end = "?>";
        else if (text.starts_with("<!--"))
            end = "-->";
        else
            break;
        const std::size_t at = text.find(end);
        if (at == std::string_view::npos)
            return {};
        text.remove_prefix(at + end.size());
    }
    return text;
}

bool startsWithHtmlDoctype(std::string_view text)
{
    return startsWithNoCase(text, "<!doctype") && startsWithNoCase(skipBlanks(text.substr(9)), "html");
}

} // namespace

bool LooksLikeHtmlWithDoctype(std::string_view bytes) { return startsWithHtmlDoctype(markupStart(bytes)); }

bool LooksLikeHtml(std::string_view bytes)
{
    const std::string_view text = markupStart(bytes);
    if (startsWithNoCase(text, "<!doctype"))
        return startsWithHtmlDoctype(text);
    return startsWithNoCase(text, "<html") &&
           (text.size() == 5 || text[5] == '>' || std::isspace(static_cast<unsigned char>(text[5])));
}

std::string ForeignFileKind(std::string_view bytes)
{
    struct Signature {
        std::string_view start;
        const char* kind;
    };
    static constexpr Signature kSignatures[] = {
        {"\x89PNG\r\n\x1A\n", "ein PNG-Bild"},
        {"\xFF\xD8\xFF", "ein JPEG-Bild"},
        {"GIF87a", "ein GIF-Bild"},
        {"GIF89a", "ein GIF-Bild"},
        {"%PDF-", "ein PDF-Dokument"},
        {"PK\x03\x04", "ein ZIP-Archiv (auch Excel- und Word-Dateien sind solche)"},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "ein Dokument von Excel oder Word im alten Format"},
        {"\xFF\xFE", "eine Textdatei in UTF-16"},
        {"\xFE\xFF", "eine Textdatei in UTF-16"},
    };
    for (const Signature& s : kSignatures)
        if (bytes.starts_with(s.start))
            return s.kind;
    if (LooksLikeHtml(bytes))
        return kHtmlPageKind;
    if (looksBinary(bytes.substr(0, 4096)))
        return "eine Bin\xE4rdatei, keine Textdatei";
    return {};
}

} // namespace korva::exchange
