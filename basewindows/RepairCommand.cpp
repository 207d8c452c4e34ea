/*
 * Builds the repair action, has it open the repair window through RunBpl, and adds it to the
 * window and its query pop-up menu.
 */
#include "RepairCommand.h"

#include "BaseQuery.h"

#include <QMenu>

namespace keskar {

plat::Action *addRepairCommand(TBaseQueryFrm &window)
{
    auto *a = new plat::Action(QStringLiteral("&R修复数据"), &window);
    a->setToolTip(QStringLiteral("修复数据"));
    // The shortcut fires only while focus is inside this window or its children, so several open
    // windows do not compete for it.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TBaseQueryFrm *from = &window;
    a->setHandler([from] { from->RunBpl(QStringLiteral("Dravik.bpl;TFmRepairDb"), false); });
    window.addAction(a);
    window.PopMenuQuery->addSeparator();
    window.PopMenuQuery->addAction(a);
    return a;
}

} // namespace keskar
