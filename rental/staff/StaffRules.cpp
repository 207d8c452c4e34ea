/*
 * Carries the personnel rules that need no widget. Birth dates come from identity numbers,
 * probation ends a set time after hire, date fields are normalized and kept in order, and the
 * employee list's SQL is built from the tree filter. addEmployeeFieldRules joins these to a data
 * set once, through handlers that capture only the data set.
 */
#include "StaffRules.h"

#include "PickerSql.h"
#include "SqlText.h"

#include "SaveChecks.h"

#include "ClientDataSet.h"

namespace arnolt {

std::optional<QDate> birthDateFromId(const QString &idNumber)
{
    QString digits;
    // A 15-character number holds a two-digit year, so "19" is prefixed. For example, 850612 at
    // index 6 becomes 19850612, which reads as year 1985, month 6, day 12.
    if (idNumber.size() == 15)
        digits = QStringLiteral("19") + idNumber.mid(6, 6);
    else if (idNumber.size() == 18)
        digits = idNumber.mid(6, 8);
    else
        return std::nullopt;
    for (QChar c : std::as_const(digits))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const QDate d(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QDate probationEnd(const QDate &hired)
{
    return hired.addDays(30);
}

void addEmployeeFieldRules(plat::ClientDataSet *ds)
{
    static const char *const kMark = "staffEmployeeRules";
    // The flag is stored on the data set itself. A second call therefore returns before
    // registering the handlers again, which would otherwise run twice per change.
    if (ds->property(kMark).toBool())
        return;
    ds->setProperty(kMark, true);
    employeeDayRules().applyTo(*ds);
    ds->onFieldChange(QStringLiteral("csrq;pyrq;syrq;zzrq;htksr;htjsr;lzrq;dlzrq;sqlzrq"), [ds](plat::Field &f) {
        if (f.isNull())
            return;
        // The probation day below is taken from dt.date(), so it does not depend on whether the
        // stripped value has been written back yet.
        const QDateTime dt = f.asDateTime();
        if (dt.time() != QTime(0, 0))
            f.setValue(plat::Variant::fromDate(dt.date()));
        // The probation end is filled only while inserting. Editing the hire date of a saved
        // employee leaves syrq as it is.
        if (f.name().compare(QStringLiteral("pyrq"), Qt::CaseInsensitive) == 0 && ds->state() == plat::DataSetState::Insert)
            ds->fieldByName(QStringLiteral("syrq")).setValue(plat::Variant::fromDate(probationEnd(dt.date())));
    });
    // A number that holds no real date leaves the birth date as it is.
    ds->onFieldChange(QStringLiteral("SFZH"), [ds](plat::Field &f) {
        if (const auto birth = birthDateFromId(f.asString().trimmed()))
            ds->fieldByName(QStringLiteral("CSRQ")).setValue(plat::Variant::fromDate(*birth));
    });
}

const keskar::RecordRules &employeeDayRules()
{
    // The rules are built once, on the first call, and shared by every caller.
    static const keskar::RecordRules rules =
        keskar::RecordRules()
            .endNotBeforeStart("PYRQ", QStringLiteral("聘用日期"), "LZRQ", QStringLiteral("离职日期"),
                               keskar::RecordRules::OrderKeptBy::EndBox)
            .endNotBeforeStart("PYRQ", QStringLiteral("聘用日期"), "ZZRQ", QStringLiteral("转正日期"),
                               keskar::RecordRules::OrderKeptBy::EndBox);
    return rules;
}

QString employeeListSql(const EmployeeFilter &filter)
{
    QString where = QStringLiteral(" where e.bsys=0");
    QString order = QStringLiteral(" order by e.EmpNo");
    // For same-name rows the order is by name, so duplicates sit next to each other. Same work
    // numbers keep the EmpNo order, which groups them anyway.
    if (filter.special == SpecialNode::SameName) {
        where += QStringLiteral(" and e.EmpcName in (select EmpcName from employees group by EmpcName having count(*)>1)");
        order = QStringLiteral(" order by e.EmpcName");
    } else if (filter.special == SpecialNode::SameWorkNumber) {
        where += QStringLiteral(" and e.EmpNo in (select EmpNo from employees group by EmpNo having count(*)>1)");
    }
    where += ormalt::equalCondition(QStringLiteral("e.rylb"), filter.status);
    // The department filter is ignored under a special node. Without exact it matches any Deptid
    // that starts with the code.
    if (filter.special == SpecialNode::None && !filter.deptCode.isEmpty())
        where += filter.exact ? ormalt::equalCondition(QStringLiteral("e.Deptid"), filter.deptCode)
                              : ormalt::likeCondition(QStringLiteral("e.Deptid"), filter.deptCode, ormalt::Match::StartsWith);
    return QStringLiteral("select e.*,d.cName deptname from employees e left join Depart d on e.Deptid=d.DepartId")
           + where + order;
}

} // namespace arnolt
