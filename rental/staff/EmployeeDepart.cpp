/*
 * Looks up and fills an employee's department: departmentName reads a department's name by code,
 * fillDepartment writes code and name into the employee row, and lookUpTypedDepartments attaches
 * both to the Deptid field. The flag g_filling is raised during each fill, so the field's own
 * handlers do not treat that write as typed input.
 */
#include "EmployeeDepart.h"

#include "BaseFm.h"
#include "TypedCode.h"

#include "SqlText.h"

#include "ClientDataSet.h"

#include <QScopedValueRollback>

namespace arnolt {

namespace {
// Set while the fill step writes: the code it writes is no typed code to look up.
bool g_filling = false;
} // namespace

std::optional<QString> departmentName(TBaseFm &window, const QString &code)
{
    plat::ClientDataSet row;
    // Blank codes and failed or empty reads give no name. The code is trimmed both for this test
    // and in the query, and bSys=0 leaves out system rows.
    if (code.trimmed().isEmpty()
        || !window.FetchData(&row, QStringLiteral("select CName from Depart where DepartId=%1 and bSys=0").arg(QuotedStr(code.trimmed())))
        || row.isEmpty())
        return std::nullopt;
    return row.field(0).asString();
}

void fillDepartment(plat::ClientDataSet &employee, const QString &code, const QString &name)
{
    // The rollback restores the flag on every exit, even when setValue throws, so a failed fill
    // cannot leave lookups switched off.
    const QScopedValueRollback<bool> filling(g_filling, true);
    employee.fieldByName(QStringLiteral("Deptid")).setValue(plat::Variant(code));
    if (plat::Field *shown = employee.findField(QStringLiteral("deptname")))
        shown->setValue(plat::Variant(name));
}

void lookUpTypedDepartments(TBaseFm &window, plat::ClientDataSet *employees)
{
    keskar::lookUpTypedCode(window, employees, QStringLiteral("Deptid"), [] { return !g_filling; },
                            [&window, employees](QString &code) {
                                const std::optional<QString> name = departmentName(window, code);
                                if (!name)
                                    return keskar::unknownCodeText(QStringLiteral("部门"), code);
                                fillDepartment(*employees, code, *name);
                                return QString();
                            });
    // An erased code takes its name along.
    employees->onFieldChange(QStringLiteral("Deptid"), [employees](plat::Field &f) {
        if (!g_filling && f.asString().trimmed().isEmpty())
            if (plat::Field *shown = employees->findField(QStringLiteral("deptname")); shown && !shown->isNull())
                shown->setValue(plat::Variant());
    });
}

} // namespace arnolt
