// The truck file, its insurance and inspection entries, the upkeep registers and the fitted
// parts against the stand-in server: trucks that records name stay and keep their number,
// an entry and the truck's copy of it are saved together, upkeep dates are whole days, and
// the wear status follows the limits.
#include "ModuleWindowTest.h"

#include "fleet/Car.h"
#include "fleet/CarEd.h"
#include "fleet/BxAdd.h"
#include "fleet/NsAdd.h"
#include "fleet/Pjaz.h"
#include "fleet/PjazEd.h"
#include "fleet/PjazQ.h"
#include "fleet/Upkeep.h"
#include "fleet/WearStatus.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

TEST(WearStatusTest, DueOnceADayOrVolumeLimitIsReached)
{
    const QDateTime now(QDate(2024, 6, 30), QTime(10, 0));
    struct Case
    {
        int stat;
        int daysAgo;
        double dayLimit, volumeLimit, pumped;
        const char *expected;
    };
    const Case cases[] = {
        {0, 30, 30, 0, 0, "配件需要保养."},
        {0, 29, 30, 0, 0, "-"},
        {0, 1, 0, 500, 499.5, "-"},
        {0, 1, 0, 500, 500, "配件需要保养."},
        {0, 1, 0, 500, 500.5, "配件需要保养."},
        {0, 900, 0, 0, 99999, "-"},            // no limits
        {0, 900, -5, -1, 99999, "-"},          // a limit below zero is none
        {1, 900, 30, 500, 99999, "已保养处理."},
        {2, 900, 30, 500, 99999, ""},
    };
    for (const Case &c : cases) {
        arnolt::FittedPart p{c.stat, now.addDays(-c.daysAgo), c.dayLimit, c.volumeLimit, c.pumped};
        EXPECT_EQ(arnolt::wearStatus(p, now), QString::fromUtf8(c.expected))
            << c.daysAgo << " days, " << c.pumped << " m3, stat " << c.stat;
    }
    // a part fitted late in the day is a whole day old only a full day later
    EXPECT_EQ(arnolt::wearStatus({0, now.addSecs(-(30 * 86400 - 60)), 30, 0, 0}, now), QStringLiteral("-"));
}

class FleetTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from car where carno like 'T%'"),
            QStringLiteral("delete from bxlst where carno like 'T%'"),
            QStringLiteral("delete from abill where carno like 'T%'"),
            QStringLiteral("delete from tbPjaz where carno like 'T%'"),
            QStringLiteral("delete from carRepair where carno like 'T%'"),
            QStringLiteral("delete from carcheck where carno like 'T%'"),
            QStringLiteral("delete from carmt where carno like 'T%'"),
            QStringLiteral("delete from carpec where carno like 'T%'"),
            QStringLiteral("insert into car(carno,pumps,op1,op2,bjx,jxAmt,insAgent1) values('T1','37米','E01','E02',1,900,'平安')"),
            QStringLiteral("insert into car(carno,pumps) values('T2','46米')"),
            QStringLiteral("insert into car(carno,pumps) values('T3','52米')"),
            QStringLiteral("insert into abill(abno,carno,Fdate) values('TAB1','T1','2024-03-02')"),
            QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,Fdate) values('TPJ1','T2','000001','2024-03-02')"),
        });
    }
    int carId(const QString &no) { return scalar(QStringLiteral("select carid from car where carno='%1'").arg(no)).toInt(); }
};

TEST_F(FleetTest, TrucksThatRecordsNameStayAndKeepTheirNumber)
{
    auto *w = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T1"))));
    dialogs.expectMessage(QStringLiteral("当前车辆已引用,泵送表ABill,不能删除!"));
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from car where carno='T1'")), QStringLiteral("1"));

    auto expectNumber = [this](const QString &no, const QString &refusal) {
        dialogs.expectDialog(QStringLiteral("TFmCarEd"), [=, this](QWidget *dlg) {
            auto *ed = qobject_cast<TFmCarEd *>(dlg);
            typeText(ed->EdCarNo, no);
            dialogs.expectMessage(refusal);
            ed->ActOk->execute();
            EXPECT_EQ(ed->modalResult(), 0) << refusal.toStdString();
            ed->ActCancel->execute();
            return ed->modalResult();
        });
    };
    expectNumber(QStringLiteral("T9"), QStringLiteral("该车已引用,车号不能修改!")); // named by a bill
    w->ActEdit->execute();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T2"))));
    expectNumber(QStringLiteral("T9"), QStringLiteral("该车已引用,车号不能修改!")); // named by a fitted part
    w->ActEdit->execute();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T3"))));
    expectNumber(QStringLiteral("T1"), QStringLiteral("车号重复."));
    w->ActEdit->execute();
    EXPECT_EQ(rows(QStringLiteral("select carno from car where carno like 'T%' order by carno")),
              (QStringList{"T1", "T2", "T3"}));

    // a truck that only has fitted parts can go
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T2"))));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from car where carno='T2'")), QStringLiteral("0"));
}

TEST_F(FleetTest, InsuranceAndInspectionEntriesReachTheTruckTogether)
{
    auto *w = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T1"))));
    dialogs.expectDialog(QStringLiteral("TFmbxAdd"), [this](QWidget *dlg) {
        auto *e = qobject_cast<TFmbxAdd *>(dlg);
        typeText(e->EdInsAgent, QStringLiteral("人保"));
        e->RgKind->button(1)->click(); // 商险
        typeText(e->EdAmt, QStringLiteral("0"));
        dialogs.expectMessage(QStringLiteral("保险费不能小于等于零"));
        e->BtnSave->click();
        typeText(e->EdAmt, QStringLiteral("12000.5"));
        e->EdFdate->setDate(QDate(2024, 5, 6));
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("成功!"));
        e->BtnSave->click();
        EXPECT_TRUE(e->BtnNew->isEnabled());
        QTest::keyClick(e, Qt::Key_Escape);
        return e->modalResult();
    });
    w->Actbx->execute();
    EXPECT_EQ(rows(QStringLiteral("select iFlag,Amt,insAgent,Fdate from bxlst where carno='T1'")),
              QStringList{QStringLiteral("1|12000.5|人保|2024-05-06")});
    EXPECT_EQ(rows(QStringLiteral("select bjx,jxAmt,insAgent1,bsx,sxAmt,insAgent2,sxFdate from car where carno='T1'")),
              QStringList{QStringLiteral("True|900|平安|True|12000.5|人保|2024-05-06")});
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("sxAmt")).asFloat(), 12000.5) << "the list shows the truck's copy";

    dialogs.expectDialog(QStringLiteral("TFmNsAdd"), [this](QWidget *dlg) {
        auto *e = qobject_cast<TFmNsAdd *>(dlg);
        typeText(e->EdNfAmt, QStringLiteral("1200"));
        typeText(e->EdCcfAmt, QStringLiteral("360"));
        e->EdNckDate->setDate(QDate(2024, 4, 1));
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("保存成功."));
        e->BtnSave->click();
        e->BtnReturn->click();
        return e->modalResult();
    });
    w->ActNs->execute();
    EXPECT_EQ(rows(QStringLiteral("select nfAmt,ccfAmt,nCkDate,Amt from bxlst where carno='T1' and iFlag=2")),
              QStringList{QStringLiteral("1200|360|2024-04-01|0")});
    EXPECT_EQ(rows(QStringLiteral("select nfAmt,ccfAmt,nCkDate from car where carno='T1'")),
              QStringList{QStringLiteral("1200|360|2024-04-01")});

    // leaving without saving reports nothing saved
    dialogs.expectDialog(QStringLiteral("TFmNsAdd"), [](QWidget *dlg) {
        auto *e = qobject_cast<TFmNsAdd *>(dlg);
        e->BtnReturn->click();
        return e->modalResult();
    });
    EXPECT_FALSE(doNsAdd(carId(QStringLiteral("T3")), QStringLiteral("T3")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from bxlst where carno='T3'")), QStringLiteral("0"));
}

TEST_F(FleetTest, UpkeepRecordsKeepWholeDaysAndAreFoundByThem)
{
    auto *w = open<TFmCarRepair>(QStringLiteral("TFmCarRepair"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tvCars->topLevelItem(0)->text(0), QStringLiteral("全部"));
    const int t1 = carId(QStringLiteral("T1"));
    auto enter = [&](const QDateTime &fault, const QString &part) {
        dialogs.expectDialog(QStringLiteral("TFmCarRepairEd"), [=](QWidget *dlg) {
            auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
            ed->applyTruck(QString::number(t1), QStringLiteral("T1"), {});
            ed->dataSet()->setValue(QStringLiteral("Fdate"), plat::Variant::fromDateTime(fault));
            ed->dataSet()->setValue(QStringLiteral("RDate"), plat::Variant::fromDateTime(fault.addDays(1)));
            ed->applyGoods(QStringLiteral("ChangeDev"), part);
            typeText(ed->editors.value(QStringLiteral("charge")), QStringLiteral("350"));
            ed->ActOk->execute();
            return ed->modalResult();
        });
        ASSERT_TRUE(w->ActNew->execute());
    };
    enter(QDateTime(QDate(2024, 3, 31), QTime(15, 40)), QStringLiteral("眼镜板"));
    enter(QDateTime(QDate(2024, 4, 1), QTime(8, 5)), QStringLiteral("直管"));
    EXPECT_EQ(rows(QStringLiteral("select carno,pcarid,Fdate,RDate,ChangeDev,Charge from carRepair where carno='T1' order by Fdate")),
              (QStringList{QStringLiteral("T1|%1|2024-03-31|2024-04-01|眼镜板|350").arg(t1),
                           QStringLiteral("T1|%1|2024-04-01|2024-04-02|直管|350").arg(t1)}));

    auto search = [&](std::function<void(TFmCarUpkeepQ *)> fill) {
        dialogs.expectDialog(QStringLiteral("TFmCarRepairQ"), [fill](QWidget *dlg) {
            auto *q = qobject_cast<TFmCarUpkeepQ *>(dlg);
            fill(q);
            q->ActQueryEx->execute();
            return q->modalResult();
        });
        w->ActSearch->execute();
        return column(w->AdsMain, QStringLiteral("ChangeDev"));
    };
    auto range = [](TFmCarUpkeepQ *q, const QString &field, QDate from, QDate to, bool both = true) {
        q->ticks.value(field)->setChecked(true);
        q->dates.value(field)->setDate(from);
        q->ticks.value(field + QLatin1Char('2'))->setChecked(both);
        q->dates.value(field + QLatin1Char('2'))->setDate(to);
    };
    EXPECT_EQ(search([&](TFmCarUpkeepQ *q) {
                  q->texts.value(QStringLiteral("carno"))->setText(QStringLiteral("T1"));
                  range(q, QStringLiteral("Fdate"), QDate(2024, 3, 1), QDate(2024, 3, 31));
              }),
              QStringList{QStringLiteral("眼镜板")});
    EXPECT_EQ(search([&](TFmCarUpkeepQ *q) { range(q, QStringLiteral("Fdate"), QDate(2024, 3, 1), QDate(2024, 3, 31), false); }).size(), 2)
        << "one date alone adds no condition";

    // the safety checks: a work number is found in any of the five operator columns
    auto *checks = open<TFmCarCheck>(QStringLiteral("TFmCarCheck"));
    ASSERT_NE(checks, nullptr);
    execAll({QStringLiteral("insert into carcheck(carno,Fdate,op1,op3) values('T1','2024-05-02','E01','E07')"),
             QStringLiteral("insert into carcheck(carno,Fdate,op2) values('T3','2024-05-02','E08')")});
    dialogs.expectDialog(QStringLiteral("TFmCarCheckQ"), [](QWidget *dlg) {
        auto *q = qobject_cast<TFmCarUpkeepQ *>(dlg);
        q->texts.value(QStringLiteral("op"))->setText(QStringLiteral("E07"));
        q->ticks.value(QStringLiteral("Fdate"))->setChecked(true);
        q->dates.value(QStringLiteral("Fdate"))->setDate(QDate(2024, 5, 2));
        q->ActQueryEx->execute();
        return q->modalResult();
    });
    checks->ActSearch->execute();
    EXPECT_EQ(column(checks->AdsMain, QStringLiteral("carno")), QStringList{QStringLiteral("T1")});
}

TEST_F(FleetTest, UpkeepEditorsFollowTheirRegister)
{
    // a maintenance entry needs its date
    auto *mt = open<TFmCarmt>(QStringLiteral("TFmCarmt"));
    ASSERT_NE(mt, nullptr);
    dialogs.expectDialog(QStringLiteral("TFmcarmtEd"), [this](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
        EXPECT_EQ(ed->dataSet()->fieldByName(QStringLiteral("Fdate")).value().toDateTime(), QDate::currentDate().startOfDay());
        ed->applyTruck(QStringLiteral("1"), QStringLiteral("T3"), {});
        ed->dataSet()->setValue(QStringLiteral("Fdate"), plat::Variant());
        dialogs.expectMessage(QStringLiteral("保养日期不能为空!"));
        ed->ActOk->execute();
        EXPECT_EQ(ed->modalResult(), 0);
        ed->ActCancel->execute();
        return ed->modalResult();
    });
    mt->ActNew->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from carmt where carno='T3'")), QStringLiteral("0"));

    // picking a truck for a violation takes all five of its operators, empty ones too
    auto *pec = open<TFmCarPec>(QStringLiteral("TFmCarPec"));
    ASSERT_NE(pec, nullptr);
    dialogs.expectDialog(QStringLiteral("TFmCarpecEd"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
        ed->dataSet()->setValue(QStringLiteral("op5"), plat::Variant(QStringLiteral("E09")));
        ed->applyTruck(QStringLiteral("1"), QStringLiteral("T1"), {QStringLiteral("E01"), QStringLiteral("E02"), {}, {}, {}});
        typeText(ed->editors.value(QStringLiteral("wzaddr")), QStringLiteral("滨海路"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(pec->ActNew->execute());
    EXPECT_EQ(rows(QStringLiteral("select wzAddr,op1,op2,op3,op4,op5 from carpec where carno='T1'")),
              QStringList{QStringLiteral("滨海路|E01|E02|||")});
}

TEST_F(FleetTest, FittedPartsAreNumberedPricedAndShowTheirWear)
{
    exec(QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,CName,Fdate,period3,FLS,iStat) values('TPJ2','T1','000003','眼镜板','2024-01-05',500,500,0)"));
    auto *w = open<TFmPjaz>(QStringLiteral("TFmPjaz"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("tbno"), plat::Variant(QStringLiteral("TPJ2"))));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("statdesc")).asString(), QStringLiteral("配件需要保养."));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("statdesc")).displayLabel(), QStringLiteral("保养状态"));

    QString number;
    dialogs.expectDialog(QStringLiteral("TFmPjazEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmPjazEd *>(dlg);
        plat::ClientDataSet *ds = ed->dataSet();
        number = ds->fieldByName(QStringLiteral("tbno")).asString();
        EXPECT_EQ(ds->fieldByName(QStringLiteral("Qty")).asFloat(), 1.0);
        EXPECT_EQ(ds->fieldByName(QStringLiteral("Amount")).asFloat(), 0.0);
        ed->applyTruck(QString::number(carId(QStringLiteral("T3"))), QStringLiteral("T3"));
        ed->applyGoods(QStringLiteral("000003"), QStringLiteral("眼镜板"), 180, 20000);
        typeText(ed->editors.value(QStringLiteral("qty")), QStringLiteral("2"));
        typeText(ed->editors.value(QStringLiteral("price")), QStringLiteral("12.5"));
        plat::commitEditors(ed);
        EXPECT_EQ(ds->fieldByName(QStringLiteral("Amount")).asFloat(), 25.0);
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActNew->execute());
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select carno,Goodsid,Unit,Qty,Price,Amount,period2,period3,bBoy from tbPjaz where tbno='%1'").arg(number)),
              QStringList{QStringLiteral("T3|000003|块|2|12.5|25|180|20000|True")});
}

} // namespace
