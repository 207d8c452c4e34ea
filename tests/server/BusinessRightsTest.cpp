// The business rules the server keeps itself, over a real loopback socket: each business
// procedure needs the right its window checks (an operator with the browse right only is
// refused, nothing changed); confirmed bills, audited stock documents and closed pay months
// are changed by their procedures only, whoever asks; a procedure records the connection's
// operator, not the one named in the call.
#include "WireClient.h"

#include "TestServer.h"
#include "procs/Procedures.h"

#include <gtest/gtest.h>

using namespace zentortest;
using plat::Variant;
using plat::wire::Reply;

namespace {

zentor::TestServer &server()
{
    return zentor::TestServer::instance();
}

QString value(const QString &sql)
{
    return server().adminValue(sql);
}

// An operator with the demo password and the given Popedom on every module, with extra bits
// on some modules; made once per id, directly in the database.
QString operatorWith(const QString &id, const QList<QPair<QString, int>> &extra = {})
{
    server().adminSql(QStringLiteral("delete from Operator where userid='%1'  delete from UserPriv where Userid='%1'").arg(id));
    server().adminSql(QStringLiteral("insert into Operator(userid,passwd,opername,bCkAcc) values ('%1','%2','业务员',1)")
                          .arg(id, server().demoPasswordEnciphered()));
    server().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) select ModuleID,'%1',1 from ModuleList").arg(id));
    for (const auto &[module, bits] : extra)
        server().adminSql(QStringLiteral("update UserPriv set Popedom=%1 where Userid='%2' and Moduleid=(select ModuleID from ModuleList where ModuleName='%3')")
                              .arg(bits)
                              .arg(id, module));
    return id;
}

WireClient as(const QString &user)
{
    WireClient c(server().host(), server().port());
    EXPECT_TRUE(c.logon(user, server().demoPasswordEnciphered())) << user.toStdString();
    return c;
}

// ExecMySQL in a transaction, as the windows send a business call: "" or the refusal.
QString refusalOf(WireClient &c, const QString &sql)
{
    const Reply r = c.call(QStringLiteral("ExecMySQL"), {Variant(sql), Variant(QString()), Variant(true)});
    if (!r.ok)
        return r.error.isEmpty() ? QStringLiteral("?") : r.error;
    if (r.result.toBool())
        return QString();
    const QString msg = r.args.size() > 1 ? r.args[1].toString() : QString();
    return msg.isEmpty() ? QStringLiteral("?") : msg;
}

// What every refused call must leave as it was: the rental books, the stock documents,
// layers and month-end rows, the payroll months and commissions, the settings.
QString fingerprint()
{
    const char *const parts[] = {
        "select count(*), sum(istat), sum(amount), sum(inAmt) from abill",
        "select count(*), sum(Amt) from AbillInfo",
        "select count(*), sum(amt) from ABincm",
        "select count(*) from ABillDtl",
        "select sum(cast(bTrans as int)), count(Transfer) from StockIn",
        "select sum(cast(bTrans as int)) from StockOut",
        "select count(*), sum(Qty) from StockInDtl",
        "select count(*), sum(Qty), sum(Price), min(FDate) from GoodsStock",
        "select count(*) from GoodsInout",
        "select count(*), sum(QmAmount), max(YearMth) from MonthGoods",
        "select count(*), sum(cast(bDone as int)) from wage",
        "select count(*), sum(tcAmt), sum(tcfl) from wagetc",
        "select cCmpName, YearMth from sysSetting",
    };
    WireClient reader = as(server().demoUser());
    QStringList values;
    for (const char *sql : parts) {
        const plat::DataPacket p = reader.getData(QString::fromLatin1(sql));
        for (int c = 0; c < p.fieldCount(); ++c)
            values << (p.rowCount() ? p.cell(0, c).toString() : QString());
    }
    return values.join(u'|');
}

struct DemoRows
{
    QString unconfirmed, confirmed, receipt, auditedIn, openIn, closedMonth, openMonth, nextStockMonth, layer;
    QString commissionMonth; // a closed pay month with commissions
    QString stockMonth;      // the latest closed stock month
};

const DemoRows &demo()
{
    static const DemoRows rows = [] {
        DemoRows r;
        r.unconfirmed = value(QStringLiteral("select min(abno) from abill where istat<>1"));
        r.confirmed = value(QStringLiteral("select min(abno) from abill where istat=1"));
        r.receipt = value(QStringLiteral("select min(recno) from ABincm"));
        r.auditedIn = value(QStringLiteral("select min(BillNo) from StockIn where bTrans=1"));
        r.openIn = value(QStringLiteral("select min(BillNo) from StockIn where bTrans=0"));
        r.closedMonth = value(QStringLiteral("select min(WageYm) from wage where bDone=1"));
        r.openMonth = value(QStringLiteral("select max(WageYm) from wage where bDone=0"));
        r.layer = value(QStringLiteral("select min(stkno) from GoodsStock"));
        r.commissionMonth = value(QStringLiteral("select max(t.wageYm) from wagetc t where exists (select 1 from wage w where w.WageYm=t.wageYm and w.bDone=1)"));
        r.stockMonth = value(QStringLiteral("select YearMth from sysSetting"));
        return r;
    }();
    return rows;
}

} // namespace

TEST(ServerBusinessRights, EveryRegisteredProcedureHasItsRightInTheTable)
{
    zentor::registerServerProcedures();
    EXPECT_EQ(zentor::proceduresWithoutRight(), QStringList());
}

// An operator who may open every window but holds no further right runs none of the
// business calls; each refusal names the right and changes nothing.
TEST(ServerBusinessRights, BrowseOnlyOperatorIsRefusedEveryBusinessCall)
{
    const DemoRows &d = demo();
    ASSERT_FALSE(d.unconfirmed.isEmpty());
    ASSERT_FALSE(d.confirmed.isEmpty());
    ASSERT_FALSE(d.auditedIn.isEmpty());
    ASSERT_FALSE(d.openIn.isEmpty());
    ASSERT_FALSE(d.openMonth.isEmpty());
    WireClient clerk = as(operatorWith(QStringLiteral("bbrowse")));
    struct Case
    {
        const char *what;
        QString sql;
        const char *right; // part of the refusal
    };
    const Case cases[] = {
        {"confirm", QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(d.unconfirmed), "[泵送确认]的修改权限"},
        {"reverse", QStringLiteral("exec Proc_ABillUnConfirm '%1'").arg(d.confirmed), "[泵送确认]的修改权限"},
        {"walk-in money along", QStringLiteral("exec Proc_ABillTakeCollections '%1'").arg(d.unconfirmed), "[泵送确认]的新增权限"},
        {"collect", QStringLiteral("exec Proc_ABincmSave 'RX1','%1','','9999','临时客户','2024-05-20',100,'admin','101','现金','admin'").arg(d.confirmed),
         "[泵送确认]的修改权限"},
        {"delete a collection", QStringLiteral("exec Proc_ABincmDelete '%1'").arg(d.receipt), "[收支管理]的删除权限"},
        {"stock audit", QStringLiteral("exec Proc_AuditInStockBill '%1','admin'").arg(d.openIn), "[物品入库单]的审核权限"},
        {"stock unaudit", QStringLiteral("exec Proc_unAuditInStockBill '%1','admin'").arg(d.auditedIn), "[物品入库单]的反审核权限"},
        {"month-end trial", QStringLiteral("exec Proc_MonthFoot '202404',0"), "[月结]的特权"},
        {"month-end", QStringLiteral("exec Proc_MonthFoot '202404',1"), "[月结]的特权"},
        {"repair", QStringLiteral("exec Proc_RepairStock 1,1"), "[检测修复库存数量]的特权"},
        {"recalculation", QStringLiteral("exec proc_ReCalc '01','0001','个'"), "[商品库存表]的特权"},
        {"layer price", QStringLiteral("update GoodsStock set Price=Price+1,Amount=(Price+1)*Qty where stkno=%1").arg(d.layer), "[商品库存表]的特权"},
        {"layer date", QStringLiteral("update goodsstock set Fdate='2020-01-01' where stkno=%1").arg(d.layer), "[商品库存表]的特权"},
        {"system settings", QStringLiteral("update sysSetting set cCmpName='别家公司'"), "[月结]的特权"},
    };
    const QString before = fingerprint();
    for (const Case &c : cases) {
        const QString why = refusalOf(clerk, c.sql);
        EXPECT_TRUE(why.startsWith(QStringLiteral("没有权限")) && why.contains(QString::fromUtf8(c.right)))
            << c.what << ": " << why.toStdString();
    }
    EXPECT_EQ(fingerprint(), before);

    // What the windows show to whoever opens them stays open: reading, the stock check.
    EXPECT_EQ(refusalOf(clerk, QStringLiteral("exec Proc_RepairStock 0,1")), QString());
    EXPECT_EQ(refusalOf(clerk, QStringLiteral("exec Proc_GetGoodsPrice '01','0001','个',0")), QString());
}

// Every way of taking money asks one right: 泵送确认's edit right. 合同收款's own edit right is not it.
TEST(ServerBusinessRights, CollectingNeedsTheEditRightOfThePumpingBills)
{
    const DemoRows &d = demo();
    WireClient clerk = as(operatorWith(QStringLiteral("bincm"), {{QStringLiteral("TFmIncm"), 1 | 2 | 4 | 8}}));
    const QString before = fingerprint();
    const QString why = refusalOf(clerk, QStringLiteral("exec Proc_ABincmSave 'RX2','%1','','9999','临时客户','2024-05-20',100,'admin','101','现金','admin'")
                                             .arg(d.confirmed));
    EXPECT_TRUE(why.contains(QStringLiteral("[泵送确认]的修改权限"))) << why.toStdString();
    EXPECT_EQ(fingerprint(), before);
}

// A saved bill takes its walk-in money along under the right that saved it: the new right or
// the edit right of 泵送确认 or of 出车预约 (the reservation editor saves bills too), any one;
// the browse rights alone are refused.
TEST(ServerBusinessRights, TakingWalkInMoneyAlongNeedsTheNewOrTheEditRight)
{
    const DemoRows &d = demo();
    ASSERT_FALSE(d.unconfirmed.isEmpty());
    struct Case
    {
        const char *user;
        const char *module;
        int bits;
        bool accepted;
    };
    const Case cases[] = {{"bnewonly", "TFmAbillEx", 1 | 2, true},  {"beditonly", "TFmAbillEx", 1 | 4, true},
                          {"bbrowsebill", "TFmAbillEx", 1, false},  {"bresnew", "TFmAbill", 1 | 2, true},
                          {"bresedit", "TFmAbill", 1 | 4, true},    {"bresbrowse", "TFmAbill", 1, false}};
    for (const Case &c : cases) {
        WireClient clerk = as(operatorWith(QString::fromLatin1(c.user), {{QString::fromLatin1(c.module), c.bits}}));
        const QString why = refusalOf(clerk, QStringLiteral("exec Proc_ABillTakeCollections '%1'").arg(d.unconfirmed));
        if (c.accepted)
            EXPECT_EQ(why, QString()) << c.user;
        else
            EXPECT_TRUE(why.startsWith(QStringLiteral("没有权限")) && why.contains(QStringLiteral("[泵送确认]的新增权限")))
                << c.user << ": " << why.toStdString();
    }
}

// The right the window checks is enough, and the operator recorded is the connection's.
TEST(ServerBusinessRights, HolderOfTheRightRunsItAndIsRecorded)
{
    const DemoRows &d = demo();
    const QString clerkId = operatorWith(QStringLiteral("bedit"), {{QStringLiteral("TFmAbillEx"), 1 | 4}, {QStringLiteral("TFmStockIn"), 1 | 512 | 1048}});
    WireClient clerk = as(clerkId);

    // A fresh bill of a demo contract customer, confirmed and reversed by the clerk.
    const QString abno = QStringLiteral("RT-0001");
    server().adminSql(QStringLiteral("delete from abill where abno='%1'").arg(abno));
    server().adminSql(QStringLiteral("insert into abill(abno,custno,custname,Fdate,amount,inAmt,ovAmt,istat,cType)"
                                     " select '%1',custno,custname,'2024-05-10',500,0,500,0,0 from abill where abno='%2'")
                          .arg(abno, d.confirmed));
    ASSERT_EQ(refusalOf(clerk, QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(abno)), QString());
    EXPECT_EQ(value(QStringLiteral("select creater from AbillInfo where pabno='%1'").arg(abno)), clerkId);
    EXPECT_EQ(refusalOf(clerk, QStringLiteral("exec Proc_ABillUnConfirm '%1'").arg(abno)), QString());
    EXPECT_EQ(value(QStringLiteral("select istat from abill where abno='%1'").arg(abno)), QStringLiteral("2"));
    server().adminSql(QStringLiteral("delete from abill where abno='%1'").arg(abno));

    // The stock audit records the clerk as auditor, whatever user the call names; the
    // unaudit puts the books back.
    const QString before = fingerprint();
    ASSERT_EQ(refusalOf(clerk, QStringLiteral("exec Proc_AuditInStockBill '%1','admin'").arg(d.openIn)), QString());
    EXPECT_EQ(value(QStringLiteral("select Transfer from StockIn where BillNo='%1'").arg(d.openIn)), clerkId);
    EXPECT_EQ(refusalOf(clerk, QStringLiteral("exec Proc_unAuditInStockBill '%1','admin'").arg(d.openIn)), QString());
    server().adminSql(QStringLiteral("update StockIn set Transfer=null where BillNo='%1'").arg(d.openIn));
    EXPECT_EQ(fingerprint(), before);
}

// Booked rows are changed by their procedures only, for every operator and every road; a
// write that changes nothing of them, and rows not booked, go through.
TEST(ServerBusinessRights, BookedRowsAreChangedOnlyByTheirProcedures)
{
    const DemoRows &d = demo();
    ASSERT_FALSE(d.closedMonth.isEmpty());
    WireClient admin = as(server().demoUser());
    struct Case
    {
        const char *what;
        QString sql;
        const char *refusal; // nullptr: allowed
    };
    ASSERT_FALSE(d.commissionMonth.isEmpty());
    ASSERT_FALSE(d.stockMonth.isEmpty());
    // An audited receipt of 3 × 3.33 whose amount reads 10.00, as typed: booked at 10.00.
    server().adminSql(QStringList{
        QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans) values('TGA1','2031-01-05',4,'002',0)"),
        QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TGA1',1,'000001','根',3,3.33,10)")});
    ASSERT_EQ(refusalOf(admin, QStringLiteral("Exec Proc_AuditInStockBill 'TGA1','admin'")), QString());
    const Case cases[] = {
        {"confirmed bill's amount", QStringLiteral("update abill set amount=amount+1 where abno='%1'").arg(d.confirmed), "已确认"},
        {"confirmed bill's customer", QStringLiteral("update abill set custno='9999' where abno='%1'").arg(d.confirmed), "已确认"},
        {"confirmed bill unconfirmed by hand", QStringLiteral("update abill set istat=0 where abno='%1'").arg(d.confirmed), "已确认"},
        {"confirmed bill deleted", QStringLiteral("delete from abill where abno='%1'").arg(d.confirmed), "已确认"},
        {"bill confirmed by hand", QStringLiteral("update abill set istat=1 where abno='%1'").arg(d.unconfirmed), "已确认"},
        {"audited document's header", QStringLiteral("update StockIn set Deptid='99' where BillNo='%1'").arg(d.auditedIn), "已审核"},
        {"audited document's line", QStringLiteral("update StockInDtl set Qty=Qty+1 where BillNo='%1'").arg(d.auditedIn), "已审核"},
        {"audited document's lines deleted", QStringLiteral("delete from StockInDtl where BillNo='%1'").arg(d.auditedIn), "已审核"},
        {"audited line's amount recomputed", QStringLiteral("update StockInDtl set Amount=Qty*Price where BillNo='TGA1'"), "已审核"},
        {"audited line's goods", QStringLiteral("update StockInDtl set Goodsid='000002' where BillNo='TGA1'"), "已审核"},
        {"audited line's unit", QStringLiteral("update StockInDtl set Unit='箱' where BillNo='TGA1'"), "已审核"},
        {"another goods' books taken by the rename", QStringLiteral("exec Proc_RenameGoods '000001','000002',0"),
         "物品[000001]还在物品资料中"},
        {"closed stock month's goods", QStringLiteral("update MonthGoods set Goodsid='X' where YearMth='%1'").arg(d.stockMonth), "已月结"},
        {"audited document deleted", QStringLiteral("delete from StockIn where BillNo='%1'").arg(d.auditedIn), "已审核"},
        {"document audited by hand", QStringLiteral("update StockIn set bTrans=1 where BillNo='%1'").arg(d.openIn), "已审核"},
        {"closed month's pay", QStringLiteral("update wage set bPause=1 where WageYm='%1'").arg(d.closedMonth), "已封帐"},
        {"closed month reopened by hand", QStringLiteral("update wage set bDone=0 where WageYm='%1'").arg(d.closedMonth), "已封帐"},
        {"closed month deleted", QStringLiteral("delete from wage where WageYm='%1'").arg(d.closedMonth), "已封帐"},
        {"month closed by hand", QStringLiteral("update wage set bDone=1 where WageYm='%1'").arg(d.openMonth), "已封帐"},
        {"closed month's commission", QStringLiteral("update wagetc set tcAmt=tcAmt+1 where wageYm='%1'").arg(d.commissionMonth), "已封帐"},
        {"closed month's commissions deleted", QStringLiteral("delete from wagetc where wageYm='%1'").arg(d.commissionMonth), "已封帐"},
        {"commission added to a closed month",
         QStringLiteral("insert into wagetc(wageYm,pabno,empno,tcfl,tcprc,tcAmt) values ('%1','X1','E01',1,1,1)").arg(d.commissionMonth), "已封帐"},
        {"closed month's commissions made again", QStringLiteral("exec Proc_GenWageTc '%1','',1").arg(d.commissionMonth), "已封帐"},
        {"closed month's commissions added to", QStringLiteral("exec Proc_GenWageTc '%1','',0").arg(d.commissionMonth), "已封帐"},
        {"closed stock month's balance", QStringLiteral("update MonthGoods set QmAmount=QmAmount+1 where YearMth='%1'").arg(d.stockMonth), "已月结"},
        {"balance added to a closed stock month",
         QStringLiteral("insert into MonthGoods(YearMth,Deptid,Goodsid,Unit,QmQty,QmAmount) values ('%1','01','X','个',1,1)").arg(d.stockMonth), "已月结"},
        {"confirmed bill saved unchanged", QStringLiteral("update abill set remark=remark, amount=amount where abno='%1'").arg(d.confirmed), nullptr},
        {"open bill changed", QStringLiteral("update abill set linktel='13800000000' where abno='%1'").arg(d.unconfirmed), nullptr},
        {"open document changed", QStringLiteral("update StockInDtl set Remark='核对' where BillNo='%1'").arg(d.openIn), nullptr},
        {"open month's pay", QStringLiteral("update wage set bPause=bPause where WageYm='%1'").arg(d.openMonth), nullptr},
    };
    const QString before = fingerprint();
    for (const Case &c : cases) {
        for (const char *road : {"ExecMySQL", "RunSqlEx"}) {
            QString why;
            if (QLatin1String(road) == QLatin1String("ExecMySQL")) {
                why = refusalOf(admin, c.sql);
            } else {
                const Reply r = admin.call(QString::fromLatin1(road), {Variant(c.sql), Variant(0)});
                why = r.ok ? QString() : r.error;
            }
            if (c.refusal)
                EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << c.what << " by " << road << ": " << why.toStdString();
            else
                EXPECT_EQ(why, QString()) << c.what << " by " << road;
        }
    }
    EXPECT_EQ(fingerprint(), before);

    // The closing procedure reopens and closes a month; in between the pay may change.
    EXPECT_EQ(refusalOf(admin, QStringLiteral("exec Proc_CloseWageMonth '%1',0").arg(d.closedMonth)), QString());
    EXPECT_EQ(refusalOf(admin, QStringLiteral("update wage set bPause=bPause where WageYm='%1'").arg(d.closedMonth)), QString());
    EXPECT_EQ(refusalOf(admin, QStringLiteral("exec Proc_CloseWageMonth '%1',1").arg(d.closedMonth)), QString());
    EXPECT_TRUE(refusalOf(admin, QStringLiteral("exec Proc_CloseWageMonth '%1',1").arg(d.closedMonth)).contains(QStringLiteral("已经封帐")));
    EXPECT_TRUE(refusalOf(admin, QStringLiteral("exec Proc_CloseWageMonth '209912',1")).contains(QStringLiteral("不存在")));
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(value(QStringLiteral("select Amount from StockInDtl where BillNo='TGA1'")), QStringLiteral("10"));

    EXPECT_EQ(refusalOf(admin, QStringLiteral("exec Proc_unAuditInStockBill 'TGA1','admin'")), QString());
    server().adminSql(QStringList{QStringLiteral("delete from StockInDtl where BillNo='TGA1'"),
                                  QStringLiteral("delete from StockIn where BillNo='TGA1'")});

    // The goods window renames a goods (its code, its unit) through its own procedure, which
    // carries the goods row's change into every row that names it, audited lines, the journal
    // and the layers included; the receipt is still unaudited as it came.
    server().adminSql(QStringList{
        QStringLiteral("delete from Goods where Goodsid in ('TGR1','TGR2')"),
        QStringLiteral("insert into Goods(Goodsid,CName,Unit,bUse) values('TGR1',N'改名测试','个',1)"),
        QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans) values('TGA2','2031-01-05',4,'002',0)"),
        QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TGA2',1,'TGR1','个',2,5,10)")});
    ASSERT_EQ(refusalOf(admin, QStringLiteral("Exec Proc_AuditInStockBill 'TGA2','admin'")), QString());
    EXPECT_EQ(refusalOf(admin, QStringLiteral("update Goods set Goodsid='TGR2',Unit=N'套' where Goodsid='TGR1' "
                                              "exec Proc_RenameGoods 'TGR1','TGR2',1")),
              QString());
    const QString renamed = QStringLiteral("TGR2|套");
    EXPECT_EQ(value(QStringLiteral("select Goodsid+'|'+Unit from StockInDtl where BillNo='TGA2'")), renamed);
    EXPECT_EQ(value(QStringLiteral("select Goodsid+'|'+Unit from GoodsInout where pBillNo='TGA2'")), renamed);
    EXPECT_EQ(value(QStringLiteral("select min(Goodsid+'|'+Unit) from GoodsStock where Goodsid in ('TGR1','TGR2')")), renamed);
    EXPECT_EQ(refusalOf(admin, QStringLiteral("exec Proc_unAuditInStockBill 'TGA2','admin'")), QString());
    EXPECT_EQ(value(QStringLiteral("select count(*) from GoodsStock where Goodsid in ('TGR1','TGR2')")), QStringLiteral("0"));
    server().adminSql(QStringList{QStringLiteral("delete from StockInDtl where BillNo='TGA2'"),
                                  QStringLiteral("delete from StockIn where BillNo='TGA2'"),
                                  QStringLiteral("delete from Goods where Goodsid='TGR2'")});
}

// A closed stock month's balances are written by the month-end procedure only; its re-opening
// (the month-end window's 反月结, which needs that window's privileged right) deletes the
// latest closed month's rows, and nobody else does.
TEST(ServerBusinessRights, ClosedStockMonthIsReopenedOnlyWithTheMonthEndRight)
{
    const DemoRows &d = demo();
    ASSERT_FALSE(d.stockMonth.isEmpty());
    const QString reopen = QStringLiteral("delete from MonthGoods where YearMth='%1'  update sysSetting set "
                                          "YearMth=(select Max(YearMth) from MonthGoods where YearMth<'%1')")
                               .arg(d.stockMonth);
    const QString before = fingerprint();
    // The settings' privileged right alone does not reach other months' balances.
    WireClient settings = as(operatorWith(QStringLiteral("bsettings"), {{QStringLiteral("TFmGoodsStock"), 4096 | 1}}));
    WireClient clerk = as(operatorWith(QStringLiteral("bstock")));
    for (WireClient *c : {&clerk, &settings}) {
        const QString why = refusalOf(*c, QStringLiteral("delete from MonthGoods where YearMth='%1'").arg(d.stockMonth));
        EXPECT_TRUE(why.contains(QStringLiteral("已月结"))) << why.toStdString();
        EXPECT_FALSE(refusalOf(*c, reopen).isEmpty());
    }
    EXPECT_EQ(fingerprint(), before);

    WireClient admin = as(server().demoUser());
    // Only the latest closed month is re-opened, and its balances stay as they are until then.
    EXPECT_TRUE(refusalOf(admin, QStringLiteral("update MonthGoods set QmAmount=0 where YearMth='%1'").arg(d.stockMonth)).contains(QStringLiteral("已月结")));
    ASSERT_EQ(refusalOf(admin, reopen), QString());
    EXPECT_EQ(value(QStringLiteral("select count(*) from MonthGoods where YearMth='%1'").arg(d.stockMonth)), QStringLiteral("0"));
    EXPECT_NE(value(QStringLiteral("select isnull(YearMth,'') from sysSetting")), d.stockMonth);
    ASSERT_EQ(refusalOf(admin, QStringLiteral("exec Proc_MonthFoot '%1',1").arg(d.stockMonth)), QString());
    EXPECT_EQ(value(QStringLiteral("select YearMth from sysSetting")), d.stockMonth);
    EXPECT_NE(value(QStringLiteral("select count(*) from MonthGoods where YearMth='%1'").arg(d.stockMonth)), QStringLiteral("0"));
}
