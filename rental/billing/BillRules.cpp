#include "BillRules.h"

#include "SqlText.h"

#include "platform/core/Rounding.h"

namespace arnolt {

namespace {

QString money(double v)
{
    return QString::number(plat::roundHalfAway(v, 2), 'f', 2);
}

QString like(const QString &value)
{
    return QuotedStr(QLatin1Char('%') + value + QLatin1Char('%'));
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
    return QStringLiteral("exec Proc_ABincmSave %1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11")
        .arg(QuotedStr(c.recno), QuotedStr(c.pabno), QuotedStr(c.pbillno), QuotedStr(c.custno), QuotedStr(c.custname),
             QuotedStr(c.fdate), money(c.amount), QuotedStr(c.payee), QuotedStr(c.itemno))
        .arg(QuotedStr(c.remark), QuotedStr(c.creater));
}

QString balanceText(double balance)
{
    return QString::number(plat::roundHalfAway(balance, 2), 'g', 15);
}

double proposedCollection(double billOpen, double balance)
{
    if (balance < 0 && -balance >= billOpen)
        return 0;
    return billOpen;
}

QString billQueryFragment(const BillQuery &q)
{
    QString w;
    auto contains = [&](const QString &value, const char *column) {
        if (!value.trimmed().isEmpty())
            w += QStringLiteral(" and %1 like %2").arg(QLatin1String(column), like(value));
    };
    auto equals = [&](const QString &value, const char *column) {
        if (!value.trimmed().isEmpty())
            w += QStringLiteral(" and %1=%2").arg(QLatin1String(column), QuotedStr(value));
    };
    contains(q.contract, "pBillno");
    contains(q.customer, "CustName");
    contains(q.project, "prjName");
    contains(q.address, "prjAddr");
    contains(q.linkman, "linkMan");
    contains(q.linktel, "linkTel");
    if (q.useDates && q.from.isValid() && q.to.isValid())
        w += QStringLiteral(" and Fdate>='%1' and Fdate<'%2'")
                 .arg(q.from.toString(QStringLiteral("yyyy-MM-dd")), q.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    equals(q.carno, "carno");
    equals(q.pumps, "pumps");
    equals(q.salesman, "empid");
    if (!q.operatorNo.trimmed().isEmpty()) {
        const QString v = QuotedStr(q.operatorNo);
        w += QStringLiteral(" and (op1=%1 or op2=%1 or op3=%1 or op4=%1 or op5=%1)").arg(v);
    }
    contains(q.concrete, "oCompay");
    contains(q.visa, "visaNo");
    return w;
}

QString collectionQueryFragment(const CollectionQuery &q)
{
    QString w;
    if (q.useDates && q.from.isValid() && q.to.isValid())
        w += QStringLiteral(" and Fdate>='%1' and Fdate <'%2'")
                 .arg(q.from.toString(QStringLiteral("yyyy-MM-dd")), q.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    auto equals = [&](const QString &value, const char *column) {
        if (!value.trimmed().isEmpty())
            w += QStringLiteral(" and %1=%2").arg(QLatin1String(column), QuotedStr(value.trimmed()));
    };
    auto contains = [&](const QString &value, const char *column) {
        if (!value.trimmed().isEmpty())
            w += QStringLiteral(" and %1 like %2").arg(QLatin1String(column), like(value.trimmed()));
    };
    equals(q.contract, "pBillno");
    contains(q.customer, "custname");
    equals(q.visa, "visano");
    equals(q.salesman, "empid");
    equals(q.pumps, "pumps");
    contains(q.concrete, "oCompay");
    if (q.openOnly)
        w += QStringLiteral(" and ovAmt>0 ");
    if (q.customerKind == 0)
        w += QStringLiteral(" and isnull(custno,'')<>'9999'");
    else if (q.customerKind == 1)
        w += QStringLiteral(" and isnull(custno,'')='9999'");
    equals(q.carno, "carno");
    return w;
}

} // namespace arnolt
