// "&R修复数据" of the stock windows that offer the stock data check and repair (商品库存表 and
// the in/out summary): one command, built here for both. It opens 检测修复库存数量 as every
// command that opens another window does: an operator without the run right on that window is
// told why ("[…]没有被授权运行功能,请联系系统管理员!") and nothing opens.
#pragma once

#include "KeskarExport.h"

class TBaseQueryFrm;

namespace plat {
class Action;
}

namespace keskar {

// Adds the command to the window's actions and, after a separator, to its extension menu.
KESKAR_EXPORT plat::Action *addRepairCommand(TBaseQueryFrm &window);

} // namespace keskar
