/*
 * Supplies the clipboard backend with two lambdas converting to and from QString; each asks Qt for
 * the clipboard when called, keeping no pointer.
 */
#include "platform/qt_clipboard.h"

#include "platform/clipboard.h"
#include "platform/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void installQtClipboard()
{
    ClipboardBackend backend;
    backend.setText = [](const std::string& text) { QGuiApplication::clipboard()->setText(toQString(text)); };
    backend.text = [] { return fromQString(QGuiApplication::clipboard()->text()); };
    setClipboardBackend(backend);
}

} // namespace platform
