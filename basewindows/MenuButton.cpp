/*
 * Adds a command to a tool bar and gives its button a drop-down menu.
 */
#include "MenuButton.h"

#include <QToolBar>
#include <QToolButton>

namespace keskar {

QToolButton *addMenuButton(QToolBar *bar, QAction *command, QMenu *menu)
{
    bar->addAction(command);
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(command));
    // The bar may make no button; then nothing is attached.
    if (button) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return button;
}

} // namespace keskar
