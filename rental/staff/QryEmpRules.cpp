/*
 * Builds the personnel query's where clause from a PersonnelQuery: two WhereFragment builders
 * collect the simple conditions, with the contract range written by hand between them, and
 * personnelSql puts the result after a fixed filter on e.bsys.
 */
#include "QryEmpRules.h"

#include "WhereFragment.h"

#include "platform/core/SqlQuote.h"

namespace arnolt {

namespace {
void range(keskar::WhereFragment &w, const QString &column, const DatePair &p)
{
    // An unticked pair adds nothing.
    if (p)
        w.dateRange(column, p->first, p->second);
}
} // namespace

QString personnelConditions(const PersonnelQuery &q)
{
    keskar::WhereFragment w;
    w.equals(QStringLiteral("e.EmpNo"), q.empNo)
        .equals(QStringLiteral("e.Empid"), q.empId)
        .equals(QStringLiteral("e.Deptid"), q.deptId)
        .equals(QStringLiteral("e.zj"), q.rank)
        .equals(QStringLiteral("e.zwzw"), q.post)
        .equals(QStringLiteral("e.ygxz"), q.empType)
        .equals(QStringLiteral("e.xb"), q.sex)
        .equals(QStringLiteral("e.rylb"), q.status)
        .containsAny({QStringLiteral("e.EmpcName"), QStringLiteral("e.EmpeName")}, q.name)
        .equals(QStringLiteral("e.sfzh"), q.identity);
    range(w, QStringLiteral("e.pyrq"), q.hired);
    range(w, QStringLiteral("e.zzrq"), q.passed);
    range(w, QStringLiteral("e.syrq"), q.probation);
    QString s = w.text();
    // A contract that starts on or after the first day and ends before the second.
    if (q.contract) {
        const QString fmt = QStringLiteral("yyyy-MM-dd");
        // Unlike the other pairs this one spans two columns, the start bound on one and the end
        // bound on the other, and the end bound is exclusive.
        s += QStringLiteral(" and e.htksr>=%1 and e.htjsr<%2")
                 .arg(plat::sqlQuoted(q.contract->first.toString(fmt)), plat::sqlQuoted(q.contract->second.toString(fmt)));
    }
    keskar::WhereFragment rest;
    if (q.left) {
        range(rest, QStringLiteral("e.lzrq"), q.left);
        // A leave-date range also requires the personnel type to equal that status, so those with
        // a leaving date but another status are not found.
        rest.equals(QStringLiteral("e.rylb"), QStringLiteral("离职"));
    }
    range(rest, QStringLiteral("e.csrq"), q.born);
    rest.contains(QStringLiteral("e.hk"), q.residence)
        .contains(QStringLiteral("e.hyzk"), q.marital)
        .contains(QStringLiteral("e.whcd"), q.education)
        .contains(QStringLiteral("e.zzmm"), q.political);
    return s + rest.text();
}

QString personnelSql(const PersonnelQuery &q)
{
    // e.bsys=0 is always applied and each fragment begins with " and ", so the conditions can
    // follow it directly.
    return QStringLiteral("select e.*,d.cName deptname from employees e left join Depart d on e.Deptid=d.DepartId where e.bsys=0")
           + personnelConditions(q);
}

} // namespace arnolt
