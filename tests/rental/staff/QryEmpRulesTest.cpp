// The personnel query's conditions run on the stand-in server: every box alone, date pairs
// with their last day included (the contract pair excepted), leaving dates only of people
// who left, and typed quotes and pattern characters taken literally.
#include "ModuleWindowTest.h"

#include "staff/QryEmpRules.h"

namespace {

class QryEmpRulesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Each employee covers edge cases. Employee 1 left on 31 May at 17:00 and was born on 29
        // Feb 1980. Employee 2 is at work but has a leaving date, a % in the Chinese name and an _
        // in the English name. Employee 3 has a quote in the name, a contract that starts on 31
        // Dec 2009 and no contract end.
        execAll({
            QStringLiteral("delete from employees"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,EmpeName,Deptid,RYLB,XB,zj,whcd,pyrq,lzrq,htksr,htjsr,csrq,bsys) values"
                           "('1','A01','张三','Zhang','001','离职','男','高级','本科','2010-05-01','2010-05-31 17:00:00','2010-01-01','2010-12-30','1980-02-29',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,EmpeName,Deptid,RYLB,XB,zj,whcd,pyrq,lzrq,htksr,htjsr,bsys) values"
                           "('2','A02','李100%','Li_Si','002','在职','女','初级','大专','2010-06-01','2010-05-15','2010-01-01','2010-12-31',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,EmpeName,Deptid,RYLB,XB,zj,whcd,pyrq,lzrq,htksr,bsys) values"
                           "('3','A03','O''Neil','Oneil','001','离职','男','高级','本科(自考)','2009-12-31','2010-06-01','2009-12-31',0)"),
        });
    }
    // Runs the SQL that personnelSql builds for q directly on the server and keeps the first
    // column, the EmpId. The ids are sorted so the result does not depend on row order.
    QStringList found(const arnolt::PersonnelQuery &q)
    {
        QStringList ids;
        for (const QString &r : rows(arnolt::personnelSql(q)))
            ids << r.section(QLatin1Char('|'), 0, 0);
        ids.sort();
        return ids;
    }
};

TEST_F(QryEmpRulesTest, EachConditionSelectsItsPeople)
{
    using P = arnolt::PersonnelQuery;
    const auto may = std::make_pair(QDate(2010, 5, 1), QDate(2010, 5, 31));
    struct Case
    {
        const char *what;
        P q;
        QStringList ids;
    };
    std::vector<Case> cases;
    // A default-built query has no conditions and finds everyone.
    cases.push_back({"nothing ticked", P{}, {"1", "2", "3"}});
    P q;
    q.empNo = QStringLiteral("A02");
    cases.push_back({"work number", q, {"2"}});
    q = {};
    q.deptId = QStringLiteral("001");
    q.rank = QStringLiteral("高级");
    cases.push_back({"department and rank", q, {"1", "3"}});
    q = {};
    // Oneil holds "il", so an _ read as a one-character wildcard would also match employee 3.
    // Reading it literally leaves only Li_Si.
    q.name = QStringLiteral("i_");
    cases.push_back({"English name, pattern characters literal", q, {"2"}});
    q.name = QStringLiteral("100%");
    cases.push_back({"percent literal", q, {"2"}});
    q.name = QStringLiteral("O'N");
    cases.push_back({"quote in a name", q, {"3"}});
    q = {};
    q.left = may;
    // Employee 1 left at 17:00 on the 31st and is still inside the range. Employee 2 has a May
    // leaving date but is at work, so is left out.
    cases.push_back({"left in May, 31st included, only people who left", q, {"1"}});
    q = {};
    q.hired = may;
    cases.push_back({"hired in May", q, {"1"}});
    q = {};
    q.contract = std::make_pair(QDate(2010, 1, 1), QDate(2010, 12, 31));
    // Employee 1's contract ends on 30 Dec and is found. Employee 2's ends on 31 Dec, the last
    // day, and is not. Employee 3's starts on 31 Dec 2009, before the range.
    cases.push_back({"contract: from the 1st, ending before the 31st", q, {"1"}});
    q = {};
    q.education = QStringLiteral("本科");
    cases.push_back({"education contains", q, {"1", "3"}});
    q = {};
    q.born = std::make_pair(QDate(1980, 2, 29), QDate(1980, 2, 29));
    cases.push_back({"born on one day", q, {"1"}});
    q = {};
    // The quotes in the status are taken as text, so no one has that status and the condition
    // cannot widen the result.
    q.status = QStringLiteral("x' or '1'='1");
    cases.push_back({"quote in a status", q, {}});
    for (const Case &c : cases)
        EXPECT_EQ(found(c.q), c.ids) << c.what;
}

} // namespace
