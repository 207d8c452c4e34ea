// The data check and repair window: a check lists what is wrong, its repair mends it,
// the document recomputation rebuilds every document's totals from its lines, and no
// repair runs without the privileged right.
#include "ModuleWindowTest.h"

#include "stock/RepairDb.h"

#include "ClientDataSet.h"

#include <QPushButton>

namespace {

// Each test starts from the same seed: T01 holds an amount of 5 with a quantity of 0, RKT1 has
// zeroed totals over two priced lines whose amounts are 0, and RKT2 claims totals of 9 with no
// lines at all.
class RepairDbTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // The deletes come first and match only the test prefixes, so rows left by an earlier run
        // are cleared without touching other data.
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
    // Only T01 is listed: its quantity is 0 while its amount is 5.
    w->BtnCheck2->click();
    EXPECT_EQ(column(w->AdoQry, QStringLiteral("Goodsid")), QStringList{QStringLiteral("T01")});
    // The expected message is registered before the click that raises it; the repair then removes
    // T01, so a second check finds no rows.
    dialogs.expectMessage(QStringLiteral("修复完毕!"));
    w->BtnRepair2->click();
    w->BtnCheck2->click();
    EXPECT_EQ(w->AdoQry->recordCount(), 0);
}

TEST_F(RepairDbTest, DocumentTotalsAreRebuiltFromTheLines)
{
    auto *w = open<TFmRepairDb>(QStringLiteral("TFmRepairDb"));
    ASSERT_NE(w, nullptr);
    dialogs.expectMessage(QStringLiteral("修复完毕"));
    w->BtnDocuments->click();
    // RKT1's lines become 2 × 3.5 = 7 and 1 × 4 = 4, giving totals 3 and 11; RKT2 has no lines, so
    // its totals come out empty, not 0.
    EXPECT_EQ(rows(QStringLiteral("select BillNo,GoodsQty,GoodsAmt from StockIn where BillNo like 'RKT%' order by BillNo")),
              (QStringList{QStringLiteral("RKT1|3|11"), QStringLiteral("RKT2||")}));
    EXPECT_EQ(rows(QStringLiteral("select Amount from StockInDtl where BillNo='RKT1' order by ItemNo")),
              (QStringList{QStringLiteral("7"), QStringLiteral("4")}));
}

TEST_F(RepairDbTest, RepairsNeedThePrivilegedRight)
{
    // This user lacks the repair right, so each button shows the refusal and the T01 row and
    // RKT2's total of 9 are left as they were.
    shell->logon.UserId = QStringLiteral("nobody");
    auto *w = open<TFmRepairDb>(QStringLiteral("TFmRepairDb"));
    ASSERT_NE(w, nullptr);
    dialogs.expectMessage(QStringLiteral("您没有修复库存数据的权限"));
    w->BtnRepair2->click();
    dialogs.expectMessage(QStringLiteral("您没有修复库存数据的权限"));
    w->BtnDocuments->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GoodsStock where Goodsid='T01'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select GoodsAmt from StockIn where BillNo='RKT2'")), QStringLiteral("9"));
}

} // namespace
