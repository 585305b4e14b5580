#pragma once
// What a file is when it is plainly not the text an import expects: a web page saved from a
// browser, a picture, a PDF or office document, a UTF-16 text or some other binary file. The
// imports name that kind when they refuse the file, instead of reading its bytes as records.

#include <string>
#include <string_view>

namespace korva::exchange {

// The kind in German with its article ("eine HTML-Seite", "ein PNG-Bild", ...); empty when the
// bytes may be the text of an export (an empty file too).
std::string ForeignFileKind(std::string_view bytes);

// True when the bytes begin as an HTML page does (a document type "html" or an <html> element,
// after a byte-order mark, blanks, an XML declaration and comments).
bool LooksLikeHtml(std::string_view bytes);
// The same, beginning with the document type "html" (which no XML reader takes).
bool LooksLikeHtmlWithDoctype(std::string_view bytes);

inline constexpr const char* kHtmlPageKind = "eine HTML-Seite";

} // namespace korva::exchange
