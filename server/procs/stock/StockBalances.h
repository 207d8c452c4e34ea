// Period balances of the stock books per warehouse, goods and unit: opening balance at a start
// instant, what came in and went out up to an end instant, at stock cost. They rest on the
// latest closed month before the start (its closing balances in MonthGoods) and the movement
// journal after it, so closing of one month is the opening of the next.
#pragma once

#include <QString>

namespace zentor {
class SqlEngine;
}

namespace zentor::stock {

// Fills the connection's work table #StockBalance (Deptid, Goodsid, Unit, QcQty, QcAmount,
// InQty, InAmount, OutQty, OutAmount, QmQty, QmAmount) for [start, endExclusive), both
// canonical date texts. With withLayers, keys that only have layers get a row too.
void fillStockBalance(SqlEngine &engine, const QString &start, const QString &endExclusive, bool withLayers);

// The SQLite name of that table, for statements written against it directly.
inline const char *stockBalanceTable() { return "\"#StockBalance\""; }

} // namespace zentor::stock
