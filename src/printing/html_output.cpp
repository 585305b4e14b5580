/*
 * Builds the markup or separator text for layout elements and appends it to an HtmlOutput. Field
 * values pass through HtmlFieldValueEscape before HtmlEncodeText, which can therefore treat the
 * remaining angle brackets as tags. HtmlElementText adds the numbered structure around the texts;
 * it keeps no record of open tags, so callers must request opening and closing fragments in
 * matching order. For a complete page, WriteHtmlFilesLinkedBy looks for the stylesheet and script
 * names and writes the default files beside it where they are absent.
 */
#include "printing/html_output.h"

#include "printing/element_tree.h"
#include "printing/print_layout.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"

#include "platform/files.h"

#include <cctype>
#include <cstdio>
#include <utility>

namespace korva {

namespace {

constexpr const char* kCrLf = "\r\n";

// The letter lands inside a quoted class attribute, so it is escaped like a field value and cannot
// end the attribute early.
std::string Letter(char c) { return HtmlFieldValueEscape(std::string(1, c)); }

std::string WidthAttribute(int tenths) { return " width=\"" + std::to_string(HtmlWidth(tenths)) + "\""; }

char RowHeadLetter(const tdruckformat2& layout, int grid)
{
    const int r = FindChildElement(layout, grid, grid, kArtZeilenkopf);
    const tvformatelement2* head = layout.element(r);
    return head ? head->Sort : '-';
}

// Whether an attribute of the page names the file as it stands (href="korva.css", src='korva.js').
bool LinksFileBeside(const std::string& page, const std::string& name)
{
    // A rejected hit does not end the search, because the name may first occur in plain text or
    // behind a path: href="css/korva.css" fails on the slash before the name, while a later
    // href="korva.css" still counts.
    for (std::size_t at = page.find(name); at != std::string::npos; at = page.find(name, at + 1)) {
        const char before = at > 0 ? page[at - 1] : ' ';
        const char after = at + name.size() < page.size() ? page[at + name.size()] : ' ';
        if ((before == '"' || before == '\'' || before == '=') &&
            (after == '"' || after == '\'' || after == ' ' || after == '>'))
            return true;
    }
    return false;
}

} // namespace

// Must run only once per value, since a second pass would escape the ampersands of the entities
// written by the first. Single quotes stay, so the result suits text and double-quoted attributes.
std::string HtmlFieldValueEscape(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Halves the length in integer arithmetic: an inch of 254 tenths gives 127, and 101 gives 50.
// Multiplying first matters, because 127 / 254 alone would be 0.
int HtmlWidth(int tenthsOfMillimetre) { return tenthsOfMillimetre * 127 / 254; }

std::string ColorToHtmlHex(std::uint32_t color)
{
    // Six digits and the terminating zero fit because each mask limits its part to two digits. The
    // lowest byte is red and comes first: 0x00112233 becomes 332211.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return digits;
}

bool IsHtmlFileName(const std::string& name)
{
    return name.find(".htm") != std::string::npos || name.find(".php") != std::string::npos;
}

void ReplaceOutsideTags(std::string& text, const std::string& what, const std::string& by)
{
    if (what.empty())
        return;
    // A double quote flips quoted inside a tag as well, so a closing bracket within an attribute
    // value does not end the tag. Quotes in plain text shield what they enclose in the same way.
    bool quoted = false, inTag = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '<') {
            inTag = true;
        } else if (!quoted && c == '>') {
            inTag = false;
        } else if (!quoted && !inTag && text.compare(i, what.size(), what) == 0) {
            // For three blanks and the seven-character replacement used by HtmlEncodeText, i
            // advances 7 - 2 = 5 to the semicolon. One step later the inserted blank and the third
            // original blank form a new pair, which is replaced too. A replacement no longer than
            // the searched text is skipped whole.
            text.replace(i, what.size(), by);
            // Go on at the last inserted character, so that a replacement that ends in the
            // searched text (a run of blanks) is seen again.
            i += by.size() > what.size() ? by.size() - what.size() : by.size();
            continue;
        }
        ++i;
    }
}

std::string HtmlEncodeText(HtmlOutput& out, const std::string& text, bool output, bool highlight)
{
    std::string t = text;
    if (out.html) {
        // Runs of blanks come before the single leading blank: two leading blanks already start
        // with an entity by then, so the test of t[0] catches only a lone one.
        ReplaceOutsideTags(t, "  ", "&nbsp; ");
        static const std::pair<const char*, const char*> umlauts[] = {
            {"\xFC", "&uuml;"}, {"\xDC", "&Uuml;"}, {"\xE4", "&auml;"}, {"\xC4", "&Auml;"},
            {"\xF6", "&ouml;"}, {"\xD6", "&Ouml;"}, {"\xDF", "&szlig;"}};
        for (const auto& [what, by] : umlauts)
            ReplaceOutsideTags(t, what, by);
        if (!t.empty() && t[0] == ' ')
            t.replace(0, 1, "&nbsp;");
        // Marking comes last, because the leading-blank test needs the first character of the text
        // itself, not the bracket of a wrapping tag. With both bits set, the bold tag stands
        // inside the font tag.
        if (highlight) {
            if (out.highlight & kHighlightBold)
                t = "<b>" + t + "</b>";
            if (out.highlight & kHighlightColor)
                t = "<font color=\"#" + ColorToHtmlHex(out.highlight & 0xFFFFFF) + "\">" + t + "</font>";
        }
    }
    if (output)
        out.text += t;
    return t;
}

std::string HtmlHeadWithCharset(const std::string& head)
{
    // The lowered copy has the same length, so open is also a valid position in the untouched
    // head. A head tag that carries attributes is not found, and the head comes back unchanged.
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t open = lower.find("<head>");
    if (lower.find("charset") != std::string::npos || open == std::string::npos)
        return head;
    std::string declared = head;
    declared.insert(open + 6, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">");
    return declared;
}

void HtmlElementText(HtmlOutput& out, const tdruckformat2& layout, int element, int fragment, int rowLines)
{
    const tvformatelement2* e = layout.element(element);
    std::string& o = out.text;
    // In the text form a fragment shrinks to a separator: the cell ends 13, 21 and 22 become
    // semicolons, while the row ends and both sides of a paragraph become line breaks. The frame
    // fragments 0 and 1 write nothing.
    if (!out.html) {
        switch (fragment) {
        case 4: case 5: case 9: case 11: case 15: case 30: o += kCrLf; break;
        case 8: case 13: case 21: case 22: o += ";"; break;
        case 18: case 28: o += " "; break;
        default: break;
        }
        return;
    }
    switch (fragment) {
    case 0: {
        // The frame the settings hold, each part falling back on the standard one.
        const HtmlExportStart& start = programState().HtmlStart;
        o += start.DocType.empty() ? std::string(kDefaultHtmlDocType) : start.DocType;
        o += kCrLf;
        o += "<html>";
        o += kCrLf;
        o += HtmlHeadWithCharset(start.Head.empty() ? std::string(kDefaultHtmlHead) : start.Head);
        o += kCrLf;
        o += start.BodyStart.empty() ? std::string(kDefaultHtmlBodyStart) : start.BodyStart;
        o += kCrLf;
        break;
    }
    case 1: o += "</body></html>"; break;
    case 4: {
        o += "<p class=\"seite\" ";
        const int align = e ? (e->PosBezug & 3) : 0;
        if (align == 0) o += "style=\"text-align:left\"";
        else if (align == 1) o += "style=\"text-align:right\"";
        else if (align == 2) o += "style=\"text-align:center\"";
        o += ">";
        o += kCrLf;
        break;
    }
    case 5: o += "</p>"; o += kCrLf; break;
    case 7: {
        if (!e)
            break;
        if (e->Art == kArtTabelle)
            o += "<table class=\"aussen\"";
        else
            o += "<table class=\"" + Letter(RowHeadLetter(layout, element)) + "\"";
        if (e->Links.Width > 0)
            o += " border=\"" + std::to_string(e->Links.Width) + "\"";
        o += ">";
        // A positive YSizeMax opens the first row and its first cell here. Fragments 8 and 11
        // close them under the same test, so the three conditions must stay alike. A list without
        // that height gets a colgroup instead: one column for its own width and one for each
        // column head.
        if (e->YSizeMax > 0) {
            o += "<tr><th";
            if (e->XSizeMin == e->XSizeMax)
                o += WidthAttribute(e->XSizeMin);
            o += ">";
            o += kCrLf;
        } else if (e->Art == kArtListe) {
            o += "<colgroup><col" + WidthAttribute(e->XSizeMax) + "/>";
            for (const int h : CollectColumnHeaders(layout, element))
                o += "<col" + WidthAttribute(layout.element(h)->XSizeMax) + "/>";
            o += "</colgroup>";
        }
        break;
    }
    case 8: if (e && e->YSizeMax > 0) { o += "</th>"; o += kCrLf; } break;
    case 9: o += "</table>"; o += kCrLf; break;
    case 10:
        o += "<th";
        if (e && e->XSizeMin == e->XSizeMax)
            o += WidthAttribute(e->XSizeMin);
        o += ">";
        o += kCrLf;
        break;
    case 11: if (e && e->YSizeMax > 0) { o += "</tr>"; o += kCrLf; } break; // E: the grid
    case 12: o += "<tbody class=\"" + Letter(e ? e->Sort : '-') + "\"><tr><th>"; o += kCrLf; break;
    case 13: case 21: o += "</th>"; o += kCrLf; break;
    case 14: case 27: o += "<td>"; o += kCrLf; break;
    case 15: o += "</tr></tbody>"; o += kCrLf; break;
    case 18: o += " "; break;
    case 22: case 28: o += "</td>"; o += kCrLf; break;
    case 23: o += "<table class=\"innen\">"; o += kCrLf; break; // closed by fragment 24
    case 24: o += "</table>"; o += kCrLf; break;
    case 25: o += "<tr>"; o += kCrLf; break;
    case 26: o += "</tr>"; o += kCrLf; break;
    // The head cell spans rowLines rows of this group, so a value of 3 calls for two fragments 30
    // before fragment 15 closes it.
    case 29: {
        const std::string r = Letter(e ? e->Sort : '-');
        o += "<tbody class=\"" + r + "\"><tr class=\"" + r + "\"><th rowspan=\"" + std::to_string(rowLines)
             + "\" class=\"" + r + "\">";
        o += kCrLf;
        break;
    }
    case 30: o += "</tr><tr class=\"" + Letter(e ? e->Sort : '-') + "\">"; o += kCrLf; break;
    default: break; // 2, 3, 17, 19, 20 and unknown numbers write nothing
    }
}

std::string DefaultHtmlStyleSheet()
{
    // The class names must match those HtmlElementText writes: seite in fragment 4 and innen in
    // fragment 23.
    return "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; }\r\n"
           "table { border-collapse: collapse; }\r\n"
           "th, td { border: 1px solid #808080; padding: 2px 4px; vertical-align: top; }\r\n"
           "table.innen th, table.innen td { border: none; padding: 0 2px; }\r\n"
           "p.seite { margin: 4px 0; }\r\n";
}

// Leaves the position alone when the address already names an anchor. getMonth counts from 0 and
// both parts are padded, so day 5 with month index 2 looks for a name beginning 05.03.
std::string DefaultHtmlScript()
{
    // A page of several days opens at today's plan; its anchors are named "dd.mm.yyyy".
    return "document.addEventListener(\"DOMContentLoaded\", function () {\r\n"
           "  if (location.hash) return;\r\n"
           "  var d = new Date();\r\n"
           "  var two = function (n) { return (n < 10 ? \"0\" : \"\") + n; };\r\n"
           "  var today = two(d.getDate()) + \".\" + two(d.getMonth() + 1) + \".\" + d.getFullYear();\r\n"
           "  var marks = document.getElementsByName(today);\r\n"
           "  if (marks.length > 0) marks[0].scrollIntoView();\r\n"
           "});\r\n";
}

// Takes the stylesheet first, then the script, and stops at the first failed write, so files then
// holds only what was settled before it. A file that already exists is listed as well, untouched.
LinkedHtmlFiles WriteHtmlFilesLinkedBy(const std::string& page, const std::filesystem::path& htmlFile)
{
    LinkedHtmlFiles result;
    const std::pair<const char*, std::string (*)()> ours[] = {{kHtmlStyleSheetName, &DefaultHtmlStyleSheet},
                                                              {kHtmlScriptName, &DefaultHtmlScript}};
    for (const auto& [name, text] : ours) {
        if (!LinksFileBeside(page, name))
            continue;
        const std::filesystem::path file = htmlFile.parent_path() / name;
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            const platform::FileResult written = platform::writeFileAtomically(file, text());
            if (!written) {
                result.failedName = name;
                result.error = written.error;
                return result;
            }
        }
        result.files.push_back(file);
    }
    return result;
}

} // namespace korva
