// The recomputation of stock documents from their lines: every line's Amount of an unaudited
// document becomes Qty × Price (unrounded), and every master's GoodsAmt and GoodsQty the sums
// of its lines (null for a master without lines). Month-end and the data repair run it over
// every document dated after the last closed stock month; an audited document keeps the line
// amounts it was booked with, and documents of closed months are left as they were closed.
#pragma once

#include "KeskarExport.h"

#include <QString>
#include <QStringList>

namespace keskar {

// One batch for the named masters; each master's lines are in master + "Dtl".
KESKAR_EXPORT QString documentTotalsSql(const QStringList &masters);

} // namespace keskar
