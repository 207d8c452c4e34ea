// A tool-bar command that drops down more commands (the list's P打印 with D报表设计): the button
// runs the command, its arrow opens the menu, in which the command is an entry like the others
// (never a submenu of itself, which would open nothing).
#pragma once

#include "KeskarExport.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace keskar {

// Adds `command` to `bar` with `menu` under its arrow; the button, or null when the bar shows none.
KESKAR_EXPORT QToolButton *addMenuButton(QToolBar *bar, QAction *command, QMenu *menu);

} // namespace keskar
