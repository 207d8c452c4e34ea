// The receivables statements on the stand-in server: the account statement splits project
// amounts and payments into those before the period and those inside it (the whole last
// day inside, later ones in neither, only real payments counted), and the bill conditions
// keep open bills, the customer kind and typed names as they say.
#include "ModuleWindowTest.h"

#include "receivables/ReceivableRules.h"

#include "ClientDataSet.h"
#include "SqlText.h"

using namespace arnolt;

namespace {

class ReceivableRulesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Each test tags its rows, so the statement and the bill queries see only what this test
        // inserted, not rows left by other tests.
        tag = rowTag(QStringLiteral("RV"));
    }
    QString tag;
};

TEST_F(ReceivableRulesTest, AccountStatementSplitsBeforeAndWithinThePeriod)
{
    const QString cust = tag + QStringLiteral("C");
    exec(QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values (%1,%2,0,0,0)")
             .arg(QuotedStr(cust), QuotedStr(tag + QStringLiteral("对帐客户"))));
    // Against the period 2024-05-01..05-31: 100 falls before it (gcAmt); 200 and the 23:30 entry
    // of 400 fall inside it (curgcAmt = 600); 800 in June counts nowhere.
    const std::pair<const char *, int> projects[] = {
        {"2024-04-30 23:00", 100}, // before
        {"2024-05-01", 200},       // first day
        {"2024-05-31 23:30", 400}, // last day, late
        {"2024-06-01", 800},       // after: in neither
    };
    for (const auto &[when, amt] : projects)
        exec(QStringLiteral("insert into AbillInfo(custno,custname,Fdate,Amt) values (%1,'x',%2,%3)")
                 .arg(QuotedStr(cust), QuotedStr(QLatin1String(when)))
                 .arg(amt));
    struct Pay
    {
        const char *no, *when;
        int flag, amt;
    };
    // Payment 1 (10) is before the period (fkAmt); payment 2 (20, on the last evening) is inside
    // it (curfkAmt); payment 3 has iFlag 0 and is not counted; payment 4 (80) is after the period.
    const Pay pays[] = {
        {"1", "2024-04-15", 1, 10}, {"2", "2024-05-31 22:00", 1, 20}, {"3", "2024-05-10", 0, 40}, {"4", "2024-06-02", 1, 80},
    };
    for (const Pay &p : pays)
        exec(QStringLiteral("insert into ABincm(recno,custno,custname,Fdate,iFlag,Amt) values (%1,%2,'x',%3,%4,%5)")
                 .arg(QuotedStr(tag + QLatin1String(p.no)), QuotedStr(cust), QuotedStr(QLatin1String(p.when)))
                 .arg(p.flag)
                 .arg(p.amt));

    ReceivableConditions c;
    c.from = QDate(2024, 5, 1);
    c.to = QDate(2024, 5, 31);
    // The inserted customer's name starts with the tag, so this condition keeps the statement to
    // that one customer.
    c.custName = tag;
    plat::ClientDataSet ds;
    ASSERT_TRUE(calls->getData(accountStatementSql(c), ds));
    EXPECT_EQ(testsupport::rowsOf(&ds, {QStringLiteral("custno"), QStringLiteral("gcAmt"), QStringLiteral("fkAmt"),
                                        QStringLiteral("curgcAmt"), QStringLiteral("curfkAmt")}),
              QStringList{cust + QStringLiteral("|100|10|600|20")});
}

TEST_F(ReceivableRulesTest, BillConditionsKeepOpenBillsCustomerKindAndTypedNames)
{
    struct Row
    {
        const char *no, *custno, *custname;
        int open;
    };
    // Open amounts are 100, 100, 50 and 0, so bill 4 counts as settled. Customer 9999 is the
    // walk-in customer. The names hold % and _, to check that a typed name matches those
    // characters literally and not as wildcards.
    const Row rows_[] = {
        {"1", "0001", "50%建设", 100}, {"2", "0001", "50米建设", 100}, {"3", "9999", "散户A_B", 50}, {"4", "0002", "AxB工地", 0},
    };
    for (const Row &r : rows_)
        exec(QStringLiteral("insert into abill(abno,custno,custname,Fdate,ovAmt,istat) values (%1,%2,%3,'2024-05-02',%4,1)")
                 .arg(QuotedStr(tag + QLatin1String(r.no)), QuotedStr(QLatin1String(r.custno)),
                      QuotedStr(QString::fromUtf8(r.custname)))
                 .arg(r.open));
    // The bill-condition fragment is appended to a query narrowed to this test's tagged bills. The
    // tag is then stripped, so results compare as "1".."4".
    auto found = [&](const ReceivableConditions &c) {
        return untagged(rows(QStringLiteral("select abno from abill where abno like %1%2 order by abno")
                                 .arg(QuotedStr(tag + QLatin1Char('%')), receivableFragment(c))),
                        tag);
    };
    struct Case
    {
        const char *what;
        int kind;
        bool openOnly;
        const char *name;
        QStringList want;
    };
    // Kind 2 keeps both customer kinds, 0 keeps contract customers and 1 keeps walk-ins. "50%"
    // must not match "50米建设", and "A_B" must not match "AxB工地".
    const Case cases[] = {
        {"all open", 2, true, "", {"1", "2", "3"}},
        {"settled too", 2, false, "", {"1", "2", "3", "4"}},
        {"contract customers", 0, false, "", {"1", "2", "4"}},
        {"walk-in customers", 1, false, "", {"3"}},
        {"name 50%", 2, false, "50%", {"1"}},
        {"name A_B", 2, false, "A_B", {"3"}},
    };
    for (const Case &k : cases) {
        ReceivableConditions c;
        c.custKind = k.kind;
        c.openOnly = k.openOnly;
        c.custName = QString::fromUtf8(k.name);
        EXPECT_EQ(found(c), k.want) << k.what;
    }
}

} // namespace
