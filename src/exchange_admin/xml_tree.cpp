/*
 * Looks up children and attributes of a parsed XML element and converts their text to numbers and
 * truth values. The ValueAs functions go through child(), so with repeated names the first one
 * counts. Text that cannot be read as a number yields the caller's default rather than an error.
 */
#include "exchange_admin/xml_tree.h"

#include <charconv>

namespace korva::exchange {

// The pointer leads into children and holds only while that vector is unchanged.
const XmlElement* XmlElement::child(std::string_view childName) const
{
    for (const auto& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

std::string XmlElement::attribute(std::string_view attributeName) const
{
    for (const auto& [name, value] : attributes)
        if (name == attributeName)
            return value;
    return {};
}

std::int32_t ParseWholeNumber(std::string_view text, std::int32_t def)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign, so a plus has to go first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return def;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12a" gives the default, not 12.
    if (ec != std::errc() || end != text.data() + text.size())
        return def;
    return value;
}

std::string ValueAsText(const XmlElement& row, std::string_view childName)
{
    const XmlElement* c = row.child(childName);
    return c ? c->text : std::string();
}

std::int32_t ValueAsInteger(const XmlElement& row, std::string_view childName, std::int32_t def)
{
    const XmlElement* c = row.child(childName);
    return c ? ParseWholeNumber(c->text, def) : def;
}

std::int32_t ValueAsWholeNumber(const XmlElement& row, std::string_view childName, std::int32_t def)
{
    std::string text = ValueAsText(row, childName);
    const auto dot = text.find('.');
    // ".5" leaves an empty text and so gives the default, not 0.
    if (dot != std::string::npos)
        text.resize(dot);
    return ParseWholeNumber(text, def);
}

bool ValueAsBoolean(const XmlElement& row, std::string_view childName)
{
    const std::string t = ValueAsText(row, childName);
    // Compared exactly, without trimming: "True" or " 1" counts as false, as does a missing child.
    if (t == "true" || t == "1")
        return true;
    return false;
}

} // namespace korva::exchange
