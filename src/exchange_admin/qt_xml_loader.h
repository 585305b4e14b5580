#pragma once
// Reads the XML exports of other school programs into plain trees (exchange_admin/xml_tree.h)
// with Qt's stream reader. A document with a document type declaration or any entity
// reference beyond the five built-in ones is refused, so that a file can neither pull in
// anything from outside nor expand itself; sizes, depth and element counts are capped.

#include "exchange_admin/xml_tree.h"

#include <string>
#include <string_view>

namespace korva::exchange {

struct XmlLimits {
    std::size_t maxBytes = 64u * 1024u * 1024u;
    std::size_t maxElements = 2'000'000;
    std::size_t maxDepth = 64;
    std::size_t maxTextBytes = 1u * 1024u * 1024u;
};

// Parses the document; false with a German message naming the line on any refusal or error.
bool ParseXmlDocument(std::string_view bytes, XmlElement& root, std::string& error, const XmlLimits& limits = {});
// Reads the file (capped) and parses it.
bool LoadXmlDocument(const std::string& path, XmlElement& root, std::string& error);
// Makes the ASV readers use LoadXmlDocument for their XML forms.
void InstallXmlLoader();

} // namespace korva::exchange
