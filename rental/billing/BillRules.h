// BillRules: the decisions of the pumping-bill windows that need no widget — which money
// actions a bill's state allows, the status texts, the server calls of the money steps and the
// query fragments of the bill finder.
#pragma once

#include <QDate>
#include <QString>

namespace arnolt {

// abill.istat
enum BillState { Reservation = 0, Confirmed = 1, Unconfirmed = 2 };

inline bool canConfirm(int istat) { return istat == Reservation || istat == Unconfirmed; }
inline bool canReverse(int istat) { return istat == Confirmed; }

// "预约状态", "已确认", "未确认" (the list's status column); "" for anything else.
QString stateText(int istat);

// The one server call of each money step (each one transaction on the server).
QString confirmCall(const QString &abno, const QString &userId);
QString reverseCall(const QString &abno);
struct Collection
{
    QString recno, pabno, pbillno, custno, custname;
    QString fdate; // "yyyy-MM-dd HH:mm:ss"
    double amount = 0;
    QString payee, itemno, remark, creater;
};
QString collectCall(const Collection &c);

// The customer's balance reading as the header shows it ("-300", "1250.5").
QString balanceText(double balance);

// The amount a new collection proposes: the bill's open amount, or 0 when the customer's
// credit (a negative balance) already covers it.
double proposedCollection(double billOpen, double balance);

// The bills of the customer chosen in a customer tree: " and custno=... and custname like
// '%name%'" (the name's pattern characters match themselves).
QString customerBillsFragment(const QString &custNo, const QString &custName);

// The bill finder's conditions, in the order they are appended; empty texts add nothing.
struct BillQuery
{
    QString contract, customer, project, address, linkman, linktel;
    bool useDates = false;
    QDate from, to;
    QString carno, pumps, salesman, operatorNo, concrete, visa;
};
// " and ..." conditions for "select * from abill where 1=1 %s order by abno".
QString billQueryFragment(const BillQuery &q);

// The contract-collection list's conditions (values trimmed; empty ones add nothing).

} // namespace arnolt
