// ServerLog: where the server program says the waits of its own (an index made over a large
// table, an older account set upgraded), from whichever thread meets them. The program points
// it at its log; unset (tools, most tests) nothing is said.
#pragma once

#include <QString>

#include <functional>

namespace zentor::serverlog {

void setSink(std::function<void(const QString &line)> sink);
void say(const QString &line);

} // namespace zentor::serverlog
