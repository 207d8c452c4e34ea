// Files the program keeps beside itself (ini files, layouts, caches): one rule for where they are.
#pragma once

#include "KeskarExport.h"

#include <QString>

class ICommonFunction;

namespace keskar {

// name in the program folder the common functions name; without them, in the running
// program's folder (plat::programFolder), never in the current folder.
KESKAR_EXPORT QString programFile(ICommonFunction *cf, const QString &name);

} // namespace keskar
