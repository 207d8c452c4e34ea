/*
 * Builds the SQL text for the four pumping pages from one PumpingFilter, always over confirmed
 * bills (istat=1) narrowed by pumpingConditions. The two operator statements first run
 * operatorShares, which fills the temp tables #PumpBills and #PumpShare, and then group
 * #PumpShare. The salesman and truck statements group abill directly. shiftColumns gives every
 * page the same volume, shift, converted-volume and total columns.
 */
#include "PumpingQueries.h"

#include "SqlQuote.h"
#include "WhereFragment.h"

namespace dravik {

// prefix lets the same conditions name the columns of an aliased bill table; every statement here
// calls it without one.
QString pumpingConditions(const PumpingFilter &f, const QString &prefix)
{
    keskar::WhereFragment w;
    if (f.usePeriod)
        w.dateRange(prefix + QStringLiteral("Fdate"), f.from, f.to);
    w.equals(prefix + QStringLiteral("pBillno"), f.contract)
        .contains(prefix + QStringLiteral("custname"), f.customer)
        .equals(prefix + QStringLiteral("empid"), f.salesman)
        .equals(prefix + QStringLiteral("pumps"), f.pumps)
        .equals(prefix + QStringLiteral("carno"), f.carno);
    return w.text();
}

namespace {

// The confirmed bills' operator shares, one row per bill and named operator, in the
// connection's own #PumpShare (dropped first). A bill's volume and shifts are split
// equally among its non-empty operator fields; a bill without operators adds nothing.
QString operatorShares(const PumpingFilter &f)
{
    QString named;
    QString shares;
    // For each of op1 to op5, named adds a case expression that scores 1 for a non-empty field,
    // and their sum becomes iQty. shares unions one select per field, dividing the bill's volume
    // and shifts by iQty. Example: a bill with op1 and op3 set, 30 m³ and 1 shift, has iQty 2 and
    // yields two rows of 15 and 0.5.
    for (int i = 1; i <= 5; ++i) {
        const QString op = QStringLiteral("op%1").arg(i);
        named += (i > 1 ? QStringLiteral("+") : QString())
                 + QStringLiteral("(case when isnull(%1,'')<>'' then 1 else 0 end)").arg(op);
        shares += (i > 1 ? QStringLiteral(" union all ") : QString())
                  + QStringLiteral("select pumps,%1 op,bsfl/iQty bsfl,bstb/iQty bstb from #PumpBills "
                                   "where iQty>0 and isnull(%1,'')<>''")
                        .arg(op);
    }
    // Both temp tables are dropped before select into recreates them, so a second query on the
    // same connection can run. The float casts make the division by the integer iQty a
    // floating-point one.
    return QStringLiteral(
               "if object_id('tempdb..#PumpBills') is not null drop table #PumpBills\n"
               "if object_id('tempdb..#PumpShare') is not null drop table #PumpShare\n"
               "select carno,pumps,cast(isnull(bsfl,0) as float) bsfl,cast(isnull(bstb,0) as float) bstb,"
               "op1,op2,op3,op4,op5,%1 iQty into #PumpBills from abill where istat=1 %2\n"
               "select pumps,op,bsfl,bstb into #PumpShare from (%3) x\n")
        .arg(named, pumpingConditions(f), shares);
}

// The operator's name is tested on the joined employee row, after the shares are grouped by
// operator.
QString operatorNameCondition(const PumpingFilter &f)
{
    keskar::WhereFragment w;
    w.equals(QStringLiteral("e.empcname"), f.operatorName);
    return w.text();
}

QString shiftColumns(const QString &bsfl, const QString &bstb)
{
    // bstbl converts shifts to volume and zl adds the pumped volume. Example: 50 m³ with 2 shifts
    // gives bstbl 2*200=400 and zl 400+50=450.
    return QStringLiteral("%1 bsfl,%2 bstb,%2*%3 bstbl,%2*%3+%1 zl").arg(bsfl, bstb).arg(VolumePerShift);
}

} // namespace

QString operatorPumpsSql(const PumpingFilter &f)
{
    return operatorShares(f)
           + QStringLiteral("select s.op,e.empcname,s.pumps,%1 from (select op,pumps,sum(bsfl) bsfl,sum(bstb) bstb "
                            "from #PumpShare group by op,pumps) s left join employees e on e.empno=s.op "
                            "where 1=1 %2 order by s.op,s.pumps")
                 .arg(shiftColumns(QStringLiteral("s.bsfl"), QStringLiteral("s.bstb")), operatorNameCondition(f));
}

QString operatorSql(const PumpingFilter &f)
{
    return operatorShares(f)
           + QStringLiteral("select s.op,e.empcname,%1 from (select op,sum(bsfl) bsfl,sum(bstb) bstb "
                            "from #PumpShare group by op) s left join employees e on e.empno=s.op "
                            "where 1=1 %2 order by s.op")
                 .arg(shiftColumns(QStringLiteral("s.bsfl"), QStringLiteral("s.bstb")), operatorNameCondition(f));
}

QString salesmanSql(const PumpingFilter &f)
{
    return QStringLiteral("select s.empid,e.empcname,%1 from (select empid,sum(isnull(bsfl,0)) bsfl,"
                          "sum(isnull(bstb,0)) bstb from abill where istat=1 and isnull(empid,'')<>'' %2 "
                          "group by empid) s left join employees e on e.empno=s.empid order by s.empid")
        .arg(shiftColumns(QStringLiteral("s.bsfl"), QStringLiteral("s.bstb")), pumpingConditions(f));
}

QString truckSql(const PumpingFilter &f)
{
    return QStringLiteral("select carno,%1,yfamt,sgamt,glamt,otAmt,amount from (select carno,"
                          "sum(isnull(bsfl,0)) bsfl,sum(isnull(bstb,0)) bstb,sum(isnull(yfamt,0)) yfamt,"
                          "sum(isnull(sgamt,0)) sgamt,sum(isnull(glamt,0)) glamt,sum(isnull(otamt,0)) otAmt,"
                          "sum(isnull(amount,0)) amount from abill where istat=1 %2 group by carno) t order by carno")
        .arg(shiftColumns(QStringLiteral("bsfl"), QStringLiteral("bstb")), pumpingConditions(f));
}

} // namespace dravik
