#pragma once
// Window placement in the program's settings file for the plan windows. (The placement routines
// live beside a grid rectangle of their own that the plan grids' headers cannot be mixed with,
// so the windows reach them through here.)

#include <string>

namespace platform {
class PlaceableWindow;
}

namespace korva {

// Both do nothing while the program has no settings file.
void RestoreWindowPlacement(platform::PlaceableWindow& window, const std::string& section);
void SaveWindowPlacement(const platform::PlaceableWindow& window, const std::string& section);

} // namespace korva
