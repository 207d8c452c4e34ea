// The stock-layer window: layers in the order of the cost method, the typed conditions,
// the zero-stock filter that leaves the category totals alone, and the corrections that
// need the privileged right.
#include "ModuleWindowTest.h"

#include "maint/GoodsStock.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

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
    shell->logon.UserId = QStringLiteral("nobody");
    TFmGoodsStock *w = openWindow();
    ASSERT_GT(w->AdsQueryData->recordCount(), 0);
    dialogs.expectMessage(QStringLiteral("您没有修改库存的权限"));
    w->BtnDate->click();
    dialogs.expectMessage(QStringLiteral("您没有修改库存的权限"));
    w->changePrice();
    dialogs.expectMessage(QStringLiteral("您没有修改库存的权限"));
    w->ActReCalc->trigger();
    EXPECT_EQ(rows(QStringLiteral("select sum(Amount) from GoodsStock")), QStringList{QStringLiteral("110")});
}

TEST_F(GoodsStockTest, PriceCorrectionRevaluesTheLayerAndRecalculationReportsTheServer)
{
    TFmGoodsStock *w = openWindow();
    const int stkno = int(w->AdsQueryData->fieldByName(QStringLiteral("stkno")).asInteger());
    exec(pellure::layerPriceSql(stkno, 10.55555));
    EXPECT_EQ(rows(QStringLiteral("select Price,Amount from GoodsStock where stkno=%1").arg(stkno)),
              QStringList{QStringLiteral("10.5556|52.778")});
    // layers without a journal behind them: the server refuses the recalculation, and says why
    dialogs.expectMessage(QStringLiteral("与进销存结存0.00不符"));
    w->ActReCalcCur->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GoodsStock")), QStringLiteral("3"));
}

} // namespace
