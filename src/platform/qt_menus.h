#pragma once
// Menus of a menu bar that only open when they offer something.

class QMenu;

namespace platform {

// Keeps the menu's own entry enabled exactly while one of its items (separators aside) is
// enabled, now and whenever an item changes; a menu of nothing but disabled lines stays shut.
void EnableMenuByItems(QMenu* menu);

} // namespace platform
