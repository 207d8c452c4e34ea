// An employee's department (部门): the code is stored (Deptid), the department's name is shown
// beside it (deptname, read with the employee and never written back). A department picked and
// a code typed end in the same fill step; a typed code is the whole code and is looked up when
// the box is left, one that names no department refused there ("部门[..]不存在,请重新输入或选择!")
// with the text kept for correction.
#pragma once

#include <QString>

#include <optional>

class TBaseFm;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

// The name of the department of that code; none when there is no such department.
std::optional<QString> departmentName(TBaseFm &window, const QString &code);

// The department into the employee row (in edit state): its code, and its name where the rows
// carry one.
void fillDepartment(plat::ClientDataSet &employee, const QString &code, const QString &name);

// The rule of the rows' Deptid, set once on the data set that the employee editor edits.
void lookUpTypedDepartments(TBaseFm &window, plat::ClientDataSet *employees);

} // namespace arnolt
