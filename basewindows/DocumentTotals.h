// The recomputation of stock documents from their lines: every master's GoodsAmt and GoodsQty
// become the sums of its lines (null for a master without lines). A line's amount, typed by the
// clerk or computed as the line was entered, is the document's figure: no line amount changes,
// and a line without one is given none (its audit refuses it until the clerk types one).
// Month-end and the data repair run it over every document dated after the last closed stock
// month; documents of closed months are left as they were closed.
#pragma once

#include "KeskarExport.h"

#include <QString>
#include <QStringList>

namespace keskar {

// One batch for the named masters; each master's lines are in master + "Dtl".
KESKAR_EXPORT QString documentTotalsSql(const QStringList &masters);

} // namespace keskar
