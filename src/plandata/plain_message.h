#pragma once
// The plain message box of the plan-data operations: text, OK, no icon.

#include <string>

namespace korva {

void ShowPlainMessage(const std::string& text);

} // namespace korva
