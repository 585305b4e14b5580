#pragma once
// Qualifications and school types as the teaching-load figures use them. The operations
// themselves live with the base-data editor (basedata/qualifications, basedata/school_types_logic)
// and are reached through this header.

#include "basedata/qualifications.h"
#include "basedata/school_types_logic.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

// The school type a typed answer names: an answer that is empty without its blanks gives an
// empty name and false; otherwise the name is its first 10 characters in upper case and the
// result says whether the plan has a school type of that name (`number`, else 0).
bool SchoolTypeOfAnswer(const tdaten2& plan, std::string_view answer, std::string& name, std::uint16_t& number);

} // namespace korva
