#pragma once
// The two standard message boxes of both programs, shown through platform::dialogs().

#include <string>

namespace korva {

// Modal question box with Yes and No; true when Yes was chosen.
bool ConfirmYesNo(const std::string& message);
// The same with No as the default button, for a Yes that may cost data.
bool ConfirmYesNoDefaultNo(const std::string& message);
// Modal warning box with OK.
void ShowWarning(const std::string& message);

} // namespace korva
