// The employee picker of the common functions, opened on the work number already in the box
// it is called from: a window whose box holds a work number asks pickEmployee with that box's
// text, so the list opens on the person typed there and not on the first row.
#pragma once

#include "KeskarExport.h"

#include <QString>

#include <optional>

class ICommonFunction;

namespace keskar {

struct PickedEmployee
{
    QString empId;  // 编号
    QString workNo; // 工号
    QString name;
};

// Shows the employee picker opened on typedWorkNo (empty: on the first row); none when the
// user cancels it or there is no common-function service.
KESKAR_EXPORT std::optional<PickedEmployee> pickEmployee(ICommonFunction *cf, const QString &typedWorkNo);

} // namespace keskar
