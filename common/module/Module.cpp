// Common.bpl: makes the common-function object known by class name while the module is loaded.
#include "CommFunction.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TCommFunction)};
}
