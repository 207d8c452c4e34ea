#include "DocumentTotals.h"

namespace keskar {

QString documentTotalsSql(const QStringList &masters)
{
    QStringList statements;
    for (const QString &master : masters) {
        const QString lines = master + QStringLiteral("Dtl");
        statements << QStringLiteral("update %1 set Amount=Qty*Price").arg(lines)
                   << QStringLiteral("update %1 set GoodsAmt=(select sum(d.Amount) from %2 d where d.BillNo=%1.BillNo),"
                                     "GoodsQty=(select sum(d.Qty) from %2 d where d.BillNo=%1.BillNo)")
                          .arg(master, lines);
    }
    return statements.join(QLatin1Char('\n'));
}

} // namespace keskar
