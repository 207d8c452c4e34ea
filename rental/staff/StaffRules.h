// Personnel rules without widgets: the birth date an identity number holds, the end of
// probation and the employee list's statement.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace plat {
class ClientDataSet;
}
namespace keskar {
class RecordRules;
}

namespace arnolt {

// The birth date inside a 15-character (year 19xx, positions 7-12) or 18-character
// (positions 7-14) identity number; none for any other length, for non-digits there, or
// for a date that does not exist (month 13, 30 February).
std::optional<QDate> birthDateFromId(const QString &idNumber);

// Probation of a new hire ends 30 days after the hire date.
QDate probationEnd(const QDate &hired);

// The rules of an employees record, registered once per data set (later calls do nothing):
// the date fields keep only their day, a new employee's probation ends 30 days after the
// hire date, an identity number that holds a real date sets the birth date, and the days keep
// employeeDayRules (a day out of order is refused as its box is left). They refer to the data
// set alone, so the editor that shows the record may come and go.
void addEmployeeFieldRules(plat::ClientDataSet *ds);

// The order an employee's days keep: the day the employee leaves (LZRQ) and the day probation
// is confirmed (ZZRQ) not before the hire date (PYRQ), "离职日期不能早于聘用日期!" and
// "转正日期不能早于聘用日期!". Asked of a day chosen for a leaving or a confirmation, held by the
// record's boxes (addEmployeeFieldRules) and checked again by the editor's save; a hire date
// moved past a day already there is left to the save, which names the later day's box.
const keskar::RecordRules &employeeDayRules();

// The special nodes of the department tree.
enum class SpecialNode { None, SameName, SameWorkNumber };

struct EmployeeFilter
{
    SpecialNode special = SpecialNode::None;
    QString status;   // empty: every status
    QString deptCode; // empty: every department
    bool exact = false; // the department alone, not its sub-departments
};

// Every column of employees plus the department name, system rows left out.
QString employeeListSql(const EmployeeFilter &filter);

} // namespace arnolt
