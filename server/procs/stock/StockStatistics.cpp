// The stock statistics procedures.
//  Proc_QueryStock start, end, condition, nonZero: balance per warehouse, goods and unit at the
//    end of the day `end`; the condition speaks of the balance rows as `s` and of the goods'
//    category as `m`.
//  Proc_GoodsInoutSum start, end, condition: opening, receipts, issues and closing per goods
//    and unit of the period into the work table GoodsInoutSum, which on the requesting
//    connection holds that request's rows only; the condition speaks of the rows as `m`.
// A condition is one search condition (StockSql.h) and goes through the T-SQL translator.
#include "StockProcedures.h"

#include "StockBalances.h"
#include "StockSql.h"

#include <sqlite3.h>

namespace zentor::stock {

namespace {

struct Period
{
    QString start;
    QString endExclusive;
};

Period periodArgs(const plat::VariantList &args)
{
    const QString start = dateArg(args, 0, QStringLiteral("开始日期"));
    const QString end = dateArg(args, 1, QStringLiteral("终止日期"));
    if (end < start)
        throw SqlError(QStringLiteral("开始日期大于终止日期 !"));
    return {start, dayAfter(end)};
}

ResultSet queryStock(SqlEngine &engine, const plat::VariantList &args)
{
    const Period p = periodArgs(args);
    const QString condition = checkedCondition(textArg(args, 2));
    const bool nonZero = intArg(args, 3) != 0;
    fillStockBalance(engine, p.start, p.endExclusive, false);
    QString where = condition.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("(") + condition + u')';
    if (nonZero)
        where += QStringLiteral(" and (s.QmQty<>0 or s.QmAmount<>0)");
    ResultSet rs = engine.execute(
        QStringLiteral("select s.Deptid, d.cName DepartName, s.Goodsid, g.cName GoodsName, g.Specs, g.PdcAddr, s.Unit,"
                       " s.QmQty Qty, case when s.QmQty<>0 then round(s.QmAmount/s.QmQty,4) else 0 end Price,"
                       " s.QmAmount Amount from #StockBalance s left join Goods g on g.Goodsid=s.Goodsid"
                       " left join Mainkinds m on m.Kindid=g.GoodsKind left join Depart d on d.DepartId=s.Deptid"
                       " where %1 order by s.Deptid, s.Goodsid, s.Unit")
            .arg(where));
    rs.rowsChanged = 0;
    return rs;
}

// The connection's own GoodsInoutSum: the engine gives every connection that names the work
// table a temporary table of the same name, which shadows the shared one for all its
// statements, so the window's plain read sees the rows of its latest request alone.
void clearOwnSummaryTable(SqlEngine &engine)
{
    engine.execute(QStringLiteral("delete from GoodsInoutSum"));
    Statement own(engine.db(), "select 1 from sqlite_temp_master where type='table' and name='GoodsInoutSum' collate nocase");
    if (!own.step())
        throw SqlError(QStringLiteral("物品进销存汇总表没有按连接分开,不能汇总!"));
}

ResultSet goodsInoutSum(SqlEngine &engine, const plat::VariantList &args)
{
    const Period p = periodArgs(args);
    const QString condition = checkedCondition(textArg(args, 2));
    const QString where = condition.isEmpty() ? QStringLiteral("1=1") : engine.translateCondition(condition);
    sqlite3 *db = engine.db();
    ProcedureScope scope(db);
    fillStockBalance(engine, p.start, p.endExclusive, false);
    clearOwnSummaryTable(engine);
    const QByteArray sql =
        QStringLiteral("insert into temp.GoodsInoutSum(Goodsid,Unit,QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,QmQty,QmAmount,Price)"
                       " select Goodsid, Unit, qcq, qca, inq, ina, outq, outa, qmq, qma,"
                       " case when qmq<>0 then round(qma/qmq,4) else 0 end from ("
                       " select m.Goodsid Goodsid, m.Unit Unit, round(sum(m.QcQty),2) qcq, round(sum(m.QcAmount),6) qca,"
                       " round(sum(m.InQty),2) inq, round(sum(m.InAmount),6) ina, round(sum(m.OutQty),2) outq,"
                       " round(sum(m.OutAmount),6) outa, round(sum(m.QmQty),2) qmq, round(sum(m.QmAmount),6) qma"
                       " from %1 m where (%2) group by m.Goodsid collate TCI, m.Unit collate TCI) order by Goodsid, Unit")
            .arg(QLatin1String(stockBalanceTable()), where)
            .toUtf8();
    execRaw(db, sql.constData());
    const qint64 rows = sqlite3_changes64(db);
    scope.release();
    ResultSet rs;
    rs.rowsChanged = rows;
    return rs;
}

} // namespace

void registerStatisticsProcedures()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_QueryStock"), queryStock);
    SqlEngine::registerProcedure(QStringLiteral("Proc_GoodsInoutSum"), goodsInoutSum);
}

} // namespace zentor::stock
