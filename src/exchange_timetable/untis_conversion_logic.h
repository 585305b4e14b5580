#pragma once
// What the conversion window decides: the format of its radio choice and the file dialog that
// goes with it, the protocol as shown and saved, and the adoption of the converted plan.

#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

struct UntisFileChoice {
    int format = 0;     // 0: no format chosen
    std::string filter; // "UNTIS (*.GPN)"
    std::string suffix; // "GPN"
};

// Item 0 GPN file, 1 XML export, 2 XML and CSV exports (the CSV files are taken from the
// XML file's folder); any other item chooses nothing.
UntisFileChoice UntisFileChoiceOf(int item);

// The lines of the protocol view: "Keinen Fehler gefunden" when the import said nothing.
std::vector<std::string> UntisProtocolView(const std::vector<std::string>& protocol);
// What a read brought in, as the other exchange windows count it: "plan.gpn enth\xE4lt", then one
// line each for classes, teachers, subjects, rooms and lesson units.
std::vector<std::string> UntisReadCounts(const tdaten2& plan, const std::string& fileName);

// The text of a saved protocol or GPN list: one line each, CR LF.
std::string UntisLinesFileText(const std::vector<std::string>& lines);

// The advice shown before the converted plan replaces the open plan.
std::string UntisAdoptAdvice();

// Replaces the open plan by the converted one and empties the latter. False (the open plan
// unchanged, the converted plan kept) when the copy could not be made.
bool AdoptUntisPlan(tdaten2& openPlan, tdaten2& converted);

} // namespace korva::exchange
