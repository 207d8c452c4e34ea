/*
 * Registers every area's procedures, then the rights and write guards, once per process.
 */
#include "Procedures.h"

#include <mutex>

namespace zentor {

void registerServerProcedures()
{
    static std::once_flag once;
    // call_once makes repeated or concurrent calls register nothing twice.
    std::call_once(once, [] {
        registerCommonProcedures();
        registerStockProcedures();
        registerRentalProcedures();
        registerPayrollProcedures();
        registerServerRights();
    });
}

} // namespace zentor
