// UTF-8 bytes into a string: the conversion of every text cell a read brings.
#pragma once

#include "PlatformExport.h"

#include <QString>

namespace plat {

// The same string as QString::fromUtf8(utf8, size), for every input. Well-formed short texts
// (ASCII runs, two-, three- and four-byte sequences, as a read's texts are) are converted here,
// straight into a string of their exact length; anything else (a damaged or overlong
// sequence, an encoded surrogate, a leading byte-order mark, an empty or long text) goes to
// Qt's conversion, which decides what it becomes.
PLATFORM_EXPORT QString stringFromUtf8(const char *utf8, qsizetype size);

} // namespace plat
