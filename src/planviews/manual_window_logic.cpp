/*
 * Turns the manual's base address and a topic into the address of a help page. The setting is
 * loaded and saved as plain text; CurrentManualAddress takes it, or the program folder when it is
 * empty, and BuildManualAddress checks it before adding page and topic. A refusal travels back as
 * nullopt.
 */
#include "planviews/manual_window_logic.h"

#include "plandata/ini_file.h"
#include "platform/cp1252.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>

namespace korva {

namespace {

bool isUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Only the text is lowered, so the prefix must be passed in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// A path of percent-encoded segments: no blanks, quotes, queries, anchors or backslashes, no
// ".." and no broken escapes.
bool isSafePath(std::string_view path)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c == '%') {
            // Both hex digits must lie inside the path: "/a%2" has size 4 and its "%" at 2, so 2 +
            // 2 >= 4 refuses it.
            if (i + 2 >= path.size() || !std::isxdigit(static_cast<unsigned char>(path[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(path[i + 2])))
                return false;
            i += 2;
            continue;
        }
        if (!(isUnreserved(c) || c == '/' || c == ':' || c == '+' || c == ',' || c == ';' || c == '=' || c == '!'
              || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*'))
            return false;
    }
    std::size_t start = 0;
    // Walks the segments between slashes: "/a/../b" gives "", "a", then "..", which refuses the
    // path. After the last segment, start becomes size + 1 and ends the loop.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Accepts a name with an optional port of one to five digits, as in "host:8080". User names and
// bracketed addresses fail on their characters.
bool isSafeHost(std::string_view host)
{
    if (host.empty() || host.front() == '.' || host.front() == '-')
        return false;
    const std::size_t colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '.' || c == '-'))
            return false;
    if (colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5)
            return false;
        for (unsigned char c : port)
            if (!std::isdigit(c))
                return false;
    }
    return true;
}

} // namespace

void LoadManualSettings(const tnewinifile& ini)
{
    // A missing entry reads as empty, which CurrentManualAddress takes as the wish for the default
    // address.
    viewServices().HandbuchAdresse = ini.ReadString("Parameter", "Handbuchadresse", "");
}

void SaveManualSettings(tnewinifile& ini)
{
    ini.WriteString("Parameter", "Handbuchadresse", viewServices().HandbuchAdresse);
}

std::string DefaultManualAddress()
{
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    // Works on the generic form, whose separators are forward slashes. A blank (0x20) is written
    // as "%20", high half first.
    for (unsigned char c : platform::programFolder().generic_string()) {
        if (c == '/' || c == ':' || isUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    if (encoded.empty() || encoded.front() != '/')
        encoded.insert(encoded.begin(), '/');
    return "file://" + encoded;
}

std::optional<std::string> CheckManualBaseAddress(std::string_view base)
{
    std::string text(base);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7F)
            return std::nullopt;
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (!startsWithNoCase(text, scheme))
            continue;
        const std::string_view rest = std::string_view(text).substr(scheme.size());
        // Without a slash, find gives npos: the host takes the whole rest and the path stays
        // empty, which is accepted.
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (!isSafeHost(host) || !isSafePath(path))
            return std::nullopt;
        return text;
    }
    if (startsWithNoCase(text, "file://")) {
        std::string_view rest = std::string_view(text).substr(7);
        // Removes 9 of the 10 matched characters so that the slash stays as the start of the path.
        // The returned text still contains "localhost".
        if (startsWithNoCase(rest, "localhost/"))
            rest.remove_prefix(9);
        if (rest.empty() || rest.front() != '/' || !isSafePath(rest))
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

std::string PercentEncode(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Encoding runs on the UTF-8 bytes, so one Windows-1252 character can give several groups:
    // 0xE4 becomes "%C3%A4".
    for (unsigned char c : platform::cp1252::toUtf8(text)) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> BuildManualAddress(int program, std::string_view base, std::string_view topic)
{
    const char* page = program == 1 ? "/handbuch/korva/korva.html" : program == 2 ? "/handbuch/dremola/dremola.html" : nullptr;
    if (!page)
        return std::nullopt;
    const std::optional<std::string> checked = CheckManualBaseAddress(base);
    if (!checked)
        return std::nullopt;
    std::string address = *checked + page;
    if (!topic.empty()) {
        // Splits at the first "#" before encoding, since PercentEncode would turn it into "%23",
        // as it does with any later one. "plan#a b" gives "?plan#a%20b".
        const std::size_t hash = topic.find('#');
        address += "?" + PercentEncode(topic.substr(0, hash));
        if (hash != std::string_view::npos)
            address += "#" + PercentEncode(topic.substr(hash + 1));
    }
    return address;
}

std::optional<std::string> CurrentManualAddress(int program, std::string_view topic)
{
    // The default goes through the same check as a stored address. Its temporary string lives
    // until the call returns, and the result owns its own text.
    return BuildManualAddress(program, viewServices().HandbuchAdresse.empty() ? DefaultManualAddress() : viewServices().HandbuchAdresse, topic);
}

} // namespace korva
