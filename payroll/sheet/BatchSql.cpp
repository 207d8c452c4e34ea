/*
 * Builds the single UPDATE statement that BatchEdit runs for one employee's wage row of the open
 * month. customStatement applies one arithmetic operation with a typed number. fetchStatement sets
 * the item to a sum taken from bill, loan, leave or commission rows over a MonthRange. Both first
 * check the column with isItemColumn. A failure returns nullopt and, when error is given, a
 * message, so the caller can stop before executing anything.
 */
#include "BatchSql.h"

#include "WageSql.h"
#include "engine/TaxBrackets.h"

#include "SqlQuote.h"

namespace wage {

namespace {

// Dates go out as quoted yyyy-MM-dd text for the range comparisons.
QString dateText(const QDate &d) { return plat::sqlQuoted(d.toString(QStringLiteral("yyyy-MM-dd"))); }

QString rowCondition(const QString &month, const QString &empid)
{
    // Restricts an update to the one wage row of the given pay month and employee.
    return QStringLiteral(" where  wageym=%1 and empid=%2").arg(plat::sqlQuoted(month), plat::sqlQuoted(empid));
}

// Each operator's share of a bill's figure: the figure divided by the number of operators
// the bill names.
QString operatorShares(const QString &figure, const MonthRange &r)
{
    // Counts the filled operator slots as a decimal, so the share division below is not an integer
    // division.
    const QString count = QStringLiteral("(case when isnull(op1,'')<>'' then 1.0 else 0 end+case when isnull(op2,'')<>'' then 1.0 else 0 end"
                                         "+case when isnull(op3,'')<>'' then 1.0 else 0 end+case when isnull(op4,'')<>'' then 1.0 else 0 end"
                                         "+case when isnull(op5,'')<>'' then 1.0 else 0 end)");
    // Takes bills with istat=1 in the half-open range from r.first up to, but not including,
    // r.next.
    const QString bills = QStringLiteral("select pumps,isnull(%1,0) fig,op1,op2,op3,op4,op5,%2 iQty from Abill where istat=1 and Fdate>=%3 and Fdate<%4")
                              .arg(figure, count, dateText(r.first), dateText(r.next));
    QStringList parts;
    // One branch per operator slot, so a bill with op1 and op3 filled and a figure of 12 yields
    // two rows of share 6. Bills with no operator fail iQty>0 and give no rows.
    for (int i = 1; i <= 5; ++i)
        parts << QStringLiteral("select b.op%1 op,b.pumps,b.fig/b.iQty share from (%2) b where b.iQty>0 and isnull(b.op%1,'')<>''")
                     .arg(i)
                     .arg(bills);
    return parts.join(QStringLiteral(" union all "));
}

} // namespace

std::optional<QString> customStatement(const QString &column, BatchOp op, const QString &value, const QString &month,
                                       const QString &empid, QString *error)
{
    // The column name goes into the statement unquoted, so it is checked against the item columns
    // first.
    if (!isItemColumn(column)) {
        if (error)
            *error = QStringLiteral("工资项目[%1]无效").arg(column);
        return std::nullopt;
    }
    const std::optional<double> v = parseDecimal(value);
    if (!v) {
        if (error)
            *error = QStringLiteral("请输入值");
        return std::nullopt;
    }
    // Zero is refused only for Divide; the other operations accept it.
    if (op == BatchOp::Divide && *v == 0) {
        if (error)
            *error = QStringLiteral("除数不能被零!");
        return std::nullopt;
    }
    const QString n = numberText(*v);
    // An empty item counts as 0: server arithmetic with an empty value would leave it empty.
    const QString current = QStringLiteral("isnull(%1,0)").arg(column);
    QString expr;
    switch (op) {
    // Example: Add with 50 gives set col=isnull(col,0)+50, while Set ignores the current value.
    case BatchOp::Set: expr = n; break;
    case BatchOp::Add: expr = current + QLatin1Char('+') + n; break;
    case BatchOp::Subtract: expr = current + QLatin1Char('-') + n; break;
    case BatchOp::Multiply: expr = current + QLatin1Char('*') + n; break;
    case BatchOp::Divide: expr = current + QLatin1Char('/') + n; break;
    }
    return QStringLiteral("update wage set %1=%2 ").arg(column, expr) + rowCondition(month, empid);
}

std::optional<QString> fetchStatement(Figure figure, const QString &column, const MonthRange &r, const QString &truckType,
                                      const QString &month, const QString &empid, QString *error)
{
    if (!isItemColumn(column)) {
        if (error)
            *error = QStringLiteral("工资项目[%1]无效").arg(column);
        return std::nullopt;
    }
    QString total;
    switch (figure) {
    case Figure::PumpedVolume:
    case Figure::Shifts: {
        // The truck-type filter applies to the share rows, matched against each bill's pumps; an
        // empty type keeps every truck.
        const QString type = truckType.isEmpty() ? QString() : QStringLiteral(" and t.pumps=") + plat::sqlQuoted(truckType);
        // Sums the employee's shares matched on wage.empno, which is not the empid that picks the
        // row.
        total = QStringLiteral("(select sum(t.share) from (%1) t where t.op=wage.empno%2)")
                    .arg(operatorShares(figure == Figure::PumpedVolume ? QStringLiteral("bsfl") : QStringLiteral("bstb"), r), type);
        break;
    }
    case Figure::Loans:
        // Loans are summed over the same half-open date range, matched on the drawer.
        total = QStringLiteral("(select sum(Amt) from ABincm where itemno='201' and drawer=wage.empno and Fdate>=%1 and Fdate<%2)")
                    .arg(dateText(r.first), dateText(r.next));
        break;
    case Figure::LeaveDays: {
        // The days of each leave that fall into the month.
        const QString last = dateText(r.next.addDays(-1));
        const QString first = dateText(r.first);
        total = QStringLiteral("(select sum(datediff(day,case when FDate1>%1 then FDate1 else %1 end,"
                               "case when Fdate2<%2 then Fdate2 else %2 end)+1) from leavelst where empno=wage.empno"
                               " and FDate1<%3 and Fdate2>=%1)")
                    .arg(first, last, dateText(r.next));
        break;
    }
    // Commissions are matched on the yyyyMM text of r.first, not on a date range.
    case Figure::Commissions:
        // Matched on the employee id; without commission rows in the month the item is 0.
        total = QStringLiteral("(select sum(tcAmt) from wagetc where wageYm=%1 and empno=wage.Empid)")
                    .arg(plat::sqlQuoted(r.first.toString(QStringLiteral("yyyyMM"))));
        break;
    }
    // isnull turns a sum over no rows into 0, so an employee with nothing in the month gets 0
    // rather than an empty item.
    return QStringLiteral("update wage set %1=isnull(%2,0) ").arg(column, total) + rowCondition(month, empid);
}

} // namespace wage
