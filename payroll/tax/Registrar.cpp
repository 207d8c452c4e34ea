// The tax windows known by class name while wage.bpl is loaded.
#include "TaxRate.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmTaxRate)};
}
