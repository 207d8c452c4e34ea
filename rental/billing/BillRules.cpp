/*
 * Turns pumping-bill decisions into text: the state captions and the exec strings of the confirm,
 * reverse and collection procedures, with their text arguments quoted. It also gives the balance
 * reading, the proposed collection amount, and the where-fragments of the customer and finder
 * queries built through keskar::WhereFragment.
 */
#include "BillRules.h"

#include "SqlText.h"
#include "WhereFragment.h"

#include "platform/core/Rounding.h"

namespace arnolt {

namespace {

QString money(double v)
{
    // Fixed two decimals after rounding half away from zero, so 1250.5 gives "1250.50"; the amount
    // is the only unquoted argument of the collection call.
    return QString::number(plat::roundHalfAway(v, 2), 'f', 2);
}

} // namespace

QString stateText(int istat)
{
    switch (istat) {
    case Reservation: return QStringLiteral("预约状态");
    case Confirmed: return QStringLiteral("已确认");
    case Unconfirmed: return QStringLiteral("未确认");
    default: return QString();
    }
}

QString confirmCall(const QString &abno, const QString &userId)
{
    return QStringLiteral("exec Proc_ABillConfirm %1,%2").arg(QuotedStr(abno), QuotedStr(userId));
}

QString reverseCall(const QString &abno)
{
    return QStringLiteral("exec Proc_ABillUnConfirm %1").arg(QuotedStr(abno));
}

QString collectCall(const Collection &c)
{
    // The first arg call fills %1 to %9 and the second fills the remaining %10 and %11 with remark
    // and creater, so the argument order must match the procedure's parameter order.
    return QStringLiteral("exec Proc_ABincmSave %1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11")
        .arg(QuotedStr(c.recno), QuotedStr(c.pabno), QuotedStr(c.pbillno), QuotedStr(c.custno), QuotedStr(c.custname),
             QuotedStr(c.fdate), money(c.amount), QuotedStr(c.payee), QuotedStr(c.itemno))
        .arg(QuotedStr(c.remark), QuotedStr(c.creater));
}

QString balanceText(double balance)
{
    // 'g' with 15 digits drops trailing zeros, so -300 reads "-300" and 1250.5 reads "1250.5".
    return QString::number(plat::roundHalfAway(balance, 2), 'g', 15);
}

double proposedCollection(double billOpen, double balance)
{
    // The credit either covers the whole open amount or is ignored. With open 500, a balance of
    // -600 gives 0, while -300 still gives 500 and is not reduced to 200; a balance of zero or
    // above gives the open amount.
    if (balance < 0 && -balance >= billOpen)
        return 0;
    return billOpen;
}

QString customerBillsFragment(const QString &custNo, const QString &custName)
{
    keskar::WhereFragment w;
    w.equals(QStringLiteral("custno"), custNo).contains(QStringLiteral("custname"), custName);
    return w.text();
}

QString billQueryFragment(const BillQuery &q)
{
    keskar::WhereFragment w;
    w.contains(QStringLiteral("pBillno"), q.contract)
        .contains(QStringLiteral("CustName"), q.customer)
        .contains(QStringLiteral("prjName"), q.project)
        .contains(QStringLiteral("prjAddr"), q.address)
        .contains(QStringLiteral("linkMan"), q.linkman)
        .contains(QStringLiteral("linkTel"), q.linktel);
    // A date range is added only when the caller asks for it and both dates are valid; otherwise
    // no date condition is added.
    if (q.useDates && q.from.isValid() && q.to.isValid())
        w.dateRange(QStringLiteral("Fdate"), q.from, q.to);
    w.equals(QStringLiteral("carno"), q.carno)
        .equals(QStringLiteral("pumps"), q.pumps)
        .equals(QStringLiteral("empid"), q.salesman)
        .equalsAny({QStringLiteral("op1"), QStringLiteral("op2"), QStringLiteral("op3"), QStringLiteral("op4"),
                    QStringLiteral("op5")},
                   q.operatorNo)
        .contains(QStringLiteral("oCompay"), q.concrete)
        .contains(QStringLiteral("visaNo"), q.visa);
    return w.text();
}

} // namespace arnolt
