#pragma once
// Where a refused value's reason (RefuseInput) appears: as a tooltip under the control that has
// the focus, and in the status line of its window where that has one.

#include <string>

namespace korva {

void ShowRefusedInput(const std::string& reason);

} // namespace korva
