/*
 * Recomputes a menu's enabled state once at the call and again on each item's changed signal; only
 * items already in the menu are connected, so fill it first.
 */
#include "platform/qt_menus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace platform {

namespace {

void updateMenuEntry(QMenu* menu)
{
    // Stays false for an empty menu or one of separators only.
    bool any = false;
    for (const QAction* item : menu->actions())
        any = any || (!item->isSeparator() && item->isEnabled());
    menu->menuAction()->setEnabled(any);
}

} // namespace

void EnableMenuByItems(QMenu* menu)
{
    const QPointer<QMenu> guarded(menu);
    for (QAction* item : menu->actions())
        QObject::connect(item, &QAction::changed, menu, [guarded] {
            if (guarded)
                updateMenuEntry(guarded);
        });
    updateMenuEntry(menu);
}

} // namespace platform
