#pragma once
// Reader of the first-generation binary plan files (format versions 41 to 199). The file
// is read into an image of its own items first and then converted into the plan record.

#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

// Converts a first-generation file into the plan, which must be empty. False when the file
// is refused or damaged; `error` then holds the German message (the reader shows none of
// the refusals itself). Along the way it shows the warning "Dateiversion " + version.
bool ReadOldBinaryPlan(std::string_view bytes, tdaten2& plan, std::string& error);

// The same for a file: reads it whole and shows a refusal as a warning box. The supervision
// file of the old program is not read (the name is always empty here).
bool ReadOldBinaryPlanFile(tdaten2& plan, const std::string& fileName, const std::string& supervisionFileName);

// The DOS code page's umlauts and sharp s in Windows-1252; every other byte unchanged.
std::string ConvertDosUmlauts(std::string_view text);

} // namespace korva
