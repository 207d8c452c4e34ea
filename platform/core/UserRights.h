// The names of the rights an operator holds on a module (the bits of UserPriv.Popedom), as
// the rights window, the actions and the refusals show them: every bit has its name here, so
// no message ever names a right by its number.
#pragma once

#include "PlatformExport.h"

#include <QString>

namespace plat {

// The name of a right mask: "新增" for 2, "反审核" for the unaudit mask 1048 (1024 with the
// query and delete bits the unaudit action asks for); a mask of several rights names each,
// joined with "、" ("运行、修改" for 5). A bit no right uses is named by its number.
PLATFORM_EXPORT QString rightName(qint64 mask);

} // namespace plat
