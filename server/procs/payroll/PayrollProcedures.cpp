// Procedures of the payroll.
#include "procs/Procedures.h"

namespace zentor {

void registerPayrollProcedures() {}

} // namespace zentor
