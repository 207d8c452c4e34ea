/*
 * Registers every stock procedure family by calling each family's registration function in turn.
 */
#include "StockProcedures.h"

#include "procs/Procedures.h"

namespace zentor {

void registerStockProcedures()
{
    stock::registerAuditProcedures();
    stock::registerMonthFootProcedure();
    stock::registerStatisticsProcedures();
    stock::registerRepairProcedures();
    stock::registerGoodsPriceProcedure();
    stock::registerGoodsRenameProcedure();
}

} // namespace zentor
