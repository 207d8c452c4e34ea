// Checks and repairs of the stock books, the recalculation of one key's layers and the change
// of a layer's price. A price change, the value repair and the recalculation book their
// difference in the journal, so the two never drift apart; the repair, the recalculation and
// the month-end share one rule for a layer's value (settleLayers).
//  Proc_RepairStock action, kind: action 0 lists, action 1 repairs
//    kind 0: warehouse, goods and unit whose layers disagree with the journal balance (quantity,
//            or value by half a cent or more); the repair settles every such key and every key
//            with a spoiled layer whose quantity agrees in the journal (settleLayers); a key
//            whose quantities differ is left for the user, and the check still lists it;
//    kind 1: journal rows with no quantity but a value (value changes excepted); the repair
//            clears their values;
//    kind 2: layers with no quantity but a value; the repair removes them.
//  proc_ReCalc warehouse, goods, unit: settles the key (settleLayers); refused when the layers'
//    quantity differs from the journal balance.
//  Proc_ChangeStockPrice stkno, price: the layer's price and value change, the difference is
//    booked dated with the layer; a negative price is refused.
#include "StockProcedures.h"

#include "Fixed.h"
#include "StockLedger.h"
#include "StockSql.h"

#include <sqlite3.h>

namespace zentor::stock {

namespace {

// Journal balance and layer totals per key, side by side.
const char *const kBalances =
    "select Deptid, Goodsid, Unit, round(sum(jq),2) jq, round(sum(ja),6) ja, round(sum(sq),2) sq, round(sum(sa),6) sa from ("
    " select g.Deptid Deptid, g.Goodsid Goodsid, ifnull(g.Unit,'') Unit, " STOCK_DIRECTION "*g.Qty jq,"
    " " STOCK_DIRECTION "*g.CostAmt ja, 0 sq, 0 sa from GoodsInout g" STOCK_KIND_JOIN
    " union all select Deptid, Goodsid, ifnull(Unit,''), 0, 0, Qty, Amount from GoodsStock"
    ") group by Deptid collate TCI, Goodsid collate TCI, Unit collate TCI";

const char *const kUnbalancedWhere = " where abs(jq-sq)>=0.005 or abs(ja-sa)>=0.005";

ResultSet check(SqlEngine &engine, int kind)
{
    switch (kind) {
    case 0:
        return engine.execute(QStringLiteral(
            "if object_id('tempdb..#StockCheck0') is not null drop table #StockCheck0 "
            "create table #StockCheck0 (Deptid varchar(10), Goodsid varchar(20), Unit varchar(10), Qty numeric(12,2),"
            " CostAmt numeric(18,6), StockQty numeric(12,2), StockAmt numeric(18,6))"));
    case 1:
        return engine.execute(QStringLiteral(
            "select g.recno, g.FDate, g.Deptid, d.cName DeptName, g.Goodsid, s.cName GoodsName, g.Unit, g.InoutId, g.Qty,"
            " g.Price, g.Amount, g.CostPrice, g.CostAmt, g.pBillNo from GoodsInout g left join Goods s on s.Goodsid=g.Goodsid"
            " left join Depart d on d.DepartId=g.Deptid where g.Qty=0 and (g.Amount<>0 or g.CostAmt<>0)"
            " and g.InoutId not in (9,24) order by g.FDate"));
    default:
        return engine.execute(QStringLiteral(
            "select g.stkno, g.FDate, g.Deptid, d.cName DeptName, g.Goodsid, s.cName GoodsName, g.Unit, g.Qty, g.Price,"
            " g.Amount from GoodsStock g left join Goods s on s.Goodsid=g.Goodsid left join Depart d on d.DepartId=g.Deptid"
            " where g.Qty=0 and g.Amount<>0 order by g.Deptid, g.Goodsid"));
    }
}

ResultSet unbalancedKeys(SqlEngine &engine)
{
    check(engine, 0); // the typed work table
    const QByteArray fill = QByteArray("insert into \"#StockCheck0\"(Deptid,Goodsid,Unit,Qty,CostAmt,StockQty,StockAmt)"
                                       " select Deptid, Goodsid, Unit, jq, ja, sq, sa from (")
        + kBalances + ")" + kUnbalancedWhere;
    execRaw(engine.db(), fill.constData());
    ResultSet rs = engine.execute(QStringLiteral(
        "select c.Deptid, d.cName DeptName, c.Goodsid, g.cName GoodsName, c.Unit, c.Qty, c.CostAmt, c.StockQty, c.StockAmt,"
        " c.CostAmt-c.StockAmt Amount from #StockCheck0 c left join Goods g on g.Goodsid=c.Goodsid"
        " left join Depart d on d.DepartId=c.Deptid order by c.Deptid, c.Goodsid"));
    rs.rowsChanged = 0;
    return rs;
}

ResultSet repair(SqlEngine &engine, int kind)
{
    sqlite3 *db = engine.db();
    ProcedureScope scope(db);
    ResultSet rs;
    if (kind == 0) {
        const QByteArray sql = QByteArray("select Deptid, Goodsid, Unit from (") + kBalances + ")" + kUnbalancedWhere;
        Statement st(db, sql.constData());
        QList<StockKey> keys;
        while (st.step())
            keys << StockKey{st.text(0), st.text(1), st.text(2)};
        keys += keysWithSpoiledLayers(db);
        // A key whose quantities differ is not guessed at: the check keeps listing it.
        for (const StockKey &k : std::as_const(keys))
            if (settleLayers(db, k, QStringLiteral("库存修复"), false))
                ++rs.rowsChanged;
    } else if (kind == 1) {
        execRaw(db, "update GoodsInout set Amount=0, CostPrice=0, CostAmt=0 where Qty=0 and (Amount<>0 or CostAmt<>0)"
                    " and InoutId not in (9,24)");
        rs.rowsChanged = sqlite3_changes64(db);
    } else {
        execRaw(db, "delete from GoodsStock where Qty=0 and Amount<>0");
        rs.rowsChanged = sqlite3_changes64(db);
    }
    scope.release();
    return rs;
}

ResultSet repairStock(SqlEngine &engine, const plat::VariantList &args)
{
    const int action = intArg(args, 0, -1);
    const int kind = intArg(args, 1, -1);
    if ((action != 0 && action != 1) || kind < 0 || kind > 2)
        throw SqlError(QStringLiteral("修复参数不正确: 动作只能是0(检测)或1(修复),类别只能是0、1、2!"));
    if (action == 0)
        return kind == 0 ? unbalancedKeys(engine) : check(engine, kind);
    return repair(engine, kind);
}

ResultSet reCalc(SqlEngine &engine, const plat::VariantList &args)
{
    sqlite3 *db = engine.db();
    const QString dept = textArg(args, 0).trimmed();
    const QString goods = textArg(args, 1).trimmed();
    const QString unit = textArg(args, 2);
    if (dept.isEmpty() || goods.isEmpty())
        throw SqlError(QStringLiteral("重算需要仓库和物品编号!"));
    ProcedureScope scope(db);
    settleLayers(db, StockKey{dept, goods, unit}, QStringLiteral("库存重算"), true);
    scope.release();
    ResultSet rs;
    rs.rowsChanged = 1;
    return rs;
}

ResultSet changeStockPrice(SqlEngine &engine, const plat::VariantList &args)
{
    sqlite3 *db = engine.db();
    const qint64 stkno = textArg(args, 0).trimmed().toLongLong();
    const QString priceText = textArg(args, 1).trimmed();
    bool ok = false;
    const double priceValue = priceText.toDouble(&ok);
    if (!ok)
        throw SqlError(QStringLiteral("库存单价[%1]不是数字!").arg(priceText));
    const UnitPrice price = UnitPrice::fromDouble(priceValue);
    if (price.tenThousandths < 0)
        throw SqlError(QStringLiteral("库存单价不能小于零!"));
    ProcedureScope scope(db);
    Statement layer(db, "select Deptid, Goodsid, ifnull(Unit,''), Qty, Amount, FDate from GoodsStock where stkno=?1");
    layer.bind(1, stkno);
    if (!layer.step())
        throw SqlError(QStringLiteral("库存批次[%1]不存在!").arg(stkno));
    const StockKey key{layer.text(0), layer.text(1), layer.text(2)};
    const Quantity qty = Quantity::fromDouble(layer.real(3));
    const Money before = Money::fromDouble(layer.real(4));
    const QString layerDate = layer.text(5);
    layer.reset();
    // The layer's date may have been moved (调整日期) before the day its quantity came in; the
    // value change is dated with the quantity, so no balance holds the value without it.
    Statement received(db, "select FDate from StockAuditLog where stkno=?1 and bCreated=1 and FDate is not null"
                           " order by LogNo desc limit 1");
    received.bind(1, stkno);
    const QString valueDate = received.step() ? received.text(0) : layerDate;
    received.reset();
    const Money after = qty * price;
    Statement upd(db, "update GoodsStock set Price=?2, Amount=?3 where stkno=?1");
    upd.bind(1, stkno).bind(2, price.toDouble()).bind(3, after.toDouble()).run();
    // Dated when the layer came in: a document dated before today that takes from the layer
    // later takes it at the new price, and every balance holding the layer then holds the
    // change too.
    bookValueChange(db, key, after - before, QStringLiteral("调价%1").arg(stkno), valueDate);
    scope.release();
    ResultSet rs;
    rs.rowsChanged = 1;
    return rs;
}

} // namespace

void registerRepairProcedures()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_RepairStock"), repairStock);
    SqlEngine::registerProcedure(QStringLiteral("proc_ReCalc"), reCalc);
    SqlEngine::registerProcedure(QStringLiteral("Proc_ChangeStockPrice"), changeStockPrice);
}

} // namespace zentor::stock
