// Installs an application error handler for one scope and puts the previous one back on every
// way out, a failed ASSERT's early return included: a handler left pointing at a test's gone
// locals would take the next error, in a later test, down with the program.
#pragma once

#include "Abort.h"

#include <utility>

class ErrorHandlerScope
{
public:
    explicit ErrorHandlerScope(plat::ErrorHandler handler) : m_previous(plat::setErrorHandler(std::move(handler))) {}
    ~ErrorHandlerScope() { plat::setErrorHandler(m_previous); }
    ErrorHandlerScope(const ErrorHandlerScope &) = delete;
    ErrorHandlerScope &operator=(const ErrorHandlerScope &) = delete;

private:
    plat::ErrorHandler m_previous;
};
