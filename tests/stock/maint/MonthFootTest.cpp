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
#include <QLibrary>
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

// The month-end's recomputation (after every run: a trial, a real run and a run the server
// refused) and 修复进出库单据 (&C) rebuild every header from its lines and leave every line
// amount as it is: an audited document keeps the amounts it was booked with, an unaudited one
// the amounts the clerk typed, whatever quantity × price would give (2 × 880 typed 1,750.00),
// and a line without an amount stays without one: no step invents it. Audited afterwards, the
// receipts and the return from a department book the amounts they showed, into the journal and
// the layers, and the receipt whose line has no amount is refused.
TEST_F(MonthFootTest, EveryRecomputationKeepsTheLineAmountsAndTheAuditBooksThem)
{
    logOnStartedStockSystem();
    ASSERT_TRUE(moduleLoaded(DRAVIK_MODULE_FILE));
    const struct
    {
        const char *master, *billNo, *date;
        int audited;
        double qty, price;
        const char *amount; // as typed; "null": none
        const char *kept;  // line amount|header amount, after every step
        const char *audit; // audited afterwards by this procedure, booking the amount (refused without one)
    } documents[] = {
        {"StockOut", "TMO1", "2030-03-05", 1, 1000, 1.2346, "1234.56", "1234.56|1234.56", nullptr},
        {"StockIn", "TMI1", "2030-03-05", 1, 3, 3.33, "10", "10|10", nullptr},
        {"StockReturn", "TMR1", "2030-03-05", 1, 2, 1.2346, "2.47", "2.47|2.47", nullptr},
        {"StockOut", "TMO2", "2030-04-05", 0, 1000, 1.2346, "1234.56", "1234.56|1234.56", nullptr},
        {"StockReturn", "TMR2", "2030-04-05", 0, 2, 1.2346, "2.47", "2.47|2.47", nullptr},
        {"StockOut", "TMO3", "2030-04-05", 0, 4, 2.5, "null", "|", nullptr},
        {"StockIn", "TMI2", "2030-04-05", 0, 2, 880, "1750", "1750|1750", "Proc_AuditInStockBill"},
        {"StockIn", "TMI3", "2030-04-06", 0, 3, 3.33, "10", "10|10", "Proc_AuditInStockBill"},
        {"StockIn", "TMI4", "2030-04-07", 0, 7, 1.2345, "8.64", "8.64|8.64", "Proc_AuditInStockBill"},
        {"StockBack", "TMB1", "2030-04-08", 0, 3, 3.3333, "10", "10|10", "Proc_AuditStockBack"},
        {"StockIn", "TMI5", "2030-04-09", 0, 3, 3.3333, "null", "|", "Proc_AuditInStockBill"},
    };
    for (const auto &d : documents) {
        const QString master = QLatin1String(d.master), no = QLatin1String(d.billNo);
        execAll({QStringLiteral("delete from %1Dtl where BillNo='%2'").arg(master, no),
                 QStringLiteral("delete from %1 where BillNo='%2'").arg(master, no),
                 QStringLiteral("insert into %1(BillNo,FDate,Deptid,bTrans,GoodsQty,GoodsAmt) values('%2','%3','002',%4,%5,%6)")
                     .arg(master, no, QLatin1String(d.date))
                     .arg(d.audited)
                     .arg(d.qty)
                     .arg(QLatin1String(d.amount)),
                 QStringLiteral("insert into %1Dtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('%2',1,'000001','根',%3,%4,%5)")
                     .arg(master, no)
                     .arg(d.qty)
                     .arg(d.price)
                     .arg(QLatin1String(d.amount))});
    }
    const auto expectKept = [&](const char *step) {
        SCOPED_TRACE(step);
        for (const auto &d : documents)
            EXPECT_EQ(rows(QStringLiteral("select l.Amount,m.GoodsAmt from %1Dtl l join %1 m on m.BillNo=l.BillNo where l.BillNo='%2'")
                               .arg(QLatin1String(d.master), QLatin1String(d.billNo))),
                      QStringList{QString::fromLatin1(d.kept)})
                << d.billNo;
    };

    TFmMonthFoot *w = openWindow();
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnPreCalc->click();
    ASSERT_TRUE(dialogs.done()) << "the recomputation went through";
    expectKept("月结预算");

    // A window left on a month another run has moved past: the server refuses the run, and
    // the recomputation runs all the same.
    w->EdYm->setText(QStringLiteral("203005"));
    dialogs.expectMessage(QStringLiteral("确定要做203005月结吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("只能对未结帐年月203003做月结"));
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnCalc->click();
    ASSERT_TRUE(dialogs.done());
    expectKept("月结 refused by the server");

    dialogs.expectMessage(QStringLiteral("确定要做203003月结吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("203003月结成功!"));
    dialogs.expectMessage(QStringLiteral("校验数据完成."));
    w->BtnCalc->click();
    ASSERT_TRUE(dialogs.done());
    EXPECT_EQ(scalar(QStringLiteral("select YearMth from sysSetting")), QStringLiteral("203003"));
    expectKept("月结");

    auto *repair = open<plat::Form>(QStringLiteral("TFmRepairDb"));
    ASSERT_NE(repair, nullptr);
    QPushButton *documentsRepair = nullptr;
    for (QPushButton *b : repair->findChildren<QPushButton *>())
        if (b->text().startsWith(QStringLiteral("&C.")))
            documentsRepair = b;
    ASSERT_NE(documentsRepair, nullptr);
    dialogs.expectMessage(QStringLiteral("明细金额不变"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("修复完毕"));
    documentsRepair->click();
    ASSERT_TRUE(dialogs.done());
    expectKept("修复进出库单据");

    // Audited as the bill windows send it (their windows refuse a date after today's closed
    // month, as this set's is).
    for (const auto &d : documents) {
        if (!d.audit)
            continue;
        SCOPED_TRACE(d.billNo);
        const QString audit = QStringLiteral("Exec %1 '%2','admin'").arg(QLatin1String(d.audit), QLatin1String(d.billNo));
        const QString amount = QString::fromLatin1(d.kept).section(QLatin1Char('|'), 0, 0);
        const QString booked = QStringLiteral("select Amount,CostAmt from GoodsInout where pBillNo='%1'").arg(QLatin1String(d.billNo));
        if (amount.isEmpty()) {
            QString refusal;
            try {
                server().adminSql(audit);
            } catch (const std::exception &e) {
                refusal = QString::fromUtf8(e.what());
            }
            EXPECT_TRUE(refusal.contains(QStringLiteral("第1项物品[000001]数量为3.00,没有金额,不能审核!"))) << refusal.toStdString();
            EXPECT_EQ(rows(booked), QStringList{});
            continue;
        }
        exec(audit);
        EXPECT_EQ(rows(booked), QStringList{amount + QLatin1Char('|') + amount});
    }
    expectKept("审核");
    // The layers hold what the setup left (6 @ 5) and what the four documents showed.
    EXPECT_EQ(scalar(QStringLiteral("select sum(Amount) from GoodsStock")), QStringLiteral("1808.64"));
}

} // namespace
