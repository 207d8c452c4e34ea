// The reminders' lists run on the stand-in server with a pinned clock: the month range of
// the personnel lists, pay days today and within a week (also across a month end), due
// insurance and inspections across the year end, and the pumping jobs of today and the
// coming week (the upkeep list follows the fitted parts' wear rule, tested with those windows).
#include "ModuleWindowTest.h"

#include "staff/ReminderRules.h"

namespace {

// Builds a moment on the given day, at 9:00 unless another hour is given.
QDateTime at(int y, int m, int d, int h = 9)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

TEST(ReminderRules, PayDaysOfTheComingWeekAndTheDueMonth)
{
    // From day d, payDaysWithin lists d and the next 7 days, wrapping after the month's last day.
    // May has 31 days, giving 26..31, 1, 2. June has 30, giving 26..30, 1, 2, 3.
    EXPECT_EQ(arnolt::payDaysWithin(QDate(2010, 5, 26), 7), (QList<int>{26, 27, 28, 29, 30, 31, 1, 2}));
    EXPECT_EQ(arnolt::payDaysWithin(QDate(2010, 6, 26), 7), (QList<int>{26, 27, 28, 29, 30, 1, 2, 3}));
    EXPECT_EQ(arnolt::reminderNodeText(0, 3), QStringLiteral("本月试用到期(3人)"));
    EXPECT_EQ(arnolt::reminderNodeText(10, 0), QStringLiteral("一周内需派车(0辆)"));
}

class ReminderSqlTest : public ModuleWindowTest
{
protected:
    // Runs the SQL that reminderSql builds for the list number, date range and moment, and keeps
    // the first column of each row in server order.
    QStringList first(int list, const QDateTime &now, const QDate &from = {}, const QDate &to = {})
    {
        QStringList out;
        for (const QString &r : rows(arnolt::reminderSql(list, from, to, now)))
            out << r.section(QLatin1Char('|'), 0, 0);
        return out;
    }
};

TEST_F(ReminderSqlTest, PersonnelListsTakeTheWholeMonthRange)
{
    execAll({
        QStringLiteral("delete from employees"),
        QStringLiteral("delete from Leavelst"),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,zzf,syrq,htjsr,pyrq,bsys) values('1','E1','甲','在职',0,'2010-05-01','2010-05-31 18:00:00','2010-04-01',0)"),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,zzf,syrq,htjsr,pyrq,bsys) values('2','E2','乙','在职',0,'2010-05-31','2010-06-01','2010-05-01',0)"),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,zzf,syrq,htjsr,pyrq,bsys) values('3','E3','丙','离职',0,'2010-06-01','2010-05-10','2010-05-31',0)"),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,zzf,syrq,bsys) values('4','E4','丁','在职',1,'2010-05-15',0)"),
        QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,zzf,syrq,bsys) values('5','S1','系统','在职',0,'2010-05-15',1)"),
        QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,bDis) values('E1','甲','2010-05-28','2010-05-31',4,0)"),
        QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,bDis) values('E2','乙','2010-05-10','2010-05-12',3,1)"),
        QStringLiteral("insert into Leavelst(empno,empcName,FDate1,Fdate2,Days,bDis) values('E3','丙','2010-05-30','2010-06-01',3,0)"),
    });
    // The range is all of May and the clock is 20 May. The ids lambda below keeps the second
    // column, the employee id.
    const QDate from(2010, 5, 1), to(2010, 5, 31);
    const QDateTime now = at(2010, 5, 20);
    auto ids = [&](int list) {
        QStringList out;
        for (const QString &r : rows(arnolt::reminderSql(list, from, to, now)))
            out << r.section(QLatin1Char('|'), 1, 1);
        return out;
    };
    // Employee 4 has passed probation and employee 5 has bsys 1, so both are dropped even though
    // their dates are in May.
    EXPECT_EQ(ids(0), (QStringList{"1", "2"})) << "1 and 31 May in, 1 June out, passed probation out";
    // Employee 1's contract ends at 18:00 on the 31st and is listed. Employee 3's ends on the
    // 10th, but employee 3 has left.
    EXPECT_EQ(ids(1), QStringList{"1"}) << "only staff at work";
    // Hire dates: employee 2 on 1 May and employee 3 on 31 May are in, and employee 1 on 1 April
    // is out.
    EXPECT_EQ(ids(2), (QStringList{"2", "3"}));
    EXPECT_EQ(first(3, now, from, to), rows(QStringLiteral("select leno from Leavelst where empno='E1'")))
        << "closed leave and leave ending in June are left out";
}

TEST_F(ReminderSqlTest, PayDaysTodayAndWithinAWeek)
{
    exec(QStringLiteral("delete from customer"));
    // Customers C0..C31 have pay days 0..31 and a contract amount of 1000 minus the day with
    // nothing paid, so the open amount falls as the day rises.
    const int days[] = {0, 1, 2, 3, 4, 25, 26, 29, 30, 31};
    for (int d : days)
        exec(QStringLiteral("insert into customer(custno,custname,payway,payday,conAmt,payAmt) values('C%1','客户%1',1,%1,%2,0)")
                 .arg(d)
                 .arg(1000 - d));
    execAll({
        // paid up, or paying another way: never listed
        QStringLiteral("insert into customer(custno,custname,payway,payday,conAmt,payAmt) values('P','结清',1,26,100,100)"),
        QStringLiteral("insert into customer(custno,custname,payway,payday,conAmt,payAmt) values('W','现结',0,26,100,0)"),
    });
    auto sorted = [&](int list, const QDateTime &now) {
        QStringList c = first(list, now);
        c.sort();
        return c;
    };
    // On 30 April, the month's last day, list 7 takes pay day 30 and pay day 0. On 29 April it
    // takes 29 alone.
    EXPECT_EQ(sorted(7, at(2010, 4, 30)), (QStringList{"C0", "C30"})) << "the last day of the month takes pay day 0";
    EXPECT_EQ(sorted(7, at(2010, 4, 29)), QStringList{"C29"});
    // On 26 May, list 9 covers days 26..31, 1 and 2. 27 and 28 have no customer, leaving six. On
    // 26 June it covers 26..30 and 1..3, and C3 sorts between C29 and C30 as text.
    EXPECT_EQ(sorted(9, at(2010, 5, 26)), (QStringList{"C1", "C2", "C26", "C29", "C30", "C31"}));
    EXPECT_EQ(sorted(9, at(2010, 6, 26)), (QStringList{"C1", "C2", "C26", "C29", "C3", "C30"}));
    // P has paid in full and W pays another way, so on 26 May list 7 holds C26 alone.
    EXPECT_EQ(first(7, at(2010, 5, 26)).size(), 1);
    // Unsorted, list 9 starts with C31, whose open amount of 969 is the smallest.
    EXPECT_EQ(first(9, at(2010, 5, 26)).first(), QStringLiteral("C31")) << "smallest open amount first";
}

TEST_F(ReminderSqlTest, InsuranceAndInspectionStayDueAcrossTheYearEnd)
{
    execAll({
        QStringLiteral("delete from car"),
        // + 335 days: 2010-11-15
        QStringLiteral("insert into car(carno,pumps,bjx,jxFdate,bsx,nCkDate) values('A1','37米',1,'2009-12-15',0,'2009-12-15')"),
        // + 335 days: 2010-12-05, commercial cover only
        QStringLiteral("insert into car(carno,pumps,bjx,bsx,sxFdate) values('A2','48米',0,1,'2010-01-04')"),
    });
    struct Case
    {
        QDateTime now;
        QStringList insured; // type + truck
        QStringList inspected;
    };
    // A1 is due on 15 Nov and appears on 1 Nov. A2 is due on 5 Dec and appears on 1 Dec, not
    // earlier. Both stay listed on 3 January 2011.
    const Case cases[] = {
        {at(2010, 10, 31), {}, {}},
        {at(2010, 11, 1), {"交险A1"}, {"A1"}},
        {at(2010, 12, 1), {"交险A1", "商险A2"}, {"A1"}},
        {at(2011, 1, 3), {"交险A1", "商险A2"}, {"A1"}}, // still due in January
    };
    for (const Case &c : cases) {
        QStringList insured;
        // Each insurance row is read as its first column, the cover type, joined to its third, the
        // truck.
        for (const QString &r : rows(arnolt::reminderSql(5, {}, {}, c.now)))
            insured << r.section(QLatin1Char('|'), 0, 0) + r.section(QLatin1Char('|'), 2, 2);
        EXPECT_EQ(insured, c.insured) << c.now.toString().toStdString();
        QStringList inspected;
        for (const QString &r : rows(arnolt::reminderSql(6, {}, {}, c.now)))
            inspected << r.section(QLatin1Char('|'), 1, 1);
        EXPECT_EQ(inspected, c.inspected) << c.now.toString().toStdString();
    }
}

TEST_F(ReminderSqlTest, DispatchListsOfTodayAndTheComingWeek)
{
    execAll({
        QStringLiteral("delete from ABincmAlloc"), // a bill goes with the money taken against it
        QStringLiteral("delete from ABincm"),
        QStringLiteral("delete from abill"),
        QStringLiteral("insert into abill(abno,pBillno,custname,Fdate,carno,istat) values('R1','P1','甲','2010-05-20 08:00:00','A2',0)"),
        QStringLiteral("insert into abill(abno,pBillno,custname,Fdate,carno,istat) values('R2','P2','乙','2010-05-20 14:00:00','A1',0)"),
        QStringLiteral("insert into abill(abno,pBillno,custname,Fdate,carno,istat) values('R3','P3','丙','2010-05-27 08:00:00','A1',0)"),
        QStringLiteral("insert into abill(abno,pBillno,custname,Fdate,carno,istat) values('R4','P4','丁','2010-05-28 10:00:00','A1',0)"),
        QStringLiteral("insert into abill(abno,pBillno,custname,Fdate,carno,istat) values('B1','P5','戊','2010-05-20 09:00:00','A1',1)"),
    });
    const QDateTime now = at(2010, 5, 20);
    // List 8 holds today's bills. B1 has istat 1 and is left out, and A1's bill comes before A2's
    // although it starts later in the day.
    EXPECT_EQ(first(8, now), (QStringList{"P2", "P1"})) << "today's reservations by truck";
    // List 10 runs to now + 8 days, 28 May at 9:00, so R4 at 10:00 on the 28th falls outside. The
    // rest are ordered by start time.
    EXPECT_EQ(first(10, now), (QStringList{"P1", "P2", "P3"})) << "until now + 8 days, by time";
}

} // namespace
