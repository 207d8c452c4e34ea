// The pump-truck type window known by class name while Arnolt.bpl is loaded.
#include "CarTypes.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmCarType)};
}
