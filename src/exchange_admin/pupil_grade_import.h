#pragma once
// The pupils of chosen year levels and their course membership taken from the school
// administration's grade export into a plan: the export is read and converted into a plan of
// its own, its units are matched with the plan's by name, and every matched unit of those year
// levels gets exactly the imported members (pupils the plan lacks are appended).

#include "plandata/auswahlmenge.h"

#include <string>

namespace korva {

struct tdaten2;

namespace exchange {

// Grades hold year level g as member g + 1. Empty when imported; otherwise the German reason,
// and the plan is as it was. The XML reader must be installed (exchange_admin_xml).
std::string ImportPupilsFromGradeExport(tdaten2& plan, const std::string& path, const TAuswahlMenge& grades);

} // namespace exchange
} // namespace korva
