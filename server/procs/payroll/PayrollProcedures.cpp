// Procedures of the payroll.
//
//   exec Proc_GenWageTc 'yyyymm', 'abno', flag
//
// Fills the commission sheet wagetc of a month from the confirmed pumping bills of that month:
// one row per bill and operator (op1..op5 hold work numbers; the row names the employee by
// id). The bill's commission volume is its pumped volume, at least the minimum volume of its
// pump type (carType.tcfl); the operators share it equally, each at the type's commission
// price (carType.tcprc). Flag 0 without a bill adds the bills of the month that have no rows
// yet; flag 0 with a bill makes that bill's rows again; flag 1 without a bill makes the whole
// month again. A closed pay month is refused. A refusal changes nothing.
//
//   exec Proc_CloseWageMonth 'yyyymm', closed
//
// Closes (1) or reopens (0) a pay month: sets bDone on every sheet row of the month. A closed
// month's rows are changed by nothing else (the server's write guard); returns the rows set.
#include "procs/Procedures.h"
#include "procs/stock/StockSql.h"

#include "platform/core/Rounding.h"
#include "sql/SqlEngine.h"

#include <QDate>

#include <sqlite3.h>

#include <algorithm>

namespace zentor {

namespace {

using stock::ProcedureScope;
using stock::Statement;

QString argText(const plat::VariantList &args, int i)
{
    return i < args.size() && !args[i].isEmptyOrNull() ? args[i].toString().trimmed() : QString();
}

QDate monthStart(const QString &month)
{
    bool digits = month.size() == 6;
    for (const QChar c : month)
        digits = digits && c.isDigit();
    const QDate d = digits ? QDate(month.left(4).toInt(), month.mid(4, 2).toInt(), 1) : QDate();
    if (!d.isValid())
        throw SqlError(QStringLiteral("提成年月[%1]不对,必须是4位年加2位月份,例如:201301").arg(month));
    return d;
}

struct Bill
{
    QString abno, custno, custname, fdate, carno, pumps, prjName;
    double volume = 0, hours = 0;
    QStringList operators;
};

ResultSet generateCommissions(SqlEngine &e, const plat::VariantList &args)
{
    const QString month = argText(args, 0);
    const QString billNo = argText(args, 1);
    const int flag = args.size() > 2 && !args[2].isEmptyOrNull() ? args[2].toInt() : 0;
    const QDate from = monthStart(month);
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
    const QString toText = from.addMonths(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
    sqlite3 *db = e.db();
    ProcedureScope scope(db);
    {
        // A closed month's commissions are booked in its pay: they stay as they are.
        Statement closed(db, "select 1 from wage where WageYm=?1 and bDone=1 limit 1");
        closed.bind(1, month);
        if (closed.step())
            throw SqlError(QStringLiteral("工资月份[%1]已封帐,不能生成提成;请先在月底封帐中恢复").arg(month));
    }

    if (!billNo.isEmpty()) {
        Statement del(db, "delete from wagetc where wageYm=?1 and pabno=?2");
        del.bind(1, month).bind(2, billNo).run();
    } else if (flag == 1) {
        Statement del(db, "delete from wagetc where wageYm=?1");
        del.bind(1, month).run();
    }

    QList<Bill> bills;
    {
        Statement st(db, "select abno,custno,custname,Fdate,carno,pumps,prjName,bsfl,bstbtim,op1,op2,op3,op4,op5 from abill"
                         " where istat=1 and Fdate>=?1 and Fdate<?2 and (?3='' or abno=?3)"
                         " and abno not in (select pabno from wagetc where wageYm=?4 and pabno is not null)"
                         " order by Fdate, abno");
        st.bind(1, fromText).bind(2, toText).bind(3, billNo).bind(4, month);
        while (st.step()) {
            Bill b{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6), st.real(7), st.real(8), {}};
            for (int c = 9; c <= 13; ++c)
                if (!st.text(c).trimmed().isEmpty())
                    b.operators << st.text(c).trimmed();
            bills << b;
        }
    }
    if (!billNo.isEmpty() && bills.isEmpty())
        throw SqlError(QStringLiteral("单号[%1]不是%2月已确认的泵送单").arg(billNo, month));

    Statement type(db, "select tcfl,tcprc from carType where ctname=?1");
    Statement person(db, "select EmpId,EmpcName from employees where EmpNo=?1");
    Statement ins(db, "insert into wagetc(wageYm,pabno,custno,custname,Fdate,carno,pumps,prjName,empno,empname,fl,xs,"
                      "tcfl,tcprc,tcAmt,remark) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,'')");
    for (const Bill &b : std::as_const(bills)) {
        if (b.operators.isEmpty())
            continue;
        double minimum = 0, price = 0;
        type.bind(1, b.pumps);
        if (type.step()) {
            minimum = type.real(0);
            price = type.real(1);
        }
        type.reset();
        const double share = plat::roundHalfAway(std::max(b.volume, minimum) / b.operators.size(), 2);
        const double amount = plat::roundHalfAway(share * price, 2);
        for (const QString &op : b.operators) {
            QString empid = op, name;
            person.bind(1, op);
            if (person.step()) {
                empid = person.text(0);
                name = person.text(1);
            }
            person.reset();
            ins.bind(1, month).bind(2, b.abno).bind(3, b.custno).bind(4, b.custname).bind(5, b.fdate).bind(6, b.carno);
            ins.bind(7, b.pumps).bind(8, b.prjName).bind(9, empid).bind(10, name).bind(11, b.volume).bind(12, b.hours);
            ins.bind(13, share).bind(14, price).bind(15, amount);
            ins.run();
        }
    }
    scope.release();
    return {};
}

ResultSet closeMonth(SqlEngine &e, const plat::VariantList &args)
{
    const QString month = argText(args, 0);
    const bool closed = args.size() > 1 && !args[1].isEmptyOrNull() && args[1].toInt() != 0;
    sqlite3 *db = e.db();
    ProcedureScope scope(db);
    Statement st(db, "update wage set bDone=?1 where WageYm=?2 and ifnull(bDone,0)<>?1");
    st.bind(1, closed ? 1 : 0).bind(2, month).run();
    ResultSet rs;
    rs.rowsChanged = sqlite3_changes64(db);
    if (rs.rowsChanged == 0) {
        Statement any(db, "select count(*) from wage where WageYm=?1");
        any.bind(1, month);
        if (!any.step() || any.integer(0) == 0)
            throw SqlError(QStringLiteral("工资月份[%1]不存在").arg(month));
        throw SqlError(closed ? QStringLiteral("工资月份[%1]已经封帐").arg(month) : QStringLiteral("工资月份[%1]没有封帐").arg(month));
    }
    scope.release();
    return rs;
}

} // namespace

void registerPayrollProcedures()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_GenWageTc"), generateCommissions);
    SqlEngine::registerProcedure(QStringLiteral("Proc_CloseWageMonth"), closeMonth);
}

} // namespace zentor
