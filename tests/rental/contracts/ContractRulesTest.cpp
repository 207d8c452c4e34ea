// The contract statements run on the stand-in server: the finder's fragment matches what was
// typed ("50%", "A_B" and "[x]" find only their own contracts) and takes in the whole last
// day, a customer's list holds only that customer's contracts, the price lines come in the
// order they were added, and deleting a contract takes its price lines with it.
#include "ModuleWindowTest.h"

#include "contracts/ContractRules.h"

#include "ClientDataSet.h"
#include "SqlText.h"

using namespace arnolt;

namespace {

// Runs the ContractRules statements against the server, using four contracts whose numbers and
// customer numbers carry a per-test prefix so that only this test's rows are counted. found()
// limits a listing to that prefix and appends contractFragment's conditions. numbers() reads
// billno from any statement and strips the prefix, so expectations read as 1 to 4. The rows pair
// near twins, 50% beside 50米 and A_B beside AxB, so a wildcard reading of typed text would show up
// as an extra match.
class ContractRulesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        prefix = rowTag(QStringLiteral("CR"));
        struct Row
        {
            const char *no, *custno, *custname, *prjName, *prjAddr, *fdate;
        };
        // Contract 2 is dated 23:30 and contract 3 at midnight, so the date case checks both ends
        // of the range with their times.
        const Row rows[] = {
            {"1", "C1", "50%混凝土公司", "东湖花园", "东湖路1号", "2024-05-01 10:00"},
            {"2", "C1", "50米混凝土公司", "西湖小区", "西湖路[x]号", "2024-05-02 23:30"},
            {"3", "C2", "A_B建设", "A_B大厦", "北京路", "2024-05-03"},
            {"4", "C2", "AxB建设", "AxB大厦", "南京路", "2024-05-04"},
        };
        for (const Row &r : rows)
            exec(QStringLiteral("insert into Contract(billno,custno,custname,prjName,prjAddr,Fdate) values (%1,%2,%3,%4,%5,%6)")
                     .arg(QuotedStr(prefix + QLatin1String(r.no)), QuotedStr(prefix + QLatin1String(r.custno)),
                          QuotedStr(QString::fromUtf8(r.custname)), QuotedStr(QString::fromUtf8(r.prjName)),
                          QuotedStr(QString::fromUtf8(r.prjAddr)), QuotedStr(QLatin1String(r.fdate))));
    }

    // This test's contracts (less the prefix) that a statement lists, in its order.
    QStringList numbers(const QString &sql)
    {
        plat::ClientDataSet ds;
        EXPECT_TRUE(calls->getData(sql, ds)) << sql.toStdString();
        return untagged(column(&ds, QStringLiteral("billno")), prefix);
    }
    QStringList found(const ContractConditions &c)
    {
        // The statement orders by billno, so expectations read 1, 2, 3, 4.
        return numbers(QStringLiteral("select billno from Contract where billno like %1%2 order by billno")
                           .arg(QuotedStr(prefix + QLatin1Char('%')), contractFragment(c)));
    }

    QString prefix;
};

TEST_F(ContractRulesTest, FinderMatchesWhatWasTyped)
{
    struct Case
    {
        const char *what;
        ContractConditions c;
        QStringList want;
    };
    auto cond = [](QString ContractConditions::*field, const char *text) {
        ContractConditions c;
        c.*field = QString::fromUtf8(text);
        return c;
    };
    ContractConditions dates;
    dates.useDates = true;
    dates.from = QDate(2024, 5, 2);
    dates.to = QDate(2024, 5, 3);
    ContractConditions both = cond(&ContractConditions::custName, "混凝土");
    both.prjName = QStringLiteral("西湖");
    // Typed text matches literally. "50%" finds 1 and not the 50米 company, "A_B" finds 3 and not
    // AxB, and "[x]" finds only the address that holds the brackets. The range 5/2 to 5/3 takes 2
    // at 23:30 and 3 on the last day, leaving 1 and 4 out.
    const Case cases[] = {
        {"nothing typed", {}, {"1", "2", "3", "4"}},
        {"percent", cond(&ContractConditions::custName, "50%"), {"1"}},
        {"underscore", cond(&ContractConditions::prjName, "A_B"), {"3"}},
        {"bracket", cond(&ContractConditions::prjAddr, "[x]"), {"2"}},
        {"number part", cond(&ContractConditions::billNo, "3"), {"3"}},
        {"two conditions", both, {"2"}},
        {"last day whole", dates, {"2", "3"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(c.c), c.want) << c.what;
}

TEST_F(ContractRulesTest, ListsLinesAndDeleteFollowTheContract)
{
    EXPECT_EQ(numbers(customerContractsSql(prefix + QStringLiteral("C1"))), (QStringList{"1", "2"}));
    // A customer number holding a quote and a statement is matched as text and finds nothing. The
    // next line still lists all four contracts.
    EXPECT_EQ(numbers(customerContractsSql(QStringLiteral("'; delete from Contract; --"))), QStringList());
    EXPECT_EQ(numbers(contractListSql()), (QStringList{"1", "2", "3", "4"}));

    const QString no = prefix + QStringLiteral("1");
    // The lines are inserted out of name order, 48米 before 37米, so the expectation shows that
    // contractLinesSql keeps insertion order rather than sorting by name.
    for (const char *pumps : {"48米", "37米", "52米"})
        exec(QStringLiteral("insert into ContractDtl(billno,ctname,priceFL) values (%1,%2,30)")
                 .arg(QuotedStr(no), QuotedStr(QString::fromUtf8(pumps))));
    plat::ClientDataSet lines;
    ASSERT_TRUE(calls->getData(contractLinesSql(no), lines));
    EXPECT_EQ(column(&lines, QStringLiteral("ctname")), (QStringList{QStringLiteral("48米"), QStringLiteral("37米"), QStringLiteral("52米")}));

    exec(deleteContractSql(no));
    EXPECT_EQ(numbers(contractListSql()), (QStringList{"2", "3", "4"}));
    // No ContractDtl row is left for the deleted number.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ContractDtl where billno=%1").arg(QuotedStr(no))), QStringLiteral("0"));
}

} // namespace
