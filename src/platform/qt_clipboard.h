#pragma once
// Connects platform::setClipboardText to the system clipboard.

namespace platform {

// Call once after the QApplication exists.
void installQtClipboard();

} // namespace platform
