#pragma once
// The question for a school type by its name (through the one-line text input).

#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// "Geben Sie den gewünschten Schultyp ein:"; true when the confirmed answer names a school type
// of the plan (see `SchoolTypeOfAnswer`); a cancel gives an empty name and false. `answered`,
// when given, tells a cancel from a confirmed answer that is empty.
bool AskSchoolTypeName(const tdaten2& plan, std::string& name, std::uint16_t& number, bool* answered = nullptr);

} // namespace korva
