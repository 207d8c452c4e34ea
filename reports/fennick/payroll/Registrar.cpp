// The payroll reports and the payroll query known by class name while Fennick.bpl is loaded.
#include "WageQuery.h"
#include "WageReports.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmWageRepDtl), PR_CLASS(TFmWageRepbyDept), PR_CLASS(TFmWageRepbyEmp),
                               PR_CLASS(TFmWageRepbyD), PR_CLASS(TFmWageQuery)};
}
