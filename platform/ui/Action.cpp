#include "Action.h"
#include "TxAction.h"

#include "Abort.h"

namespace plat {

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
