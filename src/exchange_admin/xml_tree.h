#pragma once
// A parsed XML document as plain data: element names, their text and their child elements in
// document order. Texts are Windows-1252. The readers look values up by child name, exactly
// (case-sensitive).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva::exchange {

struct XmlElement {
    std::string name;
    std::string text; // the element's own character data, concatenated
    std::vector<XmlElement> children;
    std::vector<std::pair<std::string, std::string>> attributes; // name and value, in document order
    std::int64_t line = 0; // where the element starts in the file
    // Document element only: the texts in which a character Windows-1252 lacks became its
    // nearest letter or '?', as they read now, each once, with the line of the first.
    std::vector<std::pair<std::string, std::int64_t>> adjustedTexts;

    // The first child of that name, or nullptr.
    const XmlElement* child(std::string_view childName) const;
    // The value of the attribute of that name; empty when there is none.
    std::string attribute(std::string_view attributeName) const;
};

// Value conversions of a row's child element (missing child: the default).
std::string ValueAsText(const XmlElement& row, std::string_view childName);
std::int32_t ValueAsInteger(const XmlElement& row, std::string_view childName, std::int32_t def);
// Cut before the first "." (2.5 gives 2), then read as an integer.
std::int32_t ValueAsWholeNumber(const XmlElement& row, std::string_view childName, std::int32_t def);
bool ValueAsBoolean(const XmlElement& row, std::string_view childName);

// A whole decimal number with optional sign and surrounding blanks; the default otherwise or on
// overflow of 32 bits.
std::int32_t ParseWholeNumber(std::string_view text, std::int32_t def);

} // namespace korva::exchange
