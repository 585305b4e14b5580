#pragma once
// The recently used plan files behind the main window's file menu: Settings.aktplan is the
// file that is open, Settings.Datei[1..10] the files before it, entry 1 the most recent.

#include <string>

namespace korva {

// Empties all ten entries; the current file stays.
void ClearRecentFiles();

// Makes the file the current one. The previous current file (even an empty name) becomes
// entry 1; the file leaves its old place in the list, or entry 10 drops out when it was not
// listed. Nothing happens when it is the current file already (compared exactly).
void AddRecentFile(const std::string& fileName);

// Makes the file the current one as the commands do: like AddRecentFile, except that a current
// file naming no existing file ("(-)", a deleted file, the default of a fresh installation)
// does not enter the list, where it could only fail to open; the file just leaves its place.
void MakeCurrentPlanFile(const std::string& fileName);

} // namespace korva
