// A small stock book for the ledger and summary tests: two goods in a warehouse and its
// sub-warehouse, receipts on the first of March (one at midnight), an issue to a
// department and a return to the supplier that carries the number, and a
// receipt in April. The journal rows are written directly; no closed month.
#pragma once

#include "ModuleWindowTest.h"
#include "TestReading.h"

using testsupport::rowsOf;

// Each test starts with an empty journal, stock table and monthly table, so ledger and summary
// figures come from the five journal rows below alone.
class LedgerFixture : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // T01 falls under 测试中类 T10001 and through it under T10, while T02's kind T20 has no
        // Mainkinds row. CK1's head issues from 901 to 902. Its journal rows are the kind-29 issue
        // of T01, 3 at 6 costing 15, and a kind-32 row of T02 under the same number and PX1. The
        // April receipt goes to 902.
        execAll({
            QStringLiteral("delete from GoodsInout"),
            QStringLiteral("delete from GoodsStock"),
            QStringLiteral("delete from MonthGoods"),
            QStringLiteral("delete from Goods where Goodsid like 'T0%'"),
            QStringLiteral("delete from Mainkinds where KindId like 'T%'"),
            QStringLiteral("delete from Depart where DepartId like '90%'"),
            QStringLiteral("delete from provider where ProvNo='PX1'"),
            QStringLiteral("delete from StockOut where BillNo='CK1'"),
            QStringLiteral("insert into Mainkinds(KindId,KindName) values('T10','测试大类')"),
            QStringLiteral("insert into Mainkinds(KindId,KindName) values('T10001','测试中类')"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Unit) values('T01','T10001','测试甲','个')"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Unit) values('T02','T20','测试乙','个')"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock) values('901','测试仓',1)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock) values('901001','测试子仓',1)"),
            QStringLiteral("insert into Depart(DepartId,CName) values('902','测试部门')"),
            QStringLiteral("insert into provider(ProvNo,ProvCName) values('PX1','测试供应商')"),
            QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,EmpNo,bTrans) "
                           "values('CK1','2024-03-10','901','902',29,'A001',1)"),
            journal(QStringLiteral("2024-03-01 00:00:00"), 4, QStringLiteral("T01"), QStringLiteral("901"), 10, 5, 50, 50,
                    QStringLiteral("RK1"), QStringLiteral("PX1")),
            journal(QStringLiteral("2024-03-01 08:00:00"), 4, QStringLiteral("T02"), QStringLiteral("901001"), 4, 10, 40, 40,
                    QStringLiteral("RK2"), QStringLiteral("PX1")),
            journal(QStringLiteral("2024-03-10 09:00:00"), 29, QStringLiteral("T01"), QStringLiteral("901"), 3, 6, 18, 15,
                    QStringLiteral("CK1"), QString()),
            journal(QStringLiteral("2024-03-12 09:00:00"), 32, QStringLiteral("T02"), QStringLiteral("901001"), 1, 10, 10, 10,
                    QStringLiteral("CK1"), QStringLiteral("PX1")),
            journal(QStringLiteral("2024-04-02 09:00:00"), 4, QStringLiteral("T01"), QStringLiteral("902"), 1, 5, 5, 5,
                    QStringLiteral("RK3"), QStringLiteral("PX1")),
        });
    }

    // Builds one GoodsInout insert with unit 个. CostPrice is derived as cost/qty, e.g. 15/3=5 for
    // the CK1 issue, and is 0 when qty is 0 so nothing is divided by zero. The two-argument arg
    // calls fill %3 with %4 and %10 with %11 together. An empty prov writes '' as ProvNo.
    static QString journal(const QString &when, int kind, const QString &goods, const QString &dept, double qty,
                           double price, double amount, double cost, const QString &bill, const QString &prov)
    {
        return QStringLiteral("insert into GoodsInout(FDate,InoutId,Goodsid,Unit,Deptid,Qty,Price,Amount,CostPrice,CostAmt,"
                              "pBillNo,ProvNo) values('%1',%2,'%3','个','%4',%5,%6,%7,%8,%9,'%10','%11')")
            .arg(when)
            .arg(kind)
            .arg(goods, dept)
            .arg(qty)
            .arg(price)
            .arg(amount)
            .arg(qty ? cost / qty : 0)
            .arg(cost)
            .arg(bill, prov);
    }
};
