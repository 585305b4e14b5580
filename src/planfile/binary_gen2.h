#pragma once
// Reader of the binary plan files: the second generation (format versions 200 and up)
// itself, and the first generation handed on to its own reader.

#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

// Converts a binary plan file of any version into the plan (initialised first). False when
// the file is refused or damaged; `error` then holds the German message, which the reader
// does not show. Sets the setting `Grossklein` from a second-generation file; may show the
// messages and the question the conversion asks (partial classes, school types).
bool ReadBinaryPlan(std::string_view bytes, tdaten2& plan, std::string& error);

// The same for a file: reads it whole and shows a refusal as a warning box (with the button
// Abort for the second generation's own refusals).
bool ReadBinaryPlanFile(tdaten2& plan, const std::string& fileName);

} // namespace korva
