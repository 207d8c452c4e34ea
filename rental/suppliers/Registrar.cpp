// The supplier windows known by class name while Arnolt.bpl is loaded (the supplier list is
// also the picker behind the common supplier dialog).
#include "Providers.h"
#include "QueryProvider.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmProvider), PR_CLASS(TFmQueryProvider)};
}
