#include "Action.h"
#include "TxAction.h"

#include "Abort.h"
#include "DbEditors.h"
#include "Form.h"
#include "RefusedInput.h"

#include <QCoreApplication>
#include <QList>

#include <utility>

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

int g_commandsRunning = 0;

QList<std::function<void()>> &stepsAfterCommand()
{
    static QList<std::function<void()>> steps;
    return steps;
}

// Counts a command while it runs; the outermost one's end runs the steps left for it.
class CommandRunning
{
public:
    CommandRunning() { ++g_commandsRunning; }
    ~CommandRunning()
    {
        if (--g_commandsRunning > 0)
            return;
        const QList<std::function<void()>> steps = std::exchange(stepsAfterCommand(), {});
        for (const auto &step : steps)
            guarded(step);
    }
    CommandRunning(const CommandRunning &) = delete;
    CommandRunning &operator=(const CommandRunning &) = delete;
};

} // namespace

void afterCommand(std::function<void()> step)
{
    if (g_commandsRunning > 0)
        stepsAfterCommand().append(std::move(step));
    else
        QMetaObject::invokeMethod(qApp, [step = std::move(step)] { guarded(step); }, Qt::QueuedConnection);
}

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
    const CommandRunning running;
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
