#include "ServerLog.h"

#include <QMutex>

namespace zentor::serverlog {

namespace {

struct Sink
{
    QMutex mutex;
    std::function<void(const QString &)> sink;
};

Sink &current()
{
    // Never destroyed: a connection's thread may say something while the program exits.
    static Sink *const s = new Sink;
    return *s;
}

} // namespace

void setSink(std::function<void(const QString &)> sink)
{
    QMutexLocker lock(&current().mutex);
    current().sink = std::move(sink);
}

void say(const QString &line)
{
    std::function<void(const QString &)> sink;
    {
        QMutexLocker lock(&current().mutex);
        sink = current().sink;
    }
    if (sink)
        sink(line);
}

} // namespace zentor::serverlog
