#include "DocumentTotals.h"

namespace keskar {

QString documentTotalsSql(const QStringList &masters)
{
    // Documents of a closed month are the books of that month: they stay as they were closed.
    const QString open = QStringLiteral("year(%1.FDate)*100+month(%1.FDate)>isnull((select cast(YearMth as int) from sysSetting),0)");
    QStringList statements;
    for (const QString &master : masters)
        statements << QStringLiteral("update %1 set GoodsAmt=(select sum(d.Amount) from %2 d where d.BillNo=%1.BillNo),"
                                     "GoodsQty=(select sum(d.Qty) from %2 d where d.BillNo=%1.BillNo) where %3")
                          .arg(master, master + QStringLiteral("Dtl"), open.arg(master));
    return statements.join(QLatin1Char('\n'));
}

} // namespace keskar
