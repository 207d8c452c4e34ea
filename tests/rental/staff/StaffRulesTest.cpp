// Personnel rules: birth dates from identity numbers, the end of probation, and the
// employee list's statement run on the stand-in server over a small staff.
#include "ModuleWindowTest.h"

#include "staff/StaffRules.h"

namespace {

TEST(StaffRules, BirthDateFromIdentityNumbers)
{
    // Each case pairs an identity number with the birth date expected from it. An invalid QDate
    // stands for "no date", so the wrong day, the wrong month, letters in the date part, the wrong
    // length and an empty string must all yield nothing.
    struct Case
    {
        const char *id;
        QDate birth; // invalid: none
    };
    const Case cases[] = {
        {"440300198002290011", QDate(1980, 2, 29)}, // 18 characters, a leap day
        {"440300800229001", QDate(1980, 2, 29)},    // 15 characters, year 19xx
        {"44030019800230001X", QDate()},            // 30 February
        {"440300198013010011", QDate()},            // month 13
        {"440300800230001", QDate()},
        {"4403001980A2010011", QDate()},            // not digits where the date is
        {"44030019800101001", QDate()},             // 17 characters
        {"", QDate()},
    };
    for (const Case &c : cases) {
        const auto got = arnolt::birthDateFromId(QString::fromLatin1(c.id));
        // value_or(QDate()) turns an empty result into an invalid date, so one comparison checks
        // both the found and the missing cases. The number is streamed into any failure message.
        EXPECT_EQ(got.value_or(QDate()), c.birth) << c.id;
    }
    // Here the probation ends 30 days after the start (10 May to 9 June), which is also one month
    // on less a day. Only this one date is pinned.
    EXPECT_EQ(arnolt::probationEnd(QDate(2010, 5, 10)), QDate(2010, 6, 9));
}

class EmployeeListSqlTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Department 001001 extends the code 001. The "department and below" case expects it to
        // count as part of 001.
        execAll({
            QStringLiteral("delete from employees"),
            QStringLiteral("delete from Depart"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('001','办公室',0,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('001001','财务组',0,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('002','车队',0,0)"),
        });
        // The staff rows are chosen for the cases below. 0002 and 0003 share work number A02, 0001
        // and 0004 share the name 张三, 0003 has left, 0005 has a quote in its name, and 0006 is the
        // only system row.
        const char *staffRows[][5] = {
            // EmpId, EmpNo, name, dept, status
            {"0001", "A01", "张三", "001", "在职"},   {"0002", "A02", "李四", "001001", "在职"},
            {"0003", "A02", "王五", "002", "离职"},   {"0004", "B01", "张三", "002", "在职"},
            {"0005", "B02", "O'Neil", "002", "在职"}, {"0006", "S01", "系统", "001", "在职"},
        };
        // Only the name goes through QuotedStr, so O'Neil's quote doubles. The other fields go
        // inside literal quotes and carry none. bsys becomes 1 for 0006 alone, and 0006 appears in
        // no expected list.
        for (const auto &r : staffRows)
            exec(QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,bsys) values('%1','%2',%3,'%4','%5',%6)")
                     .arg(QLatin1String(r[0]), QLatin1String(r[1]), QuotedStr(QString::fromUtf8(r[2])),
                          QLatin1String(r[3]), QString::fromUtf8(r[4]))
                     .arg(QLatin1String(r[0]) == QLatin1String("0006") ? 1 : 0));
    }
};

TEST_F(EmployeeListSqlTest, TreeNodesAndStatusSelectTheRightPeople)
{
    using arnolt::SpecialNode;
    struct Case
    {
        const char *name;
        arnolt::EmployeeFilter filter;
        QStringList ids;
    };
    // The "same name" case gives department 001, yet 0004 from department 002 still comes back.
    // The last two cases expect a quote in the status and a % in the department code to match
    // nothing rather than widen the statement.
    const Case cases[] = {
        {"all", {}, {"0001", "0002", "0003", "0004", "0005"}},
        {"at work", {SpecialNode::None, QStringLiteral("在职"), {}, false}, {"0001", "0002", "0004", "0005"}},
        {"department and below", {SpecialNode::None, {}, QStringLiteral("001"), false}, {"0001", "0002"}},
        {"department alone", {SpecialNode::None, {}, QStringLiteral("001"), true}, {"0001"}},
        {"same name, by name", {SpecialNode::SameName, {}, QStringLiteral("001"), false}, {"0001", "0004"}},
        {"same work number", {SpecialNode::SameWorkNumber, {}, {}, false}, {"0002", "0003"}},
        {"same work number at work", {SpecialNode::SameWorkNumber, QStringLiteral("在职"), {}, false}, {"0002"}},
        {"quote in a status", {SpecialNode::None, QStringLiteral("x' or '1'='1"), {}, false}, {}},
        {"pattern in a code", {SpecialNode::None, {}, QStringLiteral("%"), false}, {}},
    };
    for (const Case &c : cases) {
        QStringList ids;
        // Each returned row is '|'-joined, and its first field is the EmpId. Sorting the ids makes
        // the check independent of the server's order.
        for (const QString &r : rows(arnolt::employeeListSql(c.filter)))
            ids << r.section(QLatin1Char('|'), 0, 0);
        ids.sort();
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // the department name comes along
    EXPECT_TRUE(rows(arnolt::employeeListSql({})).first().endsWith(QStringLiteral("|办公室")));
}

} // namespace
