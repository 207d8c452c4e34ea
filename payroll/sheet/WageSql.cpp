/*
 * Builds the pay sheet's SQL text from values. The item names are read with itemColumnsSql and
 * then passed through itemList, which keeps only names isItemColumn accepts. sheetSql places that
 * list in the select and adds each filter value through the platform's quoting or like-pattern
 * helpers. finderFilter and newPayRowsSql follow the same pattern.
 */
#include "WageSql.h"

#include "SqlLike.h"
#include "SqlQuote.h"

#include <QRegularExpression>

namespace wage {

QString itemColumnsSql()
{
    return QStringLiteral("select columnEName from sysFields where ItemType='G' order by dispEQNo ");
}

bool isItemColumn(const QString &name)
{
    // Anchored at both ends, so "A01" and "bd2" match while "A1", "A012", "1AB" and " A01" do not;
    // itemList trims each name before testing it.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9]{2}$"));
    return re.match(name).hasMatch();
}

QString itemList(const QStringList &columns)
{
    QString out;
    for (const QString &c : columns)
        if (isItemColumn(c.trimmed()))
            out += QStringLiteral(",w.") + c.trimmed();
    // The list fills the %1 slot right after e.lzrq, so ",1" keeps the select list valid when no
    // name passes.
    return out.isEmpty() ? QStringLiteral(",1") : out;
}

QString sheetSql(const QString &items, const SheetFilter &filter)
{
    QString sql = QStringLiteral("select d.cName DeptName,w.wageNo,w.Empid,e.EmpNo,e.EmpcName,e.zwzw,w.WageYm,w.bDone,w.bPause,"
                                 "w.CreateDate,w.Creater,e.zj,e.rylb,e.pyrq,e.lzrq %1 from wage w  left join Employees e on "
                                 "w.Empid=e.Empid  left join Depart    d on e.deptid=d.departid where 1=1")
                      .arg(items);
    if (!filter.department.isEmpty()) {
        // Exact compares the id alone; otherwise the starts-with pattern also takes the
        // sub-departments, whose codes begin with the department's own code.
        if (filter.exact)
            sql += QStringLiteral(" and e.Deptid=") + plat::sqlQuoted(filter.department);
        else
            sql += QStringLiteral(" and e.Deptid like ") + plat::likePattern(filter.department, plat::LikeMatch::StartsWith);
    }
    sql += QStringLiteral(" and w.wageYm=") + plat::sqlQuoted(filter.month);
    if (!filter.personType.isEmpty())
        sql += QStringLiteral(" and e.rylb=") + plat::sqlQuoted(filter.personType);
    return sql;
}

QString monthRowCountSql(const QString &month)
{
    return QStringLiteral("select count(*) from wage where WageYm=") + plat::sqlQuoted(month);
}

} // namespace wage

QString wage::finderFilter(const QString &text, bool partial)
{
    const QString q = partial ? plat::likePattern(text) : plat::sqlQuoted(text);
    const QString op = partial ? QStringLiteral(" like ") : QStringLiteral("=");
    // The same operator and quoted text go to all four columns through %1 and %2, so one typed
    // value is tried against each of them, joined by or.
    return QStringLiteral("EmpNo%1%2 or EmpcName%1%2 or Empid%1%2 or zj%1%2").arg(op, q);
}

QString wage::newPayRowsSql(const QString &month, const QString &creator, const QString &condition)
{
    return QStringLiteral("insert wage(Empid,deptid,empno,empcname,WageYm,Creater) select Empid,deptid,empno,empcname,%1,%2 "
                          "from employees where %3")
        .arg(plat::sqlQuoted(month), plat::sqlQuoted(creator), condition);
}
