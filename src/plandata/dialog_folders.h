#pragma once
// Where the file dialogs open: a file is looked for or saved near the plan it belongs to, and a
// second file of the same kind goes where the first went.

#include <filesystem>
#include <string_view>

namespace korva {

// The folder last chosen in this run for files of `kind` ("plan", "pdf", "html", ...); else
// the folder of `planFile` (the open plan, empty for none); else the user's home folder.
std::filesystem::path DialogStartFolder(std::string_view kind, const std::filesystem::path& planFile);
// Remembers the folder of a file chosen for `kind`.
void RememberDialogFolder(std::string_view kind, const std::filesystem::path& chosenFile);
// The open plan's file (the setting aktplan); empty when that names no existing file.
std::filesystem::path OpenPlanFile();
// Forgets every remembered folder (a new start; tests).
void ForgetDialogFolders();

} // namespace korva
