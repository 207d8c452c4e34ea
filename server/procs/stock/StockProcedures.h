// Registration of the stock procedures, one function per family (each in its own file).
#pragma once

namespace zentor::stock {

void registerAuditProcedures();      // Proc_Audit*/Proc_unAudit* of the five stock documents
void registerMonthFootProcedure();   // Proc_MonthFoot
void registerStatisticsProcedures(); // Proc_QueryStock, Proc_GoodsInoutSum
void registerRepairProcedures();     // Proc_RepairStock, proc_ReCalc
void registerGoodsPriceProcedure();  // Proc_GetGoodsPrice
void registerGoodsRenameProcedure(); // Proc_RenameGoods

} // namespace zentor::stock
