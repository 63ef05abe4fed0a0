#pragma once
// Popup menus whose items are also keys: the menu greys out or hides an item that does not apply when it
// opens, but the item's key must not stay dead for the next rubric; the command itself checks whether
// it applies.
class QMenu;

namespace galv {

// Once the menu closes, its items with a shortcut are enabled and shown again.
void KeepMenuShortcutsLive(QMenu* menu);

}  // namespace galv
