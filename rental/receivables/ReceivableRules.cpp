/*
 * Builds the receivables statements from one ReceivableConditions. receivableFragment turns the
 * conditions into an " and ..." tail that the detail and summary queries share. The account
 * statement uses only the name and customer kind conditions together with from and to, whether or
 * not dates are ticked, and it sums project amounts and income payments per customer.
 */
#include "ReceivableRules.h"

#include "customers/CustomerRules.h"

#include "SqlText.h"
#include "WhereFragment.h"

namespace arnolt {

namespace {
QString customerKindCondition(int kind, const QString &column)
{
    // The column is compared through isnull, so a null customer number is treated as empty text on
    // both branches.
    const QString walkIn = QuotedStr(WalkInCustomer);
    if (kind == 0)
        return QStringLiteral(" and isnull(%1,'')<>%2").arg(column, walkIn);
    if (kind == 1)
        return QStringLiteral(" and isnull(%1,'')=%2").arg(column, walkIn);
    // Any other kind, 2 among them, adds no condition.
    return QString();
}

QString day(const QDate &d)
{
    return QuotedStr(d.toString(QStringLiteral("yyyy-MM-dd")));
}
} // namespace

QString receivableFragment(const ReceivableConditions &c)
{
    keskar::WhereFragment w;
    // The date condition applies only when both ticks are on.
    if (c.useDates)
        w.dateRange(QStringLiteral("Fdate"), c.from, c.to);
    w.equals(QStringLiteral("pBillno"), c.contract)
        .contains(QStringLiteral("custname"), c.custName)
        .equals(QStringLiteral("visano"), c.visaNo)
        .equals(QStringLiteral("empid"), c.salesman)
        .equals(QStringLiteral("pumps"), c.pumps)
        .contains(QStringLiteral("oCompay"), c.concrete);
    QString text = w.text();
    if (c.openOnly)
        text += QStringLiteral(" and ovAmt>0 ");
    text += customerKindCondition(c.custKind, QStringLiteral("custno"));
    // The car condition comes from its own fragment and is appended after the customer kind
    // condition.
    keskar::WhereFragment car;
    car.equals(QStringLiteral("carno"), c.carNo);
    return text + car.text();
}

QString receivableDetailSql(const ReceivableConditions &c)
{
    return QStringLiteral("select * from ABill where istat=1 %1 order by custname,fdate ").arg(receivableFragment(c));
}

QString receivableSummarySql(const ReceivableConditions &c)
{
    return QStringLiteral("select pBillno,custno,custname,sum(bsfl)bsfl,sum(bstb) bstb,sum(yfamt) yfamt,sum(sgamt) sgamt,"
                          "sum(glamt) glamt,sum(amount) amount,sum(inAmt) inAmt,sum(ovAmt) ovAmt,sum(otAmt) otAmt from Abill  "
                          "where istat=1 %1 group by pBillno,custno,custname order by pBillno ")
        .arg(receivableFragment(c));
}

QString accountStatementSql(const ReceivableConditions &c)
{
    const QString d1 = day(c.from);
    // The upper bound is the day after to and is compared with <, so a to of the 31st takes in
    // every time on the 31st.
    const QString d2 = day(c.to.addDays(1));
    // Each column is a correlated subquery on c.custno; isnull turns a customer with no rows into
    // 0, and the ABincm sums count only iFlag=1 rows.
    auto sum = [](const char *table, const char *extra, const QString &range) {
        return QStringLiteral("isnull((select sum(Amt) from %1 where custno=c.custno%2 and %3),0)")
            .arg(QLatin1String(table), QLatin1String(extra), range);
    };
    const QString before = QStringLiteral("Fdate<%1").arg(d1);
    const QString within = QStringLiteral("Fdate>=%1 and Fdate<%2").arg(d1, d2);
    keskar::WhereFragment name;
    name.contains(QStringLiteral("c.custname"), c.custName);
    // An empty name filter still keeps only the customers that have a name.
    const QString nameCond = name.isEmpty() ? QStringLiteral(" and c.custname like '%'") : name.text();
    return QStringLiteral("select c.custno,c.custname,%1 gcAmt,%2 fkAmt,%3 curgcAmt,%4 curfkAmt from customer c "
                          "where 1=1 %5%6 order by c.custno")
        .arg(sum("AbillInfo", "", before), sum("ABincm", " and iFlag=1", before), sum("AbillInfo", "", within),
             sum("ABincm", " and iFlag=1", within), nameCond, customerKindCondition(c.custKind, QStringLiteral("c.custno")));
}

} // namespace arnolt
