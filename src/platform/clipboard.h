#pragma once
// The clipboard as plain code sees it. Until the Qt side installs the system clipboard, text
// stays inside the process, which is what tests read back.

#include <string>

namespace platform {

// Windows-1252 text.
void setClipboardText(const std::string& text);
std::string clipboardText();

struct ClipboardBackend {
    void (*setText)(const std::string& text) = nullptr;
    std::string (*text)() = nullptr;
};
// An empty backend returns to the in-process clipboard.
void setClipboardBackend(ClipboardBackend backend);

} // namespace platform
