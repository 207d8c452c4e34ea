/*
 * Builds the SQL text of the eleven reminder lists and the captions of their tree nodes, with no
 * widgets. Every date enters a statement as a quoted yyyy-MM-dd literal made by day(). Lists 0 to
 * 3 filter a date column with inRange, the truck lists compare against dueBefore, and the customer
 * lists pass payday numbers through payDayCondition. reminderSql and reminderNodeText both return
 * an empty string for an index outside 0..10.
 */
#include "ReminderRules.h"

#include <QStringList>

namespace arnolt {

namespace {
QString day(const QDate &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// Both days are included: the upper bound is the day after `to`, compared with <, so a range
// ending on the 31st stops before the 1st of the next month and a row timed late on the 31st still
// counts. The text begins with a space and carries no leading "and".
QString inRange(const QString &column, const QDate &from, const QDate &to)
{
    return QStringLiteral(" %1>=%2 and %1<%3").arg(column, day(from), day(to.addDays(1)));
}

// Only list 7 passes lastDayCountsZero. On the 30th of a 30-day month it yields "(payday in (30)
// or payday=0)", so customers with payday 0 are collected on the last day of every month.
QString payDayCondition(const QList<int> &days, const QDate &today, bool lastDayCountsZero)
{
    QStringList list;
    for (int d : days)
        list << QString::number(d);
    QString c = QStringLiteral("payday in (%1)").arg(list.join(QLatin1Char(',')));
    if (lastDayCountsZero && today.day() == today.daysInMonth())
        c = QStringLiteral("(") + c + QStringLiteral(" or payday=0)");
    return c;
}

// Both prefixes end in "and ", so each case appends exactly one condition and its order by.
const QString kCustomerColumns = QStringLiteral("select custno,custname,addr,telno,fax,linkman,payday,tolAmt from customer "
                                                "where tolAmt>0 and payway=1 and ");
const QString kBillColumns = QStringLiteral("select a.pBillno,a.custname,a.Fdate,a.carno,a.pumps,a.prjname,a.prjaddr,a.point,"
                                            "a.bsfl,a.linkman,a.linktel from Abill a where a.istat=0 and ");
} // namespace

QString reminderNodeText(int index, int rows)
{
    static const char *const texts[kReminderLists] = {
        "本月试用到期(%1人)", "本月合同到期(%1人)", "本月入职(%1人)",   "本月待销假(%1人)",
        "车辆保养(%1笔)",     "车辆保险(%1笔)",     "车辆年审(%1辆)",   "今日应收款(%1笔)",
        "今日需派车(%1辆)",   "一周内应收款(%1笔)", "一周内需派车(%1辆)",
    };
    if (index < 0 || index >= kReminderLists)
        return {};
    return QString::fromUtf8(texts[index]).arg(rows);
}

QList<int> payDaysWithin(const QDate &today, int days)
{
    QList<int> out;
    // i runs from 0 to days, so days=7 covers eight days; on the 28th of a 30-day month this gives
    // 28,29,30,1,2,3,4,5.
    for (int i = 0; i <= days; ++i)
        if (const int d = today.addDays(i).day(); !out.contains(d))
            out << d;
    return out;
}

QDate dueBefore(const QDate &today)
{
    // Example, with no 29 February in the span: in March, the 1st of April minus 335 days is the
    // 1st of May a year back. Anything dated in April of last year or earlier reaches its 335 days
    // by the end of March.
    const QDate firstOfNextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    return firstOfNextMonth.addDays(-335);
}

QString reminderSql(int index, const QDate &from, const QDate &to, const QDateTime &now)
{
    const QDate today = now.date();
    const QString staff = QStringLiteral("select d.cName deptName,e.empid,e.empno,e.empcName,e.xb,%1 from employees e "
                                         "left join Depart d on e.Deptid=d.DepartId where e.bsys=0 and ");
    switch (index) {
    case 0:
        return staff.arg(QStringLiteral("e.syrq,e.zwzw,e.zj,e.jg")) + QStringLiteral("e.zzf=0 and") + inRange(QStringLiteral("e.syrq"), from, to)
               + QStringLiteral(" order by e.syrq");
    case 1:
        return staff.arg(QStringLiteral("e.htksr,e.htjsr,e.zwzw,e.zj,e.jg")) + QStringLiteral("e.rylb='在职' and")
               + inRange(QStringLiteral("e.htjsr"), from, to) + QStringLiteral(" order by e.htjsr");
    case 2:
        // staff already ends in "and ", so mid(1) drops inRange's leading space; cases 0 and 1
        // append "and" without a trailing space and keep it.
        return staff.arg(QStringLiteral("e.zwzw,e.zj,e.pyrq")) + inRange(QStringLiteral("e.pyrq"), from, to).mid(1)
               + QStringLiteral(" order by e.pyrq");
    case 3:
        return QStringLiteral("select leno,empno,empcname,Fdate1,Fdate2,Days,typedesc,cause,accep,AccepDate,DisDate,bDis "
                              "from Leavelst where bdis=0 and")
               + inRange(QStringLiteral("Fdate2"), from, to) + QStringLiteral(" order by Fdate2");
    case 4:
        // An open row (istat=0) is listed when the days since Fdate exceed period2 or Fls exceeds
        // period3, each test only where that limit is above 0. Any other row is listed for ten
        // days from its Fdate. iDays is the day count up to today.
        return QStringLiteral("select p.*,datediff(day,p.Fdate,%1) iDays from tbPjaz p where (p.istat=0 and "
                              "((p.period2>0 and datediff(day,p.Fdate,%1)>p.period2) or (p.period3>0 and p.Fls>p.period3))) "
                              "or (p.istat<>0 and p.Fdate>=%2) order by p.Fdate")
            .arg(day(today), day(today.addDays(-10)));
    case 5:
        // The union's column names come from the first select. A truck due for both kinds yields
        // two rows, one per type.
        return QStringLiteral("select '交险' typedesc,carid,carno,owner,carcard,bjx bFlag,jxAmt Amt,insAgent1 insAgent,jxFdate LastDate "
                              "from car where bjx=1 and jxFdate<%1 "
                              "union all select '商险',carid,carno,owner,carcard,bsx,sxAmt,insAgent2,sxFdate "
                              "from car where bsx=1 and sxFdate<%1 order by carno")
            .arg(day(dueBefore(today)));
    case 6:
        return QStringLiteral("select carid,carno,owner,carcard,nfAmt,ccfAmt,nckDate from car where nckDate<%1 order by carno")
            .arg(day(dueBefore(today)));
    case 7:
        return kCustomerColumns + payDayCondition({today.day()}, today, true) + QStringLiteral(" order by tolAmt");
    case 8:
        // Bills dated today, from midnight up to but not including the next midnight.
        return kBillColumns + QStringLiteral("a.Fdate>=%1 and a.Fdate<%2 order by a.carno").arg(day(today), day(today.addDays(1)));
    case 9:
        return kCustomerColumns + payDayCondition(payDaysWithin(today, 7), today, false) + QStringLiteral(" order by tolAmt");
    case 10: {
        const QString stamp = QStringLiteral("'%1'");
        const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        // Unlike list 8, this window keeps the time of day. It runs strictly between 24 hours
        // before now and eight days after now.
        return kBillColumns + QStringLiteral("a.Fdate>%1 and a.Fdate<%2 order by a.Fdate,a.carno")
                                  .arg(stamp.arg(now.addDays(-1).toString(fmt)), stamp.arg(now.addDays(8).toString(fmt)));
    }
    default:
        return {};
    }
}

} // namespace arnolt
