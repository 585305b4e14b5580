#pragma once
// The open plan written in the form of the timetable program's XML export: time grid, rooms,
// subjects, teachers, classes and one lesson per coupling ring with its placed times. A plan
// written so reads back through the XML import; names go into identifiers unchanged.

#include <string>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

// The namespace of the exchange document's elements.
inline constexpr const char* kUntisXmlNamespace = "urn:korva:stundenplan-austausch:1";

// The whole document, UTF-8 without byte-order mark.
std::string WriteUntisXmlExport(const tdaten2& plan);

} // namespace korva::exchange
