// Month-end closing and the period statistics on the stock books: closing of one month is the
// opening of the next, a trial leaves the closed month, re-opening restores the books, a real
// run is refused while a document of the month (returns from departments too) is unaudited,
// and the period balances agree with the closed months and the journal.
#include "StockBooks.h"

#include <gtest/gtest.h>

using stocktest::Doc;
using stocktest::Line;
using stocktest::StockBooks;

namespace {

// Two warehouses over January to March 2024; everything audited.
class StockMonths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString g1 = QStringLiteral("G1"), g2 = QStringLiteral("G2");
        add(Doc::StockIn, "IN1", "2024-01-02", "W1", {{g1, 10, 10}, {g2, 4, 2.5}});
        add(Doc::StockOut, "OUT1", "2024-01-20", "W1", {{g1, 3, 10}});
        add(Doc::StockIn, "IN2", "2024-02-03", "W1", {{g1, 5, 12}});
        add(Doc::StockIn, "IN3", "2024-02-10", "W2", {{g1, 2, 11}});
        add(Doc::StockOut, "OUT2", "2024-02-11", "W1", {{g1, 9, 10}});
        add(Doc::Back, "BK1", "2024-02-28 17:00", "W1", {{g2, 1, 2.5}});
        add(Doc::Return, "RT1", "2024-03-01 00:00", "W1", {{g2, 2, 2.5}});
    }
    void add(Doc kind, const char *no, const char *date, const char *dept, const QList<Line> &lines)
    {
        books.add(kind, QLatin1String(no), QLatin1String(date), QLatin1String(dept), lines);
        ASSERT_EQ(books.audit(kind, QLatin1String(no)), QString());
    }
    QString foot(const char *month, int mode)
    {
        return books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '%1',%2").arg(QLatin1String(month)).arg(mode));
    }
    // "qcQty/qcAmount in inQty/inAmount out outQty/outAmount = qmQty/qmAmount" of one row.
    QString row(const char *month, const char *dept, const char *goods)
    {
        const zentor::ResultSet rs = books.run(
            QStringLiteral("select QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,QmQty,QmAmount,Price from MonthGoods"
                           " where YearMth='%1' and Deptid='%2' and Goodsid='%3'")
                .arg(QLatin1String(month), QLatin1String(dept), QLatin1String(goods)));
        if (rs.rows.size() != 1)
            return QStringLiteral("%1 rows").arg(rs.rows.size());
        QStringList v;
        for (const plat::Variant &x : rs.rows.first())
            v << QString::number(x.toDouble(), 'f', 4);
        return v.join(u' ');
    }
    StockBooks books;
};

TEST_F(StockMonths, ClosingChainsOpeningToThePreviousClosing)
{
    ASSERT_EQ(foot("202401", 1), QString());
    EXPECT_EQ(row("202401", "W1", "G1"), QStringLiteral("0.0000 0.0000 10.0000 100.0000 3.0000 30.0000 7.0000 70.0000 10.0000"));
    EXPECT_EQ(row("202401", "W1", "G2"), QStringLiteral("0.0000 0.0000 4.0000 10.0000 0.0000 0.0000 4.0000 10.0000 2.5000"));
    ASSERT_EQ(foot("202402", 1), QString());
    // 7 @ 10 open, 5 @ 12 in, 9 out oldest first (7 @ 10 + 2 @ 12 = 94).
    EXPECT_EQ(row("202402", "W1", "G1"), QStringLiteral("7.0000 70.0000 5.0000 60.0000 9.0000 94.0000 3.0000 36.0000 12.0000"));
    EXPECT_EQ(row("202402", "W2", "G1"), QStringLiteral("0.0000 0.0000 2.0000 22.0000 0.0000 0.0000 2.0000 22.0000 11.0000"));
    EXPECT_EQ(row("202402", "W1", "G2"), QStringLiteral("4.0000 10.0000 1.0000 2.5000 0.0000 0.0000 5.0000 12.5000 2.5000"));
    // Every closing of January is the opening of February.
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from MonthGoods a left join MonthGoods b on b.YearMth='202402'"
                                          " and b.Deptid=a.Deptid and b.Goodsid=a.Goodsid and b.Unit=a.Unit"
                                          " where a.YearMth='202401' and (b.MthNo is null or b.QcQty<>a.QmQty or b.QcAmount<>a.QmAmount)")),
              QStringLiteral("0"));
    ASSERT_EQ(foot("202403", 1), QString());
    // The last closing equals the layers.
    EXPECT_EQ(books.scalar(QStringLiteral("select sum(QmAmount) from MonthGoods where YearMth='202403'")),
              books.scalar(QStringLiteral("select sum(Amount) from GoodsStock")));
    EXPECT_EQ(books.scalar(QStringLiteral("select YearMth from sysSetting")), QStringLiteral("202403"));
}

// A month's rows come from what the books held up to its end: a warehouse first stocked in a
// later month has no row in it, whether the month is closed before or after that stock came.
TEST_F(StockMonths, AMonthHasNoRowForStockThatCameLater)
{
    ASSERT_EQ(foot("202401", 1), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from MonthGoods where YearMth='202401' and Deptid='W2'")), QStringLiteral("0"));
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from MonthGoods where YearMth='202401'")), QStringLiteral("2"));
    ASSERT_EQ(foot("202402", 1), QString());
    EXPECT_EQ(row("202402", "W2", "G1"), QStringLiteral("0.0000 0.0000 2.0000 22.0000 0.0000 0.0000 2.0000 22.0000 11.0000"));
}

TEST_F(StockMonths, TrialLeavesTheClosedMonthAndReopenRestores)
{
    ASSERT_EQ(foot("202401", 1), QString());
    const QString closedJanuary = books.snapshot();
    ASSERT_EQ(foot("202402", 0), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select YearMth from sysSetting")), QStringLiteral("202401"));
    EXPECT_EQ(row("202402", "W1", "G1"), QStringLiteral("7.0000 70.0000 5.0000 60.0000 9.0000 94.0000 3.0000 36.0000 12.0000"));
    // The window's list of closed months does not show the trial.
    EXPECT_EQ(books.scalar(QStringLiteral("select Distinct(YearMth) from MonthGoods  where YearMth<=(select YearMth from sysSetting) order by YearMth Desc ")),
              QStringLiteral("202401"));
    // A second trial replaces the first; the real run replaces the trial.
    ASSERT_EQ(foot("202402", 0), QString());
    ASSERT_EQ(foot("202402", 1), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from MonthGoods where YearMth='202402'")), QStringLiteral("3"));
    // Re-open February with the window's statement.
    books.run(QStringLiteral("delete from MonthGoods where YearMth='202402'  update sysSetting set YearMth=(select Max(YearMth) from MonthGoods where YearMth<'202402')"));
    EXPECT_EQ(books.snapshot(), closedJanuary);
    // Documents of February can be unaudited again, those of January not.
    EXPECT_EQ(books.unaudit(Doc::Back, QStringLiteral("BK1")), QString());
    EXPECT_TRUE(books.unaudit(Doc::StockOut, QStringLiteral("OUT1")).contains(QStringLiteral("已月结")));
}

TEST_F(StockMonths, RealRunRefusedWhileADocumentOfTheMonthIsUnaudited)
{
    ASSERT_EQ(foot("202401", 1), QString());
    ASSERT_EQ(foot("202402", 1), QString());
    // A return from a department dated at the first instant of March, unaudited.
    books.add(Doc::Back, QStringLiteral("BK2"), QStringLiteral("2024-03-01 00:00"), QStringLiteral("W1"), {{QStringLiteral("G2"), 1, 2.5}});
    const QString before = books.snapshot();
    const QString err = foot("202403", 1);
    EXPECT_TRUE(err.contains(QStringLiteral("领用退回单号: [BK2]没有审核..."))) << err.toStdString();
    EXPECT_EQ(books.snapshot(), before);
    // A trial still runs; after the audit the real run does.
    EXPECT_EQ(foot("202403", 0), QString());
    ASSERT_EQ(books.audit(Doc::Back, QStringLiteral("BK2")), QString());
    EXPECT_EQ(foot("202403", 1), QString());
}

TEST_F(StockMonths, ClosingDayNeverLetsAnEarlierUnauditedDocumentOfTheMonthSlipPast)
{
    books.run(QStringLiteral("update sysSetting set ChkOutDay=25"));
    ASSERT_EQ(foot("202401", 1), QString());
    // Dated the 10th, before the closing day: still a document of February.
    books.add(Doc::StockIn, QStringLiteral("IN9"), QStringLiteral("2024-02-10"), QStringLiteral("W1"), {{QStringLiteral("G1"), 1, 10}});
    const QString err = foot("202402", 1);
    EXPECT_TRUE(err.contains(QStringLiteral("入库单号: [IN9]没有审核..."))) << err.toStdString();
    EXPECT_EQ(books.scalar(QStringLiteral("select YearMth from sysSetting")), QStringLiteral("202401"));
    // One dated after the closing day of March's window belongs to March.
    ASSERT_EQ(books.audit(Doc::StockIn, QStringLiteral("IN9")), QString());
    books.add(Doc::StockIn, QStringLiteral("IN10"), QStringLiteral("2024-03-25"), QStringLiteral("W1"), {{QStringLiteral("G1"), 1, 10}});
    EXPECT_EQ(foot("202402", 1), QString());
}

TEST(StockMonthEnd, ClosingRunsOnAcrossTheYearsEnd)
{
    StockBooks books;
    books.run(QStringLiteral("update sysSetting set StartDate='2024-11-01', YearMth=null, ChkOutDay=0"));
    books.add(Doc::StockIn, QStringLiteral("IN1"), QStringLiteral("2024-11-05"), QStringLiteral("W1"), {{QStringLiteral("G1"), 4, 10}});
    books.add(Doc::StockOut, QStringLiteral("OUT1"), QStringLiteral("2024-12-31 23:59"), QStringLiteral("W1"), {{QStringLiteral("G1"), 1, 10}});
    books.add(Doc::StockOut, QStringLiteral("OUT2"), QStringLiteral("2025-01-01"), QStringLiteral("W1"), {{QStringLiteral("G1"), 2, 10}});
    for (const char *no : {"IN1", "OUT1"})
        ASSERT_EQ(books.audit(no[0] == 'I' ? Doc::StockIn : Doc::StockOut, QLatin1String(no)), QString());
    ASSERT_EQ(books.audit(Doc::StockOut, QStringLiteral("OUT2")), QString());
    for (const char *month : {"202411", "202412", "202501"})
        ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '%1',1").arg(QLatin1String(month))), QString()) << month;
    EXPECT_EQ(books.scalar(QStringLiteral("select YearMth from sysSetting")), QStringLiteral("202501"));
    const auto month = [&](const char *ym) {
        const zentor::ResultSet rs = books.run(
            QStringLiteral("select QcQty,OutQty,QmQty from MonthGoods where YearMth='%1' and Goodsid='G1'").arg(QLatin1String(ym)));
        return rs.rows.size() == 1 ? QStringLiteral("%1/%2/%3").arg(rs.rows[0][0].toDouble()).arg(rs.rows[0][1].toDouble()).arg(rs.rows[0][2].toDouble())
                                   : QStringLiteral("%1 rows").arg(rs.rows.size());
    };
    EXPECT_EQ(month("202412"), QStringLiteral("4/1/3"));
    EXPECT_EQ(month("202501"), QStringLiteral("3/2/1"));
    EXPECT_TRUE(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202503',1")).contains(QStringLiteral("只能对未结帐年月202502")));
}

TEST_F(StockMonths, OnlyTheNextMonthCloses)
{
    const QString before = books.snapshot();
    EXPECT_TRUE(foot("202402", 1).contains(QStringLiteral("只能对未结帐年月202401做月结")));
    EXPECT_TRUE(foot("2024-1", 0).contains(QStringLiteral("不正确")));
    EXPECT_EQ(books.snapshot(), before);
}

TEST(StockMonthEnd, AMonthWithoutStockStillHasItsRow)
{
    StockBooks books;
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202401',1")), QString());
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202402',1")), QString());
    EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from MonthGoods where YearMth='202401'")), QStringLiteral("1"));
    books.run(QStringLiteral("delete from MonthGoods where YearMth='202402'  update sysSetting set YearMth=(select Max(YearMth) from MonthGoods where YearMth<'202402')"));
    EXPECT_EQ(books.scalar(QStringLiteral("select YearMth from sysSetting")), QStringLiteral("202401"));
}

TEST_F(StockMonths, PeriodBalancesRestOnClosedMonthsAndTheJournal)
{
    const QString stock = QStringLiteral("exec Proc_QueryStock '%1','%2','%3',%4");
    auto balance = [&](const char *from, const char *to, const char *cond, int nonZero) {
        QString quoted = QLatin1String(cond);
        quoted.replace(u'\'', QStringLiteral("''"));
        const zentor::ResultSet rs = books.run(stock.arg(QLatin1String(from), QLatin1String(to), quoted).arg(nonZero));
        QStringList out;
        const int d = 0, g = 2, q = 7, a = 9;
        EXPECT_EQ(rs.columns.value(q).name, QStringLiteral("Qty"));
        EXPECT_EQ(rs.columns.value(a).name, QStringLiteral("Amount"));
        for (const plat::VariantList &r : rs.rows)
            out << QStringLiteral("%1/%2 %3 %4").arg(r[d].toString(), r[g].toString()).arg(r[q].toDouble()).arg(r[a].toDouble());
        return out.join(QStringLiteral(", "));
    };
    const QString open = balance("2024-01-01", "2024-02-15", "1=1 ", 0);
    EXPECT_EQ(open, QStringLiteral("W1/G1 3 36, W1/G2 4 10, W2/G1 2 22"));
    // The same figures when January is closed (opening from its closing rows).
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202401',1")), QString());
    EXPECT_EQ(balance("2024-02-01", "2024-02-15", "1=1 ", 0), open);
    EXPECT_EQ(balance("2024-02-01", "2024-12-31", "1=1  and s.Deptid='W1'", 1), QStringLiteral("W1/G1 3 36, W1/G2 3 7.5"));
    // Only one expression: a statement after it is refused.
    EXPECT_TRUE(books.tryRun(stock.arg(QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), QStringLiteral("1=1) delete from Goods where (1=1")).arg(0))
                    .contains(QStringLiteral("查询条件不正确")));
    EXPECT_TRUE(books.tryRun(stock.arg(QStringLiteral("2024-03-01"), QStringLiteral("2024-02-01"), QString()).arg(0))
                    .contains(QStringLiteral("开始日期大于终止日期")));
}

TEST_F(StockMonths, APeriodStartingInsideAClosedMonthOpensFromThePreviousClosingAndTakesBothBoundDays)
{
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202401',1")), QString());
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202402',1")), QString());
    // From the 11th (OUT2 that day) to the 28th (BK1 at 17:00 that day), February closed.
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_GoodsInoutSum '2024-02-11','2024-02-28',' 1=1 '")), QString());
    QStringList got;
    for (const plat::VariantList &r :
         books.run(QStringLiteral("select Goodsid,QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,QmQty,QmAmount from GoodsInoutSum order by Goodsid")).rows) {
        QStringList v;
        for (const plat::Variant &x : r)
            v << x.toString();
        got << v.join(u' ');
    }
    // G1: January's closing 7 @ 70 plus 5 @ 60 and 2 @ 22 of February before the 11th; out 9 at 94.
    // G2: 4 @ 10 open, the return of the last day in.
    EXPECT_EQ(got, (QStringList{QStringLiteral("G1 14 152 0 0 9 94 5 58"), QStringLiteral("G2 4 10 1 2.5 0 0 5 12.5")}));
    // The balance at the end of the 28th has the return, at the end of the 27th not.
    const auto g2 = [&](const char *to) {
        const zentor::ResultSet rs = books.run(QStringLiteral("exec Proc_QueryStock '2024-02-11','%1',' s.Goodsid=''G2'' ',0").arg(QLatin1String(to)));
        return rs.rows.size() == 1 ? rs.rows[0][7].toDouble() : -1.0;
    };
    EXPECT_EQ(g2("2024-02-28"), 5);
    EXPECT_EQ(g2("2024-02-27"), 4);
}

TEST_F(StockMonths, InOutSummaryPerGoodsOfThePeriod)
{
    ASSERT_EQ(books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '202401',1")), QString());
    ASSERT_EQ(books.tryRun(QStringLiteral("exec Proc_GoodsInoutSum '2024-02-01','2024-02-29',' m.Goodsid=''G1'' '")), QString());
    const zentor::ResultSet rs = books.run(QStringLiteral("select Goodsid,QcQty,QcAmount,InQty,InAmount,OutQty,OutAmount,QmQty,QmAmount,Price from GoodsInoutSum"));
    ASSERT_EQ(rs.rows.size(), 1);
    QStringList v;
    for (const plat::Variant &x : rs.rows.first())
        v << x.toString();
    // W1 and W2 together: 7 @ 10 open, 5 @ 12 + 2 @ 11 in, 9 out at 94.
    EXPECT_EQ(v.join(u' '), QStringLiteral("G1 7 70 7 82 9 94 5 58 11.6"));
}

} // namespace
