#pragma once
// F1 in a window does what the window's "Hilfe" does: it opens the manual page of the window
// (or of the page on view). The key is bound on the window itself, so it works wherever the
// focus is inside it, and a control that takes F1 for itself keeps it.

#include <functional>
#include <string>

class QAbstractButton;
class QAction;
class QWidget;

namespace korva {

// F1 clicks the window's "Hilfe" button, so that key and button always show the same page.
void BindManualKey(QWidget& window, QAbstractButton& help);
// F1 triggers the window's help command.
void BindManualKey(QWidget& window, QAction& help);
// F1 opens the topic of a window without a "Hilfe" of its own.
void BindManualKey(QWidget& window, std::string topic);
void BindManualKey(QWidget& window, std::function<void()> open);

} // namespace korva
