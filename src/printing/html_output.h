#pragma once
// The text pieces of a layout written as an HTML page or as semicolon-separated text: the fixed
// fragments that open and close documents, grids, rows and cells, and the encoding of printed
// texts (blanks and umlauts as entities, changed records highlighted). Values from the plan are
// escaped when they are expanded (`HtmlFieldValueEscape`), so only the layout's own literal
// text can carry markup.

#include "printing/printing_services.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

struct tdruckformat2;

inline constexpr std::uint32_t kHighlightBackground = 0x2000000;
inline constexpr std::uint32_t kHighlightBold = 0x4000000;
inline constexpr std::uint32_t kHighlightColor = 0x8000000;
inline constexpr std::uint32_t kHighlightColourBits = 0xFFFFFF; // a colour as 0x00BBGGRR

// The program's change-highlight setting, which every new output starts from, is
// printingServices().ChangeHighlight; the plan tests window loads it from and saves it to the
// settings.

// The growing output of one layout.
struct HtmlOutput {
    bool html = true;                          // false: the semicolon-separated text form
    std::uint32_t highlight = printingServices().ChangeHighlight; // the change-highlight setting
    std::string text{};
};

// "&", "<", ">" and the double quote as entities; everything else unchanged.
std::string HtmlFieldValueEscape(const std::string& value);

// Appends the fixed fragment 0..30 for the element. `rowLines` is the rowspan of fragment 29.
void HtmlElementText(HtmlOutput& out, const tdruckformat2& layout, int element, int fragment, int rowLines = 1);

// The stylesheet and the script that pages link by these names beside them, and their texts
// for a school that has none of its own.
inline constexpr const char* kHtmlStyleSheetName = "korva.css";
inline constexpr const char* kHtmlScriptName = "korva.js";
std::string DefaultHtmlStyleSheet();
std::string DefaultHtmlScript();

// The head of the programs' HTML settings until a school writes its own.
inline constexpr const char* kDefaultHtmlHead =
    "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"korva.css\"></link><script src=\"korva.js\" "
    "type=\"text/javascript\"></script><title>KORVA</title></head>";

// The standard document type and body start of the frame.
inline constexpr const char* kDefaultHtmlDocType = "<!DOCTYPE html>";
inline constexpr const char* kDefaultHtmlBodyStart = "<body>";

// The pages are written in Windows-1252: a head that declares no character set gets the
// declaration after its "<head>", or browsers show the umlauts garbled.
std::string HtmlHeadWithCharset(const std::string& head);

// Which of the stylesheet and the script a page links, as the files beside `htmlFile`. Each one
// linked is written there unless it exists (a school's own is kept); `failedName` and `error` say
// which could not be written and why.
struct LinkedHtmlFiles {
    std::vector<std::filesystem::path> files;
    std::string failedName;
    std::string error;
    bool ok() const { return failedName.empty(); }
};
LinkedHtmlFiles WriteHtmlFilesLinkedBy(const std::string& page, const std::filesystem::path& htmlFile);

// In HTML mode the text with runs of blanks and the umlauts as entities (outside tags and
// quoted parts), a leading blank kept, and with `highlight` marked as the setting says; in text
// mode the text itself. Appended when `output` is set.
std::string HtmlEncodeText(HtmlOutput& out, const std::string& text, bool output, bool highlight);

// Replaces every occurrence of `what` outside HTML tags and double-quoted parts by `by`.
void ReplaceOutsideTags(std::string& text, const std::string& what, const std::string& by);

// Six hex digits RRGGBB of a colour kept as 0x00BBGGRR.
std::string ColorToHtmlHex(std::uint32_t color);

// True when the name contains ".htm" or ".php" (exactly these letters); other names get the
// text form.
bool IsHtmlFileName(const std::string& name);

// The width an HTML attribute gets for a length in 1/10 mm.
int HtmlWidth(int tenthsOfMillimetre);

} // namespace korva
