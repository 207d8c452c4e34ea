/*
 * Keeps the one application error handler behind a mutex and turns any exception into message
 * text. setErrorHandler swaps the stored std::function under the lock and hands back the old one;
 * reportError copies the handler under the lock, then calls it, or logs through qWarning when it
 * is empty, catching whatever the handler itself throws.
 */
#include "Abort.h"

#include <QDebug>
#include <QMutex>

namespace plat {

const char *Abort::what() const noexcept
{
    return "Operation aborted";
}

void abortSilently()
{
    throw Abort();
}

QString exceptionText(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    try {
        // Rethrowing is how the stored exception's type is tested: a std::exception gives its
        // what(), anything else the fixed text.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

namespace {
QMutex handlerMutex;
ErrorHandler &handlerSlot()
{
    // A function-local static is built on first use, whatever the order of static initialisation.
    static ErrorHandler handler;
    return handler;
}
} // namespace

ErrorHandler setErrorHandler(ErrorHandler handler)
{
    QMutexLocker lock(&handlerMutex);
    ErrorHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void reportError(std::exception_ptr error) noexcept
{
    ErrorHandler handler;
    {
        QMutexLocker lock(&handlerMutex);
        // The handler is copied and the lock released before it runs, so a handler that calls
        // setErrorHandler does not block on the mutex it would otherwise hold.
        handler = handlerSlot();
    }
    try {
        if (handler)
            handler(error);
        else
            qWarning().noquote() << "Unhandled error:" << exceptionText(error);
    } catch (...) {
        qWarning().noquote() << "Error handler failed:" << exceptionText(std::current_exception())
                             << "while reporting:" << exceptionText(error);
    }
}

} // namespace plat
