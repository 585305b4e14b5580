#pragma once
// The plain message box of the plan operations: the text with an OK button and no icon.

#include <string>

namespace korva {

void ShowPlainMessage(const std::string& text);

} // namespace korva
