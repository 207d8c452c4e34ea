// The stock procedures through the running server on the demo account set: the in/out summary
// keeps each connection's rows to itself, and the demo books balance.
#include "WireClient.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <cmath>

using namespace zentortest;
using plat::DataPacket;
using plat::Variant;
using plat::wire::Reply;

namespace {

WireClient connect()
{
    const zentor::TestServer &s = zentor::TestServer::instance();
    WireClient c(s.host(), s.port());
    EXPECT_TRUE(c.connected());
    EXPECT_TRUE(c.logonDemo());
    return c;
}

// ExecMySQL in a transaction, as the windows run procedures; the error text, empty on success.
QString execInTran(WireClient &c, const QString &sql)
{
    const Reply r = c.call(QStringLiteral("ExecMySQL"), {Variant(sql), Variant(QString()), Variant(true)});
    if (!r.ok)
        return r.error;
    return r.result.toBool() ? QString() : r.args.value(1).toString();
}

// What the stock procedures write, in one line: the layers (count, quantity, value, those
// without a unit), the journal, the undo log and the audited documents.
QString booksState(WireClient &c)
{
    const DataPacket p = c.getData(QStringLiteral(
        "select (select count(*) from GoodsStock) layers, (select sum(Qty) from GoodsStock) qty,"
        " (select sum(Amount) from GoodsStock) amount, (select count(*) from GoodsStock where ifnull(Unit,'')='') unitless,"
        " (select count(*) from GoodsInout) journal, (select count(*) from StockAuditLog) undo,"
        " (select count(*) from StockIn where bTrans=1) + (select count(*) from StockOut where bTrans=1)"
        " + (select count(*) from StockReturn where bTrans=1) + (select count(*) from StockBack where bTrans=1)"
        " + (select count(*) from StockCheck where bTrans=1) audited"));
    QStringList out;
    for (const char *f : {"layers", "qty", "amount", "unitless", "journal", "undo", "audited"})
        out << cell(p, 0, QString::fromLatin1(f)).toString();
    return out.join(u'|');
}

QStringList column(const DataPacket &p, const QString &field)
{
    QStringList out;
    for (int i = 0; i < p.rowCount(); ++i)
        out << cell(p, i, field).toString();
    return out;
}

TEST(StockServer, InOutSummaryRowsBelongToTheRequestingConnection)
{
    WireClient a = connect();
    WireClient b = connect();
    WireClient idle = connect();
    const QString sum = QStringLiteral("exec Proc_GoodsInoutSum '2024-01-01','2024-03-31','%1'");
    // Both ask before either reads.
    ASSERT_EQ(execInTran(a, sum.arg(QStringLiteral(" m.Goodsid=''000001'' "))), QString());
    ASSERT_EQ(execInTran(b, sum.arg(QStringLiteral("1=1  and m.Deptid like ''002%'' and m.Goodsid in (''000004'',''000005'')"))), QString());
    const QString read = QStringLiteral("select s.Goodsid,s.Unit,g.cName GoodsName,s.QcQty,s.InQty,s.OutQty,s.QmQty,s.QmAmount"
                                        " from GoodsInoutSum s left join Goods g on s.Goodsid=g.Goodsid order by s.Goodsid");
    const DataPacket pa = a.getData(read);
    const DataPacket pb = b.getData(read);
    EXPECT_EQ(column(pa, QStringLiteral("Goodsid")), QStringList{QStringLiteral("000001")});
    EXPECT_EQ(column(pb, QStringLiteral("Goodsid")), (QStringList{QStringLiteral("000004"), QStringLiteral("000005")}));
    EXPECT_EQ(idle.getData(read).rowCount(), 0);
    // A new request replaces the connection's rows; the other connection's stay.
    ASSERT_EQ(execInTran(a, sum.arg(QStringLiteral(" m.Goodsid=''000002'' "))), QString());
    EXPECT_EQ(column(a.getData(read), QStringLiteral("Goodsid")), QStringList{QStringLiteral("000002")});
    EXPECT_EQ(column(b.getData(read), QStringLiteral("Goodsid")).size(), 2);
    // A condition with a statement behind it is refused and the rows stay.
    EXPECT_TRUE(execInTran(a, sum.arg(QStringLiteral("1=1) delete from Goods where (1=1"))).contains(QStringLiteral("查询条件不正确")));
    EXPECT_EQ(column(a.getData(read), QStringLiteral("Goodsid")), QStringList{QStringLiteral("000002")});
    EXPECT_GT(a.getData(QStringLiteral("select count(*) n from Goods")).rowCount(), 0);
}

TEST(StockServer, DemoBooksBalance)
{
    WireClient c = connect();
    // Layers against the journal: nothing to repair; no empty layer with a value.
    EXPECT_EQ(c.getData(QStringLiteral("exec Proc_RepairStock 0,0")).rowCount(), 0);
    EXPECT_EQ(c.getData(QStringLiteral("exec Proc_RepairStock 0,2")).rowCount(), 0);
    // The balance at the end of the books equals the layers, and the closed January is there.
    const DataPacket stock = c.getData(QStringLiteral("exec Proc_QueryStock '2024-01-01','2024-12-31','1=1 ',1"));
    double qty = 0, amount = 0;
    for (int i = 0; i < stock.rowCount(); ++i) {
        qty += cell(stock, i, QStringLiteral("Qty")).toDouble();
        amount += cell(stock, i, QStringLiteral("Amount")).toDouble();
    }
    const DataPacket layers = c.getData(QStringLiteral("select sum(Qty) q, sum(Amount) a from GoodsStock"));
    EXPECT_NEAR(qty, cell(layers, 0, QStringLiteral("q")).toDouble(), 1e-6);
    EXPECT_NEAR(amount, cell(layers, 0, QStringLiteral("a")).toDouble(), 1e-6);
    EXPECT_EQ(cell(c.getData(QStringLiteral("select YearMth from sysSetting")), 0, QStringLiteral("YearMth")).toString(), QStringLiteral("202401"));
    // Goods above their maximum and below their minimum.
    EXPECT_GT(c.getData(QStringLiteral("select s.Goodsid from GoodsStock s join Goods g on g.Goodsid=s.Goodsid"
                                       " where s.Qty>g.MaxStock and g.MaxStock<>0")).rowCount(), 0);
    EXPECT_GT(c.getData(QStringLiteral("select s.Goodsid from GoodsStock s join Goods g on g.Goodsid=s.Goodsid"
                                       " where s.Qty<g.MinStock and g.MinStock<>0")).rowCount(), 0);
}

// The demo's counts carry what the count window writes (the difference, valued at the counted
// price, which the window takes from the book when none is typed) and book what their audit
// books: the count in progress can be audited, and its losses reach the journal at the value
// they take from the layers.
TEST(StockServer, DemoCountsAreWhatTheCountWindowWrites)
{
    WireClient c = connect();
    const DataPacket lines = c.getData(QStringLiteral("select BillNo,ItemNo,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt"
                                                      " from StockCheckDtl order by BillNo,ItemNo"));
    ASSERT_GT(lines.rowCount(), 0);
    auto number = [&](int row, const char *field) { return cell(lines, row, QString::fromLatin1(field)).toDouble(); };
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    for (int i = 0; i < lines.rowCount(); ++i) {
        SCOPED_TRACE(QString(cell(lines, i, QStringLiteral("BillNo")).toString() + QLatin1Char('/')
                             + cell(lines, i, QStringLiteral("ItemNo")).toString())
                         .toStdString());
        EXPECT_FALSE(cell(lines, i, QStringLiteral("FactQty")).isEmptyOrNull());
        EXPECT_NEAR(number(i, "AcAmt"), cents(number(i, "AcQty") * number(i, "AcPrice")), 1e-6);
        EXPECT_NEAR(number(i, "FactPrice"), number(i, "AcPrice"), 1e-6);
        EXPECT_NEAR(number(i, "LoQty"), number(i, "FactQty") - number(i, "AcQty"), 1e-6);
        EXPECT_NEAR(number(i, "loAmt"), cents(number(i, "LoQty") * number(i, "FactPrice")), 1e-6);
    }

    const auto restore = qScopeGuard([] { zentor::TestServer::instance().restoreDemoData(); });
    const QString open = cell(c.getData(QStringLiteral("select BillNo from StockCheck where bTrans=0")), 0, QStringLiteral("BillNo")).toString();
    ASSERT_FALSE(open.isEmpty());
    ASSERT_EQ(execInTran(c, QStringLiteral("exec Proc_AuditStockCheck '%1','admin'").arg(open)), QString());
    const DataPacket booked = c.getData(QStringLiteral("select d.Goodsid, d.loAmt, j.Qty, j.Amount, j.CostAmt from StockCheckDtl d"
                                                       " left join GoodsInout j on j.pBillNo=d.BillNo and j.Goodsid=d.Goodsid"
                                                       " where d.BillNo='%1' and d.LoQty<>0").arg(open));
    ASSERT_GT(booked.rowCount(), 0);
    for (int i = 0; i < booked.rowCount(); ++i) {
        SCOPED_TRACE(cell(booked, i, QStringLiteral("Goodsid")).toString().toStdString());
        EXPECT_NEAR(cell(booked, i, QStringLiteral("Amount")).toDouble(), std::abs(cell(booked, i, QStringLiteral("loAmt")).toDouble()), 1e-6);
        EXPECT_NEAR(cell(booked, i, QStringLiteral("Amount")).toDouble(), cell(booked, i, QStringLiteral("CostAmt")).toDouble(), 1e-6);
    }
    EXPECT_EQ(c.getData(QStringLiteral("exec Proc_RepairStock 0,0")).rowCount(), 0);
}

// A stock-out whose second line finds too little stock is refused through the windows' road
// (ExecMySQL in a transaction) after its first line was booked: the books stay as they were.
TEST(StockServer, RefusedAuditMidwayChangesNothing)
{
    WireClient c = connect();
    const DataPacket layer = c.getData(QStringLiteral("select top 1 Deptid, Goodsid, Unit from GoodsStock where Qty>=1 order by stkno"));
    ASSERT_EQ(layer.rowCount(), 1);
    const QString dept = cell(layer, 0, QStringLiteral("Deptid")).toString();
    const QString goods = cell(layer, 0, QStringLiteral("Goodsid")).toString();
    const QString unit = cell(layer, 0, QStringLiteral("Unit")).toString();
    const QString before = booksState(c);
    ASSERT_EQ(execInTran(c, QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,inoutkind,bTrans) values('T-SHORT','2024-03-20','%1',29,0)"
                                           " insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('T-SHORT',1,'%2','%3',1,1,1)"
                                           " insert into StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('T-SHORT',2,'%2','%3',999999,1,999999)")
                                .arg(dept, goods, unit)),
              QString());
    EXPECT_TRUE(execInTran(c, QStringLiteral("exec Proc_AuditStockOutBill 'T-SHORT','admin'")).contains(QStringLiteral("库存不足")));
    EXPECT_EQ(booksState(c).toStdString(), before.toStdString());
    EXPECT_EQ(execInTran(c, QStringLiteral("delete from StockOutDtl where BillNo='T-SHORT' delete from StockOut where BillNo='T-SHORT'")), QString());
}

// A line whose unit is missing (saved before the windows refused it, or written by another
// road) never reaches the books: each audit refuses the document, naming the line, and the
// line before it, booked first otherwise, is not booked either.
TEST(StockServer, AuditRefusesALineWithoutUnit)
{
    WireClient c = connect();
    const auto restore = qScopeGuard([] { zentor::TestServer::instance().restoreDemoData(); });
    const DataPacket layer = c.getData(QStringLiteral("select top 1 Deptid, Goodsid, Unit from GoodsStock where Qty>=5 order by stkno"));
    ASSERT_EQ(layer.rowCount(), 1);
    const QString dept = cell(layer, 0, QStringLiteral("Deptid")).toString();
    const QString goods = cell(layer, 0, QStringLiteral("Goodsid")).toString();
    const QString unit = cell(layer, 0, QStringLiteral("Unit")).toString();
    ASSERT_FALSE(unit.trimmed().isEmpty());

    struct Document
    {
        const char *master, *detail, *caption, *audit;
        const char *missingUnit; // the second line's unit as written: null, empty or blank
    };
    const Document documents[] = {
        {"StockIn", "StockInDtl", "入库单", "Proc_AuditInStockBill", "null"},
        {"StockOut", "StockOutDtl", "出库单", "Proc_AuditStockOutBill", "''"},
        {"StockReturn", "StockReturnDtl", "退货单", "Proc_AuditStockReturn", "'  '"},
        {"StockBack", "StockBackDtl", "领用退回单", "Proc_AuditStockBack", "null"},
        {"StockCheck", "StockCheckDtl", "盘点单", "Proc_AuditStockCheck", "''"},
    };
    for (const Document &d : documents) {
        SCOPED_TRACE(d.master);
        const QString bill = QStringLiteral("T-NOUNIT-") + QLatin1String(d.master);
        const bool count = qstrcmp(d.master, "StockCheck") == 0;
        // two lines of the same goods: the first with its unit, the second without; a count
        // finds both as gains (nothing on the book, some counted)
        const QString line = count ? QStringLiteral(" insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,"
                                                    "FactPrice,LoQty,loAmt) values('%1',%2,'%3',%4,0,1,0,%5,1,%5,%5)")
                                   : QStringLiteral(" insert into %1(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('%2',%3,'%4',%5,%6,1,%6)")
                                         .arg(QLatin1String(d.detail), QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"),
                                              QStringLiteral("%4"), QStringLiteral("%5"));
        auto lineSql = [&](int item, const QString &unitSql, int qty) { return line.arg(bill).arg(item).arg(goods, unitSql).arg(qty); };
        ASSERT_EQ(execInTran(c, QStringLiteral("insert into %1(BillNo,%2,%3,bTrans) values('%4','2024-03-20','%5',0)")
                                        .arg(QLatin1String(d.master), count ? QStringLiteral("FDate") : QStringLiteral("Fdate"),
                                             count ? QStringLiteral("DeptId") : QStringLiteral("Deptid"), bill, dept)
                                    + lineSql(1, QStringLiteral("'%1'").arg(unit), 1) + lineSql(2, QLatin1String(d.missingUnit), 2)),
                  QString());
        const QString before = booksState(c);
        const QString refusal = execInTran(c, QStringLiteral("exec %1 '%2','admin'").arg(QLatin1String(d.audit), bill));
        EXPECT_TRUE(refusal.contains(QStringLiteral("%1[%2]第2项物品[%3]没有单位,不能审核!").arg(QString::fromUtf8(d.caption), bill, goods)))
            << refusal.toStdString();
        EXPECT_EQ(booksState(c).toStdString(), before.toStdString()) << "nothing is booked";
        EXPECT_EQ(cell(c.getData(QStringLiteral("select bTrans from %1 where BillNo='%2'").arg(QLatin1String(d.master), bill)), 0,
                       QStringLiteral("bTrans"))
                      .toInt(),
                  0);
    }
}

} // namespace
