// Proc_MonthFoot month, mode: the month-end closing of the stock books. Writes into MonthGoods
// one row per warehouse, goods and unit with a layer by the month's end or a movement: opening
// (the previous month's closing), receipts and issues of the month at stock cost, closing and its unit
// price. Mode 1 also moves the closed month (sysSetting.YearMth) to the month; mode 0 is a
// trial that leaves it. Only the month after the closed one can be closed, and a real run is
// refused while a stock document of the month is unaudited. Every run first settles the keys
// whose layers are not worth quantity × price (settleLayers).
#include "StockProcedures.h"

#include "StockBalances.h"
#include "StockLedger.h"
#include "StockSql.h"

#include <QDate>

#include <sqlite3.h>

namespace zentor::stock {

namespace {

// The month after the closed one, or the month of the stock start when none is closed.
QString monthToClose(sqlite3 *db)
{
    Statement st(db, "select YearMth, StartDate from sysSetting limit 1");
    if (!st.step())
        throw SqlError(QStringLiteral("系统参数没有设置,不能月结!"));
    const QString closed = st.text(0).trimmed();
    if (!closed.isEmpty())
        return nextMonth(closed);
    const QString start = st.text(1);
    if (start.isEmpty())
        throw SqlError(QStringLiteral("系统没有设置库存启用日期,不能月结!"));
    return monthOf(start);
}

// The unaudited documents of the month: from its first day (on or after) to day D of the next
// month (before), D being the closing day; D 0 or unset is the calendar month. A document
// dated before the closing day of the month blocks too: once closed, it could never be
// audited without re-opening the month.
QStringList unauditedDocuments(sqlite3 *db, const QString &month)
{
    int day = 0;
    {
        Statement st(db, "select ChkOutDay from sysSetting limit 1");
        if (st.step() && !st.isNull(0))
            day = int(st.integer(0));
    }
    const QDate first(month.left(4).toInt(), month.mid(4, 2).toInt(), 1);
    const QDate next = first.addMonths(1);
    const QDate to = day > 0 ? QDate(next.year(), next.month(), day) : next;
    if (!QDate(first.year(), first.month(), day > 0 ? day : 1).isValid() || !to.isValid())
        throw SqlError(QStringLiteral("每月结帐日期%1在%2月份不存在,不能月结!").arg(day).arg(month));
    Statement st(db,
                 "select FDate, '入库单号: ['||BillNo||']没有审核...' from StockIn where bTrans=0 and FDate>=?1 and FDate<?2"
                 " union all select FDate, '出库单号: ['||BillNo||']没有审核...' from StockOut where bTrans=0 and FDate>=?1 and FDate<?2"
                 " union all select FDate, '盘点单号: ['||BillNo||']没有审核...' from StockCheck where bTrans=0 and FDate>=?1 and FDate<?2"
                 " union all select Fdate, '退货单号: ['||BillNo||']没有审核...' from StockReturn where bTrans=0 and Fdate>=?1 and Fdate<?2"
                 " union all select Fdate, '领用退回单号: ['||BillNo||']没有审核...' from StockBack where bTrans=0 and Fdate>=?1 and Fdate<?2"
                 " order by 1 limit 10");
    st.bind(1, first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000"));
    st.bind(2, to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000"));
    QStringList out;
    while (st.step())
        out << st.text(0).left(10) + QStringLiteral("  ") + st.text(1);
    return out;
}

ResultSet monthFoot(SqlEngine &engine, const plat::VariantList &args)
{
    sqlite3 *db = engine.db();
    const QString month = textArg(args, 0).trimmed();
    const int mode = intArg(args, 1);
    if (!isMonthText(month))
        throw SqlError(QStringLiteral("结帐年月[%1]不正确,应为YYYYMM!").arg(month));
    if (mode != 0 && mode != 1)
        throw SqlError(QStringLiteral("月结方式只能是0(预算)或1(月结)!"));
    ProcedureScope scope(db);
    const QString expected = monthToClose(db);
    if (month != expected)
        throw SqlError(QStringLiteral("只能对未结帐年月%1做月结,不能对%2做月结!").arg(expected, month));
    if (mode == 1) {
        const QStringList open = unauditedDocuments(db, month);
        if (!open.isEmpty())
            throw SqlError(QStringLiteral("有以下单据没有审核,请处理后再做月结:\r") + open.join(u'\r'));
    }
    // The month-end's fix-up of layer values, under the month-end's own right.
    for (const StockKey &k : keysWithSpoiledLayers(db))
        settleLayers(db, k, QStringLiteral("月结校正"), false);
    // Trial rows of earlier runs go first.
    execRaw(db, "delete from MonthGoods where YearMth>ifnull((select YearMth from sysSetting),'')");
    fillStockBalance(engine, monthStart(month), monthStart(nextMonth(month)), true);
    Statement ins(db, "insert into MonthGoods(YearMth,Deptid,Goodsid,Unit,QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,"
                      "QmQty,QmAmount,Price) select ?1,Deptid,Goodsid,Unit,QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,"
                      "QmQty,QmAmount,case when QmQty<>0 then round(QmAmount/QmQty,4) else 0 end from \"#StockBalance\""
                      " order by Deptid, Goodsid, Unit");
    ins.bind(1, month).run();
    qint64 rows = sqlite3_changes64(db);
    if (rows == 0) {
        // A month with no stock at all still gets its row, so that every closed month is
        // present and a re-open finds the month before it.
        Statement empty(db, "insert into MonthGoods(YearMth,Deptid,Goodsid,Unit,QcQty,QcAmount,InQty,InAmount,OutQty,"
                            "OutAmount,QmQty,QmAmount,Price) values(?1,'','','',0,0,0,0,0,0,0,0,0)");
        empty.bind(1, month).run();
        rows = 1;
    }
    if (mode == 1) {
        Statement close(db, "update sysSetting set YearMth=?1");
        close.bind(1, month).run();
    }
    engine.execute(QStringLiteral("drop table #StockBalance"));
    scope.release();
    ResultSet rs;
    rs.rowsChanged = rows;
    return rs;
}

} // namespace

void registerMonthFootProcedure()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_MonthFoot"), monthFoot);
}

} // namespace zentor::stock
