// Procedures of the rental business (pumping bills, collections).
#include "procs/Procedures.h"

namespace zentor {

void registerRentalProcedures() {}

} // namespace zentor
