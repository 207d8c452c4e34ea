// The stock costing engine through the audit procedures: random sequences of audits and
// unaudits keep the books' invariants for every cost method, refusals change nothing, an
// audit followed by its unaudit restores every table exactly, and layers are taken in the
// cost method's order.
#include "StockBooks.h"

#include "procs/stock/StockLedger.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using stocktest::CountLine;
using stocktest::Doc;
using stocktest::Line;
using stocktest::StockBooks;

namespace {

struct Audited
{
    Doc kind;
    QString billNo;
};

class RandomBooks
{
public:
    RandomBooks(StockBooks &books, unsigned seed) : m_books(books), m_rng(seed) {}

    int pick(int n) { return int(m_rng() % unsigned(n)); }
    double quantity(int maxHundredths) { return double(1 + pick(std::max(1, maxHundredths))) / 100.0; }
    double price() { return double(1 + pick(300000)) / 10000.0; }
    QString goods() { return QStringLiteral("G%1").arg(1 + pick(3)); }
    QString warehouse() { return QStringLiteral("W%1").arg(1 + pick(2)); }
    QString date() { return QStringLiteral("2024-%1-%2 %3:00").arg(1 + pick(3)).arg(1 + pick(28)).arg(8 + pick(10)); }
    QString nextNo() { return QStringLiteral("B%1").arg(++m_next, 4, 10, QLatin1Char('0')); }

    double held(const QString &dept, const QString &goods)
    {
        const QString v = m_books.scalar(QStringLiteral("select sum(Qty) from GoodsStock where Deptid='%1' and Goodsid='%2'").arg(dept, goods));
        return v.isEmpty() ? 0 : v.toDouble();
    }

    // Lines of an inward document (receipt or return from a department).
    QList<Line> inward()
    {
        QList<Line> lines;
        for (int i = 1 + pick(3); i > 0; --i)
            lines << Line{goods(), quantity(5000), price()};
        return lines;
    }

    // Lines of an outward document; now and then more than the warehouse holds.
    QList<Line> outward(const QString &dept)
    {
        QList<Line> lines;
        for (int i = 1 + pick(2); i > 0; --i) {
            const QString g = goods();
            const int most = int(held(dept, g) * 100 * 1.3);
            lines << Line{g, quantity(most), price()};
        }
        return lines;
    }

    // A count of one goods item as the count window makes it: one line per layer, or one line
    // without a layer when the warehouse holds none. Gains are counted at the layer's price or a new one.
    QList<CountLine> counted(const QString &dept)
    {
        // Between a little below nothing (refused) and some gain.
        auto count = [this](double book) { return std::round((book * (pick(140) - 10) / 100.0 + pick(3)) * 100) / 100; };
        const QString g = goods();
        const zentor::ResultSet layers = m_books.run(
            QStringLiteral("select stkno, Qty, Price from GoodsStock where Deptid='%1' and Goodsid='%2' order by stkno").arg(dept, g));
        QList<CountLine> lines;
        for (const auto &layer : layers.rows) {
            const double book = layer[1].toDouble(), bookPrice = layer[2].toDouble();
            const double counted = count(book);
            // A loss is counted at its layer's price (the audit refuses another).
            const double at = counted < book || pick(2) ? bookPrice : price();
            lines << CountLine{g, book, counted, at, QStringLiteral("个"), layer[0].toInt64(), bookPrice};
        }
        if (lines.isEmpty())
            lines << CountLine{g, 0, count(0), price()};
        return lines;
    }

private:
    StockBooks &m_books;
    std::mt19937 m_rng;
    int m_next = 0;
};

class CostingProperty : public ::testing::TestWithParam<int>
{
};

TEST_P(CostingProperty, RandomAuditsAndUnauditsKeepTheBooks)
{
    StockBooks books;
    books.setCostMethod(GetParam());
    RandomBooks r(books, 7919u * unsigned(GetParam() + 1));
    QList<Audited> audited;
    int booked = 0, refused = 0, reversed = 0, roundTrips = 0;

    // Audits a new document; a refusal must leave every table as it was.
    auto auditNew = [&](Doc kind, const QString &no) {
        const QString before = books.snapshot();
        const QString err = books.audit(kind, no);
        if (err.isEmpty()) {
            audited << Audited{kind, no};
            ++booked;
        } else {
            EXPECT_EQ(books.snapshot(), before) << "refused audit of " << no.toStdString() << " changed the books: " << err.toStdString();
            ++refused;
        }
        return err.isEmpty();
    };

    for (int step = 0; step < 160; ++step) {
        const int op = r.pick(100);
        const QString no = r.nextNo();
        const QString dept = r.warehouse();
        if (op < 30) {
            const Doc kind = r.pick(3) == 0 ? Doc::Back : Doc::StockIn;
            books.add(kind, no, r.date(), dept, r.inward());
            auditNew(kind, no);
        } else if (op < 52) {
            const Doc kind = r.pick(3) == 0 ? Doc::Return : Doc::StockOut;
            books.add(kind, no, r.date(), dept, r.outward(dept));
            auditNew(kind, no);
        } else if (op < 62) {
            books.addCount(no, r.date(), dept, r.counted(dept));
            auditNew(Doc::Count, no);
        } else if (op < 80) {
            if (audited.isEmpty())
                continue;
            const int i = r.pick(int(audited.size()));
            if (audited[i].kind == Doc::Count)
                continue; // a count is not unaudited
            const QString before = books.snapshot();
            const QString err = books.unaudit(audited[i].kind, audited[i].billNo);
            if (err.isEmpty()) {
                audited.removeAt(i);
                ++reversed;
            } else {
                EXPECT_TRUE(err.contains(QStringLiteral("已出库,不能反审核!"))) << err.toStdString();
                EXPECT_TRUE(audited[i].kind == Doc::StockIn || audited[i].kind == Doc::Back) << err.toStdString();
                EXPECT_EQ(books.snapshot(), before);
                ++refused;
            }
        } else if (op < 88) {
            if (audited.isEmpty())
                continue;
            const Audited &a = audited[r.pick(int(audited.size()))];
            const QString before = books.snapshot();
            EXPECT_TRUE(books.audit(a.kind, a.billNo).contains(QStringLiteral("已经审核")));
            EXPECT_EQ(books.snapshot(), before);
        } else {
            // Audit and unaudit at once: every table exactly as before.
            const Doc kind = r.pick(2) == 0 ? Doc::StockOut : Doc::StockIn;
            books.add(kind, no, r.date(), dept, kind == Doc::StockIn ? r.inward() : r.outward(dept));
            const QString before = books.snapshot();
            if (books.audit(kind, no).isEmpty()) {
                EXPECT_EQ(books.unaudit(kind, no), QString());
                EXPECT_EQ(books.snapshot(), before) << "audit and unaudit of " << no.toStdString();
                ++roundTrips;
            }
        }
        const QStringList faults = books.invariantFaults();
        ASSERT_TRUE(faults.isEmpty()) << "after step " << step << ":\n" << faults.join(u'\n').toStdString();
    }
    // What the procedures wrote is what the tables' own rules store, value for value.
    EXPECT_EQ(books.rowsNotAsStored().join(u'\n').toStdString(), "");
    // The sequence really exercised every road.
    EXPECT_GT(booked, 30);
    EXPECT_GT(refused, 3);
    EXPECT_GT(reversed, 5);
    EXPECT_GT(roundTrips, 3);
}

INSTANTIATE_TEST_SUITE_P(CostMethods, CostingProperty, ::testing::Values(0, 1, 2));

// Layers 5 @ 10 (older) and 5 @ 12 (newer); an issue of 6.
struct CostOrderCase
{
    int mode;
    double cost;
    double leftQty, leftPrice;
};

class CostOrder : public ::testing::TestWithParam<CostOrderCase>
{
};

TEST_P(CostOrder, IssueTakesLayersInTheCostMethodsOrder)
{
    const CostOrderCase c = GetParam();
    StockBooks books;
    books.setCostMethod(c.mode);
    books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-01-02"), QStringLiteral("W1"), {{QStringLiteral("G1"), 5, 10}});
    books.add(Doc::StockIn, QStringLiteral("IN2"), QStringLiteral("2024-01-03"), QStringLiteral("W1"), {{QStringLiteral("G1"), 5, 12}});
    books.add(Doc::StockOut, QStringLiteral("OUT1"), QStringLiteral("2024-01-04"), QStringLiteral("W1"), {{QStringLiteral("G1"), 6, 11}});
    ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN1")), QString());
    ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN2")), QString());
    ASSERT_EQ(books.audit(Doc::StockOut, QStringLiteral("OUT1")), QString());
    EXPECT_DOUBLE_EQ(books.scalar(QStringLiteral("select CostAmt from GoodsInout where pBillNo='OUT1' and InoutId=29")).toDouble(), c.cost);
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from GoodsStock")), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(books.scalar(QStringLiteral("select Qty from GoodsStock")).toDouble(), c.leftQty);
    EXPECT_DOUBLE_EQ(books.scalar(QStringLiteral("select Price from GoodsStock")).toDouble(), c.leftPrice);
    // The journal row keeps the document's own price and amount beside the cost.
    EXPECT_DOUBLE_EQ(books.scalar(QStringLiteral("select Amount from GoodsInout where pBillNo='OUT1'")).toDouble(), 66);
}

INSTANTIATE_TEST_SUITE_P(Modes, CostOrder,
                         ::testing::Values(CostOrderCase{0, 62, 4, 12}, CostOrderCase{1, 70, 4, 10}, CostOrderCase{2, 62, 4, 12}));

TEST(StockAudit, UnauditBringsBackTheIssuedLayersUnderTheirNumbers)
{
    StockBooks books;
    books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-01-02 09:00"), QStringLiteral("W1"),
              {{QStringLiteral("G1"), 3, 1.2345}, {QStringLiteral("G1"), 4, 2.5}});
    ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN1")), QString());
    books.add(Doc::StockOut, QStringLiteral("OUT1"), QStringLiteral("2024-01-05"), QStringLiteral("W1"), {{QStringLiteral("G1"), 4.5, 0}});
    const QString layers = books.snapshot();
    ASSERT_EQ(books.audit(Doc::StockOut, QStringLiteral("OUT1")), QString());
    // 3 @ 1.2345 shows 3.70 and went in worth that (2 @ 1.2333 and 1 @ 1.2334), taken whole,
    // and 1.5 @ 2.5: 3.70 + 3.75.
    EXPECT_DOUBLE_EQ(books.scalar(QStringLiteral("select CostAmt from GoodsInout where pBillNo='OUT1'")).toDouble(), 7.45);
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from GoodsStock")), QStringLiteral("1"));
    ASSERT_EQ(books.unaudit(Doc::StockOut, QStringLiteral("OUT1")), QString());
    EXPECT_EQ(books.snapshot(), layers);
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from StockOut where BillNo='OUT1' and bTrans=0")), QStringLiteral("1"));
}

// Each refusal: its text and no change to any table.
struct Refusal
{
    const char *name;
    Doc kind;
    const char *billNo;
    bool auditing;
    const char *text;
};

class StockAuditRefusal : public ::testing::TestWithParam<Refusal>
{
protected:
    // W1 holds 5 of G1 (IN1, audited) of which OUT1 issued 2; IN2 (unaudited) has a negative
    // line; IN3 is dated in the closed month; OUT2 wants more than there is.
    void SetUp() override
    {
        books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-02-02"), QStringLiteral("W1"), {{QStringLiteral("G1"), 5, 10}});
        books.add(Doc::StockOut, QStringLiteral("OUT1"), QStringLiteral("2024-02-03"), QStringLiteral("W1"), {{QStringLiteral("G1"), 2, 10}});
        books.add(Doc::StockIn, QStringLiteral("IN2"), QStringLiteral("2024-02-04"), QStringLiteral("W1"),
                  {{QStringLiteral("G2"), 1, 10}, {QStringLiteral("G2"), -1, 10}});
        books.add(Doc::StockIn, QStringLiteral("IN3"), QStringLiteral("2024-01-20"), QStringLiteral("W1"), {{QStringLiteral("G2"), 1, 10}});
        books.add(Doc::StockOut, QStringLiteral("OUT2"), QStringLiteral("2024-02-05"), QStringLiteral("W1"),
                  {{QStringLiteral("G1"), 1, 10}, {QStringLiteral("G1"), 2.01, 10}});
        books.add(Doc::Back, QStringLiteral("BK1"), QStringLiteral("2024-02-05"), QStringLiteral("W1"), {{QStringLiteral("G3"), 1, 10}});
        // IN4: an amount on a line without a quantity; BK2: a negative amount coming back.
        books.add(Doc::StockIn, QStringLiteral("IN4"), QStringLiteral("2024-02-05"), QStringLiteral("W1"),
                  {{QStringLiteral("G2"), 1, 10}, {QStringLiteral("G2"), 0, 2, QStringLiteral("个"), 10}});
        books.add(Doc::Back, QStringLiteral("BK2"), QStringLiteral("2024-02-05"), QStringLiteral("W1"),
                  {{QStringLiteral("G3"), 1, 10, QStringLiteral("个"), -10}});
        // OUT3 and RT1: a negative amount going out (a return showing -860.00 was booked 860).
        books.add(Doc::StockOut, QStringLiteral("OUT3"), QStringLiteral("2024-02-05"), QStringLiteral("W1"),
                  {{QStringLiteral("G1"), 1, 10, QStringLiteral("个"), -10}});
        books.add(Doc::Return, QStringLiteral("RT1"), QStringLiteral("2024-02-05"), QStringLiteral("W1"),
                  {{QStringLiteral("G1"), 1, 860, QStringLiteral("个"), -860}});
        // IN5 takes 3 of G4 worth 10.00 in as 2 @ 3.3333 and 1 @ 3.3334; CK3 counts a loss of 1
        // on the first layer shown to the cent (-3.33) while the layer loses 3.3333.
        books.add(Doc::StockIn, QStringLiteral("IN5"), QStringLiteral("2024-02-02"), QStringLiteral("W1"),
                  {{QStringLiteral("G4"), 3, 3.33, QStringLiteral("个"), 10}});
        ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN1")), QString());
        ASSERT_EQ(books.audit(Doc::StockOut, QStringLiteral("OUT1")), QString());
        // CK1 and CK2 count a loss of 1 on IN1's layer (3 @ 10) at 8 and at 0.
        const qint64 layer = books.scalar(QStringLiteral("select stkno from GoodsStock where Goodsid='G1'")).toLongLong();
        books.addCount(QStringLiteral("CK1"), QStringLiteral("2024-02-06"), QStringLiteral("W1"),
                       {{QStringLiteral("G1"), 3, 2, 8, QStringLiteral("个"), layer, 10}});
        books.addCount(QStringLiteral("CK2"), QStringLiteral("2024-02-06"), QStringLiteral("W1"),
                       {{QStringLiteral("G1"), 3, 2, 0, QStringLiteral("个"), layer, 10}});
        ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN5")), QString());
        const qint64 split = books.scalar(QStringLiteral("select stkno from GoodsStock where Goodsid='G4' and Qty=2")).toLongLong();
        books.addCount(QStringLiteral("CK3"), QStringLiteral("2024-02-06"), QStringLiteral("W1"),
                       {{QStringLiteral("G4"), 2, 1, 3.3333, QStringLiteral("个"), split, 3.3333}});
        books.run(QStringLiteral("update StockCheckDtl set loAmt=-3.33 where BillNo='CK3'"));
        // CK4 counts a loss of 1 on IN1's layer with its amount written positive, as a gain's;
        // CK5 a gain of 1 at 10 whose amount is written negative, as a loss's.
        books.addCount(QStringLiteral("CK4"), QStringLiteral("2024-02-06"), QStringLiteral("W1"),
                       {{QStringLiteral("G1"), 3, 2, 10, QStringLiteral("个"), layer, 10}});
        books.run(QStringLiteral("update StockCheckDtl set loAmt=10 where BillNo='CK4'"));
        books.addCount(QStringLiteral("CK5"), QStringLiteral("2024-02-06"), QStringLiteral("W1"),
                       {{QStringLiteral("G1"), 3, 4, 10, QStringLiteral("个"), layer, 10}});
        books.run(QStringLiteral("update StockCheckDtl set loAmt=-10 where BillNo='CK5'"));
        // IN6, OUT4 and CK6: a line with a quantity and no amount at all (written by another
        // road), which would be booked at 0, or at quantity × price after a month-end.
        books.add(Doc::StockIn, QStringLiteral("IN6"), QStringLiteral("2024-02-05"), QStringLiteral("W1"),
                  {{QStringLiteral("G2"), 1, 10}, {QStringLiteral("G2"), 2, 10}});
        books.add(Doc::StockOut, QStringLiteral("OUT4"), QStringLiteral("2024-02-05"), QStringLiteral("W1"), {{QStringLiteral("G1"), 1, 10}});
        books.addCount(QStringLiteral("CK6"), QStringLiteral("2024-02-06"), QStringLiteral("W1"),
                       {{QStringLiteral("G1"), 3, 4, 12, QStringLiteral("个"), layer, 10}});
        books.run(QStringLiteral("update StockInDtl set Amount=null where BillNo='IN6' and ItemNo=2"
                                 " update StockOutDtl set Amount=null where BillNo='OUT4'"
                                 " update StockCheckDtl set loAmt=null where BillNo='CK6'"));
        books.run(QStringLiteral("update sysSetting set YearMth='202401'"));
    }
    StockBooks books;
};

TEST_P(StockAuditRefusal, ExplainsAndChangesNothing)
{
    const Refusal c = GetParam();
    const QString before = books.snapshot();
    const QString no = QString::fromLatin1(c.billNo);
    const QString err = c.auditing ? books.audit(c.kind, no) : books.unaudit(c.kind, no);
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.text))) << err.toStdString();
    EXPECT_EQ(books.snapshot(), before);
}

// Inside a caller's transaction the refused step is undone alone: the caller's own write
// before it stays, and the caller decides on it.
TEST_P(StockAuditRefusal, InsideACallersTransactionUndoesOnlyItself)
{
    const Refusal c = GetParam();
    const QString before = books.snapshot();
    const QString no = QString::fromLatin1(c.billNo);
    books.engine().begin();
    books.run(QStringLiteral("update StockOut set Remark=N'调用方' where BillNo='OUT2'"));
    const QString err = c.auditing ? books.audit(c.kind, no) : books.unaudit(c.kind, no);
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.text))) << err.toStdString();
    ASSERT_TRUE(books.engine().inTransaction());
    EXPECT_EQ(books.snapshot(), before);
    books.engine().commit();
    EXPECT_EQ(books.snapshot(), before);
    EXPECT_EQ(books.scalar(QStringLiteral("select Remark from StockOut where BillNo='OUT2'")), QStringLiteral("调用方"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StockAuditRefusal,
    ::testing::Values(Refusal{"Missing", Doc::StockIn, "NONE", true, "入库单[NONE]不存在!"},
                      Refusal{"Twice", Doc::StockIn, "IN1", true, "入库单[IN1]已经审核,不能重复审核!"},
                      Refusal{"NegativeLine", Doc::StockIn, "IN2", true, "第2项物品[G2]数量小于零"},
                      Refusal{"ClosedMonth", Doc::StockIn, "IN3", true, "属于已月结的期间(202401),不能审核!"},
                      Refusal{"Shortage", Doc::StockOut, "OUT2", true, "物品[G1]库存不足"},
                      Refusal{"AmountWithoutQuantity", Doc::StockIn, "IN4", true, "入库单[IN4]第2项物品[G2]数量为零,金额却为10.00,不能审核!"},
                      Refusal{"NegativeAmountIn", Doc::Back, "BK2", true, "领用退回单[BK2]第1项物品[G3]金额小于零,不能审核!"},
                      Refusal{"NegativeAmountOut", Doc::StockOut, "OUT3", true, "出库单[OUT3]第1项物品[G1]金额小于零,不能审核!"},
                      Refusal{"NegativeAmountReturned", Doc::Return, "RT1", true, "退货单[RT1]第1项物品[G1]金额小于零,不能审核!"},
                      Refusal{"LossShownOtherThanItsLayerLoses", Doc::Count, "CK3", true,
                              "盘点单[CK3]第1项物品[G4]盘亏金额-3.33与库存批次减少的金额-3.3333不同,不能审核!"},
                      Refusal{"LossAtAnotherPrice", Doc::Count, "CK1", true,
                              "盘点单[CK1]第1项物品[G1]盘亏,实盘单价8.0000与帐面单价10.0000不同,不能审核!"},
                      Refusal{"LossAtZero", Doc::Count, "CK2", true, "盘点单[CK2]第1项物品[G1]盘亏,实盘单价0.0000与帐面单价10.0000不同"},
                      Refusal{"LossWithAPositiveAmount", Doc::Count, "CK4", true, "盘点单[CK4]第1项物品[G1]盘亏1.00,盈亏金额却为10.00,不能审核!"},
                      Refusal{"GainWithANegativeAmount", Doc::Count, "CK5", true, "盘点单[CK5]第1项物品[G1]盘盈1.00,盈亏金额却为-10.00,不能审核!"},
                      Refusal{"QuantityWithoutAmountIn", Doc::StockIn, "IN6", true, "入库单[IN6]第2项物品[G2]数量为2.00,没有金额,不能审核!"},
                      Refusal{"QuantityWithoutAmountOut", Doc::StockOut, "OUT4", true, "出库单[OUT4]第1项物品[G1]数量为1.00,没有金额,不能审核!"},
                      Refusal{"CountedWithoutAmount", Doc::Count, "CK6", true, "盘点单[CK6]第1项物品[G1]盘盈1.00,没有盈亏金额,不能审核!"},
                      Refusal{"NotAudited", Doc::Back, "BK1", false, "领用退回单[BK1]还没有审核,不能反审核!"},
                      Refusal{"ReceiptIssuedSince", Doc::StockIn, "IN1", false, "物品[G1]已出库,不能反审核!"}),
    [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

} // namespace

namespace {

// The journal's unit cost of an issue is its cost over its quantity, a half of the last
// decimal rounded away from zero like every other figure.
TEST(StockAudit, JournalUnitCostRoundsHalvesAwayFromZero)
{
    StockBooks books;
    const QString g = QStringLiteral("G1");
    // Amounts of four decimals, as a company that keeps four stores them.
    books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-01-02"), QStringLiteral("W1"), {{g, 1, 0.0001, QStringLiteral("个"), 0.0001}});
    books.add(Doc::StockIn, QStringLiteral("IN2"), QStringLiteral("2024-01-03"), QStringLiteral("W1"), {{g, 1, 0.0002, QStringLiteral("个"), 0.0002}});
    books.add(Doc::StockOut, QStringLiteral("OUT1"), QStringLiteral("2024-01-04"), QStringLiteral("W1"), {{g, 2, 0.0001}});
    for (const auto &[kind, no] : {std::pair{Doc::StockIn, "IN1"}, {Doc::StockIn, "IN2"}, {Doc::StockOut, "OUT1"}})
        ASSERT_EQ(books.audit(kind, QLatin1String(no)), QString()) << no;
    const zentor::ResultSet rs = books.run(QStringLiteral("select CostAmt, CostPrice from GoodsInout where pBillNo='OUT1'"));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_DOUBLE_EQ(rs.rows[0][0].toDouble(), 0.0003);
    EXPECT_DOUBLE_EQ(rs.rows[0][1].toDouble(), 0.0002); // 0.00015
}

} // namespace

// What comes into stock goes in worth the amount its line shows, whatever quantity × price
// says: as one layer at the price that amount gives, and, where a 4-decimal price leaves a
// remainder, a second layer one ten-thousandth dearer that carries it. The journal's amount
// and cost are that amount; every layer stays worth its quantity × its price.
TEST(StockAudit, InwardLinesGoInWorthTheAmountTheyShow)
{
    const struct
    {
        const char *name;
        Doc kind;
        Line line;
        QStringList layers; // Qty|Price|Amount
    } cases[] = {
        {"receipt 3 x 3.33 at 10.00", Doc::StockIn, {QStringLiteral("G1"), 3, 3.33, QStringLiteral("个"), 10},
         {QStringLiteral("2|3.3333|6.6666"), QStringLiteral("1|3.3334|3.3334")}},
        {"receipt 1000 x 1.23456", Doc::StockIn, {QStringLiteral("G1"), 1000, 1.23456, QStringLiteral("个"), 1234.6},
         {QStringLiteral("1000|1.2346|1234.6")}},
        {"receipt 2.5 x 0.123456", Doc::StockIn, {QStringLiteral("G1"), 2.5, 0.123456, QStringLiteral("个"), 0.31},
         {QStringLiteral("2.5|0.124|0.31")}},
        {"receipt 0.07 at 1.00", Doc::StockIn, {QStringLiteral("G1"), 0.07, 14.2857, QStringLiteral("个"), 1},
         {QStringLiteral("0.06|14.2857|0.857142"), QStringLiteral("0.01|14.2858|0.142858")}},
        {"receipt at 0", Doc::StockIn, {QStringLiteral("G1"), 4, 0, QStringLiteral("个"), 0}, {QStringLiteral("4|0|0")}},
        {"return from a department 3 x 3.3333", Doc::Back, {QStringLiteral("G1"), 3, 3.3333}, // shows 10.00
         {QStringLiteral("2|3.3333|6.6666"), QStringLiteral("1|3.3334|3.3334")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StockBooks books;
        books.add(c.kind, QStringLiteral("D1"), QStringLiteral("2024-01-02"), QStringLiteral("W1"), {c.line});
        ASSERT_EQ(books.audit(c.kind, QStringLiteral("D1")), QString());
        const QString shown = books.scalar(QStringLiteral("select Amount from %1 where BillNo='D1'")
                                               .arg(c.kind == Doc::StockIn ? QStringLiteral("StockInDtl") : QStringLiteral("StockBackDtl")));
        EXPECT_EQ(books.run(QStringLiteral("select Amount, CostAmt from GoodsInout where pBillNo='D1'")).rows.value(0),
                  (plat::VariantList{plat::Variant(shown.toDouble()), plat::Variant(shown.toDouble())}));
        QStringList layers;
        for (const plat::VariantList &r : books.run(QStringLiteral("select Qty, Price, Amount from GoodsStock order by stkno")).rows)
            layers << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        EXPECT_EQ(layers, c.layers);
        EXPECT_EQ(books.invariantFaults(), QStringList{});
        ASSERT_EQ(books.unaudit(c.kind, QStringLiteral("D1")), QString());
        EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from GoodsStock")), QStringLiteral("0"));
    }
}

// A count's loss leaves the layer its line was counted on worth what the line shows: the
// lost quantity × the layer's price to the four decimals a line's amount holds (a quantity of
// two decimals at a price of four can come to six). What stays in the layer stays worth its
// quantity × its price, as a receipt of its value books it: the part at the layer's price
// under the layer's number, the rest one ten-thousandth apart. A layer lost whole takes its
// further digits with it: the journal's cost of its line holds them, and no other layer
// changes, so another receipt whose goods were not issued can still be unaudited. Undoing the
// count's changes of the layers puts back exactly the layers before it.
TEST(StockAudit, ACountLossLosesWhatItsLineShows)
{
    const QString g = QStringLiteral("G1"), unit = QStringLiteral("个");
    const struct
    {
        const char *name;
        Line receipt;       // into W1, audited first
        QList<double> counted; // per layer (oldest first), its counted quantity
        QStringList journal;   // the count's rows: Qty|Amount|CostAmt
        QStringList layers;    // Qty|Price|Amount afterwards, by number
        std::optional<Line> other; // a later receipt of the goods, nothing of it issued
    } cases[] = {
        {"0.42 of a whole layer 4 @ 3.3334 (1.400028)", {g, 4, 3.3334, unit, 13.3336}, {3.58}, {QStringLiteral("0.42|1.4|1.4")},
         {QStringLiteral("3.3|3.3334|11.00022"), QStringLiteral("0.28|3.3335|0.93338")}},
        {"0.5 of the split layer 2 @ 3.3333 (1.66665)", {g, 3, 3.33, unit, 10}, {1.5, 1}, {QStringLiteral("0.5|1.6667|1.6667")},
         {QStringLiteral("1|3.3333|3.3333"), QStringLiteral("1|3.3334|3.3334"), QStringLiteral("0.5|3.3332|1.6666")}},
        {"0.5 of each split layer", {g, 3, 3.33, unit, 10}, {1.5, 0.5},
         {QStringLiteral("0.5|1.6667|1.6667"), QStringLiteral("0.5|1.6667|1.6667")},
         {QStringLiteral("1|3.3333|3.3333"), QStringLiteral("0.5|3.3334|1.6667"), QStringLiteral("0.5|3.3332|1.6666")}},
        {"the whole split layer 0.68 @ 1.9723 (1.341164), the other left", {g, 5.07, 1.9724, unit, 10}, {0, 4.39},
         {QStringLiteral("0.68|1.3412|1.341164")}, {QStringLiteral("4.39|1.9724|8.658836")}},
        {"the whole layer 0.68 @ 1.9723 beside another receipt's 10 @ 2", {g, 5.07, 1.9724, unit, 10}, {0, 4.39, 10},
         {QStringLiteral("0.68|1.3412|1.341164")}, {QStringLiteral("4.39|1.9724|8.658836"), QStringLiteral("10|2|20")}, Line{g, 10, 2}},
        {"the last of the goods", {g, 0.68, 1.9723, unit, 1.3412}, {0, 0},
         {QStringLiteral("0.32|0.6311|0.631136"), QStringLiteral("0.36|0.7101|0.710064")}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StockBooks books;
        books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-01-02"), QStringLiteral("W1"), {c.receipt});
        ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN1")), QString());
        if (c.other) {
            books.add(Doc::StockIn, QStringLiteral("IN2"), QStringLiteral("2024-01-03"), QStringLiteral("W1"), {*c.other});
            ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN2")), QString());
        }
        const zentor::ResultSet made = books.run(QStringLiteral("select stkno, Qty, Price from GoodsStock order by stkno"));
        ASSERT_EQ(made.rows.size(), c.counted.size());
        QList<CountLine> lines;
        for (int i = 0; i < c.counted.size(); ++i) {
            const plat::VariantList &l = made.rows[i];
            lines << CountLine{g, l[1].toDouble(), c.counted[i], l[2].toDouble(), unit, l[0].toInt64(), l[2].toDouble()};
        }
        books.addCount(QStringLiteral("CK1"), QStringLiteral("2024-01-05"), QStringLiteral("W1"), lines);
        const QString before = books.snapshot();
        ASSERT_EQ(books.audit(Doc::Count, QStringLiteral("CK1")), QString());

        QStringList shown, journal, layers;
        for (const plat::VariantList &r : books.run(QStringLiteral("select -loAmt from StockCheckDtl where BillNo='CK1' and LoQty<0 order by ItemNo")).rows)
            shown << r[0].toString();
        for (const plat::VariantList &r : books.run(QStringLiteral("select Qty, Amount, CostAmt from GoodsInout where pBillNo='CK1' order by recno")).rows)
            journal << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        for (const plat::VariantList &r : books.run(QStringLiteral("select Qty, Price, Amount from GoodsStock order by stkno")).rows)
            layers << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        EXPECT_EQ(journal.join(u" ; ").toStdString(), c.journal.join(u" ; ").toStdString());
        EXPECT_EQ(layers.join(u" ; ").toStdString(), c.layers.join(u" ; ").toStdString());
        for (int i = 0; i < shown.size() && i < journal.size(); ++i)
            EXPECT_EQ(journal[i].section(u'|', 1, 1), shown[i]) << "the line shows the journal's amount";
        EXPECT_EQ(books.invariantFaults(), QStringList{});

        // Undone as an unaudit undoes a document: the layers as they were, under their numbers.
        zentor::stock::StockLedger(books.db(), zentor::stock::CostMethod::OldestFirst).undo(QStringLiteral("StockCheck"), QStringLiteral("CK1"));
        books.run(QStringLiteral("delete from GoodsInout where pBillNo='CK1' update StockCheck set bTrans=0, Transfer=null where BillNo='CK1'"));
        EXPECT_EQ(books.snapshot(), before);
        if (c.other) {
            // Counted again, the receipt the count did not touch is unaudited as it came.
            ASSERT_EQ(books.audit(Doc::Count, QStringLiteral("CK1")), QString());
            EXPECT_EQ(books.unaudit(Doc::StockIn, QStringLiteral("IN2")), QString());
            EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from GoodsStock where Qty=10")), QStringLiteral("0"));
            EXPECT_EQ(books.invariantFaults(), QStringList{});
        }
    }
}

// A count line whose book holds nothing books nothing either way: left uncounted, the audit
// takes it as counted 0. Uncounted lines that hold stock refuse the audit; the refusal names
// the first ten and says how many more there are.
TEST(StockAudit, CountTakesEmptyUncountedLinesAsZeroAndNamesTheFirstUncounted)
{
    StockBooks books;
    books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-01-02"), QStringLiteral("W1"), {{QStringLiteral("G1"), 5, 2}});
    ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN1")), QString());
    QString sql = QStringLiteral("insert into StockCheck(BillNo,FDate,DeptId,bTrans) values('PD1','2024-01-05','W1',0)"
                                 " insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,stkno)"
                                 " select 'PD1',1,'G1',N'个',5,2,10,4,2,-1,-2,stkno from GoodsStock where Goodsid='G1'");
    for (int i = 2; i <= 40; ++i)
        sql += QStringLiteral(" insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt)"
                              " values('PD1',%1,'Z%1',N'个',0,0,0,null,null,null,null)").arg(i);
    books.run(sql);
    ASSERT_EQ(books.audit(Doc::Count, QStringLiteral("PD1")), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select sum(Qty) from GoodsStock where Goodsid='G1'")), QStringLiteral("4"));
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from StockCheckDtl where BillNo='PD1' and FactQty=0 and LoQty=0")),
              QStringLiteral("39"));

    // Twelve lines that hold stock, none counted.
    sql = QStringLiteral("insert into StockCheck(BillNo,FDate,DeptId,bTrans) values('PD2','2024-01-06','W1',0)");
    for (int i = 1; i <= 12; ++i)
        sql += QStringLiteral(" insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt)"
                              " values('PD2',%1,'G1',N'个',1,2,2,null,null,null,null)").arg(i);
    books.run(sql);
    const QString refusal = books.audit(Doc::Count, QStringLiteral("PD2"));
    EXPECT_TRUE(refusal.contains(QStringLiteral("盘点单[PD2]有12项物品没有盘点实盘数量,不能审核: 第1项[G1]"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("第10项[G1] 等,另有2项没有列出"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("第11项"))) << refusal.toStdString();
}
