#include "KeyboardRules.h"
#include "RefusedInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

namespace plat {

namespace {

// A button that does something when pressed (not a check box or radio button).
bool isCommandButton(const QAbstractButton *b)
{
    return qobject_cast<const QPushButton *>(b) || qobject_cast<const QToolButton *>(b);
}

bool usable(const QWidget *w, const QWidget *scope)
{
    return w->isEnabled() && w->isVisibleTo(scope) && scope->isVisible();
}

// The command actions of a window: its own and those of its child widgets and menus.
QList<QAction *> commandActions(QWidget *scope)
{
    QList<QAction *> list = scope->actions();
    for (QWidget *w : scope->findChildren<QWidget *>())
        for (QAction *a : w->actions())
            if (!list.contains(a))
                list << a;
    for (QAction *a : scope->findChildren<QAction *>())
        if (!list.contains(a))
            list << a;
    return list;
}

// Adds the items of `menu` and of its submenus (each menu once: a print button's action may
// carry the very menu it stands in).
void addMenuItems(const QMenu *menu, QList<const QMenu *> &seen, QList<QAction *> &items)
{
    if (!menu || seen.contains(menu))
        return;
    seen << menu;
    for (QAction *a : menu->actions()) {
        if (a->menu())
            addMenuItems(a->menu(), seen, items);
        else if (!items.contains(a))
            items << a;
    }
}

// The commands a window shows besides its buttons: the actions of its shown tool bars (a bar
// too narrow for all of them still shows the last ones behind its » button), and the items of
// the drop-down menus of its shown, enabled buttons and tool-bar actions and of its menu bars.
// A menu the window only pops up from a handler, and an action it only holds (a base window's
// 新增 or 数据导出 that this kind of window never places), show nothing.
QList<QAction *> shownMenuItems(QWidget *scope)
{
    QList<const QMenu *> seen;
    QList<QAction *> items;
    for (QToolBar *bar : scope->findChildren<QToolBar *>()) {
        if (!usable(bar, scope))
            continue;
        for (QAction *a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            if (!a->menu() && !items.contains(a))
                items << a;
            else if (a->isEnabled())
                addMenuItems(a->menu(), seen, items);
        }
    }
    for (QAbstractButton *b : scope->findChildren<QAbstractButton *>()) {
        if (!usable(b, scope))
            continue;
        if (auto *tool = qobject_cast<QToolButton *>(b)) {
            addMenuItems(tool->menu(), seen, items);
            if (tool->defaultAction())
                addMenuItems(tool->defaultAction()->menu(), seen, items);
        } else if (auto *push = qobject_cast<QPushButton *>(b)) {
            addMenuItems(push->menu(), seen, items);
        }
    }
    for (QMenuBar *bar : scope->findChildren<QMenuBar *>()) {
        if (!usable(bar, scope))
            continue;
        for (QAction *a : bar->actions())
            addMenuItems(a->menu(), seen, items);
    }
    return items;
}

bool usable(const QAction *a)
{
    return a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu();
}

// The caption without its marked letter and its "X." style prefix.
QString plainCaption(const QString &caption)
{
    QString t = caption;
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

} // namespace

QChar markedLetter(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i; // "&&" is a plain ampersand
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return QChar();
}

bool pressFocusedButton(QWidget *focus)
{
    auto *b = qobject_cast<QAbstractButton *>(focus);
    if (!b || !isCommandButton(b) || !b->isEnabled())
        return false;
    b->click();
    return true;
}

bool runMarkedCommand(QWidget *scope, const QKeyEvent *event)
{
    if (!scope || (event->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) != 0
        || !(event->modifiers() & Qt::AltModifier))
        return false;
    const int key = event->key();
    if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
        return false;
    // A held key runs its command once: its repeats would reach whatever window comes to
    // the front when that command closes its own (a picker's 选择, then the editor's 退出).
    if (event->isAutoRepeat())
        return true;
    const QChar letter = QChar(key).toUpper();
    // Only what the window shows, buttons first, then the items of the menus they drop down: a
    // base window holds commands that a kind of window never shows (a picker's 新增, a query
    // window's hidden 删除 beside its D详细资料), and those never run by a letter.
    // A tool button shows its action's caption without the mark: read it from the action.
    for (QAbstractButton *b : scope->findChildren<QAbstractButton *>()) {
        if (!isCommandButton(b) || !usable(b, scope))
            continue;
        const auto *tool = qobject_cast<const QToolButton *>(b);
        const QString caption = tool && tool->defaultAction() ? tool->defaultAction()->text() : b->text();
        if (markedLetter(caption) == letter) {
            // The command runs on what is typed, or stops on a value refused (said once).
            if (takeTypingFor(b, scope))
                b->click();
            return true;
        }
    }
    for (QAction *a : shownMenuItems(scope)) {
        if (usable(a) && markedLetter(a->text()) == letter) {
            if (takeTypingFor(a, scope))
                a->trigger();
            return true;
        }
    }
    return false;
}

bool pressCancelCommand(QWidget *scope)
{
    if (!scope)
        return false;
    // "取消" before "关闭" before "退出": a window with several takes the gentlest.
    for (const char *word : {"取消", "放弃", "关闭", "退出", "Cancel", "Close"}) {
        const QString w = QString::fromUtf8(word);
        for (QAbstractButton *b : scope->findChildren<QAbstractButton *>()) {
            if (isCommandButton(b) && usable(b, scope) && plainCaption(b->text()).contains(w, Qt::CaseInsensitive)) {
                b->click();
                return true;
            }
        }
        for (QAction *a : commandActions(scope)) {
            if (usable(a) && plainCaption(a->text()).contains(w, Qt::CaseInsensitive)) {
                a->trigger();
                return true;
            }
        }
    }
    return false;
}

} // namespace plat
