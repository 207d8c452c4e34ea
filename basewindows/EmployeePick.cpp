/*
 * Opens the common-function employee picker on the trimmed typed work number and returns the
 * employee it fills in, or none when it declines or there is no service.
 */
#include "EmployeePick.h"

#include "interfaces/MainIntf.h"

namespace keskar {

std::optional<PickedEmployee> pickEmployee(ICommonFunction *cf, const QString &typedWorkNo)
{
    PickedEmployee e;
    e.workNo = typedWorkNo.trimmed();
    if (!cf || !cf->selectEmp(e.empId, e.workNo, e.name))
        return std::nullopt;
    return e;
}

} // namespace keskar
