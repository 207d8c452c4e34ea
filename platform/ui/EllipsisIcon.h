// The "…" picture of the buttons inside editors (a picker's button, a date box's calendar).
#pragma once

#include <QFont>
#include <QIcon>

namespace plat {

QIcon ellipsisIcon(const QFont &font);

} // namespace plat
