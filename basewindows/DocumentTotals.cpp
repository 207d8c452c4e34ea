#include "DocumentTotals.h"

namespace keskar {

QString documentTotalsSql(const QStringList &masters)
{
    // Documents of a closed month are the books of that month: they stay as they were closed.
    const QString open = QStringLiteral("year(%1.FDate)*100+month(%1.FDate)>isnull((select cast(YearMth as int) from sysSetting),0)");
    // An audited document is booked with the amounts its lines show: they stay, and its
    // totals are the sums of them.
    const QString unaudited = QStringLiteral(" and isnull(%1.bTrans,0)=0");
    QStringList statements;
    for (const QString &master : masters) {
        const QString lines = master + QStringLiteral("Dtl");
        // A line's amount is the document's figure, typed or computed as the line was
        // entered: only a line without one gets quantity × price.
        statements << QStringLiteral("update %1 set Amount=Qty*Price where Amount is null and BillNo in "
                                     "(select %2.BillNo from %2 where %3%4)")
                          .arg(lines, master, open.arg(master), unaudited.arg(master))
                   << QStringLiteral("update %1 set GoodsAmt=(select sum(d.Amount) from %2 d where d.BillNo=%1.BillNo),"
                                     "GoodsQty=(select sum(d.Qty) from %2 d where d.BillNo=%1.BillNo) where %3")
                          .arg(master, lines, open.arg(master));
    }
    return statements.join(QLatin1Char('\n'));
}

} // namespace keskar
