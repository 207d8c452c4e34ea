// The pumping statistics' conditions on the stand-in server: each field narrows the
// bills as its kind says (the customer is looked for inside the name with typed "50%",
// "A_B" and "[x]" matching themselves, the others are exact), the period takes in the whole
// last day, and the column prefix reaches every condition.
#include "ModuleWindowTest.h"

#include "rental/PumpingQueries.h"

#include "SqlText.h"

using namespace dravik;

namespace {

class PumpingQueriesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        tag = rowTag(QStringLiteral("PQ"));
        struct Row
        {
            const char *no, *fdate, *contract, *custname, *salesman, *pumps, *carno;
        };
        const Row rows[] = {
            {"1", "2024-03-01 08:00", "HT1", "50%建设", "S01", "37米", "01"},
            {"2", "2024-03-02 23:59", "HT1", "50米建设", "S02", "46米", "02"},
            {"3", "2024-03-03", "HT2", "A_B工程", "S01", "37米", "02"},
            {"4", "2024-03-04", "HT2", "AxB工程", "S01", "46米", "01"},
            {"5", "2024-03-05", "HT3", "[x]混凝土", "S02", "37米", "01"},
        };
        for (const Row &r : rows)
            exec(QStringLiteral("insert into abill(abno,Fdate,pBillno,custname,Empid,pumps,carno,istat) "
                                "values (%1,%2,%3,%4,%5,%6,%7,1)")
                     .arg(QuotedStr(tag + QLatin1String(r.no)), QuotedStr(QLatin1String(r.fdate)),
                          QuotedStr(tag + QLatin1String(r.contract)), QuotedStr(QString::fromUtf8(r.custname)),
                          QuotedStr(QLatin1String(r.salesman)), QuotedStr(QString::fromUtf8(r.pumps)),
                          QuotedStr(QLatin1String(r.carno))));
    }

    // This test's bills (less the tag) the conditions keep, read through alias "a.".
    QStringList found(const PumpingFilter &f)
    {
        return untagged(rows(QStringLiteral("select a.abno from abill a where a.abno like %1%2 order by a.abno")
                                 .arg(QuotedStr(tag + QLatin1Char('%')), pumpingConditions(f, QStringLiteral("a.")))),
                        tag);
    }

    QString tag;
};

TEST_F(PumpingQueriesTest, EachConditionNarrowsAsItsKindSays)
{
    struct Case
    {
        const char *what;
        PumpingFilter f;
        QStringList want;
    };
    auto with = [](QString PumpingFilter::*field, const QString &text) {
        PumpingFilter f;
        f.*field = text;
        return f;
    };
    PumpingFilter period;
    period.usePeriod = true;
    period.from = QDate(2024, 3, 2);
    period.to = QDate(2024, 3, 3);
    PumpingFilter two = with(&PumpingFilter::pumps, QStringLiteral("37米"));
    two.carno = QStringLiteral("01");
    const Case cases[] = {
        {"nothing chosen", {}, {"1", "2", "3", "4", "5"}},
        {"customer 50%", with(&PumpingFilter::customer, QStringLiteral("50%")), {"1"}},
        {"customer A_B", with(&PumpingFilter::customer, QStringLiteral("A_B")), {"3"}},
        {"customer [x]", with(&PumpingFilter::customer, QStringLiteral("[x]")), {"5"}},
        {"contract exact", with(&PumpingFilter::contract, tag + QStringLiteral("HT2")), {"3", "4"}},
        {"contract part", with(&PumpingFilter::contract, QStringLiteral("HT2")), {}},
        {"salesman", with(&PumpingFilter::salesman, QStringLiteral("S02")), {"2", "5"}},
        {"pumps and truck", two, {"1", "5"}},
        {"period to the end of the last day", period, {"2", "3"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(c.f), c.want) << c.what;
}

} // namespace
