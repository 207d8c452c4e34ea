// The over- and under-stock list judges what an item's layers hold together in each
// warehouse against the goods' maximum and minimum; goods without a limit are never listed,
// goods that ran out are listed under their minimum.
#include "ModuleWindowTest.h"

#include "stock/StatGoodsOverLoad.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

namespace {

// Each test starts from a known stock: every GoodsStock row is removed and the goods whose ids
// start with T0 are written again, so the lists below hold only these layers.
class OverLoadTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Builds one layer at a unit price of 2, so its amount is twice its quantity; layer("901",
        // "T01", 6) writes Qty 6 and Amount 12.
        const auto layer = [](const char *dept, const char *goods, double qty) {
            return QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) "
                                  "values('2024-03-01','%1','%2','个',%3,2,%4)")
                .arg(QString::fromLatin1(dept), QString::fromLatin1(goods))
                .arg(qty)
                .arg(qty * 2);
        };
        // The limits set the cases. T01 allows 3 to 10, and 901 holds 6 + 6 = 12, 902 holds 12 and
        // 903 holds 2. T02 has no maximum and no minimum. T03 has only a minimum of 10. T04 has a
        // minimum of 5 and no layer. T05 allows up to 100 and holds 200.
        execAll({
            QStringLiteral("delete from GoodsStock"),
            QStringLiteral("delete from Goods where Goodsid like 'T0%'"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,MaxStock,MinStock) values('T01','001','限量甲',10,3)"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,MaxStock,MinStock) values('T02','001','不限乙',0,null)"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,MaxStock,MinStock) values('T03','001','下限丙',0,10)"),
            // Ran out: no layer left anywhere.
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Unit,MaxStock,MinStock) values('T04','001','用完丁','个',0,5)"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,MaxStock,MinStock) values('T05','001','柴油戊',100,0)"),
            QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-03-01','905','T05','升',200,7.5,1500)"),
            layer("901", "T01", 6), layer("901", "T01", 6), layer("902", "T01", 12), layer("903", "T01", 2),
            layer("901", "T02", 100), layer("902", "T02", 0.5),
            layer("904", "T03", 13), layer("904", "T03", 1), // 14 in all: not below 10
        });
    }
};

TEST_F(OverLoadTest, EachItemsQuantityInAWarehouseAgainstItsLimits)
{
    auto *w = open<TFmStatGoodsOverLoad>(QStringLiteral("TFmStatGoodsOverLoad"));
    ASSERT_NE(w, nullptr);
    // Walks the dataset from first to eof, so it leaves the cursor at eof. It keeps only the test
    // goods and writes each row as "Deptid|GoodsId|GoodsQty".
    const auto layers = [](plat::ClientDataSet *ds) {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            if (ds->fieldByName(QStringLiteral("GoodsId")).asString().startsWith(QStringLiteral("T0")))
                out << ds->fieldByName(QStringLiteral("Deptid")).asString() + QLatin1Char('|')
                       + ds->fieldByName(QStringLiteral("GoodsId")).asString() + QLatin1Char('|')
                       + QString::number(ds->fieldByName(QStringLiteral("GoodsQty")).asFloat());
        return out;
    };
    // The layers of one warehouse are added before they are compared: 901's two layers of 6 count
    // as 12, above T01's maximum of 10. T05's 200 is above 100.
    EXPECT_EQ(layers(w->AdsQueryData),
              (QStringList{QStringLiteral("901|T01|12"), QStringLiteral("902|T01|12"), QStringLiteral("905|T05|200")}));
    // T04 has no layer anywhere, so its row has an empty warehouse and a quantity of 0, under its
    // minimum of 5. 903's 2 is under 3. T03's 14 is not under 10, so it is not listed.
    EXPECT_EQ(layers(w->Ads1), (QStringList{QStringLiteral("|T04|0"), QStringLiteral("903|T01|2")}));
    // The price is the value over the quantity, decimals kept (1500 / 200).
    ASSERT_TRUE(w->AdsQueryData->locate(QStringLiteral("GoodsId"), plat::Variant(QStringLiteral("T05"))));
    EXPECT_DOUBLE_EQ(w->AdsQueryData->fieldByName(QStringLiteral("GoodsPrice")).asFloat(), 7.5);
    // T01's layers all have price 2, so 24 / 12 gives 2.
    ASSERT_TRUE(w->AdsQueryData->locate(QStringLiteral("GoodsId"), plat::Variant(QStringLiteral("T01"))));
    EXPECT_DOUBLE_EQ(w->AdsQueryData->fieldByName(QStringLiteral("GoodsPrice")).asFloat(), 2);
    // Each entry is "field|caption", split with section(), and each caption is checked on both
    // lists.
    const QStringList captions = {QStringLiteral("MaxStock|最高库存"), QStringLiteral("GoodsQty|库存数量"),
                                  QStringLiteral("GoodsPrice|库存单价"), QStringLiteral("GoodsAmt|库存金额")};
    for (const QString &c : captions)
        for (plat::ClientDataSet *ds : {w->AdsQueryData, w->Ads1})
            EXPECT_EQ(ds->fieldByName(c.section(u'|', 0, 0)).displayLabel(), c.section(u'|', 1)) << c.toStdString();
    // The footer sums the amounts of the over-stock rows: 24 (901) + 24 (902) + 1500 (905) = 1548.
    EXPECT_DOUBLE_EQ(w->Dbg1->footerValue(w->Dbg1->columnOfField(QStringLiteral("GoodsAmt"))), 1548);
}

} // namespace
