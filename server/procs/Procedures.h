// Stored procedures of the stand-in server, written in C++, one folder per business area
// (stock/, rental/, payroll/; common/ for the services of every area). Each area registers its procedures through one function of its
// own; registerServerProcedures() below is the one place that calls them all.
#pragma once

#include <QStringList>

namespace zentor {

// Registers every procedure with the engine's procedure registry (idempotent).
void registerServerProcedures();

// One registration function per area, each defined in its own folder.
void registerCommonProcedures();
void registerStockProcedures();
void registerRentalProcedures();
void registerPayrollProcedures();

// The rights each procedure needs and the guarded tables (ServerRights.cpp).
void registerServerRights();
// Registered procedures that have no row in the rights table (each one is refused).
QStringList proceduresWithoutRight();

} // namespace zentor
