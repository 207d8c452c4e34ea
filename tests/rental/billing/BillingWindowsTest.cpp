// The pumping-bill, collection, reservation and fittings windows against the stand-in server,
// driven through their actions: each test sets up its own customer, truck and bills under
// fresh numbers and reads the server's rows back.
#include "ModuleWindowTest.h"

#include "billing/Abill.h"
#include "billing/AbillEd.h"
#include "billing/AbillDtl.h"
#include "billing/AbillEdEx.h"
#include "billing/AbillEx.h"
#include "billing/Incm.h"
#include "billing/IncmEd.h"
#include "billing/Tbgjinfo.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class BillingWindows : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        static int serial = 0;
        tag = QStringLiteral("W%1").arg(++serial, 2, 10, QLatin1Char('0'));
        execAll({
            QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values ('%1','窗口客户%1',0,0,0)").arg(tag),
            QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('%1','37米',0,0)").arg(tag),
        });
    }

    // An unconfirmed bill (state 2) of the test's customer.
    QString addBill(double amount, int state = 2)
    {
        const QString abno = QStringLiteral("%1-%2").arg(tag).arg(++bills);
        exec(QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                            " values ('%1','HT%2','%2','窗口客户%2','2024-05-10','%2','37米',10,0.5,%3,0,%3,%4,0)")
                 .arg(abno, tag)
                 .arg(amount, 0, 'f', 2)
                 .arg(state));
        return abno;
    }

    TFmAbillEx *openBills()
    {
        auto *w = open<TFmAbillEx>(QStringLiteral("TFmAbillEx"));
        return w;
    }
    void select(TFmAbillEx *w, const QString &abno)
    {
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("abno"), plat::Variant(abno))) << abno.toStdString();
        w->refreshMoneyActions();
    }

    QString tag;
    int bills = 0;
};

TEST_F(BillingWindows, ListOpensWithCaptionsFiltersAndStateDrivenActions)
{
    const QString open = addBill(500), reservation = addBill(300, 0);
    auto *w = openBills();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("泵送确认"));
    EXPECT_TRUE(shell->statuses.contains(QStringLiteral("正在进入泵送确认管理系统...")));
    QStringList uncaptioned;
    for (int c = 0; c < w->DbgAbill->columnCount(); ++c) {
        const QString field = w->DbgAbill->column(c).fieldName;
        const QString title = w->DbgAbill->model()->headerData(c, Qt::Horizontal).toString();
        if (w->DbgAbill->isColumnVisible(c) && (title.isEmpty() || title.compare(field, Qt::CaseInsensitive) == 0))
            uncaptioned << field;
    }
    EXPECT_TRUE(uncaptioned.isEmpty()) << uncaptioned.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w->DbgAbill->column(0).fieldName, QStringLiteral("abno"));

    select(w, open);
    EXPECT_TRUE(w->ActConfirm->isEnabled());
    EXPECT_FALSE(w->ActReverse->isEnabled());
    select(w, reservation);
    EXPECT_TRUE(w->ActConfirm->isEnabled()) << "a reservation can be confirmed";

    // The state filter works on the loaded rows.
    w->RgState->button(0)->click();
    EXPECT_TRUE(column(w->AdsMain, QStringLiteral("abno")).contains(reservation));
    EXPECT_FALSE(column(w->AdsMain, QStringLiteral("abno")).contains(open));
    w->RgState->button(3)->click();
    EXPECT_TRUE(column(w->AdsMain, QStringLiteral("abno")).contains(open));
}

TEST_F(BillingWindows, ConfirmAndReverseGoThroughTheServerAndTheListShowsItsFigures)
{
    // A prepayment of 200 waits on the customer's account.
    exec(QStringLiteral("exec Proc_ABincmSave '%1-SK','','','%1','窗口客户%1','2024-05-01',200,'admin','101','预付','admin'").arg(tag));
    const QString a = addBill(500);
    auto *w = openBills();
    select(w, a);
    dialogs.expectMessage(QStringLiteral("泵单成功确认!"));
    w->ActConfirm->execute();
    EXPECT_EQ(scalar(QStringLiteral("select istat from abill where abno='%1'").arg(a)), QStringLiteral("1"));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("abno")).asString(), a);
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("inAmt")).asFloat(), 200) << "the list was read again";
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("ovAmt")).asFloat(), 300);
    EXPECT_FALSE(w->ActConfirm->isEnabled());
    EXPECT_TRUE(w->ActReverse->isEnabled());

    // Meanwhile another user reverses it: this window's confirm state is stale.
    exec(QStringLiteral("exec Proc_ABillUnConfirm '%1'").arg(a));
    dialogs.expectMessage(QStringLiteral("当前泵送单已反确认!"));
    w->ActReverse->execute();
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("istat")).asInteger(), 2) << "refreshed after the refusal";

    dialogs.expectMessage(QStringLiteral("泵单成功确认!"));
    w->ActConfirm->execute();
    dialogs.expectMessage(QStringLiteral("泵单成功反确认!"));
    w->ActReverse->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AbillInfo where pabno='%1'").arg(a)), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("inAmt")).asFloat(), 0);

    // A confirmed bill cannot be deleted.
    dialogs.expectMessage(QStringLiteral("泵单成功确认!"));
    w->ActConfirm->execute();
    dialogs.expectMessage(QStringLiteral("已确认的泵送单不能删除!"));
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from abill where abno='%1'").arg(a)), QStringLiteral("1"));
}

TEST_F(BillingWindows, EditorPricesTheJobFromTimesAndSavesAWalkInBill)
{
    const QString a = addBill(0);
    exec(QStringLiteral("update abill set pBillno='',prfl=20,prtb=800,prtb2=300,prtb3=500,bsfl=10,amount=0,ovAmt=0 where abno='%1'").arg(a));
    auto *w = openBills();
    select(w, a);
    dialogs.expectDialog(QStringLiteral("TFmAbillEdEx"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEdEx *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        // Only the arrival: no hours yet.
        ed->EdInTime->setFocus();
        ed->EdInTime->setDateTime(QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
        plat::commitEditors(ed);
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("bstbtim")).asFloat(), 0);
        ed->EdOutime->setFocus();
        ed->EdOutime->setDateTime(QDateTime(QDate(2024, 5, 10), QTime(11, 30)));
        plat::commitEditors(ed);
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("bstbtim")).asFloat(), 3.5);
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("bstb")).asFloat(), 0.44);
        EXPECT_DOUBLE_EQ(ed->dataSet()->fieldByName(QStringLiteral("amount")).asFloat(), 700); // 4-hour price + 20 x 10
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    EXPECT_EQ(rows(QStringLiteral("select custno,cType,amount,ovAmt,bstbtim,inTime,outime from abill where abno='%1'").arg(a)).value(0),
              QStringLiteral("9999|1|700|700|3.5|2024-05-10 08:00:00|2024-05-10 11:30:01"));
}

TEST_F(BillingWindows, CollectionRefusesAZeroAmountAndSavesWithCategory)
{
    const QString a = addBill(500), b = addBill(300);
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a));
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(b));
    auto *w = openBills();
    select(w, b);
    dialogs.expectDialog(QStringLiteral("TFmIncmEd"), [this](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIncmEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        EXPECT_DOUBLE_EQ(ed->defaultAmount(), 300);
        EXPECT_EQ(ed->LabBalance->text(), QStringLiteral("余额:800"));
        ed->AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(0.0));
        ed->AdsEntry->fieldByName(QStringLiteral("itemno")).setValue(plat::Variant(QStringLiteral("101")));
        dialogs.expectMessage(QStringLiteral("收款金额不能为零"));
        dialogs.expectMessage(QStringLiteral("成功"));
        EXPECT_FALSE(ed->SaveEntry());
        EXPECT_TRUE(ed->editing()) << "the entry stays in edit";
        ed->AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(450.0));
        EXPECT_TRUE(ed->SaveEntry());
        EXPECT_EQ(ed->LabBalance->text(), QStringLiteral("余额:350"));
        ed->BtnExit->click();
        return ed->modalResult();
    });
    w->ActCollect->execute();
    EXPECT_EQ(rows(QStringLiteral("select abno,inAmt,ovAmt from abill where custno='%1' order by abno").arg(tag)),
              (QStringList{a + QStringLiteral("|150|350"), b + QStringLiteral("|300|0")}));
    EXPECT_EQ(scalar(QStringLiteral("select payAmt from customer where custno='%1'").arg(tag)), QStringLiteral("450"));
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("ovAmt")).asFloat(), 0) << "the list shows the new open amount";
}

TEST_F(BillingWindows, FittingsCopyThePriceListAndThePriceListKeepsAmounts)
{
    const QString a = addBill(100);
    auto *w = openBills();
    select(w, a);
    const QStringList priceList = rows(QStringLiteral("select tbname,price from Tbgjinfo order by tbno"));
    ASSERT_FALSE(priceList.isEmpty());
    dialogs.expectDialog(QStringLiteral("TFmAbillDtl"), [](QWidget *dlg) {
        auto *f = qobject_cast<TFmAbillDtl *>(dlg);
        if (!f)
            return int(plat::mrCancel);
        f->BtnAuto->click(); // no lines yet: no question
        return int(plat::mrOk);
    });
    w->ActFittings->trigger();
    EXPECT_EQ(rows(QStringLiteral("select valnam,price from ABillDtl where abno='%1' order by itemno").arg(a)), priceList);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ABillDtl where abno='%1' and qty is not null and qty<>0").arg(a)),
              QStringLiteral("0")) << "quantities are left for the user";

    auto *p = open<TFmTbgjinfo>(QStringLiteral("TFmTbgjinfo"));
    ASSERT_NE(p, nullptr);
    p->ActNew->execute();
    p->AdsMain->fieldByName(QStringLiteral("tbname")).setValue(plat::Variant(tag + QStringLiteral("管")));
    p->AdsMain->fieldByName(QStringLiteral("price")).setValue(plat::Variant(12.5));
    p->AdsMain->fieldByName(QStringLiteral("Qty")).setValue(plat::Variant(4.0));
    EXPECT_DOUBLE_EQ(p->AdsMain->fieldByName(QStringLiteral("Amount")).asFloat(), 50);
    p->ActSave->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select Amount from Tbgjinfo where tbname='%1管'").arg(tag)), QStringLiteral("50"));
}

TEST_F(BillingWindows, ReservationListShowsReservationsOnlyAndPricesThem)
{
    const QString r = addBill(0, 0), pumping = addBill(100);
    auto *w = open<TFmAbill>(QStringLiteral("TFmAbill"));
    ASSERT_NE(w, nullptr);
    const QStringList listed = column(w->AdsMain, QStringLiteral("abno"));
    EXPECT_TRUE(listed.contains(r));
    EXPECT_FALSE(listed.contains(pumping));
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("abno"), plat::Variant(r)));
    dialogs.expectDialog(QStringLiteral("TFmAbillEd"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmAbillEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        plat::ClientDataSet *ds = ed->dataSet();
        ds->fieldByName(QStringLiteral("prfl")).setValue(plat::Variant(20.0));
        ds->fieldByName(QStringLiteral("bsfl")).setValue(plat::Variant(30.0));
        ds->fieldByName(QStringLiteral("yfamt")).setValue(plat::Variant(100.0));
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("amount")).asFloat(), 700);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    EXPECT_EQ(scalar(QStringLiteral("select amount from abill where abno='%1'").arg(r)), QStringLiteral("700"));
    EXPECT_EQ(scalar(QStringLiteral("select custno from abill where abno='%1'").arg(r)), tag) << "no walk-in rule here";
}

TEST_F(BillingWindows, ContractCollectionListsOpenConfirmedBills)
{
    const QString a = addBill(500), b = addBill(200);
    exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(a));
    auto *w = open<TFmIncm>(QStringLiteral("TFmIncm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("合同收款"));
    w->EdCustomer->setText(QStringLiteral("窗口客户") + tag);
    w->ActQueryData->execute();
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("abno")), QStringList{a}) << "unconfirmed bills are not listed";
    exec(QStringLiteral("exec Proc_ABincmSave '%1-SK','%2','','%1','窗口客户%1','2024-05-20',500,'admin','101','','admin'").arg(tag, a));
    w->ActQueryData->execute();
    EXPECT_TRUE(column(w->AdsQueryData, QStringLiteral("abno")).isEmpty()) << "a paid bill leaves the open list";
    w->CkOpenOnly->click();
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("abno")), QStringList{a});
    Q_UNUSED(b);
}

} // namespace
