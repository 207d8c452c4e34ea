// The customer windows known by class name while Arnolt.bpl is loaded.
#include "CustomerQ.h"
#include "Customers.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmCustomer), PR_CLASS(TFmCustomerQ)};
}
