// The pumping-bill finders' conditions run on the stand-in server: what a user types matches
// itself ("50%", "A_B" and "[x]" find only their own bills), the date window takes in the
// whole last day, and the operator is looked for in all five operator columns.
#include "ModuleWindowTest.h"

#include "billing/BillRules.h"
#include "receivables/ReceivableRules.h"

using namespace arnolt;

namespace {

// Every test here runs its conditions against the same six bills, inserted fresh under one prefix,
// so a query limited to that prefix sees only them, whatever else the server holds.
class BillRulesTest : public ModuleWindowTest
{
protected:
    // The base fixture's SetUp runs first, because exec and rowTag, which the rest of this body
    // calls, come from it.
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        prefix = rowTag(QStringLiteral("LK"));
        // One bill's differing columns as text; an empty string is inserted as an empty quoted
        // value, not as null.
        struct Row
        {
            const char *no, *custno, *custname, *fdate, *op1, *op3, *visa, *carno;
        };
        // The rows come in pairs that differ only where an unescaped LIKE wildcard would let one
        // match the other: "50%" against "50米" (and "V50%" against "V500"), "A_B" against "AxB",
        // and "[x]" against plain "x". E1 sits in op1 on bill 1 and in op3 on bill 2, and truck C1
        // is on bills 1 and 3.
        const Row rows[] = {
            {"1", "0001", "50%泵送公司", "2024-05-01 10:00", "E1", "", "V50%", "C1"},
            {"2", "0001", "50米泵送公司", "2024-05-02 23:30", "", "E1", "V500", "C2"},
            {"3", "9999", "A_B建设", "2024-05-03", "", "", "", "C1"},
            {"4", "0002", "AxB建设", "2024-05-03", "", "", "", ""},
            {"5", "0002", "[x]工程", "2024-05-04", "", "", "", ""},
            {"6", "0002", "x工程", "2024-05-05", "", "", "", ""},
        };
        // Every bill gets ovAmt 10 and istat 2. Only the listed columns differ.
        for (const Row &r : rows)
            exec(QStringLiteral("insert into abill(abno,custno,custname,Fdate,op1,op3,visaNo,carno,ovAmt,istat) "
                                "values (%1,%2,%3,%4,%5,%6,%7,%8,10,2)")
                     .arg(QuotedStr(prefix + QLatin1String(r.no)), QuotedStr(QString::fromUtf8(r.custno)),
                          QuotedStr(QString::fromUtf8(r.custname)), QuotedStr(QLatin1String(r.fdate)),
                          QuotedStr(QLatin1String(r.op1)), QuotedStr(QLatin1String(r.op3)),
                          QuotedStr(QString::fromUtf8(r.visa)), QuotedStr(QLatin1String(r.carno))));
    }

    // The numbers (less the test's prefix) of this test's bills that the conditions find.
    QStringList found(const QString &conditions)
    {
        // The conditions are pasted straight after the prefix test, so a fragment must bring its
        // own leading connective. An empty fragment leaves only the prefix filter, which is why an
        // empty BillQuery finds all six. Ordering by abno gives the ascending lists the cases
        // expect.
        const QString sql = QStringLiteral("select abno from abill where abno like %1%2 order by abno")
                                .arg(QuotedStr(prefix + QLatin1Char('%')), conditions);
        return untagged(rows(sql), prefix);
    }

    QString prefix;
};

TEST_F(BillRulesTest, BillFinderMatchesWhatWasTyped)
{
    struct Case
    {
        const char *what;
        BillQuery q;
        QStringList want;
    };
    // A query with only the customer text set; every other field keeps its default, so it adds no
    // condition.
    auto customer = [](const char *name) {
        BillQuery q;
        q.customer = QString::fromUtf8(name);
        return q;
    };
    // The window's first day holds bill 2 late in the evening and its last day holds bills 3 and
    // 4, so both ends must be taken in full.
    BillQuery dates;
    dates.useDates = true;
    dates.from = QDate(2024, 5, 2);
    dates.to = QDate(2024, 5, 3);
    BillQuery op;
    // The spaces around the number must be trimmed, or neither op1 on bill 1 nor op3 on bill 2
    // would match.
    op.operatorNo = QStringLiteral(" E1 ");
    BillQuery visa;
    visa.visa = QStringLiteral("V50%");
    BillQuery truck;
    // Two conditions together: C1 alone finds bills 1 and 3, and "_" read literally is only in
    // bill 3's name, so their conjunction leaves bill 3.
    truck.carno = QStringLiteral("C1");
    truck.customer = QStringLiteral("_");
    const Case cases[] = {
        {"percent", customer("50%"), {"1"}},
        {"underscore", customer("A_B"), {"3"}},
        {"bracket", customer("[x]"), {"5"}},
        {"plain text still matches inside", customer("泵送"), {"1", "2"}},
        {"a quote changes nothing", customer("x' or '1'='1"), {}},
        {"the last day counts whole", dates, {"2", "3", "4"}},
        {"operator in any operator column", op, {"1", "2"}},
        {"visa pattern characters", visa, {"1"}},
        {"truck and a typed underscore", truck, {"3"}},
        {"nothing typed: every bill", BillQuery{}, {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(billQueryFragment(c.q)), c.want) << c.what;
}

TEST_F(BillRulesTest, CollectionListMatchesWhatWasTyped)
{
    struct Case
    {
        const char *what;
        ReceivableConditions q;
        QStringList want;
    };
    // custKind defaults to 2, which the first three cases use to filter by name alone.
    auto customer = [](const char *name, int kind = 2) {
        ReceivableConditions q;
        q.custName = QString::fromUtf8(name);
        q.custKind = kind;
        return q;
    };
    // One day as both ends finds bill 2 only, not the bills on the days either side.
    ReceivableConditions dates;
    dates.useDates = true;
    dates.from = dates.to = QDate(2024, 5, 2);
    // "B" is in the names of bills 3 and 4. The kind alone chooses between them: bill 3 belongs to
    // customer 9999 and bill 4 to customer 0002.
    const Case cases[] = {
        {"percent", customer("50%"), {"1"}},
        {"underscore", customer("A_B"), {"3"}},
        {"bracket", customer("[x]"), {"5"}},
        {"walk-in customers only", customer("B", 1), {"3"}},
        {"contract customers only", customer("B", 0), {"4"}},
        {"one whole day", dates, {"2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(receivableFragment(c.q)), c.want) << c.what;
}

// The node needs both its number and its name to match: the name of bill 3 under customer 0002
// finds nothing.
TEST_F(BillRulesTest, CustomerTreeNodeFindsItsOwnBills)
{
    EXPECT_EQ(found(customerBillsFragment(QStringLiteral("0001"), QStringLiteral("50%泵送公司"))), QStringList{"1"});
    EXPECT_EQ(found(customerBillsFragment(QStringLiteral("0002"), QStringLiteral("[x]工程"))), QStringList{"5"});
    EXPECT_EQ(found(customerBillsFragment(QStringLiteral("0002"), QStringLiteral("A_B建设"))), QStringList{});
    EXPECT_EQ(found(customerBillsFragment(QStringLiteral("9999"), QStringLiteral("A_B建设"))), QStringList{"3"});
}

} // namespace
