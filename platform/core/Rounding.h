// Decimal rounding of doubles, halves away from zero.
//
// A double such as 1.005 is stored as 1.00499999999999989...; rounding its binary value gives
// 1.00, which no user expects. We round the number the user sees instead: the shortest
// decimal text that reads back as the same double ("1.005"), so 1.005 -> 1.01, 0.285 -> 0.29,
// -1.25 -> -1.3 and 2.5 -> 3 at any magnitude.
#pragma once

#include "PlatformExport.h"

#include <QtGlobal>

namespace plat {

// `value` rounded to `decimals` places after the point (a negative count rounds to tens,
// hundreds, ...), halves away from zero. NaN and infinities come back unchanged.
PLATFORM_EXPORT double roundHalfAway(double value, int decimals);

} // namespace plat
