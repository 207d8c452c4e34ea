#include "QryEmpRules.h"

#include "PickerSql.h"

namespace staff {

namespace {
QString day(const QDate &d)
{
    return ormalt::quoted(d.toString(QStringLiteral("yyyy-MM-dd")));
}

// From the first day (inclusive) to the day after the second (exclusive).
QString range(const QString &column, const DatePair &p)
{
    if (!p)
        return {};
    return QStringLiteral(" and %1>=%2 and %1<%3").arg(column, day(p->first), day(p->second.addDays(1)));
}
} // namespace

QString personnelConditions(const PersonnelQuery &q)
{
    using ormalt::equalCondition;
    using ormalt::likeCondition;
    QString s;
    s += equalCondition(QStringLiteral("e.EmpNo"), q.empNo);
    s += equalCondition(QStringLiteral("e.Empid"), q.empId);
    s += equalCondition(QStringLiteral("e.Deptid"), q.deptId);
    s += equalCondition(QStringLiteral("e.zj"), q.rank);
    s += equalCondition(QStringLiteral("e.zwzw"), q.post);
    s += equalCondition(QStringLiteral("e.ygxz"), q.empType);
    s += equalCondition(QStringLiteral("e.xb"), q.sex);
    s += equalCondition(QStringLiteral("e.rylb"), q.status);
    if (const QString t = q.name.trimmed(); !t.isEmpty()) {
        const QString pattern = ormalt::quoted(QLatin1Char('%') + ormalt::likeEscaped(t) + QLatin1Char('%'));
        s += QStringLiteral(" and (e.EmpcName like %1 escape '\\' or e.EmpeName like %1 escape '\\')").arg(pattern);
    }
    s += equalCondition(QStringLiteral("e.sfzh"), q.identity);
    s += range(QStringLiteral("e.pyrq"), q.hired);
    s += range(QStringLiteral("e.zzrq"), q.passed);
    s += range(QStringLiteral("e.syrq"), q.probation);
    if (q.contract)
        s += QStringLiteral(" and e.htksr>=%1 and e.htjsr<%2").arg(day(q.contract->first), day(q.contract->second));
    if (q.left)
        s += range(QStringLiteral("e.lzrq"), q.left) + QStringLiteral(" and e.rylb='离职'");
    s += range(QStringLiteral("e.csrq"), q.born);
    s += likeCondition(QStringLiteral("e.hk"), q.residence);
    s += likeCondition(QStringLiteral("e.hyzk"), q.marital);
    s += likeCondition(QStringLiteral("e.whcd"), q.education);
    s += likeCondition(QStringLiteral("e.zzmm"), q.political);
    return s;
}

QString personnelSql(const PersonnelQuery &q)
{
    return QStringLiteral("select e.*,d.cName deptname from employees e left join Depart d on e.Deptid=d.DepartId where e.bsys=0")
           + personnelConditions(q);
}

} // namespace staff
