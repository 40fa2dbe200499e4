/*
 * Builds a temporary menu and blocks in exec() until it closes, a chosen action having run by
 * then.
 */
#include "ui/ContextMenu.h"

#include <QMenu>

namespace tw::ui {

void showMenu(QWidget* parent, const std::vector<MenuItem>& items, QPoint at) {
    QMenu menu(parent);
    for (const MenuItem& item : items) {
        if (item.title.isEmpty())
            menu.addSeparator();
        else
            menu.addAction(item.title, parent, item.action);
    }
    menu.exec(at);
}

} // namespace tw::ui
