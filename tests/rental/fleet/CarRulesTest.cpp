// The truck file's statements on the stand-in server: every table a delete or renumber
// names has the truck number column, a renumber moves the truck's rows in each following
// table and no other truck's, and an insurance or inspection entry is saved and copied
// into the truck row in one batch (compulsory and commercial insurance in their own
// columns).
#include "ModuleWindowTest.h"

#include "fleet/CarRules.h"

#include "SqlText.h"

using namespace arnolt;

namespace {

class CarRulesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        no = rowTag(QStringLiteral("R")); // truck numbers are five characters at most
        exec(QStringLiteral("insert into car(carno,pumps) values (%1,'37米')").arg(QuotedStr(no)));
        carId = scalar(QStringLiteral("select carid from car where carno=%1").arg(QuotedStr(no))).toInt();
        ASSERT_GT(carId, 0);
    }
    QString count(const QString &table, const QString &carNo) { return scalar(truckReferenceCountSql(table, carNo)); }

    QString no;
    int carId = 0;
};

TEST_F(CarRulesTest, RenumberMovesTheTrucksRowsInEveryFollowingTable)
{
    for (const TruckReference &r : truckDeleteReferences()) {
        EXPECT_EQ(count(r.table, no), QStringLiteral("0")) << r.table.toStdString(); // the column exists
        EXPECT_TRUE(r.refusal.contains(r.table)) << r.refusal.toStdString();
    }
    EXPECT_EQ(count(truckRenumberRefusal().table, no), QStringLiteral("0"));

    const QString other = no + QStringLiteral("X"), renumbered = no + QStringLiteral("N");
    for (const QString &carNo : {no, other}) {
        exec(QStringLiteral("insert into carRepair(carno,Fdate) values (%1,'2024-05-01')").arg(QuotedStr(carNo)));
        exec(QStringLiteral("insert into tbPjaz(tbno,carno,Fdate) values (%1,%2,'2024-05-01')")
                 .arg(QuotedStr(carNo + QStringLiteral("P")), QuotedStr(carNo)));
    }
    InspectionEntry check;
    check.carId = carId;
    check.carNo = no;
    exec(inspectionSql(check));

    exec(truckRenumberSql(no, renumbered)); // every statement runs: each table has carno
    for (const char *table : {"carRepair", "tbPjaz", "bxlst"}) {
        EXPECT_EQ(count(QLatin1String(table), no), QStringLiteral("0")) << table;
        EXPECT_EQ(count(QLatin1String(table), renumbered), QStringLiteral("1")) << table;
    }
    EXPECT_EQ(count(QStringLiteral("carRepair"), other), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("tbPjaz"), other), QStringLiteral("1"));
}

TEST_F(CarRulesTest, InsuranceAndInspectionAreSavedAndCopiedIntoTheTruck)
{
    InsuranceEntry compulsory;
    compulsory.kind = 0;
    compulsory.carId = carId;
    compulsory.carNo = no;
    compulsory.premium = 950.5;
    compulsory.insurer = QStringLiteral("平安'保险");
    compulsory.bought = QDate(2024, 4, 1);
    InsuranceEntry commercial = compulsory;
    commercial.kind = 1;
    commercial.premium = 4200;
    commercial.insurer = QStringLiteral("人保");
    commercial.bought = QDate(2024, 4, 2);
    InspectionEntry check;
    check.carId = carId;
    check.carNo = no;
    check.annualFee = 300;
    check.vesselTax = 120.25;
    check.inspected = QDate(2024, 6, 30);
    for (const QString &sql : {insuranceSql(compulsory), insuranceSql(commercial), inspectionSql(check)})
        exec(sql);

    EXPECT_EQ(rows(QStringLiteral("select iFlag,Amt,insAgent,nfAmt,ccfAmt from bxlst where carno=%1 order by iFlag")
                       .arg(QuotedStr(no))),
              (QStringList{QStringLiteral("0|950.5|平安'保险|0|0"), QStringLiteral("1|4200|人保|0|0"),
                           QStringLiteral("2|0||300|120.25")}));
    EXPECT_EQ(rows(QStringLiteral("select bjx,jxAmt,insAgent1,convert(varchar(10),jxFdate,120),bsx,sxAmt,insAgent2,"
                                  "convert(varchar(10),sxFdate,120),nfAmt,ccfAmt,convert(varchar(10),nckDate,120) "
                                  "from car where carid=%1")
                       .arg(carId)),
              QStringList{QStringLiteral("True|950.5|平安'保险|2024-04-01|True|4200|人保|2024-04-02|300|120.25|2024-06-30")});
}

} // namespace
