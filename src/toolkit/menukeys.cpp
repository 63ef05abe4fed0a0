/*
 * Restores the menu's items on aboutToHide, because Qt does not fire the shortcut of a disabled or
 * hidden action.
 */
#include "toolkit/menukeys.h"

#include <QAction>
#include <QMenu>

namespace galv {

void KeepMenuShortcutsLive(QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        for (QAction* a : menu->actions())
            if (!a->shortcut().isEmpty()) {
                a->setVisible(true);
                a->setEnabled(true);
            }
    });
}

}  // namespace galv
