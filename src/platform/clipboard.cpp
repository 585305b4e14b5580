/*
 * Sends clipboard text to an installed pair of callbacks or, without them, to a process-wide
 * string; nothing here locks.
 */
#include "platform/clipboard.h"

namespace platform {
namespace {

std::string g_localText;
ClipboardBackend g_backend;

} // namespace

void setClipboardText(const std::string& text)
{
    if (g_backend.setText)
        g_backend.setText(text);
    else
        g_localText = text;
}

std::string clipboardText()
{
    return g_backend.text ? g_backend.text() : g_localText;
}

void setClipboardBackend(ClipboardBackend backend)
{
    // Half a backend is dropped whole, so writing and reading cannot use different places.
    g_backend = backend.setText && backend.text ? backend : ClipboardBackend{};
}

} // namespace platform
