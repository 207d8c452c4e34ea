#include "KeyboardRules.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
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
    // What the window shows comes first: a base window registers commands that a kind of
    // window never shows (a query window's Alt+D is its drill-down, not a hidden delete).
    // A tool button shows its action's caption without the mark: read it from the action.
    for (QAbstractButton *b : scope->findChildren<QAbstractButton *>()) {
        if (!isCommandButton(b) || !usable(b, scope))
            continue;
        const auto *tool = qobject_cast<const QToolButton *>(b);
        const QString caption = tool && tool->defaultAction() ? tool->defaultAction()->text() : b->text();
        if (markedLetter(caption) == letter) {
            b->click();
            return true;
        }
    }
    for (QAction *a : commandActions(scope)) {
        if (usable(a) && markedLetter(a->text()) == letter) {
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
