// The contract window known by class name while Arnolt.bpl is loaded.
#include "Contracts.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmContract)};
}
