// The one "abort silently" exception and the guard every handler runs through.
//
// Action handlers, event handlers and data-set hooks stop a piece of work by
// throwing plat::Abort (see plat::abortSilently). The guard swallows it; every
// other exception goes to the application error handler, a settable global hook
// (the shell installs its own error window). No exception may leave a handler
// into the Qt event loop, so everything the event loop calls runs in guarded().
#pragma once

#include "PlatformExport.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace plat {

// Thrown to end the current action without any message.
class PLATFORM_EXPORT Abort : public std::exception
{
public:
    const char *what() const noexcept override;
};

// Throws plat::Abort.
[[noreturn]] PLATFORM_EXPORT void abortSilently();

// The text of an exception for an error message: what() of std::exception
// (UTF-8), or a fixed text for anything else.
PLATFORM_EXPORT QString exceptionText(const std::exception_ptr &error);

// Receives every exception other than Abort that reaches a guard.
using ErrorHandler = std::function<void(std::exception_ptr)>;

// Replaces the application error handler; returns the previous one. An empty
// handler restores the default, which writes the error text to the Qt log.
PLATFORM_EXPORT ErrorHandler setErrorHandler(ErrorHandler handler);

// Hands an exception to the current error handler. Never throws: an exception
// raised by the handler itself is logged and dropped.
PLATFORM_EXPORT void reportError(std::exception_ptr error) noexcept;

// Runs fn. Returns true when it finished normally, false when it threw
// (Abort is swallowed; any other exception is reported through reportError).
template <class Fn>
bool guarded(Fn &&fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const Abort &) {
        return false;
    } catch (...) {
        reportError(std::current_exception());
        return false;
    }
}

} // namespace plat
