// Operator levels shared by the parser's files (kept inline: the parser asks for them per token).
#pragma once

#include "formula/ExprParser.h"

namespace exprtables {

inline constexpr int kLevels[33] = {0,   100, 100, 200, 200, 300, 300, 200, 200, 300, 20,
                                    400, 30,  100, 50,  400, 40,  80,  80,  80,  80,  80,
                                    80,  300, 500, 500, 30,  1000, 60, 70,  70,  70,  10};

constexpr int level(TExprOperType op)
{
    return (op >= 0 && op <= otEnd) ? kLevels[op] : 0;
}

} // namespace exprtables
