#include "Action.h"
#include "TxAction.h"

#include "Abort.h"
#include "DbEditors.h"
#include "Form.h"
#include "RefusedInput.h"

namespace plat {

namespace {

// The window a command belongs to: its typing is what the command takes first.
Form *formAround(QObject *o)
{
    for (; o; o = o->parent())
        if (auto *f = qobject_cast<Form *>(o))
            return f;
    return nullptr;
}

} // namespace

Action::Action(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, &Action::run);
}

Action::Action(const QString &text, QObject *parent) : QAction(text, parent)
{
    connect(this, &QAction::triggered, this, &Action::run);
}

void Action::run()
{
    // Every command works on what the clerk sees: the cell or box still being typed into is
    // handed over first, and a value it refuses (named in its message) stops the command with
    // the text kept for mending.
    if (m_handler && commitsTyping(this)) {
        if (Form *window = formAround(parent()); window && !commitEditors(window)) {
            m_lastOk = false;
            return;
        }
    }
    m_lastOk = m_handler ? guarded(m_handler) : true;
}

bool Action::execute()
{
    if (!isEnabled())
        return false;
    m_lastOk = false;
    trigger(); // emits triggered, which runs the handler through the guard
    return m_lastOk;
}

} // namespace plat
