// The proposed price of the bill windows, the data checks and repairs, and the recalculation
// of one warehouse, goods and unit.
#include "StockBooks.h"

#include <gtest/gtest.h>

using stocktest::Doc;
using stocktest::StockBooks;

namespace {

// W1 holds, oldest first: 3 of G1 at no price, 5 @ 10, 5 @ 12 (received last).
class StockLayersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-01-02"), QStringLiteral("W1"), {{QStringLiteral("G1"), 3, 0}});
        books.add(Doc::StockIn, QStringLiteral("IN2"), QStringLiteral("2024-01-03"), QStringLiteral("W1"), {{QStringLiteral("G1"), 5, 10}});
        books.add(Doc::StockIn, QStringLiteral("IN3"), QStringLiteral("2024-01-04"), QStringLiteral("W1"), {{QStringLiteral("G1"), 5, 12}});
        for (const char *no : {"IN1", "IN2", "IN3"})
            ASSERT_EQ(books.audit(Doc::StockIn, QLatin1String(no)), QString());
        books.run(QStringLiteral("update Goods set MaxPchPrice=0"));
        books.run(QStringLiteral("insert into Goods(Goodsid,cName,Unit,MaxPchPrice) values('G2','备用',N'个',8.5)"));
    }
    double price(const QString &goods, int kind, const QString &party)
    {
        return books.scalar(QStringLiteral("exec Proc_GetGoodsPrice '%1',%2,'%3', 0").arg(goods).arg(kind).arg(party)).toDouble();
    }
    StockBooks books;
};

TEST_F(StockLayersFixture, ProposedPriceFollowsTheCostMethod)
{
    struct Case
    {
        int mode, kind;
        const char *goods, *party;
        double price;
    };
    const Case cases[] = {
        {0, 2, "G1", "W1", 0},   // the oldest layer, priced or not
        {1, 2, "G1", "W1", 12},  // the newest
        {2, 2, "G1", "W1", 10},  // the oldest with a price
        {2, 2, "G1", "", 10},    // any warehouse
        {0, 2, "G1", "W2", 12},  // nothing there: the latest receipt
        {0, 0, "G1", "W1", 12},  // a purchase: the latest receipt
        {0, 0, "G2", "", 8.5},   // never received: the highest purchase price
        {0, 2, "G9", "W1", 0},   // unknown goods
    };
    for (const Case &c : cases) {
        books.setCostMethod(c.mode);
        EXPECT_DOUBLE_EQ(price(QLatin1String(c.goods), c.kind, QLatin1String(c.party)), c.price)
            << "mode " << c.mode << " kind " << c.kind << " " << c.goods << "@" << c.party;
    }
}

TEST_F(StockLayersFixture, RepairsFindAndMendWhatTheyCheck)
{
    // A journal row and a layer with no quantity but a value.
    books.run(QStringLiteral("insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo)"
                             " values('2024-01-05','G2',N'个','W1',4,0,7,7,7,7,'X1')"));
    books.run(QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2024-01-05','W1','G3',N'个',0,5,7)"));
    EXPECT_EQ(books.run(QStringLiteral("exec Proc_RepairStock 0,1")).rows.size(), 1);
    EXPECT_EQ(books.run(QStringLiteral("exec Proc_RepairStock 0,2")).rows.size(), 1);
    EXPECT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,1")), QString());
    EXPECT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,2")), QString());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,1")).rows.isEmpty());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,2")).rows.isEmpty());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.isEmpty());

    // The hidden price change revalues a layer outside the journal: 13 at 105 against 110.
    books.run(QStringLiteral("update GoodsStock set Price=11, Amount=11*Qty where Price=12"));
    const zentor::ResultSet unbalanced = books.run(QStringLiteral("exec Proc_RepairStock 0,0"));
    ASSERT_EQ(unbalanced.rows.size(), 1);
    EXPECT_EQ(unbalanced.rows.first().first().toString(), QStringLiteral("W1"));
    // A quantity that differs is not repaired by revaluing.
    books.run(QStringLiteral("update GoodsStock set Qty=4 where Price=0"));
    const QString before = books.snapshot();
    EXPECT_TRUE(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,0")).contains(QStringLiteral("不能自动修复")));
    EXPECT_EQ(books.snapshot(), before);
    books.run(QStringLiteral("update GoodsStock set Qty=3 where Price=0"));
    // The layers take the journal's average cost, each still quantity × price.
    EXPECT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,0")), QString());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.isEmpty());
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from GoodsStock where abs(Amount-Qty*Price)>0.0000005 or Price<>8.4615")),
              QStringLiteral("0"));
    EXPECT_TRUE(books.tryRun(QStringLiteral("exec Proc_RepairStock 2,0")).contains(QStringLiteral("修复参数不正确")));
}

TEST_F(StockLayersFixture, RecalculationRestoresLayerValuesOrRefuses)
{
    books.run(QStringLiteral("update GoodsStock set Amount=1 where Price=10"));
    ASSERT_EQ(books.tryRun(QStringLiteral("exec proc_ReCalc 'W1','G1',N'个'")), QString());
    EXPECT_TRUE(books.invariantFaults().isEmpty()) << books.invariantFaults().join(u'\n').toStdString();
    // Quantities that disagree with the journal are not hidden by a recalculation.
    books.run(QStringLiteral("update GoodsStock set Qty=4, Amount=40 where Price=10"));
    const QString before = books.snapshot();
    EXPECT_TRUE(books.tryRun(QStringLiteral("exec proc_ReCalc 'W1','G1',N'个'")).contains(QStringLiteral("不符")));
    EXPECT_EQ(books.snapshot(), before);
}

} // namespace
