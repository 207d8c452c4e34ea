// The stock-layer window: layers in the order of the cost method, the typed conditions,
// the zero-stock filter that leaves the category totals alone, and the corrections that
// need the privileged right.
#include "ModuleWindowTest.h"

#include "maint/GoodsStock.h"

#include "BaseQuery.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class GoodsStockTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from GoodsStock"),
            QStringLiteral("delete from Goods where Goodsid like 'T0%'"),
            QStringLiteral("delete from Mainkinds where KindId like 'T%'"),
            QStringLiteral("insert into Mainkinds(KindId,KindName) values('T10','测试大类')"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Unit) values('T01','T10001','测试甲','个')"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Unit) values('T02','T20','测试乙','个')"),
            QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-02-05','901','T01','个',5,12,60)"),
            QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-01-05','901','T01','个',5,10,50)"),
            QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-01-10','902','T02','个',0,8,0)"),
        });
    }
    TFmGoodsStock *openWindow()
    {
        auto *w = open<TFmGoodsStock>(QStringLiteral("TFmGoodsStock"));
        EXPECT_NE(w, nullptr);
        return w;
    }
    static QStringList rowsOf(plat::ClientDataSet *ds)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(QStringLiteral("kindName")).asString() + QLatin1Char('|')
                       + QString::number(ds->fieldByName(QStringLiteral("Qty")).asFloat()) + QLatin1Char('|')
                       + QString::number(ds->fieldByName(QStringLiteral("Amount")).asFloat()) + QLatin1Char('|')
                       + ds->fieldByName(QStringLiteral("price")).asString();
        return out;
    }
    static QStringList layers(plat::ClientDataSet *ds)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(QStringLiteral("Deptid")).asString() + QLatin1Char('|')
                       + QString::number(ds->fieldByName(QStringLiteral("Price")).asFloat());
        return out;
    }
};

TEST_F(GoodsStockTest, LayersFollowTheCostMethodWithinEachWarehouse)
{
    const struct
    {
        int mode;
        QStringList order;
    } cases[] = {
        {0, {QStringLiteral("901|10"), QStringLiteral("901|12"), QStringLiteral("902|8")}},
        {1, {QStringLiteral("901|12"), QStringLiteral("901|10"), QStringLiteral("902|8")}},
        {2, {QStringLiteral("901|10"), QStringLiteral("901|12"), QStringLiteral("902|8")}},
    };
    for (const auto &c : cases) {
        shell->logon.PriceMode = c.mode;
        TFmGoodsStock *w = openWindow();
        EXPECT_EQ(layers(w->AdsQueryData), c.order) << "price mode " << c.mode;
    }
}

TEST_F(GoodsStockTest, DoubleClickOpensTheLedgerOfTheRowsGoodsAndWarehouse)
{
    ASSERT_TRUE(moduleLoaded(PICKER_MODULE_FILE));
    TFmGoodsStock *w = openWindow();
    ASSERT_TRUE(w->AdsQueryData->locate(QStringLiteral("Goodsid"), plat::Variant(QStringLiteral("T02"))));
    QStringList typed; // the ledger's condition boxes as it opens
    dialogs.expectDialog(QStringLiteral("TFmQryGoodsinoutEx"), [&](QWidget *d) {
        for (const QLineEdit *e : d->findChildren<QLineEdit *>())
            typed << e->text();
        return int(plat::mrCancel);
    });
    Q_EMIT w->DbgGoodStock->doubleClicked(w->DbgGoodStock->currentIndex());
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(typed.contains(QStringLiteral("T02"))) << typed.join(u',').toStdString();
    EXPECT_TRUE(typed.contains(QStringLiteral("902"))) << typed.join(u',').toStdString();
    EXPECT_FALSE(typed.contains(QStringLiteral("T01")));
}

TEST_F(GoodsStockTest, ConditionsAndTheZeroFilter)
{
    TFmGoodsStock *w = openWindow();
    EXPECT_EQ(w->AdsQueryData->fieldByName(QStringLiteral("DepartName")).displayLabel(), QStringLiteral("仓库名称"));
    EXPECT_EQ(w->DbgGoodStock->footerText(w->DbgGoodStock->columnOfField(QStringLiteral("Goodsid"))), QStringLiteral("合计："));
    EXPECT_EQ(w->DbgGoodStock->footerValue(w->DbgGoodStock->columnOfField(QStringLiteral("Amount"))), 110);
    // a category code anywhere inside the goods' code; goods numbers with stray commas
    w->edKindId->setText(QStringLiteral("0001"));
    w->ActQueryData->trigger();
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("Goodsid")), (QStringList{QStringLiteral("T01"), QStringLiteral("T01")}));
    w->edKindId->clear();
    w->EdGoodsId->setText(QStringLiteral(",T02,"));
    w->ActQueryData->trigger();
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("Goodsid")), QStringList{QStringLiteral("T02")});
    w->EdGoodsId->setText(QStringLiteral("T0'2"));
    w->ActQueryData->trigger();
    EXPECT_EQ(w->AdsQueryData->recordCount(), 0);
    w->EdGoodsId->clear();
    w->ActQueryData->trigger();

    // the zero-stock box hides the empty layer in the list only
    w->ck->setChecked(true);
    EXPECT_EQ(w->AdsQueryData->recordCount(), 2);
    EXPECT_EQ(rowsOf(w->Ads2), (QStringList{QStringLiteral("|0|0|"), QStringLiteral("测试大类|10|110|11")}));
    w->rd->button(1)->setChecked(true); // 中类: T01's code is six characters, its middle category missing
    EXPECT_EQ(rowsOf(w->Ads2), QStringList{QStringLiteral("|10|110|11")});
}

TEST_F(GoodsStockTest, CorrectionsNeedThePrivilegedRight)
{
    // Every right of the window but the privileged one.
    server().adminSql(QStringLiteral("delete from UserPriv where Userid='clerk'"));
    server().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) values(%1,'clerk',4095)")
                          .arg(moduleIdOf(QStringLiteral("TFmGoodsStock"))));
    shell->logon.UserId = QStringLiteral("clerk");
    TFmGoodsStock *w = openWindow();
    ASSERT_GT(w->AdsQueryData->recordCount(), 0);
    dialogs.expectMessage(QStringLiteral("您没有修改库存的权限"));
    w->BtnDate->click();
    dialogs.expectMessage(QStringLiteral("您没有修改库存的权限"));
    w->changePrice();
    dialogs.expectMessage(QStringLiteral("您没有修改库存的权限"));
    w->ActReCalc->trigger();
    dialogs.expectMessage(QStringLiteral("您没有修改库存的权限"));
    w->ActReCalcCur->trigger();
    EXPECT_EQ(rows(QStringLiteral("select sum(Amount) from GoodsStock")), QStringList{QStringLiteral("110")});
}

TEST_F(GoodsStockTest, PriceCorrectionRevaluesTheLayerAndRecalculationReportsTheServer)
{
    TFmGoodsStock *w = openWindow();
    const int stkno = int(w->AdsQueryData->fieldByName(QStringLiteral("stkno")).asInteger());
    exec(QStringLiteral("delete from GoodsInout where pBillNo like '调价%'"));
    exec(pellure::layerPriceSql(stkno, 10.55555));
    EXPECT_EQ(rows(QStringLiteral("select Price,Amount from GoodsStock where stkno=%1").arg(stkno)),
              QStringList{QStringLiteral("10.5556|52.778")});
    // The change of value is booked, so the journal keeps the layers' value.
    EXPECT_EQ(rows(QStringLiteral("select InoutId,Qty,CostAmt from GoodsInout where pBillNo='调价%1'").arg(stkno)),
              QStringList{QStringLiteral("9|0|2.778")});
    // layers without a journal behind them: the server refuses the recalculation, and says why
    dialogs.expectMessage(QStringLiteral("与进销存结存0.00不符"));
    w->ActReCalcCur->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GoodsStock")), QStringLiteral("3"));
}

// The date and price corrections through their real dialogs (the date picker and the
// prompt of the picker and logon modules, loaded once as the shell loads them).
TEST_F(GoodsStockTest, DateAndPriceDialogsCorrectTheCurrentLayerOnly)
{
    ASSERT_TRUE(moduleLoaded(PICKER_MODULE_FILE));
    ASSERT_TRUE(moduleLoaded(LOGON_MODULE_FILE));
    TFmGoodsStock *w = openWindow();
    const QString stkno = scalar(QStringLiteral("select stkno from GoodsStock where Price=10"));
    const auto current = [&] {
        ASSERT_TRUE(w->AdsQueryData->locate(QStringLiteral("stkno"), plat::Variant(stkno.toInt())));
    };
    const auto layers = [this] {
        return rows(QStringLiteral("select stkno,substr(FDate,1,10),Qty,Price,Amount from GoodsStock order by stkno"));
    };
    const QStringList before = layers();
    const auto changed = [&](int column, const QString &value) {
        QStringList out = before;
        for (QString &row : out) {
            QStringList cells = row.split(QLatin1Char('|'));
            if (cells[0] == stkno)
                cells[column] = value;
            row = cells.join(QLatin1Char('|'));
        }
        return out;
    };

    // date: the picker starts on the layer's date; cancelling changes nothing
    current();
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *) { return int(plat::mrCancel); });
    w->BtnDate->click();
    EXPECT_EQ(layers(), before);
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *d) {
        auto *calendar = d->findChild<QCalendarWidget *>();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("调整库存日期"));
        EXPECT_EQ(calendar->selectedDate(), QDate(2024, 1, 5));
        calendar->setSelectedDate(QDate(2024, 3, 1));
        return int(plat::mrOk);
    });
    dialogs.expectMessage(QStringLiteral("调整成功!"));
    w->BtnDate->click();
    const QStringList dated = changed(1, QStringLiteral("2024-03-01"));
    EXPECT_EQ(layers(), dated);
    EXPECT_EQ(w->AdsQueryData->fieldByName(QStringLiteral("stkno")).asString(), stkno) << "back on the adjusted row";

    // price, on Ctrl+Shift+Alt+M: the prompt starts with the layer's price; cancel, the same
    // price and a text that is no number change nothing
    const auto answer = [this](const char *typed, bool ok) {
        dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [typed, ok](QWidget *d) {
            auto *text = d->findChild<QLineEdit *>(QStringLiteral("EdText"));
            EXPECT_EQ(d->windowTitle(), QStringLiteral("更改库存单价"));
            EXPECT_EQ(text->text().toDouble(), 10);
            text->setText(QString::fromLatin1(typed));
            return int(ok ? plat::mrOk : plat::mrCancel);
        });
    };
    QApplication::setActiveWindow(w->window()); // keys go to the focused control of the active window
    w->DbgGoodStock->setFocus();
    const auto pressPriceKey = [w] {
        QTest::keyClick(w->DbgGoodStock, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    };
    current();
    answer("11", false);
    pressPriceKey();
    answer("10.0000", true);
    dialogs.expectMessage(QStringLiteral("单价相同,系统不接受修改操作!"));
    pressPriceKey();
    // (a refused text stays in the prompt to be mended: StockKeysStay.APromptKeepsTheTextItRefuses)
    EXPECT_EQ(layers(), dated);

    answer("11", true);
    dialogs.expectMessage(QStringLiteral("更新单价成功!"));
    pressPriceKey();
    QStringList priced = dated;
    for (QString &row : priced)
        if (row.startsWith(stkno + QLatin1Char('|')))
            row = QStringLiteral("%1|2024-03-01|5|11|55").arg(stkno);
    EXPECT_EQ(layers(), priced);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LogFile where Descs like '%物品:T01,库存点:901,单位:个],原单价10.00,新单价11.00'")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(w->AdsQueryData->recordCount(), 3) << "the list is read again";
    // The list stays on the layer repriced, so its next price key reprices that layer again.
    EXPECT_EQ(w->AdsQueryData->fieldByName(QStringLiteral("stkno")).asString(), stkno) << "back on the repriced row";
    EXPECT_EQ(w->DbgGoodStock->currentIndex().row(), w->AdsQueryData->currentRow()) << "the grid shows that row current";
    dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [](QWidget *d) {
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("EdText"))->text().toDouble(), 11) << "the layer repriced is asked about";
        return int(plat::mrCancel);
    });
    pressPriceKey();
}

// "&R修复数据" of 商品库存表 and of the in/out summary opens the data check and repair as every
// command that opens a window does: an operator without the run right on it is told why and
// nothing opens; with the right it opens.
// A layer's day stays in a month still open: a day picked in a month already closed is said
// and the picker comes up again on that day; a day of the open month is then stored.
TEST_F(GoodsStockTest, ALayersDayInAClosedMonthIsRefusedAndAskedAgainOnIt)
{
    ASSERT_TRUE(moduleLoaded(PICKER_MODULE_FILE));
    const QString closed = scalar(QStringLiteral("select isnull(YearMth,'') from sysSetting"));
    exec(QStringLiteral("update sysSetting set YearMth='202401'"));
    TFmGoodsStock *w = openWindow();
    const QString stkno = scalar(QStringLiteral("select stkno from GoodsStock where Price=10"));
    ASSERT_TRUE(w->AdsQueryData->locate(QStringLiteral("stkno"), plat::Variant(stkno.toInt())));
    const auto pick = [this](const QDate &day, const QDate &shown) {
        dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [day, shown](QWidget *d) {
            auto *calendar = d->findChild<QCalendarWidget *>();
            EXPECT_EQ(calendar->selectedDate(), shown);
            calendar->setSelectedDate(day);
            return int(plat::mrOk);
        });
    };
    for (const QDate refused : {QDate(2000, 1, 1), QDate(2024, 1, 31)}) {
        SCOPED_TRACE(refused.toString(Qt::ISODate).toStdString());
        pick(refused, QDate(2024, 1, 5));
        dialogs.expectMessage(QStringLiteral("库存日期不能早于未结帐年月[202402]!"));
        dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [refused](QWidget *d) {
            EXPECT_EQ(d->findChild<QCalendarWidget *>()->selectedDate(), refused) << "asked again on the day picked";
            return int(plat::mrCancel);
        });
        w->BtnDate->click();
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(scalar(QStringLiteral("select substr(FDate,1,10) from GoodsStock where stkno=%1").arg(stkno)), QStringLiteral("2024-01-05"));
    }
    pick(QDate(2024, 1, 20), QDate(2024, 1, 5));
    dialogs.expectMessage(QStringLiteral("库存日期不能早于未结帐年月[202402]!"));
    pick(QDate(2024, 2, 1), QDate(2024, 1, 20));
    dialogs.expectMessage(QStringLiteral("调整成功!"));
    w->BtnDate->click();
    EXPECT_EQ(scalar(QStringLiteral("select substr(FDate,1,10) from GoodsStock where stkno=%1").arg(stkno)), QStringLiteral("2024-02-01"));
    exec(closed.isEmpty() ? QStringLiteral("update sysSetting set YearMth=null")
                          : QStringLiteral("update sysSetting set YearMth='%1'").arg(closed));
}

TEST_F(GoodsStockTest, TheRepairCommandsSayWhyAnOperatorWithoutTheRunRightGetsNothing)
{
    ASSERT_TRUE(moduleLoaded(DRAVIK_MODULE_FILE));
    const QString repair = QString::number(moduleIdOf(QStringLiteral("TFmRepairDb")));
    ASSERT_NE(repair, QStringLiteral("0"));
    shell->logon.UserId = QStringLiteral("clerk");
    for (const char *window : {"TFmGoodsStock", "TFmStatGdsInoutSum"}) {
        SCOPED_TRACE(window);
        // Every right of the window, none on the repair window.
        execAll({QStringLiteral("delete from UserPriv where Userid='clerk'"),
                 QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) values(%1,'clerk',8191)")
                     .arg(moduleIdOf(QString::fromLatin1(window)))});
        auto *w = open<TBaseQueryFrm>(QString::fromLatin1(window));
        ASSERT_NE(w, nullptr);
        plat::Action *command = nullptr;
        for (QAction *a : w->PopMenuQuery->actions())
            if (a->text() == QStringLiteral("&R修复数据"))
                command = qobject_cast<plat::Action *>(a);
        ASSERT_NE(command, nullptr);
        shell->openedModules.clear();
        dialogs.expectMessage(QStringLiteral("[clerk]没有被授权运行功能,请联系系统管理员!"));
        command->trigger();
        EXPECT_TRUE(dialogs.done()) << "the refusal is said";
        EXPECT_EQ(shell->openedModules, QStringList{});

        exec(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) values(%1,'clerk',1)").arg(repair));
        command->trigger();
        EXPECT_EQ(shell->openedModules, QStringList{QStringLiteral("Dravik.bpl;TFmRepairDb")});
        delete w;
        flushEvents();
    }
}

} // namespace
