#include "StockBalances.h"

#include "StockSql.h"

#include "sql/SqlEngine.h"

#include <sqlite3.h>

namespace zentor::stock {

void fillStockBalance(SqlEngine &engine, const QString &start, const QString &endExclusive, bool withLayers)
{
    engine.execute(QStringLiteral(
        "if object_id('tempdb..#StockBalance') is not null drop table #StockBalance "
        "create table #StockBalance (Deptid varchar(10), Goodsid varchar(20), Unit varchar(10),"
        " QcQty numeric(12,2), QcAmount numeric(18,6), InQty numeric(12,2), InAmount numeric(18,6),"
        " OutQty numeric(12,2), OutAmount numeric(18,6), QmQty numeric(12,2), QmAmount numeric(18,6))"));
    sqlite3 *db = engine.db();
    // The base: the latest closed month that ends on or before the start.
    QString base;
    {
        Statement st(db, "select max(YearMth) from MonthGoods where YearMth<=(select YearMth from sysSetting) and YearMth<?1");
        st.bind(1, monthOf(start));
        if (st.step())
            base = st.text(0).trimmed();
    }
    const QString from = base.isEmpty() ? QString() : monthStart(nextMonth(base));
    // Journal rows after the base: before the start they make the opening, from the start on
    // the period's receipts and issues. The kind's direction says in or out.
    const QByteArray sql = QByteArray(
        "insert into \"#StockBalance\"(Deptid,Goodsid,Unit,QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,QmQty,QmAmount)"
        " select Deptid, Goodsid, Unit, round(sum(qcq),2), round(sum(qca),6), round(sum(inq),2), round(sum(ina),6),"
        " round(sum(outq),2), round(sum(outa),6), round(sum(qcq)+sum(inq)-sum(outq),2), round(sum(qca)+sum(ina)-sum(outa),6)"
        " from ("
        "  select Deptid, Goodsid, ifnull(Unit,'') Unit, QmQty qcq, QmAmount qca, 0 inq, 0 ina, 0 outq, 0 outa"
        "   from MonthGoods where YearMth=?1 and (QmQty<>0 or QmAmount<>0)"
        "  union all"
        "  select g.Deptid, g.Goodsid, ifnull(g.Unit,''),"
        "   case when g.FDate<?2 then " STOCK_DIRECTION "*g.Qty else 0 end,"
        "   case when g.FDate<?2 then " STOCK_DIRECTION "*g.CostAmt else 0 end,"
        "   case when g.FDate>=?2 and " STOCK_DIRECTION ">0 then g.Qty else 0 end,"
        "   case when g.FDate>=?2 and " STOCK_DIRECTION ">0 then g.CostAmt else 0 end,"
        "   case when g.FDate>=?2 and " STOCK_DIRECTION "<0 then g.Qty else 0 end,"
        "   case when g.FDate>=?2 and " STOCK_DIRECTION "<0 then g.CostAmt else 0 end"
        "   from GoodsInout g" STOCK_KIND_JOIN
        "   where g.FDate>=?4 and g.FDate<?3")
        // Keys with a layer get their row even when nothing moved, but only for layers the
        // books held by the period's end: a month closed again later must not gain rows for
        // stock that came after it.
        + QByteArray(withLayers ? "  union all select Deptid, Goodsid, ifnull(Unit,''), 0, 0, 0, 0, 0, 0 from GoodsStock"
                                  " where FDate is null or FDate<?3"
                                : "")
        + QByteArray(") m group by Deptid collate TCI, Goodsid collate TCI, Unit collate TCI");
    Statement st(db, sql.constData());
    st.bind(1, base).bind(2, start).bind(3, endExclusive);
    st.bind(4, from.isEmpty() ? QStringLiteral("1900-01-01 00:00:00.000") : from);
    st.run();
}

} // namespace zentor::stock
