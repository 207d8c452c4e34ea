// The recomputation of stock documents from their lines: every master's GoodsAmt and GoodsQty
// become the sums of its lines (null for a master without lines), and a line of an unaudited
// document that has no Amount at all gets Qty × Price (unrounded). A line's amount, typed by
// the clerk or computed as the line was entered, is the document's figure and stays. Month-end
// and the data repair run it over every document dated after the last closed stock month;
// documents of closed months are left as they were closed.
#pragma once

#include "KeskarExport.h"

#include <QString>
#include <QStringList>

namespace keskar {

// One batch for the named masters; each master's lines are in master + "Dtl".
KESKAR_EXPORT QString documentTotalsSql(const QStringList &masters);

} // namespace keskar
