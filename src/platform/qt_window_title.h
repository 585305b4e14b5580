#pragma once
// Windows as wide as their titles: the window manager shows a title beside the window's icon
// and its buttons and cuts it in the middle where the window is narrower.

class QWidget;

namespace platform {

// The width of the window's client area at which its title bar shows the title whole; 0 for a
// window without a title.
int TitleWidth(const QWidget& window);
// Raises the window's minimum width, and its width, to what its title needs.
void KeepTitleWhole(QWidget& window);

} // namespace platform
