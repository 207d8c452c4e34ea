// plat::Action: a QAction whose handler always runs through plat::guarded, so
// an Abort ends it silently and any other error reaches the application error
// handler. Enabled and visible reach every tool button and menu item the action
// is placed on (QAction does that for every widget it is added to).
#pragma once

#include "PlatformUiExport.h"

#include <QAction>

#include <functional>

namespace plat {

class PLATFORMUI_EXPORT Action : public QAction
{
    Q_OBJECT
public:
    explicit Action(QObject *parent = nullptr);
    Action(const QString &text, QObject *parent);

    // The handler run when the action is triggered (replaces the previous one).
    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }
    bool hasHandler() const { return bool(m_handler); }

    // Runs the handler when the action is enabled. Returns true when it ran
    // and finished without Abort or error.
    bool execute();

private:
    void run();

    std::function<void()> m_handler;
    bool m_lastOk = false;
};

// Runs `step` once the command running now is done: the outermost action's handler, with all
// it did on the way (a window's own additions after its base's step, the dialogs it asked).
// With no command running, once the events pending now are handled.
PLATFORMUI_EXPORT void afterCommand(std::function<void()> step);

} // namespace plat
