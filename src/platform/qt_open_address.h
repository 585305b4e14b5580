#pragma once
// Connects platform::openAddress to the desktop's default programs.

namespace platform {

// Call once after the QApplication exists.
void installQtAddressOpener();

} // namespace platform
