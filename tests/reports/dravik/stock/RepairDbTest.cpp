// The data check and repair window: a check lists what is wrong, its repair mends it,
// the document recomputation rebuilds the totals of open months from the lines (a line amount
// stays as typed, and one that is missing stays missing), and no repair runs without the
// privileged right.
#include "ModuleWindowTest.h"

#include "stock/RepairDb.h"

#include "ClientDataSet.h"

#include <QPushButton>

namespace {

class RepairDbTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from GoodsStock where Goodsid like 'T0%'"),
            QStringLiteral("delete from StockInDtl where BillNo like 'RKT%'"),
            QStringLiteral("delete from StockIn where BillNo like 'RKT%'"),
            QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-03-01','901','T01','个',0,0,5)"),
            QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans,GoodsQty,GoodsAmt) values('RKT1','2024-03-01',4,'901',1,0,0)"),
            QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty,Price,Amount) values('RKT1',1,'T01',2,3.5,0)"),
            QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty,Price,Amount) values('RKT1',2,'T02',1,4,0)"),
            QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans,GoodsQty,GoodsAmt) values('RKT2','2024-03-01',4,'901',0,9,9)"),
        });
    }
};

TEST_F(RepairDbTest, ValueWithoutQuantityIsFoundAndRemoved)
{
    auto *w = open<TFmRepairDb>(QStringLiteral("TFmRepairDb"));
    ASSERT_NE(w, nullptr);
    w->BtnCheck2->click();
    EXPECT_EQ(column(w->AdoQry, QStringLiteral("Goodsid")), QStringList{QStringLiteral("T01")});
    dialogs.expectMessage(QStringLiteral("修复完毕!"));
    w->BtnRepair2->click();
    w->BtnCheck2->click();
    EXPECT_EQ(w->AdoQry->recordCount(), 0);
}

TEST_F(RepairDbTest, QuantityDifferencesAreNotCalledRepaired)
{
    // Layers without a journal behind them: no value booking can mend a quantity.
    execAll({QStringLiteral("delete from GoodsInout where Goodsid like 'T0%'"),
             QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-03-01','901','T02','个',2,3,6)")});
    auto *w = open<TFmRepairDb>(QStringLiteral("TFmRepairDb"));
    ASSERT_NE(w, nullptr);
    dialogs.expectMessage(QStringLiteral("修复后仍有"));
    w->BtnRepair0->click();
    EXPECT_TRUE(column(w->AdoQry, QStringLiteral("Goodsid")).contains(QStringLiteral("T02")));
    EXPECT_EQ(scalar(QStringLiteral("select Qty from GoodsStock where Goodsid='T02'")), QStringLiteral("2"));
}

// An audited document (RKT1) keeps the line amounts it was booked with and gets their sums;
// so does an unaudited one (RKT4: 2 × 3.5 typed 10.00 stays 10.00). A line without an amount
// (RKT5) is given none: its audit refuses it until the clerk types one.
TEST_F(RepairDbTest, DocumentTotalsAreRebuiltFromTheLinesOfOpenMonthsAfterAQuestion)
{
    execAll({QStringLiteral("update sysSetting set YearMth='202402'"),
             QStringLiteral("delete from StockInDtl where BillNo='RKT3'"),
             QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans,GoodsQty,GoodsAmt) values('RKT3','2024-02-29 23:00',4,'901',1,5,5)"),
             QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty,Price,Amount) values('RKT3',1,'T01',2,3.5,5)"),
             QStringLiteral("delete from StockInDtl where BillNo='RKT4'"),
             QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans,GoodsQty,GoodsAmt) values('RKT4','2024-03-02',4,'901',0,0,0)"),
             QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty,Price,Amount) values('RKT4',1,'T01',2,3.5,10)"),
             QStringLiteral("delete from StockInDtl where BillNo='RKT5'"),
             QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans,GoodsQty,GoodsAmt) values('RKT5','2024-03-02',4,'901',0,0,0)"),
             QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty,Price,Amount) values('RKT5',1,'T01',2,3.5,null)")});
    auto *w = open<TFmRepairDb>(QStringLiteral("TFmRepairDb"));
    ASSERT_NE(w, nullptr);
    dialogs.expectMessage(QStringLiteral("已月结期间的单据不变"), plat::IdNo);
    w->BtnDocuments->click();
    EXPECT_EQ(scalar(QStringLiteral("select GoodsAmt from StockIn where BillNo='RKT2'")), QStringLiteral("9"));
    dialogs.expectMessage(QStringLiteral("已月结期间的单据不变"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("修复完毕"));
    w->BtnDocuments->click();
    EXPECT_EQ(rows(QStringLiteral("select BillNo,GoodsQty,GoodsAmt from StockIn where BillNo like 'RKT%' order by BillNo")),
              (QStringList{QStringLiteral("RKT1|3|0"), QStringLiteral("RKT2||"), QStringLiteral("RKT3|5|5"),
                           QStringLiteral("RKT4|2|10"), QStringLiteral("RKT5|2|")}));
    EXPECT_EQ(rows(QStringLiteral("select BillNo,Amount from StockInDtl where BillNo in ('RKT4','RKT5') order by BillNo")),
              (QStringList{QStringLiteral("RKT4|10"), QStringLiteral("RKT5|")}));
    EXPECT_EQ(rows(QStringLiteral("select Amount from StockInDtl where BillNo='RKT1' order by ItemNo")),
              (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(scalar(QStringLiteral("select Amount from StockInDtl where BillNo='RKT3'")), QStringLiteral("5"));
}

TEST_F(RepairDbTest, RepairsNeedThePrivilegedRight)
{
    // Every right of the window but the privileged one.
    server().adminSql(QStringLiteral("delete from UserPriv where Userid='clerk'"));
    server().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) values(%1,'clerk',4095)")
                          .arg(moduleIdOf(QStringLiteral("TFmRepairDb"))));
    shell->logon.UserId = QStringLiteral("clerk");
    auto *w = open<TFmRepairDb>(QStringLiteral("TFmRepairDb"));
    ASSERT_NE(w, nullptr);
    dialogs.expectMessage(QStringLiteral("您没有修复库存数据的权限"));
    w->BtnRepair2->click();
    dialogs.expectMessage(QStringLiteral("您没有修复库存数据的权限"));
    w->BtnDocuments->click();
    dialogs.expectMessage(QStringLiteral("您没有修复库存数据的权限"));
    w->BtnRepair0->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GoodsStock where Goodsid='T01'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select GoodsAmt from StockIn where BillNo='RKT2'")), QStringLiteral("9"));
}

} // namespace
