// The business statistics (income against fuel and repairs per truck and day) and the
// truck upkeep statistics (repairs, maintenance and violations per truck).
#include "ModuleWindowTest.h"
#include "TestReading.h"
#include "GridReading.h"
#include "PaintCheck.h"

#include "rental/CarAnalyse.h"
#include "rental/StatSaleAnalyse.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

using testsupport::rowsOf;

// Every test starts from empty bill, income, fuel, repair, maintenance and violation tables, so
// each count and sum it checks comes only from the rows it inserts itself.
class TruckStatsTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from ABincmAlloc"), // a bill goes with the money taken against it
            QStringLiteral("delete from ABincm"),
            QStringLiteral("delete from abill"),
            QStringLiteral("delete from tbPjaz"),
            QStringLiteral("delete from carRepair"),
            QStringLiteral("delete from carmt"),
            QStringLiteral("delete from carpec"),
        });
    }
};

TEST_F(TruckStatsTest, BusinessStatisticsSetIncomeAgainstFuelAndRepairs)
{
    // Only B1, B2, B4, P1 and the repair should be counted: B3 has istat 2 and P2 has bYH 0, and
    // their amounts 9000 and 999 would show up in any total they leaked into. The repair's Fdate
    // and RDate fall in different months.
    execAll({
        QStringLiteral("insert into abill(abno,Fdate,istat,carno,amount) values('B1','2024-03-05',1,'01',3000)"),
        QStringLiteral("insert into abill(abno,Fdate,istat,carno,amount) values('B2','2024-03-05',1,'01',500)"),
        QStringLiteral("insert into abill(abno,Fdate,istat,carno,amount) values('B3','2024-03-05',2,'01',9000)"),
        QStringLiteral("insert into abill(abno,Fdate,istat,carno,amount) values('B4','2024-04-02',1,'02',2000)"),
        QStringLiteral("insert into tbPjaz(tbno,Fdate,carno,Amount,bYH) values('P1','2024-03-05',N'01',300,1)"),
        QStringLiteral("insert into tbPjaz(tbno,Fdate,carno,Amount,bYH) values('P2','2024-03-05',N'01',999,0)"),
        QStringLiteral("insert into carRepair(carno,Fdate,RDate,Charge) values('01','2024-02-20','2024-03-05',200)"),
    });
    auto *w = open<TFmStatSaleAnalyse>(QStringLiteral("TFmStatSaleAnalyse"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Period.tick1->isChecked());
    EXPECT_TRUE(w->ActExit->isVisible()); // Alt+X leaves it, as every window a menu opens

    // unticked period: every date; income, fuel and repair of one day stay separate rows
    EXPECT_EQ(rowsOf(w->AdsQueryData, {QStringLiteral("itemno"), QStringLiteral("carno"), QStringLiteral("Amount"),
                                       QStringLiteral("FlagDesc"), QStringLiteral("iFlag")}),
              (QStringList{QStringLiteral("1|01|3500|工程款额|1"), QStringLiteral("2|02|2000|工程款额|1"),
                           QStringLiteral("3|01|300|油耗费用|-1"), QStringLiteral("4|01|200|维修费用|-1")}));
    // shownColumn reads iFlag as the grid shows it after painting: 1 as 收入 and -1 as 支出.
    paintChecked(w);
    EXPECT_EQ(testsupport::shownColumn(w->DbgMain, QStringLiteral("iFlag")),
              (QStringList{QStringLiteral("收入"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("支出")}))
        << "标志 in words";
    // The column index is kept for the footer check after the requery below.
    const int amount = w->DbgMain->columnOfField(QStringLiteral("Amount"));
    // Footer row 0 sums income, 3000+500+2000=5500; row 1 sums expense, fuel 300 plus repair 200 =
    // 500; row 2 is their difference, 5000.
    EXPECT_EQ(w->DbgMain->footerText(amount, 0), QStringLiteral("收入=5500.00"));
    EXPECT_EQ(w->DbgMain->footerText(amount, 1), QStringLiteral("支出=500.00"));
    EXPECT_EQ(w->DbgMain->footerText(amount, 2), QStringLiteral("收入-支出=5000.00"));
    EXPECT_EQ(w->DbgMain->footerText(w->DbgMain->columnOfField(QStringLiteral("itemno")), 2), QStringLiteral("合计:4笔"));

    // the repair counts by its repair day, the rest by their day; the truck narrows all
    w->Period.tick1->setChecked(true);
    w->Period.tick2->setChecked(true);
    // With the period set to March, B4 drops out on its date as well as its truck 02. The repair
    // stays in because its RDate lies in range while its Fdate does not.
    w->Period.date1->setDate(QDate(2024, 3, 1));
    w->Period.date2->setDate(QDate(2024, 3, 31));
    w->edCarno->setText(QStringLiteral("01"));
    // The checks below read the dataset after the query action has run on the new conditions.
    w->ActQueryData->trigger();
    EXPECT_EQ(rowsOf(w->AdsQueryData, {QStringLiteral("FlagDesc"), QStringLiteral("Amount")}),
              (QStringList{QStringLiteral("工程款额|3500"), QStringLiteral("油耗费用|300"), QStringLiteral("维修费用|200")}));
    // 3500 income less 300 fuel and 200 repair gives 3000.
    EXPECT_EQ(w->DbgMain->footerText(amount, 2), QStringLiteral("收入-支出=3000.00"));
}

// The report is per day: a truck's bills (and fuel) of one day at different times of day add
// up to one row of that day, as the grid paints it.
TEST_F(TruckStatsTest, BusinessStatisticsGiveATrucksDayOneRowWhateverTheTimeOfDay)
{
    execAll({
        QStringLiteral("insert into abill(abno,Fdate,istat,carno,amount) values('B1','2024-03-05 08:15',1,'01',3000)"),
        QStringLiteral("insert into abill(abno,Fdate,istat,carno,amount) values('B2','2024-03-05 14:40',1,'01',500.5)"),
        QStringLiteral("insert into abill(abno,Fdate,istat,carno,amount) values('B3','2024-03-06 09:00',1,'01',100)"),
        QStringLiteral("insert into tbPjaz(tbno,Fdate,carno,Amount,bYH) values('P1','2024-03-05 07:30',N'01',300,1)"),
        QStringLiteral("insert into tbPjaz(tbno,Fdate,carno,Amount,bYH) values('P2','2024-03-05 17:10',N'01',20,1)"),
    });
    auto *w = open<TFmStatSaleAnalyse>(QStringLiteral("TFmStatSaleAnalyse"));
    ASSERT_NE(w, nullptr);
    paintChecked(w);
    QStringList painted;
    // Each cell is read through the grid's data model, so the text is as painted: the day without
    // its time and the amount with two decimals, e.g. 3000+500.5 shown as 3500.50.
    for (int row = 0; row < w->DbgMain->dataModel()->rowCount(); ++row) {
        QStringList cells;
        for (const char *field : {"itemno", "Fdate", "carno", "Amount", "FlagDesc"})
            cells << w->DbgMain->dataModel()->cellText(row, w->DbgMain->columnOfField(QLatin1String(field)));
        painted << cells.join(QLatin1Char('|'));
    }
    // B1 and B2 fall on one day and merge. B3 on the next day has its own row. The two fuel
    // entries of the first day sum to 300+20=320 and come after the income rows.
    EXPECT_EQ(painted.join(QLatin1Char('\n')).toStdString(),
              "1|2024-03-05|01|3500.50|工程款额\n2|2024-03-06|01|100.00|工程款额\n3|2024-03-05|01|320.00|油耗费用");
    // Five inserted rows collapse to three report rows.
    EXPECT_EQ(w->DbgMain->footerText(w->DbgMain->columnOfField(QStringLiteral("itemno")), 2).toStdString(), "合计:3笔");
}

TEST_F(TruckStatsTest, UpkeepStatisticsCountPerTruckWithoutMixingSimilarNumbers)
{
    // carmt's 'a12' is written in lower case yet is expected in A12's row, while A1 keeps its own
    // row though its number is a prefix of A12. A9's two violations lie a year apart.
    execAll({
        QStringLiteral("insert into carRepair(carno,Fdate,Charge) values('A12','2024-03-01',100)"),
        QStringLiteral("insert into carRepair(carno,Fdate,Charge) values('A12','2024-03-02',50.5)"),
        QStringLiteral("insert into carmt(carno,Fdate) values('a12','2024-03-03')"),
        QStringLiteral("insert into carmt(carno,Fdate) values('A1','2024-03-03')"),
        QStringLiteral("insert into carpec(carno,Fdate) values('A9','2024-03-04')"),
        QStringLiteral("insert into carpec(carno,Fdate) values('A9','2023-03-04')"),
    });
    auto *w = open<TFmCarAnalyse>(QStringLiteral("TFmCarAnalyse"));
    ASSERT_NE(w, nullptr);
    const QStringList cols{QStringLiteral("itemno"), QStringLiteral("carno"), QStringLiteral("itims1"),
                           QStringLiteral("Amount"), QStringLiteral("itims2"), QStringLiteral("iTims3")};
    // A12 has two repairs, 100+50.5=150.5, and one maintenance; A1 has one maintenance; A9 has two
    // violations. A count a truck has none of comes out empty, not 0.
    EXPECT_EQ(rowsOf(w->AdsQueryData, cols),
              (QStringList{QStringLiteral("1|A12|2|150.5|1|"), QStringLiteral("2|A1|||1|"),
                           QStringLiteral("3|A9||||2")}));
    EXPECT_EQ(w->AdsQueryData->fieldByName(QStringLiteral("iTims3")).displayLabel(), QStringLiteral("违章次数"));
    // The first footer under carno counts trucks, one per row: 3.
    EXPECT_EQ(w->DbgMain->footerValue(w->DbgMain->columnOfField(QStringLiteral("carno")), 0), 3);

    w->Period.tick1->setChecked(true);
    w->Period.tick2->setChecked(true);
    w->Period.date1->setDate(QDate(2024, 3, 1));
    w->Period.date2->setDate(QDate(2024, 3, 31));
    // The March range drops A9's violation of the year before, leaving 1. A12 and A1 keep their
    // rows with no violations.
    w->ActQueryData->trigger();
    EXPECT_EQ(rowsOf(w->AdsQueryData, {QStringLiteral("carno"), QStringLiteral("iTims3")}),
              (QStringList{QStringLiteral("A12|"), QStringLiteral("A1|"), QStringLiteral("A9|1")}));
}

} // namespace
