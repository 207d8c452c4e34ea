// The logon-window tests run in the shared server-routed test shell, and check the layout
// of the windows they show.
#pragma once

#include "ServerShell.h"

using LogonFixture = ShellFixture;

// Layout checks on shown windows: the order Tab visits controls in, and where they sit.
namespace look {
// The names of the given widgets in the order the focus chain visits them, starting at from.
inline QStringList tabOrder(QWidget *from, const QList<QWidget *> &among)
{
    QStringList out;
    QWidget *w = from;
    do {
        if (among.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            out << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != from);
    return out;
}
inline QRect inWindow(QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}
// No two visible widgets of the list cover one another.
inline void expectApart(const QList<QWidget *> &widgets)
{
    for (int i = 0; i < widgets.size(); ++i)
        for (int j = i + 1; j < widgets.size(); ++j) {
            QWidget *a = widgets[i], *b = widgets[j];
            if (!a->isVisible() || !b->isVisible())
                continue;
            EXPECT_FALSE(inWindow(a).intersects(inWindow(b)))
                << a->metaObject()->className() << ' ' << a->objectName().toStdString() << " / "
                << b->metaObject()->className() << ' ' << b->objectName().toStdString();
        }
}
} // namespace look
