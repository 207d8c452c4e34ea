// Month-end closing: which month closes next and which days are checked, the run refused
// by an unaudited document (returns from departments too, from the first midnight on),
// trial and real runs chaining one month's closing into the next's opening, the re-open,
// and the privileged right every run needs.
#include "ModuleWindowTest.h"
#include "interfaces/ShellRequests.h"

#include "maint/MonthFoot.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

TEST(MonthFootRules, NextMonthAndTheDaysChecked)
{
    using pellure::monthToClose;
    EXPECT_EQ(monthToClose(QDate(2008, 3, 15), QString()), QStringLiteral("200803"));
    EXPECT_EQ(monthToClose(QDate(2008, 3, 15), QStringLiteral("200812")), QStringLiteral("200901"));
    EXPECT_EQ(monthToClose(QDate(), QStringLiteral("200811")), QStringLiteral("200812"));
    EXPECT_EQ(monthToClose(QDate(), QStringLiteral("200809")), QStringLiteral("200810"));
    EXPECT_EQ(monthToClose(QDate(), QStringLiteral("200808")), QStringLiteral("200809"));

    const struct
    {
        const char *month;
        int day;
        QDate from, to;
        bool refused;
    } cases[] = {
        {"200805", 0, QDate(2008, 5, 1), QDate(2008, 6, 1), false},
        // A closing day never lets an earlier document of the month slip past.
        {"200805", 25, QDate(2008, 5, 1), QDate(2008, 6, 25), false},
        {"200812", 10, QDate(2008, 12, 1), QDate(2009, 1, 10), false},
        {"200801", 30, {}, {}, true}, // February has no 30th
        {"200805", -1, {}, {}, true}, // closing day not set
        {"", 0, {}, {}, true},
    };
    for (const auto &c : cases) {
        const pellure::ClosingWindow w = pellure::closingWindow(QString::fromLatin1(c.month), c.day);
        EXPECT_EQ(!w.refusal.isEmpty(), c.refused) << c.month << " " << c.day;
        if (!c.refused) {
            EXPECT_EQ(w.from, c.from);
            EXPECT_EQ(w.to, c.to);
        }
    }
    EXPECT_TRUE(pellure::unauditedMessage({QStringLiteral("a"), QStringLiteral("b")}).contains(QStringLiteral("b\ra\r")));
}

class MonthFootTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from MonthGoods"),
            QStringLiteral("delete from GoodsInout"),
            QStringLiteral("delete from GoodsStock"),
            QStringLiteral("delete from StockBack where BillNo like 'TB%'"),
            QStringLiteral("update sysSetting set YearMth=null, StartDate='2030-03-01', ChkOutDay=0"),
            QStringLiteral("insert into GoodsInout(FDate,InoutId,Goodsid,Unit,Deptid,Qty,Price,Amount,CostPrice,CostAmt,pBillNo) "
                           "values('2030-03-02',4,'000001','根','002',10,5,50,5,50,'RKX1')"),
            QStringLiteral("insert into GoodsInout(FDate,InoutId,Goodsid,Unit,Deptid,Qty,Price,Amount,CostPrice,CostAmt,pBillNo) "
                           "values('2030-03-20',29,'000001','根','002',4,5,20,5,20,'CKX1')"),
            QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) "
                           "values('2030-03-02','002','000001','根',6,5,30)"),
        });
    }
    TFmMonthFoot *openWindow()
    {
        auto *w = open<TFmMonthFoot>(QStringLiteral("TFmMonthFoot"));
        EXPECT_NE(w, nullptr);
        return w;
    }
    QStringList months(TFmMonthFoot *w)
    {
        QStringList out;
        for (int i = 0; i < w->CmbYm->count(); ++i)
            out << w->CmbYm->itemText(i);
        return out;
    }
};

TEST_F(MonthFootTest, NothingClosedYetStartsAtTheStartMonthAndCannotReopen)
{
    TFmMonthFoot *w = openWindow();
    EXPECT_EQ(months(w), QStringList{});
    EXPECT_EQ(w->EdYm->text(), QStringLiteral("203003"));
    ASSERT_TRUE(w->BtnUnCalc->isEnabled());
    dialogs.expectMessage(QStringLiteral("系统没有月结过，不需要反月结!"));
    w->BtnUnCalc->click();
}

TEST_F(MonthFootTest, AnUnauditedReturnFromADepartmentOnTheFirstDayBlocksTheClosing)
{
    exec(QStringLiteral("insert into StockBack(BillNo,Fdate,Deptid,backdeptid,bTrans) values('TB1','2030-03-01','002','003',0)"));
    TFmMonthFoot *w = openWindow();
    dialogs.expectMessage(QStringLiteral("2030-03-01  领用退回单号: [TB1]没有审核..."));
    w->BtnCalc->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MonthGoods")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select isnull(YearMth,'-') from sysSetting")), QStringLiteral("-"));
}

TEST_F(MonthFootTest, TrialRealRunAndReopenChainTheMonths)
{
    TFmMonthFoot *w = openWindow();
    // trial: figures shown, month not closed
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnPreCalc->click();
    EXPECT_EQ(months(w), QStringList{});
    EXPECT_EQ(rows(QStringLiteral("select YearMth,Goodsid,InQty,OutQty,QmQty from MonthGoods where Goodsid='000001'")),
              QStringList{QStringLiteral("203003|000001|10|4|6")});
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("Goodsid")).count(QStringLiteral("000001")), 1);

    // real run: asked, closed, the next month offered
    dialogs.expectMessage(QStringLiteral("确定要做203003月结吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("203003月结成功!"));
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnCalc->click();
    EXPECT_EQ(months(w), QStringList{QStringLiteral("203003")});
    EXPECT_EQ(w->EdYm->text(), QStringLiteral("203004"));
    EXPECT_EQ(shell->requests, QStringList{QString::fromLatin1(kStockPeriodChanged)}) << "the status bar follows";

    // April's trial opens with March's closing
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnPreCalc->click();
    EXPECT_EQ(rows(QStringLiteral("select QcQty,QcAmount,QmQty from MonthGoods where YearMth='203004' and Goodsid='000001'")),
              QStringList{QStringLiteral("6|30|6")});

    // re-open: the trial rows go first, then March
    dialogs.expectMessage(QStringLiteral("确定要为203003做反月结吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("反月结成功!"));
    w->BtnUnCalc->click();
    EXPECT_EQ(shell->requests.size(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MonthGoods")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select isnull(YearMth,'-') from sysSetting")), QStringLiteral("-"));
    EXPECT_EQ(w->EdYm->text(), QStringLiteral("203003"));
}

TEST_F(MonthFootTest, ClosingWindowDropsTrialRows)
{
    TFmMonthFoot *w = openWindow();
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnPreCalc->click();
    ASSERT_NE(scalar(QStringLiteral("select count(*) from MonthGoods")), QStringLiteral("0"));
    w->close();
    flushEvents();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MonthGoods")), QStringLiteral("0"));
}

TEST_F(MonthFootTest, RunsAndReopenNeedThePrivilegedRight)
{
    // Every right of the window but the privileged one.
    server().adminSql(QStringLiteral("delete from UserPriv where Userid='clerk'"));
    server().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) values(%1,'clerk',4095)")
                          .arg(moduleIdOf(QStringLiteral("TFmMonthFoot"))));
    shell->logon.UserId = QStringLiteral("clerk");
    TFmMonthFoot *w = openWindow();
    EXPECT_TRUE(w->ActQueryData->isEnabled()) << "the operator may browse";
    EXPECT_FALSE(w->BtnUnCalc->isEnabled());
    dialogs.expectMessage(QStringLiteral("您没有月结的权限"));
    w->BtnPreCalc->click();
    dialogs.expectMessage(QStringLiteral("您没有月结的权限"));
    w->BtnCalc->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MonthGoods")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select isnull(YearMth,'-') from sysSetting")), QStringLiteral("-"));
}

// The fix-up of layer values runs under the month-end's own right: an operator with the
// month-end's privileged right alone gets the layer mended, not a refusal.
TEST_F(MonthFootTest, TheFixUpOfLayerValuesNeedsTheMonthEndsRightAlone)
{
    server().adminSql(QStringLiteral("delete from UserPriv where Userid='clerk'"));
    server().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) values(%1,'clerk',8191)")
                          .arg(moduleIdOf(QStringLiteral("TFmMonthFoot"))));
    shell->logon.UserId = QStringLiteral("clerk");
    exec(QStringLiteral("update GoodsStock set Amount=30.3 where Goodsid='000001'"));
    TFmMonthFoot *w = openWindow();
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnPreCalc->click();
    EXPECT_EQ(scalar(QStringLiteral("select Amount from GoodsStock where Goodsid='000001'")), QStringLiteral("30"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GoodsInout")), QStringLiteral("2")) << "the journal held the right value";
}

// The month-end's recomputation of document lines (after every run, trial or real) leaves an
// audited document with the amounts it was booked with, whatever its quantity × price; the
// lines of an unaudited one become quantity × price and every header the sum of its lines.
TEST_F(MonthFootTest, TheRecomputationLeavesAuditedDocumentsAsBooked)
{
    const struct
    {
        const char *master, *detail, *billNo;
        int audited;
        double qty, price, amount;
        const char *after; // line amount|header amount
    } documents[] = {
        {"StockOut", "StockOutDtl", "TMO1", 1, 1000, 1.2346, 1234.56, "1234.56|1234.56"},
        {"StockIn", "StockInDtl", "TMI1", 1, 3, 3.33, 10, "10|10"},
        {"StockReturn", "StockReturnDtl", "TMR1", 1, 2, 1.2346, 2.47, "2.47|2.47"},
        {"StockOut", "StockOutDtl", "TMO2", 0, 1000, 1.2346, 1234.56, "1234.6|1234.6"},
    };
    for (const auto &d : documents)
        execAll({QStringLiteral("delete from %1 where BillNo='%2'").arg(QLatin1String(d.detail), QLatin1String(d.billNo)),
                 QStringLiteral("delete from %1 where BillNo='%2'").arg(QLatin1String(d.master), QLatin1String(d.billNo)),
                 QStringLiteral("insert into %1(BillNo,FDate,Deptid,bTrans,GoodsQty,GoodsAmt) values('%2','2030-03-05','002',%3,%4,%5)")
                     .arg(QLatin1String(d.master), QLatin1String(d.billNo))
                     .arg(d.audited)
                     .arg(d.qty)
                     .arg(d.amount),
                 QStringLiteral("insert into %1(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('%2',1,'000001','根',%3,%4,%5)")
                     .arg(QLatin1String(d.detail), QLatin1String(d.billNo))
                     .arg(d.qty)
                     .arg(d.price)
                     .arg(d.amount)});
    TFmMonthFoot *w = openWindow();
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnPreCalc->click();
    ASSERT_TRUE(dialogs.done()) << "the recomputation went through";
    for (const auto &d : documents)
        EXPECT_EQ(rows(QStringLiteral("select l.Amount,m.GoodsAmt from %1 l join %2 m on m.BillNo=l.BillNo where l.BillNo='%3'")
                           .arg(QLatin1String(d.detail), QLatin1String(d.master), QLatin1String(d.billNo))),
                  QStringList{QString::fromLatin1(d.after)})
            << d.billNo;
}

} // namespace
