#pragma once
// Folder choice of the substitution planner.

#include <string>

namespace platform {

// Lets the user choose a folder, starting at `folder` or, when that does not exist, at the
// program folder. True when a folder was chosen; `folder` then holds it (Windows-1252).
// The dialog is shown through the dialog service under the name "Ordnerauswahl".
bool SelectFolderOrProgramFolder(std::string& folder);

} // namespace platform
