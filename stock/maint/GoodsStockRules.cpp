/*
 * Builds the SQL text for the stock-layer window: reading layers under the typed filter, summing
 * them per goods category, changing one layer's date or price, and recalculating one goods' stock.
 * Every statement is returned as text for the caller to run, and the read statements share the
 * filter clause from layerConditions.
 */
#include "GoodsStockRules.h"

#include "DataHelpers.h"
#include "SqlQuote.h"
#include "WhereFragment.h"

namespace pellure {

QString layerConditions(const LayerFilter &f)
{
    keskar::WhereFragment w;
    // The clauses are chained in this order; the goods codes are trimmed, passed through
    // keskar::cutStr and split at commas before they reach oneOf.
    w.equals(QStringLiteral("s.Deptid"), f.deptId)
        .contains(QStringLiteral("g.GoodsKind"), f.kindId)
        .contains(QStringLiteral("g.CName"), f.goodsName)
        .oneOf(QStringLiteral("s.Goodsid"), keskar::cutStr(f.goodsCodes.trimmed()).split(QLatin1Char(',')));
    return w.text();
}

QString layersSql(const LayerFilter &f, int priceMode)
{
    // The one %2 suffix is applied to both FDate and stkno, so price mode 1 gives "order by
    // s.Deptid,s.FDate desc,s.stkno desc", and any other mode leaves both ascending.
    return QStringLiteral("select s.stkno,s.FDate,s.Deptid,d.CName DepartName,s.Goodsid,g.CName GoodsName,g.Specs,"
                          "g.PdcAddr,s.Unit,s.Qty,s.Price,s.Amount,g.Price PrPrice,g.Price1 JrPrice from GoodsStock s"
                          " left join Goods g on g.Goodsid=s.Goodsid left join Depart d on d.DepartId=s.Deptid"
                          " where 1=1 %1 order by s.Deptid,s.FDate%2,s.stkno%2")
        .arg(layerConditions(f), priceMode == 1 ? QStringLiteral(" desc") : QString());
}

QString layerCategorySql(const LayerFilter &f, int level, int pointLen)
{
    // Placeholders are filled in order: %1 with the conditions, %2 with level and %3 with
    // pointLen. The kind join matches only kind ids exactly level characters long that prefix the
    // goods' category, so level 6 takes the first 6 characters of the category code. Goods with no
    // such kind are gathered under one blank name.
    return QStringLiteral("select isnull(k.KindName,'') kindName,sum(s.Qty) Qty,sum(s.Amount) Amount,"
                          "case when sum(s.Qty)<>0 then round(sum(s.Amount)/sum(s.Qty),%3) end price"
                          " from GoodsStock s left join Goods g on g.Goodsid=s.Goodsid"
                          " left join Mainkinds k on len(k.KindId)=%2 and k.KindId=left(g.GoodsKind,%2)"
                          " where 1=1 %1 group by isnull(k.KindName,'') order by 1")
        .arg(layerConditions(f))
        .arg(level)
        .arg(pointLen);
}

QString layerDateSql(int stkno, const QDateTime &when)
{
    // A time of exactly midnight is written as a date alone; any other time keeps hours, minutes
    // and seconds.
    const QString text = when.time() == QTime(0, 0) ? when.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                    : when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The text is quoted, and the layer is picked by its stkno only.
    return QStringLiteral("update goodsstock set Fdate=%1 where stkno=%2").arg(plat::sqlQuoted(text)).arg(stkno);
}

QString layerPriceSql(int stkno, double price)
{
    // The server changes the layer and books the change of its value in the journal, so the
    // layers and the journal keep the same value.
    return QStringLiteral("exec Proc_ChangeStockPrice %1,%2").arg(stkno).arg(plat::sqlQuoted(QString::number(price, 'f', 4)));
}

QString reCalcSql(const QString &deptId, const QString &goodsId, const QString &unit)
{
    // All three keys are quoted, and they are passed in the order the procedure takes: warehouse,
    // goods, unit.
    return QStringLiteral("exec proc_ReCalc %1,%2,%3")
        .arg(plat::sqlQuoted(deptId), plat::sqlQuoted(goodsId), plat::sqlQuoted(unit));
}

} // namespace pellure
