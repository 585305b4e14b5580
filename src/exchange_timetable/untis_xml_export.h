#pragma once
// The open plan written in the form of the timetable program's XML export: time grid, rooms,
// subjects, teachers, classes and one lesson per coupling ring with its placed times. A plan
// written so reads back through the XML import; names go into identifiers unchanged.

#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

// The namespace of the exchange document's elements.
inline constexpr const char* kUntisXmlNamespace = "urn:korva:stundenplan-austausch:1";

// The whole document, UTF-8 without byte-order mark.
std::string WriteUntisXmlExport(const tdaten2& plan);

enum class UntisExportForm { Xml, Gpn };
// What of the plan the form cannot carry, one line per kind with the entries it concerns;
// empty when the plan passes whole.
std::vector<std::string> UntisExportLosses(const tdaten2& plan, UntisExportForm form);

} // namespace korva::exchange
