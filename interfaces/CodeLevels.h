// Hierarchical code lists (departments, warehouses, goods kinds, ...) give three characters
// to each level: a code hangs under the code that is its own less the last three characters.
// The one rule the trees, the filters of the base windows and the pickers share.
#pragma once

#include <QString>

namespace codes {

// The code of the parent level: the code less its last three characters, or empty for a
// code of three characters or fewer.
inline QString parentCode(const QString &code)
{
    return code.size() > 3 ? code.left(code.size() - 3) : QString();
}

} // namespace codes
