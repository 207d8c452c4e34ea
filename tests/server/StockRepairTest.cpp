// The proposed price of the bill windows, the data checks and repairs, and the recalculation
// of one warehouse, goods and unit.
#include "StockBooks.h"

#include <QDate>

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
    // A quantity that differs is not guessed at: the repair leaves it and the check still lists it.
    books.run(QStringLiteral("update GoodsStock set Qty=4 where Price=0"));
    const QString before = books.snapshot();
    EXPECT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,0")), QString());
    EXPECT_EQ(books.snapshot(), before);
    EXPECT_EQ(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.size(), 1);
    books.run(QStringLiteral("update GoodsStock set Qty=3 where Price=0"));
    // The layers keep their own costs; the journal takes the difference (5 × 12 − 5 × 11 = 5).
    const auto prices = [&] {
        QStringList out;
        for (const plat::VariantList &r : books.run(QStringLiteral("select Qty,Price from GoodsStock where Goodsid='G1' order by stkno")).rows)
            out << QStringLiteral("%1@%2").arg(r[0].toDouble()).arg(r[1].toDouble());
        return out.join(u' ');
    };
    EXPECT_EQ(prices(), QStringLiteral("3@0 5@10 5@11"));
    EXPECT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,0")), QString());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.isEmpty());
    EXPECT_EQ(prices(), QStringLiteral("3@0 5@10 5@11"));
    const zentor::ResultSet booked = books.run(QStringLiteral("select InoutId,Qty,CostAmt from GoodsInout where pBillNo='库存修复'"));
    ASSERT_EQ(booked.rows.size(), 1);
    EXPECT_EQ(booked.rows[0][0].toInt(), 24);
    EXPECT_EQ(booked.rows[0][1].toDouble(), 0);
    EXPECT_EQ(booked.rows[0][2].toDouble(), 5);
    EXPECT_TRUE(books.invariantFaults().isEmpty()) << books.invariantFaults().join(u'\n').toStdString();
    // Value changes are not what the check of journal rows without quantity looks for.
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,1")).rows.isEmpty());
    EXPECT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,1")), QString());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.isEmpty());

    // A large quantity leaves no residue: 1,777 units revalued by a ten-thousandth.
    books.add(Doc::StockIn, QStringLiteral("IN9"), QStringLiteral("2024-01-06"), QStringLiteral("W2"), {{QStringLiteral("G1"), 1777, 7.1234}});
    ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN9")), QString());
    books.run(QStringLiteral("update GoodsStock set Price=7.1235, Amount=1777*7.1235 where Deptid='W2'"));
    EXPECT_EQ(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.size(), 1);
    EXPECT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,0")), QString());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.isEmpty());
    EXPECT_TRUE(books.invariantFaults().isEmpty()) << books.invariantFaults().join(u'\n').toStdString();
    EXPECT_TRUE(books.tryRun(QStringLiteral("exec Proc_RepairStock 2,0")).contains(QStringLiteral("修复参数不正确")));
}

TEST_F(StockLayersFixture, APriceChangeKeepsJournalAndLayersBalanced)
{
    // Issue 7 oldest first: 3 @ 0, 4 of the 5 @ 10; one unit at 10 is left in that layer.
    books.add(Doc::StockOut, QStringLiteral("OUT1"), QStringLiteral("2024-01-07"), QStringLiteral("W1"), {{QStringLiteral("G1"), 7, 10}});
    ASSERT_EQ(books.audit(Doc::StockOut, QStringLiteral("OUT1")), QString());
    const QString partly = books.scalar(QStringLiteral("select stkno from GoodsStock where Price=10"));
    const QString whole = books.scalar(QStringLiteral("select stkno from GoodsStock where Price=12"));
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_ChangeStockPrice %1,'10.5'").arg(partly)), QString());
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_ChangeStockPrice %1,'11'").arg(whole)), QString());
    const zentor::ResultSet layer = books.run(QStringLiteral("select Qty,Price,Amount from GoodsStock where stkno=%1").arg(partly));
    ASSERT_EQ(layer.rows.size(), 1);
    EXPECT_EQ(QStringLiteral("%1@%2=%3").arg(layer.rows[0][0].toDouble()).arg(layer.rows[0][1].toDouble()).arg(layer.rows[0][2].toDouble()),
              QStringLiteral("1@10.5=10.5"));
    EXPECT_TRUE(books.invariantFaults().isEmpty()) << books.invariantFaults().join(u'\n').toStdString();
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.isEmpty());
    EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,1")).rows.isEmpty());
    // The change is dated with its layer: January closes at the new value (1 @ 10.5 + 5 @ 11).
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202401',0")), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select QmAmount from MonthGoods where Goodsid='G1' and Deptid='W1'")), QStringLiteral("65.5"));
    EXPECT_EQ(books.scalar(QStringLiteral("select min(substring(FDate,1,10)) from GoodsInout where InoutId in (9,24)")),
              QStringLiteral("2024-01-03"));
    // Documents that moved a repriced layer are not unaudited at the old price.
    EXPECT_TRUE(books.unaudit(Doc::StockOut, QStringLiteral("OUT1")).contains(QStringLiteral("调整过单价")));
    EXPECT_TRUE(books.unaudit(Doc::StockIn, QStringLiteral("IN3")).contains(QStringLiteral("调整过单价")));
    EXPECT_TRUE(books.invariantFaults().isEmpty());
    // Refusals change nothing.
    const QString before = books.snapshot();
    EXPECT_TRUE(books.tryRun(QStringLiteral("exec Proc_ChangeStockPrice %1,'-15'").arg(whole)).contains(QStringLiteral("不能小于零")));
    EXPECT_TRUE(books.tryRun(QStringLiteral("exec Proc_ChangeStockPrice 99999,'1'")).contains(QStringLiteral("不存在")));
    EXPECT_EQ(books.snapshot(), before);
}

TEST_F(StockLayersFixture, AuditRefusesANegativePrice)
{
    books.add(Doc::StockIn, QStringLiteral("IN8"), QStringLiteral("2024-01-08"), QStringLiteral("W1"), {{QStringLiteral("G1"), 1, -15}});
    const QString before = books.snapshot();
    EXPECT_TRUE(books.audit(Doc::StockIn, QStringLiteral("IN8")).contains(QStringLiteral("第1项物品[G1]单价小于零")));
    EXPECT_EQ(books.snapshot(), before);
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

// The month-end settles the layer values it finds spoiled, but a key whose layers hold another
// quantity than the journal is not guessed at: the month closes and leaves that key as it was,
// for the repair's check to list.
TEST_F(StockLayersFixture, MonthEndLeavesAKeyWhoseQuantitiesDifferForTheRepair)
{
    books.add(Doc::StockIn, QStringLiteral("IN9"), QStringLiteral("2024-01-06"), QStringLiteral("W2"), {{QStringLiteral("G1"), 4, 10}});
    ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN9")), QString());
    // W1: one layer's value spoiled and another's quantity; W2: a value spoiled only.
    books.run(QStringLiteral("update GoodsStock set Amount=Amount+0.3 where Price=10 and Deptid='W1'"));
    books.run(QStringLiteral("update GoodsStock set Qty=4 where Price=0"));
    books.run(QStringLiteral("update GoodsStock set Amount=Amount+0.3 where Deptid='W2'"));
    const auto layersOfW1 = [&] {
        QStringList out;
        for (const plat::VariantList &r : books.run(QStringLiteral("select Qty,Amount from GoodsStock where Deptid='W1' order by stkno")).rows)
            out << QStringLiteral("%1@%2").arg(r[0].toDouble()).arg(r[1].toDouble());
        return out.join(u' ');
    };
    ASSERT_EQ(layersOfW1(), QStringLiteral("4@0 5@50.3 5@60"));
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202401',1")), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select YearMth from sysSetting")), QStringLiteral("202401"));
    EXPECT_EQ(layersOfW1(), QStringLiteral("4@0 5@50.3 5@60")) << "left for the repair";
    EXPECT_EQ(books.scalar(QStringLiteral("select Amount from GoodsStock where Deptid='W2'")), QStringLiteral("40"));
    const zentor::ResultSet left = books.run(QStringLiteral("exec Proc_RepairStock 0,0"));
    ASSERT_EQ(left.rows.size(), 1);
    EXPECT_EQ(left.rows.first().first().toString(), QStringLiteral("W1"));
}

// A document dated before a price change but audited after it takes the layer at the new
// price; no period ever shows a balance of quantity 0 with a value, open or closed.
TEST_F(StockLayersFixture, ADocumentDatedBeforeAPriceChangeLeavesNoValueWithoutQuantity)
{
    const QString layer = books.scalar(QStringLiteral("select stkno from GoodsStock where Price=12"));
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_ChangeStockPrice %1,'12.4'").arg(layer)), QString());
    books.add(Doc::StockOut, QStringLiteral("OUT2"), QStringLiteral("2024-01-10"), QStringLiteral("W1"), {{QStringLiteral("G1"), 13, 10}});
    ASSERT_EQ(books.audit(Doc::StockOut, QStringLiteral("OUT2")), QString());
    for (const auto &[from, to] : {std::pair{"2024-01-01", "2024-01-20"}, std::pair{"2024-01-11", "2024-12-31"}}) {
        const zentor::ResultSet b = books.run(QStringLiteral("exec Proc_QueryStock '%1','%2','',0").arg(QLatin1String(from), QLatin1String(to)));
        ASSERT_EQ(b.rows.size(), 1) << from;
        EXPECT_EQ(QStringLiteral("%1|%2").arg(b.rows[0][7].toDouble()).arg(b.rows[0][9].toDouble()), QStringLiteral("0|0"))
            << from << ".." << to;
    }
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202401',1")), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select QmAmount from MonthGoods where YearMth='202401' and Goodsid='G1'")), QStringLiteral("0"));
    EXPECT_TRUE(books.invariantFaults().isEmpty()) << books.invariantFaults().join(u'\n').toStdString();
}

// A layer's date moved (调整日期) before the day its quantity came in: its price change is dated
// when the quantity came in, so no balance before that day holds the value without it.
TEST_F(StockLayersFixture, APriceChangeAfterTheLayersDateWasMovedIsDatedWithItsReceipt)
{
    const QString layer = books.scalar(QStringLiteral("select stkno from GoodsStock where Price=12"));
    books.run(QStringLiteral("update goodsstock set Fdate='2023-12-01' where stkno=%1").arg(layer));
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_ChangeStockPrice %1,'12.4'").arg(layer)), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select substring(FDate,1,10) from GoodsInout where InoutId=9")), QStringLiteral("2024-01-04"));
    const zentor::ResultSet december = books.run(QStringLiteral("exec Proc_QueryStock '2023-12-01','2023-12-31','',0"));
    for (const plat::VariantList &r : december.rows)
        EXPECT_EQ(QStringLiteral("%1|%2").arg(r[7].toDouble()).arg(r[9].toDouble()), QStringLiteral("0|0"));
    EXPECT_TRUE(books.invariantFaults().isEmpty()) << books.invariantFaults().join(u'\n').toStdString();
}

// With the month of today closed, a value change is dated on the first day of the next month:
// the price change of a layer and the value repair alike.
TEST_F(StockLayersFixture, AValueChangeInAClosedMonthIsDatedInTheNextOpenMonth)
{
    const QDate today = QDate::currentDate();
    books.run(QStringLiteral("update sysSetting set YearMth='%1'").arg(today.toString(QStringLiteral("yyyyMM"))));
    const QString firstOpen = QDate(today.year(), today.month(), 1).addMonths(1).toString(Qt::ISODate);
    const QString layer = books.scalar(QStringLiteral("select stkno from GoodsStock where Price=12"));
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_ChangeStockPrice %1,'12.4'").arg(layer)), QString());
    books.run(QStringLiteral("update GoodsInout set CostAmt=CostAmt+0.3 where pBillNo='IN2'"));
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_RepairStock 1,0")), QString());
    QStringList dated;
    for (const plat::VariantList &r : books.run(QStringLiteral("select FDate,pBillNo from GoodsInout where InoutId in (9,24) order by pBillNo")).rows)
        dated << r[0].toString().left(10) + u'|' + r[1].toString();
    EXPECT_EQ(dated, (QStringList{firstOpen + QStringLiteral("|库存修复"), firstOpen + QStringLiteral("|调价") + layer}));
}

// "&B", the recalculation and the month-end's fix-up share one rule for a layer's value (its
// quantity × price, the journal taking the difference): in any order they leave the check empty.
TEST_F(StockLayersFixture, RepairRecalculationAndMonthEndAgreeOnALayersValue)
{
    const QString repair = QStringLiteral("exec Proc_RepairStock 1,0");
    const QString recalc = QStringLiteral("exec proc_ReCalc 'W1','G1',N'个'");
    const QString monthEnd = QStringLiteral(" Exec Proc_MonthFoot '202401',0");
    const QStringList orders[] = {{repair, recalc, monthEnd}, {monthEnd, repair}, {recalc, repair}};
    for (const QStringList &order : orders) {
        books.run(QStringLiteral("update GoodsStock set Amount=Amount+0.3 where Price=10"));
        ASSERT_EQ(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.size(), 1);
        const QString journal = books.scalar(QStringLiteral("select count(*) from GoodsInout"));
        for (const QString &step : order) {
            ASSERT_EQ(books.tryRun(step), QString()) << step.toStdString();
            EXPECT_TRUE(books.run(QStringLiteral("exec Proc_RepairStock 0,0")).rows.isEmpty()) << "after " << step.toStdString();
        }
        EXPECT_EQ(books.scalar(QStringLiteral("select Amount from GoodsStock where Price=10")), QStringLiteral("50"));
        EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from GoodsInout")), journal) << "the journal held the right value";
        EXPECT_TRUE(books.invariantFaults().isEmpty()) << books.invariantFaults().join(u'\n').toStdString();
    }
}

} // namespace
