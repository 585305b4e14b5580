/*
 * Finds the school type a typed answer names, by its first ten characters in upper case; blank
 * answers and unknown names give false.
 */
#include "distribution/school_type_operations.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"

#include <algorithm>

namespace korva {

bool SchoolTypeOfAnswer(const tdaten2& plan, std::string_view answer, std::string& name, std::uint16_t& number)
{
    name.clear();
    number = 0;
    // all_of also holds for an empty range, so an empty answer ends here too.
    if (std::all_of(answer.begin(), answer.end(), [](char c) { return c == ' '; }))
        return false;
    name = UpperCaseGerman(answer.substr(0, 10));
    number = FindSchoolTypeByName(plan, name);
    return number != 0;
}

} // namespace korva
